// Small helpers shared by the vehicles and the steering behaviours. Local
// vectors use the motion model's axes: side +x, up +y, forward -z.
#pragma once

#include "framework/math/KrVector.h"
#include "framework/steer/KrMass.h"

// The rate the per-pass constants were tuned for.
inline constexpr KrScalar krNominalFrameRate = 30.0f;
inline constexpr KrScalar krNominalFrameTime = 1.0f / 30.0f;

// Scales v down to length max when it is longer; otherwise unchanged.
void krTruncateLength(KrVector3& v, KrScalar max);
// True when a - b lies strictly inside the cube of half-size r and
// strictly inside the sphere of radius r.
bool krWithinReach(KrScalar r, const KrVector3& a, const KrVector3& b);
// Length of the mass's velocity.
KrScalar krSpeed(const SimpleMass& mass);

// Below 0.3 of maxSpeed, turns a lateral local force into one that also
// pushes forward (so a vehicle at rest can turn), and keeps a brake from
// reversing the motion within one pass; nearly at rest a backward force
// is dropped.
void krLowSpeedSteering(const SimpleMass& mass, KrScalar maxSpeed, KrVector3& localForce);
// A local force toward localTarget that turns hard instead of heading
// straight for a target that is not ahead.
void krTurnLimitSteering(const SimpleMass& mass, const KrVector3& localTarget, KrVector3& out);
void krTurnLimitSteeringToPoint(const SimpleMass& mass, const KrVector3& worldPoint, KrVector3& out);
// True when the local vector points more forward than sideways or up.
bool krIsAheadInCone(const SimpleMass& mass, const KrVector3& localV);
// True when worldPoint is ahead in the cone and nearer ahead than k times
// the speed.
bool krCanReachAhead(const SimpleMass& mass, const KrVector3& worldPoint, KrScalar k);
