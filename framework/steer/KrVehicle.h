// A steerable mass with a speed limit, a force limit and a size that
// follows its owner's scale. Each pass it limits, banks, integrates and
// turns to face its motion through its stabilizer, then clears the
// acceleration for the next pass's steering.
#pragma once

#include "framework/steer/KrMass.h"

class Stabilizer;
class Banker;

class Vehicle : public SteerableMass {
public:
    // position, orientation and scale belong to the owner, as do the
    // stabilizer and banker; none may be null. A nonzero schedule inserts
    // the vehicle's update into the actor phase.
    Vehicle(KrVector3* position, KrRotation* orientation, KrScalar* scale, Stabilizer* stabilizer, Banker* banker,
            int schedule);
    ~Vehicle();

    // Limits a steering force (local or world) and applies it.
    void applyLocalSteering(KrVector3 localForce);
    void applyGlobalSteering(const KrVector3& worldForce);
    // How far ahead obstacles matter at the present speed.
    KrScalar lookAheadDistance() const;
    // Follows a change of the owner's scale in the radius.
    void rescaleRadius();
    void update();

    KrScalar maxSpeed;
    KrScalar maxForce;
    KrScalar radius;
    KrScalar* scale;
    KrScalar lookAheadFactor;
    Stabilizer* stabilizer;
    Banker* banker;
    KrScalar previousScale;

private:
    static void updateTask(void* data);
};
