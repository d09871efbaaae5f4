/*
 * Table tests for the free steering helpers, run on a SimpleMass at the identity orientation so
 * local forward is world -z. They cover length truncation, the strict reach test, low-speed
 * reshaping of a force, turn limiting, the forward cone test and the reach-ahead test.
 */
#include "framework/steer/KrSteerUtil.h"

#include <gtest/gtest.h>

#include "framework/steer/tests/KrMotionTestSupport.h"

namespace {

using krtest::near3;

TEST(KrSteerUtilTest, TruncateLength)
{
    struct Case {
        KrVector3 v;
        KrScalar max;
        KrVector3 want;
    } cases[] = {
        {{3, 4, 0}, 1, {0.6f, 0.8f, 0}},     {{3, 4, 0}, 5, {3, 4, 0}},  // exactly at the limit: unchanged
        {{0, 0, -2}, 0.25f, {0, 0, -0.25f}}, {{0.1f, 0, 0}, 0.25f, {0.1f, 0, 0}}, {{0, 0, 0}, 0, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        KrVector3 v = c.v;
        krTruncateLength(v, c.max);
        EXPECT_TRUE(near3(v, c.want)) << c.v << " limited to " << c.max;
    }
    // Checked exactly as well, so a vector already at the limit must come back untouched, not
    // rescaled with rounding.
    KrVector3 atLimit(3, 4, 0);
    krTruncateLength(atLimit, 5);
    EXPECT_EQ(atLimit, KrVector3(3, 4, 0));
}

TEST(KrSteerUtilTest, WithinReach)
{
    struct Case {
        KrScalar r;
        KrVector3 a, b;
        bool want;
    } cases[] = {
        {1, {1, 0, 0}, {0, 0, 0}, false},  // exactly 1 apart along an axis
        {1, {0, 0, 0}, {0, -1, 0}, false},      {1, {0.99f, 0, 0}, {0, 0, 0}, true},
        {1, {0.8f, 0.8f, 0}, {0, 0, 0}, false},  // inside the cube, outside the sphere
        {1, {5.5f, 5, 5}, {5, 5, 5.5f}, true},  {0, {0, 0, 0}, {0, 0, 0}, false},
    };
    // Reach is a strict Euclidean test. Exactly 1 apart fails, (0.8, 0.8) is about 1.13 away and
    // fails, and radius 0 fails even for the same point.
    for (const Case& c : cases)
        EXPECT_EQ(krWithinReach(c.r, c.a, c.b), c.want) << c.a << " from " << c.b;
}

TEST(KrSteerUtilTest, LowSpeedSteering)
{
    KrVector3 position = krZeroVector3;
    KrRotation orientation = KrRotation::identity();
    SimpleMass m(&position, &orientation, 0);
    struct Case {
        const char* what;
        KrScalar speed, mass;
        KrVector3 force, want;
    } cases[] = {
        // maxSpeed 1 throughout, so the ratio is the speed.
        {"at rest a sideways force becomes a tenth of itself forward", 0, 1, {0.5f, 0, 0}, {0, 0, -0.05f}},
        {"the same for an up force of either sign", 0, 1, {0, -0.2f, 0}, {0, 0, -0.02f}},
        {"at rest a backward force is dropped", 0, 1, {0, 0, 0.5f}, {0, 0, 0}},
        {"at rest a forward force passes", 0, 1, {0, 0, -0.5f}, {0, 0, -0.5f}},
        {"half the low-speed limit: k = 0.25", 0.15f, 1, {0.4f, 0, -0.2f}, {0.1f, 0, -(0.04f + 0.09f)}},
        {"a brake is cut to stop the mass in one pass", 0.1f, 2, {0, 0, 0.5f}, {0, 0, 0.2f}},
        {"a brake weaker than the motion is kept", 0.1f, 1, {0, 0, 0.05f}, {0, 0, 0.05f}},
        {"at or above the low-speed limit nothing changes", 0.3f, 1, {0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The velocity runs along -z, the mass's forward, so a +z force is a brake. In the brake
        // case 0.5 is cut to 0.2, which over mass 2 is 0.1, the current speed.
        m.velocity = {0, 0, -c.speed};
        m.mass = c.mass;
        KrVector3 f = c.force;
        krLowSpeedSteering(m, 1.0f, f);
        EXPECT_TRUE(near3(f, c.want));
    }
}

TEST(KrSteerUtilTest, TurnLimitAndCones)
{
    // The mass sits at z = 10, so point arguments are taken relative to that position.
    KrVector3 position(0, 0, 10);
    KrRotation orientation = KrRotation::identity();
    SimpleMass m(&position, &orientation, 0);
    KrVector3 out;
    krTurnLimitSteering(m, {0, 0, -4}, out);  // straight ahead
    EXPECT_EQ(out, KrVector3(0, 0, -4));
    krTurnLimitSteering(m, {1, -2, -1}, out);  // more aside than ahead: brake, turn hard
    EXPECT_EQ(out, KrVector3(3, -6, 2));
    krTurnLimitSteering(m, {0, 0, 1}, out);  // straight behind
    EXPECT_EQ(out, KrVector3(0, 0, 1));
    krTurnLimitSteering(m, {1, 0, -5}, out);  // ahead in the cone: lateral still tripled
    EXPECT_EQ(out, KrVector3(3, 0, -5));
    // (2, 0, 9) is the offset (2, 0, -1) from the mass, more aside than ahead like the earlier
    // braking case.
    krTurnLimitSteeringToPoint(m, {2, 0, 9}, out);
    EXPECT_EQ(out, KrVector3(6, 0, 2));

    // The cone test works on the vector as given: (1, 1, -1.5) has about 1.41 sideways under its
    // 1.5 ahead, while (1, 0, -1) ties and fails.
    EXPECT_TRUE(krIsAheadInCone(m, {1, 1, -1.5f}));
    EXPECT_FALSE(krIsAheadInCone(m, {1, 0, -1}));
    EXPECT_FALSE(krIsAheadInCone(m, {0, 0, 0}));

    m.velocity = {0, 0, -1};
    EXPECT_TRUE(krCanReachAhead(m, {0, 0, 8}, 3));    // 2 ahead, 3 reachable
    EXPECT_FALSE(krCanReachAhead(m, {0, 0, 7}, 3));   // 3 ahead is not strictly less
    EXPECT_FALSE(krCanReachAhead(m, {3, 0, 8}, 3));   // outside the cone
    EXPECT_FALSE(krCanReachAhead(m, {0, 0, 11}, 3));  // behind
    EXPECT_FLOAT_EQ(krSpeed(m), 1.0f);
}

}  // namespace
