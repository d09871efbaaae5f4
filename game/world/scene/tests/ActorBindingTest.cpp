// The binding rule: what the game made is never taken; the level's scene
// takes its pieces (its cells' in a level of portals, else what lies below
// the fixed element's node), a creature's own only what its files made.
#include "game/world/scene/ActorBinding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/base/GameLevel.h"
#include "game/world/anim/tests/AnimTestSupport.h"
#include "game/world/render/QVPortalRenderer.h"
#include "game/world/scene/CameraProp.h"
#include "game/world/scene/QVPortalCells.h"

namespace {

class ActorBindingTest : public animtest::AnimWorld {
protected:
    void SetUp() override
    {
        AnimWorld::SetUp();
        globals_ = FindActorByName(root_, "Globals");
        camera_ = VxActorAllocate(VX_ACTOR_CAMERA, nullptr);
        camera_->identifier = VxResStrDup(camera_, "camera");
        VxActorAdd(root_, camera_);
        flares_ = Group("LensFlares", root_);
        flare_ = Part("flare", flares_);
        objects_ = Group("Objects", globals_);
        key_ = Part("key", objects_);
        particle_ = Part("particle", objects_);
        creatures_ = Group("Creatures", globals_);
        dog_ = Group("dog", creatures_);
        leg_ = Part("leg", dog_);
        paw_ = Part("paw", Group("pup", creatures_));
        fixed_ = Group("fixed", root_);
        floor_ = Part("floor", Group("room", fixed_));
        powerUp_ = Part("powerup", root_);
    }
    void TearDown() override
    {
        ActorBinding::SetLevelSceneRoot(nullptr);
        AnimWorld::TearDown();
    }

    vx_actor* globals_ = nullptr;
    vx_actor* camera_ = nullptr;
    vx_actor* flares_ = nullptr;
    vx_actor* flare_ = nullptr;
    vx_actor* objects_ = nullptr;
    vx_actor* key_ = nullptr;
    vx_actor* particle_ = nullptr;
    vx_actor* creatures_ = nullptr;
    vx_actor* dog_ = nullptr;
    vx_actor* leg_ = nullptr;
    vx_actor* paw_ = nullptr;
    vx_actor* fixed_ = nullptr;
    vx_actor* floor_ = nullptr;
    vx_actor* powerUp_ = nullptr;
};

struct Case {
    const char* what;
    vx_actor* actor;
    bool gameMade, scene, own;
};

TEST_F(ActorBindingTest, EachScopeTakesOnlyItsOwnAndNeverWhatTheGameMade)
{
    ActorBinding::SetLevelSceneRoot(fixed_);
    const ActorBinding scene = ActorBinding::LevelScene();
    const ActorBinding own = ActorBinding::Own(&dog_, 1);
    const Case cases[] = {
        {"the root", root_, true, false, false},
        {"the camera", camera_, true, false, false},
        {"Globals", globals_, true, false, false},
        {"Globals' group", creatures_, true, false, false},
        {"the lens flares' group", flares_, true, false, false},
        {"a flare", flare_, true, false, false},
        {"a game object's copy", key_, true, false, false},
        {"a particle", particle_, true, false, false},
        {"the fixed element's node", fixed_, true, false, false},
        {"a piece of the scene", floor_, false, true, false},
        {"an actor beside the scene", powerUp_, false, false, false},
        {"the creature's own group", dog_, false, false, true},
        {"the creature's part", leg_, false, false, true},
        {"another creature's part", paw_, false, false, false},
        {"nothing", nullptr, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(IsGameMadeActor(c.actor), c.gameMade);
        EXPECT_EQ(scene.MayTake(c.actor), c.scene);
        EXPECT_EQ(own.MayTake(c.actor), c.own);
    }
    // Without the fixed element's node the scene is what lies outside the
    // game's own actors.
    ActorBinding::SetLevelSceneRoot(nullptr);
    EXPECT_TRUE(scene.MayTake(powerUp_));
    EXPECT_TRUE(scene.MayTake(fixed_));
    EXPECT_FALSE(scene.MayTake(key_));
    EXPECT_FALSE(scene.MayTake(leg_));
}

// A name is found past the actors the binding passes over; one found only
// where the binding may not take it is refused, for a creature's own also
// one found only outside its own actors.
TEST_F(ActorBindingTest, FindGoesPastWhatItMayNotTakeAndTellsOfARefusal)
{
    ActorBinding::SetLevelSceneRoot(fixed_);
    vx_actor* named = Part("key", Group("hall", fixed_));
    // "Globals" first in the walk: its key is met before the scene's.
    VxActorRemove(globals_);
    VxActorAdd(root_, globals_);
    bool refused = false;
    EXPECT_EQ(ActorBinding::LevelScene().Find("key", refused), named);
    EXPECT_TRUE(refused);
    refused = false;
    EXPECT_EQ(ActorBinding::LevelScene().Find("particle", refused), nullptr);
    EXPECT_TRUE(refused);
    refused = false;
    EXPECT_EQ(ActorBinding::LevelScene().Find("nowhere", refused), nullptr);
    EXPECT_FALSE(refused);
    refused = false;
    EXPECT_EQ(ActorBinding::Own(&dog_, 1).Find("leg", refused), leg_);
    EXPECT_FALSE(refused);
    for (const char* name : {"paw", "floor", "particle", "Objects"}) {
        refused = false;
        EXPECT_EQ(ActorBinding::Own(&dog_, 1).Find(name, refused), nullptr) << name;
        EXPECT_TRUE(refused) << name;
    }
    refused = false;
    EXPECT_EQ(ActorBinding::Own(nullptr, 0).Find("leg", refused), nullptr);
    EXPECT_TRUE(refused);
}

// In a level of portals the scene's pieces are its cells': a piece outside
// every cell, the cell groups, their four groups and a connected portal are
// not.
TEST_F(ActorBindingTest, InALevelOfPortalsTheScenesPiecesAreTheCells)
{
    constexpr int Level = 7;
    GameLevel::Set(Level);
    CameraProp::SetStart(Level, {0.0f, 2.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}, "cell_a");
    vx_actor* gate = Part("gate", Group("cell_a", Group("scene", root_)));
    QVPortalRenderer::Init(root_);
    vx_actor* cell = QVPortalRenderer::GetCurrentCell();
    ASSERT_TRUE(IsCellGroup(cell));
    vx_actor* portal = Part("portal_x", GetPortalGroup(cell));
    const ActorBinding scene = ActorBinding::LevelScene();
    EXPECT_TRUE(scene.MayTake(gate));
    EXPECT_FALSE(scene.MayTake(floor_));
    for (vx_actor* made :
         {cell, GetPortalGroup(cell), GetStaticGroup(cell), GetDynamicGroup(cell), GetGhostGroup(cell), portal}) {
        EXPECT_TRUE(IsGameMadeActor(made)) << made->identifier;
        EXPECT_FALSE(scene.MayTake(made)) << made->identifier;
    }
    QVPortalRenderer::FreeCleanupList();
    CameraProp::ClearStarts();
    GameLevel::Set(GameLevel::First);
}

}  // namespace
