// Driver-visible: a driver module may include this header and call what it declares.
//
// Angles in turn units: a vx_angle (VxTypes.h) has 65536 units per turn.
#pragma once

#include "engine/core/VxTypes.h"

// 2 pi / 65536 and its reciprocal.
constexpr double VX_ANGLE_TO_RADIAN = 9.587379924285257e-5;
constexpr double VX_RADIAN_TO_ANGLE = 10430.378350470453;

// Whole units per turn, half turn and quarter turn.
constexpr vx_int32 VX_ANGLE_TURN = 65536;
constexpr vx_angle VX_ANGLE_HALF_TURN = 32768;
constexpr vx_angle VX_ANGLE_QUARTER_TURN = 16384;

// Units to radians (0 up to just below 2 pi).
double VxAngleToRadian(vx_angle a);
// Radians to units: multiplied by VX_RADIAN_TO_ANGLE, truncated towards
// zero and wrapped into 16 bits, so -pi/2 gives 49152.
vx_angle VxRadianToAngle(double radians);
// Cut any whole number of units to an angle (wraps modulo one turn).
vx_angle VxAngleFromUnits(long long units);

double VxAngleSin(vx_angle a);
double VxAngleCos(vx_angle a);
