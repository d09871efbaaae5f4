// Driver-visible: a driver module may include this header and call what it declares.
//
// Quaternions (x, y, z, w with w last) and their conversions to and from
// matrices. A unit quaternion's matrix is in the engine's row-vector
// form, so VxQuatToMatrix34 of a quarter turn about z carries the x axis
// (row 0) to (0, 1, 0).
#pragma once

#include "engine/core/VxTypes.h"
#include "engine/math/VxMatrix.h"

struct vx_quat {
    vx_scalar x;
    vx_scalar y;
    vx_scalar z;
    vx_scalar w;
};

// Below this 1 - cos(angle between A and B) slerp interpolates linearly.
constexpr double VX_QUAT_SLERP_LINEAR_LIMIT = 1.1920929e-7;
// Each extra spin of a slerp adds this many angle units.
constexpr vx_int32 VX_QUAT_SLERP_SPIN_UNITS = 32766;

// Q = L R, the Hamilton product.
void VxQuatMul(vx_quat* Q, const vx_quat* L, const vx_quat* R);
// Divides by the length (a zero quaternion is not checked for).
void VxQuatNormalise(vx_quat* Q, const vx_quat* A);
// The conjugate: x, y, z negated, w kept.
void VxQuatInvert(vx_quat* Q, const vx_quat* A);
// Spherical interpolation from A (t = 0) to B (t = 1) along the shorter
// arc, with `spins` extra turns.
void VxQuatSlerp(vx_quat* Q, const vx_quat* A, const vx_quat* B, vx_scalar t, vx_int32 spins);

void VxQuatToMatrix34(vx_matrix34* M, const vx_quat* Q);
void VxQuatToMatrix4(vx_matrix4* M, const vx_quat* Q);
void VxMatrix34ToQuat(vx_quat* Q, const vx_matrix34* M);
void VxMatrix4ToQuat(vx_quat* Q, const vx_matrix4* M);
