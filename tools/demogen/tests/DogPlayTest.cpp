// Level 2's dog in the running demo: the creature manager makes it from the
// level's BEAST record in the metal room on its patrol path patrol_b. A
// dog that does not notice the player walks the path round the room and
// never wanders; a player held beside it is bitten, each bite that hurts
// costing him the dog's damage, with three seconds of its clock between
// one bite and the next, in which the dog walks its path.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/KrTitle.h"
#include "framework/math/KrRotation.h"
#include "framework/math/KrVector.h"
#include "framework/steer/KrPath.h"
#include "game/creatures/CreatureManager.h"
#include "game/creatures/FollowCam.h"
#include "game/creatures/kinds/QVDog.h"
#include "game/gem/Gem.h"
#include "game/screens/QVMenu.h"
#include "game/shell/SceneManager.h"
#include "platform/CRuntime.h"
#include "platform/Window.h"
#include "platform/backend/HeadlessBackend.h"
#include "tools/demogen/tests/DemoBootSupport.h"
#include "tools/demogen/tests/DemoPlaySupport.h"

namespace {

using namespace demotest;

// The metal room (cell_b) and the corners of patrol_b, as the generator
// writes them.
constexpr float RoomXMin = 0.0f, RoomXMax = 16.0f, RoomZMin = -10.0f, RoomZMax = 10.0f;
constexpr float PathX0 = 4.0f, PathX1 = 12.0f, PathZ0 = -6.0f, PathZ1 = 6.0f;
constexpr float DogHeight = 1.7f;

// Which side of patrol_b a point lies nearest: 0 the x = 4 side, 1 the
// z = -6 side, 2 the x = 12 side, 3 the z = 6 side (the path's order from
// its last corner, where the dog starts).
int SideOf(const KrVector3& p)
{
    const float d[] = {std::fabs(p.x - PathX0), std::fabs(p.z - PathZ0), std::fabs(p.x - PathX1),
                       std::fabs(p.z - PathZ1)};
    int best = 0;
    for (int i = 1; i < 4; ++i)
        if (d[i] < d[best]) best = i;
    return best;
}

// The horizontal distance from a point to the loop's nearest side.
float OffThePath(const KrVector3& p)
{
    const float x = std::fmin(std::fmax(p.x, PathX0), PathX1), z = std::fmin(std::fmax(p.z, PathZ0), PathZ1);
    const float inside = std::fmin(std::fmin(p.x - PathX0, PathX1 - p.x), std::fmin(p.z - PathZ0, PathZ1 - p.z));
    if (p.x == x && p.z == z) return inside;  // within the loop
    return std::hypot(p.x - x, p.z - z);
}

// ---- the patrol ----

struct Patrol {
    int passes = 0;
    bool found = false;
    std::string name;
    bool onPatrolB = false;
    float visualDist = -1.0f;
    float nonvisualDist = -1.0f;
    bool hasModel = false;
    KrVector3 start{0, 0, 0};
    std::vector<KrVector3> at;
    std::vector<std::int32_t> wanderFrames;
    bool done = false;
};
Patrol g_patrol;

constexpr int PatrolPasses = 450;  // 30 seconds
// Made facing away from the path's next corner, the dog turns round
// within its first two seconds.
constexpr std::size_t FirstTurnPasses = 30;

void WatchThePatrol()
{
    Patrol& p = g_patrol;
    if (p.done) return;
    if (CurrentLevel() == 1) {
        processMenu.Close();
        GameEngine.Load_Level_By_Number(2, GEM::LoadNew);
        return;
    }
    if (CurrentLevel() != 2 || theHero == nullptr) return;
    QVDog* dog = TheDog();
    if (p.passes++ == 0) {
        p.found = dog != nullptr;
        if (dog == nullptr) {
            p.done = true;
            theTitle->quit = 1;
            return;
        }
        p.name = dog->name;
        KrPath* patrol = nullptr;
        p.onPatrolB = levelCreatureManager->FindPath("patrol_b", &patrol) && dog->pathFollow.path == patrol;
        p.hasModel = dog->modelActor != nullptr;
        p.start = dog->startPosition;
        // The level's script has the dog notice the player only near it.
        p.visualDist = dog->visualDist;
        p.nonvisualDist = dog->nonvisualDist;
    }
    p.at.push_back(dog->position);
    p.wanderFrames.push_back(dog->wander.nextWanderFrame);
    if (p.passes > PatrolPasses) {
        p.done = true;
        theTitle->quit = 1;
    }
}

TEST(DogPlay, TheDogAppearsInTheMetalRoomAndWalksPatrolBWithoutWandering)
{
    demotest::DemoRootBoot boot("dogpatrol");
    if (!boot.Ready()) GTEST_SKIP() << "no demo root at " << boot.Root();
    g_patrol = Patrol{};
    boot.EachPass(WatchThePatrol);
    EXPECT_EQ(boot.Run(60000), 0);
    EXPECT_TRUE(platform::headless::MessageBoxes().empty()) << platform::headless::MessageBoxes().front().text;
    ASSERT_TRUE(g_patrol.found) << "level 2 made no dog";
    ASSERT_TRUE(g_patrol.done);
    EXPECT_EQ(g_patrol.name, "rex");
    EXPECT_TRUE(g_patrol.onPatrolB);
    // SETBEASTDATA in the level's LOADING trap.
    EXPECT_EQ(g_patrol.visualDist, 3.0f);
    EXPECT_EQ(g_patrol.nonvisualDist, 2.0f);
    EXPECT_TRUE(g_patrol.hasModel);
    // Made at the record's point, the path's last corner, raised by the
    // dog's height.
    EXPECT_EQ(g_patrol.start, KrVector3(PathX0, DogHeight, PathZ1));
    std::vector<int> sides;
    for (std::size_t i = 0; i < g_patrol.at.size(); ++i) {
        const KrVector3& at = g_patrol.at[i];
        SCOPED_TRACE(testing::Message() << "pass " << i << " at " << at.x << " " << at.y << " " << at.z);
        ASSERT_EQ(g_patrol.wanderFrames[i], 0) << "a wander step";
        ASSERT_GT(at.x, RoomXMin);
        ASSERT_LT(at.x, RoomXMax);
        ASSERT_GT(at.z, RoomZMin);
        ASSERT_LT(at.z, RoomZMax);
        ASSERT_NEAR(at.y, DogHeight, 0.01f) << "on the floor";
        // Half the path's width, and what its look-ahead cuts off a corner
        // (or its first turn from the way it faced when made).
        ASSERT_LT(OffThePath(at), 3.0f);
        // Past its first turn it goes round the loop.
        if (i < FirstTurnPasses) continue;
        const int side = SideOf(at);
        if (sides.empty() || sides.back() != side) sides.push_back(side);
    }
    // Round the loop in the path's order, more than once, from whichever
    // side it reached first.
    ASSERT_GE(sides.size(), 6u);
    for (std::size_t i = 0; i < sides.size(); ++i)
        EXPECT_EQ(sides[i], static_cast<int>((sides[0] + i) % 4)) << i;
}

// ---- the bites ----

struct Bites {
    int passes = 0;
    bool found = false;
    struct Seen {
        std::uint32_t ms;
        std::int64_t now;
        std::int64_t lastBite;
        int health;
        std::int32_t wanderFrame;
        float distance;
    };
    std::vector<Seen> seen;
    bool done = false;
};
Bites g_bites;

constexpr int BitePasses = 600;  // 40 seconds

// The player, each pass before the game logic, 1.2 beside the dog on its
// right, facing the way it faces.
void WatchTheBites()
{
    Bites& b = g_bites;
    if (b.done) return;
    if (CurrentLevel() == 1) {
        processMenu.Close();
        GameEngine.Load_Level_By_Number(2, GEM::LoadNew);
        return;
    }
    if (CurrentLevel() != 2 || theHero == nullptr) return;
    QVDog* dog = TheDog();
    if (dog == nullptr || b.passes++ > BitePasses) {
        b.done = true;
        theTitle->quit = 1;
        return;
    }
    b.found = true;
    if (b.passes > 1) {
        b.seen.push_back({win32::timeGetTime(), crt::time(), dog->lastBiteTime, theHero->Health(),
                          dog->wander.nextWanderFrame, dog->distanceToPlayer});
    }
    KrVector3 beside{dog->position.x + 1.2f, 2.0f, dog->position.z};
    KrRotation how = theHero->orientation;
    theHero->SetWhere(beside, how);
}

TEST(DogPlay, APlayerBesideTheDogLosesItsDamageAtABiteAndThreeSecondsPassBeforeTheNext)
{
    demotest::DemoRootBoot boot("dogbites");
    if (!boot.Ready()) GTEST_SKIP() << "no demo root at " << boot.Root();
    g_bites = Bites{};
    boot.EachPass(WatchTheBites);
    EXPECT_EQ(boot.Run(90000), 0);
    ASSERT_TRUE(g_bites.found) << "level 2 made no dog";
    ASSERT_TRUE(g_bites.done);
    const auto& seen = g_bites.seen;
    ASSERT_GT(seen.size(), 500u);
    std::vector<std::size_t> bites;
    int hurt = 0;
    for (std::size_t i = 1; i < seen.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "pass " << i << " at " << seen[i].ms << " ms");
        EXPECT_EQ(seen[i].wanderFrame, 0) << "a wander step";
        EXPECT_LT(seen[i].distance, 2.0f);
        const int lost = seen[i - 1].health - seen[i].health;
        if (seen[i].lastBite == seen[i - 1].lastBite) {
            EXPECT_EQ(lost, 0) << "hurt without a bite";
            continue;
        }
        // The bite came in the pass before this look: its second.
        EXPECT_EQ(seen[i].lastBite, seen[i - 1].now);
        EXPECT_TRUE(lost == 0 || lost == 8) << lost;
        hurt += lost == 8;
        bites.push_back(i);
    }
    ASSERT_GE(bites.size(), 8u);
    for (std::size_t k = 1; k < bites.size(); ++k) {
        SCOPED_TRACE(k);
        const auto& before = seen[bites[k - 1]];
        const auto& after = seen[bites[k]];
        EXPECT_EQ(after.lastBite - before.lastBite, 4) << "the first second after the three-second pause";
        EXPECT_GT(after.ms - before.ms, 3000u);
        EXPECT_LE(after.ms - before.ms, 4100u);
    }
    EXPECT_GE(hurt, 1);
    EXPECT_EQ(seen.front().health - seen.back().health, 8 * hurt);
}

}  // namespace
