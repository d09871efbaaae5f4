// Level 2's ladder climbed as a player climbs it: from the stone floor in
// front of it, facing it, the player holds forward and looks up. The
// ladder holds him as soon as it is found ahead, he rises at it, and once
// his body is above its top he walks on over it onto the ledge behind,
// where he stands when he lets go. Played headless from the menu with
// queued keys; the title's per-pass hook watches each pass.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "framework/KrTitle.h"
#include "framework/math/KrRotation.h"
#include "framework/math/KrVector.h"
#include "game/creatures/FollowCam.h"
#include "game/gem/Gem.h"
#include "game/screens/QVMenu.h"
#include "game/shell/RenderTickTask.h"
#include "game/shell/SceneManager.h"
#include "game/world/logic/QVLadder.h"
#include "platform/backend/HeadlessBackend.h"
#include "tools/demogen/tests/DemoBootSupport.h"
#include "tools/demogen/tests/DemoPlaySupport.h"

namespace {

using namespace demotest;

// The ledge (x -5.5 to -0.5, z -10 to -4.5, its top 1 above the floor)
// and its ladder's front at z -4.25; a body standing on the ledge has its
// position (the lower sphere's centre) 2 above the ledge's top.
constexpr float LedgeXMin = -5.5f, LedgeXMax = -0.5f, LedgeZMin = -10.0f, LedgeZMax = -4.5f;
constexpr float OnTheLedge = 3.0f, OnTheFloor = 2.0f;
constexpr float LadderFront = -4.25f;

struct Climb {
    int step = 0;
    int passes = 0;     // of level 2
    int placedAt = -1;  // the pass the player was put before the ladder
    int letGoAt = -1;   // the pass the keys were let go
    std::vector<KrVector3> at;
    std::vector<bool> ladderAhead;  // the ladder found ahead after each pass
    bool done = false;
};
Climb g_climb;

// How long the player holds the keys, and how long he stands after.
constexpr int HoldPasses = 90, StandPasses = 30;

bool LadderAhead()
{
    KrVector3 facing, normal;
    theHero->orientation.rotateVector(krForwardAxis, facing);
    return QVLadder::FindLadderAhead(theHero->position, facing, normal);
}

void WatchTheClimb()
{
    Climb& c = g_climb;
    if (c.step == 0) {
        if (CurrentLevel() != 1 || !processMenu.IsOpen() || RenderTickTask::FrameCount() < 3) return;
        processMenu.Close();
        GameEngine.Load_Level_By_Number(2, GEM::LoadNew);
        c.step = 1;
        return;
    }
    if (CurrentLevel() != 2 || theHero == nullptr || c.done) return;
    ++c.passes;
    if (c.passes < 3) return;
    if (c.placedAt < 0) {
        // On the floor, 5.25 in front of the ladder, facing it (-z).
        KrVector3 before{-3.0f, OnTheFloor, 1.0f};
        KrRotation facing = KrRotation::identity();
        theHero->SetWhere(before, facing);
        Key(KeyForward, true);
        Key(KeyLookUp, true);
        c.placedAt = c.passes;
        return;
    }
    c.at.push_back(theHero->position);
    c.ladderAhead.push_back(LadderAhead());
    const int held = c.passes - c.placedAt;
    if (held == HoldPasses) {
        Key(KeyForward, false);
        Key(KeyLookUp, false);
        c.letGoAt = static_cast<int>(c.at.size());
    }
    if (held == HoldPasses + StandPasses) {
        c.done = true;
        if (theTitle != nullptr) theTitle->quit = 1;
    }
}

TEST(LadderPlay, ForwardWhileLookingUpClimbsTheLadderOntoTheLedge)
{
    demotest::DemoRootBoot boot("demoladderclimb");
    if (!boot.Ready()) GTEST_SKIP() << "no demo root at " << boot.Root();
    g_climb = Climb{};
    boot.EachPass(WatchTheClimb);
    EXPECT_EQ(boot.Run(30000), 0);
    ASSERT_TRUE(g_climb.done) << "the climb ended after " << g_climb.passes << " passes of level 2";
    const std::vector<KrVector3>& at = g_climb.at;
    if (std::getenv("LADDERPLAY_DUMP") != nullptr)
        for (std::size_t i = 0; i < at.size(); ++i)
            std::printf("%zu %.5f %.5f %.5f %s\n", i, at[i].x, at[i].y, at[i].z,
                        g_climb.ladderAhead[i] ? "ladder" : "");

    // The ladder was found ahead, and held him up while he rose at it, in
    // front of its face.
    std::size_t first = 0;
    while (first < at.size() && !g_climb.ladderAhead[first])
        ++first;
    ASSERT_LT(first, at.size()) << "the ladder was never found ahead";
    float highestAtTheLadder = 0.0f;
    for (std::size_t i = first; i < at.size() && at[i].z > LadderFront; ++i)
        highestAtTheLadder = std::max(highestAtTheLadder, at[i].y);
    EXPECT_GT(highestAtTheLadder, OnTheLedge) << "climbed above a body standing on the ledge";

    // Over the ladder's top onto the ledge: standing on it, inside its
    // edges, and still there once the keys are let go.
    ASSERT_GT(g_climb.letGoAt, 0);
    for (std::size_t i = static_cast<std::size_t>(g_climb.letGoAt) + 10; i < at.size(); ++i) {
        SCOPED_TRACE("pass " + std::to_string(i));
        EXPECT_NEAR(at[i].y, OnTheLedge, 0.05f);
        EXPECT_LT(at[i].z, LedgeZMax);
        EXPECT_GT(at[i].z, LedgeZMin);
        EXPECT_GT(at[i].x, LedgeXMin);
        EXPECT_LT(at[i].x, LedgeXMax);
    }
    EXPECT_FALSE(g_climb.ladderAhead.back()) << "on the ledge the ladder is behind him";
}

}  // namespace
