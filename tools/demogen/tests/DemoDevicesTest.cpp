// The demo's devices played in the booted game: level 2's DEVICE records
// (the door waiting closed on "slide", the lift looping "rise") and its
// PATH record (the creature manager's) loaded by the level's load, and the door as the player left it (its frame, its
// direction, hidden) when level 2 is entered again from level 1; and the
// kit's ANIMMESH record, whose flip-book the level's load binds and the
// collision pass steps.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxModel.h"
#include "framework/KrTitle.h"
#include "framework/steer/KrPath.h"
#include "game/base/AnimationAction.h"
#include "game/base/GameLevel.h"
#include "game/creatures/CreatureManager.h"
#include "game/creatures/QVObstacle.h"
#include "game/gem/Gem.h"
#include "game/screens/QVMenu.h"
#include "game/shell/SceneManager.h"
#include "game/world/anim/QV3DAnimAction.h"
#include "game/world/anim/QV3DAnimDevice.h"
#include "game/world/anim/QV3DAnimDispatch.h"
#include "game/world/anim/Vta.h"
#include "game/world/collision/QV3DAnimPoly.h"
#include "tools/demogen/KitLevels.h"
#include "tools/demogen/tests/DemoBootSupport.h"

namespace {

struct DoorSeen {
    std::string action;
    int loopType = -1;
    bool stopped = false;
    int frame = -1;
    int direction = 0;
    int hidden = -1;
    int style = -1;
    int collidable = -1;
};

DoorSeen Door()
{
    DoorSeen seen;
    const QV3DAnimDevice* door = levelAnimDispatch.FindDevice("door");
    const QV3DAnimAction* action = door != nullptr ? door->currentAction : nullptr;
    if (action == nullptr) return seen;
    seen.action = action->Name() != nullptr ? action->Name() : "";
    seen.loopType = action->loopType;
    seen.stopped = action->stopped;
    seen.frame = action->currentFrame;
    seen.direction = action->direction;
    const QV3DAnimPoly* panel = action->nodes.empty() ? nullptr : action->nodes.front();
    if (panel != nullptr) {
        seen.hidden = panel->hidden;
        seen.collidable = panel->collidable;
        seen.style = panel->node != nullptr ? panel->node->render_style : -1;
    }
    return seen;
}

struct Play {
    int step = 0;
    int passes = 0;
    std::vector<std::string> devices;
    std::string liftAction;
    bool liftRunning = false;
    // The level's creature manager and its patrol path.
    bool manager = false;
    int pathPoints = -1;
    float pathWidth = -1.0f;
    int pathClosed = -1;
    DoorSeen loaded, left, back;
};
Play g_play;

int CurrentLevel() { return SceneManager::current != nullptr ? GameLevel::Current() : -1; }

// Level 2 as a new game; the door opened and left half open, reversed and
// hidden; level 1; level 2 again.
void EachPass()
{
    Play& p = g_play;
    ++p.passes;
    switch (p.step) {
    case 0:
        if (CurrentLevel() != 1) return;
        processMenu.Close();
        GameEngine.Load_Level_By_Number(2, GEM::LoadNew);
        p.step = 1;
        p.passes = 0;
        return;
    case 1:
        if (p.passes < 3) return;
        for (int i = 0; i < levelAnimDispatch.DeviceCount(); ++i)
            p.devices.push_back(levelAnimDispatch.DeviceAt(i)->name);
        if (const QV3DAnimDevice* lift = levelAnimDispatch.FindDevice("lift"); lift && lift->currentAction) {
            p.liftAction = lift->currentAction->Name();
            p.liftRunning = !lift->currentAction->stopped && lift->currentAction->loopType == LOOP;
        }
        p.manager = levelCreatureManager != nullptr;
        if (KrPath* path = nullptr; p.manager && levelCreatureManager->FindPath("patrol_b", &path)) {
            p.pathPoints = path->count;
            p.pathWidth = path->width;
            p.pathClosed = path->closed;
        }
        p.loaded = Door();
        if (QV3DAnimDevice* door = levelAnimDispatch.FindDevice("door")) door->SetActionState("slide", PING);
        p.step = 2;
        p.passes = 0;
        return;
    case 2:
        if (p.passes < 6) return;
        if (QV3DAnimDevice* door = levelAnimDispatch.FindDevice("door"); door && door->currentAction) {
            door->currentAction->Reverse();
            door->currentAction->Stop();
            door->currentAction->Hide();
        }
        p.left = Door();
        GameEngine.Load_Level_By_Number(1, GEM::LoadContinue);
        p.step = 3;
        p.passes = 0;
        return;
    case 3:
        if (p.passes < 2) return;
        GameEngine.Load_Level_By_Number(2, GEM::LoadContinue);
        p.step = 4;
        p.passes = 0;
        return;
    case 4:
        p.back = Door();
        p.step = 5;
        if (theTitle != nullptr) theTitle->quit = 1;
        return;
    default: return;
    }
}

TEST(DemoDevices, TheDoorComesBackAsItWasLeft)
{
    demotest::DemoRootBoot boot("demodevices");
    if (!boot.Ready()) GTEST_SKIP() << "no demo root at " << boot.Root();
    g_play = Play{};
    boot.EachPass(EachPass);
    EXPECT_EQ(boot.Run(20000), 0);
    ASSERT_EQ(g_play.step, 5);

    EXPECT_EQ(g_play.devices, (std::vector<std::string>{"door", "lift"}));
    EXPECT_EQ(g_play.liftAction, "rise");
    EXPECT_TRUE(g_play.liftRunning);
    // The level's PATH record reached its creature manager (the BEAST dog
    // makes nothing yet).
    EXPECT_TRUE(g_play.manager);
    EXPECT_EQ(g_play.pathPoints, 4);
    EXPECT_EQ(g_play.pathWidth, 4.0f);
    EXPECT_EQ(g_play.pathClosed, 1);
    EXPECT_EQ(g_play.loaded.action, "slide");
    EXPECT_EQ(g_play.loaded.loopType, WAIT);
    EXPECT_TRUE(g_play.loaded.stopped);
    EXPECT_EQ(g_play.loaded.frame, 0);
    EXPECT_EQ(g_play.loaded.hidden, 0);

    const DoorSeen& left = g_play.left;
    EXPECT_EQ(left.loopType, PING);
    EXPECT_GT(left.frame, 3);
    EXPECT_EQ(left.direction, -1);
    EXPECT_EQ(left.hidden, 1);
    const DoorSeen& back = g_play.back;
    EXPECT_EQ(back.action, "slide");
    EXPECT_EQ(back.loopType, PING);
    EXPECT_TRUE(back.stopped);
    EXPECT_EQ(back.frame, left.frame);
    EXPECT_EQ(back.direction, -1);
    EXPECT_EQ(back.hidden, 1);
    EXPECT_EQ(back.style, VX_RSTYLE_NONE);
    EXPECT_EQ(back.collidable, 0);
}

// What the kit's flip-book showed on each of the first passes of level 1.
struct FlipSeen {
    int meshes = -1;
    std::string name, actor, parent;
    int frames = -1;
    std::vector<int> shown;
    std::vector<std::string> models;
};
FlipSeen g_flip;

void WatchTheFlipBook()
{
    if (CurrentLevel() != KitPlainLevel) return;
    const Vta* mesh = levelAnimDispatch.FindAnimMesh(KitFlagMesh);
    if (g_flip.meshes < 0) {
        g_flip.meshes = levelAnimDispatch.AnimMeshCount();
        if (mesh == nullptr) return;
        g_flip.name = mesh->name != nullptr ? mesh->name : "";
        g_flip.frames = mesh->frameCount;
        if (mesh->actor != nullptr) {
            g_flip.actor = mesh->actor->identifier != nullptr ? mesh->actor->identifier : "";
            const vx_actor* parent = mesh->actor->parent;
            g_flip.parent = parent != nullptr && parent->identifier != nullptr ? parent->identifier : "";
        }
    }
    if (mesh != nullptr && mesh->actor != nullptr && mesh->actor->model != nullptr) {
        g_flip.shown.push_back(mesh->currentFrame);
        g_flip.models.push_back(mesh->actor->model->identifier != nullptr ? mesh->actor->model->identifier : "");
    }
    if (g_flip.shown.size() == 5 && theTitle != nullptr) theTitle->quit = 1;
}

// The kit's plain room holds the record "ANIMMESH flag ..\media\kit_flag.mod":
// the load binds the room's piece "kit_flag" and moves it under
// "/Globals/Anims"; each pass shows the next frame, looping.
TEST(DemoDevices, TheKitsFlipBookLoadsAndLoops)
{
    demotest::DemoRootBoot boot("kitflip", demotest::GameRoot::Kit);
    if (!boot.Ready()) GTEST_SKIP() << "no kit root at " << boot.Root();
    g_flip = FlipSeen{};
    boot.EachPass(WatchTheFlipBook);
    EXPECT_EQ(boot.Run(20000), 0);
    EXPECT_EQ(g_flip.meshes, 1);
    EXPECT_EQ(g_flip.name, KitFlagMesh);
    EXPECT_EQ(g_flip.frames, KitFlagFrames);
    EXPECT_EQ(g_flip.actor, KitFlagName);
    EXPECT_EQ(g_flip.parent, "Anims");
    ASSERT_EQ(g_flip.shown.size(), 5u);
    for (std::size_t i = 1; i < g_flip.shown.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(g_flip.shown[i], (g_flip.shown[i - 1] + 1) % KitFlagFrames);
        char name[32];
        std::snprintf(name, sizeof name, "%s_frm%04d", KitFlagName, g_flip.shown[i]);
        EXPECT_EQ(g_flip.models[i], name);
    }
}

// The kit's plain room holds two BEAST records of obstacles: the level's
// load hands them to its creature manager, which makes a registered
// obstacle of each, newest first, with a radius of 3 where the record has
// no positive collision value.
struct ObstaclesSeen {
    bool seen = false;
    int count = -1;
    std::vector<std::string> where;
};
ObstaclesSeen g_obstacles;

void WatchTheObstacles()
{
    if (CurrentLevel() != KitPlainLevel || g_obstacles.seen || levelCreatureManager == nullptr) return;
    g_obstacles.seen = true;
    g_obstacles.count = levelCreatureManager->count[CreatureManager::ObstacleList];
    for (auto* cell = levelCreatureManager->obstacles.GetHead(); cell != nullptr; cell = cell->GetCellTailwise()) {
        const QVObstacle* o = cell->GetItem();
        char line[64];
        std::snprintf(line, sizeof line, "%g %g %g r%g", o->position.x, o->position.y, o->position.z, o->radius);
        g_obstacles.where.emplace_back(line);
    }
    if (theTitle != nullptr) theTitle->quit = 1;
}

TEST(DemoDevices, TheKitsObstacleRecordsMakeObstacles)
{
    demotest::DemoRootBoot boot("kitobstacles", demotest::GameRoot::Kit);
    if (!boot.Ready()) GTEST_SKIP() << "no kit root at " << boot.Root();
    g_obstacles = ObstaclesSeen{};
    boot.EachPass(WatchTheObstacles);
    EXPECT_EQ(boot.Run(20000), 0);
    ASSERT_TRUE(g_obstacles.seen);
    EXPECT_EQ(g_obstacles.count, 2);
    EXPECT_EQ(g_obstacles.where, (std::vector<std::string>{"-5 2 5 r2.5", "5 2 -5 r3"}));
}

}  // namespace
