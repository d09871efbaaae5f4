// The post guard: its values, its home radius from the record's mode, the
// startle time it refuses below 1, its wandering in the seconds whose
// time() % startleTime is 0 or 1, its chase of a player of low social
// value, and its path while FLEE is set (holding without a path).
#include "game/creatures/kinds/GuardPost.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "framework/steer/KrPath.h"
#include "game/creatures/CreatureManager.h"
#include "game/creatures/tests/CreatureTestSupport.h"
#include "platform/CRuntime.h"
#include "platform/backend/HeadlessBackend.h"

namespace {

using creaturetest::CreatureWorld;

class GuardPostTest : public CreatureWorld {
protected:
    void TearDown() override
    {
        levelCreatureManager = nullptr;
        CreatureWorld::TearDown();
    }
    // A guard at the origin whose wander target lies 50 along +x, so that
    // wandering shows as a distance of 50 and holding as 0.
    static void Far(GuardPost& g)
    {
        g.position = KrVector3(0, 0, 0);
        g.wander.wanderCentre = KrVector3(50, 0, 0);
        g.wander.wanderRadius = 0.0f;
    }
};

TEST_F(GuardPostTest, TheConstructorTakesThePostGuardsOwnValues)
{
    GuardPost g;
    EXPECT_EQ(g.startleTime, 23);
}

// A mode that begins with a finite number is the home radius; an empty
// one, or one without a number, keeps the post's 5. The wander home is
// round the guard's place.
TEST_F(GuardPostTest, TheModeGivesTheHomeRadius)
{
    struct Case {
        const char* mode;
        float radius;
    } const cases[] = {{"", 5.0f}, {"12.5", 12.5f}, {"7x", 7.0f}, {"far", 5.0f}, {"nan", 5.0f}, {"inf", 5.0f}};
    for (const Case& c : cases) {
        GuardPost g;
        g.Init(creaturetest::Setup(1, 2, 3, "null", "", 0.0f, 0.0f, nullptr, c.mode, "post"));
        EXPECT_EQ(g.homeRadius, c.radius) << c.mode;
        EXPECT_EQ(g.wander.wanderRadius, c.radius) << c.mode;
        EXPECT_EQ(g.wander.wanderCentre, g.position) << c.mode;
        EXPECT_EQ(Tasks(&g), 2) << c.mode;
    }
}

TEST_F(GuardPostTest, AStartleTimeBelowOneIsRefused)
{
    GuardPost g;
    struct Case {
        std::int32_t seconds;
        bool taken;
        std::int32_t after;
    } const cases[] = {{0, false, 23}, {-5, false, 23}, {1, true, 1}, {40, true, 40}, {0, false, 40}};
    for (const Case& c : cases) {
        EXPECT_EQ(g.SetStartleTime(c.seconds), c.taken) << c.seconds;
        EXPECT_EQ(g.startleTime, c.after) << c.seconds;
    }
}

// Over 46 seconds of the virtual clock the guard wanders in exactly the
// seconds whose time() % 23 is 0 or 1, and holds (facing a player it half
// notices) in the others. A startle time of 0 written past the setter
// holds it without a division by 0.
TEST_F(GuardPostTest, APostGuardWandersOnlyInTwoOfEveryStartleTimeSeconds)
{
    *posOfHero->position = KrVector3(0, 0, -40);
    GuardPost g;
    Far(g);
    g.awareness = 0.5f;
    std::vector<long long> wandering;
    for (int s = 0; s < 46; ++s) {
        g.Think();
        if (g.critter.distance > 49.0f)
            wandering.push_back(crt::time() % 23);
        else
            EXPECT_EQ(g.critter.distance, 0.0f) << crt::time();
        platform::headless::AdvanceClock(1000);
    }
    EXPECT_EQ(wandering, (std::vector<long long>{0, 1, 0, 1}));

    g.startleTime = 0;
    g.Think();
    EXPECT_EQ(g.critter.distance, 0.0f);
}

// Noticed (awareness above 1) with a social value up to 10 the player is
// chased, FLEE or not; else FLEE sends the guard along its path, 8 beyond
// its nearest point, or holds it without one.
TEST_F(GuardPostTest, ALowSocialIsChasedAndFleeSendsTheGuardToItsPath)
{
    CreatureManager m;
    levelCreatureManager = &m;
    *posOfHero->position = KrVector3(0, 0, -30);
    const KrVector3 points[] = {{0, 0, 0}, {0, 0, 40}};
    KrPath path(2, points, 4.0f, 0);
    struct Case {
        float awareness;
        float social;
        float flee;
        bool hasPath;
        float distance;  // -1: wandering (50)
    } const cases[] = {
        {2.0f, 10.0f, 0.0f, true, 30.0f}, {2.0f, 10.0f, 1.0f, true, 30.0f},  {1.0f, 0.0f, 1.0f, true, 8.0f},
        {2.0f, 10.5f, 1.0f, true, 8.0f},  {2.0f, 11.0f, -3.0f, false, 0.0f}, {0.5f, 50.0f, 0.5f, true, 8.0f},
    };
    // In a wandering second, so that only FLEE keeps the guard from it.
    while (crt::time() % 23 != 0)
        platform::headless::AdvanceClock(1000);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.awareness << " " << c.social << " " << c.flee);
        GuardPost g;
        Far(g);
        g.pathFollow.path = c.hasPath ? &path : nullptr;
        g.awareness = c.awareness;
        theHero->TransferSocial = c.social;
        m.flee = c.flee;
        g.Think();
        EXPECT_FLOAT_EQ(g.critter.distance, c.distance);
    }
    m.flee = 0.0f;
    GuardPost g;
    Far(g);
    g.pathFollow.path = &path;
    g.awareness = 0.5f;
    g.Think();
    EXPECT_FLOAT_EQ(g.critter.distance, 50.0f) << "wanders without FLEE";
}

}  // namespace
