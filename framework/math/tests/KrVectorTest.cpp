/*
 * Unit tests for the KrVector types and the KrScalar helpers. They cover normalisation and its
 * approximate form, closest axis, tolerance comparison, products, angle units, stream format,
 * conversion to the engine's vx_vector3 and random vectors. Table-driven cases print the failing
 * vector through operator<<.
 */
#include "framework/math/KrVector.h"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/CRuntime.h"

namespace {

struct NormalizeCase {
    KrVector3 in;
    KrScalar length;
    KrVector3 out;
};

TEST(KrVector3, Normalize)
{
    // normalize returns the old length, and a zero vector stays zero with length 0.
    const NormalizeCase cases[] = {
        {{0, 0, 0}, 0.0f, {0, 0, 0}},
        {{3, 4, 0}, 5.0f, {0.6f, 0.8f, 0}},
        {{0, 0, -2}, 2.0f, {0, 0, -1}},
        // The squares vanish in float: the vector is cleared.
        {{1e-30f, 0, 0}, 0.0f, {0, 0, 0}},
    };
    for (const NormalizeCase& c : cases) {
        KrVector3 v = c.in;
        EXPECT_FLOAT_EQ(c.length, v.normalize());
        EXPECT_TRUE(v.equals(c.out, 1e-12f)) << v;
    }
}

TEST(KrVector2And4, NormalizeLikeThreeComponents)
{
    KrVector2 v2(3, 4);
    EXPECT_FLOAT_EQ(5.0f, v2.normalize());
    EXPECT_TRUE(v2.equals({0.6f, 0.8f}, 1e-12f));
    KrVector2 z2 = krZeroVector2;
    EXPECT_EQ(0.0f, z2.normalize());
    EXPECT_TRUE(z2.isZero());
    KrVector4 v4(0, 0, 3, 4);
    EXPECT_FLOAT_EQ(5.0f, v4.normalize());
    EXPECT_TRUE(v4.equals({0, 0, 0.6f, 0.8f}, 1e-12f));
    KrVector4 z4 = krZeroVector4;
    EXPECT_EQ(0.0f, z4.normalize());
    EXPECT_TRUE(z4.isZero());
}

TEST(KrVector3, ApproxLength)
{
    const struct {
        KrVector3 v;
        KrScalar expected;
    } cases[] = {
        {{1, 0, 0}, 0.9375f}, {{1, 1, 1}, 1.6875f}, {{0, 0, -2}, 1.875f}, {{-4, 2, 1}, 4.875f},
        {{1, 2, 4}, 4.875f},  {{2, 4, 1}, 4.875f},  {{0, 0, 0}, 0.0f},
    };
    // The expected values depend on neither the order nor the signs of the components: (-4, 2, 1),
    // (1, 2, 4) and (2, 4, 1) all give 4.875. A unit axis is estimated as 0.9375, below its true
    // length.
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(c.expected, c.v.approxLength()) << c.v;
    KrVector3 v(1, 0, 0);
    // approxNormalize divides by the estimate, so (1, 0, 0) grows to 1/0.9375, about 1.067, and
    // the estimate is returned.
    EXPECT_FLOAT_EQ(0.9375f, v.approxNormalize());
    EXPECT_FLOAT_EQ(1.0f / 0.9375f, v.x);
    KrVector3 zero = krZeroVector3;
    EXPECT_EQ(0.0f, zero.approxNormalize());
    EXPECT_TRUE(zero.isZero());
}

TEST(KrVector3, ClosestAxis)
{
    const struct {
        KrVector3 v;
        KrVector3 axis;
    } cases[] = {
        {{1, 1, 0}, {1, 0, 0}},      {{0, -2, 1}, {0, -1, 0}}, {{0, 0, 0}, {1, 0, 0}},   {{-3, 1, 2}, {-1, 0, 0}},
        {{0.1f, 0, -5}, {0, 0, -1}}, {{0, 1, 1}, {0, 1, 0}},   {{-1, 0, 1}, {-1, 0, 0}},
    };
    // The signed unit axis of the largest-magnitude component is returned. Ties go to the earlier
    // component, so (1, 1, 0) gives x and (0, 1, 1) gives y, and the zero vector gives +x.
    for (const auto& c : cases)
        EXPECT_EQ(c.axis, c.v.getClosestAxis()) << c.v;
}

TEST(KrVector3, EqualsComparesTheSquaredDistance)
{
    // Binary-exact values, so that the boundary itself is tested.
    const KrVector3 origin(0, 0, 0);
    EXPECT_TRUE(KrVector3(0.125f, 0, 0).equals(origin, 0.015625f));  // exactly at the tolerance
    EXPECT_FALSE(KrVector3(0.126f, 0, 0).equals(origin, 0.015625f));
    EXPECT_TRUE(KrVector3(0.5f, 0, 0).equals(origin, 0.3f));  // the distance is above 0.3, its square is not
    EXPECT_TRUE(KrVector2(0.5f, 0).equals({0, 0}, 0.25f));
    EXPECT_FALSE(KrVector4(0, 0, 0, 0.5f).equals({0, 0, 0, 0}, 0.2f));
}

TEST(KrVector3, SetLength)
{
    KrVector3 zero = krZeroVector3;
    // setLength leaves a zero vector zero. (0, 3, 4), of length 5, scaled to 10 gives (0, 6, 8).
    zero.setLength(2);
    EXPECT_TRUE(zero.isZero());
    KrVector3 v(0, 3, 4);
    v.setLength(10);
    EXPECT_TRUE(v.equals({0, 6, 8}, 1e-10f)) << v;
}

TEST(KrVector3, ProductsAndHelpers)
{
    KrVector3 a(1, 2, 3), b(-2, 0.5f, 4);
    EXPECT_FLOAT_EQ(1 * -2 + 2 * 0.5f + 3 * 4, a.dot(b));
    EXPECT_EQ(KrVector3(2 * 4 - 3 * 0.5f, 3 * -2 - 1 * 4, 1 * 0.5f - 2 * -2), a.cross(b));
    EXPECT_EQ(krForwardAxis, krUpAxis.cross(krSideAxis));  // right-handed: side x up is -forward
    EXPECT_EQ(KrVector3(2, 4, 6), a * 2.0f);
    EXPECT_EQ(KrVector3(2, 4, 6), 2.0f * a);
    EXPECT_EQ(KrVector3(-1, -2, -3), -a);
    KrVector3 c = a;
    c /= 2.0f;
    EXPECT_EQ(KrVector3(0.5f, 1, 1.5f), c);
    c += a;
    c -= KrVector3(0.5f, 1, 1.5f);
    EXPECT_EQ(a, c);
    // At 0.5 interpolate gives the midpoint, for example (3 + 4) / 2 = 3.5 for z, and at 0 it
    // gives a.
    EXPECT_EQ(KrVector3(-0.5f, 1.25f, 3.5f), KrVector3::interpolate(0.5f, a, b));
    EXPECT_EQ(a, KrVector3::interpolate(0.0f, a, b));
    EXPECT_EQ(KrVector3(-1, 2.5f, 7), a + b);
    EXPECT_EQ(KrVector3(3, 1.5f, -1), a - b);
    KrVector3 w;
    // The weights combine the three points: 0.5*(4,0,0) + 0.25*(0,4,0) + 0.25*(0,0,8) = (2,1,2).
    w.setValue(KrVector3(0.5f, 0.25f, 0.25f), KrVector3(4, 0, 0), KrVector3(0, 4, 0), KrVector3(0, 0, 8));
    EXPECT_EQ(KrVector3(2, 1, 2), w);
    KrVector3 v(3, 4, 5);
    RemoveComponentAlong(v, krUpAxis);
    EXPECT_EQ(KrVector3(3, 0, 5), v);
    KrScalar lo = 0, hi = 0;
    v.getUnitRange(lo, hi);
    EXPECT_EQ(1.0f, lo);
    EXPECT_EQ(1.0f, hi);
    KrVector4 h(2, 4, 6, 2);
    KrVector3 real;
    // getReal divides x, y and z by w: (2, 4, 6) / 2.
    h.getReal(real);
    EXPECT_EQ(KrVector3(1, 2, 3), real);
    EXPECT_EQ(2.0f, a[1]);
    a[2] = 9;
    EXPECT_EQ(9.0f, a.z);
}

TEST(KrScalar, AnglesAreInTurns)
{
    // Angles are in turns: 0.25 turn is 90 degrees, and a full turn is 2π radians, 6.2831855 in
    // float.
    EXPECT_NEAR(0.0f, krCos(0.25f), 1e-6f);
    EXPECT_NEAR(1.0f, krSin(0.25f), 1e-6f);
    EXPECT_FLOAT_EQ(0.25f, krAtan2(1, 0));
    EXPECT_FLOAT_EQ(0.5f, krAcos(-1));
    EXPECT_FLOAT_EQ(-0.25f, krAsin(-1));
    EXPECT_EQ(0.0f, krAcos(1.0000001f));  // rounding noise past 1 does not give NaN
    EXPECT_FLOAT_EQ(6.2831855f, krAngleToRadians(1));
    EXPECT_FLOAT_EQ(0.15915494f, krRadiansToAngle(1));
    EXPECT_FLOAT_EQ(0.25f, krDegreesToAngle(90));
    EXPECT_FLOAT_EQ(90.0f, krAngleToDegrees(0.25f));
    KrScalar a = 9;
    // krDivEq divides in place and returns the new value. krMulDiv(2, 3, 2) is 2*3/2.
    EXPECT_EQ(3.0f, krDivEq(a, 3));
    EXPECT_EQ(3.0f, a);
    EXPECT_EQ(2.0f, krAbs(-2.0f));
    EXPECT_EQ(6.0f, krMul3(1, 2, 3));
    EXPECT_EQ(3.0f, krMulDiv(2, 3, 2));
    EXPECT_FLOAT_EQ(0.5f, krInvSqrt(4));
}

TEST(KrVector3, StreamsWriteBlankSeparatedNumbersAndReadThemBack)
{
    std::ostringstream out;
    // Components are separated by single blanks in the default stream format, and the text reads
    // back to the same vector.
    out << KrVector3(1, 2.5f, -3);
    EXPECT_EQ("1 2.5 -3", out.str());
    std::istringstream in(out.str());
    KrVector3 v(0, 0, 0);
    in >> v;
    EXPECT_EQ(KrVector3(1, 2.5f, -3), v);
}

TEST(KrVector3, EngineVectorRoundTrip)
{
    const KrVector3 values[] = {{1, 2.5f, -3}, {0, -0.0f, 1e-3f}, {123456.75f, -7, 0.1f}};
    for (const KrVector3& v : values) {
        vx_vector3 bv;
        krVector3ToVx(bv, v);
        EXPECT_EQ(v.x, bv.v[0]);
        EXPECT_EQ(v.y, bv.v[1]);
        EXPECT_EQ(v.z, bv.v[2]);
        EXPECT_EQ(v, krVxToVector3(bv));
        EXPECT_FLOAT_EQ(v.length(), VxVector3Length(&bv));
    }
}

TEST(KrRandom, VectorDrawsZThenYThenX)
{
    // Re-seeding with the same value replays the rand() sequence, so the first three draws predict
    // the vector.
    crt::srand(77);
    int r[3];
    for (int& i : r)
        i = crt::rand();
    crt::srand(77);
    KrVector3 v;
    krRandomVector(v, 2.0f);
    // The components take the draws in z, y, x order, each mapped from 0..32767 onto -2..2 as -2 +
    // r/32767*4.
    EXPECT_FLOAT_EQ(static_cast<float>(-2.0 + r[0] / 32767.0 * 4.0), v.z);
    EXPECT_FLOAT_EQ(static_cast<float>(-2.0 + r[1] / 32767.0 * 4.0), v.y);
    EXPECT_FLOAT_EQ(static_cast<float>(-2.0 + r[2] / 32767.0 * 4.0), v.x);
    for (int i = 0; i < 100; ++i) {
        // krRandomRange stays within its closed bounds.
        KrScalar s = krRandomRange(-1, 3);
        EXPECT_GE(s, -1.0f);
        EXPECT_LE(s, 3.0f);
    }
}

}  // namespace
