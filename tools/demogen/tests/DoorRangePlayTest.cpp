// Level 2's door as a player meets it off the scripted path: he comes
// within 6 of the doorway but not within the 2.5 that opens the door, and
// walks away again. The door never opened, so leaving the range changes
// nothing: the slide stays shut at its first frame and no sound plays.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/KrTitle.h"
#include "framework/math/KrRotation.h"
#include "framework/math/KrVector.h"
#include "game/creatures/FollowCam.h"
#include "game/gem/Gem.h"
#include "game/screens/QVMenu.h"
#include "game/shell/SceneManager.h"
#include "game/world/anim/QV3DAnimAction.h"
#include "platform/backend/HeadlessBackend.h"
#include "tools/demogen/tests/DemoBootSupport.h"
#include "tools/demogen/tests/DemoPlaySupport.h"

namespace {

struct DoorRange {
    int passes = 0;
    int step = 0;
    int at = 0;
    std::vector<int> frames;  // the slide's frame, each pass from the first move
    bool everPlaying = false;
    int plays = -1;  // sounds started from the first move on
    bool done = false;
};
DoorRange g_range;

void Place(float x)
{
    KrVector3 where{x, 2.0f, 0.0f};
    KrRotation how = theHero->orientation;
    theHero->SetWhere(where, how);
}

void WatchTheRange()
{
    DoorRange& r = g_range;
    if (r.done || theHero == nullptr) return;
    ++r.passes;
    const int since = r.passes - r.at;
    if (r.step == 0) {
        if (demotest::CurrentLevel() != 1 || r.passes < 3) return;
        processMenu.Close();
        GameEngine.Load_Level_By_Number(2, GEM::LoadNew);
        r.step = 1;
        r.at = r.passes;
        return;
    }
    if (r.step == 1) {
        if (since < 5) return;
        platform::headless::ClearSoundJournal();
        // 4.5 from the doorway (0, 2, 0): inside 6, outside 2.5.
        Place(-4.5f);
        r.step = 2;
        r.at = r.passes;
        return;
    }
    const QV3DAnimAction* slide = demotest::DoorSlide();
    r.frames.push_back(slide != nullptr ? slide->currentFrame : -1);
    if (slide != nullptr && !slide->stopped) r.everPlaying = true;
    if (r.step == 2) {
        if (since < 20) return;
        Place(-9.0f);
        r.step = 3;
        r.at = r.passes;
        return;
    }
    if (since < 30) return;
    r.plays = 0;
    for (const std::string& line : platform::headless::SoundJournal())
        if (line.rfind("play ", 0) == 0) ++r.plays;
    r.done = true;
    if (theTitle != nullptr) theTitle->quit = 1;
}

TEST(DoorRangePlay, LeavingTheDoorwaysRangeMovesNoDoorThatNeverOpened)
{
    demotest::DemoRootBoot boot("doorrange");
    if (!boot.Ready()) GTEST_SKIP() << "no demo root at " << boot.Root();
    boot.OfferSoundDevice();
    g_range = DoorRange{};
    boot.EachPass(WatchTheRange);
    EXPECT_EQ(boot.Run(30000), 0);
    const DoorRange& r = g_range;
    ASSERT_TRUE(r.done) << "stopped at step " << r.step;
    EXPECT_FALSE(r.everPlaying) << "the slide never runs";
    EXPECT_EQ(r.frames, std::vector<int>(r.frames.size(), 0)) << "the door stays shut";
    EXPECT_EQ(r.plays, 0) << "no door sound";
}

}  // namespace
