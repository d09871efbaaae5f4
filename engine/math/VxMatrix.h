// Driver-visible: a driver module may include this header and call what it declares.
//
// 2x3 (2D affine), 3x4 (3D affine) and 4x4 (projective) matrices.
//
// Points are row vectors multiplied on the left: p' = p x M. So
// VxMatrix34Mul(R, A, B) gives R = A x B, the transform that applies A
// first and then B. "Pre" operations set M = X x M (X happens first, in
// M's local frame); "Post" operations set M = M x X.
//
// A 3x4 matrix's rows 0 to 2 are the images of the x, y and z axes and
// row 3 is the translation; a 2x3 matrix keeps its translation in row 2.
// Elements are single floats; each element is computed in double
// precision in the order written here and then stored.
//
// Every operation may be given the same matrix as result and operand.
#pragma once

#include "engine/core/VxTypes.h"
#include "engine/math/VxVector.h"

struct vx_matrix23 {
    vx_scalar m[3][2];
};

struct vx_matrix34 {
    vx_scalar m[4][3];
};

struct vx_matrix4 {
    vx_scalar m[4][4];
};

// Determinants below these count as singular.
constexpr double VX_MATRIX34_SINGULAR_DET = 1.1920929e-7;
constexpr double VX_MATRIX23_SINGULAR_DET = 2.3841858e-7;
constexpr double VX_MATRIX4_SINGULAR_DET = 2.3841858e-7;
// |det / (positive terms - negative terms)| below this means the
// determinant lost all its precision in cancellation.
constexpr double VX_MATRIX_PRECISION_LIMIT = 1e-15;

// ---- 3x4 ----
void VxMatrix34Copy(vx_matrix34* A, const vx_matrix34* B);
// R = A x B; row 3 of R = row 3 of A times B plus row 3 of B.
void VxMatrix34Mul(vx_matrix34* R, const vx_matrix34* A, const vx_matrix34* B);
void VxMatrix34Identity(vx_matrix34* M);
// Rows (1,0,0), (0,c,s), (0,-s,c).
void VxMatrix34RotateX(vx_matrix34* M, vx_angle angle);
// Rotation by angle about a unit axis.
void VxMatrix34Rotate(vx_matrix34* M, vx_angle angle, const vx_vector3* axis);
void VxMatrix34Translate(vx_matrix34* M, vx_scalar x, vx_scalar y, vx_scalar z);
void VxMatrix34Scale(vx_matrix34* M, vx_scalar x, vx_scalar y, vx_scalar z);
void VxMatrix34ShearX(vx_matrix34* M, vx_scalar sy, vx_scalar sz);  // m[0][1], m[0][2]
void VxMatrix34ShearY(vx_matrix34* M, vx_scalar sx, vx_scalar sz);  // m[1][0], m[1][2]
void VxMatrix34ShearZ(vx_matrix34* M, vx_scalar sx, vx_scalar sy);  // m[2][0], m[2][1]
// General inverse B = A^-1; returns the determinant, or 0 with B left
// untouched when A is singular.
vx_scalar VxMatrix34Inverse(vx_matrix34* B, const vx_matrix34* A);
// Inverse of a rigid matrix: the linear part transposed, translation
// -(t x transposed part).
void VxMatrix34LPInverse(vx_matrix34* B, const vx_matrix34* A);
// Re-orthonormalises: z = row 2 normalised ((0,0,1) when near zero),
// x = row 1 x z normalised ((1,0,0) when near zero), y = z x x.
void VxMatrix34LPNormalise(vx_matrix34* B, const vx_matrix34* A);
// The rotation for a rolling-ball drag by (dx, dy) on a ball of the given
// radius; identity when both are 0.
void VxMatrix34RollingBall(vx_matrix34* M, int dx, int dy, int radius);
// Maps the cube [-1,1]^3 onto the box.
void VxBoundsToMatrix34(vx_matrix34* M, const vx_bounds* bounds);
// The first three columns of a 4x4 matrix.
void VxMatrix34Copy4(vx_matrix34* M, const vx_matrix4* M4);
// result_i = row i of M's linear part . v (the transpose applied; the
// translation is ignored). The three forms are the same operation.
void VxMatrix34TApply(vx_vector3* result, const vx_vector3* v, const vx_matrix34* M);
void VxMatrix34TApplyP(vx_vector3* result, const vx_vector3* v, const vx_matrix34* M);
void VxMatrix34TApplyV(vx_vector3* result, const vx_vector3* v, const vx_matrix34* M);
// p x M with translation, and v x M without.
void VxMatrix34ApplyP(vx_vector3* result, const vx_vector3* p, const vx_matrix34* M);
void VxMatrix34ApplyV(vx_vector3* result, const vx_vector3* v, const vx_matrix34* M);
void VxMatrix34Pre(vx_matrix34* M, const vx_matrix34* A);   // M = A x M
void VxMatrix34Post(vx_matrix34* M, const vx_matrix34* A);  // M = M x A
void VxMatrix34PreRotate(vx_matrix34* M, vx_angle angle, const vx_vector3* axis);
void VxMatrix34PostRotate(vx_matrix34* M, vx_angle angle, const vx_vector3* axis);
void VxMatrix34PreTranslate(vx_matrix34* M, vx_scalar x, vx_scalar y, vx_scalar z);
void VxMatrix34PostTranslate(vx_matrix34* M, vx_scalar x, vx_scalar y, vx_scalar z);
void VxMatrix34PreShearX(vx_matrix34* M, vx_scalar sy, vx_scalar sz);
void VxMatrix34PostShearZ(vx_matrix34* M, vx_scalar sx, vx_scalar sy);

// ---- 2x3 ----
void VxMatrix23Copy(vx_matrix23* A, const vx_matrix23* B);
void VxMatrix23Mul(vx_matrix23* R, const vx_matrix23* A, const vx_matrix23* B);
void VxMatrix23Identity(vx_matrix23* M);
void VxMatrix23Rotate(vx_matrix23* M, vx_angle angle);  // rows (c, s), (-s, c)
void VxMatrix23Translate(vx_matrix23* M, vx_scalar x, vx_scalar y);
void VxMatrix23Scale(vx_matrix23* M, vx_scalar x, vx_scalar y);
void VxMatrix23ShearX(vx_matrix23* M, vx_scalar s);  // m[0][1] = s
void VxMatrix23ShearY(vx_matrix23* M, vx_scalar s);  // m[1][0] = s
// Returns the determinant, or 0 with B untouched when A is singular.
vx_scalar VxMatrix23Inverse(vx_matrix23* B, const vx_matrix23* A);
// Row 1 normalised ((1, 0) when near zero), row 0 its perpendicular
// (row1.y, -row1.x); translation kept.
void VxMatrix23LPNormalise(vx_matrix23* B, const vx_matrix23* A);
void VxMatrix23ApplyP(vx_vector2* result, const vx_vector2* p, const vx_matrix23* M);
void VxMatrix23ApplyV(vx_vector2* result, const vx_vector2* v, const vx_matrix23* M);
void VxMatrix23Pre(vx_matrix23* M, const vx_matrix23* A);   // M = A x M
void VxMatrix23Post(vx_matrix23* M, const vx_matrix23* A);  // M = M x A
void VxMatrix23PreRotate(vx_matrix23* M, vx_angle angle);
void VxMatrix23PostTranslate(vx_matrix23* M, vx_scalar x, vx_scalar y);  // adds to row 2
void VxMatrix23PostScale(vx_matrix23* M, vx_scalar x, vx_scalar y);
void VxMatrix23PreShearX(vx_matrix23* M, vx_scalar s);
void VxMatrix23PostShearX(vx_matrix23* M, vx_scalar s);
void VxMatrix23PreShearY(vx_matrix23* M, vx_scalar s);
void VxMatrix23PostShearY(vx_matrix23* M, vx_scalar s);

// ---- 4x4 ----
void VxMatrix4Copy(vx_matrix4* A, const vx_matrix4* B);
void VxMatrix4Identity(vx_matrix4* M);
void VxMatrix4Mul(vx_matrix4* R, const vx_matrix4* A, const vx_matrix4* B);
vx_scalar VxMatrix4Determinant(const vx_matrix4* A);
// B = the adjoint of A (transposed cofactors), so A x B = det(A) I.
void VxMatrix4Adjoint(vx_matrix4* B, const vx_matrix4* A);
// The adjoint divided by the determinant; returns the determinant, or 0
// with B untouched when its magnitude is below VX_MATRIX4_SINGULAR_DET.
vx_scalar VxMatrix4Inverse(vx_matrix4* B, const vx_matrix4* A);
// Perspective projection: f = cot(fov / 2), m[0][0] = f / aspect,
// m[1][1] = f, m[2][2] = (yon + hither) / (yon - hither), m[2][3] = -1,
// m[3][2] = -2 yon hither / (yon - hither), everything else 0.
void VxMatrix4Perspective(vx_matrix4* M, vx_angle field_of_view, vx_scalar aspect, vx_scalar hither, vx_scalar yon);
void VxMatrix4Apply(vx_vector4* r, const vx_vector4* a, const vx_matrix4* M);    // a x M
void VxMatrix4ApplyP(vx_vector4* r, const vx_vector3* p, const vx_matrix4* M);   // (p, 1) x M
void VxMatrix4ApplyV(vx_vector4* r, const vx_vector3* v, const vx_matrix4* M);   // (v, 0) x M
void VxMatrix4TApply(vx_vector4* r, const vx_vector4* a, const vx_matrix4* M);   // r_i = row i . a
void VxMatrix4TApplyV(vx_vector4* r, const vx_vector3* a, const vx_matrix4* M);  // row i . (a, 0)
// The 3x4 matrix as 4x4 with fourth column (0, 0, 0, 1).
void VxMatrix4Copy34(vx_matrix4* M4, const vx_matrix34* M34);
void VxMatrix4Mul34(vx_matrix4* R, const vx_matrix34* A, const vx_matrix4* B);  // R = A x B
void VxMatrix4Pre34(vx_matrix4* M4, const vx_matrix34* A);                      // M4 = A x M4
