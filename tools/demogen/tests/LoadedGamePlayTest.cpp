// A game loaded is the game saved, on edited copies of the demo's root:
// the backpack as saved whatever the level's LOADING gives, and the
// player's cell found from his place when the save names none of the
// level's.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/KrTitle.h"
#include "game/creatures/FollowCam.h"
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

}  // namespace
