/*
 * Implements the out-of-line members of the three vector classes and the random helpers.
 * Normalisation and tolerance comparison are written once as templates in an anonymous namespace.
 * Each class forwards to them with its own zero constant, so KrVector2, KrVector3 and KrVector4
 * behave alike on zero and tiny vectors. The random helpers draw from crt::rand, so their results
 * depend on that generator's state and on the order of the draws.
 */
#include "framework/math/KrVector.h"

#include <istream>
#include <ostream>
#include <utility>

#include "platform/CRuntime.h"

namespace {

// The shared normalisation: a zero vector stays as it is and reports 0; a
// length that still rounds to 0 clears the vector.
template <class V>
KrScalar normalizeVector(V& v, const V& zero)
{
    // The comparison is exact, so -0 components count as zero too; returning here skips computing
    // a length and dividing by it.
    if (v == zero) return 0.0f;
    KrScalar len = v.length();
    // A nonzero vector can still have length 0 when its squares underflow: (1e-30, 0, 0) squares
    // to 0 in float. Clearing it avoids scaling by an infinite reciprocal.
    if (len == 0.0f)
        v = zero;
    else
        v *= krReciprocal(len);
    return len;
}

template <class V>
bool withinSquared(const V& a, const V& b, KrScalar tolerance)
{
    V d = a - b;
    // The squared distance is tested against the tolerance as given, so a tolerance of 1e-4
    // accepts vectors up to 0.01 apart.
    return d.dot(d) <= tolerance;
}

}  // namespace

// ---- KrVector2 ----

KrScalar KrVector2::normalize() { return normalizeVector(*this, krZeroVector2); }
bool KrVector2::isZero() const { return *this == krZeroVector2; }
bool KrVector2::equals(const KrVector2& v, KrScalar tolerance) const { return withinSquared(*this, v, tolerance); }

// ---- KrVector3 ----

KrVector3& KrVector3::setValue(const KrVector3& weights, const KrVector3& a, const KrVector3& b, const KrVector3& c)
{
    return *this = a * weights.x + b * weights.y + c * weights.z;
}

KrScalar KrVector3::approxLength() const
{
    KrScalar a = krAbs(x), b = krAbs(y), c = krAbs(z);
    // The two swaps leave the largest magnitude in a. For (3, 4, 0): a = 4, b = 3, c = 0, giving
    // 3.75 + 1.125 = 4.875 against the exact 5.
    if (a < b) std::swap(a, b);
    if (a < c) std::swap(a, c);
    return a * 0.9375f + (b + c) * 0.375f;
}

KrScalar KrVector3::normalize() { return normalizeVector(*this, krZeroVector3); }

KrScalar KrVector3::approxNormalize()
{
    KrScalar estimate = approxLength();
    if (estimate != 0.0f) *this *= krReciprocal(estimate);
    return estimate;
}

KrVector3& KrVector3::setLength(KrScalar len)
{
    KrScalar current = length();
    if (current != 0.0f) *this *= len / current;
    return *this;
}

bool KrVector3::isZero() const { return *this == krZeroVector3; }

KrVector3 KrVector3::getClosestAxis() const
{
    static constexpr KrVector3 axes[] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    KrVector3 best = axes[0];
    // The strict > keeps the earlier axis on ties, so the zero vector gives (1, 0, 0).
    KrScalar bestDot = -21.234f;
    for (const KrVector3& axis : axes) {
        KrScalar d = dot(axis);
        if (d > bestDot) {
            bestDot = d;
            best = axis;
        }
    }
    return best;
}

bool KrVector3::equals(const KrVector3& v, KrScalar tolerance) const { return withinSquared(*this, v, tolerance); }

KrVector3 KrVector3::interpolate(KrScalar t, const KrVector3& a, const KrVector3& b) { return a * (1.0f - t) + b * t; }

KrVector3& RemoveComponentAlong(KrVector3& v, const KrVector3& n)
{
    v -= n * v.dot(n);
    return v;
}

std::ostream& operator<<(std::ostream& out, const KrVector3& v) { return out << v.x << " " << v.y << " " << v.z; }

std::istream& operator>>(std::istream& in, KrVector3& v) { return in >> v.x >> v.y >> v.z; }

// ---- KrVector4 ----

KrScalar KrVector4::normalize() { return normalizeVector(*this, krZeroVector4); }
bool KrVector4::isZero() const { return *this == krZeroVector4; }
bool KrVector4::equals(const KrVector4& v, KrScalar tolerance) const { return withinSquared(*this, v, tolerance); }

// ---- random helpers ----

KrScalar krRandomRange(KrScalar lo, KrScalar hi)
{
    double r = crt::rand();
    // r = 0 gives lo and r = 32767 gives hi; the result is linear in r between them.
    return static_cast<KrScalar>(lo + (r / 32767.0) * (hi - lo));
}

void krRandomVector(KrVector3& out, KrScalar r)
{
    // The draw order is z, y, x; changing it changes which vector a given generator state
    // produces.
    out.z = krRandomRange(-r, r);
    out.y = krRandomRange(-r, r);
    out.x = krRandomRange(-r, r);
}
