// Cohesion: a vehicle steers toward the centre of the neighbours of its
// group that it sees close in front of it. Every live Cohesion is in the
// registry, in the order they were made.
#pragma once

#include "framework/KrPtrArray.h"
#include "framework/math/KrVector.h"

class Vehicle;

class Cohesion {
public:
    explicit Cohesion(Vehicle& vehicle);
    ~Cohesion();
    Cohesion(const Cohesion&) = delete;
    Cohesion& operator=(const Cohesion&) = delete;

    // World-space offset from the own position to the neighbours' mean
    // position; zero when none is in view.
    void steeringForCohesion(KrVector3* out) const;

    Vehicle& vehicle;
    KrScalar nearDist;
    KrScalar frontAngle;  // degrees
    int groupID;

    // Lives to the end of the process (see Separation::registry).
    static KrTPtrArray<Cohesion>& registry;
};
