// The motion models of the creatures: each turns a target point into a
// turn rate and a steering force on the creature's vehicle.
//
// The wheeled model walks on the ground under the game's gravity; the
// flying model flies without gravity and climbs or sinks along the slope
// toward a target more than half a unit above or below it; the level
// flight model flies at one height whatever the target's. All of them slow
// down for a target inside the turning circle instead of circling it.
#pragma once

#include "framework/math/KrVector.h"

class HobbVehicle;

class CritterMotion {
public:
    explicit CritterMotion(HobbVehicle* vehicle);
    virtual ~CritterMotion() = default;
    CritterMotion(const CritterMotion&) = delete;
    CritterMotion& operator=(const CritterMotion&) = delete;

    // Steers the vehicle toward the target; the plain model does nothing.
    virtual void Steer(const KrVector3& target);
    // The vehicle's turn limits (computed once per vehicle).
    void ComputeTurnLimits();

    // The speed to ask for on the way to the target: the vehicle's top
    // speed, or less when the target lies inside the chord of the turning
    // circle toward it (full speed would only circle it). Keeps the unit
    // direction to the target in offset and its distance in distance.
    float SpeedToward(const KrVector3& target);

    float distance = 0.0f;
    KrVector3 offset{0.0f, 0.0f, 0.0f};
    HobbVehicle* vehicle;
};

class WheeledCritter : public CritterMotion {
public:
    using CritterMotion::CritterMotion;

    // Turns toward the target, adjusts the speed and falls.
    void Steer(const KrVector3& target) override;
    // Asks for the speed toward the target along the vehicle's forward
    // axis: the steering force makes up the difference from the steering
    // velocity.
    virtual void AdjustMotion(const KrVector3& target);
};

class FlyingCritter : public WheeledCritter {
public:
    using WheeledCritter::WheeledCritter;

    // Turns toward the target and adjusts the motion; no gravity.
    void Steer(const KrVector3& target) override;
    // The wheeled adjustment kept level; a target at least ClimbHeight
    // above or below sets the vertical speed along the slope toward it.
    void AdjustMotion(const KrVector3& target) override;

    static constexpr float ClimbHeight = 0.5f;
};

class LevelFlightCritter : public FlyingCritter {
public:
    using FlyingCritter::FlyingCritter;

    // Flies toward the target's x and z at the level height.
    void Steer(const KrVector3& target) override;

    float levelHeight = 0.0f;
};
