#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/math/VxEuler.h"
#include "engine/math/VxMatrix.h"
#include "engine/math/VxQuat.h"
#include "engine/tests/VxTestSupport.h"

namespace {

// Every one of the 24 orders: the matrix of the angles must equal the
// product of the three single-axis rotations in the order's sense, and
// converting back (through the matrix and through the quaternion) must
// give the same rotation.
vx_matrix34 AxisRot(int axis, vx_angle a)
{
    vx_vector3 v{{0, 0, 0}};
    v.v[axis] = 1;
    vx_matrix34 M;
    VxMatrix34Rotate(&M, a, &v);
    return M;
}

vx_matrix34 ExpectedEuler(const vx_euler& e)
{
    static const int kAxes[8][3] = {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}, {0, 0, 0}, {0, 2, 1}, {1, 0, 2}, {2, 1, 0}};
    const int* ax = kAxes[e.order & 7];
    const int i = ax[0], j = ax[1];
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
    vx_euler e{5000, 3000, 61000, static_cast<vx_uint8>(GetParam())};

    vx_matrix34 M;
    VxEulerToMatrix34(&M, &e);
    ExpectMatrixNear(M, ExpectedEuler(e), 2e-6f);

    vx_matrix4 M4;
    VxEulerToMatrix4(&M4, &e);
    EXPECT_EQ(M4.m[3][3], 1.0f);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(M4.m[i][j], M.m[i][j]);

    vx_quat q;
    VxEulerToQuat(&q, &e);
    vx_matrix34 Mq;
    VxQuatToMatrix34(&Mq, &q);
    ExpectMatrixNear(Mq, M, 2e-6f);

    // Back to angles and forward again; angles are truncated to units.
    vx_euler back{0, 0, 0, e.order};
    VxMatrix34ToEuler(&back, &M);
    vx_matrix34 M2;
    VxEulerToMatrix34(&M2, &back);
    ExpectMatrixNear(M2, M, 5e-4f);

    vx_euler back4{0, 0, 0, e.order};
    VxMatrix4ToEuler(&back4, &M4);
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
    for (int o = 0; o < 32; ++o)
        if ((o & 3) != 3) orders.push_back(o);
    return orders;
}

// The order's name, as its constant has it, for the case names.
std::string OrderName(const ::testing::TestParamInfo<int>& info)
{
    static const struct {
        vx_uint8 order;
        const char* name;
    } kNames[] = {
        {VX_EULER_XYZ_S, "XYZ_S"}, {VX_EULER_XYX_S, "XYX_S"}, {VX_EULER_XZY_S, "XZY_S"}, {VX_EULER_XZX_S, "XZX_S"},
        {VX_EULER_YZX_S, "YZX_S"}, {VX_EULER_YZY_S, "YZY_S"}, {VX_EULER_YXZ_S, "YXZ_S"}, {VX_EULER_YXY_S, "YXY_S"},
        {VX_EULER_ZXY_S, "ZXY_S"}, {VX_EULER_ZXZ_S, "ZXZ_S"}, {VX_EULER_ZYX_S, "ZYX_S"}, {VX_EULER_ZYZ_S, "ZYZ_S"},
        {VX_EULER_ZYX_R, "ZYX_R"}, {VX_EULER_XYX_R, "XYX_R"}, {VX_EULER_YZX_R, "YZX_R"}, {VX_EULER_XZX_R, "XZX_R"},
        {VX_EULER_XZY_R, "XZY_R"}, {VX_EULER_YZY_R, "YZY_R"}, {VX_EULER_ZXY_R, "ZXY_R"}, {VX_EULER_YXY_R, "YXY_R"},
        {VX_EULER_YXZ_R, "YXZ_R"}, {VX_EULER_ZXZ_R, "ZXZ_R"}, {VX_EULER_XYZ_R, "XYZ_R"}, {VX_EULER_ZYZ_R, "ZYZ_R"},
    };
    for (const auto& n : kNames)
        if (n.order == info.param) return n.name;
    return "order_" + std::to_string(info.param);
}

INSTANTIATE_TEST_SUITE_P(Euler, EulerOrders, ::testing::ValuesIn(AllOrders()), OrderName);

TEST(Euler, OrderConstantsFollowTheBitLayout)
{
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
    vx_euler back{1, 1, 1, VX_EULER_XYZ_S};
    VxMatrix34ToEuler(&back, &M);
    EXPECT_EQ(back.c, 0);
    vx_matrix34 M2;
    VxEulerToMatrix34(&M2, &back);
    ExpectMatrixNear(M2, M, 5e-4f);
}

}  // namespace
