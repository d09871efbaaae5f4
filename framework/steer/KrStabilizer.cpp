/*
 * Provides the shared scheduling and orientation writing, and each stabilizer kind's way of
 * building its three axes. Banking and upright stabilizers leave the orientation unchanged when
 * the velocity gives no usable direction.
 */
#include "framework/steer/KrStabilizer.h"

#include "framework/math/KrRotation.h"
#include "framework/steer/KrMass.h"
#include "framework/steer/KrVehicle.h"

Stabilizer::Stabilizer(Vehicle* vehicle, int schedule) : vehicle(vehicle)
{
    if (schedule) krScheduleActorTask(&Stabilizer::stabilizeTask, this);
}

// Unscheduling here keeps the actor phase from calling stabilize on a freed object.
Stabilizer::~Stabilizer() { krUnscheduleTasks(this); }

void Stabilizer::stabilizeTask(void* data) { static_cast<Stabilizer*>(data)->stabilize(); }

void Stabilizer::setOrientationFromAxes(const KrVector3& up, const KrVector3& side, const KrVector3& forward)
{
    if (up.isZero() && side.isZero() && forward.isZero()) return;
    *vehicle->orientation = krRotationFromAxes(up, side, forward);
}

void BankingStabilizer::stabilize()
{
    KrVector3 up;
    vehicle->localToWorld(krUpAxis, up);
    up += vehicle->acceleration * accelerationGain;
    up += krUpAxis * upGain;

    KrVector3 forward = vehicle->velocity;
    if (forward.normalize() == 0.0f) return;
    KrVector3 side = forward.cross(up);
    // Motion along the up axis gives no side to turn about: keep the
    // orientation rather than collapse it.
    if (side.normalize() == 0.0f) return;
    // Rebuilt from side and forward so the three axes are orthogonal; the blended up only decides
    // the side.
    up = side.cross(forward);
    setOrientationFromAxes(up, side, forward);
}

void UprightStabilizer::stabilize()
{
    KrVector3 up = krUpAxis;
    KrVector3 forward = vehicle->velocity;
    if (forward.normalize() == 0.0f) return;
    KrVector3 side = forward.cross(up);
    // Straight up or down there is no horizontal heading to face.
    if (side.normalize() == 0.0f) return;
    forward = up.cross(side);
    setOrientationFromAxes(up, side, forward);
}

SurfaceStabilizer::~SurfaceStabilizer()
{
    // Out of the scheduler before the surface goes.
    krUnscheduleTasks(this);
    delete surface;
}

void SurfaceStabilizer::stabilize()
{
    if (!surface) surface = new TorusSurface;
    KrVector3 point, normal;
    surface->project(*vehicle->position, point, normal);
    *vehicle->position = point;
    // Removes the velocity's component along the normal, so the motion stays tangent to the
    // surface.
    vehicle->velocity -= normal * vehicle->velocity.dot(normal);

    KrVector3 forward = vehicle->velocity;
    // At rest, the vehicle's present forward axis stands in for the velocity.
    if (forward.normalize() == 0.0f) vehicle->localToWorld(krForwardAxis, forward);
    KrVector3 side = forward.cross(normal);
    setOrientationFromAxes(normal, side, forward);
}
