/*
 * Schedules per-pass tasks through the running title's scheduler and implements the point mass.
 * Forces accumulate into acceleration, update turns it into velocity and then into the owner's
 * position, and frame conversions go through the owner's orientation. Tasks are tagged with their
 * owner, so each destructor removes its own tasks before the object is gone.
 */
#include "framework/steer/KrMass.h"

#include "framework/KrTitle.h"

namespace {

KrSched* runningScheduler() { return theTitle ? theTitle->scheduler : nullptr; }

}  // namespace

void krScheduleActorTask(KrSchedCallback callback, void* owner)
{
    if (KrSched* sched = runningScheduler()) sched->insertFunc(krTheActorPhase, callback, owner, owner, 1, 1, nullptr);
}

void krUnscheduleTasks(void* owner)
{
    if (KrSched* sched = runningScheduler()) sched->remove(owner);
}

SimpleMass::SimpleMass(KrVector3* position, KrRotation* orientation, int schedule)
    : position(position),
      orientation(orientation),
      mass(1.0f),
      velocity(krZeroVector3),
      acceleration(krZeroVector3),
      smoothing(0.7f),
      previousAcceleration(krZeroVector3),
      drag(0.0f),
      forwardDrag(0.0f)
{
    if (schedule) krScheduleActorTask(&SimpleMass::updateTask, this);
}

SimpleMass::~SimpleMass() { krUnscheduleTasks(this); }

void SimpleMass::updateTask(void* data) { static_cast<SimpleMass*>(data)->update(); }

void SimpleMass::applyForce(const KrVector3& f)
{
    KrVector3 a = f;
    a /= mass;
    acceleration += a;
}

void SimpleMass::applyLocalForce(const KrVector3& f)
{
    KrVector3 world;
    localToWorld(f, world);
    applyForce(world);
}

void SimpleMass::localToWorld(const KrVector3& v, KrVector3& out) const { orientation->rotateVector(v, out); }

void SimpleMass::worldToLocal(const KrVector3& v, KrVector3& out) const
{
    // Inverts a copy, so the owner's orientation stays unchanged.
    KrRotation inverse = *orientation;
    inverse.invert();
    inverse.rotateVector(v, out);
}

void SimpleMass::worldPointToLocal(const KrVector3& p, KrVector3& out) const { worldToLocal(p - *position, out); }

void SimpleMass::localPointToWorld(const KrVector3& p, KrVector3& out) const
{
    localToWorld(p, out);
    out += *position;
}

void SimpleMass::predictPosition(KrScalar t, KrVector3& out) const { out = *position + velocity * t; }

bool SimpleMass::inFieldOfView(KrScalar range, KrScalar angleDegrees, const KrVector3& point) const
{
    KrVector3 offset = point - *position;
    KrScalar distanceSquared = offset.dot(offset);
    // Written as a negated comparison, so a point exactly at range, or a NaN distance, is out of
    // view.
    if (!(range * range > distanceSquared)) return false;
    if (angleDegrees == 180.0f) return true;
    KrScalar distance = offset.length();
    // The own position has no direction, so it is not in view.
    if (distance == 0.0f) return false;
    KrVector3 forward;
    localToWorld(krForwardAxis, forward);
    // c is the cosine between forward and the offset; an angle of 90 accepts any point not behind
    // the mass (c >= 0), and 140 reaches far to the sides.
    KrScalar c = offset.dot(forward) / distance;
    return c >= krCos(krDegreesToAngle(angleDegrees));
}

void SimpleMass::update()
{
    // With any drag, acceleration is rebuilt from the force, minus drag against velocity and a
    // forward term scaled by krMul3 of forwardDrag, the world up axis's y and mass, then divided
    // by mass again.
    if (drag != 0.0f || forwardDrag != 0.0f) {
        KrVector3 force = acceleration * mass;
        if (drag != 0.0f) force -= velocity * drag;
        if (forwardDrag != 0.0f) {
            KrVector3 up, forward;
            localToWorld(krUpAxis, up);
            localToWorld(krForwardAxis, forward);
            force -= forward * krMul3(forwardDrag, up.y, mass);
        }
        force /= mass;
        acceleration = force;
    }
    if (smoothing < 0.0f) smoothing = 0.0f;
    if (smoothing > 1.0f) smoothing = 1.0f;
    if (smoothing != 0.0f) {
        // With smoothing 0.7, an acceleration of 10 after a previous 0 becomes 3, and 3 becomes
        // the next pass's previous value.
        acceleration = acceleration * (1.0f - smoothing) + previousAcceleration * smoothing;
        previousAcceleration = acceleration;
    }
    // Velocity is updated before position, so this pass's acceleration already moves the owner.
    velocity += acceleration;
    *position += velocity;
}

void SteerableMass::thrustForward(KrScalar a) { applyLocalForce(krForwardAxis * a); }

void SteerableMass::thrustSide(KrScalar a) { applyLocalForce(krSideAxis * a); }

void SteerableMass::thrustUp(KrScalar a) { applyLocalForce(krUpAxis * a); }
