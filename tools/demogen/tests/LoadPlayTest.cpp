// A quick load gives the world as it was saved. Level 2 of the demo: the
// player takes the gem (its PICKUP trap stops the sparkle over it) and
// looks down; F6 saves; then he looks level and F7 loads. The level's
// LOADING starts the sparkle only while the gem is not carried, so after
// the load no sparkle burns over the empty spot, the gem is carried, and
// the player looks down as he did when he saved.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <system_error>

#include "framework/KrTitle.h"
#include "game/creatures/FollowCam.h"
#include "game/gem/Gem.h"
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

struct LoadPlay {
    int passes = 0;
    int step = 0;
    int at = 0;
    int sparklesAtStart = -1;
    int sparklesBeforeSave = -1;
    int sparklesAfterLoad = -1;
    bool gemCarriedAfterLoad = false;
    int gemsInTheLevelAfterLoad = -1;
    float lookAfterLoad = 0.0f;
    bool done = false;
};
LoadPlay g_load;

void Finish()
{
    g_load.done = true;
    if (theTitle != nullptr) theTitle->quit = 1;
}

void WatchTheLoad()
{
    LoadPlay& p = g_load;
    if (p.done || theHero == nullptr) return;
    ++p.passes;
    const int since = p.passes - p.at;
    const auto next = [&p] {
        ++p.step;
        p.at = p.passes;
    };
    switch (p.step) {
    case 0:
        if (CurrentLevel() != 1 || p.passes < 3) return;
        processMenu.Close();
        GameEngine.Load_Level_By_Number(2, GEM::LoadNew);
        next();
        return;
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
        if (gem == nullptr || !gameBackpack.AddItem(gem->Name, gem->InventorySize)) return Finish();
        GameEngine.Pickup("gem");
        GameObjs.PickUp(gem);
        theHero->ActualUpLooking = SavedLook;
        next();
        return;
    }
    case 2:
        if (since < 3) return;
        p.sparklesBeforeSave = Sparkles();
        Key(demotest::KeyQuickSave, true);
        next();
        return;
    case 3:
        if (since == 2) Key(demotest::KeyQuickSave, false);
        if (since < 5) return;
        theHero->ActualUpLooking = 0.0f;
        Key(demotest::KeyQuickLoad, true);
        next();
        return;
    default:
        if (since == 2) Key(demotest::KeyQuickLoad, false);
        if (since < 6) return;
        p.sparklesAfterLoad = Sparkles();
        p.gemCarriedAfterLoad = gameBackpack.HasItem("gem");
        p.gemsInTheLevelAfterLoad = demotest::ObjectsNamed("gem", enOBJ_OBJECT, nullptr);
        p.lookAfterLoad = theHero->ActualUpLooking;
        Finish();
        return;
    }
}

TEST(LoadPlay, AQuickLoadGivesTheWorldAsSavedWithoutTheHeldGemsSparkle)
{
    demotest::DemoRootBoot boot("loadplay");
    if (!boot.Ready()) GTEST_SKIP() << "no demo root at " << boot.Root();
    const std::filesystem::path saveFile = boot.Root() / "data" / SaveGameFileName;
    std::error_code ignored;
    std::filesystem::remove(saveFile, ignored);
    g_load = LoadPlay{};
    boot.EachPass(WatchTheLoad);
    EXPECT_EQ(boot.Run(30000), 0);
    std::filesystem::remove(saveFile, ignored);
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
