/*
 * Checks that radians map onto 65536 units per full turn, with fractions truncated, negative
 * angles wrapped and NaN giving 0.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/VxAngle.h"

namespace {

TEST(Angle, ConversionsTruncateAndWrap)
{
    EXPECT_EQ(VxRadianToAngle(M_PI / 2), 16384);
    EXPECT_EQ(VxRadianToAngle(-M_PI / 2), 49152);
    EXPECT_EQ(VxRadianToAngle(0.99 * VX_ANGLE_TO_RADIAN), 0);  // truncated, not rounded
    EXPECT_DOUBLE_EQ(VxAngleToRadian(32768), M_PI);
    EXPECT_EQ(VxRadianToAngle(std::nan("")), 0);
}

}  // namespace
