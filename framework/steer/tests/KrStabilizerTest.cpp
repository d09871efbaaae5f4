/*
 * Drives the stabilizers directly on a bare vehicle rig and checks the resulting orientation axes.
 * BankingStabilizer faces the velocity and tilts up toward the acceleration, UprightStabilizer
 * keeps world up and faces the horizontal velocity, and SurfaceStabilizer moves the position onto
 * a surface and strips the normal part of the velocity. The default torus and sphere projections
 * are checked on their own. A final test confirms that a stabilizer and banker built with a last
 * argument of 1 become actor-phase tasks, run by a scheduler pass and removed when destroyed.
 */
#include "framework/steer/KrStabilizer.h"

#include <gtest/gtest.h>

#include <tuple>

#include "framework/steer/KrBanker.h"
#include "framework/steer/KrVehicle.h"
#include "framework/steer/tests/KrMotionTestSupport.h"

namespace {

using krtest::near3;
using krtest::worldAxis;

// A vehicle whose stabilizer the test calls directly.
struct Rig {
    // The vehicle only holds pointers to these fields, so a test can set position and orientation
    // directly and read back what stabilize wrote.
    explicit Rig(KrRotation start = KrRotation::identity()) : orientation(start) {}
    KrVector3 position = krZeroVector3;
    KrRotation orientation;
    KrScalar scale = 1.0f;
    Banker banker{nullptr, 0};
    Vehicle vehicle{&position, &orientation, &scale, nullptr, &banker, 0};
};

// Checks the orientation's world axes, each compared after normalising.
::testing::AssertionResult axesAre(const KrRotation& q, KrVector3 up, KrVector3 side, KrVector3 forward)
{
    // Expected axes are given unnormalised, such as (0.06, 1.03, 0), so they are scaled to unit
    // length before comparing with the orientation's world axes.
    up.normalize();
    side.normalize();
    forward.normalize();
    for (auto [local, want, name] : {std::tuple{krUpAxis, up, "up"}, std::tuple{krSideAxis, side, "side"},
                                     std::tuple{krForwardAxis, forward, "forward"}}) {
        ::testing::AssertionResult r = near3(worldAxis(q, local), want, 1e-5f);
        if (!r) return r << " (" << name << ")";
    }
    return ::testing::AssertionSuccess();
}

TEST(StabilizerTest, BankingFacesTheVelocityAndLeansIntoTheAcceleration)
{
    const KrRotation turned = krtest::yaw(0.125f);
    struct Case {
        const char* what;
        KrVector3 velocity, acceleration;
        bool changes;
        KrVector3 up, side, forward;
    } cases[] = {
        {"at rest the orientation stays", {0, 0, 0}, {5, 0, 0}, false, {}, {}, {}},
        {"straight ahead stays level", {0, 0, -2}, {0, 0, 0}, true, {0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
        {"moving along +x faces +x", {0.1f, 0, 0}, {0, 0, 0}, true, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
        // up = (0, 1, 0) + 0.0006 * (100, 0, 0) + (0, 0.03, 0) = (0.06, 1.03, 0)
        {"a sideways acceleration banks the up axis toward it",
         {0, 0, -1},
         {100, 0, 0},
         true,
         {0.06f, 1.03f, 0},
         {1.03f, -0.06f, 0},
         {0, 0, -1}},
        {"straight up there is no side to turn about", {0, 1, 0}, {0, 0, 0}, false, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cases that must not change the orientation start turned, so a reset to the identity
        // would be caught.
        Rig rig(c.changes ? KrRotation::identity() : turned);
        BankingStabilizer s(&rig.vehicle, 0);
        EXPECT_EQ(s.accelerationGain, 0.0006f);
        EXPECT_EQ(s.upGain, 0.03f);
        rig.vehicle.velocity = c.velocity;
        rig.vehicle.acceleration = c.acceleration;
        s.stabilize();
        if (c.changes)
            EXPECT_TRUE(axesAre(rig.orientation, c.up, c.side, c.forward));
        else
            EXPECT_EQ(rig.orientation, turned);
    }
}

TEST(StabilizerTest, UprightKeepsWorldUpAndFacesTheHorizontalVelocity)
{
    const KrRotation turned = krtest::yaw(0.125f);
    // Up is always krUpAxis here, so each case gives only side and forward. The vertical part of
    // the velocity is dropped, so (3, 4, 0) faces +x and (0, -1, -1) faces -z.
    struct Case {
        KrVector3 velocity;
        bool changes;
        KrVector3 side, forward;
    } cases[] = {
        {{0, 0, 0}, false, {}, {}},
        {{3, 4, 0}, true, {0, 0, 1}, {1, 0, 0}},
        {{0, -1, -1}, true, {1, 0, 0}, {0, 0, -1}},
        {{-1, 0, 1}, true, {-1, 0, -1}, {-1, 0, 1}},
        {{0, 5, 0}, false, {}, {}},  // straight up: no heading to face
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.velocity);
        Rig rig(turned);
        UprightStabilizer s(&rig.vehicle, 0);
        rig.vehicle.velocity = c.velocity;
        s.stabilize();
        if (c.changes)
            EXPECT_TRUE(axesAre(rig.orientation, krUpAxis, c.side, c.forward));
        else
            EXPECT_EQ(rig.orientation, turned);
    }
}

TEST(StabilizerTest, SurfaceHoldsTheVehicleOnATorus)
{
    Rig rig;
    SurfaceStabilizer s(&rig.vehicle, 0);
    // No surface is set until the first stabilize call.
    EXPECT_EQ(s.surface, nullptr);
    // Outside the ring on +x: the surface point is (9, 0, 0), normal +x;
    // the motion loses its normal part.
    rig.position = {10, 0, 0};
    rig.vehicle.velocity = {1, 0, -1};
    // Up takes the normal +x and forward the remaining velocity -z, which leaves side as -y.
    s.stabilize();
    ASSERT_NE(s.surface, nullptr);
    EXPECT_TRUE(near3(rig.position, {9, 0, 0}));
    EXPECT_TRUE(near3(rig.vehicle.velocity, {0, 0, -1}));
    EXPECT_TRUE(axesAre(rig.orientation, {1, 0, 0}, {0, -1, 0}, {0, 0, -1}));

    // At rest on top of the tube it keeps its own forward axis.
    rig.orientation = KrRotation::identity();
    rig.position = {6, 4, 0};
    rig.vehicle.velocity = krZeroVector3;
    s.stabilize();
    // The ring point nearest (6, 4, 0) is (6, 0, 0), so it drops to the tube's top at (6, 3, 0)
    // with up +y.
    EXPECT_TRUE(near3(rig.position, {6, 3, 0}));
    EXPECT_TRUE(axesAre(rig.orientation, {0, 1, 0}, {1, 0, 0}, {0, 0, -1}));
}

TEST(StabilizerTest, SurfaceProjections)
{
    TorusSurface torus;
    // The default ring has radius 6 in the x-z plane about the y axis, with a tube of radius 3.
    EXPECT_EQ(torus.majorRadius, 6.0f);
    EXPECT_EQ(torus.minorRadius, 3.0f);
    SphereSurface sphere;
    EXPECT_EQ(sphere.radius, 8.0f);
    EXPECT_EQ(sphere.centre, krZeroVector3);
    // (0, 0, 2) has ring point (0, 0, 6), so it points -z from there and lands 3 along it at (0,
    // 0, 3). For (0, 8, 0) the ring point (6, 0, 0) is used, and the offset (-6, 8, 0) of length
    // 10 gives normal (-0.6, 0.8, 0) and point (4.2, 2.4, 0).
    struct Case {
        const StabilizerSurface* surface;
        KrVector3 p, point, normal;
    } cases[] = {
        {&torus, {0, 0, 2}, {0, 0, 3}, {0, 0, -1}},              // inside the hole on +z
        {&torus, {0, 8, 0}, {4.2f, 2.4f, 0}, {-0.6f, 0.8f, 0}},  // on the axis: ring along +x
        {&torus, {-6, -1, 0}, {-6, -3, 0}, {0, -1, 0}},
        {&sphere, {0, 0, 4}, {0, 0, 8}, {0, 0, 1}},
        {&sphere, {-3, 0, 4}, {-4.8f, 0, 6.4f}, {-0.6f, 0, 0.8f}},
    };
    // For the sphere, (-3, 0, 4) has length 5, so its unit direction times 8 gives (-4.8, 0, 6.4).
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.p);
        KrVector3 point, normal;
        c.surface->project(c.p, point, normal);
        EXPECT_TRUE(near3(point, c.point));
        EXPECT_TRUE(near3(normal, c.normal));
    }
    // A sphere away from the origin projects about its centre.
    sphere.centre = {1, 0, 0};
    KrVector3 point, normal;
    // (1, 2, 0) is 2 from the centre along +y, so it lands at radius 8 in that direction.
    sphere.project({1, 2, 0}, point, normal);
    EXPECT_TRUE(near3(point, {1, 8, 0}));
    EXPECT_TRUE(near3(normal, {0, 1, 0}));
}

TEST(StabilizerTest, ZeroAxesLeaveTheOrientation)
{
    Rig rig(krtest::yaw(0.3f));
    UprightStabilizer s(&rig.vehicle, 0);
    // With all-zero axes the orientation is left as it was; unit world axes give the identity.
    s.setOrientationFromAxes(krZeroVector3, krZeroVector3, krZeroVector3);
    EXPECT_EQ(rig.orientation, krtest::yaw(0.3f));
    s.setOrientationFromAxes(krUpAxis, krSideAxis, krForwardAxis);
    EXPECT_TRUE(rig.orientation.equals(KrRotation::identity(), 1e-10f));
}

TEST(StabilizerTest, ScheduledStabilizerAndBankerRunInTheActorPhase)
{
    krtest::RunningTitle title;
    Rig rig;
    {
        // The last argument 1 inserts each object as an actor-phase task tagged with itself, in
        // construction order.
        UprightStabilizer s(&rig.vehicle, 1);
        Banker b(&rig.vehicle, 1);
        ASSERT_EQ(title.actorTaskCount(), 2);
        EXPECT_EQ(krTheActorPhase->next->tag, &s);
        EXPECT_EQ(krTheActorPhase->next->next->tag, &b);
        rig.vehicle.velocity = {1, 0, 0};
        title.pass();
        EXPECT_TRUE(axesAre(rig.orientation, krUpAxis, {0, 0, 1}, {1, 0, 0}));
    }
    // Leaving the scope destroyed both objects, which removed their tasks.
    EXPECT_EQ(title.actorTaskCount(), 0);
}

}  // namespace
