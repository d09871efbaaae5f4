// Driver-visible: a driver module may include this header and call what it declares.
//
// Vectors of two, three and four floats, the bounds box and the plane
// equation. Components are stored as arrays so that the matrix code can
// index them by axis: v[0] is x, v[1] y, v[2] z, v[3] w.
// Intermediate sums and products are computed in double precision and
// stored back as floats.
#pragma once

#include "engine/core/VxTypes.h"

struct vx_vector2 {
    vx_scalar v[2];
};

struct vx_vector3 {
    vx_scalar v[3];
};

struct vx_vector4 {
    vx_scalar v[4];
};

// An axis-aligned box.
struct vx_bounds3 {
    vx_vector3 min;
    vx_vector3 max;
};
using vx_bounds = vx_bounds3;

// Below this length a vector counts as having no direction.
constexpr vx_scalar VX_VECTOR_LENGTH_EPSILON = 2.3841858e-7f;

// ---- two elements ----
void VxVector2Set(vx_vector2* v, vx_scalar x, vx_scalar y);
void VxVector2SetInt(vx_vector2* v, int ix, int iy);
void VxVector2Copy(vx_vector2* v, const vx_vector2* a);
void VxVector2Negate(vx_vector2* r, const vx_vector2* a);
void VxVector2Accumulate(vx_vector2* v, const vx_vector2* a);  // v += a
void VxVector2Sub(vx_vector2* r, const vx_vector2* a, const vx_vector2* b);
void VxVector2Scale(vx_vector2* r, const vx_vector2* a, vx_scalar s);
vx_scalar VxVector2Dot(const vx_vector2* a, const vx_vector2* b);
vx_scalar VxVector2Length(const vx_vector2* a);
vx_scalar VxVector2LengthSquared(const vx_vector2* a);
// A length below VX_VECTOR_LENGTH_EPSILON gives (1, 0).
void VxVector2Normalise(vx_vector2* r, const vx_vector2* a);

// ---- three elements ----
void VxVector3Copy(vx_vector3* v, const vx_vector3* a);
void VxVector3Set(vx_vector3* v, vx_scalar x, vx_scalar y, vx_scalar z);
void VxVector3Negate(vx_vector3* r, const vx_vector3* a);
void VxVector3Add(vx_vector3* r, const vx_vector3* a, const vx_vector3* b);
void VxVector3Accumulate(vx_vector3* v, const vx_vector3* a);  // v += a
void VxVector3Sub(vx_vector3* r, const vx_vector3* a, const vx_vector3* b);
void VxVector3Scale(vx_vector3* r, const vx_vector3* a, vx_scalar s);
void VxVector3InvScale(vx_vector3* r, const vx_vector3* a, vx_scalar s);  // divides by s
vx_scalar VxVector3Dot(const vx_vector3* a, const vx_vector3* b);
void VxVector3Cross(vx_vector3* r, const vx_vector3* a, const vx_vector3* b);
vx_scalar VxVector3Length(const vx_vector3* a);
vx_scalar VxVector3LengthSquared(const vx_vector3* a);
// A zero vector gives (1, 0, 0).
void VxVector3Normalise(vx_vector3* r, const vx_vector3* a);
// Multiplies by the reciprocal length; r is left as it was when that
// reciprocal is zero, infinite or not a number.
void VxVector3NormaliseQuick(vx_vector3* r, const vx_vector3* a);

// ---- four elements ----
void VxVector4Copy(vx_vector4* v, const vx_vector4* a);
void VxVector4Set(vx_vector4* v, vx_scalar x, vx_scalar y, vx_scalar z, vx_scalar w);
vx_scalar VxVector4Dot(const vx_vector4* a, const vx_vector4* b);

// The plane through three points as (nx, ny, nz, d) with n the unit normal
// of (p1 - p0) x (p2 - p0) and d = n . p0. A degenerate triangle gives the
// normal (0, 0, 1) and the result 1; otherwise 0.
int VxPlaneEquation(vx_vector4* plane, const vx_vector3* p0, const vx_vector3* p1, const vx_vector3* p2);
