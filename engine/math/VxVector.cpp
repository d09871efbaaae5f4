/*
 * Provides the basic arithmetic on 2-, 3- and 4-element vectors, their normalisation, and the
 * plane through three points. Dot products, lengths and cross products are summed in double and
 * rounded to vx_scalar once. Add, subtract and scale work directly in vx_scalar. The normalisers
 * differ on degenerate input. The 2D form substitutes (1, 0) below VX_VECTOR_LENGTH_EPSILON, and
 * the 3D form substitutes (1, 0, 0) only for a zero or non-finite length. The quick 3D form leaves
 * its result untouched.
 */
#include "engine/math/VxVector.h"

#include <cmath>

namespace {

// The components are widened before multiplying, so the square of a large float component does not
// overflow.
double Dot3(const vx_vector3* a, const vx_vector3* b)
{
    return static_cast<double>(a->v[0]) * b->v[0] + static_cast<double>(a->v[1]) * b->v[1] +
           static_cast<double>(a->v[2]) * b->v[2];
}

}  // namespace

void VxVector2Set(vx_vector2* v, vx_scalar x, vx_scalar y)
{
    v->v[0] = x;
    v->v[1] = y;
}

void VxVector2SetInt(vx_vector2* v, int ix, int iy)
{
    v->v[0] = static_cast<vx_scalar>(ix);
    v->v[1] = static_cast<vx_scalar>(iy);
}

void VxVector2Copy(vx_vector2* v, const vx_vector2* a) { *v = *a; }

void VxVector2Negate(vx_vector2* r, const vx_vector2* a)
{
    r->v[0] = -a->v[0];
    r->v[1] = -a->v[1];
}

void VxVector2Accumulate(vx_vector2* v, const vx_vector2* a)
{
    v->v[0] += a->v[0];
    v->v[1] += a->v[1];
}

void VxVector2Sub(vx_vector2* r, const vx_vector2* a, const vx_vector2* b)
{
    r->v[0] = a->v[0] - b->v[0];
    r->v[1] = a->v[1] - b->v[1];
}

void VxVector2Scale(vx_vector2* r, const vx_vector2* a, vx_scalar s)
{
    r->v[0] = a->v[0] * s;
    r->v[1] = a->v[1] * s;
}

vx_scalar VxVector2Dot(const vx_vector2* a, const vx_vector2* b)
{
    return static_cast<vx_scalar>(static_cast<double>(a->v[0]) * b->v[0] + static_cast<double>(a->v[1]) * b->v[1]);
}

vx_scalar VxVector2LengthSquared(const vx_vector2* a) { return VxVector2Dot(a, a); }

// Computed in double directly rather than through VxVector2LengthSquared, which would round the
// squared length to vx_scalar before the root.
vx_scalar VxVector2Length(const vx_vector2* a)
{
    return static_cast<vx_scalar>(
        std::sqrt(static_cast<double>(a->v[0]) * a->v[0] + static_cast<double>(a->v[1]) * a->v[1]));
}

void VxVector2Normalise(vx_vector2* r, const vx_vector2* a)
{
    const double len = std::sqrt(static_cast<double>(a->v[0]) * a->v[0] + static_cast<double>(a->v[1]) * a->v[1]);
    // A NaN length also takes the fallback. A nonzero vector shorter than the epsilon becomes (1,
    // 0) instead of being scaled up.
    if (!(len >= VX_VECTOR_LENGTH_EPSILON)) {
        VxVector2Set(r, 1.0f, 0.0f);
        return;
    }
    r->v[0] = static_cast<vx_scalar>(a->v[0] / len);
    r->v[1] = static_cast<vx_scalar>(a->v[1] / len);
}

void VxVector3Copy(vx_vector3* v, const vx_vector3* a) { *v = *a; }

void VxVector3Set(vx_vector3* v, vx_scalar x, vx_scalar y, vx_scalar z)
{
    v->v[0] = x;
    v->v[1] = y;
    v->v[2] = z;
}

void VxVector3Negate(vx_vector3* r, const vx_vector3* a)
{
    for (int i = 0; i < 3; ++i)
        r->v[i] = -a->v[i];
}

void VxVector3Add(vx_vector3* r, const vx_vector3* a, const vx_vector3* b)
{
    for (int i = 0; i < 3; ++i)
        r->v[i] = a->v[i] + b->v[i];
}

void VxVector3Accumulate(vx_vector3* v, const vx_vector3* a)
{
    for (int i = 0; i < 3; ++i)
        v->v[i] += a->v[i];
}

void VxVector3Sub(vx_vector3* r, const vx_vector3* a, const vx_vector3* b)
{
    for (int i = 0; i < 3; ++i)
        r->v[i] = a->v[i] - b->v[i];
}

void VxVector3Scale(vx_vector3* r, const vx_vector3* a, vx_scalar s)
{
    for (int i = 0; i < 3; ++i)
        r->v[i] = a->v[i] * s;
}

void VxVector3InvScale(vx_vector3* r, const vx_vector3* a, vx_scalar s)
{
    for (int i = 0; i < 3; ++i)
        r->v[i] = a->v[i] / s;
}

vx_scalar VxVector3Dot(const vx_vector3* a, const vx_vector3* b) { return static_cast<vx_scalar>(Dot3(a, b)); }

void VxVector3Cross(vx_vector3* r, const vx_vector3* a, const vx_vector3* b)
{
    const double x = static_cast<double>(a->v[1]) * b->v[2] - static_cast<double>(a->v[2]) * b->v[1];
    const double y = static_cast<double>(a->v[2]) * b->v[0] - static_cast<double>(a->v[0]) * b->v[2];
    const double z = static_cast<double>(a->v[0]) * b->v[1] - static_cast<double>(a->v[1]) * b->v[0];
    r->v[0] = static_cast<vx_scalar>(x);
    r->v[1] = static_cast<vx_scalar>(y);
    r->v[2] = static_cast<vx_scalar>(z);
}

vx_scalar VxVector3LengthSquared(const vx_vector3* a) { return static_cast<vx_scalar>(Dot3(a, a)); }

vx_scalar VxVector3Length(const vx_vector3* a) { return static_cast<vx_scalar>(std::sqrt(Dot3(a, a))); }

void VxVector3Normalise(vx_vector3* r, const vx_vector3* a)
{
    const double len = std::sqrt(Dot3(a, a));
    // There is no epsilon here, so a very short nonzero vector still yields its own direction. len
    // is computed first and each component uses only its own input, so r may be a.
    if (len == 0.0 || !std::isfinite(len)) {
        VxVector3Set(r, 1.0f, 0.0f, 0.0f);
        return;
    }
    for (int i = 0; i < 3; ++i)
        r->v[i] = static_cast<vx_scalar>(a->v[i] / len);
}

void VxVector3NormaliseQuick(vx_vector3* r, const vx_vector3* a)
{
    // The reciprocal is rounded to vx_scalar before scaling, so the result is slightly less exact
    // than VxVector3Normalise. An infinite component makes inv 0, which the check below also
    // rejects.
    const vx_scalar inv = static_cast<vx_scalar>(1.0 / std::sqrt(Dot3(a, a)));
    // A zero vector's reciprocal is infinite; scaling by it would fill r
    // with NaN, so it is treated like the zero and NaN cases.
    if (inv == 0.0f || !std::isfinite(inv)) return;
    for (int i = 0; i < 3; ++i)
        r->v[i] = a->v[i] * inv;
}

void VxVector4Copy(vx_vector4* v, const vx_vector4* a) { *v = *a; }

void VxVector4Set(vx_vector4* v, vx_scalar x, vx_scalar y, vx_scalar z, vx_scalar w)
{
    v->v[0] = x;
    v->v[1] = y;
    v->v[2] = z;
    v->v[3] = w;
}

vx_scalar VxVector4Dot(const vx_vector4* a, const vx_vector4* b)
{
    double sum = 0.0;
    for (int i = 0; i < 4; ++i)
        sum += static_cast<double>(a->v[i]) * b->v[i];
    return static_cast<vx_scalar>(sum);
}

// The normal is (p1 - p0) x (p2 - p0) normalised, and w = normal . p0, so every point x on the
// plane has normal . x = w. For (0,0,5), (1,0,5), (0,1,5): e1 = (1,0,0), e2 = (0,1,0), n = (0,0,1)
// and w = 5.
int VxPlaneEquation(vx_vector4* plane, const vx_vector3* p0, const vx_vector3* p1, const vx_vector3* p2)
{
    double e1[3], e2[3];
    for (int i = 0; i < 3; ++i) {
        e1[i] = static_cast<double>(p1->v[i]) - p0->v[i];
        e2[i] = static_cast<double>(p2->v[i]) - p0->v[i];
    }
    const double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
    const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    int degenerate = 0;
    vx_vector3 normal;
    // Coincident or collinear points give a zero cross product. That case, or a non-finite length,
    // returns 1 with normal (0, 0, 1), so w becomes p0's z.
    if (len == 0.0 || !std::isfinite(len)) {
        VxVector3Set(&normal, 0.0f, 0.0f, 1.0f);
        degenerate = 1;
    } else {
        for (int i = 0; i < 3; ++i)
            normal.v[i] = static_cast<vx_scalar>(n[i] / len);
    }
    plane->v[0] = normal.v[0];
    plane->v[1] = normal.v[1];
    plane->v[2] = normal.v[2];
    // w is taken from the normal after it is rounded to vx_scalar, so it matches the normal as
    // stored.
    plane->v[3] = static_cast<vx_scalar>(Dot3(&normal, p0));
    return degenerate;
}
