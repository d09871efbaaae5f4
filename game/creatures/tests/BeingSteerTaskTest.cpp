// The steering task: how each mode turns the vehicle's owner.
#include "game/creatures/BeingSteerTask.h"

#include <gtest/gtest.h>

#include <cmath>

#include "framework/steer/tests/KrMotionTestSupport.h"
#include "game/creatures/HobbVehicle.h"
#include "game/world/scene/CntrlpanMap.h"

namespace {

using krtest::near3;
using krtest::worldAxis;

// The vehicle steers through pointers to the fixture's position and orientation, so each test
// reads the turned axes straight from these fields; the task under test is the one the vehicle
// holds, not a separate copy.
class BeingSteerTaskTest : public ::testing::Test {
protected:
    KrVector3 position{0.0f, 0.0f, 0.0f};
    KrRotation orientation = KrRotation::identity();
    HobbVehicle vehicle{&position, &orientation, &theUpVector, 0};
    BeingSteerTask& task = vehicle.steerTask;
};

TEST_F(BeingSteerTaskTest, CreaturesTurnByTheirTurnRate)
{
    task.mode = 4;
    vehicle.angularVelocity = {-10, 0, 0};
    task.Run();
    // Look (0, 0, -5) + (-10, 0, 0) x 0.3: the forward axis swings to
    // (-3, 0, -5), so the vehicle's +z swings to +x, toward a target on
    // its right (which asks for rate 10, angular x -10).
    const float n = std::sqrt(34.0f);
    EXPECT_TRUE(near3(vehicle.heading, {-3 / n, 0, -5 / n}));
    EXPECT_TRUE(near3(worldAxis(orientation, {0, 0, -1}), {-3 / n, 0, -5 / n}));
    EXPECT_TRUE(near3(worldAxis(orientation, {0, 1, 0}), {0, 1, 0}));
    // The side axis stays perpendicular to the new forward axis and the unchanged up: (5, 0, -3) ·
    // (-3, 0, -5) = -15 + 15 = 0.
    EXPECT_TRUE(near3(worldAxis(orientation, {1, 0, 0}), {5 / n, 0, -3 / n}));
}

TEST_F(BeingSteerTaskTest, ThePlayersModeTurnsTheSameWay)
{
    task.mode = 3;
    vehicle.angularVelocity = {5, 0, 0};
    task.Run();
    // Look (0, 0, -5) + (5, 0, 0) x 0.3 = (1.5, 0, -5), whose squared length is 2.25 + 25 = 27.25.
    const float n = std::sqrt(27.25f);
    EXPECT_TRUE(near3(vehicle.heading, {1.5f / n, 0, -5 / n}));
}

TEST_F(BeingSteerTaskTest, TheSpringOffsetPullsTheLookOnlyWhenTheSpringIsOn)
{
    task.mode = 3;
    vehicle.springOffset = {5, 0, 0};
    task.Run();
    // Before the gain is set, the offset does not move the look at all.
    EXPECT_TRUE(near3(vehicle.heading, {0, 0, -1}));
    vehicle.springGain = 0.5f;
    task.Run();
    // At gain 0.5 the look leans equally toward +x and -z, a heading halfway between them.
    const float h = std::sqrt(0.5f);
    EXPECT_TRUE(near3(vehicle.heading, {h, 0, -h}));
}

TEST_F(BeingSteerTaskTest, ALookAlongUpLeavesTheOrientation)
{
    // The spring pulls the look straight up: no side axis to build from.
    task.mode = 4;
    vehicle.springGain = 1;
    vehicle.springOffset = {0, 100, 5};
    const KrRotation before = orientation;
    task.Run();
    // A zero side axis must leave the rotation untouched rather than fill it with NaN from
    // normalising a zero vector.
    EXPECT_EQ(orientation, before);
    EXPECT_FALSE(std::isnan(orientation.w));
}

TEST_F(BeingSteerTaskTest, ProjectilesFaceTheirVelocity)
{
    // The mode is not set here, so these two tests run the vehicle's starting mode.
    vehicle.velocity = {2, 0, 0};
    task.Run();
    EXPECT_TRUE(near3(worldAxis(orientation, {0, 0, -1}), {1, 0, 0}));
    EXPECT_TRUE(near3(worldAxis(orientation, {0, 1, 0}), {0, 1, 0}));
}

TEST_F(BeingSteerTaskTest, ProjectilesBankIntoTheSteeringForce)
{
    vehicle.velocity = {0, 0, -1};
    // Up (0, 1, 0) + (100, 0, 0) x 0.0006 + (0, 0.03, 0) = (0.06, 1.03, 0).
    vehicle.steeringForce = {100, 0, 0};
    task.Run();
    const float n = std::sqrt(0.06f * 0.06f + 1.03f * 1.03f);
    // The forward axis stays on the velocity; only the up axis leans toward the steering force.
    EXPECT_TRUE(near3(worldAxis(orientation, {0, 0, -1}), {0, 0, -1}));
    EXPECT_TRUE(near3(worldAxis(orientation, {0, 1, 0}), {0.06f / n, 1.03f / n, 0}));
}

TEST_F(BeingSteerTaskTest, ModesThatLeaveTheOrientation)
{
    const KrRotation before = orientation;
    // A projectile at rest, and the two modes nobody uses.
    struct Case {
        int mode;
        KrVector3 velocity;
    } cases[] = {{0, {0, 0, 0}}, {0, {0, 3, 0}}, {1, {1, 0, 0}}, {2, {1, 0, 0}}};
    for (const Case& c : cases) {
        task.mode = c.mode;
        vehicle.velocity = c.velocity;
        vehicle.angularVelocity = {3, 0, 0};
        task.Run();
        EXPECT_EQ(orientation, before) << "mode " << c.mode;
    }
}

// The task has its own title, so constructing it counts one actor task and leaving its scope
// removes it.
TEST(BeingSteerTaskScheduling, AScheduledTaskRunsEachPassAndLeavesWithItsTasks)
{
    krtest::RunningTitle title;
    KrVector3 position{0, 0, 0};
    KrRotation orientation = KrRotation::identity();
    HobbVehicle vehicle(&position, &orientation, &theUpVector, 0);
    {
        BeingSteerTask task(&theUpVector, &vehicle, 1);
        task.mode = 4;
        vehicle.angularVelocity = {-10, 0, 0};
        EXPECT_EQ(title.actorTaskCount(), 1);
        // One pass runs the task; any heading other than (0, 0, -1) shows that it turned.
        title.pass();
        EXPECT_FALSE(near3(vehicle.heading, {0, 0, -1}));
    }
    EXPECT_EQ(title.actorTaskCount(), 0);
}

}  // namespace
