/*
 * Turns a vehicle's owner once per step according to mode. Mode 0 faces the velocity with an up
 * direction banked into the steering force. Modes 3 and 4 look along the forward axis bent by the
 * angular velocity, keeping the given up. Tick is the scheduler's static entry and forwards its
 * data pointer to Run. The destructor unschedules everything tagged with this task.
 */
#include "game/creatures/BeingSteerTask.h"

#include "framework/math/KrRotation.h"
#include "framework/steer/KrMass.h"
#include "game/creatures/HobbVehicle.h"

BeingSteerTask::BeingSteerTask(const KrVector3* up, HobbVehicle* vehicle, int schedule)
    : upDirection(up), vehicle(vehicle)
{
    if (schedule) krScheduleActorTask(&BeingSteerTask::Tick, this);
}

BeingSteerTask::~BeingSteerTask() { krUnscheduleTasks(this); }

void BeingSteerTask::Tick(void* task) { static_cast<BeingSteerTask*>(task)->Run(); }

void BeingSteerTask::Run()
{
    switch (mode) {
    case 0: FaceVelocity(); break;
    case 3:
    case 4: LookAlongTurn(); break;
    default: break;
    }
}

void BeingSteerTask::FaceVelocity()
{
    KrVector3 up = *upDirection + vehicle->steeringForce * BankGain + krUpAxis * UprightGain;
    KrVector3 forward = vehicle->velocity;
    // With zero velocity there is no facing, and the orientation stays as it was.
    if (forward.normalize() == 0.0f) return;
    KrVector3 side = forward.cross(up);
    // Moving straight along the up direction gives no side to bank about.
    if (side.normalize() == 0.0f) return;
    // Rebuilding up from side and forward makes the three axes perpendicular before the rotation
    // is formed.
    up = side.cross(forward);
    *vehicle->orientation = krRotationFromAxes(up, side, forward);
}

void BeingSteerTask::LookAlongTurn()
{
    KrVector3 forward;
    vehicle->localToWorld(krForwardAxis, forward);
    KrVector3 turn = vehicle->angularVelocity;
    // Mode 4 swaps the y and z components of the angular velocity before taking it to world space.
    if (mode == 4) {
        const float y = turn.y;
        turn.y = turn.z;
        turn.z = y;
    }
    KrVector3 turnWorld;
    vehicle->localToWorld(turn, turnWorld);
    KrVector3 look = forward * ForwardWeight + turnWorld * TurnWeight;
    if (vehicle->springGain != 0.0f) look += vehicle->springOffset;

    KrVector3 up = *upDirection;
    if (up.normalize() == 0.0f) return;
    KrVector3 side = look.cross(up);
    // Looking straight up or down leaves no side axis: keep the old turn
    // rather than build a rotation from a degenerate frame.
    if (side.normalize() == 0.0f) return;
    // Forward is rebuilt perpendicular to up, so the owner only turns about its up and never
    // pitches.
    forward = up.cross(side);
    forward.normalize();
    vehicle->heading = forward;
    *vehicle->orientation = krRotationFromAxes(up, side, forward);
}
