// A spherical obstacle whose position and radius live in its owner. Every
// live Obstacle is in the registry, in the order they were made.
#pragma once

#include "framework/KrPtrArray.h"
#include "framework/math/KrVector.h"

class Obstacle {
public:
    Obstacle(const KrVector3* position, const KrScalar* radius);
    ~Obstacle();
    Obstacle(const Obstacle&) = delete;
    Obstacle& operator=(const Obstacle&) = delete;

    const KrVector3* position;
    const KrScalar* radius;

    // Lives to the end of the process (see Separation::registry).
    static KrTPtrArray<Obstacle>& registry;
};
