// The player's footsteps: which sound, and how far apart on the clock.
#include "game/creatures/Footsteps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/backend/HeadlessBackend.h"

namespace hl = platform::headless;

namespace {

std::vector<std::string> played;
void Record(const char* name) { played.push_back(name); }

class FootstepsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        hl::Reset();
        hl::SetClockStep(0);
        played.clear();
        steps.playSound = &Record;
    }
    void TearDown() override { hl::Reset(); }

    // Calls Play every 10 ms for the span and returns the times (ms from
    // the start) of the steps.
    std::vector<int> StepTimes(float speed, float walkSpeed, int span)
    {
        std::vector<int> times;
        for (int t = 0; t <= span; t += 10) {
            const std::size_t before = played.size();
            steps.Play(speed, walkSpeed, false);
            if (played.size() != before) times.push_back(t);
            hl::AdvanceClock(10);
        }
        return times;
    }

    Footsteps steps;
};

TEST_F(FootstepsTest, StepsComeCloserTogetherTheFasterThePlayerGoes)
{
    struct Case {
        const char* name;
        float speed, walkSpeed;
        std::vector<int> times;
    } cases[] = {
        // (2 - 1) x 250 at the walk speed.
        {"walking", 2.0f, 2.0f, {0, 250, 500, 750, 1000}},
        // (2 - 0.5) x 250 at half the walk speed.
        {"strolling", 1.0f, 2.0f, {0, 380, 760}},
        // (2 - 1.6) x 250 = 100.
        {"running", 3.2f, 2.0f, {0, 100, 200, 300}},
        // At twice the walk speed and beyond, a step every call.
        {"sprinting", 5.0f, 2.0f, {0, 10, 20, 30}},
        // No walk speed: every speed counts as walking.
        {"no walk speed", 3.0f, 0.0f, {0, 250}},
    };
    for (Case& c : cases) {
        Footsteps fresh;
        fresh.playSound = &Record;
        steps = fresh;
        const int span = c.times.back();
        EXPECT_EQ(StepTimes(c.speed, c.walkSpeed, span), c.times) << c.name;
    }
}

TEST_F(FootstepsTest, LeftAndRightInTurnOnStoneOrMetal)
{
    steps.Play(1, 1, false);
    hl::AdvanceClock(250);
    steps.Play(1, 1, false);
    hl::AdvanceClock(250);
    steps.Play(1, 1, true);
    hl::AdvanceClock(250);
    steps.Play(1, 1, true);
    EXPECT_EQ(played,
              (std::vector<std::string>{"SND_footLStone", "SND_footRStone", "SND_footLMetal", "SND_footRMetal"}));
}

TEST_F(FootstepsTest, SilentBelowAThousandthOfAUnit)
{
    steps.Play(0.0009f, 1, false);
    steps.Play(0.0f, 1, false);
    EXPECT_TRUE(played.empty());
    steps.Play(0.001f, 1, false);
    EXPECT_EQ(played.size(), 1u);
}

TEST_F(FootstepsTest, WithoutASoundDeviceNothingBreaks)
{
    steps.playSound = nullptr;
    steps.Play(1, 1, false);
    EXPECT_FALSE(steps.leftFootNext);
}

}  // namespace
