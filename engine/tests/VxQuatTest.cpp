/*
 * Checks the quaternion routines by direct reckoning. It covers conversion to 3x4 and 4x4
 * matrices, and the round trip back through each branch of the matrix-to-quaternion conversion. It
 * also checks multiplication against a written-out Hamilton product, inversion, normalisation, and
 * spherical interpolation, whose expected weights are rebuilt here with the same whole angle
 * units.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "engine/math/VxAngle.h"
#include "engine/math/VxQuat.h"
#include "engine/tests/VxTestSupport.h"

namespace {

vx_quat Q(float x, float y, float z, float w) { return vx_quat{x, y, z, w}; }

// The plain sixteen-multiplication Hamilton product.
vx_quat Hamilton(const vx_quat& l, const vx_quat& r)
{
    // Each line is one component of l times r in x, y, z, w order; e.g. l = (1,0,0,0) and r =
    // (0,1,0,0) give (0,0,1,0), so x times y is z.
    return Q(l.w * r.x + l.x * r.w + l.y * r.z - l.z * r.y, l.w * r.y - l.x * r.z + l.y * r.w + l.z * r.x,
             l.w * r.z + l.x * r.y - l.y * r.x + l.z * r.w, l.w * r.w - l.x * r.x - l.y * r.y - l.z * r.z);
}

TEST(Quat, QuarterTurnAboutZCarriesXToY)
{
    // A turn of θ is stored as sin(θ/2) and cos(θ/2), so a half-angle of π/4 makes a 90-degree
    // turn about z.
    const double h = M_PI / 4;
    const vx_quat q = Q(0, 0, float(std::sin(h)), float(std::cos(h)));
    vx_matrix34 M;
    VxQuatToMatrix34(&M, &q);
    // Row 0 holds where the x axis goes, so (0,1,0) in that row means X is carried onto Y.
    EXPECT_NEAR(M.m[0][0], 0, 1e-6f);
    EXPECT_NEAR(M.m[0][1], 1, 1e-6f);
    EXPECT_NEAR(M.m[0][2], 0, 1e-6f);
    // Row 3 of the 3x4 is the translation part, which a pure rotation leaves at zero.
    EXPECT_EQ(M.m[3][0], 0.0f);
    vx_matrix4 M4;
    VxQuatToMatrix4(&M4, &q);
    EXPECT_NEAR(M4.m[0][1], 1, 1e-6f);
    // The 4x4 form adds the homogeneous row and column: one at m[3][3], zero at m[0][3].
    EXPECT_EQ(M4.m[3][3], 1.0f);
    EXPECT_EQ(M4.m[0][3], 0.0f);
}

// Each branch of the matrix-to-quaternion conversion (trace and the
// three largest-diagonal cases) gives back q or -q.
struct QuatCase {
    const char* name;
    vx_quat q;
};

class QuatRoundTrip : public ::testing::TestWithParam<QuatCase> {};

TEST_P(QuatRoundTrip, MatrixBackToQuat)
{
    const vx_quat q = GetParam().q;
    vx_matrix34 M;
    VxQuatToMatrix34(&M, &q);
    vx_quat r;
    VxMatrix34ToQuat(&r, &M);
    // q and -q are the same rotation, so a negative dot product means r came back as -q; the sign
    // flips it before the components are compared.
    const float sign = (r.w * q.w + r.x * q.x + r.y * q.y + r.z * q.z) < 0 ? -1.0f : 1.0f;
    EXPECT_NEAR(sign * r.x, q.x, 1e-6f);
    EXPECT_NEAR(sign * r.y, q.y, 1e-6f);
    EXPECT_NEAR(sign * r.z, q.z, 1e-6f);
    EXPECT_NEAR(sign * r.w, q.w, 1e-6f);
    vx_matrix4 M4;
    VxQuatToMatrix4(&M4, &q);
    vx_quat r4;
    VxMatrix4ToQuat(&r4, &M4);
    // The 4x4 path must give the very same bits as the 3x4 path, not merely close values.
    EXPECT_EQ(0, std::memcmp(&r, &r4, sizeof r));
}

// Identity has a large trace; a turn of 3.0 radians leaves w = cos(1.5), near zero, so each axis
// forces its own largest-diagonal branch.
INSTANTIATE_TEST_SUITE_P(Quat, QuatRoundTrip,
                         ::testing::Values(QuatCase{"identity", Q(0, 0, 0, 1)},
                                           QuatCase{"near_half_turn_about_x", AxisAngle(1, 0, 0, 3.0)},
                                           QuatCase{"near_half_turn_about_y", AxisAngle(0, 1, 0, 3.0)},
                                           QuatCase{"near_half_turn_about_z", AxisAngle(0, 0, 1, 3.0)},
                                           QuatCase{"one_radian_about_xz", AxisAngle(0.6f, 0, 0.8f, 1.0)},
                                           QuatCase{"backwards_about_yz", AxisAngle(0, 0.8f, -0.6f, -2.5)}),
                         [](const ::testing::TestParamInfo<QuatCase>& info) { return std::string(info.param.name); });

TEST(Quat, MulMatchesHamiltonProduct)
{
    // The third pair puts the identity on the left, so the product must equal the right operand.
    const vx_quat cases[][2] = {
        {AxisAngle(1, 0, 0, 0.5), AxisAngle(0, 1, 0, 1.2)},
        {Q(1, 2, 3, 4), Q(-0.5f, 0.25f, 2, -1)},
        {Q(0, 0, 0, 1), Q(0.3f, 0.4f, 0.5f, 0.6f)},
    };
    for (const auto& c : cases) {
        vx_quat r;
        VxQuatMul(&r, &c[0], &c[1]);
        const vx_quat e = Hamilton(c[0], c[1]);
        EXPECT_NEAR(r.x, e.x, 1e-5f);
        EXPECT_NEAR(r.y, e.y, 1e-5f);
        EXPECT_NEAR(r.z, e.z, 1e-5f);
        EXPECT_NEAR(r.w, e.w, 1e-5f);
    }
}

TEST(Quat, InvertAndNormalise)
{
    const vx_quat a = Q(1, 2, 3, 4);
    vx_quat r;
    // Only the vector part is negated, with no division by the squared norm of 30, so (1,2,3,4)
    // gives (-1,-2,-3,4).
    VxQuatInvert(&r, &a);
    EXPECT_EQ(r.x, -1.0f);
    EXPECT_EQ(r.z, -3.0f);
    EXPECT_EQ(r.w, 4.0f);
    const vx_quat b = Q(0, 3, 0, 4);
    // (0,3,0,4) has length 5, so normalising gives 0.6 and 0.8.
    VxQuatNormalise(&r, &b);
    EXPECT_FLOAT_EQ(r.y, 0.6f);
    EXPECT_FLOAT_EQ(r.w, 0.8f);
}

TEST(Quat, SlerpEnds)
{
    const vx_quat a = AxisAngle(0, 0, 1, 0.2), b = AxisAngle(0, 0, 1, 1.4);
    vx_quat r;
    VxQuatSlerp(&r, &a, &b, 0.0f, 0);
    EXPECT_FLOAT_EQ(r.z, a.z);
    EXPECT_FLOAT_EQ(r.w, a.w);
    // Halfway along the arc, to angle-unit precision.
    VxQuatSlerp(&r, &a, &b, 0.5f, 0);
    // Halfway between 0.2 and 1.4 radians is 0.8.
    const vx_quat mid = AxisAngle(0, 0, 1, 0.8);
    EXPECT_NEAR(r.z, mid.z, 2e-4f);
    EXPECT_NEAR(r.w, mid.w, 2e-4f);
    // Equal ends take the linear branch: the weights are exactly 1 - t and t.
    VxQuatSlerp(&r, &a, &a, 0.25f, 0);
    // The expected value is summed in double and rounded to float once, which lets the comparison
    // be exact.
    EXPECT_EQ(r.z, static_cast<float>((1.0 - 0.25) * a.z + 0.25 * a.z));
    // The shorter arc: an opposite-sign end is flipped first.
    const vx_quat nb = Q(-b.x, -b.y, -b.z, -b.w);
    vx_quat r2;
    VxQuatSlerp(&r, &a, &b, 0.5f, 0);
    VxQuatSlerp(&r2, &a, &nb, 0.5f, 0);
    // Negating b describes the same rotation, and after the flip both calls must agree bit for
    // bit.
    EXPECT_EQ(0, std::memcmp(&r, &r2, sizeof r));
}

TEST(Quat, SlerpUsesWholeAngleUnitsAndShortSpins)
{
    const vx_quat a = Q(0, 0, 0, 1), b = AxisAngle(0, 0, 1, 1.0);
    vx_quat r;
    const float t = 0.3f;
    VxQuatSlerp(&r, &a, &b, t, 1);
    const double c = double(b.w);
    // a is the identity, so the arc is acos(b.w) = 0.5 radians, truncated to a whole count of
    // angle units.
    const int omega = static_cast<int>(std::acos(c) * VX_RADIAN_TO_ANGLE);
    const double u = double(t) * (omega + 32766);
    const int uu = static_cast<int>(u);
    const double so = std::sin(omega * VX_ANGLE_TO_RADIAN);
    // Each angle passes through vx_angle before it is turned into radians, and each sum is rounded
    // to float once, so the expectations can be compared exactly.
    const double wa = std::sin(static_cast<vx_angle>(omega - uu) * VX_ANGLE_TO_RADIAN) / so;
    const double wb = std::sin(static_cast<vx_angle>(uu) * VX_ANGLE_TO_RADIAN) / so;
    EXPECT_EQ(r.w, static_cast<float>(wa * a.w + wb * b.w));
    EXPECT_EQ(r.z, static_cast<float>(wa * a.z + wb * b.z));
}

}  // namespace
