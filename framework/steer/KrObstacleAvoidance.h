// Steering around the registered obstacles, and pushing a vehicle back out
// of one it has run into. An obstacle counts at half its radius.
#pragma once

#include "framework/math/KrVector.h"
#include "framework/steer/KrObstacle.h"

class Vehicle;

class ObstacleAvoidance {
public:
    explicit ObstacleAvoidance(Vehicle* vehicle);

    // World-space steering away from the nearest obstacle in the vehicle's
    // path, which becomes the threat; zero and no threat when none is.
    void steeringForObstacleAvoidance(KrVector3* out);
    // For the last obstacle the vehicle overlaps: the move that puts it
    // back on the surface and the impulse that cancels its motion into it.
    void findPenetration(KrVector3& push, KrVector3& impulse) const;
    // Applies findPenetration's push, 0.6 of the impulse and a 0.9 damping
    // of the velocity; true when the vehicle was pushed.
    bool resolveCollision();

    Vehicle* vehicle;
    Obstacle* threat;
};
