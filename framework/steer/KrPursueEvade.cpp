/*
 * Steering toward and away from points and other vehicles. Every behaviour ends in
 * steeringForStaticPursuit, which also records the sought point in target. Evasion negates the
 * finished force, so target then holds the point being fled. Dynamic and offset pursuit first
 * reduce the quarry to a point by predicting its position.
 */
#include "framework/steer/KrPursueEvade.h"

#include "framework/steer/KrSteerUtil.h"
#include "framework/steer/KrVehicle.h"

PursueEvade::PursueEvade(Vehicle& vehicle)
    : vehicle(vehicle), target(krZeroVector3), predictionGainForPursuit(6.0f), predictionGainForEvasion(6.0f)
{}

void PursueEvade::steeringForStaticPursuit(const KrVector3* point, KrVector3* out)
{
    KrVector3 desired = *point - *vehicle.position;
    krTruncateLength(desired, vehicle.maxSpeed);
    *out = (desired - vehicle.velocity) * vehicle.mass;
    KrVector3 jitter;
    krRandomVector(jitter, out->approxLength() / 128.0f);
    *out += jitter;
    target = *point;
}

void PursueEvade::steeringForStaticEvasion(const KrVector3* point, KrVector3* out)
{
    steeringForStaticPursuit(point, out);
    out->negate();
}

void PursueEvade::steeringForDynamicPursuit(const Vehicle* quarry, KrVector3* out)
{
    steeringDynamicPursuitInternal(quarry, predictionGainForPursuit, 1, out);
}

void PursueEvade::steeringForDynamicEvasion(const Vehicle* quarry, KrVector3* out)
{
    // Evasion passes 0, so the in-front shortcut is never taken.
    steeringDynamicPursuitInternal(quarry, predictionGainForEvasion, 0, out);
    out->negate();
}

void PursueEvade::predictionForDynamicPursuit(const Vehicle* quarry, float gain, unsigned int useShortcut,
                                              KrVector3* out)
{
    if (useShortcut && krInFrontAndAligned(vehicle, *quarry)) {
        *out = *quarry->position;
        return;
    }
    // Lead time grows with the approximate distance. Two units apart with gain 6 predicts 12
    // passes ahead, so a quarry at the origin moving (0.1,0,0) is aimed at about (1.2,0,0).
    KrScalar t = (*quarry->position - *vehicle.position).approxLength() * gain;
    quarry->predictPosition(t, *out);
}

void PursueEvade::steeringDynamicPursuitInternal(const Vehicle* quarry, float gain, unsigned int useShortcut,
                                                 KrVector3* out)
{
    KrVector3 predicted;
    predictionForDynamicPursuit(quarry, gain, useShortcut, &predicted);
    steeringForStaticPursuit(&predicted, out);
}

void PursueEvade::steeringForOffsetPursuit(const Vehicle* quarry, float offset, KrVector3* out)
{
    if (!krWithinReach(2.0f * offset, *vehicle.position, *quarry->position)) {
        steeringForDynamicPursuit(quarry, out);
        return;
    }
    KrVector3 predicted, local;
    predictionForDynamicPursuit(quarry, predictionGainForPursuit, 1, &predicted);
    vehicle.worldPointToLocal(predicted, local);
    if (SimpleMass::localForward(local) <= 0.0f) {
        *out = *quarry->position - *vehicle.position;
        return;
    }
    // The aim lies offset units from the prediction, on the own side of
    // it: the forward part of the prediction plus the lateral part cut
    // down by offset. Straight ahead there is no side to offset toward,
    // so the aim is the prediction itself.
    KrVector3 lateral = local;
    SimpleMass::setLocalForward(lateral, 0.0f);
    KrScalar l = lateral.length();
    KrVector3 aim = local;
    // Example: local (2,0,-5) with offset 1 has lateral (2,0,0), l=2, and aim (1,0,-5).
    if (l != 0.0f) aim -= lateral * (offset / l);
    KrVector3 world;
    vehicle.localPointToWorld(aim, world);
    steeringForStaticPursuit(&world, out);
}

void PursueEvade::steeringForGoToStopAt(const KrVector3* point, float slowingDistance, KrVector3* out)
{
    KrVector3 offset = *point - *vehicle.position;
    KrScalar d = offset.approxNormalize();
    // Speed falls off linearly inside slowingDistance and is capped at maxSpeed: 2 units away with
    // slowingDistance 10 asks for 0.2.
    KrScalar speed = d / slowingDistance;
    if (vehicle.maxSpeed <= speed) speed = vehicle.maxSpeed;
    *out = offset * speed - vehicle.velocity;
}

bool krInFrontAndAligned(const SimpleMass& me, const SimpleMass& quarry)
{
    KrVector3 p;
    quarry.worldPointToLocal(*me.position, p);
    KrScalar f = SimpleMass::localForward(p);
    if (!(f > 0.0f)) return false;
    // The tests are negated so a NaN ratio also fails. Side and up offsets under half the forward
    // offset keep me within about 26.6 degrees of the quarry's forward axis in each plane.
    if (!(krAbs(SimpleMass::localSide(p)) / f < 0.5f)) return false;
    if (!(krAbs(SimpleMass::localUp(p)) / f < 0.5f)) return false;
    KrVector3 mine, theirs;
    me.localToWorld(krForwardAxis, mine);
    quarry.localToWorld(krForwardAxis, theirs);
    return mine.dot(theirs) > 0.8f;
}
