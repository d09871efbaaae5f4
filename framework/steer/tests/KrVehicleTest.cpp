#include "framework/steer/KrVehicle.h"

#include <gtest/gtest.h>

#include <vector>

#include "framework/steer/KrGVehicle.h"
#include "framework/steer/KrSteerUtil.h"
#include "framework/steer/tests/KrMotionTestSupport.h"

namespace {

using krtest::near3;

struct Owner {
    KrVector3 position = krZeroVector3;
    KrRotation orientation = KrRotation::identity();
    KrScalar scale = 1.0f;
};

// One vehicle pass from a given state. Smoothing is 0 unless given.
struct VehicleCase {
    const char* what;
    KrScalar maxSpeed, maxForce, smoothing;
    KrVector3 velocity, acceleration;
    KrVector3 wantVelocity;
};

TEST(VehicleTest, OnePassLimitsThenIntegrates)
{
    const KrVector3 zero = krZeroVector3;
    const std::vector<VehicleCase> cases = {
        {"the speed is cut to maxSpeed before the pass", 0.25f, 0.01f, 0, {0, 0, -0.5f}, zero, {0, 0, -0.25f}},
        {"maxSpeed 0 is no limit", 0, 0.01f, 0, {0, 0, -0.5f}, zero, {0, 0, -0.5f}},
        {"the acceleration is cut to maxForce", 0.25f, 0.01f, 0, zero, {0.3f, 0.4f, 0}, {0.006f, 0.008f, 0}},
        {"cut speed plus a full push may exceed maxSpeed by maxForce",
         0.25f,
         0.01f,
         0,
         {0, 0, -1},
         {0, 0, -1},
         {0, 0, -0.26f}},
        {"smoothing applies to the cut acceleration", 0.25f, 0.01f, 0.7f, zero, {0, 0, -1}, {0, 0, -0.003f}},
    };
    for (const VehicleCase& c : cases) {
        SCOPED_TRACE(c.what);
        Owner o;
        GVehicle v(&o.position, &o.orientation, &o.scale, 0);
        v.maxSpeed = c.maxSpeed;
        v.maxForce = c.maxForce;
        v.smoothing = c.smoothing;
        v.velocity = c.velocity;
        v.acceleration = c.acceleration;
        v.update();
        EXPECT_TRUE(near3(v.velocity, c.wantVelocity, 1e-6f));
        EXPECT_TRUE(near3(o.position, c.wantVelocity, 1e-6f));
        EXPECT_EQ(v.acceleration, krZeroVector3);  // cleared for the next pass's steering
    }
}

TEST(VehicleTest, DefaultsAndRadiusFollowingTheScale)
{
    Owner o;
    GVehicle v(&o.position, &o.orientation, &o.scale, 0);
    EXPECT_EQ(v.maxSpeed, 0.25f);
    EXPECT_EQ(v.maxForce, 0.01f);
    EXPECT_EQ(v.radius, 1.0f);
    EXPECT_EQ(v.lookAheadFactor, 0.4f);
    EXPECT_EQ(v.previousScale, 1.0f);
    EXPECT_EQ(v.stabilizer, &v.bankingStabilizer);
    EXPECT_EQ(v.banker, &v.vehicleBanker);
    EXPECT_EQ(v.bankingStabilizer.vehicle, &v);
    EXPECT_EQ(v.vehicleBanker.vehicle, &v);

    o.scale = 2.0f;
    v.update();
    EXPECT_EQ(v.radius, 2.0f);
    EXPECT_EQ(v.previousScale, 2.0f);
    o.scale = 0.5f;
    v.rescaleRadius();
    EXPECT_EQ(v.radius, 0.5f);
    v.rescaleRadius();
    EXPECT_EQ(v.radius, 0.5f);

    v.velocity = {0, 0, -0.2f};  // approximate length 0.1875
    EXPECT_NEAR(v.lookAheadDistance(), 0.4f * 0.1875f / 0.01f, 1e-5f);
}

TEST(VehicleTest, SteeringIsLimitedAndLiftedAtLowSpeed)
{
    Owner o;
    o.orientation = krtest::yaw(0.25f);  // local forward is world -x
    GVehicle v(&o.position, &o.orientation, &o.scale, 0);
    // At speed, a world force is cut to maxForce and applied unchanged.
    v.velocity = {-0.2f, 0, 0};
    v.applyGlobalSteering({-3, 0, 4});
    EXPECT_TRUE(near3(v.acceleration, {-0.006f, 0, 0.008f}, 1e-7f));
    // At rest, a pure sideways local force becomes a tenth of itself forward.
    v.acceleration = krZeroVector3;
    v.velocity = krZeroVector3;
    v.applyLocalSteering({0.01f, 0, 0});
    EXPECT_TRUE(near3(v.acceleration, {-0.001f, 0, 0}, 1e-7f));
}

// A task that pushes a vehicle forward by a force of 1 every pass and can
// destroy it on a given pass.
struct Pusher {
    GVehicle* vehicle = nullptr;
    int passes = 0;
    int deleteOnPass = -1;
    static void run(void* data)
    {
        auto* p = static_cast<Pusher*>(data);
        if (++p->passes == p->deleteOnPass) {
            delete p->vehicle;
            p->vehicle = nullptr;
        }
        if (p->vehicle) p->vehicle->applyForce({0, 0, -1});
    }
};

TEST(VehicleTest, ScheduledVehicleMovesOncePerPass)
{
    krtest::RunningTitle title;
    Owner o;
    Pusher pusher;
    title.sched.insertFunc(krTheActorPhase, &Pusher::run, &pusher, &pusher, 1, 1, nullptr);
    pusher.vehicle = new GVehicle(&o.position, &o.orientation, &o.scale, 1);
    // One task for the vehicle; its stabilizer and banker run inside it.
    ASSERT_EQ(title.actorTaskCount(), 2);
    const KrSchedItem* item = krTheActorPhase->next->next;
    EXPECT_EQ(item->data, pusher.vehicle);
    EXPECT_EQ(item->tag, pusher.vehicle);
    EXPECT_EQ(item->interval, 1u);
    EXPECT_EQ(item->countdown, 1u);
    EXPECT_EQ(item->name, nullptr);

    // The push is cut to 0.01 and smoothed with weight 0.7: the
    // accelerations are 0.003, 0.0051, 0.00657.
    const KrScalar wantZ[] = {-0.003f, -0.0111f, -0.02577f};
    for (KrScalar z : wantZ) {
        title.pass();
        EXPECT_TRUE(near3(o.position, {0, 0, z}, 1e-6f));
    }
    // Facing its motion, it stays level.
    EXPECT_TRUE(near3(krtest::worldAxis(o.orientation, krForwardAxis), krForwardAxis));
    EXPECT_TRUE(near3(krtest::worldAxis(o.orientation, krUpAxis), krUpAxis));

    // Later it is cut back to 0.25 at each pass's start and reaches at most
    // 0.25 + 0.01 after the integration.
    for (int i = 0; i < 200; ++i) {
        KrVector3 before = o.position;
        title.pass();
        KrScalar speed = krSpeed(*pusher.vehicle);
        EXPECT_LE(speed, 0.26f + 1e-6f);
        EXPECT_NEAR((o.position - before).length(), speed, 1e-5f);
    }
    EXPECT_NEAR(krSpeed(*pusher.vehicle), 0.26f, 1e-4f);
    delete pusher.vehicle;
    EXPECT_EQ(title.actorTaskCount(), 1);
}

TEST(VehicleTest, VehicleDestroyedDuringAPassNeverRunsAgain)
{
    krtest::RunningTitle title;
    Owner o;
    Pusher pusher;
    pusher.deleteOnPass = 3;
    title.sched.insertFunc(krTheActorPhase, &Pusher::run, &pusher, &pusher, 1, 1, nullptr);
    pusher.vehicle = new GVehicle(&o.position, &o.orientation, &o.scale, 1);
    title.pass();
    title.pass();
    KrVector3 frozen = o.position;
    title.pass();  // the pusher destroys the vehicle before its turn
    title.pass();
    EXPECT_EQ(o.position, frozen);
    EXPECT_EQ(title.actorTaskCount(), 1);
}

}  // namespace
