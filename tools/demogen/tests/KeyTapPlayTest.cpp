// Quick taps in level 2: a key that goes down and up again between two
// passes of the game (a tap shorter than a pass, or both events taken in
// one batch) is one press on the next pass, for each one-shot action: the
// quit menu opens on an Escape tap and a second tap closes it, O opens the
// carousel, F6 writes the quick save. A tap counts once: the menu a tap
// opened stays open on the passes after it. Headless here; KeyTapPlayWindow
// runs the same play on the SDL back-end's scripted play in a real window.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "framework/KrTitle.h"
#include "game/base/SaveNumber.h"
#include "game/creatures/FollowCam.h"
#include "game/gem/Gem.h"
#include "game/screens/QVMenu.h"
#include "game/shell/RenderTickTask.h"
#include "game/shell/SceneManager.h"
#include "game/ui/QVBackpack.h"
#include "platform/Backend.h"
#include "platform/Clock.h"
#include "platform/Window.h"
#include "platform/backend/HeadlessBackend.h"
#include "tools/demogen/tests/DemoBootSupport.h"
#include "tools/demogen/tests/DemoPlaySupport.h"

namespace {

using namespace demotest;

// Down and up queued at the same moment: the pump takes both in one batch,
// before the next pass reads the keys.
void Tap(int key)
{
    const auto now = static_cast<std::int64_t>(win32::timeGetTime());
    platform::headless::QueueKey(key, true, now);
    platform::headless::QueueKey(key, false, now);
}

enum Step { Enter, MenuOpened, MenuStillOpen, MenuClosed, QuickSave, OpenCarousel, End };

struct TapPlay {
    int step = Enter;
    int passes = 0;  // of level 2
    bool menuOpened = false, menuStayedOpen = false, menuClosed = false;
    bool carouselOpened = false, quickSaved = false;
    bool done = false;
};
TapPlay g_tap;

void WatchTheTaps()
{
    TapPlay& t = g_tap;
    if (t.step == Enter && t.passes == 0) {
        if (CurrentLevel() != 1 || !processMenu.IsOpen() || RenderTickTask::FrameCount() < 3) return;
        processMenu.Close();
        GameEngine.Load_Level_By_Number(2, GEM::LoadNew);
        t.passes = 1;
        return;
    }
    if (CurrentLevel() != 2 || theHero == nullptr || t.done) return;
    ++t.passes;
    switch (t.step) {
    case Enter:
        if (t.passes < 8) return;
        Tap(win32::VK_ESCAPE);
        t.step = MenuOpened;
        return;
    case MenuOpened:
        // The pass that read the tap has run.
        t.menuOpened = theHero->EscRorivire != nullptr;
        t.step = MenuStillOpen;
        return;
    case MenuStillOpen:
        // Three passes on: the one tap was not read again as a second press.
        if (t.passes < 12) return;
        t.menuStayedOpen = theHero->EscRorivire != nullptr;
        Tap(win32::VK_ESCAPE);
        t.step = MenuClosed;
        return;
    case MenuClosed:
        t.menuClosed = theHero->EscRorivire == nullptr;
        std::filesystem::remove(SaveGameFileName);
        Tap(KeyQuickSave);
        t.step = QuickSave;
        return;
    case QuickSave:
        t.quickSaved = std::filesystem::exists(SaveGameFileName);
        gameBackpack.AddItem("key", 1);
        Tap('O');
        t.step = OpenCarousel;
        return;
    case OpenCarousel:
        t.carouselOpened = theHero->Inventory != nullptr;
        t.step = End;
        return;
    default:
        t.done = true;
        if (theTitle != nullptr) theTitle->quit = 1;
        return;
    }
}

TEST(KeyTapPlay, AKeyDownAndUpBetweenTwoPassesIsOnePressOnTheNextPass)
{
    demotest::DemoRootBoot boot("demotaps");
    if (!boot.Ready()) GTEST_SKIP() << "no demo root at " << boot.Root();
    if (!platform::IsHeadless()) {
        ASSERT_STREQ(platform::GetBackend().Name(), "sdl");
        ASSERT_TRUE(platform::GetBackend().VirtualClock()) << "the SDL back-end needs QEL_SCRIPTED_PLAY=1";
    }
    g_tap = TapPlay{};
    boot.EachPass(WatchTheTaps);
    EXPECT_EQ(boot.Run(60000), 0);
    const TapPlay& t = g_tap;
    ASSERT_TRUE(t.done) << "the play stopped at step " << t.step;
    EXPECT_TRUE(t.menuOpened) << "an Escape tap opened no quit menu";
    EXPECT_TRUE(t.menuStayedOpen) << "the tap that opened the quit menu closed it again";
    EXPECT_TRUE(t.menuClosed) << "an Escape tap left the quit menu open";
    EXPECT_TRUE(t.carouselOpened) << "an O tap opened no carousel";
    EXPECT_TRUE(t.quickSaved) << "an F6 tap wrote no quick save";
}

}  // namespace
