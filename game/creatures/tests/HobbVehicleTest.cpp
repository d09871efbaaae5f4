// The being vehicle: one motion step kept in three bounded parts, the turn
// toward a target and the turn limits.
#include "game/creatures/HobbVehicle.h"

#include <gtest/gtest.h>

#include <cmath>

#include "framework/steer/tests/KrMotionTestSupport.h"
#include "game/world/scene/CntrlpanMap.h"

namespace {

using krtest::near3;

void ExpectVector(const KrVector3& actual, const KrVector3& expected)
{
    EXPECT_FLOAT_EQ(actual.x, expected.x);
    EXPECT_FLOAT_EQ(actual.y, expected.y);
    EXPECT_FLOAT_EQ(actual.z, expected.z);
}

class HobbVehicleTest : public ::testing::Test {
protected:
    KrVector3 position{0.0f, 0.0f, 0.0f};
    KrRotation orientation = KrRotation::identity();
    HobbVehicle vehicle{&position, &orientation, &theUpVector, 0};
};

TEST_F(HobbVehicleTest, StartsWithTheBeingsDefaults)
{
    EXPECT_EQ(vehicle.forceScale, 0.01f);
    EXPECT_EQ(vehicle.topSpeed, 10.0f);
    EXPECT_EQ(vehicle.maxTurn, 10.0f);
    EXPECT_EQ(vehicle.maxSecondRate, 3.0f);
    EXPECT_EQ(vehicle.maxDownSpeed, 10.0f);
    EXPECT_EQ(vehicle.maxUpSpeed, 10.0f);
    EXPECT_EQ(vehicle.maxFreeSpeed, 1.0f);
    EXPECT_EQ(vehicle.damping, 0.99f);
    EXPECT_EQ(vehicle.springGain, 0.0f);
    EXPECT_EQ(vehicle.steerTask.mode, 0);
    EXPECT_EQ(vehicle.steerTask.gain, 17.0f);
    EXPECT_EQ(vehicle.upDirection, &theUpVector);
    EXPECT_EQ(vehicle.scale, &vehicle.vehicleScale);
}

// One pass from rest: the forces of the pass, the position and velocity it
// gives. Every value is worked out by hand from the bounds.
struct OnePass {
    const char* name;
    KrVector3 steering, vertical, free, external;
    KrVector3 position;
};

const OnePass onePassCases[] = {
    // A push to 12 is cut to the top speed 10.
    {"SteeringCutToTopSpeed", {0, 0, 12}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 10}},
    {"SteeringSidewaysCutToTopSpeed", {9.6f, 0, 7.2f}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {8, 0, 6}},
    // ...and the other parts come on top of it.
    {"PartsAddUp", {0, 0, 12}, {0, -0.2f, 0}, {0.3f, 0, 0.4f}, {1, 2, 3}, {1.3f, 1.8f, 13.4f}},
    // Falling faster than 10 along up is cut to 10, rising likewise; the
    // whole vertical part is scaled, not only its y.
    {"FallCutToMaxDown", {0, 0, 0}, {0, -15, 0}, {0, 0, 0}, {0, 0, 0}, {0, -10, 0}},
    {"RiseCutToMaxUp", {0, 0, 0}, {6, 12, 0}, {0, 0, 0}, {0, 0, 0}, {5, 10, 0}},
    {"FallWithinBoundKept", {0, 0, 0}, {2, -9, 0}, {0, 0, 0}, {0, 0, 0}, {2, -9, 0}},
    // The free part is bounded by 1.
    {"FreeCutToMaxFree", {0, 0, 0}, {0, 0, 0}, {3, 0, 4}, {0, 0, 0}, {0.6f, 0, 0.8f}},
    // An external velocity moves the vehicle for this pass.
    {"ExternalAdded", {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {1, -2, 3}, {1, -2, 3}},
};

class HobbVehicleOnePassTest : public HobbVehicleTest, public ::testing::WithParamInterface<OnePass> {};

TEST_P(HobbVehicleOnePassTest, MovesByTheBoundedParts)
{
    const OnePass& c = GetParam();
    vehicle.AddSteeringForce(c.steering);
    vehicle.AddVerticalForce(c.vertical);
    vehicle.AddFreeForce(c.free);
    vehicle.externalVelocity = c.external;
    HobbVehicle::Update(&vehicle);
    ExpectVector(position, c.position);
    ExpectVector(vehicle.velocity, c.position);
    ExpectVector(vehicle.previousVelocity, c.position);
    // Forces and the external velocity last one pass.
    EXPECT_EQ(vehicle.steeringForce, krZeroVector3);
    EXPECT_EQ(vehicle.verticalForce, krZeroVector3);
    EXPECT_EQ(vehicle.freeForce, krZeroVector3);
    EXPECT_EQ(vehicle.externalVelocity, krZeroVector3);
}

INSTANTIATE_TEST_SUITE_P(Cases, HobbVehicleOnePassTest, ::testing::ValuesIn(onePassCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HobbVehicleTest, DampingSparesTheFallButNotTheWalk)
{
    vehicle.AddSteeringForce({0, 0, 5});
    vehicle.AddVerticalForce({2, -3, 0});
    vehicle.AddFreeForce({0.5f, 0, 0});
    HobbVehicle::Update(&vehicle);
    ExpectVector(position, {2.5f, -3, 5});
    HobbVehicle::Update(&vehicle);
    // 5 x 0.99, 2 x 0.99 and 0.5 x 0.99; the vertical y stays -3.
    ExpectVector(vehicle.steeringVelocity, {0, 0, 4.95f});
    ExpectVector(vehicle.verticalVelocity, {1.98f, -3, 0});
    ExpectVector(vehicle.freeVelocity, {0.495f, 0, 0});
    ExpectVector(position, {2.5f + 1.98f + 0.495f, -6, 9.95f});
}

TEST_F(HobbVehicleTest, AnExternalPushDecaysWithTheDamping)
{
    vehicle.externalVelocity = {1, 0, 0};
    HobbVehicle::Update(&vehicle);
    HobbVehicle::Update(&vehicle);
    HobbVehicle::Update(&vehicle);
    // 1, then 0.99, then 0.9801.
    EXPECT_FLOAT_EQ(position.x, 1.0f + 0.99f + 0.99f * 0.99f);
}

TEST_F(HobbVehicleTest, ACollisionThatChangesTheVelocityRescalesTheParts)
{
    vehicle.AddSteeringForce({4, 0, 0});
    vehicle.AddVerticalForce({0, -2, 0});
    HobbVehicle::Update(&vehicle);
    ExpectVector(position, {4, -2, 0});
    // The collision engine halves x and lands the vehicle.
    vehicle.velocity = {2, 0, 0};
    HobbVehicle::Update(&vehicle);
    // Factors (0.5, 0, 0): steering 2, vertical 0, then damped.
    ExpectVector(vehicle.steeringVelocity, {1.98f, 0, 0});
    ExpectVector(vehicle.verticalVelocity, {0, 0, 0});
    ExpectVector(vehicle.velocity, {1.98f, 0, 0});
    ExpectVector(position, {5.98f, -2, 0});
}

// A walk up a slant against gravity: the steering's rise and the fall
// nearly cancel. A collision that slides the walk along a slanted face
// turns forward speed into a component far larger than that small sum; the
// parts keep their size (or turn back) rather than grow by the quotient,
// which once made a fall of 37 a pass out of a jump beside the lift.
TEST_F(HobbVehicleTest, ACollisionThatMakesAComponentGrowNeverGrowsTheParts)
{
    const struct {
        float collided;  // the y the collision leaves
        float sign;      // of the parts afterwards
    } cases[] = {{0.5f, 1.0f}, {-0.5f, -1.0f}, {0.025f, 0.5f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.collided);
        vehicle.Reset();
        vehicle.previousVelocity = krZeroVector3;
        vehicle.AddSteeringForce({0, 0.25f, 0});
        vehicle.AddVerticalForce({0, -0.2f, 0});
        HobbVehicle::Update(&vehicle);
        EXPECT_NEAR(vehicle.velocity.y, 0.05f, 1e-6f);
        vehicle.velocity.y = c.collided;
        HobbVehicle::Update(&vehicle);
        EXPECT_NEAR(vehicle.verticalVelocity.y, -0.2f * c.sign, 1e-6f);
        EXPECT_NEAR(vehicle.steeringVelocity.y, 0.25f * c.sign * 0.99f, 1e-6f);
    }
}

TEST_F(HobbVehicleTest, APartOfAComponentThatWasZeroIsDropped)
{
    vehicle.AddSteeringForce({3, 0, 0});
    HobbVehicle::Update(&vehicle);
    // Something pushes the vehicle sideways in z, where it had no speed.
    vehicle.steeringVelocity.z = 7;  // a part the velocity did not show
    vehicle.velocity = {3, 0, 1};
    HobbVehicle::Update(&vehicle);
    // z factor 0: the part goes; the push stays as left-over velocity.
    EXPECT_FLOAT_EQ(vehicle.steeringVelocity.z, 0.0f);
    ExpectVector(vehicle.velocity, {2.97f, 0, 0.99f});
}

TEST_F(HobbVehicleTest, AComponentBackFromAlmostNothingGivesNoNaN)
{
    // The last pass left a tiny (unsnapped) previous velocity; a collision
    // now pushes the vehicle at 1: the quotient overflows.
    vehicle.previousVelocity = {1e-39f, 0, 0};
    vehicle.velocity = {1, 0, 0};
    HobbVehicle::Update(&vehicle);
    EXPECT_FALSE(std::isnan(position.x));
    EXPECT_FLOAT_EQ(position.x, 0.99f);
    EXPECT_EQ(vehicle.steeringVelocity, krZeroVector3);
}

TEST_F(HobbVehicleTest, SnapsTheVelocityNearZeroButRemembersItUnsnapped)
{
    vehicle.AddSteeringForce({5e-6f, 0, 1});
    HobbVehicle::Update(&vehicle);
    EXPECT_EQ(vehicle.velocity, KrVector3(0, 0, 1));
    EXPECT_FLOAT_EQ(vehicle.previousVelocity.x, 5e-6f);
    EXPECT_FLOAT_EQ(position.x, 5e-6f);
}

TEST_F(HobbVehicleTest, ClampsTheTurnRates)
{
    vehicle.AddAngularAcceleration({25, 7, -8});
    HobbVehicle::Update(&vehicle);
    ExpectVector(vehicle.angularVelocity, {10, 7, -3});
    EXPECT_EQ(vehicle.angularAcceleration, krZeroVector3);
}

TEST_F(HobbVehicleTest, TheSpringStepPullsTheOffsetBack)
{
    vehicle.springGain = 0.5f;
    vehicle.springStiffness = 0.25f;
    vehicle.springOffset = {4, 0, 0};
    vehicle.AddSpringRate({0, 2, 0});
    HobbVehicle::Update(&vehicle);
    // rate (0, 2, 0) - (4, 0, 0) x 0.25 = (-1, 2, 0); offset (3, 2, 0) x 0.5.
    ExpectVector(vehicle.springRate, {-1, 2, 0});
    ExpectVector(vehicle.springOffset, {1.5f, 1, 0});
}

TEST_F(HobbVehicleTest, WithoutSpringGainTheOffsetStays)
{
    vehicle.springStiffness = 0.25f;
    vehicle.springOffset = {4, 0, 0};
    HobbVehicle::Update(&vehicle);
    ExpectVector(vehicle.springOffset, {4, 0, 0});
}

TEST_F(HobbVehicleTest, AnUpwardFreeForceStopsTheFall)
{
    vehicle.AddVerticalForce({0, -3, 0});
    HobbVehicle::Update(&vehicle);
    vehicle.AddFreeForce({1, 0, 0});
    EXPECT_EQ(vehicle.verticalVelocity.y, -3.0f);
    vehicle.AddFreeForce({0, 0.5f, 0});
    EXPECT_EQ(vehicle.verticalVelocity.y, 0.0f);
}

TEST_F(HobbVehicleTest, ResetStopsEverything)
{
    vehicle.AddSteeringForce({1, 0, 0});
    vehicle.AddVerticalForce({0, -1, 0});
    vehicle.AddFreeForce({0, 0, 1});
    vehicle.AddAngularAcceleration({1, 1, 1});
    HobbVehicle::Update(&vehicle);
    vehicle.externalVelocity = {1, 1, 1};
    vehicle.AddSteeringForce({1, 0, 0});
    vehicle.Reset();
    for (const KrVector3* v :
         {&vehicle.velocity, &vehicle.externalVelocity, &vehicle.angularAcceleration, &vehicle.angularVelocity,
          &vehicle.steeringVelocity, &vehicle.steeringForce, &vehicle.verticalVelocity, &vehicle.verticalForce,
          &vehicle.freeVelocity, &vehicle.freeForce})
        EXPECT_EQ(*v, krZeroVector3);
}

TEST_F(HobbVehicleTest, BrakeAngularStopsAtZero)
{
    struct Case {
        float rate, amount, after;
    } cases[] = {{5, 2, 3}, {-5, 2, -3}, {1.5f, 2, 0}, {-1.5f, 2, 0}, {2, 2, 0}};
    for (const Case& c : cases) {
        vehicle.angularVelocity = {0, 0, c.rate};
        vehicle.BrakeAngular(c.amount, 2);
        EXPECT_EQ(vehicle.angularVelocity.z, c.after) << c.rate << " braked by " << c.amount;
        EXPECT_EQ(vehicle.angularVelocity.x, 0.0f);
    }
}

TEST_F(HobbVehicleTest, AddLocalSteeringForceTurnsIntoTheWorld)
{
    // A quarter turn about up: local +x points along world -z.
    orientation.setValue(KrVector3(0, 1, 0), static_cast<float>(M_PI / 2));
    vehicle.AddLocalSteeringForce({2, 0, 0});
    EXPECT_TRUE(near3(vehicle.steeringForce, {0, 0, -2}));
}

TEST_F(HobbVehicleTest, ApplyLocalForceTruncatesToTheForceScale)
{
    // Moving at full speed, so no low-speed adjustment.
    vehicle.velocity = {0, 0, 10};
    vehicle.ApplyLocalForce({0, 0.03f, 0.04f});
    EXPECT_TRUE(near3(vehicle.steeringForce, {0, 0.006f, 0.008f}, 1e-7f));
    EXPECT_TRUE(near3(vehicle.angularAcceleration, {0, 0.006f, 0.008f}, 1e-7f));
}

TEST_F(HobbVehicleTest, TurnLimits)
{
    vehicle.ComputeTurnLimits();
    EXPECT_NEAR(vehicle.turnSaturation, 0.5317f, 1e-4f);
    EXPECT_FLOAT_EQ(vehicle.turnSaturation, std::atan2(10.0f, 17.0f));
    EXPECT_FLOAT_EQ(vehicle.turningRadius, 10.0f / std::atan2(10.0f, 17.0f));
    // Once per vehicle.
    vehicle.maxTurn = 5;
    vehicle.ComputeTurnLimits();
    EXPECT_FLOAT_EQ(vehicle.turnSaturation, std::atan2(10.0f, 17.0f));
}

TEST_F(HobbVehicleTest, AVehicleThatCannotTurnHasNoTurningCircle)
{
    vehicle.maxTurn = 0;
    vehicle.ComputeTurnLimits();
    EXPECT_EQ(vehicle.turnSaturation, 0.0f);
    EXPECT_EQ(vehicle.turningRadius, 0.0f);
    vehicle.TurnToward({10, 0, 1});
    EXPECT_EQ(vehicle.angularVelocity.x, 0.0f);
}

TEST_F(HobbVehicleTest, TurnTowardSetsTheRateByTheBearing)
{
    const float saturation = std::atan2(10.0f, 17.0f);
    const float half = saturation / 2;
    struct Case {
        const char* name;
        KrVector3 target;
        float turnRate;  // the angular velocity's x
    } cases[] = {
        {"ahead", {0, 0, 10}, 0.0f},
        {"straight behind", {0, 0, -10}, -10.0f},
        {"straight behind and below", {0, -3, -10}, -10.0f},
        {"half the saturation to the right", {10 * std::sin(half), 0, 10 * std::cos(half)}, -5.0f},
        {"half the saturation to the left", {-10 * std::sin(half), 4, 10 * std::cos(half)}, 5.0f},
        {"beyond the saturation to the right", {10, 0, 1}, -10.0f},
        {"beyond the saturation to the left", {-10, 0, 1}, 10.0f},
        {"right and behind", {1, 0, -10}, -10.0f},
    };
    for (const Case& c : cases) {
        vehicle.TurnToward(c.target);
        EXPECT_NEAR(vehicle.angularVelocity.x, c.turnRate, 1e-5f) << c.name;
    }
}

TEST_F(HobbVehicleTest, TurnTowardMeasuresTheBearingInTheVehiclesFrame)
{
    position = {5, 0, 5};
    // A quarter turn about up: local +z points along world +x.
    orientation.setValue(KrVector3(0, 1, 0), static_cast<float>(M_PI / 2));
    vehicle.TurnToward({15, 0, 5});
    EXPECT_NEAR(vehicle.angularVelocity.x, 0.0f, 1e-5f);
    vehicle.TurnToward({-5, 0, 5});
    EXPECT_NEAR(vehicle.angularVelocity.x, -10.0f, 1e-5f);
}

TEST(HobbVehicleScheduling, ScheduledVehicleStepsEachPassAndLeavesWithItsTasks)
{
    krtest::RunningTitle title;
    KrVector3 position{0, 0, 0};
    KrRotation orientation = KrRotation::identity();
    {
        HobbVehicle vehicle(&position, &orientation, &theUpVector, 1);
        EXPECT_EQ(title.actorTaskCount(), 1);
        vehicle.externalVelocity = {1, 0, 0};
        title.pass();
        EXPECT_FLOAT_EQ(position.x, 1.0f);
    }
    EXPECT_EQ(title.actorTaskCount(), 0);
    HobbVehicle unscheduled(&position, &orientation, nullptr, 0);
    EXPECT_EQ(title.actorTaskCount(), 0);
    EXPECT_EQ(unscheduled.upDirection, &theUpVector);
}

}  // namespace
