// The patrol guard: its values, its home radius from the record's mode,
// its chase of a noticed player whose social value is 0 or less, its
// wandering otherwise, and its path while FLEE is set (holding without a
// path).
#include "game/creatures/kinds/GuardPatrol.h"

#include <gtest/gtest.h>

#include "framework/steer/KrPath.h"
#include "game/creatures/CreatureManager.h"
#include "game/creatures/tests/CreatureTestSupport.h"

namespace {

using creaturetest::CreatureWorld;

class GuardPatrolTest : public CreatureWorld {
protected:
    void TearDown() override
    {
        levelCreatureManager = nullptr;
        CreatureWorld::TearDown();
    }
};

TEST_F(GuardPatrolTest, TheModeGivesTheHomeRadiusRoundThePlace)
{
    struct Case {
        const char* mode;
        float radius;
    } const cases[] = {{"", 120.0f}, {"30", 30.0f}, {"-", 120.0f}};
    for (const Case& c : cases) {
        GuardPatrol g;
        g.Init(creaturetest::Setup(4, 0, -2, "null", "", 0.0f, 3.0f, nullptr, c.mode, "patrol"));
        EXPECT_EQ(g.homeRadius, c.radius) << c.mode;
        EXPECT_EQ(g.wander.wanderRadius, c.radius) << c.mode;
        // Placed (raised by the guard's own height, 5.6) before the record's
        // collision value becomes its height.
        EXPECT_EQ(g.wander.wanderCentre, KrVector3(4, 5.6f, -2)) << c.mode;
        EXPECT_EQ(g.collisionHeight, 3.0f);
    }
}

// FLEE first: any non-zero value sends the guard along its path (or holds
// it without one); then a noticed player with social 0 or less is chased;
// else the guard wanders.
TEST_F(GuardPatrolTest, FleeSendsThePatrolToItsPathBeforeAnyChase)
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
        float distance;
    } const cases[] = {
        {2.0f, 0.0f, 0.0f, true, 30.0f}, {1.0f, 0.0f, 0.0f, true, 50.0f},  {2.0f, 0.5f, 0.0f, true, 50.0f},
        {2.0f, 0.0f, 1.0f, true, 8.0f},  {2.0f, 0.0f, -0.25f, true, 8.0f}, {2.0f, 0.0f, 2.0f, false, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.awareness << " " << c.social << " " << c.flee);
        GuardPatrol g;
        g.position = KrVector3(0, 0, 0);
        g.wander.wanderCentre = KrVector3(50, 0, 0);
        g.wander.wanderRadius = 0.0f;
        g.pathFollow.path = c.hasPath ? &path : nullptr;
        g.awareness = c.awareness;
        theHero->TransferSocial = c.social;
        m.flee = c.flee;
        g.Think();
        EXPECT_FLOAT_EQ(g.critter.distance, c.distance);
    }
}

}  // namespace
