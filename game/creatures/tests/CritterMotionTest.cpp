// The creatures' motion models: the speed toward a target, walking under
// gravity, flying up and down slopes and flying at one height.
#include "game/creatures/CritterMotion.h"

#include <gtest/gtest.h>

#include <cmath>

#include "framework/steer/tests/KrMotionTestSupport.h"
#include "game/creatures/HobbVehicle.h"
#include "game/world/scene/CntrlpanMap.h"

namespace {

using krtest::near3;

void ExpectVector(const KrVector3& actual, const KrVector3& expected)
{
    EXPECT_FLOAT_EQ(actual.x, expected.x);
    EXPECT_FLOAT_EQ(actual.y, expected.y);
    EXPECT_FLOAT_EQ(actual.z, expected.z);
}

const float saturation = std::atan2(10.0f, 17.0f);
const float radius = 10.0f / saturation;  // the default turning radius, about 18.8

class CritterMotionTest : public ::testing::Test {
protected:
    void SetUp() override { vehicle.steerTask.mode = 4; }
    KrVector3 position{0.0f, 0.0f, 0.0f};
    KrRotation orientation = KrRotation::identity();
    HobbVehicle vehicle{&position, &orientation, &theUpVector, 0};
};

TEST_F(CritterMotionTest, SpeedTowardSlowsForATargetInsideTheTurningChord)
{
    struct Case {
        const char* name;
        KrVector3 target;
        float speed;
    } cases[] = {
        // Straight ahead there is no chord: full speed however near.
        {"ahead", {0, 0, 0.5f}, 10.0f},
        // Straight to the side the chord is the circle's diameter.
        {"beside, inside the circle", {10, 0, 0}, 10.0f * 10.0f / (2 * radius)},
        {"beside, beyond the circle", {-40, 0, 0}, 10.0f},
        // At 45 degrees the chord is 2 r cos 45.
        {"diagonal, inside", {5, 0, 5}, 10.0f * std::sqrt(50.0f) / (2 * radius * std::sqrt(0.5f))},
        {"at the vehicle", {0, 0, 0}, 0.0f},
    };
    for (const Case& c : cases) {
        WheeledCritter motion(&vehicle);
        EXPECT_NEAR(motion.SpeedToward(c.target), c.speed, 1e-4f) << c.name;
        EXPECT_FLOAT_EQ(motion.distance, c.target.length()) << c.name;
    }
}

TEST_F(CritterMotionTest, SpeedTowardKeepsTheUnitDirection)
{
    CritterMotion motion(&vehicle);
    position = {1, 2, 3};
    motion.SpeedToward({4, 6, 3});
    EXPECT_FLOAT_EQ(motion.distance, 5.0f);
    ExpectVector(motion.offset, {0.6f, 0.8f, 0});
}

TEST_F(CritterMotionTest, AVehicleThatCannotTurnStillWalksAtFullSpeed)
{
    vehicle.maxTurn = 0;
    WheeledCritter motion(&vehicle);
    EXPECT_FLOAT_EQ(motion.SpeedToward({10, 0, 0}), 10.0f);
}

TEST_F(CritterMotionTest, ThePlainModelDoesNothing)
{
    CritterMotion motion(&vehicle);
    motion.Steer({10, 0, 10});
    EXPECT_EQ(vehicle.steeringForce, krZeroVector3);
    EXPECT_EQ(vehicle.verticalForce, krZeroVector3);
    EXPECT_EQ(vehicle.angularVelocity, krZeroVector3);
}

TEST_F(CritterMotionTest, AWalkerMakesUpTheSpeedAndFalls)
{
    WheeledCritter motion(&vehicle);
    vehicle.steeringVelocity = {1, 0, 4};
    motion.Steer({10, 0, 100});
    // Forward (0, 0, 1) x 10 less the steering velocity; gravity below.
    ExpectVector(vehicle.steeringForce, {-1, 0, 6});
    ExpectVector(vehicle.verticalForce, levelGravity);
    EXPECT_LT(vehicle.angularVelocity.x, 0.0f);
}

TEST_F(CritterMotionTest, AWalkerSteeredAtAPointAheadRunsStraightAtTopSpeed)
{
    WheeledCritter motion(&vehicle);
    const KrVector3 target{0, 0, 1000};
    // Pass by pass: z grows by 10, then 9.9 (the damped steering is made
    // up only on the next pass), then 9.901 and 9.90099 (9.901 x 0.99 + 0.099); the fall grows by 0.2 a pass.
    const float z[] = {10.0f, 19.9f, 19.9f + 9.901f, 19.9f + 9.901f + 9.90099f};
    const float y[] = {-0.2f, -0.6f, -1.2f, -2.0f};
    for (int pass = 0; pass < 4; ++pass) {
        motion.Steer(target);
        HobbVehicle::Update(&vehicle);
        EXPECT_FLOAT_EQ(position.x, 0.0f) << "pass " << pass + 1;
        EXPECT_FLOAT_EQ(position.y, y[pass]) << "pass " << pass + 1;
        EXPECT_FLOAT_EQ(position.z, z[pass]) << "pass " << pass + 1;
        EXPECT_TRUE(near3(vehicle.heading, {0, 0, -1})) << "pass " << pass + 1;
    }
}

TEST_F(CritterMotionTest, AWalkerTurnsTowardAPointOffItsHeading)
{
    WheeledCritter motion(&vehicle);
    // Half the saturation bearing to the right: turn rate 5.
    const float half = saturation / 2;
    const KrVector3 target{1000 * std::sin(half), 0, 1000 * std::cos(half)};
    motion.Steer(target);
    EXPECT_FLOAT_EQ(vehicle.angularVelocity.x, -5.0f);
    HobbVehicle::Update(&vehicle);
    // It moves first and turns after: look (0, 0, -5) + (-5, 0, 0) x 0.3.
    ExpectVector(position, {0, -0.2f, 10});
    const float n = std::sqrt(27.25f);
    EXPECT_TRUE(near3(vehicle.heading, {-1.5f / n, 0, -5 / n}));
    // The second pass asks for 10 along the new forward (1.5, 0, 5) / n
    // against the steering velocity 10 along z, damped to 9.9.
    motion.Steer(target);
    HobbVehicle::Update(&vehicle);
    EXPECT_TRUE(near3(position, {15 / n, -0.6f, 10 + 50 / n - 0.1f}));
}

TEST_F(CritterMotionTest, AFlyerSteeredAtAPointReachesIt)
{
    FlyingCritter motion(&vehicle);
    const KrVector3 target{40, 0, 0};
    float nearest = 1e9f;
    for (int pass = 0; pass < 30; ++pass) {
        motion.Steer(target);
        HobbVehicle::Update(&vehicle);
        nearest = std::fmin(nearest, (target - position).length());
        EXPECT_FLOAT_EQ(position.y, 0.0f);
    }
    // It turns, slows inside its turning chord and comes to the point.
    EXPECT_LT(nearest, 1.0f);
}

TEST_F(CritterMotionTest, AFlyerClimbsOnlyForAHeightOfHalfAUnitOrMore)
{
    struct Case {
        const char* name;
        float height;
        bool climbs;
    } cases[] = {{"0.4 above", 0.4f, false},
                 {"0.5 above", 0.5f, true},
                 {"0.6 above", 0.6f, true},
                 {"0.4 below", -0.4f, false},
                 {"0.6 below", -0.6f, true}};
    for (const Case& c : cases) {
        KrVector3 where{0, 0, 0};
        KrRotation facing = KrRotation::identity();
        HobbVehicle flyer(&where, &facing, &theUpVector, 0);
        flyer.steerTask.mode = 4;
        FlyingCritter motion(&flyer);
        const KrVector3 target{0, c.height, 10};
        motion.Steer(target);
        const float climb = c.height / target.length() * 10;
        EXPECT_FLOAT_EQ(flyer.velocity.y, c.climbs ? climb : 0.0f) << c.name;
        // The steering stays level and there is no gravity.
        EXPECT_EQ(flyer.steeringForce.y, 0.0f) << c.name;
        EXPECT_EQ(flyer.verticalForce, krZeroVector3) << c.name;
        HobbVehicle::Update(&flyer);
        // The set vertical speed moves the flyer (less the damping).
        EXPECT_FLOAT_EQ(where.y, c.climbs ? climb * 0.99f : 0.0f) << c.name;
        EXPECT_FLOAT_EQ(where.z, 10.0f) << c.name;
    }
}

TEST_F(CritterMotionTest, AFlyerDropsTheSteeringsVerticalPart)
{
    FlyingCritter motion(&vehicle);
    vehicle.steeringVelocity = {0, 3, 2};
    motion.Steer({0, 0, 50});
    EXPECT_EQ(vehicle.steeringVelocity.y, 0.0f);
    ExpectVector(vehicle.steeringForce, {0, 0, 8});
}

TEST_F(CritterMotionTest, ALevelFlyerAimsAtItsHeightWhateverTheTarget)
{
    KrVector3 where{0, 0, 0};
    KrRotation facing = KrRotation::identity();
    HobbVehicle other(&where, &facing, &theUpVector, 0);
    LevelFlightCritter level(&vehicle);
    level.levelHeight = 20;
    FlyingCritter flying(&other);
    for (const KrVector3& target : {KrVector3{3, -7, 40}, KrVector3{-8, 100, 2}, KrVector3{5, 20, -9}}) {
        level.Steer(target);
        flying.Steer({target.x, 20, target.z});
        ExpectVector(vehicle.velocity, other.velocity);
        ExpectVector(vehicle.steeringForce, other.steeringForce);
        ExpectVector(vehicle.angularVelocity, other.angularVelocity);
        EXPECT_FLOAT_EQ(level.distance, flying.distance);
    }
    level.Steer({0, -7, 40});
    EXPECT_FLOAT_EQ(vehicle.velocity.y, 20 / std::sqrt(20.0f * 20 + 40 * 40) * 10);
}

}  // namespace
