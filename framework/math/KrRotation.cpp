/*
 * Represents a rotation as a quaternion kept at unit length by normalize, and converts it to and
 * from axis-angle, a transform's 3x3 part, and a pair of directions. Composition uses one
 * Hamilton-product helper; multLeft and operator* differ only in which argument goes on the left.
 * getValue(KrTransform&) and setValue(const KrTransform&) use the same row-vector sign convention,
 * so a rotation taken to a matrix and back gives the same turn, and rotateVector applies a
 * rotation through that matrix. krRotationFromOutside and the stream operators move values across
 * the program's edge, and only the former checks them.
 */
#include "framework/math/KrRotation.h"

#include <cmath>
#include <istream>
#include <ostream>

#include "framework/math/KrTransform.h"

// Scales all four parts by the inverse of their Euclidean length, so (0, 0, 0, 2) becomes (0, 0,
// 0, 1); the constructor and the four-value setValue rely on it to keep the unit-length rule.
void KrRotation::normalize()
{
    KrScalar scale = 1.0f / krSqrt(x * x + y * y + z * z + w * w);
    x *= scale;
    y *= scale;
    z *= scale;
    w *= scale;
}

KrRotation& KrRotation::setValue(KrScalar nx, KrScalar ny, KrScalar nz, KrScalar nw)
{
    x = nx;
    y = ny;
    z = nz;
    w = nw;
    normalize();
    return *this;
}

KrRotation& KrRotation::setValue(const float* q) { return setValue(q[0], q[1], q[2], q[3]); }

// Builds the half-angle form from the normalised axis. Example: axis (0, 0, 2) with pi / 2 gives
// (0, 0, 0.7071, 0.7071), a quarter turn about z.
KrRotation& KrRotation::setValue(const KrVector3& axis, float radians)
{
    KrVector3 a = axis;
    a.normalize();
    KrScalar s = std::sin(radians * 0.5f);
    x = a.x * s;
    y = a.y * s;
    z = a.z * s;
    w = std::cos(radians * 0.5f);
    return *this;
}

KrRotation& KrRotation::setValue(const KrTransform& m)
{
    if (m.isZero()) return *this = identity();

    // i picks the largest diagonal entry, with ties going to the later index; the identity picks
    // 2.
    int i;
    if (m[0][0] <= m[1][1])
        i = m[1][1] <= m[2][2] ? 2 : 1;
    else
        i = m[0][0] <= m[2][2] ? 2 : 0;

    KrScalar trace = m[0][0] + m[1][1] + m[2][2];
    // When the other two diagonal entries sum to zero or less, the part for the largest diagonal
    // comes from a square root and the others are divided by four times it; otherwise w is taken
    // from the trace.
    if (trace <= m[i][i]) {
        // j and k are the other two indices in cyclic order, so the off-diagonal differences carry
        // the same signs as in getValue(KrTransform&).
        int j = (i + 1) % 3;
        int k = (i + 2) % 3;
        KrScalar q[3];
        q[i] = krSqrt(m[i][i] - m[j][j] - m[k][k] + 1.0f) * 0.5f;
        KrScalar four = 4.0f * q[i];
        q[j] = (m[i][j] + m[j][i]) / four;
        q[k] = (m[i][k] + m[k][i]) / four;
        w = (m[j][k] - m[k][j]) / four;
        x = q[0];
        y = q[1];
        z = q[2];
    } else {
        // Example: the identity matrix has trace 3, so w = sqrt(4) * 0.5 = 1 and all three
        // differences give 0.
        w = krSqrt(trace + 1.0f) * 0.5f;
        KrScalar four = 4.0f * w;
        x = (m[1][2] - m[2][1]) / four;
        y = (m[2][0] - m[0][2]) / four;
        z = (m[0][1] - m[1][0]) / four;
    }
    return *this;
}

KrRotation& KrRotation::setValue(const KrVector3& from, const KrVector3& to)
{
    KrVector3 f = from;
    KrVector3 t = to;
    f.normalize();
    t.normalize();
    KrScalar d = f.dot(t);
    // Nearly equal directions give the identity; the 0.99999 bounds keep the cross product below
    // from having almost zero length when it is normalised.
    if (d > 0.99999f) return *this = identity();
    // Half-angle identities: sin(angle / 2) = sqrt((1 - d) / 2) and cos(angle / 2) = sqrt((1 + d)
    // / 2). Example: from (1, 0, 0) to (0, 1, 0) gives d = 0, axis (0, 0, 1), and (0, 0, 0.7071,
    // 0.7071).
    if (d >= -0.99999f) {
        KrVector3 axis = f.cross(t);
        axis.normalize();
        axis *= krSqrt(0.5f * (1.0f - d));
        x = axis.x;
        y = axis.y;
        z = axis.z;
        w = krSqrt(0.5f * (1.0f + d));
        return *this;
    }
    // Opposite directions: any axis perpendicular to from will do.
    KrVector3 axis = f.cross(KrVector3(1.0f, 0.0f, 0.0f));
    // When from lies along x, its cross product with x vanishes, so y is used instead.
    if (axis.length() < 0.00001f) axis = f.cross(KrVector3(0.0f, 1.0f, 0.0f));
    axis.normalize();
    // A zero w is a half turn about the axis.
    return setValue(axis.x, axis.y, axis.z, 0.0f);
}

void KrRotation::getValue(KrVector3& axis, float& radians) const
{
    // For a unit quaternion the vector part has length sin(angle / 2), so dividing by it leaves
    // the unit axis.
    KrVector3 v(x, y, z);
    KrScalar len = v.length();
    if (len <= 0.00001f) {
        axis.setValue(0.0f, 0.0f, 1.0f);
        radians = 0.0f;
        return;
    }
    axis = v * (1.0f / len);
    radians = krAngleToRadians(2.0f * krAcos(w));
}

void KrRotation::getValue(KrTransform& m) const
{
    m[0][0] = 1.0f - 2.0f * (y * y + z * z);
    m[0][1] = 2.0f * (x * y + z * w);
    m[0][2] = 2.0f * (z * x - y * w);
    m[1][0] = 2.0f * (x * y - z * w);
    m[1][1] = 1.0f - 2.0f * (z * z + x * x);
    m[1][2] = 2.0f * (y * z + x * w);
    m[2][0] = 2.0f * (z * x + y * w);
    m[2][1] = 2.0f * (y * z - x * w);
    m[2][2] = 1.0f - 2.0f * (y * y + x * x);
    m[3][0] = m[3][1] = m[3][2] = 0.0f;
}

// Divides the conjugate by the squared length, so a non-unit quaternion is inverted as well; for a
// unit one this is just the conjugate, the opposite turn.
KrRotation& KrRotation::invert()
{
    KrScalar n = 1.0f / (x * x + y * y + z * z + w * w);
    x = -x * n;
    y = -y * n;
    z = -z * n;
    w = w * n;
    return *this;
}

namespace {

// q * a (Hamilton product), normalised.
KrRotation product(const KrRotation& q, const KrRotation& a)
{
    return KrRotation(q.w * a.x + q.x * a.w + q.y * a.z - q.z * a.y, q.w * a.y + q.y * a.w + q.z * a.x - q.x * a.z,
                      q.w * a.z + q.z * a.w + q.x * a.y - q.y * a.x, q.w * a.w - q.x * a.x - q.y * a.y - q.z * a.z);
}

}  // namespace

KrRotation& KrRotation::multLeft(const KrRotation& q) { return *this = product(q, *this); }

// Passing b as the left factor makes a act first, matching M(a) * M(b) on row vectors.
KrRotation operator*(const KrRotation& a, const KrRotation& b) { return product(b, a); }

// The matrix from getValue has a zero translation row, so multVecMatrix applies only the turn; dst
// may be src, because multVecMatrix copies src first.
void KrRotation::rotateVector(const KrVector3& src, KrVector3& dst) const
{
    KrTransform m;
    getValue(m);
    m.multVecMatrix(src, dst);
}

// Round trips through axis-angle, so s = 0.5 halves the turn and s = 0 gives the identity; the
// identity stays unchanged because its angle reads as 0.
KrRotation& KrRotation::scaleAngle(KrScalar s)
{
    KrVector3 axis;
    float radians;
    getValue(axis, radians);
    return setValue(axis, radians * s);
}

KrRotation KrRotation::slerp(const KrRotation& a, const KrRotation& b, KrScalar t)
{
    KrScalar c = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    KrScalar bx = b.x, by = b.y, bz = b.z, bw = b.w;
    // q and -q are the same rotation; negating b when the dot product is negative makes the blend
    // follow the shorter arc.
    if (c < 0.0f) {
        c = -c;
        bx = -bx;
        by = -by;
        bz = -bz;
        bw = -bw;
    }
    KrScalar s0, s1;
    // When the inputs are nearly equal, sin(omega) is tiny, so linear weights replace the
    // spherical ones.
    if (1.0f - c > 0.00001f) {
        KrScalar omega = krAcos(c);
        KrScalar sinOmega = krSin(omega);
        // Example: from the identity to (0, 0, 0.7071, 0.7071) at t = 0.5, c = 0.7071, both
        // weights are sin(omega / 2) / sin(omega) = 0.5412, and r = (0, 0, 0.3827, 0.9239), half
        // the turn.
        s0 = krSin((1.0f - t) * omega) / sinOmega;
        s1 = krSin(t * omega) / sinOmega;
    } else {
        s0 = 1.0f - t;
        s1 = t;
    }
    KrRotation r;
    r.x = s0 * a.x + s1 * bx;
    r.y = s0 * a.y + s1 * by;
    r.z = s0 * a.z + s1 * bz;
    r.w = s0 * a.w + s1 * bw;
    return r;
}

// Compares the squared distance between the parts with tolerance, so tolerance is a squared bound:
// 0.0001 admits a distance of 0.01.
bool KrRotation::equals(const KrRotation& q, KrScalar tolerance) const
{
    KrVector4 d(x - q.x, y - q.y, z - q.z, w - q.w);
    return d.dot(d) <= tolerance;
}

std::ostream& operator<<(std::ostream& out, const KrRotation& q)
{
    // The parts are separated by single spaces, with no trailing space or newline, in the order
    // operator>> reads them back.
    return out << q.x << " " << q.y << " " << q.z << " " << q.w;
}

// Reads straight into the fields, so the values read are not normalised.
std::istream& operator>>(std::istream& in, KrRotation& q) { return in >> q.x >> q.y >> q.z >> q.w; }

bool krRotationFromOutside(KrScalar x, KrScalar y, KrScalar z, KrScalar w, KrRotation& out)
{
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z) || !std::isfinite(w)) return false;
    // In double: the squares of parts near the float's limits stay finite.
    const double dx = x, dy = y, dz = z, dw = w;
    const double squared = dx * dx + dy * dy + dz * dz + dw * dw;
    if (squared == 0.0) return false;
    // A float quaternion normalised is off unit length by a few units in
    // the last place of its parts.
    constexpr double UnitTolerance = 1e-5;
    if (std::fabs(squared - 1.0) <= UnitTolerance) {
        out.x = x;
        out.y = y;
        out.z = z;
        out.w = w;
        return true;
    }
    // Example: (0, 0, 0, 2) has a squared length of 4, outside the tolerance, so scale is 0.5 and
    // out becomes (0, 0, 0, 1).
    const double scale = 1.0 / std::sqrt(squared);
    out.x = static_cast<KrScalar>(dx * scale);
    out.y = static_cast<KrScalar>(dy * scale);
    out.z = static_cast<KrScalar>(dz * scale);
    out.w = static_cast<KrScalar>(dw * scale);
    return true;
}

KrRotation krRotationFromAxes(const KrVector3& up, const KrVector3& side, const KrVector3& forward)
{
    // The rows of a are side, up and forward, with a zero translation; a is all zero only when all
    // three vectors are zero.
    KrTransform a(side.x, side.y, side.z, up.x, up.y, up.z, forward.x, forward.y, forward.z, 0.0f, 0.0f, 0.0f);
    if (a.isZero()) return KrRotation::identity();
    // B maps the local axes' frame back: its rows are the static axes
    // spread into columns (the transpose of the rows side, up, forward).
    const KrVector3& s0 = krSideAxis;
    const KrVector3& u0 = krUpAxis;
    const KrVector3& f0 = krForwardAxis;
    KrTransform b(s0.x, u0.x, f0.x, s0.y, u0.y, f0.y, s0.z, u0.z, f0.z, 0.0f, 0.0f, 0.0f);
    // Row vectors: local side must land on `side`, so the local frame's
    // inverse (B) is applied before A.
    KrRotation q;
    // b * a applies b and then a to row vectors, and setValue turns the 3x3 part of the product
    // into the quaternion.
    q.setValue(b * a);
    return q;
}
