/*
 * Holds vector limits and local-frame force shaping that vehicles apply before forces reach the
 * mass.
 */
#include "framework/steer/KrSteerUtil.h"

namespace {

KrScalar largest(KrScalar a, KrScalar b) { return a < b ? b : a; }

}  // namespace

void krTruncateLength(KrVector3& v, KrScalar max)
{
    // Compares squared lengths, so no square root is taken unless the vector is cut.
    if (max * max < v.dot(v)) v.setLength(max);
}

bool krWithinReach(KrScalar r, const KrVector3& a, const KrVector3& b)
{
    KrVector3 d = a - b;
    for (int i = 0; i < 3; ++i)
        if (!(-r < d[i] && d[i] < r)) return false;
    return d.dot(d) < r * r;
}

KrScalar krSpeed(const SimpleMass& mass) { return mass.velocity.length(); }

void krLowSpeedSteering(const SimpleMass& mass, KrScalar maxSpeed, KrVector3& f)
{
    constexpr KrScalar lowSpeed = 0.3f;
    KrScalar speed = krSpeed(mass);
    KrScalar ratio = speed / maxSpeed;
    if (!(ratio < lowSpeed)) return;

    KrScalar forward = SimpleMass::localForward(f);
    KrScalar side = SimpleMass::localSide(f);
    KrScalar up = SimpleMass::localUp(f);
    bool backward = forward < 0.0f;

    if (side != 0.0f || up != 0.0f) {
        KrScalar k = krSquare(ratio / lowSpeed);
        KrScalar m = largest(krAbs(forward), largest(krAbs(side), krAbs(up)));
        // Example with maxSpeed 0.25 and speed 0.05: ratio is 0.2 and k is about 0.44, so a pure
        // side force of 0.01 becomes about 0.005 forward and 0.0044 side.
        SimpleMass::setLocalForward(f, 0.1f * m + 0.9f * m * k);
        SimpleMass::setLocalSide(f, side * k);
        SimpleMass::setLocalUp(f, up * k);
    } else if (backward && speed > 0.0f && -forward / mass.mass > speed) {
        // A brake stops the mass rather than reversing it within one pass.
        SimpleMass::setLocalForward(f, -(speed * mass.mass));
    }
    // backward comes from the force as given, before the rewrite above.
    if (ratio < lowSpeed / 6.0f && backward) f = krZeroVector3;
}

void krTurnLimitSteering(const SimpleMass&, const KrVector3& localTarget, KrVector3& out)
{
    out = localTarget;
    KrScalar m = largest(krAbs(SimpleMass::localSide(localTarget)), krAbs(SimpleMass::localUp(localTarget)));
    // A target no more ahead than it is sideways or up gets a backward forward part of that
    // lateral size, or -1 when it has no lateral part. The lateral parts are tripled in every
    // case.
    if (SimpleMass::localForward(localTarget) <= m) SimpleMass::setLocalForward(out, m != 0.0f ? -m : -1.0f);
    SimpleMass::setLocalSide(out, SimpleMass::localSide(localTarget) * 3.0f);
    SimpleMass::setLocalUp(out, SimpleMass::localUp(localTarget) * 3.0f);
}

void krTurnLimitSteeringToPoint(const SimpleMass& mass, const KrVector3& worldPoint, KrVector3& out)
{
    KrVector3 local;
    mass.worldPointToLocal(worldPoint, local);
    krTurnLimitSteering(mass, local, out);
}

bool krIsAheadInCone(const SimpleMass&, const KrVector3& localV)
{
    KrScalar lateral = largest(krAbs(SimpleMass::localSide(localV)), krAbs(SimpleMass::localUp(localV)));
    return SimpleMass::localForward(localV) > lateral;
}

bool krCanReachAhead(const SimpleMass& mass, const KrVector3& worldPoint, KrScalar k)
{
    KrVector3 local;
    mass.worldPointToLocal(worldPoint, local);
    return k * krSpeed(mass) > SimpleMass::localForward(local) && krIsAheadInCone(mass, local);
}
