// A game loaded is the game saved, on edited copies of the demo's root:
// the backpack as saved whatever the level's LOADING gives, the player's
// cell found from his place when the save names none of the level's, or
// when the level's camera prop names none, and a power-up's gravity that
// is not finite refused so that the game can still be saved.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "framework/KrTitle.h"
#include "framework/tests/KrTestSupport.h"
#include "game/base/QVstartMap.h"
#include "game/creatures/CreatureManager.h"
#include "game/creatures/FollowCam.h"
#include "game/creatures/QVCreature.h"
#include "game/gem/Gem.h"
#include "game/screens/QVMenu.h"
#include "game/shell/SaveGame.h"
#include "game/shell/SceneManager.h"
#include "game/ui/QVBackpack.h"
#include "game/world/render/QVPortalRenderer.h"
#include "tools/demogen/tests/DemoBootSupport.h"
#include "tools/demogen/tests/DemoPlaySupport.h"

namespace {

using demotest::CurrentLevel;

// What a hook does once level 2 has played a few passes; the game quits
// after it.
struct LoadedPlay {
    int passes = 0;
    int inLevel2 = 0;
    void (*act)() = nullptr;
    bool done = false;
};
LoadedPlay g_loaded;

void WatchTheLoads()
{
    LoadedPlay& p = g_loaded;
    if (p.done || theHero == nullptr) return;
    ++p.passes;
    if (CurrentLevel() == 1 && p.inLevel2 == 0 && p.passes >= 3) {
        processMenu.Close();
        GameEngine.Load_Level_By_Number(2, GEM::LoadNew);
        p.inLevel2 = 1;
        return;
    }
    if (CurrentLevel() != 2 || ++p.inLevel2 < 5) return;
    p.act();
    p.done = true;
    if (theTitle != nullptr) theTitle->quit = 1;
}

std::string SaveFile() { return SaveGameFileName; }

// ---- LOADING gives a key ----

std::vector<int> g_keys;

void SaveAndLoadThrice()
{
    g_keys.push_back(gameBackpack.GetCount("key"));
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(SaveGameToFile(SaveFile().c_str()));
        ASSERT_TRUE(LoadGameFromFile(SaveFile().c_str()));
        g_keys.push_back(gameBackpack.GetCount("key"));
    }
}

// The saved backpack went back before LOADING so that the gem's sparkle
// does not start again over a gem carried; an ADDINVENTORY in LOADING then
// added a key at every load. The game after a load holds exactly the
// saved backpack.
TEST(LoadedGamePlay, ALoadingTrapsAddInventoryDoesNotRepeatAtEveryLoad)
{
    demotest::RootCopy demo("qel-loaded-backpack");
    if (!demo.Ready()) GTEST_SKIP() << "no demo root in the build";
    demo.ReplaceLine(demo.Data("demo2.GEM"), "  PASSDOWN", "  ADDINVENTORY key\n  PASSDOWN");
    demotest::DemoRootBoot boot("qel-loaded-backpack", demo.Root());
    ASSERT_TRUE(boot.Ready());
    g_loaded = LoadedPlay{};
    g_loaded.act = SaveAndLoadThrice;
    g_keys.clear();
    boot.EachPass(WatchTheLoads);
    EXPECT_EQ(boot.Run(60000), 0);
    ASSERT_TRUE(g_loaded.done);
    EXPECT_EQ(g_keys, (std::vector<int>{1, 1, 1, 1}));
}

// ---- a save naming no cell of the level ----

struct CellCase {
    const char* written;  // in place of the saved cell's word
    std::string cellAfterLoad;
};
std::vector<CellCase> g_cells;

// The player stands in the metal room (cell_b) while the current cell is
// still the start cell (he was put there, not walked through the
// doorway); the save's cell word is replaced by each case's.
void LoadSavesNamingOtherCells()
{
    KrVector3 metalRoom(11.0f, theHero->position.y, -5.0f);
    KrRotation facing = theHero->orientation;
    theHero->SetWhere(metalRoom, facing);
    ASSERT_TRUE(SaveGameToFile(SaveFile().c_str()));
    const std::string saved = demotest::RootCopy::Read(SaveFile());
    const std::string word = "\"cell_a\"";
    const std::size_t at = saved.find(" " + word + " ");
    ASSERT_NE(at, std::string::npos) << saved;
    for (CellCase& c : g_cells) {
        std::string edited = saved;
        edited.replace(at + 1, word.size(), c.written);
        std::ofstream(SaveFile(), std::ios::trunc) << edited;
        ASSERT_TRUE(LoadGameFromFile(SaveFile().c_str())) << edited;
        const char* name = QVPortalRenderer::GetCurrentCellName();
        c.cellAfterLoad = name != nullptr ? name : "(none)";
    }
}

// A cell the level does not have left no current cell, and "<NULL>" the
// start cell wherever the player stood: the render and the crossings then
// started from the wrong room. The cell is found from the player's place.
TEST(LoadedGamePlay, ASaveNamingNoCellOfTheLevelLoadsInTheCellAroundThePlayer)
{
    demotest::RootCopy demo("qel-loaded-cell");
    if (!demo.Ready()) GTEST_SKIP() << "no demo root in the build";
    demotest::DemoRootBoot boot("qel-loaded-cell", demo.Root());
    ASSERT_TRUE(boot.Ready());
    g_loaded = LoadedPlay{};
    g_loaded.act = LoadSavesNamingOtherCells;
    g_cells = {{"\"nowhere\"", ""}, {"\"<NULL>\"", ""}, {"\"cell_b\"", ""}};
    boot.EachPass(WatchTheLoads);
    EXPECT_EQ(boot.Run(60000), 0);
    ASSERT_TRUE(g_loaded.done);
    for (const CellCase& c : g_cells)
        EXPECT_EQ(c.cellAfterLoad, "cell_b") << c.written;
}

// ---- a camera prop naming no cell ----

struct StartCellCase {
    const char* position;  // the CAMERAPROP's Position line
    const char* cell;      // the cell round that place
};
// What a level whose CAMERAPROP StartCell names no cell of it gave.
struct StartCellSeen {
    const char* cell = "";  // the cell round the start, where the restart puts the player back
    std::string started, saved, loaded, restarted;
    std::string mapFile;
    int warningsAtStart = 0, warningsAfterRestart = 0;
};
StartCellSeen g_startCell;
krtest::TraceCapture* g_trace = nullptr;

std::string CurrentCellName()
{
    const char* name = QVPortalRenderer::GetCurrentCellName();
    return name != nullptr ? name : "(none)";
}

// The warnings naming the map file's StartCell traced so far.
int StartCellWarnings(const std::string& mapFile)
{
    int count = 0;
    for (const std::string& line : g_trace->lines)
        if (line.find("Warning: the CAMERAPROP StartCell nowhere in map file " + mapFile + " names no cell") !=
            std::string::npos)
            ++count;
    return count;
}

// The level started, saved and loaded; then the player, put in the other
// room with its cell current, starts the level again (as after a death).
void SaveLoadAndRestartInALevelWhoseStartCellIsNone()
{
    StartCellSeen& c = g_startCell;
    const char* mapFile = StartMap.GetStartupSceneMgr()->MapFileName(2);
    c.mapFile = mapFile != nullptr ? mapFile : "";
    c.started = CurrentCellName();
    c.warningsAtStart = StartCellWarnings(c.mapFile);
    ASSERT_TRUE(SaveGameToFile(SaveFile().c_str()));
    const std::string saved = demotest::RootCopy::Read(SaveFile());
    c.saved = saved.find(" \"" + c.started + "\" ") != std::string::npos ? c.started : saved;
    ASSERT_TRUE(LoadGameFromFile(SaveFile().c_str()));
    c.loaded = CurrentCellName();
    const int warningsAfterLoad = StartCellWarnings(c.mapFile);
    KrVector3 elsewhere(std::string(c.cell) == "cell_a" ? 11.0f : -11.0f, theHero->position.y, -5.0f);
    KrRotation facing = theHero->orientation;
    theHero->SetWhere(elsewhere, facing);
    QVPortalRenderer::SetCurrentCell(std::string(c.cell) == "cell_a" ? "cell_b" : "cell_a");
    theHero->StartIntoLevel(2);
    c.restarted = CurrentCellName();
    c.warningsAfterRestart = StartCellWarnings(c.mapFile) - warningsAfterLoad;
}

// A start cell that is no cell of the level left it with no current cell:
// nothing was drawn, and its save named "<NULL>", which loaded in the cell
// round the player: the game loaded was another than the one saved. The
// level starts in the cell round the player's place, as such a save loads,
// and says so once, naming its map file; a start again after a death finds
// the same cell without saying it again.
TEST(LoadedGamePlay, ALevelWhoseCameraPropNamesNoCellStartsInTheCellAroundThePlayer)
{
    const StartCellCase cases[] = {{"Position: -8, 2, 0", "cell_a"}, {"Position: 11, 2, -5", "cell_b"}};
    for (const StartCellCase& want : cases) {
        demotest::RootCopy demo("qel-loaded-start-cell");
        if (!demo.Ready()) GTEST_SKIP() << "no demo root in the build";
        demo.ReplaceLine(demo.Data("demo2.map"), "StartCell: cell_a", "StartCell: nowhere");
        demo.ReplaceLine(demo.Data("demo2.map"), "Position: -8, 2, 0", want.position);
        demotest::DemoRootBoot boot("qel-loaded-start-cell", demo.Root());
        ASSERT_TRUE(boot.Ready());
        krtest::TraceCapture trace;
        g_trace = &trace;
        g_startCell = StartCellSeen{};
        g_startCell.cell = want.cell;
        g_loaded = LoadedPlay{};
        g_loaded.act = SaveLoadAndRestartInALevelWhoseStartCellIsNone;
        boot.EachPass(WatchTheLoads);
        EXPECT_EQ(boot.Run(60000), 0);
        g_trace = nullptr;
        const StartCellSeen& c = g_startCell;
        ASSERT_TRUE(g_loaded.done) << want.position;
        EXPECT_EQ(c.started, want.cell) << want.position;
        EXPECT_EQ(c.warningsAtStart, 1) << want.position << " in " << c.mapFile << ":\n" << trace.all();
        EXPECT_EQ(c.saved, want.cell) << want.position;
        EXPECT_EQ(c.loaded, want.cell) << want.position;
        EXPECT_EQ(c.restarted, want.cell) << want.position;
        EXPECT_EQ(c.warningsAfterRestart, 0) << want.position;
    }
}

// ---- a gravity power-up of strength nan ----

struct GravityPlay {
    bool alive = false;
    bool finite = false;
    float gravity = -1.0f;
    bool saved = false, loaded = false;
};
GravityPlay g_gravity;

void SaveAndLoadInTheRing()
{
    GravityPlay& g = g_gravity;
    g.alive = theHero->GetLifeStatus() == enHERO_ALIVE;
    g.finite =
        std::isfinite(theHero->position.x) && std::isfinite(theHero->position.y) && std::isfinite(theHero->position.z);
    g.gravity = theHero->gravityStr;
    g.saved = SaveGameToFile(SaveFile().c_str());
    g.loaded = g.saved && LoadGameFromFile(SaveFile().c_str());
}

// A gravity power-up round the start whose strength is "nan" set the
// player's gravity to NaN: his place became NaN, he died at once and no
// save could be written. The strength is refused as the map's GravityStr
// is, and the power-up gives the gravity of one without a strength.
TEST(LoadedGamePlay, AGravityPowerUpOfStrengthNanLeavesThePlayerInPlaceAndTheGameSaves)
{
    demotest::RootCopy demo("qel-loaded-gravity");
    if (!demo.Ready()) GTEST_SKIP() << "no demo root in the build";
    demo.Append(demo.Data("demo2.map"),
                "\nPOWERUP\nType: gravityPowerUp\nPosition: -8, 2, 0\nminRad: 0\nmaxRad: 8\nString1: nan\n");
    demotest::DemoRootBoot boot("qel-loaded-gravity", demo.Root());
    ASSERT_TRUE(boot.Ready());
    krtest::TraceCapture trace;
    g_loaded = LoadedPlay{};
    g_loaded.act = SaveAndLoadInTheRing;
    g_gravity = GravityPlay{};
    boot.EachPass(WatchTheLoads);
    EXPECT_EQ(boot.Run(60000), 0);
    ASSERT_TRUE(g_loaded.done);
    EXPECT_TRUE(g_gravity.alive);
    EXPECT_TRUE(g_gravity.finite);
    EXPECT_EQ(g_gravity.gravity, 0.0f);
    EXPECT_TRUE(g_gravity.saved);
    EXPECT_TRUE(g_gravity.loaded);
    EXPECT_NE(trace.all().find("Warning: String1 in map file "), std::string::npos) << trace.all();
}

// ---- a creature spawned by LOADING, and the level entered again ----

// A dog's name and place.
struct DogPlace {
    std::string name;
    KrVector3 position{0.0f, 0.0f, 0.0f};
    bool operator==(const DogPlace& other) const
    {
        return name == other.name && position.x == other.position.x && position.y == other.position.y &&
               position.z == other.position.z;
    }
};
std::ostream& operator<<(std::ostream& out, const DogPlace& dog)
{
    return out << dog.name << " at " << dog.position.x << ", " << dog.position.y << ", " << dog.position.z;
}

std::vector<DogPlace> Dogs()
{
    std::vector<DogPlace> dogs;
    if (levelCreatureManager == nullptr) return dogs;
    for (auto* cell = levelCreatureManager->creatures[CreatureManager::DogList].GetHead(); cell != nullptr;
         cell = cell->GetCellTailwise())
        dogs.push_back({cell->GetItem()->CommandName(), cell->GetItem()->position});
    return dogs;
}

struct SpawnPlay {
    std::vector<DogPlace> left, entered, loaded;
    std::string saved, savedAgain;
};
SpawnPlay g_spawn;

// The spawned dog is moved where neither dog was put, the level left and
// entered again, then the game saved, loaded and saved again, all in one
// pass: nothing walks meanwhile.
void EnterAgainSaveAndLoad()
{
    SpawnPlay& s = g_spawn;
    for (auto* cell = levelCreatureManager->creatures[CreatureManager::DogList].GetHead(); cell != nullptr;
         cell = cell->GetCellTailwise()) {
        QVCreature* dog = cell->GetItem();
        if (std::string(dog->CommandName()) == "pup") dog->position = KrVector3(9.5f, dog->position.y, 3.25f);
    }
    s.left = Dogs();
    ASSERT_TRUE(GameEngine.Load_Level_By_Number(2, GEM::LoadContinue));
    s.entered = Dogs();
    ASSERT_TRUE(SaveGameToFile(SaveFile().c_str()));
    s.saved = demotest::RootCopy::Read(SaveFile());
    ASSERT_TRUE(LoadGameFromFile(SaveFile().c_str()));
    s.loaded = Dogs();
    ASSERT_TRUE(SaveGameToFile(SaveFile().c_str()));
    s.savedAgain = demotest::RootCopy::Read(SaveFile());
}

// Level 2's LOADING spawns a second dog, once per game or at every entry.
// The creature store gave its places back by list order: the level
// entered again without spawning gave the spawned dog's place to the
// level's own dog and lost the spawned one, and a loaded game whose
// LOADING spawned again held one dog more than the game saved. The level
// entered again and the game loaded hold the dogs that were left, each
// where it was.
TEST(LoadedGamePlay, ACreatureSpawnedByLoadingComesBackAsItselfWhereItWas)
{
    const char* spawns[] = {
        "  IF SPAWNED = 0 BEGIN\n"
        "    BEAST dog pup 8 0 -2 \"null\" \"creatures\\dog\" \"NULL\" \"\"\n"
        "    DEFINE SPAWNED 1\n"
        "  END\n"
        "  PASSDOWN",
        "  BEAST dog pup 8 0 -2 \"null\" \"creatures\\dog\" \"NULL\" \"\"\n"
        "  PASSDOWN",
    };
    for (const char* spawn : spawns) {
        SCOPED_TRACE(spawn);
        demotest::RootCopy demo("qel-loaded-spawn");
        if (!demo.Ready()) GTEST_SKIP() << "no demo root in the build";
        demo.ReplaceLine(demo.Data("demo2.GEM"), "  PASSDOWN", spawn);
        demotest::DemoRootBoot boot("qel-loaded-spawn", demo.Root());
        ASSERT_TRUE(boot.Ready());
        g_loaded = LoadedPlay{};
        g_loaded.act = EnterAgainSaveAndLoad;
        g_spawn = SpawnPlay{};
        boot.EachPass(WatchTheLoads);
        EXPECT_EQ(boot.Run(60000), 0);
        ASSERT_TRUE(g_loaded.done);
        const SpawnPlay& s = g_spawn;
        ASSERT_EQ(s.left.size(), 2u);
        EXPECT_EQ(s.entered, s.left);
        EXPECT_EQ(s.loaded, s.left);
        EXPECT_EQ(s.savedAgain, s.saved);
    }
}

}  // namespace
