// The common targets of a creature's motion model: the player, the
// creature's own place, a point away from the player, and a wandering
// point around a centre that moves every WanderPeriod frames.
#pragma once

#include <cstdint>

#include "framework/math/KrVector.h"

class CritterMotion;

class CritterBehaviour {
public:
    explicit CritterBehaviour(CritterMotion* motion);

    // Steers toward the player's vehicle (nothing while there is none).
    void SeekPlayer();
    // Steers toward the vehicle's own position (slows to a stop).
    void HoldPosition();
    // Zeroes the vehicle's angular acceleration and velocity.
    void StopTurning();
    // Every WanderPeriod frames picks a new target within the wander radius
    // of the centre on each axis; every call steers toward the target.
    void Wander();
    // Steers toward the player's position mirrored through the vehicle
    // (nothing while there is no player vehicle).
    void Flee();

    static constexpr std::int32_t WanderPeriod = 20;

    CritterMotion* motion;
    float wanderRadius = 0.0f;
    KrVector3 wanderCentre{0.0f, 0.0f, 0.0f};
    KrVector3 wanderTarget{0.0f, 0.0f, 0.0f};
    std::int32_t nextWanderFrame = 0;
};
