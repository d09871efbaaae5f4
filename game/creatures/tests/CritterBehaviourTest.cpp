// The common targets of a creature: the player, its own place, away from
// the player, and a wandering point.
#include "game/creatures/CritterBehaviour.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/creatures/CreatureClock.h"
#include "game/creatures/CritterMotion.h"
#include "game/creatures/HobbVehicle.h"
#include "game/world/scene/CntrlpanMap.h"
#include "platform/CRuntime.h"

namespace {

// A motion model that remembers where it was asked to steer.
class RecordingMotion : public CritterMotion {
public:
    using CritterMotion::CritterMotion;
    // Records each target instead of moving, so the tests can read back, in order, every point the
    // behaviour steered toward.
    void Steer(const KrVector3& target) override { targets.push_back(target); }
    std::vector<KrVector3> targets;
};

// The frame number the test clock reports; tests set it directly to drive the timing of Wander.
std::uint32_t testFrame = 0;
std::uint32_t TestFrameCount() { return testFrame; }

class CritterBehaviourTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The current clock services are kept so TearDown can put them back after the test clock
        // replaces them.
        saved = CreatureClock::Services();
        CreatureClockServices clock;
        clock.frameCount = &TestFrameCount;
        CreatureClock::SetServices(&clock);
        testFrame = 0;
    }
    void TearDown() override
    {
        CreatureClock::SetServices(&saved);
        // posOfHero is a global that a test may point at its own hero, so it is cleared before the
        // fixture's vehicles are destroyed.
        posOfHero = nullptr;
    }

    CreatureClockServices saved;
    KrVector3 position{1.0f, 0.0f, 1.0f};
    KrRotation orientation = KrRotation::identity();
    // Members are built in declaration order, so position and orientation exist before the vehicle
    // takes their addresses, and the vehicle before the motion and behaviour built on it.
    HobbVehicle vehicle{&position, &orientation, &theUpVector, 0};
    RecordingMotion motion{&vehicle};
    CritterBehaviour behaviour{&motion};

    KrVector3 heroPosition{4.0f, 0.0f, 5.0f};
    KrRotation heroOrientation = KrRotation::identity();
    HobbVehicle hero{&heroPosition, &heroOrientation, &theUpVector, 0};
};

TEST_F(CritterBehaviourTest, SeeksAndFleesThePlayer)
{
    posOfHero = &hero;
    behaviour.SeekPlayer();
    // Flee mirrors the player through the creature: 2 × (1, 0, 1) − (4, 0, 5) = (−2, 0, −3).
    behaviour.Flee();
    behaviour.HoldPosition();
    ASSERT_EQ(motion.targets.size(), 3u);
    EXPECT_EQ(motion.targets[0], KrVector3(4, 0, 5));
    // The player mirrored through the creature.
    EXPECT_EQ(motion.targets[1], KrVector3(-2, 0, -3));
    EXPECT_EQ(motion.targets[2], KrVector3(1, 0, 1));
}

TEST_F(CritterBehaviourTest, WithoutAPlayerVehicleThereIsNothingToSeekOrFlee)
{
    behaviour.SeekPlayer();
    behaviour.Flee();
    EXPECT_TRUE(motion.targets.empty());
}

TEST_F(CritterBehaviourTest, StopTurningZeroesTheTurn)
{
    vehicle.angularVelocity = {3, 1, 2};
    vehicle.angularAcceleration = {1, 1, 1};
    behaviour.StopTurning();
    EXPECT_EQ(vehicle.angularVelocity, krZeroVector3);
    EXPECT_EQ(vehicle.angularAcceleration, krZeroVector3);
}

TEST_F(CritterBehaviourTest, WanderPicksANewTargetAtMostEveryTwentyFrames)
{
    behaviour.wanderCentre = {10, 0, -10};
    behaviour.wanderRadius = 5;
    // A fixed seed makes the drawn targets, and so the frames at which they change, repeatable.
    crt::srand(7);
    std::vector<std::uint32_t> changes;
    KrVector3 last = behaviour.wanderTarget;
    // Frames 0 to 60 inclusive make 61 calls, which is why 61 targets are expected below.
    for (testFrame = 0; testFrame <= 60; ++testFrame) {
        behaviour.Wander();
        if (behaviour.wanderTarget != last) changes.push_back(testFrame);
        last = behaviour.wanderTarget;
        if (testFrame == 0) continue;  // nothing drawn yet
        for (int axis = 0; axis < 3; ++axis) {
            // Each axis of the target stays within wanderRadius (5) of the centre.
            EXPECT_LE(behaviour.wanderTarget[axis], behaviour.wanderCentre[axis] + 5);
            EXPECT_GE(behaviour.wanderTarget[axis], behaviour.wanderCentre[axis] - 5);
        }
    }
    // Once the frame passes the next wander frame, which is then set 20 on.
    EXPECT_EQ(changes, (std::vector<std::uint32_t>{1, 22, 43}));
    // Every call steers, toward the current target.
    ASSERT_EQ(motion.targets.size(), 61u);
    EXPECT_EQ(motion.targets.back(), behaviour.wanderTarget);
}

TEST_F(CritterBehaviourTest, WanderDrawsFromTheGamesRandomNumbers)
{
    behaviour.wanderCentre = {10, 0, -10};
    behaviour.wanderRadius = 5;
    crt::srand(7);
    // The draws are taken in the order Wander uses them: z first, then y, then x.
    const int z = crt::rand(), y = crt::rand(), x = crt::rand();
    crt::srand(7);
    testFrame = 1;
    behaviour.Wander();
    // Each draw is scaled from 0..32767 to −1..1, then by the radius; a draw of 0 gives centre − 5
    // and 32767 gives centre + 5.
    EXPECT_NEAR(behaviour.wanderTarget.x, 10 + (x / 32767.0 * 2 - 1) * 5, 1e-5);
    EXPECT_NEAR(behaviour.wanderTarget.y, 0 + (y / 32767.0 * 2 - 1) * 5, 1e-5);
    EXPECT_NEAR(behaviour.wanderTarget.z, -10 + (z / 32767.0 * 2 - 1) * 5, 1e-5);
    // The draw at frame 1 sets the next wander frame 20 frames later: 1 + 20 = 21.
    EXPECT_EQ(behaviour.nextWanderFrame, 21);
}

}  // namespace
