// The player beside level 2's moving parts, with his own movement step
// and the bound keys: the lift's deck rising and sinking in its loop, and
// the door sliding open and shut in the doorway as the level's script
// plays it. A body beside a moving deck or door is pushed out of its way,
// or stopped by it; it is never caught in it and never killed by it: in
// the demo nothing holds a body in a part's way, so no crush can be right.
// One more place killed a player at full health: the ladder's foot, where
// looking down with forward held climbs down into the floor.
//
// Each case puts the player somewhere facing somewhere on level 2's third
// pass, then holds keys from given passes; on every pass after that the
// player must be alive at full health and no sphere of his body may cut
// into the deck or the door. The door, once open, must not jump back shut,
// nor shut while the body is in its way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "engine/objdb/VxActor.h"
#include "framework/KrTitle.h"
#include "framework/math/KrRotation.h"
#include "framework/math/KrVector.h"
#include "game/creatures/FollowCam.h"
#include "game/gem/Gem.h"
#include "game/screens/QVMenu.h"
#include "game/shell/RenderTickTask.h"
#include "game/shell/SceneManager.h"
#include "game/world/anim/QV3DAnimAction.h"
#include "game/world/anim/QV3DAnimDevice.h"
#include "game/world/anim/QV3DAnimDispatch.h"
#include "game/world/collision/QV3DAnimPoly.h"
#include "game/world/collision/QV3DCollMover.h"
#include "platform/Clock.h"
#include "platform/backend/HeadlessBackend.h"
#include "tools/demogen/tests/DemoBootSupport.h"
#include "tools/demogen/tests/DemoPlaySupport.h"

namespace {

using demotest::CurrentLevel;

// The turns about the up axis that face each way along the floor.
const KrRotation FacingPlusX{0.0f, -0.7071068f, 0.0f, 0.7071068f};
const KrRotation FacingMinusX{0.0f, 0.7071068f, 0.0f, 0.7071068f};
const KrRotation FacingMinusZ{0.0f, 0.0f, 0.0f, 1.0f};

constexpr int KeyBack = 'S', KeyStrafeRight = 'D', KeyDuck = 'C', KeyTurnRight = 39;
// Standing on the floor: the lower sphere's centre rests a little above
// the radius (the sweep stops a body short of a face).
constexpr float Floor = 2.02f;
// How far a sphere may cut into a part: the sweeps' rounding.
constexpr float Margin = 0.05f;

struct Press {
    int pass;
    int key;
    bool down;
};

struct Case {
    const char* name;
    KrVector3 from;
    KrRotation facing;
    std::vector<Press> presses;
    int passes;
    // The lift's frame to wait for before the player is put in place; -1
    // puts him there at once.
    int liftFrame = -1;
    // Whether the player first opens the door from the metal room's side
    // of the doorway, and is put in place once it is open.
    bool doorOpen = false;
};

// What the play saw.
struct Seen {
    int passes = 0;  // of level 2
    int played = -1;
    std::string fault;
    int lowestHealth = 100;
    int doorFrameHighest = 0;  // the door's frame on the pass before
    int releasedAt = -1;
    bool done = false;
    bool atTheDoor = false;
};
Case g_case;
Seen g_seen;

// Whether a sphere cuts more than the margin into the box of a part (the
// deck and the door are boxes) at its current frame.
bool CutsInto(const QV3DAnimPoly& part, const KrVector3& centre, float r)
{
    const vx_vector3* v = part.TransformedVertices(part.currentFrame);
    if (v == nullptr || part.vertexCount <= 0 || part.collidable == 0) return false;
    vx_vector3 low = v[0], high = v[0];
    for (int i = 1; i < part.vertexCount; ++i)
        for (int k = 0; k < 3; ++k) {
            low.v[k] = std::min(low.v[k], v[i].v[k]);
            high.v[k] = std::max(high.v[k], v[i].v[k]);
        }
    const float c[3] = {centre.x, centre.y, centre.z};
    float gap = 0.0f;
    for (int k = 0; k < 3; ++k) {
        const float d = c[k] < low.v[k] ? low.v[k] - c[k] : (c[k] > high.v[k] ? c[k] - high.v[k] : 0.0f);
        gap += d * d;
    }
    const float reach = r - Margin;
    return gap < reach * reach;
}

std::string At(const KrVector3& v)
{
    char text[80];
    std::snprintf(text, sizeof text, "(%.3f, %.3f, %.3f)", v.x, v.y, v.z);
    return text;
}

void WatchThePlayer()
{
    Seen& s = g_seen;
    if (s.done || theHero == nullptr) return;
    FollowCam& hero = *theHero;
    const int level = CurrentLevel();
    if (level == 1 && s.passes == 0) {
        if (!processMenu.IsOpen() || RenderTickTask::FrameCount() < 3) return;
        processMenu.Close();
        GameEngine.Load_Level_By_Number(2, GEM::LoadNew);
        return;
    }
    if (level != 2) return;
    if (++s.passes < 3) return;
    if (s.played < 0) {
        const QV3DAnimDevice* lift = levelAnimDispatch.FindDevice("lift");
        if (g_case.liftFrame >= 0 && (lift == nullptr || lift->currentAction == nullptr ||
                                      lift->currentAction->currentFrame != g_case.liftFrame))
            return;
        if (g_case.doorOpen) {
            const QV3DAnimDevice* door = levelAnimDispatch.FindDevice("door");
            if (!s.atTheDoor) {
                KrVector3 near{2.3f, Floor, 0.0f};
                KrRotation facing = FacingMinusX;
                hero.SetWhere(near, facing);
                s.atTheDoor = true;
            }
            if (door == nullptr || door->currentAction == nullptr || door->currentAction->currentFrame != 15) return;
        }
        KrVector3 at = g_case.from;
        KrRotation facing = g_case.facing;
        hero.SetWhere(at, facing);
        s.played = 0;
        return;
    }
    ++s.played;
    if (s.releasedAt >= 0) {
        if (s.played > s.releasedAt + 1) {
            s.done = true;
            if (theTitle != nullptr) theTitle->quit = 1;
        }
        return;
    }
    QV3DAnimDevice* door = levelAnimDispatch.FindDevice("door");
    QV3DAnimDevice* lift = levelAnimDispatch.FindDevice("lift");
    const int doorFrame = door != nullptr && door->currentAction != nullptr ? door->currentAction->currentFrame : 0;
    const std::string where = "pass " + std::to_string(s.played) + " at " + At(hero.position) + ": ";
    s.lowestHealth = std::min(s.lowestHealth, hero.Health());
    if (s.fault.empty() && hero.lifeStatus != enHERO_ALIVE)
        s.fault = where + "the player died, life status " + std::to_string(hero.lifeStatus);
    if (s.fault.empty() && doorFrame + 1 < s.doorFrameHighest)
        s.fault = where + "the door jumped from frame " + std::to_string(s.doorFrameHighest) + " to " +
                  std::to_string(doorFrame);
    // The door in the doorway at x = 0, 6 wide: a body whose sphere
    // reaches its plane within the doorway is in its way.
    const float reach = hero.collisionObj->GetRadius() + 0.05f;
    if (s.fault.empty() && doorFrame < s.doorFrameHighest && std::fabs(hero.position.x) < reach &&
        std::fabs(hero.position.z) < 3.0f + reach)
        s.fault = where + "the door shuts on the body in the doorway";
    s.doorFrameHighest = doorFrame;
    if (std::getenv("MOVINGPARTS_TRACE") != nullptr)
        std::printf("%s door %d lift %d health %d\n", where.c_str(), doorFrame,
                    lift != nullptr && lift->currentAction != nullptr ? lift->currentAction->currentFrame : -1,
                    hero.Health());
    for (QV3DAnimDevice* device : {door, lift})
        for (const QV3DAnimPoly* part : device != nullptr ? device->CollidableParts() : std::vector<QV3DAnimPoly*>{})
            for (const KrVector3& centre : {hero.collisionObj->position, hero.collisionObj->raisedPosition})
                if (s.fault.empty() && part != nullptr && CutsInto(*part, centre, hero.collisionObj->GetRadius()))
                    s.fault = where + "the body cuts into " + part->node->identifier;
    const auto now = static_cast<std::int64_t>(win32::timeGetTime());
    for (const Press& press : g_case.presses)
        if (press.pass == s.played) platform::headless::QueueKey(press.key, press.down, now);
    if (s.played >= g_case.passes || !s.fault.empty()) {
        // The keys let go before the game ends: a key still down would be
        // held in the next play.
        if (s.releasedAt < 0) {
            for (const Press& press : g_case.presses)
                platform::headless::QueueKey(press.key, false, now);
            s.releasedAt = s.played;
        }
    }
}

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class MovingPartsPlay : public ::testing::TestWithParam<Case> {};

TEST_P(MovingPartsPlay, PushOrStopThePlayerAndNeverKillHim)
{
    demotest::DemoRootBoot boot("movingparts");
    if (!boot.Ready()) GTEST_SKIP() << "no demo root at " << boot.Root();
    g_case = GetParam();
    g_seen = Seen{};
    boot.EachPass(WatchThePlayer);
    EXPECT_EQ(boot.Run(30000), 0);
    ASSERT_TRUE(g_seen.done) << "the play stopped after " << g_seen.played << " passes";
    EXPECT_EQ(g_seen.fault, "");
    EXPECT_EQ(g_seen.lowestHealth, 100);
}

// The lift's loop is 24 passes: each case that stands beside it or walks
// into it watches two loops and more.
INSTANTIATE_TEST_SUITE_P(
    Level2, MovingPartsPlay,
    ::testing::Values(
        // Beside the deck, closer than the body's radius to its edge, just
        // touching its top edge with the deck at the top of its loop:
        // where a walk into the deck stops when it is up there.
        Case{"StandingBesideTheLiftsDeck", {-8.28f, 2.0f, -5.55f}, FacingMinusX, {}, 60, 12},
        // Walking into the deck's side: the body climbs onto its edge and
        // rides it down again.
        Case{"WalkingIntoTheLiftsSide", {-7.0f, Floor, -5.55f}, FacingMinusX, {{1, demotest::KeyForward, true}}, 60},
        // Walking through the doorway off its middle while the door slides
        // open past the body.
        Case{"WalkingFromTheMetalRoomThroughTheOpeningDoor",
             {6.0f, Floor, -1.11f},
             FacingMinusX,
             {{1, demotest::KeyForward, true}},
             40},
        Case{"PressingForwardInTheMetalRoomBesideTheDoorway",
             {2.56f, Floor, -1.11f},
             FacingMinusX,
             {{1, demotest::KeyForward, true}},
             40},
        Case{"WalkingFromTheStoneRoomThroughTheOpeningDoor",
             {-6.0f, Floor, -1.0f},
             FacingPlusX,
             {{1, demotest::KeyForward, true}},
             40},
        // Off the doorway's middle in the metal room, where a walk towards
        // the doorway stops against the shut door out of the script's
        // range for it; a strafe towards the middle, forward held: the
        // door slides open past the body and the body walks through.
        Case{"StrafingAlongTheShutDoorUntilItOpens",
             {2.07f, Floor, 1.81f},
             FacingMinusX,
             {{1, demotest::KeyForward, true}, {2, KeyStrafeRight, true}, {9, KeyStrafeRight, false}},
             40},
        // The door opened, the player steps back out of the script's range
        // for it (not out of the range that shuts it) and in again: the
        // door stays open, and he walks through.
        Case{"SteppingBackAndInAgainBeforeTheOpenDoor",
             {-2.2f, Floor, 0.0f},
             FacingPlusX,
             {{22, KeyBack, true}, {26, KeyBack, false}, {36, demotest::KeyForward, true}},
             50},
        // High in a jump on the metal room's side of the open doorway,
        // ducked under the ceiling, then forward under the lintel as he
        // comes down: up there he is still in the door's way, and the door
        // stays open.
        Case{"ComingDownDuckedThroughTheOpenDoorwayFromHighInAJump",
             {2.0f, 7.8f, 0.26f},
             FacingMinusX,
             {{1, KeyDuck, true}, {2, demotest::KeyForward, true}},
             40,
             -1,
             true},
        // At the ladder's foot, looking down with forward held: the step
        // climbs down at the ladder, into the floor, which stops the body;
        // the player is not taken for one fallen out of the world.
        Case{"ClimbingDownTheLadderOntoTheFloor",
             {-3.0f, Floor, -2.2f},
             FacingMinusZ,
             {{1, demotest::KeyLookDown, true}, {30, demotest::KeyRun, true}, {30, demotest::KeyForward, true}},
             100}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
