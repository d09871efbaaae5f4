/*
 * Checks the engine's rotation math: quaternion, Euler-angle and matrix conversions, quaternion
 * products, inversion, normalising and slerp, and the conversion of each vx_transform type to and
 * from a 3x4 matrix. Reference results come from small local builders or from tracing the expected
 * arithmetic in the test itself. The builders are a component-wise quaternion, an axis-angle
 * quaternion, a textbook Hamilton product and the single-axis rotation products for each Euler
 * order. Matrices are compared over four rows of three, the fourth row holding the translation.
 * Where two engine paths must agree bit for bit, the tests use memcmp or exact equality; elsewhere
 * they allow a tolerance.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/math/VxAngle.h"
#include "engine/math/VxEuler.h"
#include "engine/math/VxQuat.h"
#include "engine/math/VxTransform.h"

namespace {

// Builds a quaternion straight from its four components in x, y, z, w order, with no normalising;
// the invert and multiply tests rely on non-unit values staying as given.
vx_quat Q(float x, float y, float z, float w)
{
    return vx_quat{x, y, z, w};
}

// Half-angle form: a unit axis gives a unit quaternion. For a quarter turn about z, axis (0, 0, 1)
// and π/2, the result is (0, 0, sin π/4, cos π/4), about (0, 0, 0.7071, 0.7071). Sine and cosine
// are taken in double and only the results narrowed to float.
vx_quat AxisAngle(float ax, float ay, float az, double radians)
{
    const double s = std::sin(radians / 2);
    return Q(float(ax * s), float(ay * s), float(az * s), float(std::cos(radians / 2)));
}

// Compares all twelve elements, including the translation row m[3], and labels any mismatch with
// its row and column.
void ExpectMatrixNear(const vx_matrix34& a, const vx_matrix34& b, float eps)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(a.m[i][j], b.m[i][j], eps) << "element " << i << "," << j;
}

// The plain sixteen-multiplication Hamilton product.
vx_quat Hamilton(const vx_quat& l, const vx_quat& r)
{
    // The vector part is l.w·r.v + r.w·l.v + l.v × r.v and the scalar part l.w·r.w minus the dot
    // product; swapping l and r flips the sign of the cross term, so the operand order matters.
    return Q(l.w * r.x + l.x * r.w + l.y * r.z - l.z * r.y, l.w * r.y - l.x * r.z + l.y * r.w + l.z * r.x,
             l.w * r.z + l.x * r.y - l.y * r.x + l.z * r.w, l.w * r.w - l.x * r.x - l.y * r.y - l.z * r.z);
}

TEST(Quat, QuarterTurnAboutZCarriesXToY)
{
    // A quarter turn about z, half angle π/4. Row 0 of the matrix is where the x axis goes, so it
    // must read (0, 1, 0), and the translation row of a pure rotation is exactly zero.
    const double h = M_PI / 4;
    const vx_quat q = Q(0, 0, float(std::sin(h)), float(std::cos(h)));
    vx_matrix34 M;
    VxQuatToMatrix34(&M, &q);
    EXPECT_NEAR(M.m[0][0], 0, 1e-6f);
    EXPECT_NEAR(M.m[0][1], 1, 1e-6f);
    EXPECT_NEAR(M.m[0][2], 0, 1e-6f);
    EXPECT_EQ(M.m[3][0], 0.0f);
    // The 4x4 form carries the same rotation plus an exact homogeneous row and column: m[3][3] is
    // 1 and m[0][3] is 0.
    vx_matrix4 M4;
    VxQuatToMatrix4(&M4, &q);
    EXPECT_NEAR(M4.m[0][1], 1, 1e-6f);
    EXPECT_EQ(M4.m[3][3], 1.0f);
    EXPECT_EQ(M4.m[0][3], 0.0f);
}

// Each branch of the matrix-to-quaternion conversion (trace and the
// three largest-diagonal cases) gives back q or -q.
struct QuatCase {
    // The rotation sent through the matrix and back; each instance picks one conversion branch.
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
    // q and -q give the same matrix, so the result is matched up to sign: a negative dot product
    // with q means r came back as -q, and it is flipped before comparing.
    const float sign = (r.w * q.w + r.x * q.x + r.y * q.y + r.z * q.z) < 0 ? -1.0f : 1.0f;
    EXPECT_NEAR(sign * r.x, q.x, 1e-6f);
    EXPECT_NEAR(sign * r.y, q.y, 1e-6f);
    EXPECT_NEAR(sign * r.z, q.z, 1e-6f);
    EXPECT_NEAR(sign * r.w, q.w, 1e-6f);
    vx_matrix4 M4;
    VxQuatToMatrix4(&M4, &q);
    vx_quat r4;
    VxMatrix4ToQuat(&r4, &M4);
    // The 3x4 and 4x4 routes must produce the very same bits, not merely close values.
    EXPECT_EQ(0, std::memcmp(&r, &r4, sizeof r));
}

// Identity has trace 3 and takes the trace branch. A 3.0 radian turn about x, y or z gives a trace
// of 1 + 2 cos 3, about -0.98, so a largest-diagonal branch is taken, with the turning axis's own
// diagonal (1) the largest. The last two cases use oblique axes, one with a negative angle.
INSTANTIATE_TEST_SUITE_P(Quat, QuatRoundTrip,
                         ::testing::Values(QuatCase{Q(0, 0, 0, 1)}, QuatCase{AxisAngle(1, 0, 0, 3.0)},
                                           QuatCase{AxisAngle(0, 1, 0, 3.0)}, QuatCase{AxisAngle(0, 0, 1, 3.0)},
                                           QuatCase{AxisAngle(0.6f, 0, 0.8f, 1.0)},
                                           QuatCase{AxisAngle(0, 0.8f, -0.6f, -2.5)}));

TEST(Quat, MulMatchesHamiltonProduct)
{
    // The second and third pairs are not unit quaternions, so the check covers the raw product and
    // not only rotations; the third pair starts with the identity.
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
    // For (1, 2, 3, 4) the result is just the conjugate, the vector part negated and w kept, with
    // no division by the squared length of 30.
    VxQuatInvert(&r, &a);
    EXPECT_EQ(r.x, -1.0f);
    EXPECT_EQ(r.z, -3.0f);
    EXPECT_EQ(r.w, 4.0f);
    // (0, 3, 0, 4) has length 5, so it becomes (0, 0.6, 0, 0.8).
    const vx_quat b = Q(0, 3, 0, 4);
    VxQuatNormalise(&r, &b);
    EXPECT_FLOAT_EQ(r.y, 0.6f);
    EXPECT_FLOAT_EQ(r.w, 0.8f);
}

TEST(Quat, SlerpEnds)
{
    const vx_quat a = AxisAngle(0, 0, 1, 0.2), b = AxisAngle(0, 0, 1, 1.4);
    vx_quat r;
    // The last argument is 0 in each of these calls; at t = 0 the result matches a.
    VxQuatSlerp(&r, &a, &b, 0.0f, 0);
    EXPECT_FLOAT_EQ(r.z, a.z);
    EXPECT_FLOAT_EQ(r.w, a.w);
    // Halfway along the arc, to angle-unit precision.
    VxQuatSlerp(&r, &a, &b, 0.5f, 0);
    // a and b are turns of 0.2 and 1.4 radians about z, so halfway is a turn of 0.8.
    const vx_quat mid = AxisAngle(0, 0, 1, 0.8);
    EXPECT_NEAR(r.z, mid.z, 2e-4f);
    EXPECT_NEAR(r.w, mid.w, 2e-4f);
    // Equal ends take the linear branch: the weights are exactly 1 - t and t.
    VxQuatSlerp(&r, &a, &a, 0.25f, 0);
    // The expected value repeats the weighted sum in double and narrows once, so the equality is
    // exact.
    EXPECT_EQ(r.z, static_cast<float>((1.0 - 0.25) * a.z + 0.25 * a.z));
    // The shorter arc: an opposite-sign end is flipped first.
    const vx_quat nb = Q(-b.x, -b.y, -b.z, -b.w);
    vx_quat r2;
    VxQuatSlerp(&r, &a, &b, 0.5f, 0);
    VxQuatSlerp(&r2, &a, &nb, 0.5f, 0);
    // Both calls must give identical bits, which holds only if -b is flipped to b before any
    // weighting.
    EXPECT_EQ(0, std::memcmp(&r, &r2, sizeof r));
}

TEST(Quat, SlerpUsesWholeAngleUnitsAndShortSpins)
{
    const vx_quat a = Q(0, 0, 0, 1), b = AxisAngle(0, 0, 1, 1.0);
    vx_quat r;
    const float t = 0.3f;
    VxQuatSlerp(&r, &a, &b, t, 1);
    // b.w is the cosine of b's half angle of 0.5 rad, so omega is that half angle truncated to
    // whole angle units.
    const double c = double(b.w);
    const int omega = static_cast<int>(std::acos(c) * VX_RADIAN_TO_ANGLE);
    // With the last argument 1, the interpolated angle is t times (omega + 32766) units,
    // truncated. The expected weights take the differences through vx_angle before the sine, so
    // they follow that type's range, and the final comparison is exact.
    const double u = double(t) * (omega + 32766);
    const int uu = static_cast<int>(u);
    const double so = std::sin(omega * VX_ANGLE_TO_RADIAN);
    const double wa = std::sin(static_cast<vx_angle>(omega - uu) * VX_ANGLE_TO_RADIAN) / so;
    const double wb = std::sin(static_cast<vx_angle>(uu) * VX_ANGLE_TO_RADIAN) / so;
    EXPECT_EQ(r.w, static_cast<float>(wa * a.w + wb * b.w));
    EXPECT_EQ(r.z, static_cast<float>(wa * a.z + wb * b.z));
}

// Every one of the 24 orders: the matrix of the angles must equal the
// product of the three single-axis rotations in the order's sense, and
// converting back (through the matrix and through the quaternion) must
// give the same rotation.
vx_matrix34 AxisRot(int axis, vx_angle a)
{
    // Unit vector along the chosen axis: 0 is x, 1 is y, 2 is z.
    vx_vector3 v{{0, 0, 0}};
    v.v[axis] = 1;
    vx_matrix34 M;
    VxMatrix34Rotate(&M, a, &v);
    return M;
}

vx_matrix34 ExpectedEuler(const vx_euler& e)
{
    // Indexed by the low three bits of the order: bits 0 and 1 choose the first axis and bit 2
    // reverses the cycle. Entry 3 and the unlisted entry 7 are never reached, because AllOrders
    // skips each order whose low two bits are both set.
    static const int kAxes[8][3] = {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}, {0, 0, 0}, {0, 2, 1}, {1, 0, 2}, {2, 1, 0}};
    const int* ax = kAxes[e.order & 7];
    const int i = ax[0], j = ax[1];
    // With the repeat bit set, the third rotation turns about the first axis again, as in ZYZ.
    const int last = (e.order & VX_EULER_REPEAT) ? i : ax[2];
    vx_matrix34 M, R;
    if (!(e.order & VX_EULER_ROTATING)) {
        // Static frame: rotate about i by a, then j by b, then last by c.
        const vx_matrix34 A = AxisRot(i, e.a), B = AxisRot(j, e.b), C = AxisRot(last, e.c);
        VxMatrix34Mul(&R, &A, &B);
        VxMatrix34Mul(&M, &R, &C);
    } else {
        // Rotating frame: the same axes, applied in reverse (c about i first).
        const vx_matrix34 A = AxisRot(last, e.a), B = AxisRot(j, e.b), C = AxisRot(i, e.c);
        VxMatrix34Mul(&R, &C, &B);
        VxMatrix34Mul(&M, &R, &A);
    }
    return M;
}

class EulerOrders : public ::testing::TestWithParam<int> {};

TEST_P(EulerOrders, MatrixQuatAndBack)
{
    // Angles of 5000, 3000 and 61000 units, all different and the last past a half turn; the order
    // comes from the parameter.
    vx_euler e{5000, 3000, 61000, static_cast<vx_uint8>(GetParam())};

    vx_matrix34 M;
    VxEulerToMatrix34(&M, &e);
    ExpectMatrixNear(M, ExpectedEuler(e), 2e-6f);

    vx_matrix4 M4;
    VxEulerToMatrix4(&M4, &e);
    EXPECT_EQ(M4.m[3][3], 1.0f);
    // The 4x4 form must copy the 3x3 rotation exactly, not just closely.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_EQ(M4.m[i][j], M.m[i][j]);

    vx_quat q;
    VxEulerToQuat(&q, &e);
    vx_matrix34 Mq;
    VxQuatToMatrix34(&Mq, &q);
    ExpectMatrixNear(Mq, M, 2e-6f);

    // Back to angles and forward again; angles are truncated to units.
    vx_euler back{0, 0, 0, e.order};
    // The destination is given the order beforehand; the conversion takes only it and the matrix,
    // so the order is read from there.
    VxMatrix34ToEuler(&back, &M);
    vx_matrix34 M2;
    VxEulerToMatrix34(&M2, &back);
    ExpectMatrixNear(M2, M, 5e-4f);

    vx_euler back4{0, 0, 0, e.order};
    VxMatrix4ToEuler(&back4, &M4);
    // The 3x4 and 4x4 routes must yield the same whole-unit angles.
    EXPECT_EQ(back4.a, back.a);
    EXPECT_EQ(back4.b, back.b);
    EXPECT_EQ(back4.c, back.c);

    vx_euler fromQ{0, 0, 0, e.order};
    VxQuatToEuler(&fromQ, &q);
    VxEulerToMatrix34(&M2, &fromQ);
    ExpectMatrixNear(M2, M, 5e-4f);
}

std::vector<int> AllOrders()
{
    std::vector<int> orders;
    // The 32 order values minus the 8 whose low two bits are both set leave the 24 orders.
    for (int o = 0; o < 32; ++o)
        if ((o & 3) != 3) orders.push_back(o);
    return orders;
}

INSTANTIATE_TEST_SUITE_P(Euler, EulerOrders, ::testing::ValuesIn(AllOrders()));

TEST(Euler, OrderConstantsFollowTheBitLayout)
{
    // Bits 0 and 1 pick the first axis, 4 the reversed cycle, 8 the repeated axis and 16 the
    // rotating frame.
    EXPECT_EQ(VX_EULER_XYZ_S, 0);
    EXPECT_EQ(VX_EULER_XZY_S, 4);
    EXPECT_EQ(VX_EULER_ZYZ_S, 2 | 4 | 8);
    EXPECT_EQ(VX_EULER_ZYX_R, 16);
    EXPECT_EQ(VX_EULER_XYZ_R, 2 | 4 | 16);
}

TEST(Euler, GimbalLockPutsAllTurnInFirstAngle)
{
    // Second angle a quarter turn: the square-root term vanishes.
    vx_euler e{4000, 16384, 0, VX_EULER_XYZ_S};
    vx_matrix34 M;
    VxEulerToMatrix34(&M, &e);
    // back starts at 1, 1, 1 so that a zero in c shows the conversion wrote it.
    vx_euler back{1, 1, 1, VX_EULER_XYZ_S};
    VxMatrix34ToEuler(&back, &M);
    EXPECT_EQ(back.c, 0);
    vx_matrix34 M2;
    VxEulerToMatrix34(&M2, &back);
    ExpectMatrixNear(M2, M, 5e-4f);
}

// ---------------------------------------------------------------- transforms

vx_transform MakeTransform(vx_uint16 type)
{
    // Zeroed so that every field of the union starts from a known state, including an Euler order
    // of 0 and an up vector of zero.
    vx_transform T;
    std::memset(&T, 0, sizeof T);
    T.type = type;
    return T;
}

TEST(Transform, EveryTypeToMatrixAndBack)
{
    vx_matrix34 rigid;
    const vx_vector3 axis{{0, 0.6f, 0.8f}};
    // A rotation of 7000 units about the unit axis (0, 0.6, 0.8), then a translation of (1, 2, 3),
    // so each transform type has both parts to keep.
    VxMatrix34Rotate(&rigid, 7000, &axis);
    VxMatrix34PostTranslate(&rigid, 1, 2, 3);

    for (vx_uint16 type : {VX_TRANSFORM_MATRIX34, VX_TRANSFORM_MATRIX34_LP, VX_TRANSFORM_QUAT, VX_TRANSFORM_EULER}) {
        vx_transform T = MakeTransform(type);
        // Euler transforms take their order from the destination, so ZXY rotating is set before
        // converting.
        if (type == VX_TRANSFORM_EULER) T.t.euler.e.order = VX_EULER_ZXY_R;
        VxMatrix34ToTransform(&T, &rigid);
        EXPECT_EQ(T.type, type);
        vx_matrix34 M;
        VxTransformToMatrix34(&M, &T);
        // Euler angles are truncated to whole units, hence the looser tolerance; the translation
        // must still come back as exactly 3.
        ExpectMatrixNear(M, rigid, type == VX_TRANSFORM_EULER ? 5e-4f : 2e-6f);
        EXPECT_EQ(M.m[3][2], 3.0f);
    }
    if (true) {
        vx_transform T = MakeTransform(VX_TRANSFORM_EULER);
        T.t.euler.e.order = VX_EULER_ZXY_R;
        VxMatrix34ToTransform(&T, &rigid);
        // The conversion leaves the order it was given in place.
        EXPECT_EQ(T.t.euler.e.order, VX_EULER_ZXY_R);
    }

    vx_transform T = MakeTransform(VX_TRANSFORM_TRANSLATION);
    // A translation-only transform keeps just the offset: the result equals a bare translate
    // matrix bit for bit, with the rotation dropped.
    VxMatrix34ToTransform(&T, &rigid);
    vx_matrix34 M, expect;
    VxTransformToMatrix34(&M, &T);
    VxMatrix34Translate(&expect, 1, 2, 3);
    EXPECT_EQ(0, std::memcmp(&M, &expect, sizeof M));
}

TEST(Transform, IdentityStaysIdentity)
{
    vx_transform T = MakeTransform(VX_TRANSFORM_IDENTITY);
    vx_matrix34 rigid;
    VxMatrix34Translate(&rigid, 4, 5, 6);
    // The identity type keeps its type and ignores the matrix's translation of (4, 5, 6).
    VxMatrix34ToTransform(&T, &rigid);
    EXPECT_EQ(T.type, VX_TRANSFORM_IDENTITY);
    vx_matrix34 M, I;
    VxTransformToMatrix34(&M, &T);
    VxMatrix34Identity(&I);
    EXPECT_EQ(0, std::memcmp(&M, &I, sizeof M));

    // Pre and post with an identity transform leave the matrix as it was.
    vx_matrix34 X = rigid;
    // Both compositions with the identity must leave every bit as it was, for the 3x4 and the 4x4
    // forms.
    VxMatrix34PreTransform(&X, &T);
    VxMatrix34PostTransform(&X, &T);
    EXPECT_EQ(0, std::memcmp(&X, &rigid, sizeof X));
    vx_matrix4 X4, R4;
    VxMatrix4Copy34(&X4, &rigid);
    R4 = X4;
    VxMatrix4PreTransform(&X4, &T);
    EXPECT_EQ(0, std::memcmp(&X4, &R4, sizeof X4));
}

TEST(Transform, PreAndPostCompose)
{
    vx_transform T = MakeTransform(VX_TRANSFORM_TRANSLATION);
    T.t.translate.t = vx_vector3{{0, 1, 0}};
    vx_matrix34 M;
    // A quarter turn about x: translating (0, 1, 0) first and then turning carries it to (0, 0,
    // 1).
    VxMatrix34RotateX(&M, 16384);
    VxMatrix34PreTransform(&M, &T);  // translate first, then rotate
    EXPECT_NEAR(M.m[3][2], 1, 1e-6f);
    // RotateX rebuilds M from scratch, so the second case starts from the bare turn again; here
    // the translation is added afterwards, unchanged.
    VxMatrix34RotateX(&M, 16384);
    VxMatrix34PostTransform(&M, &T);  // rotate, then translate
    EXPECT_NEAR(M.m[3][1], 1, 1e-6f);
    EXPECT_NEAR(M.m[3][2], 0, 1e-6f);
    vx_matrix4 M4;
    VxMatrix4Identity(&M4);
    // On the identity, pre-transform leaves exactly the translation (0, 1, 0) in row 3.
    VxMatrix4PreTransform(&M4, &T);
    EXPECT_EQ(M4.m[3][1], 1.0f);
}

bool Orthonormal(const vx_matrix34& M)
{
    // Checks in double, within 1e-6, that the three rotation rows are unit length and mutually
    // perpendicular; the translation row is ignored.
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) {
            double d = 0;
            for (int k = 0; k < 3; ++k) d += double(M.m[a][k]) * M.m[b][k];
            if (std::fabs(d - (a == b ? 1.0 : 0.0)) > 1e-6) return false;
        }
    return true;
}

struct LookUpCase {
    vx_vector3 look;
    vx_vector3 up;
};

class LookUp : public ::testing::TestWithParam<LookUpCase> {};

TEST_P(LookUp, AlwaysOrthonormalWithZAgainstLook)
{
    vx_transform T = MakeTransform(VX_TRANSFORM_LOOK_UP);
    T.t.look_up.look = GetParam().look;
    T.t.look_up.up = GetParam().up;
    // The translation (1, 2, 3) goes straight into row 3.
    T.t.look_up.t = vx_vector3{{1, 2, 3}};
    vx_matrix34 M;
    VxTransformToMatrix34(&M, &T);
    EXPECT_TRUE(Orthonormal(M));
    EXPECT_EQ(M.m[3][0], 1.0f);
    // The third row points away from the view direction.
    const vx_vector3& l = GetParam().look;
    const double dot = double(M.m[2][0]) * l.v[0] + double(M.m[2][1]) * l.v[1] + double(M.m[2][2]) * l.v[2];
    // A zero look has no direction to test against, so only orthonormality is checked for it.
    if (l.v[0] != 0 || l.v[1] != 0 || l.v[2] != 0) {
        EXPECT_LT(dot, 0.0);
    }
}

INSTANTIATE_TEST_SUITE_P(Transform, LookUp,
                         ::testing::Values(LookUpCase{{{0, 0, -1}}, {{0, 1, 0}}},    // the usual camera
                                           LookUpCase{{{0, 0, -1}}, {{0, 0, 1}}},    // up along look
                                           LookUpCase{{{1, 0, 0}}, {{1, 0, 0}}},     // ... along x
                                           LookUpCase{{{1, 1, 0}}, {{2, 2, 0}}},     // ... skewed
                                           LookUpCase{{{0, 0, 0}}, {{0, 1, 0}}},     // no look at all
                                           LookUpCase{{{3, -2, 5}}, {{0.1f, 1, 0}}}));

TEST(Transform, LookUpUsualCameraIsIdentityRotation)
{
    vx_transform T = MakeTransform(VX_TRANSFORM_LOOK_UP);
    T.t.look_up.look = vx_vector3{{0, 0, -1}};
    T.t.look_up.up = vx_vector3{{0, 1, 0}};
    vx_matrix34 M, I;
    VxTransformToMatrix34(&M, &T);
    VxMatrix34Identity(&I);
    // Tolerance 0: the matrix must be the identity exactly.
    ExpectMatrixNear(M, I, 0);
}

TEST(Transform, MatrixToLookUpKeepsOrDefaultsUp)
{
    vx_matrix34 M;
    VxMatrix34RotateX(&M, 16384);
    vx_transform T = MakeTransform(VX_TRANSFORM_LOOK_UP);
    // T's up starts at zero from MakeTransform and the conversion replaces it with y up; look is
    // the negated third row.
    VxMatrix34ToTransform(&T, &M);
    EXPECT_EQ(T.t.look_up.up.v[1], 1.0f);
    EXPECT_EQ(T.t.look_up.look.v[1], -M.m[2][1]);
    // A non-zero up, even an unnormalised one, is kept as given.
    T.t.look_up.up = vx_vector3{{0, 0, 5}};
    VxMatrix34ToTransform(&T, &M);
    EXPECT_EQ(T.t.look_up.up.v[2], 5.0f);
}

TEST(Transform, TransformToTransform)
{
    vx_transform S = MakeTransform(VX_TRANSFORM_QUAT);
    S.t.quat.q = AxisAngle(0, 1, 0, 0.7);
    S.t.quat.t = vx_vector3{{4, 5, 6}};
    vx_transform D = MakeTransform(VX_TRANSFORM_QUAT);
    // Same type: the destination ends as a bitwise copy of the source.
    VxTransformToTransform(&D, &S);
    EXPECT_EQ(0, std::memcmp(&D, &S, sizeof D));
    vx_transform Dm = MakeTransform(VX_TRANSFORM_MATRIX34);
    // Different type: the result is what converting the source to a matrix gives, bit for bit.
    VxTransformToTransform(&Dm, &S);
    vx_matrix34 Ms;
    VxTransformToMatrix34(&Ms, &S);
    EXPECT_EQ(0, std::memcmp(&Dm.t.mat, &Ms, sizeof Ms));
}

}  // namespace
