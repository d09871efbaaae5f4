// A creature's animation moves only the creature's own parts, also when
// the creature is written back from a save. Level 2 of the demo, on a copy
// whose LOADING spawns a second dog once per game without an animation; the
// game is saved, the save's entry of the spawned dog ("S") given an
// animation file naming a piece of the level (the stone room's floor) or a
// game object (the key), and the save loaded. The name is refused with one
// warning naming the file and the node: the floor stays in its cell, under
// the player's feet, and the key in the objects' group.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "engine/objdb/VxActor.h"
#include "framework/KrTitle.h"
#include "framework/display/KrDisplayHost.h"
#include "game/creatures/FollowCam.h"
#include "game/gem/Gem.h"
#include "game/screens/QVMenu.h"
#include "game/shell/SaveGame.h"
#include "game/world/anim/QV3DAnim.h"
#include "game/world/logic/QVGameObjs.h"
#include "game/world/scene/QVPortalCells.h"
#include "platform/backend/HeadlessBackend.h"
#include "tools/demogen/tests/DemoBootSupport.h"
#include "tools/demogen/tests/DemoPlaySupport.h"

namespace {

// What the play saw after the load.
struct SpawnBindingPlay : demotest::Steps {
    const char* node = "";
    bool saveEdited = false;
    bool loaded = false;
    float lowest = 100.0f;
    // The named actor where it belongs after every pass since the load.
    bool inPlace = true;
};
SpawnBindingPlay g_play;

vx_actor* WorldRoot() { return krHostRoot(); }

// Whether the node's actor is still where the level put it: the floor a
// piece of its cell, the key's copy in the objects' group.
bool NodeInPlace(const std::string& node)
{
    if (node == "key") {
        for (int i = 0; i < GameObjs.GameObjectCount(); ++i) {
            const QVGameObject* o = GameObjs.GameObjectAt(i);
            if (o->type != enOBJ_OBJECT || o->Name == nullptr || node != o->Name) continue;
            return o->pNode != nullptr && o->pNode->parent != nullptr && o->pNode->parent->identifier != nullptr &&
                   std::string(o->pNode->parent->identifier) == "Objects";
        }
        return false;
    }
    vx_actor* floor = FindActorByName(WorldRoot(), node.c_str());
    return floor != nullptr && CellOfPart(floor) != nullptr;
}

void SaveGiveTheSpawnAnAnimationAndLoad()
{
    SpawnBindingPlay& p = g_play;
    if (!p.CountPass()) return;
    switch (p.step) {
    case 0: p.StartLevelTwoOnTheThirdPass(); return;
    case 1: {
        if (p.Since() < 5) return;
        if (!SaveGameToFile(SaveGameFileName)) return p.Finish();
        std::string saved = demotest::RootCopy::Read(SaveGameFileName);
        const std::string word = "\"pup\" \"null\"";
        const std::size_t at = saved.find(word);
        if (at == std::string::npos) return p.Finish();
        saved.replace(at, word.size(), "\"pup\" \"probe.3da\"");
        std::ofstream(SaveGameFileName, std::ios::binary | std::ios::trunc) << saved;
        p.saveEdited = true;
        p.loaded = LoadGameFromFile(SaveGameFileName);
        p.Next();
        return;
    }
    case 2:
        if (theHero != nullptr) p.lowest = std::min(p.lowest, theHero->position.y);
        p.inPlace = p.inPlace && NodeInPlace(p.node);
        if (p.Since() >= 30) p.Finish();
        return;
    default: return;
    }
}

using demotest::BoxTexts;

class CreatureBindingPlay : public ::testing::TestWithParam<const char*> {};

TEST_P(CreatureBindingPlay, ASavedCreaturesAnimationNamingWhatIsNotItsOwnIsRefusedAndTheLevelPlaysOn)
{
    const std::string node = GetParam();
    demotest::RootCopy demo("qel-creature-binding");
    if (!demo.Ready()) GTEST_SKIP() << "no demo root in the build";
    demo.ReplaceLine(demo.Data("demo2.GEM"), "  PASSDOWN",
                     "  IF SPAWNED = 0 BEGIN\n"
                     "    BEAST dog pup 8 0 -2 \"null\" \"creatures\\dog\" \"NULL\" \"\"\n"
                     "    DEFINE SPAWNED 1\n"
                     "  END\n"
                     "  PASSDOWN");
    // Two frames of the identity.
    const std::string identity = " 1 0 0 0 1 0 0 0 1 0 0 0\n";
    std::ofstream(demo.Root() / "media" / "probe.3da", std::ios::binary | std::ios::trunc)
        << ("framecount 2\nnodecount 1\nframe 0\ntransform \"" + node + "\"" + identity + "frame 1\ntransform \"" +
            node + "\"" + identity);
    demotest::DemoRootBoot boot("qel-creature-binding", demo.Root());
    ASSERT_TRUE(boot.Ready());
    g_play = SpawnBindingPlay{};
    g_play.node = GetParam();
    boot.EachPass(SaveGiveTheSpawnAnAnimationAndLoad);
    EXPECT_EQ(boot.Run(60000), KrExitClosed);
    ASSERT_TRUE(g_play.saveEdited) << "the save holds no spawned dog without an animation";
    ASSERT_TRUE(g_play.loaded);
    EXPECT_EQ(g_play.step, 2) << "the play did not reach its end";
    EXPECT_TRUE(g_play.inPlace) << node << " was taken from its place";
    EXPECT_GT(g_play.lowest, 1.2f) << "the player fell";
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Warning: 3DA file ..\\media\\probe.3da names " + node +
                                                    ", not a part of its creature; it is left out"}));
}

INSTANTIATE_TEST_SUITE_P(Nodes, CreatureBindingPlay, ::testing::Values("stone_room_a", "key"));

}  // namespace
