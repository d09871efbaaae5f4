/*
 * Builds, composes, inverts and applies row-vector transforms in three sizes. A 3x4 matrix holds a
 * 3x3 linear part in rows 0-2 and a translation in row 3; a 2x3 matrix is its planar analogue; a
 * 4x4 matrix is fully projective. Products and sums are formed in double and rounded to vx_scalar
 * by F. Builders reset to identity and then set a few elements. Pre and Post variants build a
 * temporary and multiply through Mul34, Mul23 or Mul4, which return by value, so the output may be
 * one of the inputs.
 */
#include "engine/math/VxMatrix.h"

#include <cmath>

#include "engine/math/VxAngle.h"

namespace {

using D = double;

// The only narrowing point: every double result passes through here back to vx_scalar.
inline vx_scalar F(D x) { return static_cast<vx_scalar>(x); }

// R = A x B for 3x4 matrices, into a temporary so that R may alias.
vx_matrix34 Mul34(const vx_matrix34& A, const vx_matrix34& B)
{
    vx_matrix34 R;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            R.m[i][j] = F(D(A.m[i][0]) * B.m[0][j] + D(A.m[i][1]) * B.m[1][j] + D(A.m[i][2]) * B.m[2][j]);
    // Row 3 of the product is A's translation carried through B's linear part plus B's
    // translation. A point thus moves through A first and then B.
    for (int j = 0; j < 3; ++j)
        R.m[3][j] = F(D(A.m[3][0]) * B.m[0][j] + D(A.m[3][1]) * B.m[1][j] + D(A.m[3][2]) * B.m[2][j] + B.m[3][j]);
    return R;
}

vx_matrix23 Mul23(const vx_matrix23& A, const vx_matrix23& B)
{
    vx_matrix23 R;
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            R.m[i][j] = F(D(A.m[i][0]) * B.m[0][j] + D(A.m[i][1]) * B.m[1][j]);
    // The planar counterpart of the Mul34 translation row: A's offset through B's 2x2 part, plus
    // B's offset.
    for (int j = 0; j < 2; ++j)
        R.m[2][j] = F(D(A.m[2][0]) * B.m[0][j] + D(A.m[2][1]) * B.m[1][j] + B.m[2][j]);
    return R;
}

// A full 4x4 product with no affine shortcut, so projective entries in column 3 compose correctly.
vx_matrix4 Mul4(const vx_matrix4& A, const vx_matrix4& B)
{
    vx_matrix4 R;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            R.m[i][j] = F(D(A.m[i][0]) * B.m[0][j] + D(A.m[i][1]) * B.m[1][j] + D(A.m[i][2]) * B.m[2][j] +
                          D(A.m[i][3]) * B.m[3][j]);
    return R;
}

// The axis-angle rotation for a given cosine and sine (Rodrigues form).
void AxisRotation(vx_matrix34* M, D c, D s, const vx_vector3* axis)
{
    // The result is a rotation only when axis has unit length, and the axis is used exactly as
    // given. With axis z, c 0 and s 1 (a quarter turn), row 0 becomes (0, 1, 0), so x maps to y.
    const D ax = axis->v[0], ay = axis->v[1], az = axis->v[2];
    const D t = 1.0 - c;
    M->m[0][0] = F(ax * ax * t + c);
    M->m[1][1] = F(ay * ay * t + c);
    M->m[2][2] = F(az * az * t + c);
    M->m[0][1] = F(ax * ay * t + az * s);
    M->m[1][0] = F(ax * ay * t - az * s);
    M->m[0][2] = F(ax * az * t - ay * s);
    M->m[2][0] = F(ax * az * t + ay * s);
    M->m[1][2] = F(ay * az * t + ax * s);
    M->m[2][1] = F(ay * az * t - ax * s);
    M->m[3][0] = M->m[3][1] = M->m[3][2] = 0.0f;
}

// Row 3 is all zero, because i == 3 never equals any column index below 3.
void Identity34(vx_matrix34* M)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j)
            M->m[i][j] = (i == j) ? 1.0f : 0.0f;
}

void Identity23(vx_matrix23* M)
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j)
            M->m[i][j] = (i == j) ? 1.0f : 0.0f;
}

// Normalises (x, y, z) in place; false when its length is below the
// no-direction threshold.
bool Normalise3(D v[3])
{
    const D len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (!(len >= VX_VECTOR_LENGTH_EPSILON)) return false;
    for (int i = 0; i < 3; ++i)
        v[i] /= len;
    return true;
}

// Cofactor expansion along the first row of the 3x3 matrix laid out row by row.
D Det3(D a, D b, D c, D d, D e, D f, D g, D h, D i)
{
    return a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
}

}  // namespace

// ---- 3x4 ----

void VxMatrix34Copy(vx_matrix34* A, const vx_matrix34* B) { *A = *B; }

void VxMatrix34Mul(vx_matrix34* R, const vx_matrix34* A, const vx_matrix34* B) { *R = Mul34(*A, *B); }

void VxMatrix34Identity(vx_matrix34* M) { Identity34(M); }

// In row-vector form, row 1 becomes (0, c, s), so y turns toward z as the angle grows.
void VxMatrix34RotateX(vx_matrix34* M, vx_angle angle)
{
    const vx_scalar c = F(VxAngleCos(angle));
    const vx_scalar s = F(VxAngleSin(angle));
    Identity34(M);
    M->m[1][1] = c;
    M->m[1][2] = s;
    M->m[2][1] = -s;
    M->m[2][2] = c;
}

void VxMatrix34Rotate(vx_matrix34* M, vx_angle angle, const vx_vector3* axis)
{
    AxisRotation(M, VxAngleCos(angle), VxAngleSin(angle), axis);
}

void VxMatrix34Translate(vx_matrix34* M, vx_scalar x, vx_scalar y, vx_scalar z)
{
    Identity34(M);
    M->m[3][0] = x;
    M->m[3][1] = y;
    M->m[3][2] = z;
}

void VxMatrix34Scale(vx_matrix34* M, vx_scalar x, vx_scalar y, vx_scalar z)
{
    Identity34(M);
    M->m[0][0] = x;
    M->m[1][1] = y;
    M->m[2][2] = z;
}

// Row 0 carries the x component into y and z: the point (1, 0, 0) becomes (1, sy, sz).
void VxMatrix34ShearX(vx_matrix34* M, vx_scalar sy, vx_scalar sz)
{
    Identity34(M);
    M->m[0][1] = sy;
    M->m[0][2] = sz;
}

void VxMatrix34ShearY(vx_matrix34* M, vx_scalar sx, vx_scalar sz)
{
    Identity34(M);
    M->m[1][0] = sx;
    M->m[1][2] = sz;
}

void VxMatrix34ShearZ(vx_matrix34* M, vx_scalar sx, vx_scalar sy)
{
    Identity34(M);
    M->m[2][0] = sx;
    M->m[2][1] = sy;
}

// Returns the determinant, or 0 when the matrix counts as singular; in that case B is left
// unwritten. The result is built in R and copied last, so B may alias A.
vx_scalar VxMatrix34Inverse(vx_matrix34* B, const vx_matrix34* A)
{
    const auto& a = A->m;
    // The determinant's six terms are summed by sign so that a result
    // that is only cancellation noise can be told apart.
    D pos = 0.0, neg = 0.0;
    const D terms[6] = {
        D(a[0][0]) * a[1][1] * a[2][2],  D(a[0][1]) * a[1][2] * a[2][0],  D(a[0][2]) * a[1][0] * a[2][1],
        -D(a[0][2]) * a[1][1] * a[2][0], -D(a[0][1]) * a[1][0] * a[2][2], -D(a[0][0]) * a[1][2] * a[2][1],
    };
    for (D t : terms) {
        if (t >= 0.0)
            pos += t;
        else
            neg += t;
    }
    const D det = pos + neg;
    // The ratio compares det with the sum of the terms' magnitudes. Terms summing to pos 2.0 and
    // neg -1.999999 give det 1e-6 but a ratio of about 2.5e-7, which fails unless that reaches
    // VX_MATRIX_PRECISION_LIMIT. Because of ||, the division runs only after det has passed the
    // first test, so pos - neg is then nonzero.
    if (!(std::fabs(det) >= VX_MATRIX34_SINGULAR_DET) || !(std::fabs(det / (pos - neg)) >= VX_MATRIX_PRECISION_LIMIT))
        return 0.0f;

    // The linear part is the transposed cofactor matrix divided by det.
    const D inv = 1.0 / det;
    vx_matrix34 R;
    R.m[0][0] = F((D(a[1][1]) * a[2][2] - D(a[1][2]) * a[2][1]) * inv);
    R.m[1][0] = F(-(D(a[1][0]) * a[2][2] - D(a[1][2]) * a[2][0]) * inv);
    R.m[2][0] = F((D(a[1][0]) * a[2][1] - D(a[1][1]) * a[2][0]) * inv);
    R.m[0][1] = F(-(D(a[0][1]) * a[2][2] - D(a[0][2]) * a[2][1]) * inv);
    R.m[1][1] = F((D(a[0][0]) * a[2][2] - D(a[0][2]) * a[2][0]) * inv);
    R.m[2][1] = F(-(D(a[0][0]) * a[2][1] - D(a[0][1]) * a[2][0]) * inv);
    R.m[0][2] = F((D(a[0][1]) * a[1][2] - D(a[0][2]) * a[1][1]) * inv);
    R.m[1][2] = F(-(D(a[0][0]) * a[1][2] - D(a[0][2]) * a[1][0]) * inv);
    R.m[2][2] = F((D(a[0][0]) * a[1][1] - D(a[0][1]) * a[1][0]) * inv);
    // The inverse translation is minus the original translation carried through the inverted
    // linear part.
    for (int j = 0; j < 3; ++j)
        R.m[3][j] = F(-(D(a[3][0]) * R.m[0][j] + D(a[3][1]) * R.m[1][j] + D(a[3][2]) * R.m[2][j]));
    *B = R;
    return F(det);
}

// Uses the transpose as the inverse, which is exact only when the 3x3 part is orthonormal. Nothing
// is checked and nothing is returned.
void VxMatrix34LPInverse(vx_matrix34* B, const vx_matrix34* A)
{
    vx_matrix34 R;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            R.m[i][j] = A->m[j][i];
    for (int j = 0; j < 3; ++j)
        R.m[3][j] = F(-(D(A->m[3][0]) * R.m[0][j] + D(A->m[3][1]) * R.m[1][j] + D(A->m[3][2]) * R.m[2][j]));
    *B = R;
}

// Rebuilds an orthonormal linear part that keeps row 2's direction. x is row 1 crossed with z, and
// y is z crossed with x, so row 1's length never matters. The translation row is copied unchanged.
void VxMatrix34LPNormalise(vx_matrix34* B, const vx_matrix34* A)
{
    D z[3] = {A->m[2][0], A->m[2][1], A->m[2][2]};
    if (!Normalise3(z)) {
        z[0] = 0.0;
        z[1] = 0.0;
        z[2] = 1.0;
    }
    const D r1[3] = {A->m[1][0], A->m[1][1], A->m[1][2]};
    D x[3] = {r1[1] * z[2] - r1[2] * z[1], r1[2] * z[0] - r1[0] * z[2], r1[0] * z[1] - r1[1] * z[0]};
    if (!Normalise3(x)) {
        x[0] = 1.0;
        x[1] = 0.0;
        x[2] = 0.0;
    }
    const D y[3] = {z[1] * x[2] - z[2] * x[1], z[2] * x[0] - z[0] * x[2], z[0] * x[1] - z[1] * x[0]};
    vx_matrix34 R;
    for (int j = 0; j < 3; ++j) {
        R.m[0][j] = F(x[j]);
        R.m[1][j] = F(y[j]);
        R.m[2][j] = F(z[j]);
        R.m[3][j] = A->m[3][j];
    }
    *B = R;
}

// Turns a drag of (dx, dy) into a rotation about an axis perpendicular to the drag in the screen
// plane, with tangent d / radius. With dx 3, dy 0 and radius 4, d is 3 and hyp is 5, giving cos
// 0.8, sin 0.6 and axis (0, 1, 0). No drag gives the identity.
void VxMatrix34RollingBall(vx_matrix34* M, int dx, int dy, int radius)
{
    const D d = std::sqrt(D(dx) * dx + D(dy) * dy);
    if (d == 0.0) {
        Identity34(M);
        return;
    }
    const D hyp = std::sqrt(d * d + D(radius) * radius);
    vx_vector3 axis;
    VxVector3Set(&axis, F(-dy / d), F(dx / d), 0.0f);
    AxisRotation(M, radius / hyp, d / hyp, &axis);
}

// Maps the cube from -1 to 1 on each axis onto the bounds: the scale is the half extent and the
// translation is the centre. With min 2 and max 6, the scale is 2 and the offset is 4. A zero
// extent keeps scale 1 so the matrix stays invertible.
void VxBoundsToMatrix34(vx_matrix34* M, const vx_bounds* bounds)
{
    Identity34(M);
    for (int i = 0; i < 3; ++i) {
        const D half = (D(bounds->max.v[i]) - bounds->min.v[i]) / 2.0;
        M->m[i][i] = (half == 0.0) ? 1.0f : F(half);
        M->m[3][i] = F((D(bounds->max.v[i]) + bounds->min.v[i]) / 2.0);
    }
}

// Drops column 3 of the 4x4 matrix, including any projective terms.
void VxMatrix34Copy4(vx_matrix34* M, const vx_matrix4* M4)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j)
            M->m[i][j] = M4->m[i][j];
}

// Multiplies by the transpose of the linear part and ignores row 3. For a pure rotation, this
// applies the inverse rotation.
void VxMatrix34TApply(vx_vector3* result, const vx_vector3* v, const vx_matrix34* M)
{
    vx_vector3 r;
    for (int i = 0; i < 3; ++i)
        r.v[i] = F(D(M->m[i][0]) * v->v[0] + D(M->m[i][1]) * v->v[1] + D(M->m[i][2]) * v->v[2]);
    *result = r;
}

// Delegates to VxMatrix34TApply, so no translation is applied here either.
void VxMatrix34TApplyP(vx_vector3* result, const vx_vector3* v, const vx_matrix34* M)
{
    VxMatrix34TApply(result, v, M);
}

void VxMatrix34TApplyV(vx_vector3* result, const vx_vector3* v, const vx_matrix34* M)
{
    VxMatrix34TApply(result, v, M);
}

// Points take the row 3 translation; vectors in VxMatrix34ApplyV below do not.
void VxMatrix34ApplyP(vx_vector3* result, const vx_vector3* p, const vx_matrix34* M)
{
    vx_vector3 r;
    for (int j = 0; j < 3; ++j)
        r.v[j] = F(D(p->v[0]) * M->m[0][j] + D(p->v[1]) * M->m[1][j] + D(p->v[2]) * M->m[2][j] + M->m[3][j]);
    *result = r;
}

void VxMatrix34ApplyV(vx_vector3* result, const vx_vector3* v, const vx_matrix34* M)
{
    vx_vector3 r;
    for (int j = 0; j < 3; ++j)
        r.v[j] = F(D(v->v[0]) * M->m[0][j] + D(v->v[1]) * M->m[1][j] + D(v->v[2]) * M->m[2][j]);
    *result = r;
}

// M becomes A x M, so for row vectors A acts before the existing transform. Post gives M x A,
// where A acts after it.
void VxMatrix34Pre(vx_matrix34* M, const vx_matrix34* A) { *M = Mul34(*A, *M); }

void VxMatrix34Post(vx_matrix34* M, const vx_matrix34* A) { *M = Mul34(*M, *A); }

void VxMatrix34PreRotate(vx_matrix34* M, vx_angle angle, const vx_vector3* axis)
{
    vx_matrix34 X;
    VxMatrix34Rotate(&X, angle, axis);
    *M = Mul34(X, *M);
}

void VxMatrix34PostRotate(vx_matrix34* M, vx_angle angle, const vx_vector3* axis)
{
    vx_matrix34 X;
    VxMatrix34Rotate(&X, angle, axis);
    *M = Mul34(*M, X);
}

void VxMatrix34PreTranslate(vx_matrix34* M, vx_scalar x, vx_scalar y, vx_scalar z)
{
    vx_matrix34 X;
    VxMatrix34Translate(&X, x, y, z);
    *M = Mul34(X, *M);
}

void VxMatrix34PostTranslate(vx_matrix34* M, vx_scalar x, vx_scalar y, vx_scalar z)
{
    vx_matrix34 X;
    VxMatrix34Translate(&X, x, y, z);
    *M = Mul34(*M, X);
}

void VxMatrix34PreShearX(vx_matrix34* M, vx_scalar sy, vx_scalar sz)
{
    vx_matrix34 X;
    VxMatrix34ShearX(&X, sy, sz);
    *M = Mul34(X, *M);
}

void VxMatrix34PostShearZ(vx_matrix34* M, vx_scalar sx, vx_scalar sy)
{
    vx_matrix34 X;
    VxMatrix34ShearZ(&X, sx, sy);
    *M = Mul34(*M, X);
}

// ---- 2x3 ----

void VxMatrix23Copy(vx_matrix23* A, const vx_matrix23* B) { *A = *B; }

void VxMatrix23Mul(vx_matrix23* R, const vx_matrix23* A, const vx_matrix23* B) { *R = Mul23(*A, *B); }

void VxMatrix23Identity(vx_matrix23* M) { Identity23(M); }

// Row 0 becomes (c, s), so x turns toward y as the angle grows.
void VxMatrix23Rotate(vx_matrix23* M, vx_angle angle)
{
    const vx_scalar c = F(VxAngleCos(angle));
    const vx_scalar s = F(VxAngleSin(angle));
    Identity23(M);
    M->m[0][0] = c;
    M->m[0][1] = s;
    M->m[1][0] = -s;
    M->m[1][1] = c;
}

void VxMatrix23Translate(vx_matrix23* M, vx_scalar x, vx_scalar y)
{
    Identity23(M);
    M->m[2][0] = x;
    M->m[2][1] = y;
}

void VxMatrix23Scale(vx_matrix23* M, vx_scalar x, vx_scalar y)
{
    Identity23(M);
    M->m[0][0] = x;
    M->m[1][1] = y;
}

void VxMatrix23ShearX(vx_matrix23* M, vx_scalar s)
{
    Identity23(M);
    M->m[0][1] = s;
}

void VxMatrix23ShearY(vx_matrix23* M, vx_scalar s)
{
    Identity23(M);
    M->m[1][0] = s;
}

// Uses the same signed split and two-stage singularity test as VxMatrix34Inverse, over the two
// terms of a 2x2 determinant. It returns 0 and leaves B unwritten when the test fails.
vx_scalar VxMatrix23Inverse(vx_matrix23* B, const vx_matrix23* A)
{
    const auto& a = A->m;
    D pos = 0.0, neg = 0.0;
    const D terms[2] = {D(a[0][0]) * a[1][1], -D(a[0][1]) * a[1][0]};
    for (D t : terms) {
        if (t >= 0.0)
            pos += t;
        else
            neg += t;
    }
    const D det = pos + neg;
    if (!(std::fabs(det) >= VX_MATRIX23_SINGULAR_DET) || !(std::fabs(det / (pos - neg)) >= VX_MATRIX_PRECISION_LIMIT))
        return 0.0f;
    const D inv = 1.0 / det;
    vx_matrix23 R;
    R.m[0][0] = F(a[1][1] * inv);
    R.m[0][1] = F(-a[0][1] * inv);
    R.m[1][0] = F(-a[1][0] * inv);
    R.m[1][1] = F(a[0][0] * inv);
    for (int j = 0; j < 2; ++j)
        R.m[2][j] = F(-(D(a[2][0]) * R.m[0][j] + D(a[2][1]) * R.m[1][j]));
    *B = R;
    return F(det);
}

// Keeps row 1's direction and sets row 0 perpendicular to it. Row 1 (0, 2) gives y (0, 1) and row
// 0 (1, 0). A near-zero row 1 falls back to y (1, 0), which makes row 0 (0, -1).
void VxMatrix23LPNormalise(vx_matrix23* B, const vx_matrix23* A)
{
    D y[2] = {A->m[1][0], A->m[1][1]};
    const D len = std::sqrt(y[0] * y[0] + y[1] * y[1]);
    if (!(len >= VX_VECTOR_LENGTH_EPSILON)) {
        y[0] = 1.0;
        y[1] = 0.0;
    } else {
        y[0] /= len;
        y[1] /= len;
    }
    vx_matrix23 R;
    R.m[1][0] = F(y[0]);
    R.m[1][1] = F(y[1]);
    R.m[0][0] = F(y[1]);
    R.m[0][1] = F(-y[0]);
    R.m[2][0] = A->m[2][0];
    R.m[2][1] = A->m[2][1];
    *B = R;
}

void VxMatrix23ApplyP(vx_vector2* result, const vx_vector2* p, const vx_matrix23* M)
{
    vx_vector2 r;
    for (int j = 0; j < 2; ++j)
        r.v[j] = F(D(p->v[0]) * M->m[0][j] + D(p->v[1]) * M->m[1][j] + M->m[2][j]);
    *result = r;
}

void VxMatrix23ApplyV(vx_vector2* result, const vx_vector2* v, const vx_matrix23* M)
{
    vx_vector2 r;
    for (int j = 0; j < 2; ++j)
        r.v[j] = F(D(v->v[0]) * M->m[0][j] + D(v->v[1]) * M->m[1][j]);
    *result = r;
}

void VxMatrix23Pre(vx_matrix23* M, const vx_matrix23* A) { *M = Mul23(*A, *M); }

void VxMatrix23Post(vx_matrix23* M, const vx_matrix23* A) { *M = Mul23(*M, *A); }

void VxMatrix23PreRotate(vx_matrix23* M, vx_angle angle)
{
    vx_matrix23 X;
    VxMatrix23Rotate(&X, angle);
    *M = Mul23(X, *M);
}

// Adding straight to row 2 equals a post-multiply by a translation matrix, whose linear part is
// the identity.
void VxMatrix23PostTranslate(vx_matrix23* M, vx_scalar x, vx_scalar y)
{
    M->m[2][0] += x;
    M->m[2][1] += y;
}

void VxMatrix23PostScale(vx_matrix23* M, vx_scalar x, vx_scalar y)
{
    vx_matrix23 X;
    VxMatrix23Scale(&X, x, y);
    *M = Mul23(*M, X);
}

void VxMatrix23PreShearX(vx_matrix23* M, vx_scalar s)
{
    vx_matrix23 X;
    VxMatrix23ShearX(&X, s);
    *M = Mul23(X, *M);
}

void VxMatrix23PostShearX(vx_matrix23* M, vx_scalar s)
{
    vx_matrix23 X;
    VxMatrix23ShearX(&X, s);
    *M = Mul23(*M, X);
}

void VxMatrix23PreShearY(vx_matrix23* M, vx_scalar s)
{
    vx_matrix23 X;
    VxMatrix23ShearY(&X, s);
    *M = Mul23(X, *M);
}

void VxMatrix23PostShearY(vx_matrix23* M, vx_scalar s)
{
    vx_matrix23 X;
    VxMatrix23ShearY(&X, s);
    *M = Mul23(*M, X);
}

// ---- 4x4 ----

void VxMatrix4Copy(vx_matrix4* A, const vx_matrix4* B) { *A = *B; }

void VxMatrix4Identity(vx_matrix4* M)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            M->m[i][j] = (i == j) ? 1.0f : 0.0f;
}

void VxMatrix4Mul(vx_matrix4* R, const vx_matrix4* A, const vx_matrix4* B) { *R = Mul4(*A, *B); }

namespace {

// The 3x3 minor of a 4x4 matrix without row r and column c.
D Minor4(const vx_matrix4& A, int r, int c)
{
    D e[9];
    int n = 0;
    for (int i = 0; i < 4; ++i) {
        if (i == r) continue;
        for (int j = 0; j < 4; ++j) {
            if (j == c) continue;
            e[n++] = A.m[i][j];
        }
    }
    return Det3(e[0], e[1], e[2], e[3], e[4], e[5], e[6], e[7], e[8]);
}

// Laplace expansion along row 0, with alternating signs by column.
D Determinant4(const vx_matrix4& A)
{
    D det = 0.0;
    for (int j = 0; j < 4; ++j) {
        const D cof = ((j & 1) ? -1.0 : 1.0) * Minor4(A, 0, j);
        det += D(A.m[0][j]) * cof;
    }
    return det;
}

// Writes each cofactor to out[j][i], so out is the transposed cofactor matrix, the adjugate.
void Adjoint4(D out[4][4], const vx_matrix4& A)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            out[j][i] = (((i + j) & 1) ? -1.0 : 1.0) * Minor4(A, i, j);
}

}  // namespace

vx_scalar VxMatrix4Determinant(const vx_matrix4* A) { return F(Determinant4(*A)); }

void VxMatrix4Adjoint(vx_matrix4* B, const vx_matrix4* A)
{
    D adj[4][4];
    Adjoint4(adj, *A);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            B->m[i][j] = F(adj[i][j]);
}

// Unlike the 3x4 and 2x3 inverses, this has only the absolute determinant threshold and no
// cancellation test. On failure B is untouched. The adjugate is complete before B is written, so B
// may alias A.
vx_scalar VxMatrix4Inverse(vx_matrix4* B, const vx_matrix4* A)
{
    const D det = Determinant4(*A);
    if (!(std::fabs(det) >= VX_MATRIX4_SINGULAR_DET)) return 0.0f;
    D adj[4][4];
    Adjoint4(adj, *A);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            B->m[i][j] = F(adj[i][j] / det);
    return F(det);
}

// f is the cotangent of half the field of view. A quarter turn (16384) gives a half angle of 8192,
// an eighth turn, so f is 1. The -1 in m[2][3] puts minus the incoming z into w for the
// perspective divide.
void VxMatrix4Perspective(vx_matrix4* M, vx_angle field_of_view, vx_scalar aspect, vx_scalar hither, vx_scalar yon)
{
    const vx_angle half = static_cast<vx_angle>(field_of_view / 2);
    const D f = VxAngleCos(half) / VxAngleSin(half);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            M->m[i][j] = 0.0f;
    const D depth = D(yon) - hither;
    M->m[0][0] = F(f / aspect);
    M->m[1][1] = F(f);
    M->m[2][2] = F((D(yon) + hither) / depth);
    M->m[2][3] = -1.0f;
    M->m[3][2] = F(-2.0 * yon * hither / depth);
}

void VxMatrix4Apply(vx_vector4* r, const vx_vector4* a, const vx_matrix4* M)
{
    vx_vector4 t;
    for (int j = 0; j < 4; ++j)
        t.v[j] =
            F(D(a->v[0]) * M->m[0][j] + D(a->v[1]) * M->m[1][j] + D(a->v[2]) * M->m[2][j] + D(a->v[3]) * M->m[3][j]);
    *r = t;
}

// The point's implied w is 1, so row 3 is added. VxMatrix4ApplyV below implies w = 0 and skips it.
void VxMatrix4ApplyP(vx_vector4* r, const vx_vector3* p, const vx_matrix4* M)
{
    vx_vector4 t;
    for (int j = 0; j < 4; ++j)
        t.v[j] = F(D(p->v[0]) * M->m[0][j] + D(p->v[1]) * M->m[1][j] + D(p->v[2]) * M->m[2][j] + M->m[3][j]);
    *r = t;
}

void VxMatrix4ApplyV(vx_vector4* r, const vx_vector3* v, const vx_matrix4* M)
{
    vx_vector4 t;
    for (int j = 0; j < 4; ++j)
        t.v[j] = F(D(v->v[0]) * M->m[0][j] + D(v->v[1]) * M->m[1][j] + D(v->v[2]) * M->m[2][j]);
    *r = t;
}

// Multiplies by the transpose, using each row of M as a dot product with a.
void VxMatrix4TApply(vx_vector4* r, const vx_vector4* a, const vx_matrix4* M)
{
    vx_vector4 t;
    for (int i = 0; i < 4; ++i)
        t.v[i] =
            F(D(M->m[i][0]) * a->v[0] + D(M->m[i][1]) * a->v[1] + D(M->m[i][2]) * a->v[2] + D(M->m[i][3]) * a->v[3]);
    *r = t;
}

void VxMatrix4TApplyV(vx_vector4* r, const vx_vector3* a, const vx_matrix4* M)
{
    vx_vector4 t;
    for (int i = 0; i < 4; ++i)
        t.v[i] = F(D(M->m[i][0]) * a->v[0] + D(M->m[i][1]) * a->v[1] + D(M->m[i][2]) * a->v[2]);
    *r = t;
}

// Column 3 becomes (0, 0, 0, 1), the affine form of the 3x4 matrix.
void VxMatrix4Copy34(vx_matrix4* M4, const vx_matrix34* M34)
{
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 3; ++j)
            M4->m[i][j] = M34->m[i][j];
        M4->m[i][3] = (i == 3) ? 1.0f : 0.0f;
    }
}

void VxMatrix4Mul34(vx_matrix4* R, const vx_matrix34* A, const vx_matrix4* B)
{
    vx_matrix4 A4;
    VxMatrix4Copy34(&A4, A);
    *R = Mul4(A4, *B);
}

// Passes M4 as both B and R. This works because Mul4 finishes the product before the result is
// stored.
void VxMatrix4Pre34(vx_matrix4* M4, const vx_matrix34* A) { VxMatrix4Mul34(M4, A, M4); }
