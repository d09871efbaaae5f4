// A quick load gives the world as it was saved. Level 2 of the demo: the
// player takes the gem (its PICKUP trap stops the sparkle over it) and
// looks down; F6 saves; then he looks level and F7 loads. The level's
// LOADING starts the sparkle only while the gem is not carried, so after
// the load no sparkle burns over the empty spot, the gem is carried, and
// the player looks down as he did when he saved.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "framework/KrTitle.h"
#include "game/creatures/FollowCam.h"
#include "game/gem/Gem.h"
#include "game/gem/GemUpdate.h"
#include "game/screens/QVMenu.h"
#include "game/shell/SaveGame.h"
#include "game/shell/SceneManager.h"
#include "game/ui/QVBackpack.h"
#include "game/world/logic/QVGameObjs.h"
#include "game/world/particles/QVParticleSystem.h"
#include "game/world/particles/QVParticleSystemManager.h"
#include "tools/demogen/tests/DemoBootSupport.h"
#include "tools/demogen/tests/DemoPlaySupport.h"

namespace {

using demotest::CurrentLevel;
using demotest::Key;

constexpr float SavedLook = -0.4f;

// The sparkles still burning: a stopped one only lets its motes die out.
int Sparkles()
{
    QVParticleSystem* sparkle = QVParticleSystemManager::FindSystem(1);
    return sparkle != nullptr && sparkle->GetEmitter().state != PARTICLE_STOPPING ? 1 : 0;
}

struct LoadPlay : demotest::Steps {
    int sparklesAtStart = -1;
    int sparklesBeforeSave = -1;
    int sparklesAfterLoad = -1;
    bool gemCarriedAfterLoad = false;
    int gemsInTheLevelAfterLoad = -1;
    float lookAfterLoad = 0.0f;
};
LoadPlay g_load;

void WatchTheLoad()
{
    LoadPlay& p = g_load;
    if (!p.CountPass()) return;
    const int since = p.Since();
    switch (p.step) {
    case 0: p.StartLevelTwoOnTheThirdPass(); return;
    case 1: {
        if (since < 5) return;
        p.sparklesAtStart = Sparkles();
        // The gem taken as a click takes it: into the backpack, PICKUP, and
        // the object gone from the level.
        QVGameObject* gem = nullptr;
        for (int i = 0; i < GameObjs.GameObjectCount(); ++i) {
            QVGameObject* o = GameObjs.GameObjectAt(i);
            if (o->type == enOBJ_OBJECT && o->Name != nullptr && std::string(o->Name) == "gem") gem = o;
        }
        if (gem == nullptr || !gameBackpack.AddItem(gem->Name, gem->InventorySize)) return p.Finish();
        GameEngine.Pickup("gem");
        GameObjs.PickUp(gem);
        theHero->ActualUpLooking = SavedLook;
        p.Next();
        return;
    }
    case 2:
        if (since < 3) return;
        p.sparklesBeforeSave = Sparkles();
        Key(demotest::KeyQuickSave, true);
        p.Next();
        return;
    case 3:
        if (since == 2) Key(demotest::KeyQuickSave, false);
        if (since < 5) return;
        theHero->ActualUpLooking = 0.0f;
        Key(demotest::KeyQuickLoad, true);
        p.Next();
        return;
    default:
        if (since == 2) Key(demotest::KeyQuickLoad, false);
        if (since < 6) return;
        p.sparklesAfterLoad = Sparkles();
        p.gemCarriedAfterLoad = gameBackpack.HasItem("gem");
        p.gemsInTheLevelAfterLoad = demotest::ObjectsNamed("gem", enOBJ_OBJECT, nullptr);
        p.lookAfterLoad = theHero->ActualUpLooking;
        p.Finish();
        return;
    }
}

TEST(LoadPlay, AQuickLoadGivesTheWorldAsSavedWithoutTheHeldGemsSparkle)
{
    demotest::DemoRootBoot boot("loadplay");
    if (!boot.Ready()) GTEST_SKIP() << "no demo root at " << boot.Root();
    g_load = LoadPlay{};
    EXPECT_EQ(demotest::RunWithoutASave(boot, WatchTheLoad, 30000), 0);
    const LoadPlay& p = g_load;
    ASSERT_TRUE(p.done) << "stopped at step " << p.step;
    ASSERT_EQ(p.sparklesAtStart, 1) << "the sparkle over the gem";
    EXPECT_EQ(p.sparklesBeforeSave, 0) << "taking the gem stops it";
    EXPECT_EQ(p.sparklesAfterLoad, 0) << "the gem is held: no sparkle over its empty spot";
    EXPECT_TRUE(p.gemCarriedAfterLoad);
    EXPECT_EQ(p.gemsInTheLevelAfterLoad, 0);
    EXPECT_FLOAT_EQ(p.lookAfterLoad, SavedLook) << "looking down as when saved";
}

}  // namespace

// ---- A won game loaded again from the quit menu ----

namespace {

using demotest::ChooseOption;
// "youwon.pix" is the only picture level 2's script shows.
using demotest::ScriptPictures;

constexpr int KeyEscape = 27;
// How long the player looks at the last screen before pressing M.
constexpr std::int64_t WonWaitMs = 500;

void QueueM()
{
    const auto now = static_cast<std::int64_t>(win32::timeGetTime());
    platform::headless::QueueKey('M', true, now + WonWaitMs);
    platform::headless::QueueKey('M', false, now + WonWaitMs + 100);
}

// The player takes the key and the gem and comes to the doorway: "You
// have the key and the gem.", and F6 saves while "You won" is still three
// seconds off. The last screen shows and M ends the game at the menu,
// whose "Load Game" loads the save; before "You won" comes, Escape opens
// the quit menu and F7 loads the save again over it. The loaded game
// holds nothing of the one it replaced, the quit menu neither: "You won"
// shows once, over the game and not over a quit menu, and its M ends the
// game at the menu, as in the game that was saved.
struct WonAgainPlay : demotest::Steps {
    bool saidHaveBoth = false;
    bool firstWon = false;
    bool quitMenuUp = false;
    bool quitMenuAfterLoad = true;
    int wonShown = 0;
    bool wonUp = false;
    std::vector<int> levelsAfterLoad;
    int menuPasses = 0;
};
WonAgainPlay g_wonAgain;

void WatchTheWonAgain()
{
    WonAgainPlay& p = g_wonAgain;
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
        // The door slides open; he walks on into the doorway.
        if (demotest::TextsShown("You have the key and the gem.") == 0) return since > 30 ? p.Finish() : void();
        p.saidHaveBoth = true;
        Key(demotest::KeyForward, true);
        p.Next();
        return;
    case 3:
        if (theHero->position.x < 0.5f) return since > 40 ? p.Finish() : void();
        Key(demotest::KeyForward, false);
        Key(demotest::KeyQuickSave, true);
        p.Next();
        return;
    case 4:
        if (since == 2) Key(demotest::KeyQuickSave, false);
        if (ScriptPictures() == 0) return since > 90 ? p.Finish() : void();
        p.firstWon = true;
        QueueM();
        p.Next();
        return;
    case 5:
        // At the menu: "Load Game".
        if (CurrentLevel() != 1 || !processMenu.IsOpen() || since < 10) return since > 300 ? p.Finish() : void();
        if (!ChooseOption('b', processMenu.GetPanel())) return p.Finish();
        p.Next();
        return;
    case 6:
        if (CurrentLevel() != 2 || processMenu.IsOpen()) return since > 100 ? p.Finish() : void();
        p.Next();
        return;
    case 7:
        // The save loaded; within the three seconds, Escape, then F7.
        if (since == 3) Key(KeyEscape, true);
        if (since == 5) Key(KeyEscape, false);
        if (since == 8) {
            p.quitMenuUp = theHero->EscRorivire != nullptr;
            Key(demotest::KeyQuickLoad, true);
        }
        if (since == 10) {
            Key(demotest::KeyQuickLoad, false);
            p.Next();
        }
        return;
    default: {
        const int level = CurrentLevel();
        // The quit menu was the replaced game's: it went with the load.
        if (p.levelsAfterLoad.empty()) p.quitMenuAfterLoad = theHero->EscRorivire != nullptr;
        if (p.levelsAfterLoad.empty() || p.levelsAfterLoad.back() != level) p.levelsAfterLoad.push_back(level);
        const bool up = ScriptPictures() != 0;
        if (up && !p.wonUp) {
            ++p.wonShown;
            QueueM();
        }
        p.wonUp = up;
        // Five seconds at the menu: nothing of the loaded game comes
        // after it.
        if (level == 1 && processMenu.IsOpen() && ++p.menuPasses > 75) return p.Finish();
        return;
    }
    }
}

TEST(LoadPlay, AQuickLoadOverTheQuitMenuLeavesNothingOfTheGameItReplaced)
{
    demotest::DemoRootBoot boot("loadwonagain");
    if (!boot.Ready()) GTEST_SKIP() << "no demo root at " << boot.Root();
    g_wonAgain = WonAgainPlay{};
    EXPECT_EQ(demotest::RunWithoutASave(boot, WatchTheWonAgain, 300000), 0);
    const WonAgainPlay& p = g_wonAgain;
    ASSERT_TRUE(p.done) << "stopped at step " << p.step;
    ASSERT_TRUE(p.saidHaveBoth) << "stopped at step " << p.step;
    ASSERT_TRUE(p.firstWon) << "stopped at step " << p.step;
    ASSERT_GE(p.step, 8) << "stopped at step " << p.step;
    EXPECT_TRUE(p.quitMenuUp) << "Escape opens the quit menu";
    EXPECT_FALSE(p.quitMenuAfterLoad) << "the quit menu stands over the loaded game";
    EXPECT_EQ(p.wonShown, 1) << "\"You won\" after the load";
    EXPECT_EQ(p.levelsAfterLoad, (std::vector<int>{2, 1})) << "M ends the loaded game at the menu";
}

}  // namespace

// ---- F6 as the win comes ----

namespace {

// The line a refused save shows.
constexpr const char* CannotSave = "The game cannot be saved now.";

// The ticks still to wait of the first scheduled entry of that text; no
// entry gives INT32_MIN.
std::int32_t TicksTo(const char* text)
{
    struct Schedule : GEM {
        using GEM::ScheduleList;
    };
    for (const LCell<GEM::MiniSMPT*>* cell = (GameEngine.*(&Schedule::ScheduleList)).GetHead(); cell != nullptr;
         cell = cell->GetCellTailwise())
        if (std::string(cell->GetItem()->EventCharacters.CharP) == text) return cell->GetItem()->FramesToCompletion;
    return INT32_MIN;
}

// The player takes the key and the gem to the doorway: "You have the key
// and the gem.", and "won" scheduled three seconds on. The pass that
// raises it (its entry one tick from due as the pass starts) shows the
// last screen and schedules the hold behind it ("over") for the next
// pass; F6 pressed in that pass, or the save an older build wrote then,
// is what the plays below take. Each play's own steps follow.
struct WinPassPlay : demotest::Steps {
    // Called at the start of the pass that follows the win's: the last
    // screen is up and the hold comes in this pass.
    void (*afterTheWin)(WinPassPlay& p) = nullptr;
    void (*thenEachPass)(WinPassPlay& p) = nullptr;
    bool pressF6 = false;
    std::filesystem::path saveFile;
    // A save taken before the win, and the save file after the win's pass.
    std::string savedBefore, savedAfter;
    int cannotSaveShown = -1;
    std::size_t picturesAfterTheWin = 0;
    // The loaded game: its levels, the turn of the Left arrow, the last
    // screen shown again.
    std::vector<int> levels;
    std::int32_t overAfterTheLoad = 0;
    std::size_t picturesAfterTheLoad = 1;
    float turned = 0.0f;
    int loadedAt = 0;
    float facing = 0.0f;
    bool saidHaveBothAgain = false;
    int wonAgain = 0;
    bool wonUp = false;
};
WinPassPlay g_winPass;

void WatchTheWinPass()
{
    WinPassPlay& p = g_winPass;
    if (!p.CountPass()) return;
    const int since = p.Since();
    if (p.passes > 3000) return p.Finish();
    switch (p.step) {
    case 0: p.StartLevelTwoOnTheThirdPass(); return;
    case 1:
        if (since < 5) return;
        if (!demotest::TakeKeyAndGemToTheDoorway()) return p.Finish();
        p.Next();
        return;
    case 2:
        if (demotest::TextsShown("You have the key and the gem.") == 0) return since > 30 ? p.Finish() : void();
        // A save the game takes: "won" is three seconds off.
        if (p.pressF6) Key(demotest::KeyQuickSave, true);
        p.Next();
        return;
    case 3:
        if (since == 2 && p.pressF6) {
            Key(demotest::KeyQuickSave, false);
            p.savedBefore = demotest::RootCopy::Read(p.saveFile);
        }
        if (since < 3 || TicksTo("won") != 1) return since > 90 ? p.Finish() : void();
        // This pass raises "won".
        if (p.pressF6) {
            const auto now = static_cast<std::int64_t>(win32::timeGetTime());
            platform::headless::QueueKey(demotest::KeyQuickSave, true, now);
            platform::headless::QueueKey(demotest::KeyQuickSave, false, now + 20);
        }
        p.Next();
        return;
    case 4:
        p.picturesAfterTheWin = ScriptPictures();
        p.cannotSaveShown = demotest::TextsShown(CannotSave);
        p.afterTheWin(p);
        QueueM();
        p.Next();
        return;
    default: p.thenEachPass(p); return;
    }
}

// F6 in the win's pass: the save is refused with its line, and the save
// taken before stays; M at the last screen ends the game at the menu.
void SaveRefused(WinPassPlay& p) { p.savedAfter = demotest::RootCopy::Read(p.saveFile); }

void EndAtTheMenu(WinPassPlay& p)
{
    if (CurrentLevel() == 1 && processMenu.IsOpen()) return p.Finish();
    if (p.Since() > 300) p.Finish();
}

TEST(LoadPlay, F6AsTheWinComesSavesNothingAndSaysSo)
{
    demotest::DemoRootBoot boot("loadwinpass");
    if (!boot.Ready()) GTEST_SKIP() << "no demo root at " << boot.Root();
    g_winPass = WinPassPlay{};
    g_winPass.pressF6 = true;
    g_winPass.saveFile = boot.Root() / "data" / SaveGameFileName;
    g_winPass.afterTheWin = SaveRefused;
    g_winPass.thenEachPass = EndAtTheMenu;
    EXPECT_EQ(demotest::RunWithoutASave(boot, WatchTheWinPass, 300000), 0);
    const WinPassPlay& p = g_winPass;
    ASSERT_TRUE(p.done) << "stopped at step " << p.step;
    ASSERT_GE(p.step, 5) << "stopped at step " << p.step;
    ASSERT_NE(p.savedBefore.find(" \"won\" "), std::string::npos) << "saved as \"won\" waits: " << p.savedBefore;
    EXPECT_EQ(p.picturesAfterTheWin, 1u) << "\"You won\" shows";
    EXPECT_EQ(p.cannotSaveShown, 1) << "the line says the game is not saved";
    EXPECT_EQ(p.savedAfter, p.savedBefore) << "the save before the win stays";
}

// The save an older build wrote in the win's pass (its schedule holding
// the hold, "over", past due, and no last screen), loaded from the menu:
// the game at the doorway plays (the Left arrow turns the player), the
// hold does not come without its screen, and the doorway's trap says
// "You have the key and the gem." again, whose "You won" follows, held
// until M ends the game at the menu.
void WriteAsAnOlderBuild(WinPassPlay& p)
{
    std::ostringstream out;
    if (!WriteSaveGame(out)) return;
    p.savedAfter = out.str();
    std::ofstream(p.saveFile, std::ios::binary | std::ios::trunc) << p.savedAfter;
}

void LoadAndPlayOn(WinPassPlay& p)
{
    const int since = p.Since();
    const int level = CurrentLevel();
    if (p.levels.empty() || p.levels.back() != level) p.levels.push_back(level);
    if (p.levels == std::vector<int>{1}) {
        // At the menu: "Load Game".
        if (!processMenu.IsOpen() || since < 10) return since > 300 ? p.Finish() : void();
        if (since == 10 && !ChooseOption('b', processMenu.GetPanel())) p.Finish();
        return;
    }
    if (p.levels == std::vector<int>{1, 2} && !processMenu.IsOpen()) {
        if (p.loadedAt == 0) {
            p.loadedAt = p.passes;
            p.overAfterTheLoad = TicksTo("over");
            p.picturesAfterTheLoad = ScriptPictures();
            p.facing = theHero->orientation.y;
            Key(win32::VK_LEFT, true);
        }
        if (p.passes - p.loadedAt == 8) {
            Key(win32::VK_LEFT, false);
            p.turned = theHero->orientation.y - p.facing;
        }
        if (demotest::TextsShown("You have the key and the gem.") != 0) p.saidHaveBothAgain = true;
        const bool up = ScriptPictures() != 0;
        if (up && !p.wonUp) {
            ++p.wonAgain;
            QueueM();
        }
        p.wonUp = up;
        if (p.passes - p.loadedAt > 300) p.Finish();
        return;
    }
    if (level == 1 && p.levels.size() > 2) p.Finish();
}

TEST(LoadPlay, ASaveAnOlderBuildWroteAsTheWinCameLoadsToAGameThatPlaysOn)
{
    demotest::DemoRootBoot boot("loadolderwin");
    if (!boot.Ready()) GTEST_SKIP() << "no demo root at " << boot.Root();
    g_winPass = WinPassPlay{};
    g_winPass.saveFile = boot.Root() / "data" / SaveGameFileName;
    g_winPass.afterTheWin = WriteAsAnOlderBuild;
    g_winPass.thenEachPass = LoadAndPlayOn;
    EXPECT_EQ(demotest::RunWithoutASave(boot, WatchTheWinPass, 300000), 0);
    const WinPassPlay& p = g_winPass;
    ASSERT_TRUE(p.done) << "stopped at step " << p.step;
    ASSERT_NE(p.savedAfter.find("O -1 \"over\""), std::string::npos) << p.savedAfter;
    EXPECT_EQ(p.levels, (std::vector<int>{1, 2, 1})) << "loaded, then M at the last screen";
    EXPECT_EQ(p.overAfterTheLoad, INT32_MIN) << "the hold is not put back";
    EXPECT_EQ(p.picturesAfterTheLoad, 0u);
    EXPECT_NE(p.turned, 0.0f) << "the Left arrow turns the player";
    EXPECT_TRUE(p.saidHaveBothAgain);
    EXPECT_EQ(p.wonAgain, 1) << "\"You won\" comes again";
}

}  // namespace
