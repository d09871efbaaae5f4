/*
 * Steers a vehicle away from the nearest obstacle its forward path would hit and, separately,
 * pushes it out of an obstacle it overlaps. Both scan Obstacle::registry and take half of each
 * obstacle's radius plus the vehicle's radius as clearance. steeringForObstacleAvoidance also
 * records the chosen obstacle in threat, or null when there is none.
 */
#include "framework/steer/KrObstacleAvoidance.h"

#include "framework/steer/KrSteerUtil.h"
#include "framework/steer/KrVehicle.h"

ObstacleAvoidance::ObstacleAvoidance(Vehicle* vehicle) : vehicle(vehicle), threat(nullptr) {}

void ObstacleAvoidance::steeringForObstacleAvoidance(KrVector3* out)
{
    const KrScalar look = vehicle->lookAheadDistance();
    const KrScalar r = vehicle->radius;
    KrScalar best = 1e38f;
    *out = krZeroVector3;
    threat = nullptr;
    const KrTPtrArray<Obstacle>& obstacles = Obstacle::registry;
    for (std::int32_t i = 0; i < obstacles.getCount(); ++i) {
        Obstacle* o = obstacles.get(i);
        // Clearance: half the obstacle's radius plus the vehicle's radius; reach adds the
        // look-ahead distance on top.
        KrScalar clear = *o->radius * 0.5f + r;
        KrScalar reach = clear + look;
        if (!krWithinReach(reach, *o->position, *vehicle->position)) continue;
        KrVector3 local;
        vehicle->worldPointToLocal(*o->position, local);
        KrVector3 lateral = local;
        SimpleMass::setLocalForward(lateral, 0.0f);
        // The forward component is zeroed, so this is the distance from the forward axis; a centre
        // farther off than clear can't be hit.
        if (!(clear * clear > lateral.dot(lateral))) continue;
        KrScalar side = SimpleMass::localSide(local);
        KrScalar up = SimpleMass::localUp(local);
        // The forward distance to where the forward axis enters the widened sphere: with clear 2.5
        // straight ahead at 3.5 this gives 1, a threat for a vehicle of radius 1.5.
        KrScalar ahead = SimpleMass::localForward(local) - krSqrt(clear * clear - side * side - up * up);
        if (ahead < r && ahead < best) {
            best = ahead;
            *out = *vehicle->position - *o->position;
            threat = o;
        }
    }
}

void ObstacleAvoidance::findPenetration(KrVector3& push, KrVector3& impulse) const
{
    push = krZeroVector3;
    impulse = krZeroVector3;
    const KrTPtrArray<Obstacle>& obstacles = Obstacle::registry;
    for (std::int32_t i = 0; i < obstacles.getCount(); ++i) {
        const Obstacle* o = obstacles.get(i);
        KrScalar reach = *o->radius * 0.5f + vehicle->radius;
        if (!krWithinReach(reach, *o->position, *vehicle->position)) continue;
        KrVector3 d = *o->position - *vehicle->position;
        KrScalar length = d.length();
        KrVector3 n = d;
        if (length != 0.0f)
            n /= length;
        else
            n = KrVector3(0.0f, 0.0f, 1.0f);
        // For an overlapping obstacle, length is below reach, so push moves the vehicle away from
        // its centre; each later obstacle in reach replaces both values.
        push = n * (length - reach);
        // impulse opposes the velocity component toward the obstacle, scaled by mass so that
        // applyForce's division leaves it as a change of velocity per pass.
        impulse = n * (vehicle->mass * -n.dot(vehicle->velocity));
    }
}

bool ObstacleAvoidance::resolveCollision()
{
    KrVector3 push, impulse;
    findPenetration(push, impulse);
    if (push.isZero()) return false;
    *vehicle->position += push;
    // Moves out first, then cancels 60% of the approach velocity through acceleration and damps
    // the whole velocity by 10%.
    vehicle->applyForce(impulse * 0.6f);
    vehicle->velocity *= 0.9f;
    return true;
}
