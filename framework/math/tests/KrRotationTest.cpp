#include "framework/math/KrRotation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

#include "engine/math/VxQuat.h"
#include "framework/math/KrTransform.h"

namespace {

constexpr float kPi = 3.14159265f;

::testing::AssertionResult near(const KrVector3& expected, const KrVector3& actual, float tol = 1e-5f)
{
    if ((expected - actual).length() <= tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected " << expected << " got " << actual;
}

// q and -q are the same rotation.
::testing::AssertionResult sameRotation(const KrRotation& a, const KrRotation& b, float tol = 1e-5f)
{
    KrRotation nb = b;
    nb.x = -b.x;
    nb.y = -b.y;
    nb.z = -b.z;
    nb.w = -b.w;
    if (a.equals(b, tol) || a.equals(nb, tol)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << a << " vs " << b;
}

KrRotation axisAngle(KrVector3 axis, float radians)
{
    KrRotation q;
    q.setValue(axis, radians);
    return q;
}

// Rotations that reach every branch of the matrix-to-rotation conversion.
const KrRotation kRotations[] = {
    KrRotation::identity(),
    axisAngle({1, 0, 0}, kPi),  // half turns: the largest diagonal is x, y or z
    axisAngle({0, 1, 0}, kPi),
    axisAngle({0, 0, 1}, kPi),
    axisAngle({0, 1, 0}, 0.3f),
    axisAngle({1, 2, 3}, 2.0f),
    axisAngle({-1, 0.5f, 0.25f}, -2.8f),
    axisAngle({0.2f, -1, 0.1f}, 3.0f),
    KrRotation(0.1f, 0.7f, -0.3f, 0.2f),
};

TEST(KrRotation, SetValueNormalises)
{
    KrRotation q(0, 0, 0, 2);
    EXPECT_EQ(KrRotation::identity(), q);
    const float raw[4] = {1, 1, 1, 1};
    q.setValue(raw);
    EXPECT_FLOAT_EQ(0.5f, q.x);
    EXPECT_FLOAT_EQ(0.5f, q.w);
}

TEST(KrRotation, ZeroAxisIsNotRenormalised)
{
    KrRotation q;
    q.setValue(KrVector3(0, 0, 0), 1.0f);
    EXPECT_EQ(0.0f, q.x);
    EXPECT_EQ(0.0f, q.y);
    EXPECT_EQ(0.0f, q.z);
    EXPECT_FLOAT_EQ(std::cos(0.5f), q.w);
}

// A rotation read from outside: four zeros and numbers that are not finite
// are refused (out untouched); a unit quaternion is taken bit for bit, as
// a save wrote it; any other is normalised.
TEST(KrRotation, FromOutsideRefusesZeroAndNonFiniteAndKeepsUnitQuaternionsAsTheyStand)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float q[4];
        bool taken;
        float out[4];
    };
    // One ulp off unit length, as a normalised float quaternion may be.
    const float c = 0.70710677f, c1 = std::nextafter(c, 1.0f);
    const Case cases[] = {
        {{0, 0, 0, 0}, false, {9, 9, 9, 9}},     {{-0.0f, 0, 0, -0.0f}, false, {9, 9, 9, 9}},
        {{0, nan, 0, 1}, false, {9, 9, 9, 9}},   {{inf, 0, 0, 1}, false, {9, 9, 9, 9}},
        {{0, 0, -inf, 0}, false, {9, 9, 9, 9}},  {{0, 0, 0, 1}, true, {0, 0, 0, 1}},
        {{0, c, 0, c1}, true, {0, c, 0, c1}},    {{0.1f, 0.2f, 0.3f, 0.9273618f}, true, {0.1f, 0.2f, 0.3f, 0.9273618f}},
        {{0, 0, 0, 2}, true, {0, 0, 0, 1}},      {{0, 3, 0, -4}, true, {0, 0.6f, 0, -0.8f}},
        {{1e-30f, 0, 0, 0}, true, {1, 0, 0, 0}}, {{3e38f, 0, 0, 3e38f}, true, {c, 0, 0, c}},
    };
    for (const Case& t : cases) {
        KrRotation out;
        out.x = out.y = out.z = out.w = 9.0f;
        EXPECT_EQ(krRotationFromOutside(t.q[0], t.q[1], t.q[2], t.q[3], out), t.taken)
            << t.q[0] << ' ' << t.q[1] << ' ' << t.q[2] << ' ' << t.q[3];
        EXPECT_FLOAT_EQ(out.x, t.out[0]) << t.q[0] << ' ' << t.q[1] << ' ' << t.q[2] << ' ' << t.q[3];
        EXPECT_FLOAT_EQ(out.y, t.out[1]);
        EXPECT_FLOAT_EQ(out.z, t.out[2]);
        EXPECT_FLOAT_EQ(out.w, t.out[3]);
    }
    // Bit for bit: what was written reads back the very same.
    KrRotation out;
    ASSERT_TRUE(krRotationFromOutside(0.0f, c, 0.0f, c1, out));
    EXPECT_EQ(out.w, c1);
    EXPECT_EQ(out.y, c);
}

TEST(KrRotation, AxisAngleOut)
{
    KrVector3 axis;
    float angle = 5;
    KrRotation::identity().getValue(axis, angle);
    EXPECT_EQ(KrVector3(0, 0, 1), axis);
    EXPECT_EQ(0.0f, angle);
    axisAngle({0, 2, 0}, 1.5f).getValue(axis, angle);
    EXPECT_TRUE(near({0, 1, 0}, axis));
    EXPECT_NEAR(1.5f, angle, 1e-5f);
}

TEST(KrRotation, FromToVectors)
{
    KrRotation q;
    q.setValue(KrVector3(0, 2, 0), KrVector3(0, 5, 0));
    EXPECT_EQ(KrRotation::identity(), q);
    q.setValue(KrVector3(1, 0, 0), KrVector3(-1, 0, 0));
    EXPECT_TRUE(sameRotation(KrRotation(0, 0, 1, 0), q));  // x crossed with (0, 1, 0)
    q.setValue(KrVector3(0, 0, 3), KrVector3(0, 0, -1));
    EXPECT_EQ(0.0f, q.w);
    KrVector3 out;
    q.rotateVector(KrVector3(0, 0, 1), out);
    EXPECT_TRUE(near({0, 0, -1}, out));

    const KrVector3 pairs[][2] = {{{1, 0, 0}, {0, 1, 0}}, {{1, 2, 3}, {-3, 0.5f, 2}}, {{0, -1, 0}, {1, 1, 1}}};
    for (const auto& p : pairs) {
        q.setValue(p[0], p[1]);
        q.rotateVector(p[0] * (1.0f / p[0].length()), out);
        EXPECT_TRUE(near(p[1] * (1.0f / p[1].length()), out));
    }
}

TEST(KrRotation, HalfTurnAboutYReversesX)
{
    KrVector3 out;
    axisAngle({0, 1, 0}, kPi).rotateVector(KrVector3(1, 0, 0), out);
    EXPECT_TRUE(near({-1, 0, 0}, out));
}

TEST(KrRotation, ProductAppliesTheLeftOperandFirst)
{
    for (const KrRotation& a : kRotations) {
        for (const KrRotation& b : kRotations) {
            const KrVector3 v(0.3f, -1.2f, 2.0f);
            KrVector3 viaA, viaBoth, direct;
            a.rotateVector(v, viaA);
            b.rotateVector(viaA, viaBoth);
            (a * b).rotateVector(v, direct);
            EXPECT_TRUE(near(viaBoth, direct, 1e-4f));
            KrRotation m = a;
            m.multLeft(b);
            EXPECT_TRUE(sameRotation(a * b, m));
            // The transform of the product is the product of the transforms.
            KrTransform ma, mb, mab;
            a.getValue(ma);
            b.getValue(mb);
            (a * b).getValue(mab);
            EXPECT_TRUE(mab.equals(ma * mb, 1e-5f));
        }
    }
}

// A rotation with exactly these components, not normalised.
KrRotation raw(float x, float y, float z, float w)
{
    KrRotation q;
    q.x = x;
    q.y = y;
    q.z = z;
    q.w = w;
    return q;
}

// On the unit quaternions i, j and k the products are exact: a * b is the
// Hamilton product b a (so i * j is j i = -k), multLeft(b) gives the same,
// and both normalise what they make.
TEST(KrRotation, ProductIsTheHamiltonProductWithTheRightOperandFirst)
{
    const KrRotation i = raw(1, 0, 0, 0), j = raw(0, 1, 0, 0), k = raw(0, 0, 1, 0);
    const struct {
        KrRotation a, b, product;
    } cases[] = {
        {i, j, raw(0, 0, -1, 0)}, {j, i, raw(0, 0, 1, 0)},  {j, k, raw(-1, 0, 0, 0)},
        {k, i, raw(0, -1, 0, 0)}, {i, i, raw(0, 0, 0, -1)}, {raw(0, 0, 0, 2), j, j},  // a scalar 2 times j, normalised
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.product, c.a * c.b) << c.a << " * " << c.b;
        KrRotation m = c.a;
        m.multLeft(c.b);
        EXPECT_EQ(c.product, m) << c.a << " multLeft " << c.b;
    }
}

// The inverse is the conjugate over the squared norm, so a rotation that
// is not of unit length inverts to the reciprocal's length.
TEST(KrRotation, InvertIsTheConjugateOverTheSquaredNorm)
{
    const struct {
        KrRotation q, inverse;
    } cases[] = {
        {raw(0, 0, 2, 0), raw(0, 0, -0.5f, 0)},
        {raw(1, 1, 1, 1), raw(-0.25f, -0.25f, -0.25f, 0.25f)},
        {raw(0, 0.6f, 0, 0.8f), raw(0, -0.6f, 0, 0.8f)},
    };
    for (const auto& c : cases) {
        KrRotation q = c.q;
        q.invert();
        EXPECT_TRUE(q.equals(c.inverse, 1e-12f)) << c.q << " inverts to " << q;
    }
}

TEST(KrRotation, MatrixRoundTrip)
{
    for (const KrRotation& q : kRotations) {
        KrTransform m;
        q.getValue(m);
        EXPECT_EQ(0.0f, m[3][0]);
        EXPECT_TRUE(sameRotation(q, KrRotation(m))) << q;
        KrRotation viaTransform;
        m.getRotation(viaTransform);
        EXPECT_TRUE(sameRotation(q, viaTransform));
    }
    KrTransform zero(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(KrRotation::identity(), KrRotation(zero));
}

TEST(KrRotation, EngineRoundTrip)
{
    for (const KrRotation& q : kRotations) {
        vx_quat vq;
        krRotationToVx(vq, q);
        EXPECT_EQ(q, krVxToRotation(vq));

        // Both sides agree on the matrix of a rotation...
        vx_matrix34 vm;
        VxQuatToMatrix34(&vm, &vq);
        KrTransform m;
        q.getValue(m);
        EXPECT_TRUE(krVxToTransform(vm).equals(m, 1e-5f)) << q;
        // ...and on the rotation of a matrix.
        vx_matrix34 fromKr;
        krTransformToVx(fromKr, m);
        vx_quat back;
        VxMatrix34ToQuat(&back, &fromKr);
        EXPECT_TRUE(sameRotation(q, krVxToRotation(back))) << q;
    }
}

TEST(KrRotation, InvertUndoes)
{
    for (const KrRotation& q : kRotations) {
        KrRotation inv = q;
        inv.invert();
        EXPECT_TRUE(sameRotation(KrRotation::identity(), q * inv));
    }
}

TEST(KrRotation, ScaleAngle)
{
    KrRotation q = axisAngle({0, 1, 0}, 1.0f);
    q.scaleAngle(0.5f);
    EXPECT_TRUE(sameRotation(axisAngle({0, 1, 0}, 0.5f), q));
}

TEST(KrRotation, Slerp)
{
    const KrRotation a = axisAngle({0, 0, 1}, 0.2f);
    const KrRotation b = axisAngle({0, 0, 1}, 1.4f);
    EXPECT_TRUE(KrRotation::slerp(a, b, 0).equals(a, 1e-10f));
    EXPECT_TRUE(sameRotation(b, KrRotation::slerp(a, b, 1)));
    EXPECT_TRUE(sameRotation(axisAngle({0, 0, 1}, 0.8f), KrRotation::slerp(a, b, 0.5f)));
    // Equal rotations fall back to linear weights.
    EXPECT_EQ(a, KrRotation::slerp(a, a, 0.25f));
    // The shorter arc: -b gives the same path.
    KrRotation nb(-b.x, -b.y, -b.z, -b.w);
    EXPECT_TRUE(sameRotation(KrRotation::slerp(a, b, 0.5f), KrRotation::slerp(a, nb, 0.5f)));
}

TEST(KrRotation, StreamRoundTrip)
{
    std::ostringstream out;
    out << KrRotation::identity();
    EXPECT_EQ("0 0 0 1", out.str());
    std::istringstream in("0.5 -0.5 0.5 0.5");
    KrRotation q = KrRotation::identity();
    in >> q;
    EXPECT_EQ(0.5f, q.x);
    EXPECT_EQ(-0.5f, q.y);
    EXPECT_EQ(0.5f, q.w);
}

TEST(KrRotation, FromAxesMapsTheLocalAxesOntoTheGivenOnes)
{
    for (const KrRotation& q : kRotations) {
        KrVector3 side, up, forward;
        q.rotateVector(krSideAxis, side);
        q.rotateVector(krUpAxis, up);
        q.rotateVector(krForwardAxis, forward);
        KrRotation r = krRotationFromAxes(up, side, forward);
        EXPECT_TRUE(sameRotation(q, r, 1e-4f)) << q;
        KrVector3 out;
        r.rotateVector(krForwardAxis, out);
        EXPECT_TRUE(near(forward, out, 1e-4f));
        r.rotateVector(krSideAxis, out);
        EXPECT_TRUE(near(side, out, 1e-4f));
    }
    EXPECT_EQ(KrRotation::identity(), krRotationFromAxes(krZeroVector3, krZeroVector3, krZeroVector3));
}

}  // namespace
