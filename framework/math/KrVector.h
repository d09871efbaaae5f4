// The framework's scalar, its helpers and the value vectors.
//
// Angles are in turns (1.0 is a full circle): krSin and krCos take turns
// and the inverse functions return turns. Degrees appear only in the
// transform's Euler angles and radians only in axis-angle rotations.
// The local axes of the motion model: side +x, up +y, forward -z.
#pragma once

#include <cmath>
#include <iosfwd>

#include "engine/math/VxVector.h"

using KrScalar = float;

// ---- scalar helpers ----

inline KrScalar krScalarToFloat(KrScalar a) { return a; }
// Since KrScalar is float, these four conversions return their argument unchanged.
inline KrScalar krFloatToScalar(float a) { return a; }
inline float krScalarToVxScalar(KrScalar a) { return a; }
inline KrScalar krVxScalarToScalar(float a) { return a; }

inline KrScalar krMul(KrScalar a, KrScalar b) { return a * b; }
// a * b is formed first, then multiplied by c.
inline KrScalar krMul3(KrScalar a, KrScalar b, KrScalar c) { return (a * b) * c; }
// The product is formed before dividing: krMulDiv(3, 4, 2) is 12 / 2 = 6.
inline KrScalar krMulDiv(KrScalar a, KrScalar b, KrScalar c) { return (a * b) / c; }
// Division by zero gives the IEEE infinity or NaN.
inline KrScalar krDiv(KrScalar a, KrScalar b) { return a / b; }
// Stores the quotient in a and also returns it.
inline KrScalar krDivEq(KrScalar& a, KrScalar b) { return a = a / b; }
inline KrScalar krReciprocal(KrScalar x) { return 1.0f / x; }
inline KrScalar krSquare(KrScalar x) { return x * x; }
inline KrScalar krSqrt(KrScalar x) { return std::sqrt(x); }
// An argument of 0 gives infinity, and a negative one gives NaN.
inline KrScalar krInvSqrt(KrScalar x) { return 1.0f / std::sqrt(x); }
// -0 passes the >= 0 test, so it comes back as -0; a NaN fails it and is negated.
inline KrScalar krAbs(KrScalar x) { return x >= 0 ? x : -x; }

constexpr KrScalar krTwoPi = 6.2831855f;
constexpr KrScalar krOneOverTwoPi = 0.15915494f;

inline KrScalar krAngleToRadians(KrScalar turns) { return turns * krTwoPi; }
inline KrScalar krRadiansToAngle(KrScalar radians) { return radians * krOneOverTwoPi; }
// The factor is 1/360, so 90 degrees becomes 0.25 turns.
inline KrScalar krDegreesToAngle(KrScalar degrees) { return degrees * 0.0027777778f; }
inline KrScalar krAngleToDegrees(KrScalar turns) { return turns * 360.0f; }

// Turns are converted to radians first: krSin(0.25) is sin(pi/2), which is 1.
inline KrScalar krSin(KrScalar turns) { return std::sin(krAngleToRadians(turns)); }
inline KrScalar krCos(KrScalar turns) { return std::cos(krAngleToRadians(turns)); }
// Arguments a rounding step outside [-1, 1] are taken as +-1 rather than
// giving NaN.
inline KrScalar krAcos(KrScalar x) { return krRadiansToAngle(std::acos(x > 1.0f ? 1.0f : x < -1.0f ? -1.0f : x)); }
inline KrScalar krAsin(KrScalar x) { return krRadiansToAngle(std::asin(x > 1.0f ? 1.0f : x < -1.0f ? -1.0f : x)); }
// std::atan2 returns values in [-pi, pi], so this returns values in [-0.5, 0.5] turns.
inline KrScalar krAtan2(KrScalar y, KrScalar x) { return krRadiansToAngle(std::atan2(y, x)); }

// ---- KrVector2 ----

class KrVector2 {
public:
    KrScalar x, y;

    // Default construction leaves the components uninitialised.
    KrVector2() = default;
    constexpr KrVector2(KrScalar x, KrScalar y) : x(x), y(y) {}

    KrVector2& setValue(KrScalar nx, KrScalar ny)
    {
        x = nx;
        y = ny;
        return *this;
    }
    // Reads v[0] and v[1], so v must point at two or more floats.
    KrVector2& setValue(const float* v)
    {
        x = v[0];
        y = v[1];
        return *this;
    }
    void getValue(KrScalar& ox, KrScalar& oy) const
    {
        ox = x;
        oy = y;
    }
    // Any index other than 0 selects y; there is no range check.
    KrScalar& operator[](int i) { return i == 0 ? x : y; }
    const KrScalar& operator[](int i) const { return i == 0 ? x : y; }

    KrScalar dot(const KrVector2& v) const { return x * v.x + y * v.y; }
    KrScalar length() const { return krSqrt(dot(*this)); }
    KrVector2& negate()
    {
        x = -x;
        y = -y;
        return *this;
    }
    // Follows the same rules as KrVector3::normalize; the logic is shared with it in the source
    // file.
    KrScalar normalize();
    bool isZero() const;
    bool equals(const KrVector2& v, KrScalar tolerance) const;
    // Both bounds are set to 1 whatever the vector holds.
    void getUnitRange(KrScalar& lo, KrScalar& hi) const { lo = hi = 1.0f; }

    KrVector2& operator*=(KrScalar s)
    {
        x *= s;
        y *= s;
        return *this;
    }
    KrVector2& operator+=(const KrVector2& v)
    {
        x += v.x;
        y += v.y;
        return *this;
    }
    KrVector2& operator-=(const KrVector2& v)
    {
        x -= v.x;
        y -= v.y;
        return *this;
    }
    KrVector2 operator-() const { return {-x, -y}; }
};

inline KrVector2 operator*(const KrVector2& v, KrScalar s) { return {v.x * s, v.y * s}; }
inline KrVector2 operator*(KrScalar s, const KrVector2& v) { return v * s; }
inline KrVector2 operator+(const KrVector2& a, const KrVector2& b) { return {a.x + b.x, a.y + b.y}; }
inline KrVector2 operator-(const KrVector2& a, const KrVector2& b) { return {a.x - b.x, a.y - b.y}; }
// The comparison is exact per component: -0 equals 0, and a NaN component makes the vectors
// unequal.
inline bool operator==(const KrVector2& a, const KrVector2& b) { return a.x == b.x && a.y == b.y; }
inline bool operator!=(const KrVector2& a, const KrVector2& b) { return !(a == b); }

// ---- KrVector3 ----

class KrVector3 {
public:
    KrScalar x, y, z;

    KrVector3() = default;
    constexpr KrVector3(KrScalar x, KrScalar y, KrScalar z) : x(x), y(y), z(z) {}

    KrVector3& setValue(KrScalar nx, KrScalar ny, KrScalar nz)
    {
        x = nx;
        y = ny;
        z = nz;
        return *this;
    }
    // Barycentric combination a * w.x + b * w.y + c * w.z.
    KrVector3& setValue(const KrVector3& weights, const KrVector3& a, const KrVector3& b, const KrVector3& c);
    void getValue(KrScalar& ox, KrScalar& oy, KrScalar& oz) const
    {
        ox = x;
        oy = y;
        oz = z;
    }
    // Index 0 selects x, 1 selects y, and any other value selects z.
    KrScalar& operator[](int i) { return i == 0 ? x : i == 1 ? y : z; }
    const KrScalar& operator[](int i) const { return i == 0 ? x : i == 1 ? y : z; }

    KrScalar dot(const KrVector3& v) const { return x * v.x + y * v.y + z * v.z; }
    // The cross product is right-handed: (1, 0, 0) cross (0, 1, 0) is (0, 0, 1).
    KrVector3 cross(const KrVector3& v) const { return {y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x}; }
    KrScalar length() const { return krSqrt(x * x + y * y + z * z); }
    // Cheap estimate: largest * 15/16 + (the other two) * 3/8.
    KrScalar approxLength() const;
    // Scales to unit length; returns the old length (0 for the zero vector).
    KrScalar normalize();
    // Divides by approxLength rather than the true length, so the result is only roughly unit
    // length; (3, 4, 0) ends with length 5 / 4.875, about 1.026. It returns the estimate, and a
    // zero vector is left as it is.
    KrScalar approxNormalize();
    // Rescales by len / length(); a zero vector has no direction, so it stays zero whatever len
    // is.
    KrVector3& setLength(KrScalar len);
    KrVector3& negate()
    {
        x = -x;
        y = -y;
        z = -z;
        return *this;
    }
    // The test is exact, with no tolerance.
    bool isZero() const;
    // The signed unit axis nearest in direction; x before y before z.
    KrVector3 getClosestAxis() const;
    // Compares the squared distance with the tolerance.
    bool equals(const KrVector3& v, KrScalar tolerance) const;
    void getUnitRange(KrScalar& lo, KrScalar& hi) const { lo = hi = 1.0f; }

    KrVector3& operator*=(KrScalar s)
    {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    // Multiplies by the reciprocal, so s = 0 gives infinite or NaN components.
    KrVector3& operator/=(KrScalar s) { return *this *= krReciprocal(s); }
    KrVector3& operator+=(KrVector3 v)
    {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }
    KrVector3& operator-=(KrVector3 v)
    {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        return *this;
    }
    KrVector3 operator-() const { return {-x, -y, -z}; }

    // t = 0 gives a and t = 1 gives b; t outside [0, 1] extrapolates along the same line.
    static KrVector3 interpolate(KrScalar t, const KrVector3& a, const KrVector3& b);
};

inline KrVector3 operator*(const KrVector3& v, KrScalar s) { return {v.x * s, v.y * s, v.z * s}; }
inline KrVector3 operator*(KrScalar s, const KrVector3& v) { return v * s; }
inline KrVector3 operator+(const KrVector3& a, const KrVector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline KrVector3 operator-(const KrVector3& a, const KrVector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline bool operator==(const KrVector3& a, const KrVector3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
inline bool operator!=(const KrVector3& a, const KrVector3& b) { return !(a == b); }

// v -= n * (v . n), n taken as unit length.
KrVector3& RemoveComponentAlong(KrVector3& v, const KrVector3& n);

// "x y z": three numbers separated by single blanks, no line end.
std::ostream& operator<<(std::ostream& out, const KrVector3& v);
// Reads three numbers separated by whitespace, in the order x, y, z, matching the output operator.
std::istream& operator>>(std::istream& in, KrVector3& v);

// ---- KrVector4 ----

class KrVector4 {
public:
    KrScalar x, y, z, w;

    KrVector4() = default;
    // The constexpr constructor is what lets the shared constants below be compile-time values.
    constexpr KrVector4(KrScalar x, KrScalar y, KrScalar z, KrScalar w) : x(x), y(y), z(z), w(w) {}

    KrVector4& setValue(KrScalar nx, KrScalar ny, KrScalar nz, KrScalar nw)
    {
        x = nx;
        y = ny;
        z = nz;
        w = nw;
        return *this;
    }
    KrVector4& setValue(const float* v)
    {
        x = v[0];
        y = v[1];
        z = v[2];
        w = v[3];
        return *this;
    }
    void getValue(KrScalar& ox, KrScalar& oy, KrScalar& oz, KrScalar& ow) const
    {
        ox = x;
        oy = y;
        oz = z;
        ow = w;
    }
    // The homogeneous point (x / w, y / w, z / w).
    void getReal(KrVector3& v) const { v.setValue(x / w, y / w, z / w); }
    // Index 0 selects x, 1 selects y, 2 selects z, and any other value selects w.
    KrScalar& operator[](int i) { return i == 0 ? x : i == 1 ? y : i == 2 ? z : w; }
    const KrScalar& operator[](int i) const { return i == 0 ? x : i == 1 ? y : i == 2 ? z : w; }

    // All four components, w included, enter the dot product, so length and normalize treat the
    // vector as a plain 4-vector rather than a homogeneous point.
    KrScalar dot(const KrVector4& v) const { return x * v.x + y * v.y + z * v.z + w * v.w; }
    KrScalar length() const { return krSqrt(dot(*this)); }
    KrVector4& negate()
    {
        x = -x;
        y = -y;
        z = -z;
        w = -w;
        return *this;
    }
    KrScalar normalize();
    bool isZero() const;
    bool equals(const KrVector4& v, KrScalar tolerance) const;
    void getUnitRange(KrScalar& lo, KrScalar& hi) const { lo = hi = 1.0f; }

    KrVector4& operator*=(KrScalar s)
    {
        x *= s;
        y *= s;
        z *= s;
        w *= s;
        return *this;
    }
    KrVector4& operator+=(const KrVector4& v)
    {
        x += v.x;
        y += v.y;
        z += v.z;
        w += v.w;
        return *this;
    }
    KrVector4& operator-=(const KrVector4& v)
    {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        w -= v.w;
        return *this;
    }
    KrVector4 operator-() const { return {-x, -y, -z, -w}; }
};

inline KrVector4 operator*(const KrVector4& v, KrScalar s) { return {v.x * s, v.y * s, v.z * s, v.w * s}; }
inline KrVector4 operator*(KrScalar s, const KrVector4& v) { return v * s; }
inline KrVector4 operator+(const KrVector4& a, const KrVector4& b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}
inline KrVector4 operator-(const KrVector4& a, const KrVector4& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
}
inline bool operator==(const KrVector4& a, const KrVector4& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}
inline bool operator!=(const KrVector4& a, const KrVector4& b) { return !(a == b); }

// Arrays of vectors are arrays of floats.
static_assert(sizeof(KrVector2) == 2 * sizeof(KrScalar));
// Each vector must be exactly its components with no padding, so that arrays of them can be read
// as arrays of floats.
static_assert(sizeof(KrVector3) == 3 * sizeof(KrScalar));
static_assert(sizeof(KrVector4) == 4 * sizeof(KrScalar));

// ---- shared constants ----

inline constexpr KrVector2 krZeroVector2{0.0f, 0.0f};
// normalize and isZero compare against these zero constants exactly.
inline constexpr KrVector3 krZeroVector3{0.0f, 0.0f, 0.0f};
inline constexpr KrVector4 krZeroVector4{0.0f, 0.0f, 0.0f, 0.0f};
// Up, side and forward give the motion model's local axes: +y, +x and -z.
inline constexpr KrVector3 krUpAxis{0.0f, 1.0f, 0.0f};
inline constexpr KrVector3 krSideAxis{1.0f, 0.0f, 0.0f};
inline constexpr KrVector3 krForwardAxis{0.0f, 0.0f, -1.0f};

// ---- random helpers ----

// lo + (r / 32767) * (hi - lo) with r from the runtime's rand().
KrScalar krRandomRange(KrScalar lo, KrScalar hi);
// Each component in [-r, r], drawn for z, then y, then x.
void krRandomVector(KrVector3& out, KrScalar r);

// ---- engine vectors ----

inline void krVector3ToVx(vx_vector3& out, const KrVector3& v)
{
    // Each engine component is filled from the matching KrVector3 component in x, y, z order.
    out.v[0] = krScalarToVxScalar(v.x);
    out.v[1] = krScalarToVxScalar(v.y);
    out.v[2] = krScalarToVxScalar(v.z);
}

inline KrVector3 krVxToVector3(const vx_vector3& bv)
{
    // The inverse of krVector3ToVx: engine components 0, 1 and 2 become x, y and z.
    return {krVxScalarToScalar(bv.v[0]), krVxScalarToScalar(bv.v[1]), krVxScalarToScalar(bv.v[2])};
}
