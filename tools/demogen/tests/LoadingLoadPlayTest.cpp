// A level loaded by its own LOADING keeps the state the player left it in.
// Level 2's script, changed: the LOADING opens the door once per game; a
// trap three seconds in loads level 2 again, and the LOADING of that load
// loads it once more. The first load stores the level with its door open;
// the load made inside its LOADING must not store the half-built level
// (the door shut again) over it, so that the level comes back with the
// door open, in play and in the save F6 writes at nine seconds.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>

#include "framework/KrTitle.h"
#include "game/base/Word.h"
#include "game/gem/Gem.h"
#include "game/gem/GemGrammar.h"
#include "game/gem/GemVariables.h"
#include "game/shell/SaveGame.h"
#include "game/world/anim/QV3DAnimAction.h"
#include "tools/demogen/tests/DemoBootSupport.h"
#include "tools/demogen/tests/DemoPlaySupport.h"

namespace {

// The door's last frame: it slides over 16.
constexpr int DoorOpenFrame = 15;

// In the LOADING, before it passes down: the door opened once per game and
// the trap three seconds on scheduled with it; the second load's LOADING
// loads the level once more.
constexpr const char* LoadingLines =
    "  IF STEP = 0 BEGIN\n"
    "    DEFINE STEP 1\n"
    "    PLAYANIMATION PING door slide\n"
    "    SCHEDULE \"again\" 3\n"
    "  END\n"
    "  IF STEP = 2 BEGIN\n"
    "    DEFINE STEP 3\n"
    "    LOADLEVEL demo2\n"
    "  END\n"
    "  PASSDOWN";
constexpr const char* AgainTrap =
    "\nWHEN SCHEDULED \"again\"\n"
    "BEGIN\n"
    "  IF STEP = 1 BEGIN\n"
    "    DEFINE STEP 2\n"
    "    LOADLEVEL demo2\n"
    "  END\n"
    "END\n";

struct LoadingLoadPlay : demotest::Steps {
    int doorBeforeTheLoads = -1;
    int doorAfterTheLoads = -1;
    float stepAtTheSave = -1.0f;
    std::filesystem::path saveFile;
    std::string saved;
};
LoadingLoadPlay g_play;

float Step()
{
    const GEM::Variable* step = GameEngine.GetVariable(GEM::Grammar::Letters("STEP"));
    return step != nullptr && step->Type == GEM::Variable::Float_Variable ? step->Float : -1.0f;
}

int DoorFrame()
{
    const QV3DAnimAction* slide = demotest::DoorSlide();
    return slide != nullptr ? slide->currentFrame : -1;
}

void WatchTheLoads()
{
    LoadingLoadPlay& p = g_play;
    if (!p.CountPass()) return;
    const int since = p.Since();
    switch (p.step) {
    case 0: p.StartLevelTwoOnTheThirdPass(); return;
    case 1:
        // Two seconds in: the door is open, the loads a second away.
        if (since < 2 * GEM::TicksPerSecond) return;
        p.doorBeforeTheLoads = DoorFrame();
        p.Next();
        return;
    case 2:
        // Nine seconds in: F6.
        if (since < 7 * GEM::TicksPerSecond) return;
        p.doorAfterTheLoads = DoorFrame();
        p.stepAtTheSave = Step();
        demotest::Key(demotest::KeyQuickSave, true);
        p.Next();
        return;
    default:
        if (since == 2) demotest::Key(demotest::KeyQuickSave, false);
        if (since < 5) return;
        p.saved = demotest::RootCopy::Read(p.saveFile);
        p.Finish();
        return;
    }
}

// The frame of the first device (the door) in the save's level-2 device
// store: the stores follow the scheduled entries, the devices' first, and
// nothing before them reads "O 2 '"; -1 when there is none.
int SavedDoorFrame(const std::string& save)
{
    const std::size_t at = save.find("O 2 '");
    if (at == std::string::npos) return -1;
    std::istringstream in(save.substr(at + 4));
    Word text;
    text.Delimiter = '\'';
    if (!(in >> text) || text.IsNull()) return -1;
    std::istringstream record(static_cast<const char*>(text));
    Word action;
    int loop = 0, stopped = 0, hidden = 0, direction = 0, frame = -1;
    if (!(record >> action >> loop >> stopped >> hidden >> direction >> frame)) return -1;
    return frame;
}

TEST(LoadingLoadPlay, ALevelLoadedByItsOwnLoadingKeepsTheDoorThePlayerLeftOpen)
{
    demotest::RootCopy demo("qel-loading-load");
    if (!demo.Ready()) GTEST_SKIP() << "no demo root in the build";
    demo.ReplaceLine(demo.Data("demo2.GEM"), "  PASSDOWN", LoadingLines);
    demo.Append(demo.Data("demo2.GEM"), AgainTrap);
    demotest::DemoRootBoot boot("qel-loading-load", demo.Root());
    ASSERT_TRUE(boot.Ready());
    g_play = LoadingLoadPlay{};
    g_play.saveFile = demo.Data(SaveGameFileName);
    EXPECT_EQ(demotest::RunWithoutASave(boot, WatchTheLoads, 60000), 0);
    const LoadingLoadPlay& p = g_play;
    ASSERT_TRUE(p.done) << "stopped at step " << p.step;
    EXPECT_EQ(p.doorBeforeTheLoads, DoorOpenFrame) << "the LOADING opens the door";
    EXPECT_EQ(p.stepAtTheSave, 3.0f) << "both loads ran";
    EXPECT_EQ(p.doorAfterTheLoads, DoorOpenFrame) << "the level comes back as the player left it";
    EXPECT_EQ(SavedDoorFrame(p.saved), DoorOpenFrame) << p.saved;
}

}  // namespace
