// A press belongs to the screen it was made on. The won game's last screen
// holds the whole game in its key wait, which pumps the window's events:
// a click made there is no choice on the menu that the answering key opens.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "framework/KrTitle.h"
#include "framework/display/KrDisplayHost.h"
#include "game/creatures/FollowCam.h"
#include "game/gem/Gem.h"
#include "game/screens/QVMenu.h"
#include "game/shell/SaveGame.h"
#include "game/shell/SceneManager.h"
#include "game/ui/QVBackpack.h"
#include "game/ui/Rorivire.h"
#include "game/ui/RorivireItem.h"
#include "game/world/logic/QVGameObjs.h"
#include "tools/demogen/tests/DemoBootSupport.h"
#include "tools/demogen/tests/DemoPlaySupport.h"

namespace {

using demotest::CurrentLevel;
using demotest::Key;
// "youwon.pix" is the only picture level 2's script shows.
using demotest::ScriptPictures;

// Where "Load Game" stands on the menu's main page (224, 194 to 416, 226
// of the 640 by 480 window).
constexpr int LoadGameX = 320, LoadGameY = 210;

// Whether the pointer stands on the open menu's option.
bool PointerOnOption(char letter)
{
    Rorivire* panel = processMenu.GetPanel();
    if (panel == nullptr) return false;
    for (auto* cell = panel->GetItemList().GetHead(); cell != nullptr; cell = cell->GetCellTailwise()) {
        const Rorivire::Item* item = cell->GetItem();
        const char* id = item->GetOptionIdentifier();
        if (id != nullptr && id[0] == letter) return item->MouseOver();
    }
    return false;
}

// The player takes the key and the gem, comes through the doorway and F6
// saves there. "You won" shows; on it the pointer goes to where the
// menu's "Load Game" will stand and clicks, then M ends the game at the
// menu. The menu stays up:
// the click kept from the last screen chose "Load Game" under the pointer,
// and the save's game at the doorway came back, with "You won" a second
// time three seconds later.
struct WonClickPlay : demotest::Steps {
    bool firstWon = false;
    int wonShown = 0;
    bool wonUp = false;
    std::vector<int> levelsAfterWon;
    bool pointerOnLoadGame = false;
    int pointerX = -1, pointerY = -1;
    int menuPasses = 0;
};
WonClickPlay g_wonClick;

void WatchTheWonClick()
{
    WonClickPlay& p = g_wonClick;
    if (!p.CountPass()) return;
    const int since = p.Since();
    if (p.passes > 3000) return p.Finish();
    switch (p.step) {
    case 0: p.StartLevelTwoOnTheThirdPass(); return;
    case 1: {
        if (since < 5) return;
        if (!demotest::TakeKeyAndGemToTheDoorway()) return p.Finish();
        p.Next();
        return;
    }
    case 2:
        if (demotest::TextsShown("You have the key and the gem.") == 0) return since > 30 ? p.Finish() : void();
        Key(demotest::KeyForward, true);
        p.Next();
        return;
    case 3:
        if (theHero->position.x < 0.5f) return since > 40 ? p.Finish() : void();
        Key(demotest::KeyForward, false);
        Key(demotest::KeyQuickSave, true);
        p.Next();
        return;
    case 4: {
        if (since == 2) Key(demotest::KeyQuickSave, false);
        if (ScriptPictures() == 0) return since > 90 ? p.Finish() : void();
        p.firstWon = true;
        p.wonUp = true;
        p.wonShown = 1;
        // On the last screen, which holds the game in its key wait: the
        // pointer to where "Load Game" will stand, a click, and M a moment
        // later.
        const auto now = static_cast<std::int64_t>(win32::timeGetTime());
        platform::headless::QueueMouseMove(LoadGameX, LoadGameY, now + 200);
        platform::headless::QueueMouseButton(0, true, now + 300);
        platform::headless::QueueMouseButton(0, false, now + 360);
        platform::headless::QueueKey('M', true, now + 700);
        platform::headless::QueueKey('M', false, now + 800);
        p.Next();
        return;
    }
    default: {
        const int level = CurrentLevel();
        if (p.levelsAfterWon.empty() || p.levelsAfterWon.back() != level) p.levelsAfterWon.push_back(level);
        const bool up = ScriptPictures() != 0;
        if (up && !p.wonUp) ++p.wonShown;
        p.wonUp = up;
        if (level == 1 && processMenu.IsOpen()) {
            // Once the menu has drawn what is under the pointer.
            if (++p.menuPasses == 5) {
                p.pointerOnLoadGame = PointerOnOption('b');
                krHostGetMousePos(p.pointerX, p.pointerY);
            }
            // Five seconds at the menu: it took no choice.
            if (p.menuPasses > 75) return p.Finish();
        }
        // The save's game came back: that is all there is to see.
        if (p.levelsAfterWon.size() > 1) return p.Finish();
        return since > 1500 ? p.Finish() : void();
    }
    }
}

TEST(ScreenPressPlay, AClickOnTheWonScreenIsNoChoiceOnTheMenuThatItsKeyOpens)
{
    demotest::DemoRootBoot boot("wonclick");
    if (!boot.Ready()) GTEST_SKIP() << "no demo root at " << boot.Root();
    g_wonClick = WonClickPlay{};
    bool saved = false;
    EXPECT_EQ(demotest::RunWithoutASave(boot, WatchTheWonClick, 300000, &saved), 0);
    const WonClickPlay& p = g_wonClick;
    ASSERT_TRUE(p.done) << "stopped at step " << p.step;
    ASSERT_TRUE(p.firstWon) << "stopped at step " << p.step;
    EXPECT_TRUE(saved) << "F6 saved at the doorway";
    // The key wait holds the pass that LOADLEVEL ends: the next pass is
    // the menu's.
    EXPECT_EQ(p.levelsAfterWon, std::vector<int>{1}) << "M ends the game at the menu, and it stays there";
    EXPECT_EQ(p.wonShown, 1) << "\"You won\" once";
    EXPECT_TRUE(p.pointerOnLoadGame) << "the pointer stands on \"Load Game\" as the menu opens: at " << p.pointerX
                                     << ", " << p.pointerY;
    EXPECT_GT(p.menuPasses, 75);
}

}  // namespace
