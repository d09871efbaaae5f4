/*
 * Checks conversions between transforms and 3x4 matrices. A rigid matrix, built from a rotation
 * and a translation, goes through VxMatrix34ToTransform and back through VxTransformToMatrix34 for
 * each stored representation. Other tests cover identity and translation-only types, pre- and
 * post-composition on 3x4 and 4x4 matrices, look-up transforms over parameterised cases, and
 * transform-to-transform copies. MakeTransform zeroes every field before a test fills in what it
 * needs, so whole structs can be compared byte for byte.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "engine/math/VxMatrix.h"
#include "engine/math/VxTransform.h"
#include "engine/tests/VxTestSupport.h"

namespace {

// Zeroing every byte, padding included, is what lets later tests compare transforms and matrices
// with memcmp, and gives zero translations and vectors by default.
vx_transform MakeTransform(vx_uint16 type)
{
    vx_transform T;
    std::memset(&T, 0, sizeof T);
    T.type = type;
    return T;
}

TEST(Transform, EveryTypeToMatrixAndBack)
{
    vx_matrix34 rigid;
    const vx_vector3 axis{{0, 0.6f, 0.8f}};
    VxMatrix34Rotate(&rigid, 7000, &axis);
    // The translation lands in row 3 of the matrix, which is why the loop checks M.m[3][2] against
    // 3.
    VxMatrix34PostTranslate(&rigid, 1, 2, 3);

    for (vx_uint16 type : {VX_TRANSFORM_MATRIX34, VX_TRANSFORM_MATRIX34_LP, VX_TRANSFORM_QUAT, VX_TRANSFORM_EULER}) {
        vx_transform T = MakeTransform(type);
        // An Euler transform needs its order chosen before conversion; the block below checks that
        // the conversion keeps it.
        if (type == VX_TRANSFORM_EULER) T.t.euler.e.order = VX_EULER_ZXY_R;
        VxMatrix34ToTransform(&T, &rigid);
        EXPECT_EQ(T.type, type);
        vx_matrix34 M;
        VxTransformToMatrix34(&M, &T);
        // Euler round trips get a looser tolerance (5e-4) than the matrix and quaternion forms
        // (2e-6).
        ExpectMatrixNear(M, rigid, type == VX_TRANSFORM_EULER ? 5e-4f : 2e-6f);
        // The translation must come back exactly, not merely within tolerance.
        EXPECT_EQ(M.m[3][2], 3.0f);
    }
    if (true) {
        vx_transform T = MakeTransform(VX_TRANSFORM_EULER);
        T.t.euler.e.order = VX_EULER_ZXY_R;
        VxMatrix34ToTransform(&T, &rigid);
        EXPECT_EQ(T.t.euler.e.order, VX_EULER_ZXY_R);
    }

    // The translation-only type keeps just the offset of rigid and drops its rotation, so the
    // result must equal a pure translation bit for bit.
    vx_transform T = MakeTransform(VX_TRANSFORM_TRANSLATION);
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
    // An identity transform ignores the matrix it is given and stays identity.
    VxMatrix34ToTransform(&T, &rigid);
    EXPECT_EQ(T.type, VX_TRANSFORM_IDENTITY);
    vx_matrix34 M, I;
    VxTransformToMatrix34(&M, &T);
    VxMatrix34Identity(&I);
    EXPECT_EQ(0, std::memcmp(&M, &I, sizeof M));

    // Pre and post with an identity transform leave the matrix as it was.
    vx_matrix34 X = rigid;
    VxMatrix34PreTransform(&X, &T);
    VxMatrix34PostTransform(&X, &T);
    EXPECT_EQ(0, std::memcmp(&X, &rigid, sizeof X));
    // The 4x4 pre-transform with identity must also leave a copy of the 3x4 matrix unchanged.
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
    VxMatrix34RotateX(&M, 16384);
    VxMatrix34PreTransform(&M, &T);  // translate first, then rotate
    // The expected value shows the rotation carrying the y offset of the translation onto z.
    EXPECT_NEAR(M.m[3][2], 1, 1e-6f);
    // Rebuilding M drops the translation added above, as the zero z expected below requires.
    VxMatrix34RotateX(&M, 16384);
    VxMatrix34PostTransform(&M, &T);  // rotate, then translate
    EXPECT_NEAR(M.m[3][1], 1, 1e-6f);
    EXPECT_NEAR(M.m[3][2], 0, 1e-6f);
    vx_matrix4 M4;
    VxMatrix4Identity(&M4);
    VxMatrix4PreTransform(&M4, &T);
    EXPECT_EQ(M4.m[3][1], 1.0f);
}

// Dot products of every pair of rows, summed in double: each must be 1 for a row with itself and 0
// otherwise, within 1e-6.
bool Orthonormal(const vx_matrix34& M)
{
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) {
            double d = 0;
            for (int k = 0; k < 3; ++k)
                d += double(M.m[a][k]) * M.m[b][k];
            if (std::fabs(d - (a == b ? 1.0 : 0.0)) > 1e-6) return false;
        }
    return true;
}

// The name becomes the parameterised test's name through the lambda passed to
// INSTANTIATE_TEST_SUITE_P.
struct LookUpCase {
    const char* name;
    vx_vector3 look;
    vx_vector3 up;
};

class LookUp : public ::testing::TestWithParam<LookUpCase> {};

// Degenerate inputs are included on purpose: the matrix must be orthonormal even when up is
// parallel to look or look is zero.
TEST_P(LookUp, AlwaysOrthonormalWithZAgainstLook)
{
    vx_transform T = MakeTransform(VX_TRANSFORM_LOOK_UP);
    T.t.look_up.look = GetParam().look;
    T.t.look_up.up = GetParam().up;
    T.t.look_up.t = vx_vector3{{1, 2, 3}};
    vx_matrix34 M;
    VxTransformToMatrix34(&M, &T);
    EXPECT_TRUE(Orthonormal(M));
    EXPECT_EQ(M.m[3][0], 1.0f);
    // The third row points away from the view direction.
    const vx_vector3& l = GetParam().look;
    const double dot = double(M.m[2][0]) * l.v[0] + double(M.m[2][1]) * l.v[1] + double(M.m[2][2]) * l.v[2];
    // With a zero look every dot product is 0, so the direction check applies only to a non-zero
    // look.
    if (l.v[0] != 0 || l.v[1] != 0 || l.v[2] != 0) {
        EXPECT_LT(dot, 0.0);
    }
}

INSTANTIATE_TEST_SUITE_P(Transform, LookUp,
                         ::testing::Values(LookUpCase{"usual_camera", {{0, 0, -1}}, {{0, 1, 0}}},
                                           LookUpCase{"up_along_look", {{0, 0, -1}}, {{0, 0, 1}}},
                                           LookUpCase{"up_along_look_along_x", {{1, 0, 0}}, {{1, 0, 0}}},
                                           LookUpCase{"up_along_skewed_look", {{1, 1, 0}}, {{2, 2, 0}}},
                                           LookUpCase{"no_look", {{0, 0, 0}}, {{0, 1, 0}}},
                                           LookUpCase{"oblique", {{3, -2, 5}}, {{0.1f, 1, 0}}}),
                         [](const ::testing::TestParamInfo<LookUpCase>& info) { return std::string(info.param.name); });

// With the zeroed translation from MakeTransform, the usual camera must give the identity exactly
// (tolerance 0).
TEST(Transform, LookUpUsualCameraIsIdentityRotation)
{
    vx_transform T = MakeTransform(VX_TRANSFORM_LOOK_UP);
    T.t.look_up.look = vx_vector3{{0, 0, -1}};
    T.t.look_up.up = vx_vector3{{0, 1, 0}};
    vx_matrix34 M, I;
    VxTransformToMatrix34(&M, &T);
    VxMatrix34Identity(&I);
    ExpectMatrixNear(M, I, 0);
}

TEST(Transform, MatrixToLookUpKeepsOrDefaultsUp)
{
    vx_matrix34 M;
    VxMatrix34RotateX(&M, 16384);
    vx_transform T = MakeTransform(VX_TRANSFORM_LOOK_UP);
    // Starting from the zeroed up, the conversion gives an up with y of 1; the look is the negated
    // third row.
    VxMatrix34ToTransform(&T, &M);
    EXPECT_EQ(T.t.look_up.up.v[1], 1.0f);
    EXPECT_EQ(T.t.look_up.look.v[1], -M.m[2][1]);
    T.t.look_up.up = vx_vector3{{0, 0, 5}};
    // An up that is already set, here (0,0,5), is kept unchanged.
    VxMatrix34ToTransform(&T, &M);
    EXPECT_EQ(T.t.look_up.up.v[2], 5.0f);
}

TEST(Transform, TransformToTransform)
{
    vx_transform S = MakeTransform(VX_TRANSFORM_QUAT);
    S.t.quat.q = AxisAngle(0, 1, 0, 0.7);
    S.t.quat.t = vx_vector3{{4, 5, 6}};
    vx_transform D = MakeTransform(VX_TRANSFORM_QUAT);
    // Converting to the same type must copy the transform byte for byte.
    VxTransformToTransform(&D, &S);
    EXPECT_EQ(0, std::memcmp(&D, &S, sizeof D));
    vx_transform Dm = MakeTransform(VX_TRANSFORM_MATRIX34);
    // Converting to a matrix type must store exactly what VxTransformToMatrix34 gives for the
    // source.
    VxTransformToTransform(&Dm, &S);
    vx_matrix34 Ms;
    VxTransformToMatrix34(&Ms, &S);
    EXPECT_EQ(0, std::memcmp(&Dm.t.mat, &Ms, sizeof Ms));
}

}  // namespace
