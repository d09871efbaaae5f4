#include "framework/steer/KrPathFollow.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "framework/steer/KrPursueEvade.h"
#include "framework/steer/KrSteerUtil.h"
#include "framework/steer/tests/KrMotionTestSupport.h"

namespace {

using krtest::near3;
using krtest::TestVehicle;

const KrVector3 square[] = {{0, 0, 0}, {10, 0, 0}, {10, 0, -10}, {0, 0, -10}};

// A follower whose seek answers are the velocity changes themselves.
struct Rig {
    explicit Rig(KrVector3 at) : me(at) { me.vehicle.maxSpeed = 0.25f; }
    TestVehicle me;
    PursueEvade seeker{me.vehicle};
    PathFollow follow{&me.vehicle, &seeker};
};

TEST(PathFollowTest, ChoosesThePathPointByDirection)
{
    KrPath path(4, square, 4.0f, 1);
    struct Case {
        const char* what;
        KrVector3 at, velocity;
        int direction;
        KrVector3 target;
    } cases[] = {
        // 20 passes at 0.25 look 5 units along the path.
        {"forward from 3 along", {3, 0, 1}, {0, 0, 0}, 1, {8, 0, 0}},
        {"backward from 3 along reaches back to the first point", {3, 0, 1}, {0, 0, 0}, -1, {0, 0, 0}},
        {"forward round the corner", {8, 0, 0.5f}, {0, 0, 0}, 1, {10, 0, -3}},
        {"backward off the closing segment", {-0.5f, 0, -8}, {0, 0, 0}, -1, {3, 0, -10}},
        {"backward along the far side", {4, 0, -11}, {0, 0, 0}, -1, {9, 0, -10}},
        {"onto the path from where it will be", {5, 0, 6}, {0, 0, -0.05f}, 0, {5, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig(c.at);
        rig.me.vehicle.velocity = c.velocity;
        EXPECT_EQ(rig.follow.predictionTime, 20.0f);
        KrVector3 out;
        rig.follow.steeringForPathFollowing(&path, c.direction, &out);
        EXPECT_TRUE(near3(rig.seeker.target, c.target));
        KrVector3 desired = c.target - c.at;
        krTruncateLength(desired, 0.25f);
        KrVector3 want = desired - c.velocity;
        EXPECT_TRUE(near3(out, want, want.approxLength() / 128.0f * 1.01f + 1e-6f));
    }
}

TEST(PathFollowTest, KeepsItsVelocityWhenItWillBeOnThePath)
{
    KrPath path(4, square, 4.0f, 0);
    // In 20 passes it will be at (5, 0, 1.5), within 2 of the nearest point.
    Rig rig({5, 0, 3.5f});
    rig.me.vehicle.velocity = {0, 0, -0.1f};
    KrVector3 out;
    rig.follow.steeringForPathFollowing(&path, 0, &out);
    EXPECT_EQ(out, rig.me.vehicle.velocity);
    // A narrower path needs a correction.
    path.width = 2.0f;
    rig.follow.steeringForPathFollowing(&path, 0, &out);
    EXPECT_NE(out, rig.me.vehicle.velocity);
    EXPECT_TRUE(near3(rig.seeker.target, {5, 0, 0}));
}

TEST(PathFollowTest, APathOutOfSearchRangeLeavesTheVelocity)
{
    KrPath near(4, square, 4.0f, 1);
    KrPath far(4, square, 4.0f, 1);
    for (int i = 0; i < far.count; ++i)
        far.points[i].y = 20000.0f;
    KrPath empty;
    // Another follower's query leaves a point in the shared scratch first.
    Rig other({3, 0, 1});
    KrVector3 out;
    other.follow.steeringForPathFollowing(&near, 0, &out);

    // Far from that point: in 20 passes it will be at (-48, 0, 0).
    Rig rig({-50, 0, 0});
    rig.me.vehicle.velocity = {0.1f, 0, 0};
    for (KrPath* path : {&far, &empty}) {
        for (int direction : {0, 1, -1}) {
            if (path == &far && direction != 0) continue;  // distances along still find the first point
            out = krZeroVector3;
            rig.follow.steeringForPathFollowing(path, direction, &out);
            EXPECT_EQ(out, rig.me.vehicle.velocity) << direction;
        }
    }
}

// Steers its vehicle along the path every pass, ahead of the vehicle's own
// update in the actor phase.
struct Driver {
    KrPath* path;
    int direction;
    PathFollow* follow;
    Vehicle* vehicle;
    static void run(void* data)
    {
        auto* d = static_cast<Driver*>(data);
        KrVector3 force;
        d->follow->steeringForPathFollowing(d->path, d->direction, &force);
        d->vehicle->applyGlobalSteering(force);
    }
};

TEST(PathFollowTest, AClosedSquareIsFollowedBothWays)
{
    for (int direction : {1, -1}) {
        SCOPED_TRACE(direction);
        krtest::RunningTitle title;
        KrPath path(4, square, 4.0f, 1);
        Driver driver{&path, direction, nullptr, nullptr};
        title.sched.insertFunc(krTheActorPhase, &Driver::run, &driver, &driver, 1, 1, nullptr);
        KrVector3 position(5, 0, 0.5f);
        KrRotation orientation = KrRotation::identity();
        KrScalar scale = 1.0f;
        GVehicle vehicle(&position, &orientation, &scale, 1);
        PursueEvade seeker(vehicle);
        PathFollow follow(&vehicle, &seeker);
        driver.follow = &follow;
        driver.vehicle = &vehicle;

        // Progress along the path, unwrapped across the start of the loop.
        KrScalar progress = 0;
        KrScalar s = path.distanceAlongPath(&position);
        KrScalar worstDeviation = 0;
        for (int i = 0; i < 1500; ++i) {
            title.pass();
            KrScalar next = path.distanceAlongPath(&position);
            KrScalar step = next - s;
            if (step > 20) step -= 40;
            if (step < -20) step += 40;
            progress += step;
            s = next;
            // Never heads the wrong way for more than a wobble.
            EXPECT_GT(step * direction, -0.1f) << "pass " << i;
            KrVector3 nearest;
            path.nearestPoint(&position, &nearest);
            worstDeviation = std::max(worstDeviation, (position - nearest).length());
        }
        // Over 1500 passes at up to 0.25 a pass it laps the square more
        // than once, and stays close to it.
        EXPECT_GT(progress * direction, 40.0f);
        EXPECT_LT(worstDeviation, 3.5f);
        EXPECT_NEAR(position.y, 0.0f, 0.05f);
    }
}

}  // namespace
