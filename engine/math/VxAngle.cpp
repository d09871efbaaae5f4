#include "engine/math/VxAngle.h"

#include <cmath>

double VxAngleToRadian(vx_angle a) { return static_cast<double>(a) * VX_ANGLE_TO_RADIAN; }

vx_angle VxAngleFromUnits(long long units)
{
    return static_cast<vx_angle>(static_cast<unsigned long long>(units) & 0xFFFFu);
}

vx_angle VxRadianToAngle(double radians)
{
    const double units = radians * VX_RADIAN_TO_ANGLE;
    // Out-of-range and NaN inputs would make the integer conversion
    // undefined; they give angle 0.
    if (!(std::fabs(units) < 9.0e18)) return 0;
    return VxAngleFromUnits(static_cast<long long>(units));
}

double VxAngleSin(vx_angle a) { return std::sin(VxAngleToRadian(a)); }

double VxAngleCos(vx_angle a) { return std::cos(VxAngleToRadian(a)); }
