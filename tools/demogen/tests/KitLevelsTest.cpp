// The test level kit's levels played: the game boots on the build's kit
// root (build/kit-root) headless in-process and enters each level, watched
// and driven through the title's per-pass test hook. (The kit's writing and
// its self-check are tested with the generator's, in DemoGenTest.cpp.)
#include "tools/demogen/KitLevels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/objdb/VxActor.h"
#include "framework/forum3d/Kr3dForum.h"
#include "game/base/KrCallJournal.h"
#include "game/creatures/FollowCam.h"
#include "game/gem/Gem.h"
#include "game/gem/GemGrammar.h"
#include "game/gem/GemVariables.h"
#include "game/shell/SceneManager.h"
#include "game/ui/QVMenu.h"
#include "platform/Clock.h"
#include "platform/Window.h"
#include "tools/demogen/tests/DemoBootSupport.h"

namespace {

// The game on the build's kit root: it boots into level 1, the plain room
// (with the game's menu over it); the hook closes the menu and starts level
// 2 as a new game, as the menu's New Game does; from level 2 it goes back
// to level 1 as a script's LOADLEVEL does. Each level's player starts at
// its camera prop, its script runs, and its models hang in the 3D forum.
struct KitWalk {
    std::vector<int> levels;        // the current level, each time it changes
    std::vector<float> inLevel;     // the script's InLevel, at each change
    std::vector<std::string> seen;  // the forum's level actors found, per level visited
    std::vector<KrVector3> at;      // the player's position, per level visited
    int passes = 0;                 // passes in the current level
    bool done = false;
};
KitWalk g_walk;

std::string LevelActorsInTheForum()
{
    auto* forum = theHero != nullptr ? dynamic_cast<Kr3dForum*>(theHero->forum) : nullptr;
    if (forum == nullptr) return "no forum";
    std::string found;
    for (const char* name :
         {KitPlainRoomName, KitRoomName, KitShaftName, KitGhostWallName, KitDamageFloorName, KitLowCeilingName})
        if (VxActorSearch(forum->root, (std::string("Globals/") + name).c_str()) != nullptr)
            found += std::string(found.empty() ? "" : " ") + name;
    return found;
}

void WalkTheKit()
{
    KitWalk& w = g_walk;
    const int level = SceneManager::current != nullptr ? SceneManager::current->currGameLevel : -1;
    if (w.levels.empty() || w.levels.back() != level) {
        w.levels.push_back(level);
        const GEM::Variable* v = GameEngine.GetVariable(GEM::Grammar::Letters("InLevel"));
        w.inLevel.push_back(v != nullptr ? v->Float : -1.0f);
        w.passes = 0;
    }
    // A few passes in each level before the next: its first frames drawn.
    if (level < 1 || ++w.passes < 3 || w.done) return;
    w.seen.push_back(LevelActorsInTheForum());
    w.at.push_back(theHero != nullptr ? theHero->position : KrVector3{0, 0, 0});
    if (w.levels.size() == 1) {
        Menu.Close();
        GameEngine.Load_Level_By_Number(KitCollisionLevel, GEM::LoadNew);
    } else if (w.levels.size() == 2) {
        GameEngine.Load_Level_By_Number(KitPlainLevel, GEM::LoadContinue);
    } else {
        w.done = true;
        if (theTitle != nullptr) theTitle->quit = 1;
    }
}

TEST(KitBoot, EntersEachLevelAndChangesBetweenThem)
{
    demotest::DemoRootBoot boot("kitboot", demotest::GameRoot::Kit);
    if (!boot.Ready()) GTEST_SKIP() << "no kit root at " << boot.Root();
    g_walk = KitWalk{};
    boot.EachPass(WalkTheKit);
    krClearCallJournal();

    // A bound in case the walk never ends.
    EXPECT_EQ(boot.Run(10000), 0);
    const std::vector<std::string> journal = krCallJournal();
    const std::vector<platform::headless::LoggedMessageBox> boxes = platform::headless::MessageBoxes();

    EXPECT_TRUE(boxes.empty()) << boxes.front().text;
    ASSERT_TRUE(g_walk.done) << "the walk did not come back to level 1";
    EXPECT_EQ(g_walk.levels, (std::vector<int>{KitPlainLevel, KitCollisionLevel, KitPlainLevel}));
    EXPECT_EQ(g_walk.inLevel, (std::vector<float>{1.0f, 2.0f, 1.0f}));
    EXPECT_EQ(g_walk.seen, (std::vector<std::string>{
                               "plain_room", "kit_room kit_shaft Ghost_wall Damage_floor low_ceiling", "plain_room"}));
    // Each level's player starts at its camera prop.
    ASSERT_EQ(g_walk.at.size(), 3u);
    EXPECT_FLOAT_EQ(g_walk.at[1].x, KitStartX);
    EXPECT_FLOAT_EQ(g_walk.at[1].y, KitStartY);
    EXPECT_FLOAT_EQ(g_walk.at[1].z, KitStartZ);
    EXPECT_NE(std::find(journal.begin(), journal.end(), "FollowCam::setStartPos 0 2 0"), journal.end());
    EXPECT_NE(std::find(journal.begin(), journal.end(), "FollowCam::setStartPos -8 2 -8"), journal.end());
    const auto frames = platform::headless::Frames();
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.back().image.width, 640);
}

}  // namespace
