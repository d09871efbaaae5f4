// Driver-visible: a driver module may include this header and call what it declares.
//
// Euler angles in the 24 orders of Shoemake's scheme (Graphics Gems IV),
// with the engine's own bit layout of the order byte:
//   bits 0-1  first axis (0 x, 1 y, 2 z)
//   bit 2     odd parity
//   bit 3     first axis repeated as the last
//   bit 4     rotating frame (otherwise static)
// The axes (i, j, k) of an order come from its low three bits:
// 0 (x,y,z), 1 (y,z,x), 2 (z,x,y), 4 (x,z,y), 5 (y,x,z), 6 (z,y,x).
// The matrices are the transposes of the published column-vector ones,
// as the engine multiplies row vectors.
#pragma once

#include "engine/core/VxTypes.h"
#include "engine/math/VxMatrix.h"
#include "engine/math/VxQuat.h"

struct vx_euler {
    vx_angle a;
    vx_angle b;
    vx_angle c;
    vx_uint8 order;
};

constexpr vx_uint8 VX_EULER_FIRST_X = 0x00;
constexpr vx_uint8 VX_EULER_FIRST_Y = 0x01;
constexpr vx_uint8 VX_EULER_FIRST_Z = 0x02;
constexpr vx_uint8 VX_EULER_FIRST_MASK = 0x03;
constexpr vx_uint8 VX_EULER_PARITY_ODD = 0x04;
constexpr vx_uint8 VX_EULER_REPEAT = 0x08;
constexpr vx_uint8 VX_EULER_ROTATING = 0x10;

constexpr vx_uint8 VxEulerOrder(vx_uint8 first, bool odd, bool repeat, bool rotating)
{
    return static_cast<vx_uint8>(first | (odd ? VX_EULER_PARITY_ODD : 0) | (repeat ? VX_EULER_REPEAT : 0) |
                                 (rotating ? VX_EULER_ROTATING : 0));
}

// Static frame.
constexpr vx_uint8 VX_EULER_XYZ_S = VxEulerOrder(VX_EULER_FIRST_X, false, false, false);
constexpr vx_uint8 VX_EULER_XYX_S = VxEulerOrder(VX_EULER_FIRST_X, false, true, false);
constexpr vx_uint8 VX_EULER_XZY_S = VxEulerOrder(VX_EULER_FIRST_X, true, false, false);
constexpr vx_uint8 VX_EULER_XZX_S = VxEulerOrder(VX_EULER_FIRST_X, true, true, false);
constexpr vx_uint8 VX_EULER_YZX_S = VxEulerOrder(VX_EULER_FIRST_Y, false, false, false);
constexpr vx_uint8 VX_EULER_YZY_S = VxEulerOrder(VX_EULER_FIRST_Y, false, true, false);
constexpr vx_uint8 VX_EULER_YXZ_S = VxEulerOrder(VX_EULER_FIRST_Y, true, false, false);
constexpr vx_uint8 VX_EULER_YXY_S = VxEulerOrder(VX_EULER_FIRST_Y, true, true, false);
constexpr vx_uint8 VX_EULER_ZXY_S = VxEulerOrder(VX_EULER_FIRST_Z, false, false, false);
constexpr vx_uint8 VX_EULER_ZXZ_S = VxEulerOrder(VX_EULER_FIRST_Z, false, true, false);
constexpr vx_uint8 VX_EULER_ZYX_S = VxEulerOrder(VX_EULER_FIRST_Z, true, false, false);
constexpr vx_uint8 VX_EULER_ZYZ_S = VxEulerOrder(VX_EULER_FIRST_Z, true, true, false);
// Rotating frame: named by the axes in the order the rotations apply.
constexpr vx_uint8 VX_EULER_ZYX_R = VxEulerOrder(VX_EULER_FIRST_X, false, false, true);
constexpr vx_uint8 VX_EULER_XYX_R = VxEulerOrder(VX_EULER_FIRST_X, false, true, true);
constexpr vx_uint8 VX_EULER_YZX_R = VxEulerOrder(VX_EULER_FIRST_X, true, false, true);
constexpr vx_uint8 VX_EULER_XZX_R = VxEulerOrder(VX_EULER_FIRST_X, true, true, true);
constexpr vx_uint8 VX_EULER_XZY_R = VxEulerOrder(VX_EULER_FIRST_Y, false, false, true);
constexpr vx_uint8 VX_EULER_YZY_R = VxEulerOrder(VX_EULER_FIRST_Y, false, true, true);
constexpr vx_uint8 VX_EULER_ZXY_R = VxEulerOrder(VX_EULER_FIRST_Y, true, false, true);
constexpr vx_uint8 VX_EULER_YXY_R = VxEulerOrder(VX_EULER_FIRST_Y, true, true, true);
constexpr vx_uint8 VX_EULER_YXZ_R = VxEulerOrder(VX_EULER_FIRST_Z, false, false, true);
constexpr vx_uint8 VX_EULER_ZXZ_R = VxEulerOrder(VX_EULER_FIRST_Z, false, true, true);
constexpr vx_uint8 VX_EULER_XYZ_R = VxEulerOrder(VX_EULER_FIRST_Z, true, false, true);
constexpr vx_uint8 VX_EULER_ZYZ_R = VxEulerOrder(VX_EULER_FIRST_Z, true, true, true);

// The second axis counts as degenerate (gimbal lock) when the square-root
// term of a from-matrix conversion is not above this (16 float epsilons).
constexpr double VX_EULER_DEGENERATE_LIMIT = 1.9073486e-6;

void VxEulerToMatrix34(vx_matrix34* M, const vx_euler* E);
void VxEulerToMatrix4(vx_matrix4* M, const vx_euler* E);
// These use E's order and overwrite its three angles (truncated to
// angle units).
void VxMatrix34ToEuler(vx_euler* E, const vx_matrix34* M);
void VxMatrix4ToEuler(vx_euler* E, const vx_matrix4* M);
void VxEulerToQuat(vx_quat* Q, const vx_euler* E);
void VxQuatToEuler(vx_euler* E, const vx_quat* Q);
