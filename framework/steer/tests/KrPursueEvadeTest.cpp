#include "framework/steer/KrPursueEvade.h"

#include <gtest/gtest.h>

#include "framework/steer/tests/KrMotionTestSupport.h"
#include "platform/CRuntime.h"

namespace {

using krtest::near3;
using krtest::TestVehicle;

// A seek answer carries a jitter of up to 1/128 of its estimated length on
// each axis.
::testing::AssertionResult jittered(const KrVector3& out, const KrVector3& want)
{
    return near3(out, want, want.approxLength() / 128.0f * 1.01f + 1e-6f);
}

KrVector3 scaledTo(KrVector3 v, KrScalar length)
{
    v.setLength(length);
    return v;
}

TEST(PursueEvadeTest, SeekAndFleeAPoint)
{
    TestVehicle me({1, 2, 3});
    PursueEvade pe(me.vehicle);
    EXPECT_EQ(pe.predictionGainForPursuit, 6.0f);
    EXPECT_EQ(pe.predictionGainForEvasion, 6.0f);
    KrVector3 out;
    // The own position at rest: exactly nothing, jitter included.
    KrVector3 here = me.position;
    pe.steeringForStaticPursuit(&here, &out);
    EXPECT_EQ(out, krZeroVector3);

    // Desired velocity 0.25 toward the point, less the velocity, times mass.
    me.vehicle.mass = 2.0f;
    me.vehicle.velocity = {0, 0.1f, 0};
    KrVector3 point(11, 2, 3);
    pe.steeringForStaticPursuit(&point, &out);
    EXPECT_TRUE(jittered(out, {0.5f, -0.2f, 0}));
    EXPECT_EQ(pe.target, point);
    // Close by, the desired velocity is the offset itself.
    KrVector3 close(1.1f, 2, 3);
    pe.steeringForStaticPursuit(&close, &out);
    EXPECT_TRUE(jittered(out, {0.2f, -0.2f, 0}));
    pe.steeringForStaticEvasion(&point, &out);
    EXPECT_TRUE(jittered(out, {-0.5f, 0.2f, 0}));
    EXPECT_EQ(pe.target, point);
}

TEST(PursueEvadeTest, InFrontAndAligned)
{
    struct Case {
        const char* what;
        KrVector3 me;
        KrScalar myYaw;
        bool want;
    } cases[] = {
        // The quarry sits at the origin facing -z.
        {"ahead, same heading", {0, 0, -4}, 0, true},
        {"ahead, slightly aside", {1.9f, 0, -4}, 0, true},
        {"ahead, too far aside", {2.1f, 0, -4}, 0, false},
        {"ahead, too high", {0, 2.1f, -4}, 0, false},
        {"behind", {0, 0, 4}, 0, false},
        {"ahead, facing back", {0, 0, -4}, 0.5f, false},
        {"ahead, turned by 30 degrees (cos 0.866)", {0, 0, -4}, 1.0f / 12, true},
        {"ahead, turned by 40 degrees (cos 0.766)", {0, 0, -4}, 1.0f / 9, false},
    };
    TestVehicle quarry;
    for (const Case& c : cases) {
        TestVehicle me(c.me, krtest::yaw(c.myYaw));
        EXPECT_EQ(krInFrontAndAligned(me.vehicle, quarry.vehicle), c.want) << c.what;
    }
}

TEST(PursueEvadeTest, DynamicPursuitAndEvasionPredictTheQuarry)
{
    TestVehicle me, quarry({0, 0, -4});
    quarry.vehicle.velocity = {0.1f, 0, 0};
    PursueEvade pe(me.vehicle);
    KrVector3 out;
    // The quarry is 4 away: approxLength 3.75, times 6 is 22.5 passes ahead.
    const KrVector3 predicted(2.25f, 0, -4);
    pe.steeringForDynamicPursuit(&quarry.vehicle, &out);
    EXPECT_TRUE(jittered(out, scaledTo(predicted, 0.25f)));
    EXPECT_EQ(pe.target, predicted);
    pe.steeringForDynamicEvasion(&quarry.vehicle, &out);
    EXPECT_TRUE(jittered(out, -scaledTo(predicted, 0.25f)));

    pe.predictionGainForEvasion = 2.0f;  // 7.5 passes ahead
    pe.steeringForDynamicEvasion(&quarry.vehicle, &out);
    EXPECT_EQ(pe.target, KrVector3(0.75f, 0, -4));
}

TEST(PursueEvadeTest, PursuitTakesTheShortcutOnlyInFrontAndAligned)
{
    // me is right ahead of the quarry and heads its way: pursue the quarry
    // where it is. Evasion never takes the shortcut.
    TestVehicle me, quarry({0, 0, 4});
    quarry.vehicle.velocity = {0, 0, -0.1f};
    PursueEvade pe(me.vehicle);
    KrVector3 out;
    pe.steeringForDynamicPursuit(&quarry.vehicle, &out);
    EXPECT_EQ(pe.target, quarry.position);
    pe.steeringForDynamicEvasion(&quarry.vehicle, &out);
    EXPECT_EQ(pe.target, KrVector3(0, 0, 4 - 0.1f * 3.75f * 6));
}

TEST(PursueEvadeTest, OffsetPursuit)
{
    TestVehicle me;
    me.vehicle.maxSpeed = 10.0f;  // so the seek answers are the offsets themselves
    PursueEvade pe(me.vehicle);
    KrVector3 out;
    {
        // Far away (not within twice the offset): plain dynamic pursuit.
        TestVehicle quarry({0, 0, -5});
        crt::srand(7);
        pe.steeringForOffsetPursuit(&quarry.vehicle, 2.0f, &out);
        KrVector3 plain;
        crt::srand(7);
        pe.steeringForDynamicPursuit(&quarry.vehicle, &plain);
        EXPECT_EQ(out, plain);
    }
    {
        // Close and behind: straight at the quarry, no seek.
        TestVehicle quarry({1, 0, 1});
        pe.steeringForOffsetPursuit(&quarry.vehicle, 2.0f, &out);
        EXPECT_EQ(out, KrVector3(1, 0, 1));
    }
    {
        // Close, ahead and 1 aside: the aim is 2 aside of the quarry, on
        // this side of it.
        TestVehicle quarry({1, 0, -3});
        pe.steeringForOffsetPursuit(&quarry.vehicle, 2.0f, &out);
        EXPECT_TRUE(near3(pe.target, {-1, 0, -3}));
        EXPECT_TRUE(jittered(out, {-1, 0, -3}));
    }
    {
        // Close and 3 aside: the aim comes 1 toward it.
        TestVehicle quarry({-3, 0, -1});
        pe.steeringForOffsetPursuit(&quarry.vehicle, 2.0f, &out);
        EXPECT_TRUE(near3(pe.target, {-1, 0, -1}));
    }
    {
        // Straight ahead there is no side: the aim is the quarry itself.
        TestVehicle quarry({0, 0, -3});
        pe.steeringForOffsetPursuit(&quarry.vehicle, 2.0f, &out);
        EXPECT_TRUE(near3(pe.target, {0, 0, -3}));
    }
}

TEST(PursueEvadeTest, GoToStopAt)
{
    TestVehicle me({2, 0, 0});
    me.vehicle.velocity = {0, 0.05f, 0};
    me.vehicle.mass = 3.0f;  // not part of the answer
    PursueEvade pe(me.vehicle);
    KrVector3 out;
    // 1 away with slowing distance 10: speed 0.1 toward it.
    KrVector3 point(3, 0, 0);
    pe.steeringForGoToStopAt(&point, 10.0f, &out);
    EXPECT_TRUE(near3(out, {0.1f, -0.05f, 0}, 1e-6f));
    // Far away the speed is maxSpeed along the estimated unit direction.
    KrVector3 far(102, 0, 0);
    pe.steeringForGoToStopAt(&far, 10.0f, &out);
    EXPECT_TRUE(near3(out, {0.25f / 0.9375f, -0.05f, 0}, 1e-6f));
}

}  // namespace
