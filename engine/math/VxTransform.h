// Driver-visible: a driver module may include this header and call what it declares.
//
// An actor's placement: a tagged union that holds a 3x4 matrix, a
// quaternion, Euler angles, a look-at pair or a bare translation. The
// translation t always sits in the last three words of the union, where a
// 3x4 matrix keeps its translation row.
#pragma once

#include "engine/core/VxTypes.h"
#include "engine/math/VxEuler.h"
#include "engine/math/VxMatrix.h"
#include "engine/math/VxQuat.h"
#include "engine/math/VxVector.h"

// Transform types.
constexpr vx_uint16 VX_TRANSFORM_MATRIX34 = 0;
constexpr vx_uint16 VX_TRANSFORM_MATRIX34_LP = 1;  // known to be length preserving
constexpr vx_uint16 VX_TRANSFORM_QUAT = 2;
constexpr vx_uint16 VX_TRANSFORM_EULER = 3;
constexpr vx_uint16 VX_TRANSFORM_LOOK_UP = 4;
constexpr vx_uint16 VX_TRANSFORM_TRANSLATION = 5;
constexpr vx_uint16 VX_TRANSFORM_IDENTITY = 6;
constexpr vx_uint16 VX_TRANSFORM_MAX = 7;

// The union's members, one record per form. Each is twelve words long.
struct vx_transform_matrix34 {
    vx_matrix34 mat;
};

struct vx_transform_quat {
    vx_quat q;
    vx_scalar _pad[5];
    vx_vector3 t;
};

struct vx_transform_euler {
    vx_euler e;
    vx_scalar _pad[7];
    vx_vector3 t;
};

struct vx_transform_look_up {
    vx_vector3 look;
    vx_vector3 up;
    vx_scalar _pad[3];
    vx_vector3 t;
};

struct vx_transform_translation {
    vx_scalar _pad[9];
    vx_vector3 t;
};

struct vx_transform {
    vx_uint16 type;
    union {
        vx_matrix34 mat;
        vx_transform_quat quat;
        vx_transform_euler euler;
        vx_transform_look_up look_up;
        vx_transform_translation translate;
    } t;
};

// M = the matrix of T.
void VxTransformToMatrix34(vx_matrix34* M, const vx_transform* T);
// Fills T from M, keeping T's type (and for Euler angles T's order; for a
// look-up form T's up vector, or (0, 1, 0) when that is zero).
void VxMatrix34ToTransform(vx_transform* T, const vx_matrix34* M);
// D takes S's placement in D's own type.
void VxTransformToTransform(vx_transform* D, const vx_transform* S);
void VxMatrix34PreTransform(vx_matrix34* M, const vx_transform* T);   // M = matrix(T) x M
void VxMatrix34PostTransform(vx_matrix34* M, const vx_transform* T);  // M = M x matrix(T)
void VxMatrix4PreTransform(vx_matrix4* M, const vx_transform* T);     // M = matrix(T) x M
