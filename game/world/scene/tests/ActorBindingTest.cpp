// The binding rule: it decides by who made an actor, never by where it
// hangs. What the game made is never taken, wherever it is moved; the
// level's scene takes what the level's files made (in a level of portals
// the pieces standing in its cells), wherever its own animations hang
// them; a creature's own only what its files made.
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
        // The game's own stand-ins first; the files' pieces are marked
        // below.
        PartsMadeBy(ActorMaker::Game);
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
        room_ = Group("room", fixed_);
        floor_ = Part("floor", room_);
        powerUp_ = Part("powerup", root_);
        // What the level's files and the creatures' files made, as their
        // loaders mark it.
        vx_actor* scene[] = {room_, floor_};
        ActorBinding::MarkLevelScene(scene, 2);
        vx_actor* creatures[] = {dog_, leg_, paw_, paw_->parent};
        MarkMadeBy(creatures, 4, ActorMaker::Creature);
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
    vx_actor* room_ = nullptr;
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
        {"a power-up's actor", powerUp_, true, false, false},
        {"a piece of the scene", floor_, false, true, false},
        {"the scene's group", room_, false, true, false},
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
    // A piece of the scene taken out of the world is taken no more.
    VxActorRemove(floor_);
    EXPECT_FALSE(scene.MayTake(floor_));
    VxActorAdd(room_, floor_);
}

// Moving an actor keeps its maker: a piece of the scene that the level's
// flip-book hung under "/Globals/Anims" (or in its creature's group) is
// still the level's, and what the game made hung among the scene's pieces
// is still the game's.
TEST_F(ActorBindingTest, MovingAnActorKeepsWhoMadeIt)
{
    const ActorBinding scene = ActorBinding::LevelScene();
    const ActorBinding own = ActorBinding::Own(&dog_, 1);
    struct Move {
        const char* what;
        vx_actor* actor;
        vx_actor* to;
        bool scene, own;
    };
    const Move moves[] = {
        {"the scene's piece under Globals/Anims", floor_, anims_, true, false},
        {"the scene's piece under Globals", floor_, globals_, true, false},
        {"the scene's piece under the creature", floor_, dog_, true, false},
        {"the creature's part under Globals/Anims", leg_, anims_, false, false},
        {"a game object's copy among the scene's pieces", key_, room_, false, false},
        {"a particle among the scene's pieces", particle_, room_, false, false},
        {"the camera among the scene's pieces", camera_, room_, false, false},
        {"a flare below the creature", flare_, dog_, false, false},
        {"the objects' group among the scene's pieces", objects_, room_, false, false},
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(m.what);
        vx_actor* from = m.actor->parent;
        VxActorRelink(m.to, m.actor);
        EXPECT_EQ(scene.MayTake(m.actor), m.scene);
        EXPECT_EQ(own.MayTake(m.actor), m.own);
        bool refused = false;
        EXPECT_EQ(ActorBinding::LevelScene().Find(m.actor->identifier, refused), m.scene ? m.actor : nullptr);
        VxActorRelink(from, m.actor);
    }
}

// A name is found past the actors the binding passes over; one found only
// where the binding may not take it is refused, for a creature's own also
// one found only outside its own actors.
TEST_F(ActorBindingTest, FindGoesPastWhatItMayNotTakeAndTellsOfARefusal)
{
    vx_actor* named = Part("key", Group("hall", fixed_));
    MarkMadeBy(&named, 1, ActorMaker::LevelScene);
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

// In a level of portals the pieces the level plays are its cells': what
// its files made outside every cell, and a portal the renderer connected,
// are not marked the level's; the cell groups and their four groups are
// the game's.
TEST_F(ActorBindingTest, InALevelOfPortalsTheScenesPiecesAreTheCells)
{
    constexpr int Level = 7;
    GameLevel::Set(Level);
    CameraProp::SetStart(Level, {0.0f, 2.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}, "cell_a");
    vx_actor* scene = Group("scene", root_);
    vx_actor* cellA = Group("cell_a", scene);
    vx_actor* gate = Part("gate", cellA);
    vx_actor* hatch = Part("hatch", Group("room", scene));
    QVPortalRenderer::Init(root_);
    vx_actor* cell = QVPortalRenderer::GetCurrentCell();
    ASSERT_TRUE(IsCellGroup(cell));
    vx_actor* portal = Part("portal_x", GetPortalGroup(cell));
    vx_actor* files[] = {scene, cellA, gate, hatch, hatch->parent, portal};
    ActorBinding::MarkLevelScene(files, 6);
    const ActorBinding level = ActorBinding::LevelScene();
    EXPECT_TRUE(level.MayTake(gate));
    // The cell's own actor, without a model, was flattened out of the
    // world.
    EXPECT_FALSE(level.MayTake(cellA));
    EXPECT_FALSE(level.MayTake(hatch));
    EXPECT_FALSE(level.MayTake(portal));
    for (vx_actor* made :
         {cell, GetPortalGroup(cell), GetStaticGroup(cell), GetDynamicGroup(cell), GetGhostGroup(cell), portal}) {
        EXPECT_TRUE(IsGameMadeActor(made)) << made->identifier;
        EXPECT_FALSE(level.MayTake(made)) << made->identifier;
    }
    // The level's own device hangs the gate in the cell's dynamic group, a
    // flip-book under "/Globals/Anims": the gate is the level's still.
    VxActorRelink(GetDynamicGroup(cell), gate);
    EXPECT_TRUE(level.MayTake(gate));
    VxActorRelink(anims_, gate);
    EXPECT_TRUE(level.MayTake(gate));
    QVPortalRenderer::FreeCleanupList();
    CameraProp::ClearStarts();
    GameLevel::Set(GameLevel::First);
}

}  // namespace
