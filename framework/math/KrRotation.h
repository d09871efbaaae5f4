// Orientation as a unit quaternion {x, y, z, w}; identity (0, 0, 0, 1).
//
// Rotations act on row vectors: v' = v * M(q). Composing first a, then b
// is M(a) * M(b) as transforms and the Hamilton product b * a as
// quaternions; operator*(a, b) follows the application order (a first).
// Axis-angle values are in radians.
#pragma once

#include <iosfwd>

#include "engine/math/VxQuat.h"
#include "framework/math/KrVector.h"

class KrTransform;

class KrRotation {
public:
    KrScalar x, y, z, w;

    KrRotation() = default;
    KrRotation(KrScalar x, KrScalar y, KrScalar z, KrScalar w) { setValue(x, y, z, w); }
    explicit KrRotation(const KrTransform& m) { setValue(m); }

    static KrRotation identity()
    {
        KrRotation q;
        q.x = q.y = q.z = 0.0f;
        q.w = 1.0f;
        return q;
    }

    // Copies then normalises.
    KrRotation& setValue(KrScalar x, KrScalar y, KrScalar z, KrScalar w);
    KrRotation& setValue(const float* q);
    // Not renormalised: a zero axis gives (0, 0, 0, cos(radians / 2)).
    KrRotation& setValue(const KrVector3& axis, float radians);
    // The rotation of the 3x3 part (scale is not removed; all zeros give
    // the identity).
    KrRotation& setValue(const KrTransform& m);
    // Shortest rotation turning the direction of from into that of to.
    KrRotation& setValue(const KrVector3& from, const KrVector3& to);

    void getValue(KrScalar& ox, KrScalar& oy, KrScalar& oz, KrScalar& ow) const
    {
        ox = x;
        oy = y;
        oz = z;
        ow = w;
    }
    const KrScalar* getValue() const { return &x; }
    // The identity gives the axis (0, 0, 1) and the angle 0.
    void getValue(KrVector3& axis, float& radians) const;
    // The rotation matrix with a zero translation row.
    void getValue(KrTransform& m) const;

    KrScalar& operator[](int i) { return i == 0 ? x : i == 1 ? y : i == 2 ? z : w; }
    const KrScalar& operator[](int i) const { return i == 0 ? x : i == 1 ? y : i == 2 ? z : w; }

    KrRotation& invert();
    // this = q * this: applies the old rotation first, then q.
    KrRotation& multLeft(const KrRotation& q);
    void rotateVector(const KrVector3& src, KrVector3& dst) const;
    KrRotation& scaleAngle(KrScalar s);
    static KrRotation slerp(const KrRotation& a, const KrRotation& b, KrScalar t);

    bool equals(const KrRotation& q, KrScalar tolerance) const;

private:
    void normalize();
};

static_assert(sizeof(KrRotation) == 4 * sizeof(KrScalar));

// a first, then b.
KrRotation operator*(const KrRotation& a, const KrRotation& b);
inline bool operator==(const KrRotation& a, const KrRotation& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}
inline bool operator!=(const KrRotation& a, const KrRotation& b) { return !(a == b); }

// "x y z w", as the text save game stores it.
std::ostream& operator<<(std::ostream& out, const KrRotation& q);
std::istream& operator>>(std::istream& in, KrRotation& q);

// A rotation read from outside the program (a level map, a script, a save
// game): false, out untouched, when a part is not a finite number or all
// four are zero, which is no rotation (normalised, it would be NaN). Else
// out is the rotation: a quaternion already of unit length to within the
// float's rounding is taken as it stands, so that a rotation written reads
// back the very same; any other is normalised.
bool krRotationFromOutside(KrScalar x, KrScalar y, KrScalar z, KrScalar w, KrRotation& out);

// The rotation that maps the local side (1, 0, 0), up (0, 1, 0) and
// forward (0, 0, -1) axes onto the given world vectors.
KrRotation krRotationFromAxes(const KrVector3& up, const KrVector3& side, const KrVector3& forward);

// The engine's quaternion has the same layout and conventions; the values
// are copied as they are.
inline void krRotationToVx(vx_quat& out, const KrRotation& q)
{
    out.x = krScalarToVxScalar(q.x);
    out.y = krScalarToVxScalar(q.y);
    out.z = krScalarToVxScalar(q.z);
    out.w = krScalarToVxScalar(q.w);
}

inline KrRotation krVxToRotation(const vx_quat& q)
{
    KrRotation r;
    r.x = krVxScalarToScalar(q.x);
    r.y = krVxScalarToScalar(q.y);
    r.z = krVxScalarToScalar(q.z);
    r.w = krVxScalarToScalar(q.w);
    return r;
}
