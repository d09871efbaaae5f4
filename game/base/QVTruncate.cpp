#include "game/base/QVTruncate.h"

#include <climits>
#include <cmath>

int QVTruncateToInt(float value)
{
    if (std::isnan(value)) return 0;
    // 2^31 is exact as a float; every float below it and at or above -2^31
    // truncates into the int range.
    if (value >= 2147483648.0f) return INT_MAX;
    if (value < -2147483648.0f) return INT_MIN;
    return static_cast<int>(value);
}
