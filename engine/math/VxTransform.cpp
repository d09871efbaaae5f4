/*
 * Builds a 3x4 matrix from any of the tagged transform forms and reads a matrix back into a given
 * form. Converting between two forms goes through such a matrix. VxMatrix34ToTransform writes in
 * the type already stored in T, so the destination type must be set first. The pre and post
 * helpers multiply T's matrix into a 3x4 or 4x4 matrix and skip the identity type.
 */
#include "engine/math/VxTransform.h"

#include <cmath>
#include <cstddef>

// The build fails if any record's size or padding moves t off words 9 to 11, which is where the
// matrix's m[3] row sits.
static_assert(sizeof(vx_transform_quat) == sizeof(vx_matrix34));
static_assert(sizeof(vx_transform_euler) == sizeof(vx_matrix34));
static_assert(sizeof(vx_transform_look_up) == sizeof(vx_matrix34));
static_assert(sizeof(vx_transform_translation) == sizeof(vx_matrix34));
static_assert(offsetof(vx_transform_quat, t) == 9 * sizeof(vx_scalar));
static_assert(offsetof(vx_transform_euler, t) == 9 * sizeof(vx_scalar));
static_assert(offsetof(vx_transform_look_up, t) == 9 * sizeof(vx_scalar));
static_assert(offsetof(vx_transform_translation, t) == 9 * sizeof(vx_scalar));

namespace {

using D = double;

void SetTranslation(vx_matrix34* M, const vx_vector3& t)
{
    for (int j = 0; j < 3; ++j)
        M->m[3][j] = t.v[j];
}

vx_vector3 Translation(const vx_matrix34* M)
{
    vx_vector3 t;
    for (int j = 0; j < 3; ++j)
        t.v[j] = M->m[3][j];
    return t;
}

// Returns false and leaves v untouched when the length is below the epsilon or is NaN. The negated
// >= test is what catches NaN.
bool Normalise(D v[3])
{
    const D len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (!(len >= VX_VECTOR_LENGTH_EPSILON)) return false;
    for (int i = 0; i < 3; ++i)
        v[i] /= len;
    return true;
}

void Cross(D r[3], const D a[3], const D b[3])
{
    r[0] = a[1] * b[2] - a[2] * b[1];
    r[1] = a[2] * b[0] - a[0] * b[2];
    r[2] = a[0] * b[1] - a[1] * b[0];
}

void LookUpToMatrix(vx_matrix34* M, const vx_transform_look_up& lu)
{
    // Row 2 is the negated unit look vector, and a zero look falls back to z = (-1, 0, 0). With
    // look (0, 0, -1) and up (0, 1, 0): z = (0, 0, 1), x = up x z = (1, 0, 0) and y = z x x = (0,
    // 1, 0).
    D z[3] = {lu.look.v[0], lu.look.v[1], lu.look.v[2]};
    if (!Normalise(z)) {
        z[0] = 1.0;
        z[1] = 0.0;
        z[2] = 0.0;
    }
    for (D& e : z)
        e = -e;
    const D up[3] = {lu.up.v[0], lu.up.v[1], lu.up.v[2]};
    D x[3];
    Cross(x, up, z);
    if (!Normalise(x)) {
        // Up runs along the view direction. The fallback x axis is made
        // perpendicular to z, so the matrix stays orthonormal even when z
        // itself lies along x.
        D fallback[3] = {1.0, 0.0, 0.0};
        // Each attempt strips the z part from the candidate. (1, 0, 0) is rejected when |dot| is
        // at least 0.9, and then (0, 1, 0) is tried. Look and up both (0, 1, 0) give x = (1, 0, 0)
        // and y = (0, 0, 1).
        for (int attempt = 0; attempt < 2; ++attempt) {
            const D dot = fallback[0] * z[0] + fallback[1] * z[1] + fallback[2] * z[2];
            for (int i = 0; i < 3; ++i)
                x[i] = fallback[i] - dot * z[i];
            if (Normalise(x) && std::fabs(dot) < 0.9) break;
            fallback[0] = 0.0;
            fallback[1] = 1.0;
        }
    }
    D y[3];
    Cross(y, z, x);
    for (int j = 0; j < 3; ++j) {
        M->m[0][j] = static_cast<vx_scalar>(x[j]);
        M->m[1][j] = static_cast<vx_scalar>(y[j]);
        M->m[2][j] = static_cast<vx_scalar>(z[j]);
    }
    SetTranslation(M, lu.t);
}

}  // namespace

// Both matrix types are copied as they are, with no renormalising. For the quaternion and Euler
// forms, row 3 is overwritten with t after the rotation is built. Unknown types give the identity.
void VxTransformToMatrix34(vx_matrix34* M, const vx_transform* T)
{
    switch (T->type) {
    case VX_TRANSFORM_MATRIX34:
    case VX_TRANSFORM_MATRIX34_LP: *M = T->t.mat; break;
    case VX_TRANSFORM_QUAT:
        VxQuatToMatrix34(M, &T->t.quat.q);
        SetTranslation(M, T->t.quat.t);
        break;
    case VX_TRANSFORM_EULER:
        VxEulerToMatrix34(M, &T->t.euler.e);
        SetTranslation(M, T->t.euler.t);
        break;
    case VX_TRANSFORM_LOOK_UP: LookUpToMatrix(M, T->t.look_up); break;
    case VX_TRANSFORM_TRANSLATION:
        VxMatrix34Translate(M, T->t.translate.t.v[0], T->t.translate.t.v[1], T->t.translate.t.v[2]);
        break;
    case VX_TRANSFORM_IDENTITY:
    default: VxMatrix34Identity(M); break;
    }
}

// Identity and unknown types leave T unchanged. The look-up case undoes LookUpToMatrix's negation.
// Rows 0 and 1 are not read, so the stored up, not M, decides the roll when the form is rebuilt.
void VxMatrix34ToTransform(vx_transform* T, const vx_matrix34* M)
{
    switch (T->type) {
    case VX_TRANSFORM_MATRIX34: T->t.mat = *M; break;
    case VX_TRANSFORM_MATRIX34_LP: VxMatrix34LPNormalise(&T->t.mat, M); break;
    case VX_TRANSFORM_QUAT:
        VxMatrix34ToQuat(&T->t.quat.q, M);
        T->t.quat.t = Translation(M);
        break;
    case VX_TRANSFORM_EULER:
        VxMatrix34ToEuler(&T->t.euler.e, M);
        T->t.euler.t = Translation(M);
        break;
    case VX_TRANSFORM_LOOK_UP: {
        vx_transform_look_up& lu = T->t.look_up;
        for (int j = 0; j < 3; ++j)
            lu.look.v[j] = -M->m[2][j];
        if (lu.up.v[0] == 0.0f && lu.up.v[1] == 0.0f && lu.up.v[2] == 0.0f) VxVector3Set(&lu.up, 0.0f, 1.0f, 0.0f);
        lu.t = Translation(M);
        break;
    }
    case VX_TRANSFORM_TRANSLATION: T->t.translate.t = Translation(M); break;
    case VX_TRANSFORM_IDENTITY:
    default: break;
    }
}

// With equal types S is copied unchanged, so an LP matrix is not renormalised. Otherwise D keeps
// only what its type can hold; for example, the translation type keeps only row 3.
void VxTransformToTransform(vx_transform* D, const vx_transform* S)
{
    if (D->type == S->type) {
        *D = *S;
        return;
    }
    vx_matrix34 M;
    VxTransformToMatrix34(&M, S);
    VxMatrix34ToTransform(D, &M);
}

void VxMatrix34PreTransform(vx_matrix34* M, const vx_transform* T)
{
    if (T->type == VX_TRANSFORM_IDENTITY) return;
    vx_matrix34 X;
    VxTransformToMatrix34(&X, T);
    VxMatrix34Pre(M, &X);
}

void VxMatrix34PostTransform(vx_matrix34* M, const vx_transform* T)
{
    if (T->type == VX_TRANSFORM_IDENTITY) return;
    vx_matrix34 X;
    VxTransformToMatrix34(&X, T);
    VxMatrix34Post(M, &X);
}

void VxMatrix4PreTransform(vx_matrix4* M, const vx_transform* T)
{
    if (T->type == VX_TRANSFORM_IDENTITY) return;
    vx_matrix34 X;
    VxTransformToMatrix34(&X, T);
    VxMatrix4Pre34(M, &X);
}
