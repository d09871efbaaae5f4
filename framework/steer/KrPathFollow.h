// Steers a vehicle along a path: onto it, or along it in either direction,
// looking ahead to where the vehicle will be.
#pragma once

#include "framework/math/KrVector.h"
#include "framework/steer/KrPath.h"

class Vehicle;
class PursueEvade;

class PathFollow {
public:
    // The seeker (of the same vehicle) seeks the chosen path point.
    PathFollow(Vehicle* vehicle, PursueEvade* seeker);

    // direction 0 stays on the path, 1 runs forward along it, -1 backward.
    // The answer is world-space steering, or the vehicle's own velocity
    // when it will be on the path anyway.
    void steeringForPathFollowing(KrPath* path, int direction, KrVector3* out);

    Vehicle* vehicle;
    PursueEvade* seeker;
    KrScalar predictionTime;  // passes
    // The path its owner follows, kept here for the owner (not owned;
    // null: none). steeringForPathFollowing is given its path and does
    // not read this one.
    KrPath* path = nullptr;
};
