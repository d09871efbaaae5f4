// A creature's animation moves only the creature's own parts, also when
// the creature is written back from a save. Level 2 of the demo, on a copy
// whose LOADING spawns a second dog once per game without an animation; the
// game is saved, the save's entry of the spawned dog ("S") given an
// animation file naming a piece of the level (the stone room's floor) or a
// game object (the key), and the save loaded. The name is refused with one
// warning naming the file and the node: the floor stays in its cell, under
// the player's feet, and the key in the objects' group.
//
// The scope is each creature's own: two dogs of one kind in one level on
// one animation file (the level's dog and a second of its BEAST records,
// both given a 3DA file moving the dog's model) each bind their own model
// and both animate, with no warning.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "engine/objdb/VxActor.h"
#include "framework/KrTitle.h"
#include "framework/display/KrDisplayHost.h"
#include "game/creatures/CreatureManager.h"
#include "game/creatures/FollowCam.h"
#include "game/creatures/kinds/QVDog.h"
#include "game/gem/Gem.h"
#include "game/screens/QVMenu.h"
#include "game/shell/SaveGame.h"
#include "game/world/anim/QV3DAnim.h"
#include "game/world/collision/QV3DAnimPoly.h"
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

// What the play of the two dogs saw of each.
struct TwoDogsPlay : demotest::Steps {
    std::vector<QVDog*> dogs;
    // Per dog: its animation's node is its own model's actor, and the
    // frames it showed.
    std::vector<bool> ownNode;
    std::vector<std::vector<int>> frames;
    bool modelsDistinct = true;
};
TwoDogsPlay g_dogs;

void WatchBothDogsAnimate()
{
    TwoDogsPlay& p = g_dogs;
    if (!p.CountPass()) return;
    switch (p.step) {
    case 0: p.StartLevelTwoOnTheThirdPass(); return;
    case 1: {
        if (p.Since() < 3) return;
        if (p.dogs.empty() && levelCreatureManager != nullptr) {
            for (auto* cell = levelCreatureManager->creatures[CreatureManager::DogList].GetHead(); cell != nullptr;
                 cell = cell->GetCellTailwise())
                if (auto* dog = dynamic_cast<QVDog*>(cell->GetItem())) p.dogs.push_back(dog);
            p.ownNode.assign(p.dogs.size(), true);
            p.frames.assign(p.dogs.size(), {});
        }
        for (std::size_t i = 0; i < p.dogs.size(); ++i) {
            const QV3DAnim* anim = p.dogs[i]->anim3D;
            const bool own = anim != nullptr && anim->nodes.size() == 1 && anim->nodes[0] != nullptr &&
                             anim->nodes[0]->node == p.dogs[i]->modelActor && p.dogs[i]->modelActor != nullptr;
            p.ownNode[i] = p.ownNode[i] && own;
            if (anim != nullptr) p.frames[i].push_back(anim->currentFrame);
        }
        if (p.dogs.size() == 2) p.modelsDistinct = p.modelsDistinct && p.dogs[0]->modelActor != p.dogs[1]->modelActor;
        if (p.Since() >= 12) p.Finish();
        return;
    }
    default: return;
    }
}

TEST(CreatureBindingPlay, TwoDogsOfOneKindOnOneAnimationFileEachAnimateTheirOwnModel)
{
    demotest::RootCopy demo("qel-two-dogs");
    if (!demo.Ready()) GTEST_SKIP() << "no demo root in the build";
    // The dog's model nodded up and down by two frames.
    std::ofstream(demo.Root() / "media" / "nod.3da", std::ios::binary | std::ios::trunc)
        << "framecount 2\nnodecount 1\nframe 0\ntransform \"dog_model\" 1 0 0 0 1 0 0 0 1 0 0 0\n"
           "frame 1\ntransform \"dog_model\" 1 0 0 0 1 0 0 0 1 0 0.25 0\n";
    demo.ReplaceLine(demo.Data("demo2.map"), "-Irex -Mcreatures\\dog -3null -Npatrol_b",
                     "-Irex -Mcreatures\\dog -3nod.3da -Npatrol_b\n\nBEAST dog 12 0 -6\n"
                     "-Ipup -Mcreatures\\dog -3nod.3da -Npatrol_b");
    demotest::DemoRootBoot boot("qel-two-dogs", demo.Root());
    ASSERT_TRUE(boot.Ready());
    g_dogs = TwoDogsPlay{};
    boot.EachPass(WatchBothDogsAnimate);
    EXPECT_EQ(boot.Run(60000), KrExitClosed);
    EXPECT_TRUE(g_dogs.done) << "the play did not reach its end";
    // The dogs went with the game: only what the play noted is read.
    ASSERT_EQ(g_dogs.dogs.size(), 2u);
    EXPECT_TRUE(g_dogs.modelsDistinct);
    for (std::size_t i = 0; i < g_dogs.frames.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(g_dogs.ownNode[i]) << "the dog's animation does not move its own model";
        const std::vector<int>& seen = g_dogs.frames[i];
        EXPECT_NE(std::find(seen.begin(), seen.end(), 0), seen.end());
        EXPECT_NE(std::find(seen.begin(), seen.end(), 1), seen.end());
    }
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{});
}

}  // namespace
