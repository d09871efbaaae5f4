/*
 * Keeps the registry of live separation behaviours and sums, for one vehicle, pushes away from
 * neighbours of the same groupID inside its field of view.
 */
#include "framework/steer/KrSeparation.h"

#include "framework/steer/KrVehicle.h"

namespace {

KrTPtrArray<Separation>& separations()
{
    // Allocated once and never deleted, so destructors running during static destruction still
    // find the array to remove from.
    static auto* array = new KrTPtrArray<Separation>(100);
    return *array;
}

}  // namespace

KrTPtrArray<Separation>& Separation::registry = separations();

Separation::Separation(Vehicle& vehicle) : vehicle(vehicle), nearDist(3.0f), frontAngle(140.0f), groupID(0)
{
    separations().add(this);
}

Separation::~Separation() { separations().remove(this); }

void Separation::steeringForSeparation(KrVector3* out) const
{
    *out = krZeroVector3;
    for (std::int32_t i = 0; i < registry.getCount(); ++i) {
        const Separation* s = registry.get(i);
        if (s == this || s->groupID != groupID) continue;
        if (!vehicle.inFieldOfView(nearDist, frontAngle, *s->vehicle.position)) continue;
        KrVector3 offset = *vehicle.position - *s->vehicle.position;
        KrScalar d = offset.normalize();
        if (d != 0.0f) {
            offset /= d;
            *out += offset;
        }
    }
}
