// The being vehicle: the steerable body that moves every creature, the
// player and the projectiles.
//
// It stands on the framework's vehicle (GVehicle) but integrates by its own
// rules: the velocity that moves the owner's position is the sum of three
// parts kept apart (steering, vertical and a free part such as a flow
// field's push), of what is left of earlier passes, and of an external
// velocity given for one pass. Each part has its own force accumulator and
// its own bound. There is no time step: forces are per pass and velocities
// are units per pass, tuned for the game's 15 passes a second, so the owner
// calls Update exactly once per pass (the vehicle's own framework task is
// never scheduled).
//
// After moving, the vehicle turns its owner through its steering task
// (BeingSteerTask): the player's vehicle uses mode 3, every creature's mode
// 4, and the projectiles keep mode 0.
#pragma once

#include <cstdint>

#include "framework/math/KrRotation.h"
#include "framework/math/KrVector.h"
#include "framework/steer/KrBanker.h"
#include "framework/steer/KrGVehicle.h"
#include "game/creatures/BeingSteerTask.h"

class HobbVehicle : public GVehicle {
public:
    // position, orientation and up belong to the owner, which outlives the
    // vehicle (a null up means the game's up vector). A nonzero scheduleSelf
    // inserts Update into the game-logic phase with the vehicle as data and
    // tag; the game's beings pass 0 and call Update themselves.
    HobbVehicle(KrVector3* position, KrRotation* orientation, const KrVector3* up, int scheduleSelf);
    // Removes every scheduler item tagged with the vehicle.
    ~HobbVehicle();

    // Zeroes the velocity, the external velocity, the angular acceleration
    // and velocity and every velocity part and force.
    void Reset();

    // One motion step of the vehicle (data: the vehicle).
    static void Update(HobbVehicle* vehicle);

    void AddSteeringForce(const KrVector3& force);
    void AddVerticalForce(const KrVector3& force);
    // A free force with an upward or downward part cancels the vertical
    // velocity's y (a push up a flow field is not fought by the fall).
    void AddFreeForce(const KrVector3& force);
    void AddAngularAcceleration(const KrVector3& acceleration);
    void AddSpringRate(const KrVector3& rate);
    // A force in the vehicle's own frame, rotated into the world.
    void AddLocalSteeringForce(const KrVector3& local);
    // A local force truncated to the force scale and adjusted for low
    // speed, added to the steering force and the angular acceleration.
    void ApplyLocalForce(const KrVector3& local);
    // Moves the angular velocity's component on axis (0 to 2) toward 0 by
    // amount, stopping at 0.
    void BrakeAngular(float amount, int axis);

    // The turn saturation angle atan2(maxTurn, 17) and the turning radius
    // topSpeed / saturation, computed once per vehicle.
    void ComputeTurnLimits();
    // Sets the turn rate (the angular velocity's x) toward the target: full
    // rate at or beyond the saturation bearing, proportional inside it.
    void TurnToward(const KrVector3& target);

    // The vehicle's own (+z) forward axis and side axis in world space.
    KrVector3 WorldForward() const;
    KrVector3 WorldSide() const;

    std::int32_t turnLimitsComputed = 0;
    KrVector3 angularAcceleration{0.0f, 0.0f, 0.0f};
    // x is the turn (yaw) rate, z a second rate (pitch for the player).
    KrVector3 angularVelocity{0.0f, 0.0f, 0.0f};
    KrVector3 springOffset{0.0f, 0.0f, 0.0f};
    KrVector3 springRate{0.0f, 0.0f, 0.0f};
    KrVector3 steeringVelocity{0.0f, 0.0f, 0.0f};
    KrVector3 steeringForce{0.0f, 0.0f, 0.0f};
    KrVector3 verticalVelocity{0.0f, 0.0f, 0.0f};
    KrVector3 verticalForce{0.0f, 0.0f, 0.0f};
    KrVector3 freeVelocity{0.0f, 0.0f, 0.0f};
    KrVector3 freeForce{0.0f, 0.0f, 0.0f};
    KrVector3 previousVelocity{0.0f, 0.0f, 0.0f};
    // Added to the velocity for one pass (a push from outside).
    KrVector3 externalVelocity{0.0f, 0.0f, 0.0f};

    // The being's limits. topSpeed bounds the steering velocity; it is the
    // being's own and not the framework vehicle's maxSpeed, which only the
    // framework's steering behaviours read.
    float forceScale = 0.01f;
    float topSpeed = 10.0f;
    float maxTurn = 10.0f;
    float maxSecondRate = 3.0f;
    float maxDownSpeed = 10.0f;
    float maxUpSpeed = 10.0f;
    float maxFreeSpeed = 1.0f;
    float turnSaturation = 0.0f;
    float turningRadius = 0.0f;
    // 0 turns the spring step off.
    float springGain = 0.0f;
    float springStiffness = 0.0f;
    float tilt = 1.0f;

    const KrVector3* upDirection;
    float damping = 0.99f;
    float vehicleScale = 1.0f;
    // The forward axis the steering task chose last (the framework's
    // forward, -z of the orientation).
    KrVector3 heading{0.0f, 0.0f, -1.0f};
    BeingSteerTask steerTask;
    Banker beingBanker;
    KrVector3 work[10] = {};

    // The gain of the steering task that the turn limits assume.
    static constexpr float TurnGain = 17.0f;
};

// The player's vehicle, through which the creatures measure where the
// player is; null while there is no player vehicle. A view of the player
// (theHero, FollowCam.h): its position points at theHero->position.
// Lifetime: the player's (the process).
extern HobbVehicle* posOfHero;
