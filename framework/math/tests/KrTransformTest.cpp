/*
 * Unit tests for KrTransform, a matrix of four rows of three used with row vectors: the first
 * three rows hold the linear part and the fourth holds the translation. The shared samples are an
 * identity, a uniformly scaled quarter turn, an orthonormal matrix, a sheared non-uniform matrix
 * and a mirror, and each has a translation. Most tests loop over these samples. Results are
 * compared either bit for bit through memcmp or within a tolerance through equals. Several tests
 * also pass the same matrices through the engine's vx_matrix34 functions to check that both
 * libraries agree on product order, point transform and Euler convention.
 */
#include "framework/math/KrTransform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/math/VxEuler.h"
#include "engine/math/VxMatrix.h"

namespace {

const KrTransform kSamples[] = {
    KrTransform(1, 0, 0, 0, 1, 0, 0, 0, 1, 5, -6, 7),
    KrTransform(0, 2, 0, -2, 0, 0, 0, 0, 2, 1, 1, 1),
    KrTransform(0.36f, 0.48f, -0.8f, -0.8f, 0.6f, 0, 0.48f, 0.64f, 0.6f, -3, 0.5f, 2),
    KrTransform(1, 0.5f, 0, 0.25f, 2, 0.1f, 0, -0.3f, 3, 0, 0, 9),
    KrTransform(-1, 0, 0, 0, 1, 0, 0, 0, 1, 2, 3, 4),  // a mirror
};

// memcmp compares raw float bits, so this is stricter than equals: -0.0 against 0.0, or a last-bit
// rounding difference, makes it false.
bool bitEqual(const KrTransform& a, const KrTransform& b) { return std::memcmp(a.m, b.m, sizeof a.m) == 0; }

TEST(KrTransform, IdentityShortcutsOfMultRightCopyBitForBit)
{
    // Multiplying by the identity on either side must return the exact input bits, not merely a
    // close value.
    for (const KrTransform& s : kSamples) {
        KrTransform t = s;
        t.multRight(KrTransform::identity());
        EXPECT_TRUE(bitEqual(s, t));
        KrTransform i = KrTransform::identity();
        i.multRight(s);
        EXPECT_TRUE(bitEqual(s, i));
        KrTransform l = s;
        l.multLeft(KrTransform::identity());
        EXPECT_TRUE(bitEqual(s, l));
    }
}

TEST(KrTransform, ProductAppliesTheLeftOperandFirst)
{
    for (const KrTransform& a : kSamples) {
        for (const KrTransform& b : kSamples) {
            const KrVector3 p(0.5f, -2, 3);
            KrVector3 viaA, viaBoth, direct;
            // Transforming p by a and then by b must match transforming it once by a * b, so the
            // product applies its left operand first.
            a.multVecMatrix(p, viaA);
            b.multVecMatrix(viaA, viaBoth);
            (a * b).multVecMatrix(p, direct);
            EXPECT_LE((viaBoth - direct).length(), 1e-4f);
            // multLeft(a) on b gives a * b: the argument goes to the left of the matrix it is
            // called on.
            KrTransform left = b;
            left.multLeft(a);
            EXPECT_TRUE(left.equals(a * b, 1e-5f));
            // Same product as the engine's.
            vx_matrix34 va, vb, vr;
            // The engine's product must give the same result, so both libraries put the operands
            // in the same order.
            krTransformToVx(va, a);
            krTransformToVx(vb, b);
            VxMatrix34Mul(&vr, &va, &vb);
            EXPECT_TRUE(krVxToTransform(vr).equals(a * b, 1e-5f));
        }
    }
}

TEST(KrTransform, PointsDirectionsAndColumnForm)
{
    // Sample 3 has translation (0, 0, 9) and a non-symmetric linear part, so row and column
    // products differ.
    const KrTransform& m = kSamples[3];
    const KrVector3 v(1, 2, 3);
    KrVector3 point, dir, column;
    m.multVecMatrix(v, point);
    m.multDirMatrix(v, dir);
    m.multMatrixVec(v, column);
    // multVecMatrix adds the translation row to the result and multDirMatrix leaves it out.
    EXPECT_EQ(dir + KrVector3(0, 0, 9), point);
    // The direction takes v against the columns: x = 1*1 + 2*0.25 + 3*0 = 1.5. The column form on
    // the next line takes v against the rows, x = 1*1 + 2*0.5 = 2, and adds no translation.
    EXPECT_EQ(KrVector3(1 * 1 + 0.25f * 2 + 0 * 3, 0.5f * 1 + 2 * 2 + -0.3f * 3, 0 * 1 + 0.1f * 2 + 3 * 3), dir);
    EXPECT_EQ(KrVector3(1 * 1 + 0.5f * 2, 0.25f * 1 + 2 * 2 + 0.1f * 3, -0.3f * 2 + 3 * 3), column);
    vx_matrix34 vm;
    krTransformToVx(vm, m);
    vx_vector3 vv, vr;
    krVector3ToVx(vv, v);
    VxMatrix34ApplyP(&vr, &vv, &vm);
    EXPECT_LE((krVxToVector3(vr) - point).length(), 1e-5f);
}

TEST(KrTransform, Inverse)
{
    for (const KrTransform& s : kSamples) {
        KrTransform inv = s.inverse();
        EXPECT_TRUE((s * inv).equals(KrTransform::identity(), 1e-5f));
    }
    // A matrix with an all-zero row has no inverse, and inverse then returns the input unchanged,
    // bit for bit.
    const KrTransform zeroRow(1, 2, 3, 0, 0, 0, 4, 5, 6, 7, 8, 9);
    EXPECT_TRUE(bitEqual(zeroRow, zeroRow.inverse()));
    // Here the second row is twice the first, so the linear part is singular and is also returned
    // as is.
    const KrTransform flat(1, 2, 3, 2, 4, 6, 0, 1, 0, 1, 1, 1);
    EXPECT_TRUE(bitEqual(flat, flat.inverse()));
    EXPECT_TRUE(bitEqual(KrTransform::identity(), KrTransform::identity().inverse()));
}

TEST(KrTransform, FactorRejectsSingularMatrices)
{
    KrTransform r, u, proj;
    KrVector3 s, t;
    EXPECT_FALSE(KrTransform(1, 2, 3, 2, 4, 6, 0, 1, 0, 1, 1, 1).factor(r, s, u, t, proj));
    // For sample 3 the translation comes back as t, and proj is the identity for these affine
    // matrices.
    EXPECT_TRUE(kSamples[3].factor(r, s, u, t, proj));
    EXPECT_EQ(KrVector3(0, 0, 9), t);
    EXPECT_TRUE(proj.isIdentity());
}

TEST(KrTransform, FactorRebuildsTheMatrix)
{
    for (const KrTransform& m : kSamples) {
        KrTransform r, u, proj;
        KrVector3 s, t;
        ASSERT_TRUE(m.factor(r, s, u, t, proj));
        KrTransform scale;
        scale.makeScale(s.x, s.y, s.z);
        // The linear part is rebuilt as r * diag(s) * transpose(r) * u, with u of determinant 1.
        // Because det(r) enters squared, the mirror sample must come back with a negative product
        // of its scale factors.
        KrTransform rebuilt = r * scale * r.transpose() * u;
        rebuilt.setTranslation(t.x, t.y, t.z);
        EXPECT_TRUE(rebuilt.equals(m, 1e-4f));
        EXPECT_NEAR(1.0f, u.det3(), 1e-4f);
    }
}

struct EulerCase {
    KrVector3 in;
    KrVector3 out;
};

TEST(KrTransform, EulerRoundTripModulo360)
{
    // Inputs that are negative or above 360 expect the same angle mod 360: -10 gives 350 and 370
    // gives 10.
    const EulerCase cases[] = {
        {{10, 20, 30}, {10, 20, 30}},  {{0, 0, 0}, {0, 0, 0}},         {{-10, 45, 270}, {350, 45, 270}},
        {{370, -30, 5}, {10, 330, 5}}, {{90, 10, 180}, {90, 10, 180}}, {{123, 80, 359}, {123, 80, 359}},
    };
    for (const EulerCase& c : cases) {
        KrTransform m;
        // A translation and a non-uniform scale are set as well, so getEuler has to ignore both.
        m.setTransform(KrVector3(1, 2, 3), c.in, KrVector3(2, 0.5f, 1));
        KrVector3 e;
        m.getEuler(e);
        for (int i = 0; i < 3; ++i) {
            // The difference is reduced mod 360 and then to the shorter way round, so 359.995
            // against 0 counts as 0.005.
            float d = std::fmod(std::fabs(e[i] - c.out[i]), 360.0f);
            EXPECT_LE(std::fmin(d, 360.0f - d), 1e-2f) << c.in << " gave " << e;
        }
    }
}

TEST(KrTransform, EulerAtGimbalLockStillRebuildsTheMatrix)
{
    KrTransform m;
    // A middle angle of 90 degrees is gimbal lock. getEuler then reports z as 0 and puts the
    // combined turn in x, so only the rebuilt matrix is compared with the input, not the angles.
    m.setTransform(krZeroVector3, KrVector3(30, 90, 20), KrVector3(1, 1, 1));
    KrVector3 e;
    m.getEuler(e);
    EXPECT_NEAR(90.0f, e.y, 0.01f);
    EXPECT_EQ(0.0f, e.z);
    KrTransform rebuilt;
    rebuilt.setTransform(krZeroVector3, e, KrVector3(1, 1, 1));
    EXPECT_TRUE(rebuilt.equals(m, 1e-3f)) << e;
}

TEST(KrTransform, EulerMatchesTheEnginesStaticZYXOrder)
{
    const KrVector3 angles[] = {{10, 20, 30}, {-45, 60, 120}, {90, 0, 0}, {0, 0, 90}, {200, 33, 7}};
    for (const KrVector3& a : angles) {
        KrTransform m;
        m.makeIdentity();
        m.rotateEuler(a.x, a.y, a.z);
        // Degrees become 16-bit engine units, 65536 per turn. Adding 720 keeps fmod's argument
        // non-negative for inputs down to -720, so -45 becomes 315 and then 57344. The mask wraps
        // a rounded 65536 to 0.
        auto units = [](float degrees) {
            return static_cast<vx_angle>(std::lround(std::fmod(degrees + 720.0f, 360.0f) * 65536.0 / 360.0) & 0xffff);
        };
        // The engine struct takes the angles z first, then y, then x, tagged as static ZYX order.
        vx_euler e = {units(a.z), units(a.y), units(a.x), VX_EULER_ZYX_S};
        vx_matrix34 vm;
        VxEulerToMatrix34(&vm, &e);
        EXPECT_TRUE(krVxToTransform(vm).equals(m, 1e-3f)) << a;
    }
}

TEST(KrTransform, RotateEulerOfZeroLeavesTheMatrix)
{
    KrTransform m = kSamples[3];
    m.rotateEuler(0, 0, 0);
    // Zero angles must not change a single bit of the matrix.
    EXPECT_TRUE(bitEqual(kSamples[3], m));
}

TEST(KrTransform, SetScaleKeepsTranslationAndOrientation)
{
    KrTransform m;
    m.setTransform(KrVector3(4, -5, 6), KrVector3(15, 25, 35), KrVector3(1, 3, 0.5f));
    KrVector3 eBefore;
    m.getEuler(eBefore);
    // setScale replaces the scale while the translation and Euler angles stay as they were.
    m.setScale(2, 2, 2);
    KrVector3 t, s, eAfter;
    m.getTranslation(t);
    m.getScale(s);
    m.getEuler(eAfter);
    EXPECT_EQ(KrVector3(4, -5, 6), t);
    EXPECT_LE((s - KrVector3(2, 2, 2)).length(), 1e-5f);
    EXPECT_LE((eAfter - eBefore).length(), 1e-2f);
}

TEST(KrTransform, SetEulerAndSetRotationKeepTranslationAndScale)
{
    KrTransform m;
    m.setTransform(KrVector3(1, 2, 3), KrVector3(0, 0, 0), KrVector3(2, 3, 4));
    m.setEuler(0, 90, 0);
    KrVector3 t, s, e;
    m.getTranslation(t);
    m.getScale(s);
    m.getEuler(e);
    EXPECT_EQ(KrVector3(1, 2, 3), t);
    EXPECT_LE((s - KrVector3(2, 3, 4)).length(), 1e-5f);
    EXPECT_NEAR(90.0f, e.y, 1e-2f);

    KrRotation q;
    q.setValue(KrVector3(0, 1, 0), 0.5f);
    m.setRotation(q);
    m.getTranslation(t);
    m.getScale(s);
    EXPECT_EQ(KrVector3(1, 2, 3), t);
    EXPECT_LE((s - KrVector3(2, 3, 4)).length(), 1e-5f);
    KrTransform unscaled = m;
    // Dividing the rows by the scales 2, 3 and 4 leaves a pure rotation for getRotation.
    ScaleMatrixAxes(unscaled.m, 0.5f, 1.0f / 3.0f, 0.25f);
    KrRotation back;
    unscaled.getRotation(back);
    // q and -q describe the same rotation, so either sign is accepted.
    EXPECT_TRUE(back.equals(q, 1e-8f) || back.equals(KrRotation(-q.x, -q.y, -q.z, -q.w), 1e-8f));
}

TEST(KrTransform, ScaleHelpers)
{
    KrTransform m;
    m.makeScale(1, 2, 3);
    KrVector3 s;
    m.getScale(s);
    EXPECT_EQ(KrVector3(1, 2, 3), s);
    m.makeScale(4);
    EXPECT_EQ(4.0f, m[2][2]);
    float raw[4][3] = {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {5, 5, 5}};
    // Each of the first three rows is multiplied by its own factor, and the translation row, here
    // 5, is left untouched.
    ScaleMatrixAxes(raw, 2, 3, 4);
    EXPECT_EQ(2.0f, raw[0][1]);
    EXPECT_EQ(3.0f, raw[1][2]);
    EXPECT_EQ(4.0f, raw[2][0]);
    EXPECT_EQ(5.0f, raw[3][0]);
}

TEST(KrTransform, FullBuildAndDecompositionRoundTrip)
{
    KrRotation r, so;
    r.setValue(KrVector3(1, 2, 0.5f), 0.7f);
    so.setValue(KrVector3(0, 0, 1), 0.4f);
    const KrVector3 centres[] = {krZeroVector3, KrVector3(1, -1, 2)};
    for (const KrVector3& c : centres) {
        KrTransform m;
        m.setTransform(KrVector3(3, 4, 5), r, KrVector3(1, 2, 3), so, c);
        // The point c - c maps like the origin of the centred frame.
        KrVector3 t, s;
        KrRotation r2, so2;
        // Decomposing about the same centre must give factors that rebuild the matrix, with r
        // returned up to sign.
        m.getTransform(t, r2, s, so2, c);
        KrTransform rebuilt;
        rebuilt.setTransform(t, r2, s, so2, c);
        EXPECT_TRUE(rebuilt.equals(m, 1e-4f));
        EXPECT_TRUE(r2.equals(r, 1e-8f) || r2.equals(KrRotation(-r.x, -r.y, -r.z, -r.w), 1e-8f)) << r2;
    }
    // Without scale the result is the rotation then the translation.
    KrTransform plain;
    plain.setTransform(KrVector3(1, 0, 0), r, KrVector3(1, 1, 1));
    KrTransform expected;
    expected.setRotate(r);
    expected.translate(1, 0, 0);
    EXPECT_TRUE(plain.equals(expected, 1e-6f));
}

TEST(KrTransform, ConstructionAndCopies)
{
    const float flat[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    // The 12 floats are read row by row, in the same order as the 12-argument constructor.
    KrTransform a(flat);
    EXPECT_EQ(KrTransform(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12), a);
    const float m4[4][4] = {{1, 2, 3, 0}, {4, 5, 6, 0}, {7, 8, 9, 0}, {10, 11, 12, 1}};
    // The 4x4 constructor drops the fourth column.
    EXPECT_EQ(a, KrTransform(m4));
    float out[12];
    a.getValue(out);
    EXPECT_EQ(0, std::memcmp(flat, out, sizeof out));
    _KrTrans raw;
    std::memcpy(raw.m, flat, sizeof raw.m);
    KrTransform b;
    b = raw;
    EXPECT_EQ(a, b);
    EXPECT_EQ(10.0f, b[3][0]);
    EXPECT_FALSE(a.isIdentity());
    EXPECT_TRUE(KrTransform(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0).isZero());
    EXPECT_FLOAT_EQ(0.0f, a.det3());
    KrTransform tr = a.transpose();
    // transpose swaps the 3x3 part and returns a zero translation.
    EXPECT_EQ(KrTransform(1, 4, 7, 2, 5, 8, 3, 6, 9, 0, 0, 0), tr);
    KrTransform moved = a;
    // A translation off by 0.01 fails at tolerance 0.001 even though its square, 0.0001, is below
    // that. Unlike the vector equals, this tolerance is therefore not compared with a squared
    // distance.
    moved.translate(0, 0, 0.01f);
    EXPECT_FALSE(a.equals(moved, 0.001f));
    EXPECT_TRUE(a.equals(moved, 0.02f));
    EXPECT_NE(a, moved);

    vx_matrix34 vm;
    krTransformToVx(vm, a);
    EXPECT_EQ(a, krVxToTransform(vm));
}

}  // namespace
