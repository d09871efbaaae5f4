// A quick load gives the world as it was saved. Level 2 of the demo: the
// player takes the gem (its PICKUP trap stops the sparkle over it) and
// looks down; F6 saves; then he looks level and F7 loads. The level's
// LOADING starts the sparkle only while the gem is not carried, so after
// the load no sparkle burns over the empty spot, the gem is carried, and
// the player looks down as he did when he saved.
#include <gtest/gtest.h>

#include <cmath>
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
#include "game/gem/GemGrammar.h"
#include "game/gem/GemUpdate.h"
#include "game/gem/GemVariables.h"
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

// The lines a save shows, taken or refused.
constexpr const char* Saved = "Game Saved";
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
    int savedShown = -1;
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
        p.savedShown = demotest::TextsShown(Saved);
        p.cannotSaveShown = demotest::TextsShown(CannotSave);
        p.afterTheWin(p);
        QueueM();
        p.Next();
        return;
    default: p.thenEachPass(p); return;
    }
}

// F6 in the win's pass saves the game as it stands: the last screen up
// and its hold ("over") due at the next pass. M at the last screen ends
// the game at the menu.
void TakeTheSave(WinPassPlay& p) { p.savedAfter = demotest::RootCopy::Read(p.saveFile); }

// At the menu, "Load Game"; then, in the loaded game, what shows and
// whether the player turns with the Left arrow, M pressed at each showing
// of the last screen, until the game is back at the menu.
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

TEST(LoadPlay, F6AsTheWinComesSavesTheWinAndItsLoadGivesItBack)
{
    demotest::DemoRootBoot boot("loadwinpass");
    if (!boot.Ready()) GTEST_SKIP() << "no demo root at " << boot.Root();
    g_winPass = WinPassPlay{};
    g_winPass.pressF6 = true;
    g_winPass.saveFile = boot.Root() / "data" / SaveGameFileName;
    g_winPass.afterTheWin = TakeTheSave;
    g_winPass.thenEachPass = LoadAndPlayOn;
    EXPECT_EQ(demotest::RunWithoutASave(boot, WatchTheWinPass, 300000), 0);
    const WinPassPlay& p = g_winPass;
    ASSERT_TRUE(p.done) << "stopped at step " << p.step;
    ASSERT_GE(p.step, 5) << "stopped at step " << p.step;
    ASSERT_NE(p.savedBefore.find(" \"won\" "), std::string::npos) << "saved as \"won\" waits: " << p.savedBefore;
    EXPECT_EQ(p.picturesAfterTheWin, 1u) << "\"You won\" shows";
    EXPECT_EQ(p.cannotSaveShown, 0);
    EXPECT_EQ(p.savedShown, 2) << "this save's line, and the line of the save before the win";
    EXPECT_NE(p.savedAfter.find("O -1 \"over\""), std::string::npos) << "the hold, due: " << p.savedAfter;
    EXPECT_NE(p.savedAfter.find(" pictures O 0 0 \"youwon.pix\" X"), std::string::npos) << p.savedAfter;
    // Loaded from the menu: the last screen, its hold due at the next
    // pass, and M ends the game at the menu again; the doorway's trap does
    // not run in between.
    EXPECT_EQ(p.levels, (std::vector<int>{1, 2, 1})) << "loaded, then M at the last screen";
    EXPECT_EQ(p.overAfterTheLoad, -1) << "the hold comes at the first pass of the loaded game";
    EXPECT_EQ(p.picturesAfterTheLoad, 1u) << "with the last screen up";
    EXPECT_EQ(p.wonAgain, 1);
    EXPECT_FALSE(p.saidHaveBothAgain);
}

// The save an older build wrote in the win's pass (its schedule holding
// the hold, "over", past due, and no pictures), loaded from the menu:
// the game at the doorway plays (the Left arrow turns the player), the
// hold does not come without its screen, and the doorway's trap says
// "You have the key and the gem." again, whose "You won" follows, held
// until M ends the game at the menu.
void WriteAsAnOlderBuild(WinPassPlay& p)
{
    std::ostringstream out;
    if (!WriteSaveGame(out)) return;
    p.savedAfter = out.str();
    const std::size_t pictures = p.savedAfter.find(" pictures ");
    if (pictures != std::string::npos) p.savedAfter.erase(pictures);
    std::ofstream(p.saveFile, std::ios::binary | std::ios::trunc) << p.savedAfter;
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

// ---- Saves taken while a trap runs every pass, or shows a picture ----

namespace {

// Level 2's script, changed for one play: its LOADING starts a trap that
// schedules itself again without delay, counting the passes in TICKS;
// for the other, a second on, a trap shows a note that a trap two seconds
// later takes away.
constexpr const char* TickLoading =
    "  SCHEDULE \"tick\" 0\n"
    "  PASSDOWN";
constexpr const char* TickTrap =
    "\nWHEN SCHEDULED \"tick\"\n"
    "BEGIN\n"
    "  DEFINE TICKS TICKS+1\n"
    "  SCHEDULE \"tick\" 0\n"
    "END\n";
constexpr const char* NoteLoading =
    "  SCHEDULE \"note\" 1\n"
    "  PASSDOWN";
constexpr const char* NoteTraps =
    "\nWHEN SCHEDULED \"note\"\n"
    "BEGIN\n"
    "  SHOWPICT \"purse.pix\" 0.25 0.25\n"
    "  SCHEDULE \"away\" 2\n"
    "END\n"
    "\nWHEN SCHEDULED \"away\"\n"
    "  REMOVEPICT \"purse.pix\" 0.25 0.25\n";
// The note's place on the 640x480 screen, as the save names it.
constexpr const char* SavedNote = " pictures O 160 120 \"purse.pix\" X";

// F6 a third of a second after the note would come; then the game is
// changed (TICKS set far off, the pictures taken down, the player turned
// by the Left arrow), and F7 loads the save. Every pass from the change on
// records TICKS, the pictures shown and where the player faces.
struct SaveAndLoadPlay : demotest::Steps {
    std::filesystem::path saveFile;
    std::string saved;
    int savedShown = -1;
    int cannotSaveShown = -1;
    float facingAtTheSave = 0.0f;
    std::vector<float> ticks;
    std::vector<std::size_t> pictures;
    std::vector<float> facing;
    // The first pass recorded that faces as at the save: the load's.
    std::size_t Loaded() const
    {
        std::size_t loaded = 0;
        while (loaded < facing.size() && std::fabs(facing[loaded] - facingAtTheSave) > 1e-5f)
            ++loaded;
        return loaded;
    }
};
SaveAndLoadPlay g_saveAndLoad;

// Far above any count the play reaches: the load must bring TICKS down.
constexpr float Spoiled = 100000.0f;

float Ticks()
{
    const GEM::Variable* ticks = GameEngine.GetVariable(GEM::Grammar::Letters("TICKS"));
    return ticks != nullptr && ticks->Type == GEM::Variable::Float_Variable ? ticks->Float : -1.0f;
}

void Record(SaveAndLoadPlay& p)
{
    p.ticks.push_back(Ticks());
    p.pictures.push_back(ScriptPictures());
    p.facing.push_back(theHero->orientation.y);
}

void WatchTheSaveAndLoad()
{
    SaveAndLoadPlay& p = g_saveAndLoad;
    if (!p.CountPass()) return;
    const int since = p.Since();
    switch (p.step) {
    case 0: p.StartLevelTwoOnTheThirdPass(); return;
    case 1:
        if (since < GEM::TicksPerSecond + 5) return;
        p.facingAtTheSave = theHero->orientation.y;
        Key(demotest::KeyQuickSave, true);
        p.Next();
        return;
    case 2:
        if (since == 2) Key(demotest::KeyQuickSave, false);
        if (since == 4) {
            p.savedShown = demotest::TextsShown(Saved);
            p.cannotSaveShown = demotest::TextsShown(CannotSave);
            p.saved = demotest::RootCopy::Read(p.saveFile);
            GameEngine.SetVariable(GEM::Global, "TICKS", Spoiled);
            GameEngine.Remove_All_Pictures();
            Key(win32::VK_LEFT, true);
        }
        if (since == 10) Key(win32::VK_LEFT, false);
        if (since > 4) Record(p);
        if (since < 12) return;
        Key(demotest::KeyQuickLoad, true);
        p.Next();
        return;
    default:
        if (since == 2) Key(demotest::KeyQuickLoad, false);
        Record(p);
        if (since >= 4 * GEM::TicksPerSecond) p.Finish();
        return;
    }
}

// Plays level 2 of the demo's copy with the LOADING's lines before its
// PASSDOWN and the traps added; the play's record, or null when it did not
// end with a load.
const SaveAndLoadPlay* PlaySaveAndLoad(const demotest::RootCopy& demo, const char* tag, const char* loading,
                                       const char* traps)
{
    demo.ReplaceLine(demo.Data("demo2.GEM"), "  PASSDOWN", loading);
    demo.Append(demo.Data("demo2.GEM"), traps);
    demotest::DemoRootBoot boot(tag, demo.Root());
    if (!boot.Ready()) return nullptr;
    g_saveAndLoad = SaveAndLoadPlay{};
    g_saveAndLoad.saveFile = demo.Data(SaveGameFileName);
    EXPECT_EQ(demotest::RunWithoutASave(boot, WatchTheSaveAndLoad, 60000), 0);
    const SaveAndLoadPlay& p = g_saveAndLoad;
    EXPECT_TRUE(p.done) << "stopped at step " << p.step;
    // F6 saves, and F7 loads: the player, turned since, faces as he did.
    EXPECT_EQ(p.cannotSaveShown, 0);
    EXPECT_EQ(p.savedShown, 1);
    if (!p.done || p.facing.empty()) return nullptr;
    EXPECT_GT(std::fabs(p.facing.front() - p.facingAtTheSave), 0.05f) << "the Left arrow turns the player";
    EXPECT_GT(p.Loaded(), 0u);
    EXPECT_LT(p.Loaded(), p.facing.size()) << "the load turns him back";
    return p.Loaded() > 0 && p.Loaded() < p.facing.size() ? &p : nullptr;
}

// The count "O TICKS # n" in the save's global variables; -1 without it.
float SavedTicks(const std::string& save)
{
    const std::size_t at = save.find("O TICKS # ");
    return at == std::string::npos ? -1.0f : std::stof(save.substr(at + 10));
}

// A trap that runs every pass: F6 saves the entry it left for the next
// pass past due, and F7 gives the game back as it was: TICKS as saved,
// counting on by one every pass.
TEST(LoadPlay, F6WhileATrapRunsEveryPassSavesAndF7GoesOnCountingEveryPass)
{
    demotest::RootCopy demo("qel-every-pass");
    if (!demo.Ready()) GTEST_SKIP() << "no demo root in the build";
    const SaveAndLoadPlay* played = PlaySaveAndLoad(demo, "qel-every-pass", TickLoading, TickTrap);
    ASSERT_NE(played, nullptr);
    const SaveAndLoadPlay& p = *played;
    ASSERT_NE(p.saved.find("O -1 \"tick\""), std::string::npos) << "the trap's entry, due: " << p.saved;
    const float saved = SavedTicks(p.saved);
    ASSERT_GT(saved, 10.0f) << p.saved;
    const std::size_t loaded = p.Loaded();
    ASSERT_GE(p.ticks.front(), Spoiled);
    EXPECT_EQ(p.ticks[loaded - 1], p.ticks.front() + static_cast<float>(loaded - 1)) << "counting on before the load";
    EXPECT_GE(p.ticks[loaded], saved);
    EXPECT_LE(p.ticks[loaded], saved + 1.0f);
    ASSERT_GE(p.ticks.size() - loaded, static_cast<std::size_t>(3 * GEM::TicksPerSecond));
    for (std::size_t i = loaded + 1; i < p.ticks.size(); ++i)
        EXPECT_EQ(p.ticks[i], p.ticks[i - 1] + 1.0f) << "pass " << i - loaded << " after the load";
}

// A note a trap shows: F6 saves it, and F7 shows it again (it had been
// taken down since) until its own trap takes it away, with the time that
// trap had left (two seconds less the third of a second the note had
// shown), and not before.
TEST(LoadPlay, F6WhileATrapsNoteShowsSavesItAndF7ShowsItForTheTimeItHadLeft)
{
    demotest::RootCopy demo("qel-note");
    if (!demo.Ready()) GTEST_SKIP() << "no demo root in the build";
    const SaveAndLoadPlay* played = PlaySaveAndLoad(demo, "qel-note", NoteLoading, NoteTraps);
    ASSERT_NE(played, nullptr);
    const SaveAndLoadPlay& p = *played;
    EXPECT_NE(p.saved.find(SavedNote), std::string::npos) << p.saved;
    const std::size_t loaded = p.Loaded();
    EXPECT_EQ(p.pictures[loaded - 1], 0u);
    std::size_t up = 0;
    for (std::size_t i = loaded; i < p.pictures.size() && p.pictures[i] == 1; ++i)
        ++up;
    EXPECT_GE(up, static_cast<std::size_t>(GEM::TicksPerSecond)) << "the note comes back";
    EXPECT_LE(up, static_cast<std::size_t>(2 * GEM::TicksPerSecond));
    EXPECT_EQ(p.pictures.back(), 0u) << "its trap takes it away";
}

}  // namespace
