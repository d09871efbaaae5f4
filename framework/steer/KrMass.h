// The point mass of the motion model. A mass keeps its own velocity and
// acceleration but moves its owner's position in place, and reads its
// owner's orientation for its local axes (side +x, up +y, forward -z).
// There is no time step: forces and velocities are per pass, and a
// scheduled mass integrates once per pass of the actor phase.
#pragma once

#include "framework/KrSched.h"
#include "framework/math/KrRotation.h"
#include "framework/math/KrVector.h"

// Inserts a task into the actor phase of the running title's scheduler
// with owner as data and tag, interval 1, countdown 1 and no name; nothing
// happens while no title (or no scheduler) is up.
void krScheduleActorTask(KrSchedCallback callback, void* owner);
// Removes every task tagged with owner from the running title's scheduler.
void krUnscheduleTasks(void* owner);

class SimpleMass {
public:
    // position and orientation belong to the owner, which outlives the
    // mass. A nonzero schedule inserts update into the actor phase.
    SimpleMass(KrVector3* position, KrRotation* orientation, int schedule);
    ~SimpleMass();
    SimpleMass(const SimpleMass&) = delete;
    SimpleMass& operator=(const SimpleMass&) = delete;

    // acceleration += f / mass, f in world space or in local space.
    void applyForce(const KrVector3& f);
    void applyLocalForce(const KrVector3& f);

    void localToWorld(const KrVector3& v, KrVector3& out) const;
    void worldToLocal(const KrVector3& v, KrVector3& out) const;
    void worldPointToLocal(const KrVector3& p, KrVector3& out) const;
    void localPointToWorld(const KrVector3& p, KrVector3& out) const;

    // Components along the local axes; forward is minus z.
    static KrScalar localForward(const KrVector3& v) { return -v.z; }
    static KrScalar localSide(const KrVector3& v) { return v.x; }
    static KrScalar localUp(const KrVector3& v) { return v.y; }
    static void setLocalForward(KrVector3& v, KrScalar f) { v.z = -f; }
    static void setLocalSide(KrVector3& v, KrScalar s) { v.x = s; }
    static void setLocalUp(KrVector3& v, KrScalar u) { v.y = u; }

    // out = position + velocity * t (t in passes).
    void predictPosition(KrScalar t, KrVector3& out) const;
    // True when point lies strictly closer than range and within
    // angleDegrees of the forward direction (180 takes every direction).
    bool inFieldOfView(KrScalar range, KrScalar angleDegrees, const KrVector3& point) const;

    // One pass of integration: drags, smoothing, velocity, position. The
    // acceleration is kept; whoever applies forces clears it.
    void update();

    KrVector3* position;
    KrRotation* orientation;
    KrScalar mass;
    KrVector3 velocity;
    KrVector3 acceleration;
    KrScalar smoothing;
    KrVector3 previousAcceleration;
    KrScalar drag;
    KrScalar forwardDrag;

private:
    static void updateTask(void* data);
};

// A mass that thrusts along its own axes.
class SteerableMass : public SimpleMass {
public:
    using SimpleMass::SimpleMass;

    void thrustForward(KrScalar a);
    void thrustSide(KrScalar a);
    void thrustUp(KrScalar a);
};
