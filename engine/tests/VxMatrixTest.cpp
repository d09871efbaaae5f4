/*
 * Checks the 3x4, 2x3 and 4x4 matrix routines against the row-vector convention, where in A times
 * B the transform A applies first. MapCase rows each build a matrix and map a single point through
 * VxMatrix34ApplyP. The remaining tests cover multiplication order and aliasing, inverses and
 * their singular cases, orthonormalising, the rolling ball, transposed application and 3x4 to 4x4
 * conversion. Angles are integers in which 16384 is a quarter turn.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "engine/math/VxMatrix.h"
#include "engine/math/VxVector.h"
#include "engine/tests/VxTestSupport.h"

namespace {

// Rows 0 to 2 must form the identity, and row 3, the translation, must be zero.
void ExpectIdentity34(const vx_matrix34& M, float eps = 1e-6f)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(M.m[i][j], i == j ? 1.0f : 0.0f, eps) << i << "," << j;
}

// A point mapped through a matrix built one way must land where the
// row-vector convention says.
struct MapCase {
    const char* name;
    // Fills the matrix passed in, which starts uninitialised, so each builder must set every
    // element.
    void (*build)(vx_matrix34*);
    vx_vector3 in;
    vx_vector3 out;
};

const vx_vector3 kAxisX = V3(1, 0, 0);
const vx_vector3 kAxisZ = V3(0, 0, 1);

const MapCase kMapCases[] = {
    {"translate then rotate x",
     [](vx_matrix34* R) {
         vx_matrix34 T, X;
         // (0,1,0) moves to (1,1,0), then the quarter turn about x takes y to z, giving (1,0,1).
         VxMatrix34Translate(&T, 1, 0, 0);
         VxMatrix34RotateX(&X, 16384);
         VxMatrix34Mul(R, &T, &X);
     },
     V3(0, 1, 0), V3(1, 0, 1)},
    {"rotate x quarter turn", [](vx_matrix34* R) { VxMatrix34RotateX(R, 16384); }, V3(0, 1, 0), V3(0, 0, 1)},
    {"axis rotate z quarter turn", [](vx_matrix34* R) { VxMatrix34Rotate(R, 16384, &kAxisZ); }, V3(1, 0, 0),
     V3(0, 1, 0)},
    {"axis rotate x matches RotateX", [](vx_matrix34* R) { VxMatrix34Rotate(R, 16384, &kAxisX); }, V3(0, 1, 0),
     V3(0, 0, 1)},
    {"scale", [](vx_matrix34* R) { VxMatrix34Scale(R, 2, 3, 4); }, V3(1, 1, 1), V3(2, 3, 4)},
    {"shear x", [](vx_matrix34* R) { VxMatrix34ShearX(R, 2, 3); }, V3(1, 0, 0), V3(1, 2, 3)},
    {"shear y", [](vx_matrix34* R) { VxMatrix34ShearY(R, 2, 3); }, V3(0, 1, 0), V3(2, 1, 3)},
    {"pre translate happens first",
     [](vx_matrix34* R) {
         // Pre-translating puts the move before the rotation: the origin goes to (0,1,0), then
         // turns to (0,0,1).
         VxMatrix34RotateX(R, 16384);
         VxMatrix34PreTranslate(R, 0, 1, 0);
     },
     V3(0, 0, 0), V3(0, 0, 1)},
    {"post rotate happens last",
     [](vx_matrix34* R) {
         VxMatrix34Translate(R, 0, 1, 0);
         // The rotation follows the existing translation, so the origin goes to (0,1,0), then to
         // (0,0,1).
         VxMatrix34PostRotate(R, 16384, &kAxisX);
     },
     V3(0, 0, 0), V3(0, 0, 1)},
    {"pre rotate happens first",
     [](vx_matrix34* R) {
         VxMatrix34Translate(R, 0, 1, 0);
         // (0,1,0) turns to (0,0,1) first, then moves by (0,1,0) to (0,1,1).
         VxMatrix34PreRotate(R, 16384, &kAxisX);
     },
     V3(0, 1, 0), V3(0, 1, 1)},
    {"pre shear x",
     [](vx_matrix34* R) {
         VxMatrix34Scale(R, 2, 2, 2);
         // The shear runs first, taking (1,0,0) to (1,1,0), and the scale then doubles it to
         // (2,2,0).
         VxMatrix34PreShearX(R, 1, 0);
     },
     V3(1, 0, 0), V3(2, 2, 0)},
    {"post shear z puts sx sy in row 2",
     [](vx_matrix34* R) {
         VxMatrix34Identity(R);
         VxMatrix34PostShearZ(R, 5, 6);
     },
     V3(0, 0, 1), V3(5, 6, 1)},
    {"rolling ball zero drag is identity", [](vx_matrix34* R) { VxMatrix34RollingBall(R, 0, 0, 100); }, V3(1, 2, 3),
     V3(1, 2, 3)},
    {"bounds to matrix maps the unit corner",
     [](vx_matrix34* R) {
         // x spans -2 to 4 and y spans 0 to 2, so the unit corner lands on their maxima; the flat
         // z extent maps with scale 1, taking 5 to 6.
         vx_bounds b{V3(-2, 0, 5), V3(4, 2, 5)};
         VxBoundsToMatrix34(R, &b);
     },
     V3(1, 1, 1), V3(4, 2, 6)},
};

class MatrixMap : public ::testing::TestWithParam<MapCase> {};

TEST_P(MatrixMap, PointLandsWhereExpected)
{
    const MapCase& c = GetParam();
    vx_matrix34 M;
    c.build(&M);
    vx_vector3 out;
    VxMatrix34ApplyP(&out, &c.in, &M);
    ExpectNear3(out, c.out.v[0], c.out.v[1], c.out.v[2]);
}

INSTANTIATE_TEST_SUITE_P(Matrix34, MatrixMap, ::testing::ValuesIn(kMapCases),
                         [](const ::testing::TestParamInfo<MapCase>& info) { return CaseName(info.param.name); });

TEST(Matrix34, MulComputesInTheStatedOrderAndAllowsAliasing)
{
    vx_matrix34 A, B;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j) {
            A.m[i][j] = 0.1f * static_cast<float>(i * 3 + j + 1);
            B.m[i][j] = 0.37f - 0.05f * static_cast<float>(i + 2 * j);
        }
    vx_matrix34 R;
    VxMatrix34Mul(&R, &A, &B);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j) {
            // The expected element sums in double and rounds once to float; row 3 also adds B's
            // translation row, as affine rows do.
            double e = double(A.m[i][0]) * B.m[0][j] + double(A.m[i][1]) * B.m[1][j] + double(A.m[i][2]) * B.m[2][j];
            if (i == 3) e += B.m[3][j];
            EXPECT_EQ(R.m[i][j], static_cast<float>(e));
        }
    // Post and Pre must give the same bits as Mul when the destination is also an operand.
    vx_matrix34 P = A;
    VxMatrix34Post(&P, &B);
    EXPECT_EQ(0, std::memcmp(&P, &R, sizeof R));
    vx_matrix34 Q = B;
    VxMatrix34Pre(&Q, &A);
    EXPECT_EQ(0, std::memcmp(&Q, &R, sizeof R));
}

TEST(Matrix34, InverseOfSingularLeavesDestinationAndReturnsZero)
{
    vx_matrix34 S, B;
    VxMatrix34Scale(&S, 1, 0, 1);
    VxMatrix34Translate(&B, 7, 8, 9);
    const vx_matrix34 before = B;
    // A zero y scale gives determinant 0, so the call returns 0 and B keeps its (7,8,9)
    // translation.
    EXPECT_EQ(0.0f, VxMatrix34Inverse(&B, &S));
    EXPECT_EQ(0, std::memcmp(&B, &before, sizeof B));
    // A determinant under the float epsilon counts as singular too.
    VxMatrix34Scale(&S, 1e-3f, 1e-3f, 1e-3f);
    // The determinant is 1e-3 cubed, 1e-9, far below the float epsilon of about 1.19e-7.
    EXPECT_EQ(0.0f, VxMatrix34Inverse(&B, &S));
}

TEST(Matrix34, InverseTimesMatrixIsIdentity)
{
    vx_matrix34 A, X, B, R;
    VxMatrix34Scale(&A, 2, 3, 4);
    VxMatrix34ShearY(&X, 0.5f, 0.25f);
    VxMatrix34Post(&A, &X);
    VxMatrix34PostTranslate(&A, 1, -2, 3);
    const float det = VxMatrix34Inverse(&B, &A);
    // The scale contributes 2*3*4 = 24, while the shear and the translation each contribute a
    // factor of 1.
    EXPECT_NEAR(det, 24.0f, 1e-5f);
    VxMatrix34Mul(&R, &A, &B);
    ExpectIdentity34(R, 1e-6f);
}

TEST(Matrix34, LPInverseUndoesRigidMatrix)
{
    const vx_vector3 axis = [] {
        vx_vector3 a = V3(1, 2, 3), n;
        VxVector3Normalise(&n, &a);
        return n;
    }();
    vx_matrix34 A, B, R;
    // A rigid matrix: a rotation about a unit axis followed by a translation.
    VxMatrix34Rotate(&A, 9000, &axis);
    VxMatrix34PostTranslate(&A, 4, 5, -6);
    VxMatrix34LPInverse(&B, &A);
    VxMatrix34Mul(&R, &B, &A);
    ExpectIdentity34(R, 1e-5f);
}

TEST(Matrix34, LPNormaliseKeepsTranslationAndFallsBack)
{
    vx_matrix34 A, B;
    VxMatrix34Scale(&A, 3, 3, 3);
    VxMatrix34PostTranslate(&A, 1, 2, 3);
    // Rows are rescaled to unit length while the (1,2,3) translation row passes through, so
    // subtracting it leaves the identity.
    VxMatrix34LPNormalise(&B, &A);
    ExpectIdentity34([&] {
        vx_matrix34 t = B;
        t.m[3][0] -= 1;
        t.m[3][1] -= 2;
        t.m[3][2] -= 3;
        return t;
    }());
    // A zero z row becomes (0,0,1), and a y row along it gives x = (1,0,0).
    VxMatrix34Scale(&A, 1, 1, 0);
    A.m[1][0] = 0;
    A.m[1][1] = 0;
    A.m[1][2] = 1;
    VxMatrix34LPNormalise(&B, &A);
    ExpectNear3(V3(B.m[2][0], B.m[2][1], B.m[2][2]), 0, 0, 1);
    ExpectNear3(V3(B.m[0][0], B.m[0][1], B.m[0][2]), 1, 0, 0);
    ExpectNear3(V3(B.m[1][0], B.m[1][1], B.m[1][2]), 0, 1, 0);
}

TEST(Matrix34, RollingBallTurnsAboutThePerpendicularAxis)
{
    vx_matrix34 M;
    // A drag along +x on a ball of radius 3 by 4: cos 3/5, sin 4/5 about y.
    VxMatrix34RollingBall(&M, 4, 0, 3);
    // The drag length is hypot(4,3) = 5. The turn about y puts cos in m[0][0], sin in m[2][0] and
    // -sin in m[0][2], and y stays fixed.
    EXPECT_NEAR(M.m[0][0], 0.6f, 1e-6f);
    EXPECT_NEAR(M.m[2][0], 0.8f, 1e-6f);
    EXPECT_NEAR(M.m[0][2], -0.8f, 1e-6f);
    EXPECT_NEAR(M.m[1][1], 1.0f, 1e-6f);
}

TEST(Matrix34, TransposeApplyIgnoresTranslation)
{
    vx_matrix34 M;
    VxMatrix34RotateX(&M, 16384);
    // The (10,10,10) translation must not reach any of the three results.
    VxMatrix34PostTranslate(&M, 10, 10, 10);
    const vx_vector3 v = V3(0, 0, 1);
    vx_vector3 r;
    // Row 1 of the quarter turn is (0,0,1), since it takes y to z, so dotting (0,0,1) with each
    // row picks out (0,1,0).
    VxMatrix34TApply(&r, &v, &M);
    ExpectNear3(r, 0, 1, 0);
    VxMatrix34TApplyP(&r, &v, &M);
    ExpectNear3(r, 0, 1, 0);
    VxMatrix34TApplyV(&r, &v, &M);
    ExpectNear3(r, 0, 1, 0);
}

TEST(Matrix23, OperationsFollowRowVectorConvention)
{
    vx_matrix23 M, N, R;
    vx_vector2 p, r;
    VxMatrix23Rotate(&M, 16384);
    VxVector2Set(&p, 1, 0);
    VxMatrix23ApplyV(&r, &p, &M);
    EXPECT_NEAR(r.v[0], 0, 1e-6f);
    EXPECT_NEAR(r.v[1], 1, 1e-6f);

    VxMatrix23PostTranslate(&M, 2, 3);
    // ApplyP adds the translation: (0,1) + (2,3) = (2,4).
    VxMatrix23ApplyP(&r, &p, &M);
    EXPECT_NEAR(r.v[0], 2, 1e-6f);
    EXPECT_NEAR(r.v[1], 4, 1e-6f);

    const float det = VxMatrix23Inverse(&N, &M);
    EXPECT_NEAR(det, 1.0f, 1e-6f);
    VxMatrix23Mul(&R, &M, &N);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j)
            EXPECT_NEAR(R.m[i][j], i == j ? 1.0f : 0.0f, 1e-6f);

    VxMatrix23Scale(&M, 0, 1);
    N = M;
    // A zero x scale makes the matrix singular, so the inverse reports 0.
    EXPECT_EQ(0.0f, VxMatrix23Inverse(&N, &M));

    VxMatrix23Identity(&M);
    VxMatrix23PostScale(&M, 2, 3);
    VxMatrix23PreShearX(&M, 1);
    VxVector2Set(&p, 1, 0);
    VxMatrix23ApplyV(&r, &p, &M);  // (1,0) -> shear (1,1) -> scale (2,3)
    EXPECT_NEAR(r.v[0], 2, 1e-6f);
    EXPECT_NEAR(r.v[1], 3, 1e-6f);
    VxMatrix23Identity(&M);
    VxMatrix23PostShearY(&M, 4);
    VxVector2Set(&p, 0, 1);
    VxMatrix23ApplyV(&r, &p, &M);
    EXPECT_NEAR(r.v[0], 4, 1e-6f);
    VxMatrix23Identity(&M);
    // A half turn sends (0,1) to (0,-1).
    VxMatrix23PreRotate(&M, 32768);
    VxMatrix23ApplyV(&r, &p, &M);
    EXPECT_NEAR(r.v[1], -1, 1e-6f);
}

TEST(Matrix23, LPNormaliseMakesPerpendicularRows)
{
    vx_matrix23 A, B;
    VxMatrix23Scale(&A, 5, 5);
    A.m[2][0] = 7;
    // Rows of length 5 come back as unit axes, and the translation row keeps its 7.
    VxMatrix23LPNormalise(&B, &A);
    EXPECT_NEAR(B.m[1][0], 0, 1e-6f);
    EXPECT_NEAR(B.m[1][1], 1, 1e-6f);
    EXPECT_NEAR(B.m[0][0], 1, 1e-6f);
    EXPECT_NEAR(B.m[0][1], 0, 1e-6f);
    EXPECT_EQ(B.m[2][0], 7);
    VxMatrix23Scale(&A, 1, 0);
    VxMatrix23LPNormalise(&B, &A);
    EXPECT_EQ(B.m[1][0], 1);
    EXPECT_EQ(B.m[1][1], 0);
}

TEST(Matrix4, InverseAdjointAndDeterminant)
{
    vx_matrix4 A, B, R;
    // A quarter-turn field of view, aspect 1.5 and depth range 1 to 100 give an invertible matrix.
    VxMatrix4Perspective(&A, 16384, 1.5f, 1.0f, 100.0f);
    const float det = VxMatrix4Determinant(&A);
    EXPECT_NE(det, 0.0f);
    // Inverse returns the same determinant that Determinant computes.
    EXPECT_EQ(det, VxMatrix4Inverse(&B, &A));
    VxMatrix4Mul(&R, &A, &B);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(R.m[i][j], i == j ? 1.0f : 0.0f, 1e-5f);

    // The adjoint is the inverse scaled by the determinant, so A times it has det on the diagonal.
    VxMatrix4Adjoint(&B, &A);
    VxMatrix4Mul(&R, &A, &B);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(R.m[i][j], i == j ? det : 0.0f, 1e-4f);

    // Near-singular under the threshold: destination untouched.
    VxMatrix4Identity(&A);
    // Determinant 1e-8 counts as singular; B must keep its identity and the 5 in m[1][2].
    A.m[0][0] = 1e-8f;
    VxMatrix4Identity(&B);
    B.m[1][2] = 5;
    const vx_matrix4 before = B;
    EXPECT_EQ(0.0f, VxMatrix4Inverse(&B, &A));
    EXPECT_EQ(0, std::memcmp(&B, &before, sizeof B));
}

TEST(Matrix4, PerspectiveElements)
{
    vx_matrix4 M;
    VxMatrix4Perspective(&M, 16384, 2.0f, 1.0f, 3.0f);  // 90 degrees: f = 1
    // With f = 1 and aspect 2, m[0][0] is f / aspect = 0.5.
    EXPECT_NEAR(M.m[0][0], 0.5f, 1e-6f);
    EXPECT_NEAR(M.m[1][1], 1.0f, 1e-6f);
    // Near 1 and far 3 give m[2][2] = (3+1)/(3-1) = 2 and m[3][2] = -2*3*1/(3-1) = -3.
    EXPECT_FLOAT_EQ(M.m[2][2], 2.0f);
    EXPECT_EQ(M.m[2][3], -1.0f);
    EXPECT_FLOAT_EQ(M.m[3][2], -3.0f);
    EXPECT_EQ(M.m[3][3], 0.0f);
    EXPECT_EQ(M.m[0][1], 0.0f);
}

TEST(Matrix4, ThreeByFourInterplay)
{
    vx_matrix34 A, back;
    VxMatrix34RotateX(&A, 16384);
    VxMatrix34PostTranslate(&A, 1, 2, 3);
    vx_matrix4 M4, R;
    // The 3x4 gains a fourth column (0,0,0,1), and copying back drops it for an exact round trip.
    VxMatrix4Copy34(&M4, &A);
    EXPECT_EQ(M4.m[3][3], 1.0f);
    EXPECT_EQ(M4.m[0][3], 0.0f);
    VxMatrix34Copy4(&back, &M4);
    EXPECT_EQ(0, std::memcmp(&back, &A, sizeof A));

    const vx_vector3 p = V3(0, 1, 0);
    vx_vector4 r;
    // (0,1,0) turns to (0,0,1) and moves by (1,2,3) to (1,2,4), with w = 1.
    VxMatrix4ApplyP(&r, &p, &M4);
    EXPECT_NEAR(r.v[0], 1, 1e-6f);
    EXPECT_NEAR(r.v[1], 2, 1e-6f);
    EXPECT_NEAR(r.v[2], 4, 1e-6f);
    EXPECT_EQ(r.v[3], 1.0f);
    // As a direction w is 0, so only the rotation applies, giving z = 1.
    VxMatrix4ApplyV(&r, &p, &M4);
    EXPECT_NEAR(r.v[2], 1, 1e-6f);
    EXPECT_EQ(r.v[3], 0.0f);

    VxMatrix4Identity(&R);
    VxMatrix4Pre34(&R, &A);
    EXPECT_EQ(0, std::memcmp(&R, &M4, sizeof R));
    // Mul34 multiplies the 3x4 by the 4x4 and must match A times A computed as 3x4s.
    VxMatrix4Mul34(&R, &A, &M4);
    vx_matrix34 AA;
    VxMatrix34Mul(&AA, &A, &A);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(R.m[i][j], AA.m[i][j], 1e-6f);

    vx_vector4 a, t;
    VxVector4Set(&a, 1, 2, 3, 4);
    VxMatrix4TApply(&t, &a, &M4);
    // The last component dots (1,2,3,4) with row 3 of M4, which is (1,2,3,1): 1 + 4 + 9 + 4 = 18.
    EXPECT_NEAR(t.v[3], 1 * 1 + 2 * 2 + 3 * 3 + 4 * 1, 1e-5f);
    VxMatrix4TApplyV(&t, &p, &M4);
    // As a direction the fourth input counts as 0, so only y = 1 times the translation's 2
    // remains.
    EXPECT_NEAR(t.v[3], 2, 1e-6f);
}

}  // namespace
