/*
 * Builds a vehicle and runs the per-pass update that limits, integrates and orients the mass.
 */
#include "framework/steer/KrVehicle.h"

#include "framework/steer/KrBanker.h"
#include "framework/steer/KrStabilizer.h"
#include "framework/steer/KrSteerUtil.h"

Vehicle::Vehicle(KrVector3* position, KrRotation* orientation, KrScalar* scale, Stabilizer* stabilizer, Banker* banker,
                 int schedule)
    : SteerableMass(position, orientation, 0),
      maxSpeed(0.25f),
      maxForce(0.01f),
      radius(1.0f),
      scale(scale),
      lookAheadFactor(0.4f),
      stabilizer(stabilizer),
      banker(banker),
      previousScale(1.0f)
{
    // The base mass is built with schedule 0, so only this task integrates it, through update,
    // once per pass.
    if (schedule) krScheduleActorTask(&Vehicle::updateTask, this);
}

Vehicle::~Vehicle() { krUnscheduleTasks(this); }

void Vehicle::updateTask(void* data) { static_cast<Vehicle*>(data)->update(); }

void Vehicle::applyLocalSteering(KrVector3 localForce)
{
    krTruncateLength(localForce, maxForce);
    krLowSpeedSteering(*this, maxSpeed, localForce);
    applyLocalForce(localForce);
}

void Vehicle::applyGlobalSteering(const KrVector3& worldForce)
{
    KrVector3 local;
    worldToLocal(worldForce, local);
    applyLocalSteering(local);
}

KrScalar Vehicle::lookAheadDistance() const { return krMulDiv(lookAheadFactor, velocity.approxLength(), maxForce); }

void Vehicle::rescaleRadius()
{
    if (*scale != previousScale) {
        // Scales by the ratio of new to old scale: radius 1 at scale 1 becomes 2 when the scale
        // goes to 2.
        radius *= *scale / previousScale;
        previousScale = *scale;
    }
}

void Vehicle::update()
{
    // A maxSpeed of 0 leaves the velocity unlimited.
    if (maxSpeed != 0.0f) krTruncateLength(velocity, maxSpeed);
    krTruncateLength(acceleration, maxForce);
    rescaleRadius();
    banker->update();
    SimpleMass::update();
    stabilizer->stabilize();
    // Cleared only after stabilize, because the banking stabilizer reads the acceleration.
    acceleration = krZeroVector3;
}
