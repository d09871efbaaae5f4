// Separation: a vehicle steers away from the neighbours of its group that
// it sees close in front of it. Every live Separation is in the registry,
// in the order they were made.
#pragma once

#include "framework/KrPtrArray.h"
#include "framework/math/KrVector.h"

class Vehicle;

class Separation {
public:
    explicit Separation(Vehicle& vehicle);
    ~Separation();
    Separation(const Separation&) = delete;
    Separation& operator=(const Separation&) = delete;

    // World-space steering: each neighbour in view adds its unit away
    // direction divided by its distance.
    void steeringForSeparation(KrVector3* out) const;

    Vehicle& vehicle;
    KrScalar nearDist;
    KrScalar frontAngle;  // degrees
    int groupID;

    // Lives to the end of the process, so behaviours of static owners can
    // still leave it while the program exits.
    static KrTPtrArray<Separation>& registry;
};
