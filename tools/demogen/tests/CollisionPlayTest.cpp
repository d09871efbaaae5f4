// Bodies colliding with the levels' own geometry in the running game: the
// game boots headless in-process on the demo's root or the test level
// kit's, enters a level, and the title's per-pass hook does what the
// level's set-up will do later and moves the player itself (the player's
// own movement and camera steps taken out of the scheduler). On the level's
// first watched pass it registers the level's rooms as collision terrain
// and places the player (and, where a case needs one, a stand-in
// creature); then on every pass it reads back where the collision pass put
// each body and writes where the body wants to be next: its step, and a
// gravity of the test's own added to its velocity.
//
// Numbers the tests rely on: a body is two spheres of radius 2, 4 apart,
// its position the lower sphere's centre, so standing on a floor at y = 0
// puts it at y = 2. A body that meets a surface is not advanced to the
// contact: the move's part into the surface is dropped and the rest is
// swept again from where the body was. A falling body therefore stops at
// the last place its whole step was free, and with a gravity of g per pass
// it comes to rest g above the standing height: each pass the step of g
// ends touching the floor, which counts as a hit. The walks start at that
// resting height: from the exact standing height a body cannot yet walk
// over the floor's inner edges (WalkOffTheStart below, disabled).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/objdb/VxActor.h"
#include "framework/KrTitle.h"
#include "framework/forum3d/Kr3dForum.h"
#include "framework/math/KrRotation.h"
#include "framework/math/KrVector.h"
#include "game/base/AnimationAction.h"
#include "game/base/GameLevel.h"
#include "game/base/QvLevelMap.h"
#include "game/base/QvText.h"
#include "game/creatures/FollowCam.h"
#include "game/gem/Gem.h"
#include "game/screens/QVMenu.h"
#include "game/shell/SceneManager.h"
#include "game/world/anim/QV3DAnimAction.h"
#include "game/world/anim/QV3DAnimDevice.h"
#include "game/world/anim/QV3DAnimDispatch.h"
#include "game/world/beings/HobbinsBeing.h"
#include "game/world/collision/QV3DCollDispatch.h"
#include "game/world/collision/QV3DCollMaterial.h"
#include "game/world/collision/QV3DCollMover.h"
#include "game/world/collision/QV3DCollTerrain.h"
#include "game/world/logic/QVGameObjs.h"
#include "game/world/render/QVPortalRenderer.h"
#include "platform/Clock.h"
#include "platform/backend/HeadlessBackend.h"
#include "tools/demogen/DemoLevel2.h"
#include "tools/demogen/DemoMenuLevel.h"
#include "tools/demogen/KitLevels.h"
#include "tools/demogen/tests/DemoBootSupport.h"

namespace {

using demotest::GameRoot;

// The standing height above a floor: the lower sphere rests on it.
constexpr float Stand = DemoBodyRadius;

// A creature as the game will make one: a being of its own kind (not the
// player's 0) owning its collision body, which registers itself with the
// game's engine when it is made.
class StandIn : public HobbinsBeing {
public:
    explicit StandIn(const KrVector3& at)
        : HobbinsBeing(static_cast<GameObjID>(10)), position(at), body(&position, &velocity, &orientation, 0.0f, this)
    {
        body.SetRadius(DemoBodyRadius);
        body.SyncFromOwner();
    }
    KrVector3 position;
    KrVector3 velocity{0.0f, 0.0f, 0.0f};
    KrRotation orientation{0.0f, 0.0f, 0.0f, 1.0f};
    QV3DCollMover body;
};

// What one body looked like at the start of a pass: where the previous
// pass's collision put it and what it met there.
struct Seen {
    KrVector3 at;
    float vy;
    std::string standingOn;  // the standing terrain's node, "" for none
    enMATERIAL_ID material;
    int playerHealth;
    bool okToStandUp;
    std::string cell;  // the current portal cell, "" for none
};

// One stage of a play: the level, the rooms made terrain, where the player
// (and the stand-in, when the stage has one) starts, the step of each pass
// and the gravity added to the velocity's y each pass (the velocity's y is
// part of the step).
struct Walk {
    int level = 1;
    std::vector<std::string> terrain;  // paths under the forum's root
    KrVector3 from;
    KrVector3 step{0.0f, 0.0f, 0.0f};
    float gravity = 0.0f;
    int passes = 0;
    bool ducking = false;
    bool hasStandIn = false;
    KrVector3 standInFrom;
    float standInGravity = 0.0f;
    // Keeps the terrain the level set-up made (its cells' static groups)
    // instead of the pieces named above.
    bool levelTerrain = false;
    // Takes level 2's closed door out of the stone cell.
    bool openDoorway = false;
    // Level 2's script slides the door open when the player comes within 5
    // of its "doorway" coordinate; this moves the coordinate out of every
    // reach, so that the door waits closed, as loaded, for the walk.
    bool doorWaits = false;
    // Called after each pass's read-back (pass: the passes played so far).
    std::function<void(int pass, Walk& walk)> onPass;
};

// What one stage saw.
struct StageSeen {
    std::vector<Seen> player;
    std::vector<Seen> standIn;
    // The engine's bodies when the stage began (before it made any) and
    // whether the one was the player's; the bodies when it ended.
    int moversAtStart = -1;
    bool firstIsPlayers = false;
    int moversAtEnd = -1;
};

// The play under way.
struct Played {
    std::vector<Walk> stages;
    std::vector<StageSeen> seen;
    std::size_t stage = 0;
    int levelPasses = 0;    // passes seen in the stage's level
    int played = -1;        // passes of the stage played, -1 before its start
    bool entering = false;  // the stage's level was asked for
    std::vector<std::string> faults;
    bool done = false;
};
Played g_played;
std::unique_ptr<StandIn> g_standIn;

int CurrentLevel() { return SceneManager::current != nullptr ? GameLevel::Current() : -1; }

vx_actor* ForumActor(const std::string& path)
{
    auto* forum = theHero != nullptr ? dynamic_cast<Kr3dForum*>(theHero->forum) : nullptr;
    return forum != nullptr ? VxActorSearch(forum->root, path.c_str()) : nullptr;
}

// Makes each named room a terrain, owned by the engine from now on.
void RegisterTerrain(const std::vector<std::string>& paths, std::vector<std::string>& faults)
{
    for (const std::string& path : paths) {
        if (vx_actor* actor = ForumActor(path))
            new QV3DCollTerrain(actor);
        else
            faults.push_back("no actor " + path);
    }
}

std::string StandingOn(const QV3DCollMover& body)
{
    if (body.standingTerrain == nullptr) return "";
    const vx_actor* node = body.standingTerrain->node;
    return node != nullptr && node->identifier != nullptr ? node->identifier : "?";
}

Seen Look(const QV3DCollMover& body, const KrVector3& at, const KrVector3& velocity)
{
    const char* cell = QVPortalRenderer::GetCurrentCellName();
    return Seen{
        at, velocity.y, StandingOn(body), body.material, theHero->Health(), theHero->okToStandUp, cell ? cell : ""};
}

// Leaves the menu and starts the level: level 1 as a level change, any
// other as a new game, as the menu's New Game does.
void EnterLevel(int level)
{
    processMenu.Close();
    GameEngine.Load_Level_By_Number(level, level == 1 ? GEM::LoadContinue : GEM::LoadNew);
}

// Where a stage that keeps level 2's door closed puts the script's doorway
// coordinate: high above the level, out of every range.
constexpr float DoorwayOutOfReach = 1000.0f;

void BeginStage(Played& p, Walk& w, FollowCam& hero)
{
    StageSeen& seen = p.seen.back();
    seen.moversAtStart = processCollDispatch != nullptr ? processCollDispatch->MoverCount() : -1;
    seen.firstIsPlayers = seen.moversAtStart > 0 && processCollDispatch->MoverAt(0) == hero.collisionObj;
    // The stage's own terrain in place of the level's: only the pieces it
    // names (level 2's door, in the stone cell's static group, is none).
    if (!w.levelTerrain && processCollDispatch != nullptr) {
        processCollDispatch->Reset();
        processCollDispatch->AddMover(hero.collisionObj);
        RegisterTerrain(w.terrain, p.faults);
    }
    // The door's device holds the panel since the level's load: hidden, it
    // neither shows nor collides.
    if (w.openDoorway) {
        if (vx_actor* door = ForumActor("cell_a/static/door_panel"))
            VxActorRemove(door);
        else if (QV3DAnimDevice* device = levelAnimDispatch.FindDevice("door"); device && device->currentAction)
            device->currentAction->Hide();
    }
    if (w.doorWaits && !GameObjs.CreateCoord(0.0f, DoorwayOutOfReach, 0.0f, "doorway", "cell_a"))
        p.faults.push_back("the doorway coordinate does not move");
    KrVector3 at = w.from;
    KrRotation turn = hero.orientation;
    hero.SetWhere(at, turn);
    // The stages move the player themselves: its own movement step (and
    // camera step) stay out of the way.
    if (theTitle != nullptr && theTitle->scheduler != nullptr) theTitle->scheduler->remove(&hero);
    hero.vehicle.velocity = KrVector3{0.0f, 0.0f, 0.0f};
    hero.ducking = w.ducking ? 1 : 0;
    // Only a hit on the head clears it.
    hero.okToStandUp = true;
    hero.GotoHealth(100);
    if (w.hasStandIn) g_standIn = std::make_unique<StandIn>(w.standInFrom);
}

void PlayTheStages()
{
    Played& p = g_played;
    if (p.done || theHero == nullptr) return;
    Walk& w = p.stages[p.stage];
    if (CurrentLevel() != w.level) {
        p.levelPasses = 0;
        // Asked once; the load happens at the end of the pass.
        if (CurrentLevel() >= 1 && !p.entering) EnterLevel(w.level);
        p.entering = true;
        return;
    }
    p.entering = false;
    // The level's first passes draw its first frames and start the player
    // at its camera prop; the stage begins after them.
    if (++p.levelPasses < 3) return;
    FollowCam& hero = *theHero;
    if (p.played < 0) {
        p.seen.emplace_back();
        BeginStage(p, w, hero);
    }
    ++p.played;
    StageSeen& seen = p.seen.back();
    seen.player.push_back(Look(*hero.collisionObj, hero.position, hero.vehicle.velocity));
    if (g_standIn) seen.standIn.push_back(Look(g_standIn->body, g_standIn->position, g_standIn->velocity));
    if (w.onPass) w.onPass(p.played, w);
    if (p.played >= w.passes) {
        seen.moversAtEnd = processCollDispatch != nullptr ? processCollDispatch->MoverCount() : -1;
        p.played = -1;
        if (++p.stage == p.stages.size()) {
            p.done = true;
            if (theTitle != nullptr) theTitle->quit = 1;
        }
        return;
    }
    // Where the bodies want to be after this pass.
    hero.vehicle.velocity.y += w.gravity;
    hero.position += w.step + KrVector3{0.0f, hero.vehicle.velocity.y, 0.0f};
    if (g_standIn) {
        g_standIn->velocity.y += w.standInGravity;
        g_standIn->position.y += g_standIn->velocity.y;
    }
}

// Plays the stages in a game booted on the root; false (with a failure
// recorded) when the play did not run to its end.
bool Play(GameRoot root, std::vector<Walk> stages)
{
    demotest::DemoRootBoot boot("collplay", root);
    if (!boot.Ready()) {
        ADD_FAILURE() << "no game root at " << boot.Root();
        return false;
    }
    g_played = Played{};
    g_played.stages = std::move(stages);
    boot.EachPass(PlayTheStages);
    // A bound in case the play never ends.
    const int result = boot.Run(20000);
    g_standIn.reset();
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(g_played.faults.empty()) << g_played.faults.front();
    EXPECT_TRUE(g_played.done) << "the play ended in stage " << g_played.stage << " after " << g_played.played
                               << " passes";
    return g_played.done && g_played.faults.empty();
}
// One stage on its own.
bool Play(GameRoot root, const Walk& walk) { return Play(root, std::vector<Walk>{walk}); }
// COLLPLAY_DUMP in the environment prints what each stage saw.
void Dump(const std::vector<Seen>& seen)
{
    for (std::size_t i = 0; i < seen.size(); ++i)
        std::printf("%3zu (%g, %g, %g) vy %g on '%s' material %d health %d ok %d\n", i, seen[i].at.x, seen[i].at.y,
                    seen[i].at.z, seen[i].vy, seen[i].standingOn.c_str(), seen[i].material, seen[i].playerHealth,
                    seen[i].okToStandUp);
}
const StageSeen& Stage(std::size_t i = 0)
{
    const StageSeen& s = g_played.seen.at(i);
    if (std::getenv("COLLPLAY_DUMP") != nullptr) {
        Dump(s.player);
        if (!s.standIn.empty()) Dump(s.standIn);
    }
    return s;
}

// The level's pieces where the level set-up leaves them: level 2's in its
// cells' static groups, the others under the fixed element's actor.
std::vector<std::string> DemoRooms() { return {"cell_a/static/stone_room_a", "cell_b/static/metal_room_b"}; }
std::vector<std::string> KitPieces()
{
    return {"Transform*/kit_room", "Transform*/Ghost_wall", "Transform*/Damage_floor", "Transform*/low_ceiling",
            "Transform*/kit_shaft"};
}

// The test's gravity: each pass adds it to the velocity's y. Its steps
// and the positions it gives are multiples of 1/8, exact in floats.
constexpr float Gravity = -0.25f;
// Where a body comes to rest on a floor at y = 0: the sweep stops it
// short of the face by 0.02, and the landing brings it down to there.
constexpr float Rest = Stand + 0.02f;
// The rounding of the landing's step in floats.
constexpr float RestNear = 1e-4f;

// Each pass's height, as meant, the last one meant repeated to the end.
void ExpectYs(const std::vector<Seen>& seen, std::vector<float> meant)
{
    meant.resize(seen.size(), meant.back());
    for (std::size_t i = 0; i < seen.size(); ++i)
        EXPECT_NEAR(seen[i].at.y, meant[i], RestNear) << "pass " << i;
}

// ---- demo level 1 ----

// A drop in level 1's room: the positions of the first passes, then the
// body rests on the floor for good.
struct DropCase {
    const char* name;
    float fromY;
    std::vector<float> ys;  // each pass's read-back, the last one repeated to the end
    int landsAt;            // the first pass standing on the floor
};

class DemoRoomDrop : public ::testing::TestWithParam<DropCase> {};

TEST_P(DemoRoomDrop, LandsOnTheFloorAndStaysThere)
{
    const DropCase& c = GetParam();
    Walk w;
    w.level = 1;
    w.terrain = {"Transform*/menu_stone_room"};
    w.from = {DemoCameraX, c.fromY, DemoCameraZ};
    w.gravity = Gravity;
    w.passes = 24;
    if (!Play(GameRoot::Demo, w)) return;
    const std::vector<Seen>& seen = Stage().player;
    ExpectYs(seen, c.ys);
    for (std::size_t i = 0; i < seen.size(); ++i) {
        const Seen& s = seen[i];
        SCOPED_TRACE("pass " + std::to_string(i));
        // Never inside the floor, never pushed sideways.
        EXPECT_GE(s.at.y, Stand);
        EXPECT_EQ(s.at.x, DemoCameraX);
        EXPECT_EQ(s.at.z, DemoCameraZ);
        // Too slow to hurt.
        EXPECT_EQ(s.playerHealth, 100);
        if (static_cast<int>(i) == c.landsAt) {
            // The landing stops the fall.
            EXPECT_EQ(s.vy, 0.0f);
            EXPECT_EQ(s.standingOn, "menu_stone_room");
            EXPECT_EQ(s.material, enMATERIAL_STONE);
        }
        if (static_cast<int>(i) < c.landsAt) {
            EXPECT_EQ(s.standingOn, "");
        }
    }
    // At rest: each pass's step of gravity ends touching the floor, a hit
    // that zeroes the velocity again.
    for (std::size_t i = seen.size() - 4; i < seen.size(); ++i) {
        EXPECT_NEAR(seen[i].at.y, Rest, RestNear);
        EXPECT_EQ(seen[i].vy, 0.0f);
        EXPECT_EQ(seen[i].standingOn, "menu_stone_room");
        EXPECT_EQ(seen[i].material, enMATERIAL_STONE);
    }
}

INSTANTIATE_TEST_SUITE_P(CollisionPlay, DemoRoomDrop,
                         ::testing::Values(
                             // From 10 above the start: the room is 10 high, so the body starts
                             // above it and falls in through the ceiling, whose faces look into
                             // the room. The step that would end below the standing height
                             // lands the body on the floor.
                             DropCase{"FromTenAboveTheStart",
                                      DemoCameraY + 10.0f,
                                      {12.0f, 11.75f, 11.25f, 10.5f, 9.5f, 8.25f, 6.75f, 5.0f, 3.0f, Rest},
                                      9},
                             // From the highest place inside, the head touching the ceiling.
                             DropCase{"FromUnderTheCeiling", 4.0f, {4.0f, 3.75f, 3.25f, 2.5f, Rest}, 4}),
                         [](const ::testing::TestParamInfo<DropCase>& info) { return std::string(info.param.name); });

// ---- demo level 2 ----
// Both cells' rooms are terrain; the door panel in the doorway is not.
// The walks start where a body rests under the test's gravity, at the
// level's start: the middle of the stone cell, x = -8, z = 0.
constexpr float Demo2StartX = -8.0f;
constexpr float Demo2Wall = 0.0f;       // the wall between the cells
constexpr float Demo2SideWall = 10.0f;  // the cells' +z walls
constexpr float DoorHalf = Demo2DoorwayWidth / 2;

Walk Demo2Walk(KrVector3 from, KrVector3 step, int passes)
{
    Walk w;
    w.level = 2;
    w.terrain = DemoRooms();
    w.from = from;
    w.step = step;
    w.gravity = Gravity;
    w.passes = passes;
    return w;
}

// Walking at an angle into the stone cell's +z wall: z stops at the last
// place its step was free, 7 (a step to 8 would touch the wall), and x
// goes on at its pace along the wall, until the wall between the cells
// stops it too (a step to -2 would touch it, z = 7 being beside the
// doorway).
TEST(CollisionPlay, Demo2WalkingAtAnAngleSlidesAlongTheWall)
{
    if (!Play(GameRoot::Demo, Demo2Walk({Demo2StartX, Rest, 0.0f}, {0.5f, 0.0f, 1.0f}, 16))) return;
    const std::vector<Seen>& seen = Stage().player;
    ASSERT_EQ(seen.size(), 17u);
    for (std::size_t i = 0; i < seen.size(); ++i) {
        const Seen& s = seen[i];
        const float k = static_cast<float>(i);
        SCOPED_TRACE("pass " + std::to_string(i));
        EXPECT_EQ(s.at.z, std::min(k, 7.0f));
        EXPECT_EQ(s.at.x, Demo2StartX + 0.5f * std::min(k, 11.0f));
        EXPECT_NEAR(s.at.y, Rest, RestNear);
        // Never inside a wall: at least a radius from each.
        EXPECT_LE(s.at.z, Demo2SideWall - Stand);
        EXPECT_LE(s.at.x, Demo2Wall - Stand);
        if (i > 0) {
            EXPECT_EQ(s.standingOn, "stone_room_a");
            EXPECT_EQ(s.material, enMATERIAL_STONE);
        }
    }
}

// Along z = 0 the body (4 wide, 8 tall) passes the doorway (6 wide, 9
// high) from the stone cell into the metal one; beside the doorway, at
// z = 6, the wall stops it at the last free step, 2.5 from the wall.
struct Demo2PassCase {
    const char* name;
    float z;
    float endX;
};

class Demo2Doorway : public ::testing::TestWithParam<Demo2PassCase> {};

TEST_P(Demo2Doorway, PassesOnlyThroughTheDoorway)
{
    const Demo2PassCase& c = GetParam();
    if (!Play(GameRoot::Demo, Demo2Walk({Demo2StartX, Rest, c.z}, {0.5f, 0.0f, 0.0f}, 32))) return;
    const std::vector<Seen>& seen = Stage().player;
    ASSERT_EQ(seen.size(), 33u);
    const bool through = std::fabs(c.z) + Stand <= DoorHalf;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        const Seen& s = seen[i];
        SCOPED_TRACE("pass " + std::to_string(i));
        // The closed door is the door device's panel: the body settles a
        // resolution's margin from it.
        EXPECT_NEAR(s.at.x, std::min(Demo2StartX + 0.5f * static_cast<float>(i), c.endX), 0.005f);
        EXPECT_NEAR(s.at.y, Rest, RestNear);
        EXPECT_EQ(s.at.z, c.z);
        if (!through) {
            EXPECT_LE(s.at.x, Demo2Wall - Stand);
        }
        // Whichever room's floor it last stood on gives its material. Over
        // the doorway's sill the body touches both floors, and the last
        // floor swept gives the material.
        const bool overSill = std::fabs(s.at.x - Demo2Wall) < Stand;
        if (s.standingOn == "stone_room_a" && !overSill) {
            EXPECT_EQ(s.material, enMATERIAL_STONE);
        }
        if (s.standingOn == "metal_room_b" && !overSill) {
            EXPECT_EQ(s.material, enMATERIAL_METAL);
        }
        if (i > 0) {
            EXPECT_NE(s.standingOn, "");
        }
    }
    EXPECT_EQ(seen[1].standingOn, "stone_room_a");
    EXPECT_EQ(seen[1].material, enMATERIAL_STONE);
    EXPECT_EQ(seen.back().standingOn, through ? "metal_room_b" : "stone_room_a");
    EXPECT_EQ(seen.back().material, through ? enMATERIAL_METAL : enMATERIAL_STONE);
}

INSTANTIATE_TEST_SUITE_P(CollisionPlay, Demo2Doorway,
                         ::testing::Values(Demo2PassCase{"AlongTheMiddle", 0.0f, 8.0f},
                                           Demo2PassCase{"BesideTheDoorway", 6.0f, -2.5f}),
                         [](const ::testing::TestParamInfo<Demo2PassCase>& info) {
                             return std::string(info.param.name);
                         });

// The level set-up's own terrain: both cells' static groups. With the
// door out of the doorway the player walks along z = 0 into the metal
// cell, and the current cell follows his head through the portal; with
// the door closed (the script's doorway range, which would open it as he
// nears, out of reach) the door stops him in the stone cell.
struct CellWalkCase {
    const char* name;
    bool open;
    float endX;
};

class Demo2CellWalk : public ::testing::TestWithParam<CellWalkCase> {};

TEST_P(Demo2CellWalk, TheCurrentCellFollowsThePlayer)
{
    const CellWalkCase& c = GetParam();
    Walk w = Demo2Walk({Demo2StartX, Rest, 0.0f}, {0.5f, 0.0f, 0.0f}, 32);
    w.levelTerrain = true;
    w.openDoorway = c.open;
    w.doorWaits = !c.open;
    if (!Play(GameRoot::Demo, w)) return;
    const std::vector<Seen>& seen = Stage().player;
    ASSERT_EQ(seen.size(), 33u);
    for (std::size_t i = 0; i < seen.size(); ++i) {
        const Seen& s = seen[i];
        SCOPED_TRACE("pass " + std::to_string(i));
        // The closed door is the door device's panel: the body settles a
        // resolution's margin from it.
        EXPECT_NEAR(s.at.x, std::min(Demo2StartX + 0.5f * static_cast<float>(i), c.endX), 0.005f);
        // The head point crosses with the body's centre: past the portal's
        // plane, x = 0, the metal cell is current.
        EXPECT_EQ(s.cell, s.at.x > 0.0f ? "cell_b" : "cell_a");
        if (i > 0) {
            EXPECT_EQ(s.standingOn, "static");
        }
    }
    EXPECT_EQ(seen.back().material, c.open ? enMATERIAL_METAL : enMATERIAL_STONE);
}

INSTANTIATE_TEST_SUITE_P(CollisionPlay, Demo2CellWalk,
                         ::testing::Values(CellWalkCase{"ThroughTheOpenDoorway", true, 8.0f},
                                           CellWalkCase{"ToTheClosedDoor", false, -2.07f}),
                         [](const ::testing::TestParamInfo<CellWalkCase>& info) {
                             return std::string(info.param.name);
                         });

// ---- devices ----
// Level 2's devices, made by the animation dispatcher from its map file's
// DEVICE records at the level's load: the door (its one action, "slide",
// waits closed) and the lift (its action "rise" loops). The collision
// pass's animation tick steps them.
QV3DAnimDevice* Device(const char* name) { return levelAnimDispatch.FindDevice(name); }

// Puts the device's current action back at frame 0, stopped, as it stands
// when it is loaded.
void RewindDevice(const char* name)
{
    QV3DAnimDevice* device = Device(name);
    if (device == nullptr || device->currentAction == nullptr) return;
    device->currentAction->Rewind();
    device->currentAction->ApplyFrame(0);
    device->currentAction->Stop();
}

// The closed door stops the player in the stone cell until "slide" plays
// (the device from the map's DEVICE record, waiting at load; the script's
// doorway range, which would start it as he nears, is out of reach): then
// the panel slides 6 along z in 15 steps. Its edge, passing the body, pushes
// it aside in the collision pass, and the player walks on into the metal
// cell, which becomes current.
TEST(CollisionPlay, Demo2DoorOpensForThePlayerAndPushesHim)
{
    static std::vector<float> doorZ;
    static int playingAfter = -2;
    doorZ.clear();
    Walk w = Demo2Walk({Demo2StartX, Rest, 0.0f}, {0.5f, 0.0f, 0.0f}, 48);
    w.levelTerrain = true;
    w.doorWaits = true;
    w.onPass = [](int pass, Walk& walk) {
        if (pass == 1) playingAfter = Device("door")->IsActionPlaying("slide");
        if (pass == 16) Device("door")->SetActionState("slide", PING);
        vx_actor* door = ForumActor("cell_a/dynamic/door_panel");
        doorZ.push_back(door != nullptr ? door->t.t.mat.m[3][2] : -99.0f);
        if (pass == walk.passes) playingAfter = Device("door")->IsActionPlaying("slide");
    };
    if (!Play(GameRoot::Demo, w)) return;
    const std::vector<Seen>& seen = Stage().player;
    ASSERT_EQ(seen.size(), 49u);
    ASSERT_EQ(doorZ.size(), 49u);
    // Closed, then open by 6 / 15 a pass from the pass after the request,
    // and done: the action waits again.
    for (std::size_t i = 1; i <= 16; ++i)
        EXPECT_EQ(doorZ[i], 0.0f) << i;
    for (std::size_t i = 17; i < doorZ.size(); ++i)
        EXPECT_NEAR(doorZ[i], 6.0f * static_cast<float>(std::min<std::size_t>(i - 16, 15)) / 15.0f, 1e-5f) << i;
    EXPECT_EQ(playingAfter, 0);
    for (std::size_t i = 0; i < seen.size(); ++i) {
        const Seen& s = seen[i];
        SCOPED_TRACE("pass " + std::to_string(i));
        if (i <= 11) {
            EXPECT_EQ(s.at.x, Demo2StartX + 0.5f * static_cast<float>(i));
        } else if (i <= 23) {
            // Stopped short of the closed panel.
            EXPECT_GT(s.at.x, -2.08f);
            EXPECT_LT(s.at.x, -2.05f);
            EXPECT_EQ(s.at.z, 0.0f);
        }
        EXPECT_EQ(s.cell, s.at.x > 0.0f ? "cell_b" : "cell_a");
    }
    // The sliding panel's edge pushed the body toward -z as it passed.
    EXPECT_LT(seen[26].at.z, -0.25f);
    EXPECT_EQ(seen.back().cell, "cell_b");
    EXPECT_GT(seen.back().at.x, 9.0f);
}

// The lift's deck loops up and down by DemoLiftStep a frame; a body
// dropped onto it lands and then rides it.
TEST(CollisionPlay, Demo2LiftCarriesABodyStandingOnIt)
{
    static std::vector<float> deck;
    deck.clear();
    Walk w = Demo2Walk({DemoLiftCentreX, Rest + 2.0f, DemoLiftCentreZ}, {0.0f, 0.0f, 0.0f}, 40);
    w.levelTerrain = true;
    w.onPass = [](int pass, Walk&) {
        // The lift has looped since the level's load: it starts again from
        // its lowest frame when the body is dropped above it.
        if (pass == 0) RewindDevice("lift");
        if (pass == 1) Device("lift")->SetActionState("rise", LOOP);
        vx_actor* lift = ForumActor("cell_a/dynamic/lift_deck");
        deck.push_back(lift != nullptr ? lift->t.t.mat.m[3][1] : -99.0f);
    };
    if (!Play(GameRoot::Demo, w)) return;
    const std::vector<Seen>& seen = Stage().player;
    ASSERT_EQ(seen.size(), 41u);
    ASSERT_EQ(deck.size(), 41u);
    // The deck's full loop: up to its rise and down again.
    EXPECT_EQ(*std::max_element(deck.begin(), deck.end()), DemoLiftRise);
    EXPECT_EQ(deck[25], 0.0f);
    // Landed and settled by the sixth pass, the body rides the deck step
    // for step: its height above the deck stays the same, up and down.
    for (std::size_t i = 6; i < seen.size() - 1; ++i) {
        SCOPED_TRACE("pass " + std::to_string(i));
        EXPECT_NEAR(seen[i].at.y - deck[i], seen[6].at.y - deck[6], 1e-5f);
        EXPECT_NEAR(std::fabs(seen[i + 1].at.y - seen[i].at.y), DemoLiftStep, 1e-5f);
        EXPECT_EQ(seen[i].vy, 0.0f);
    }
    // It stands a body's radius (less the resolution's margin) above the
    // deck's top.
    EXPECT_NEAR(seen[6].at.y - deck[6], DemoLiftTop + Stand, 0.03f);
}

// A body standing exactly on the floor, where a level's start puts it,
// walks over the edges between the floor's triangles: its lower sphere is
// at exactly its radius from them and only grazes them. Both levels'
// starts stand over such an edge: level 2's stone floor's diagonal runs
// from (-16, -10) to (0, 10) through the start, x = -8, z = 0; the kit's
// room floor is cut into strips along x = -8, the shaft's side, under its
// start at x = -8, z = -8.
struct StartWalkCase {
    const char* name;
    GameRoot root;
    std::vector<std::string> terrain;
    KrVector3 from;
};

class WalkOffTheStart : public ::testing::TestWithParam<StartWalkCase> {};

TEST_P(WalkOffTheStart, AtStandingHeight)
{
    const StartWalkCase& c = GetParam();
    Walk w;
    w.level = 2;
    w.terrain = c.terrain;
    w.from = c.from;
    w.step = {0.5f, 0.0f, 0.0f};
    w.gravity = Gravity;
    w.passes = 8;
    if (!Play(c.root, w)) return;
    const std::vector<Seen>& seen = Stage().player;
    ASSERT_EQ(seen.size(), 9u);
    for (std::size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE("pass " + std::to_string(i));
        EXPECT_EQ(seen[i].at.x, c.from.x + 0.5f * static_cast<float>(i));
        EXPECT_EQ(seen[i].at.y, Stand);
        EXPECT_EQ(seen[i].at.z, c.from.z);
    }
}

INSTANTIATE_TEST_SUITE_P(
    CollisionPlay, WalkOffTheStart,
    ::testing::Values(StartWalkCase{"Demo2", GameRoot::Demo, DemoRooms(), {Demo2StartX, Stand, 0.0f}},
                      StartWalkCase{"Kit2", GameRoot::Kit, KitPieces(), {KitStartX, KitStartY, KitStartZ}}),
    [](const ::testing::TestParamInfo<StartWalkCase>& info) { return std::string(info.param.name); });

// ---- kit level 2 ----

Walk KitWalk(KrVector3 from, KrVector3 step, float gravity, int passes)
{
    Walk w;
    w.level = KitCollisionLevel;
    w.terrain = KitPieces();
    w.from = from;
    w.step = step;
    w.gravity = gravity;
    w.passes = passes;
    return w;
}

// The middle of the damaging patch, and of the shaft's mouth.
constexpr float DamageX = (KitDamageFloor.minX + KitDamageFloor.maxX) / 2;
constexpr float DamageZ = (KitDamageFloor.minZ + KitDamageFloor.maxZ) / 2;
constexpr float ShaftX = (KitShaft.minX + KitShaft.maxX) / 2;
constexpr float ShaftZ = (KitShaft.minZ + KitShaft.maxZ) / 2;
// A hit on a surface named with a "D" costs the player this much.
constexpr int SurfaceDamage = 30;

// The ghost wall across the room at x = 0 stops nothing: along z = 0 the
// body walks from x = -8 to x = 8 at its pace.
TEST(CollisionPlay, KitGhostWallLetsTheBodyThrough)
{
    if (!Play(GameRoot::Kit, KitWalk({-8.0f, Rest, 0.0f}, {0.5f, 0.0f, 0.0f}, Gravity, 32))) return;
    const std::vector<Seen>& seen = Stage().player;
    ASSERT_EQ(seen.size(), 33u);
    for (std::size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE("pass " + std::to_string(i));
        EXPECT_EQ(seen[i].at.x, -8.0f + 0.5f * static_cast<float>(i));
        EXPECT_NEAR(seen[i].at.y, Rest, RestNear);
        EXPECT_EQ(seen[i].at.z, 0.0f);
        EXPECT_EQ(seen[i].playerHealth, 100);
        if (i > 0) {
            EXPECT_EQ(seen[i].standingOn, KitRoomName);
        }
    }
}

// Dropped onto the damaging patch, the player loses 30 health with the
// landing and 30 more with each pass it rests there (each pass's step of
// gravity ends touching the patch: a hit).
TEST(CollisionPlay, KitDamageFloorCostsThePlayerPerHit)
{
    if (!Play(GameRoot::Kit, KitWalk({DamageX, 6.0f, DamageZ}, {}, Gravity, 8))) return;
    const std::vector<Seen>& seen = Stage().player;
    ASSERT_EQ(seen.size(), 9u);
    ExpectYs(seen, {6.0f, 5.75f, 5.25f, 4.5f, 3.5f, 2.25f, Rest});
    for (std::size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE("pass " + std::to_string(i));
        const int hits = std::max(0, static_cast<int>(i) - 5);
        EXPECT_EQ(seen[i].playerHealth, 100 - SurfaceDamage * hits);
        EXPECT_EQ(seen[i].standingOn, hits > 0 ? KitDamageFloorName : "");
        EXPECT_GE(seen[i].at.y, Stand);
    }
    EXPECT_EQ(seen.back().material, enMATERIAL_GROUND);
}

// The player dropped down the shaft lands on its bottom at the speed the
// test's gravity gave it and takes the falling damage of that speed; the
// slow settling after it costs nothing.
TEST(CollisionPlay, KitShaftFallCostsThePlayerTheFallingDamage)
{
    constexpr float ShaftGravity = -0.5f;
    if (!Play(GameRoot::Kit, KitWalk({ShaftX, Stand, ShaftZ}, {}, ShaftGravity, 24))) return;
    const std::vector<Seen>& seen = Stage().player;
    ASSERT_EQ(seen.size(), 25u);
    // Free fall: after k passes the body is 0.25 k (k + 1) lower, until the
    // step from -37 at -6.5 a pass, which would end below the bottom's
    // standing height, -42, lands it on the bottom.
    std::vector<float> meant;
    for (int k = 0; k <= 12; ++k)
        meant.push_back(Stand + 0.5f * ShaftGravity * static_cast<float>(k * (k + 1)));
    meant.push_back(KitShaft.minY + Rest);
    ExpectYs(seen, meant);
    const float hitSpeed = 13 * ShaftGravity;
    const int fallDamage = static_cast<int>(std::trunc(std::pow(hitSpeed / -2.5f, 3.0f)));
    EXPECT_EQ(fallDamage, 17);
    for (std::size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE("pass " + std::to_string(i));
        EXPECT_EQ(seen[i].playerHealth, i <= 12 ? 100 : 100 - fallDamage);
        EXPECT_GE(seen[i].at.y, KitShaft.minY + Stand);
        EXPECT_EQ(seen[i].at.x, ShaftX);
        EXPECT_EQ(seen[i].at.z, ShaftZ);
    }
    EXPECT_EQ(seen[12].vy, 12 * ShaftGravity);
    EXPECT_EQ(seen[13].vy, 0.0f);
    EXPECT_EQ(seen[13].standingOn, KitShaftName);
    EXPECT_EQ(seen.back().standingOn, KitShaftName);
}

// A creature's body that lands on the damaging patch and then falls down
// the shaft as fast as the player did hurts nobody: what a hit costs goes
// to the player only from the player's own body. The player stands still
// at the start meanwhile.
TEST(CollisionPlay, KitCreatureHitsLeaveThePlayerAlone)
{
    Walk w = KitWalk({KitStartX, KitStartY, KitStartZ}, {}, 0.0f, 40);
    w.hasStandIn = true;
    w.standInFrom = {DamageX, 6.0f, DamageZ};
    w.standInGravity = Gravity;
    w.onPass = [](int pass, Walk& walk) {
        if (pass != 12) return;
        g_standIn->position = {ShaftX, Stand, ShaftZ};
        g_standIn->velocity = {0.0f, 0.0f, 0.0f};
        g_standIn->body.SyncFromOwner();
        walk.standInGravity = -0.5f;
    };
    if (!Play(GameRoot::Kit, w)) return;
    const StageSeen& seen = Stage();
    ASSERT_EQ(seen.standIn.size(), 41u);
    EXPECT_EQ(seen.moversAtEnd, 2);
    for (const Seen& s : seen.player) {
        EXPECT_EQ(s.playerHealth, 100);
        EXPECT_EQ(s.at.x, KitStartX);
        EXPECT_EQ(s.at.y, KitStartY);
        EXPECT_EQ(s.at.z, KitStartZ);
    }
    // It did land on the patch, resting there for passes, and hit the
    // shaft's bottom at -6.5 a pass, landing on it.
    EXPECT_EQ(seen.standIn[11].standingOn, KitDamageFloorName);
    EXPECT_NEAR(seen.standIn[11].at.y, Rest, RestNear);
    EXPECT_EQ(seen.standIn[24].vy, -6.0f);
    EXPECT_EQ(seen.standIn[24].at.y, -37.0f);
    EXPECT_EQ(seen.standIn[25].standingOn, KitShaftName);
    EXPECT_NEAR(seen.standIn[25].at.y, KitShaft.minY + Rest, RestNear);
    EXPECT_EQ(seen.standIn.back().standingOn, KitShaftName);
    for (const Seen& s : seen.standIn)
        EXPECT_GE(s.at.y, KitShaft.minY + Stand);
}

// The low ceiling's underside is at a standing body's top, and a body at
// rest stands 0.02 higher: walking toward the slab along +z under the
// middle of its width, a standing player's head sphere would meet the
// slab's lower front edge (y = 8, z = 4) on the step past z = 3.5 and is
// kept off it; a ducking player walks under the slab and is told there is
// no room to stand up.
constexpr float UnderSlabX = (KitLowCeiling.minX + KitLowCeiling.maxX) / 2;

Walk TowardTheSlab(bool ducking)
{
    Walk w = KitWalk({UnderSlabX, Rest, -2.0f}, {0.0f, 0.0f, 0.5f}, Gravity, 16);
    w.ducking = ducking;
    return w;
}

TEST(CollisionPlay, KitLowCeilingStopsAStandingPlayer)
{
    if (!Play(GameRoot::Kit, TowardTheSlab(false))) return;
    const std::vector<Seen>& seen = Stage().player;
    ASSERT_EQ(seen.size(), 17u);
    for (std::size_t i = 0; i < seen.size(); ++i) {
        const Seen& s = seen[i];
        SCOPED_TRACE("pass " + std::to_string(i));
        EXPECT_EQ(s.at.x, UnderSlabX);
        if (i <= 11) {
            // Free: the head is still more than a radius from the edge.
            EXPECT_EQ(s.at.z, -2.0f + 0.5f * static_cast<float>(i));
            EXPECT_NEAR(s.at.y, Rest, RestNear);
            EXPECT_TRUE(s.okToStandUp);
        } else {
            // The step past 3.5 would touch the edge: the body stays where
            // it was, short of the slab.
            EXPECT_EQ(s.at.z, 3.5f);
            EXPECT_EQ(s.at.y, seen[11].at.y);
            // Kept off the slab, the head has room.
            EXPECT_TRUE(s.okToStandUp);
        }
        // Never inside: the lower sphere above the floor, the upper one a
        // radius from the slab's edge and not under the slab.
        EXPECT_GE(s.at.y, Stand);
        const float headY = s.at.y + QV3DCollMover::HeadRaise;
        EXPECT_LT(s.at.z, KitLowCeiling.minZ);
        EXPECT_GE(std::hypot(headY - KitLowCeiling.minY, s.at.z - KitLowCeiling.minZ), Stand);
    }
}

TEST(CollisionPlay, KitLowCeilingLetsADuckingPlayerUnder)
{
    if (!Play(GameRoot::Kit, TowardTheSlab(true))) return;
    const std::vector<Seen>& seen = Stage().player;
    ASSERT_EQ(seen.size(), 17u);
    for (std::size_t i = 0; i < seen.size(); ++i) {
        const Seen& s = seen[i];
        SCOPED_TRACE("pass " + std::to_string(i));
        EXPECT_EQ(s.at.x, UnderSlabX);
        EXPECT_NEAR(s.at.y, Rest, RestNear);
        EXPECT_EQ(s.at.z, -2.0f + 0.5f * static_cast<float>(i));
        EXPECT_EQ(s.okToStandUp, i <= 11);
    }
    // Ends with its whole body under the slab.
    EXPECT_GE(seen.back().at.z - Stand, KitLowCeiling.minZ);
}

// The same slab with the player's own movement step: put before the slab
// facing it (+z), resting on the floor, the player ducks and walks under it with the bound keys;
// let go of the duck key there, he stays ducked and is told there is no
// room to stand up; backing out from under it, he stands up again.
struct DuckPlay {
    bool entering = false;
    int passes = 0;
    struct Pass {
        float z;
        int ducking;
        float actualDucking;
        bool warned;
    };
    std::vector<Pass> seen;
    std::string warning;
    std::vector<std::string> faults;
    bool done = false;
};
DuckPlay g_duck;

// The duck play's timeline, in passes from the level's third.
enum DuckPass { DuckDown = 0, WalkedUnder = 14, DuckUp = 18, BackOut = 22, BackedOut = 36, DuckEnd = 44 };

void Key(int key, bool down)
{
    platform::headless::QueueKey(key, down, static_cast<std::int64_t>(win32::timeGetTime()));
}

void WatchTheDuck()
{
    DuckPlay& d = g_duck;
    if (d.done || theHero == nullptr) return;
    if (CurrentLevel() != KitCollisionLevel) {
        if (CurrentLevel() >= 1 && !d.entering) EnterLevel(KitCollisionLevel);
        d.entering = true;
        return;
    }
    if (++d.passes < 3) return;
    const int n = d.passes - 3;
    FollowCam& hero = *theHero;
    if (n > 0) {
        d.seen.push_back({hero.position.z, hero.ducking, hero.actualDucking, hero.hText->IsVisible()});
        if (hero.hText->GetText() != nullptr) d.warning = hero.hText->GetText();
    }
    switch (n) {
    case DuckDown: {
        if (processCollDispatch != nullptr) {
            processCollDispatch->Reset();
            processCollDispatch->AddMover(hero.collisionObj);
            RegisterTerrain(KitPieces(), d.faults);
        }
        // Where the player rests after any fall or jump: a pass of his
        // gravity (0.2) above the standing height. (At the standing height
        // itself the head only touches the slab, which leaves room.)
        KrVector3 at{UnderSlabX, Stand + 0.2f, -2.0f};
        KrRotation facingPlusZ{0.0f, 1.0f, 0.0f, 0.0f};
        hero.SetWhere(at, facingPlusZ);
        Key('C', true);
        Key('W', true);
        break;
    }
    case WalkedUnder: Key('W', false); break;
    case DuckUp: Key('C', false); break;
    case BackOut: Key('S', true); break;
    case BackedOut: Key('S', false); break;
    case DuckEnd:
        d.done = true;
        if (theTitle != nullptr) theTitle->quit = 1;
        break;
    default: break;
    }
}

TEST(CollisionPlay, KitLowCeilingKeepsADuckedPlayerDownAndWarns)
{
    demotest::DemoRootBoot boot("duckplay", GameRoot::Kit);
    if (!boot.Ready()) GTEST_SKIP() << "no kit root at " << boot.Root();
    g_duck = DuckPlay{};
    boot.EachPass(WatchTheDuck);
    EXPECT_EQ(boot.Run(20000), 0);
    ASSERT_TRUE(g_duck.faults.empty()) << g_duck.faults.front();
    ASSERT_TRUE(g_duck.done) << "the play ended after " << g_duck.passes << " passes";
    const std::vector<DuckPlay::Pass>& seen = g_duck.seen;
    ASSERT_EQ(seen.size(), static_cast<std::size_t>(DuckEnd));
    if (std::getenv("COLLPLAY_DUMP") != nullptr)
        for (std::size_t i = 0; i < seen.size(); ++i)
            std::printf("%zu z %g ducking %d %g warned %d\n", i, seen[i].z, seen[i].ducking, seen[i].actualDucking,
                        seen[i].warned);
    // Ducking 2 a pass down to 5 while walking in.
    EXPECT_EQ(seen[0].actualDucking, 2.0f);
    EXPECT_EQ(seen[1].actualDucking, 4.0f);
    EXPECT_EQ(seen[2].actualDucking, 5.0f);
    // Under the slab with the duck key up: refused, and told so.
    for (int i = DuckUp + 1; i < BackOut; ++i) {
        const DuckPlay::Pass& p = seen[static_cast<std::size_t>(i)];
        SCOPED_TRACE("pass " + std::to_string(i));
        EXPECT_GE(p.z - Stand, KitLowCeiling.minZ) << "the whole body under the slab";
        EXPECT_EQ(p.ducking, 1);
        EXPECT_EQ(p.actualDucking, 5.0f);
        EXPECT_TRUE(p.warned);
    }
    EXPECT_EQ(g_duck.warning, "You're way to tall to stand up here.....     ");
    // Backed out from under it, he stands up (2 a pass) and the warning goes.
    const DuckPlay::Pass& out = seen.back();
    EXPECT_LT(out.z + Stand, KitLowCeiling.minZ);
    EXPECT_EQ(out.ducking, 0);
    EXPECT_EQ(out.actualDucking, 0.0f);
    EXPECT_FALSE(out.warned);
}

// The level keys with the player's own movement step, from the kit's
// level before its last: each pass the next-level key is held loads the next level, but
// never past the last; each pass the previous-level key is held loads the
// one before, down to the menu level, where the keys do nothing.
struct LevelKeys {
    bool entering = false;
    int passes = 0;
    std::vector<int> levels;  // the level at the start of each pass
    bool done = false;
};
LevelKeys g_levelKeys;

void WatchTheLevelKeys()
{
    LevelKeys& k = g_levelKeys;
    if (k.done || theHero == nullptr) return;
    // From the level before the kit's last.
    const int start = static_cast<int>(std::size(KitLevelFiles)) - 1;
    if (k.passes == 0 && CurrentLevel() != start) {
        if (CurrentLevel() >= 1 && !k.entering) EnterLevel(start);
        k.entering = true;
        return;
    }
    const int n = k.passes++;
    k.levels.push_back(CurrentLevel());
    switch (n) {
    case 2: Key('N', true); break;  // one pass in the level before the last
    case 3: Key('N', false); break;
    case 6: Key('N', true); break;  // one pass in the last
    case 7: Key('N', false); break;
    case 10: Key('B', true); break;  // three passes from the last
    case 13: Key('B', false); break;
    case 16:
        k.done = true;
        if (theTitle != nullptr) theTitle->quit = 1;
        break;
    default: break;
    }
}

TEST(CollisionPlay, KitLevelKeysStepWhileHeld)
{
    demotest::DemoRootBoot boot("levelkeys", GameRoot::Kit);
    if (!boot.Ready()) GTEST_SKIP() << "no kit root at " << boot.Root();
    g_levelKeys = LevelKeys{};
    boot.EachPass(WatchTheLevelKeys);
    EXPECT_EQ(boot.Run(20000), 0);
    ASSERT_TRUE(g_levelKeys.done);
    // With the kit's three levels it was 2, 2, 2, then 3 eight times, 2,
    // then 1 to the end.
    const int last = static_cast<int>(std::size(KitLevelFiles));
    std::vector<int> expected(3, last - 1);
    expected.insert(expected.end(), 8, last);
    for (int back = 1; back <= 3; ++back)
        expected.push_back(std::max(1, last - back));
    expected.insert(expected.end(), 3, std::max(1, last - 3));
    EXPECT_EQ(g_levelKeys.levels, expected);
}

// ---- level change ----

// A level, another, then the first again; in the first a creature's body
// is registered beside the player's. Each level change leaves the engine
// holding exactly the player's body and the bodies of the new level's own
// creatures (until the stage sets its own terrain up), and with the new
// level's rooms made terrain the player dropped in it lands on its floor.
struct ChangeCase {
    const char* name;
    GameRoot root;
    int first, second;
    int firstCreatures;  // the bodies of the first level's creatures
    std::vector<std::string> firstTerrain, secondTerrain;
    KrVector3 firstAt, secondAt;  // over each level's floor, 6 up
    std::string firstFloor, secondFloor;
};

class LevelChange : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(LevelChange, KeepsOnlyThePlayersBody)
{
    const ChangeCase& c = GetParam();
    Walk first;
    first.level = c.first;
    first.terrain = c.firstTerrain;
    first.from = c.firstAt;
    first.gravity = Gravity;
    first.passes = 10;
    first.hasStandIn = true;
    first.standInFrom = c.firstAt + KrVector3{4.0f, 0.0f, 0.0f};
    Walk second = first;
    second.level = c.second;
    second.terrain = c.secondTerrain;
    second.from = c.secondAt;
    second.hasStandIn = false;
    Walk again = first;
    again.hasStandIn = false;
    if (!Play(c.root, {first, second, again})) return;
    ASSERT_EQ(g_played.seen.size(), 3u);
    const std::string floors[] = {c.firstFloor, c.secondFloor, c.firstFloor};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE("stage " + std::to_string(i));
        const StageSeen& s = Stage(i);
        const int creatures = i == 1 ? 0 : c.firstCreatures;
        EXPECT_EQ(s.moversAtStart, 1 + creatures);
        EXPECT_TRUE(s.firstIsPlayers);
        // The stage set its own terrain up, and the creatures' bodies
        // went with the level's.
        EXPECT_EQ(s.moversAtEnd, i == 0 ? 2 : 1);
        ExpectYs(s.player, {6.0f, 5.75f, 5.25f, 4.5f, 3.5f, 2.25f, Rest});
        EXPECT_EQ(s.player.size(), 11u);
        EXPECT_EQ(s.player.back().standingOn, floors[i]);
        EXPECT_EQ(s.player.back().vy, 0.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(CollisionPlay, LevelChange,
                         ::testing::Values(ChangeCase{"Kit2To1To2",
                                                      GameRoot::Kit,
                                                      KitCollisionLevel,
                                                      KitPlainLevel,
                                                      2,
                                                      KitPieces(),
                                                      {std::string("Transform*/") + KitPlainRoomName},
                                                      {KitStartX, 6.0f, KitStartZ},
                                                      {KitPlainStartX, 6.0f, KitPlainStartZ},
                                                      KitRoomName,
                                                      KitPlainRoomName},
                                           ChangeCase{"Demo2To1To2",
                                                      GameRoot::Demo,
                                                      2,
                                                      1,
                                                      1,
                                                      DemoRooms(),
                                                      {"Transform*/menu_stone_room"},
                                                      {Demo2StartX, 6.0f, 0.0f},
                                                      {DemoCameraX, 6.0f, DemoCameraZ},
                                                      "stone_room_a",
                                                      "menu_stone_room"}),
                         [](const ::testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.name); });

}  // namespace
