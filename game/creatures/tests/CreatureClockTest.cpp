// The creatures' frame clock reads the counter the shell installs.
#include "game/creatures/CreatureClock.h"

#include <gtest/gtest.h>

namespace {

std::uint32_t SevenFrames() { return 7; }

TEST(CreatureClockTest, ReadsTheInstalledCounterAndStandsAtZeroWithout)
{
    // The services are global, so the test saves them here and puts them back at the end for later
    // tests.
    const CreatureClockServices saved = CreatureClock::Services();
    CreatureClock::SetServices(nullptr);
    EXPECT_EQ(CreatureClock::FrameCount(), 0u);
    CreatureClockServices clock;
    clock.frameCount = &SevenFrames;
    CreatureClock::SetServices(&clock);
    EXPECT_EQ(CreatureClock::FrameCount(), 7u);
    CreatureClock::SetServices(&saved);
}

}  // namespace
