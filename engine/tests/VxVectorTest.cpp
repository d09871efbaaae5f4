/*
 * Tests the vector helpers: normalisation fallbacks for zero and tiny vectors, the quick normalise
 * that leaves its result untouched on zero or NaN input, basic arithmetic with cross and dot
 * products, and plane equations from three points, including a degenerate triangle.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/VxVector.h"
#include "engine/tests/VxTestSupport.h"

namespace {

TEST(Vector, NormaliseFallbacks)
{
    vx_vector3 r = V3(9, 9, 9);
    const vx_vector3 zero = V3(0, 0, 0);
    // A zero vector normalises to (1,0,0) rather than dividing by zero.
    VxVector3Normalise(&r, &zero);
    ExpectNear3(r, 1, 0, 0, 0);

    vx_vector2 a, b;
    // A length of 1e-8 is also treated as zero and takes the same (1,0) fallback.
    VxVector2Set(&a, 1e-8f, 0);
    VxVector2Normalise(&b, &a);
    EXPECT_EQ(b.v[0], 1.0f);
    EXPECT_EQ(b.v[1], 0.0f);
    // (3,-4) has a length of exactly 5, so the normalised y must be -0.8.
    VxVector2SetInt(&a, 3, -4);
    EXPECT_EQ(VxVector2Length(&a), 5.0f);
    VxVector2Normalise(&b, &a);
    EXPECT_FLOAT_EQ(b.v[1], -0.8f);
}

TEST(Vector, NormaliseQuickLeavesResultOnZero)
{
    // The reciprocal of a zero length is infinite: the result must stay
    // as it was rather than fill with NaN.
    vx_vector3 r = V3(7, 8, 9);
    const vx_vector3 zero = V3(0, 0, 0);
    VxVector3NormaliseQuick(&r, &zero);
    ExpectNear3(r, 7, 8, 9, 0);
    // A NaN component must also leave the result as it was.
    const vx_vector3 nan = V3(std::nanf(""), 0, 0);
    VxVector3NormaliseQuick(&r, &nan);
    ExpectNear3(r, 7, 8, 9, 0);
    const vx_vector3 v = V3(0, 3, 4);
    VxVector3NormaliseQuick(&r, &v);
    ExpectNear3(r, 0, 0.6f, 0.8f);
}

TEST(Vector, ArithmeticAndCross)
{
    const vx_vector3 a = V3(1, 2, 3), b = V3(4, 5, 6);
    vx_vector3 r;
    VxVector3Cross(&r, &a, &b);
    ExpectNear3(r, -3, 6, -3, 0);
    EXPECT_EQ(VxVector3Dot(&a, &b), 32.0f);
    VxVector3Add(&r, &a, &b);
    ExpectNear3(r, 5, 7, 9, 0);
    VxVector3Sub(&r, &b, &a);
    ExpectNear3(r, 3, 3, 3, 0);
    VxVector3InvScale(&r, &b, 2);
    ExpectNear3(r, 2, 2.5f, 3, 0);
    VxVector3Accumulate(&r, &a);
    ExpectNear3(r, 3, 4.5f, 6, 0);
    EXPECT_EQ(VxVector3LengthSquared(&a), 14.0f);
}

TEST(Plane, EquationAndDegenerateTriangle)
{
    const vx_vector3 p0 = V3(0, 0, 2), p1 = V3(1, 0, 2), p2 = V3(0, 1, 2);
    vx_vector4 plane;
    // A valid triangle returns 0; points on z = 2 give the normal (0,0,1) with 2 in the fourth
    // component.
    EXPECT_EQ(0, VxPlaneEquation(&plane, &p0, &p1, &p2));
    EXPECT_EQ(plane.v[2], 1.0f);
    EXPECT_EQ(plane.v[3], 2.0f);
    const vx_vector3 q1 = V3(1, 1, 1), q2 = V3(2, 2, 2);
    // A repeated point returns 1 and sets the normal to (0,0,1).
    EXPECT_EQ(1, VxPlaneEquation(&plane, &q1, &q2, &q1));
    EXPECT_EQ(plane.v[0], 0.0f);
    EXPECT_EQ(plane.v[1], 0.0f);
    EXPECT_EQ(plane.v[2], 1.0f);
}

}  // namespace
