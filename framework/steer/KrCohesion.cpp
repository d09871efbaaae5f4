/*
 * Keeps every live Cohesion in a registry that lasts the whole process, and steers each toward the
 * mean position of the same-group neighbours it sees. The constructor and destructor call
 * cohesions() directly, so registering works even before the static registry reference is
 * initialised.
 */
#include "framework/steer/KrCohesion.h"

#include "framework/steer/KrVehicle.h"

namespace {

KrTPtrArray<Cohesion>& cohesions()
{
    static auto* array = new KrTPtrArray<Cohesion>(100);
    return *array;
}

}  // namespace

KrTPtrArray<Cohesion>& Cohesion::registry = cohesions();

Cohesion::Cohesion(Vehicle& vehicle) : vehicle(vehicle), nearDist(3.0f), frontAngle(140.0f), groupID(0)
{
    cohesions().add(this);
}

Cohesion::~Cohesion() { cohesions().remove(this); }

void Cohesion::steeringForCohesion(KrVector3* out) const
{
    *out = krZeroVector3;
    KrVector3 sum = krZeroVector3;
    int count = 0;
    for (std::int32_t i = 0; i < registry.getCount(); ++i) {
        const Cohesion* c = registry.get(i);
        if (c == this || c->groupID != groupID) continue;
        if (!vehicle.inFieldOfView(nearDist, frontAngle, *c->vehicle.position)) continue;
        sum += *c->vehicle.position;
        ++count;
    }
    // Neighbours at (2,0,0) and (4,0,0) seen from the origin give a mean of (3,0,0), so out is
    // (3,0,0).
    if (count != 0) {
        sum /= static_cast<KrScalar>(count);
        *out = sum - *vehicle.position;
    }
}
