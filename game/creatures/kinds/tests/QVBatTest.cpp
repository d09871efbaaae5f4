// The bat: its values and its attack offset, drawn once; the set-up from a
// record (the path kept, the home range round its place, no model when the
// media are missing); the attack from above, biting within 6.5 on every
// pass, each successful bite costing the player exactly its damage; and
// the three-second pause after a bite before it wanders again.
#include "game/creatures/kinds/QVBat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "framework/steer/KrPath.h"
#include "game/creatures/CreatureManager.h"
#include "game/creatures/CreaturePath.h"
#include "game/creatures/tests/CreatureTestSupport.h"
#include "platform/CRuntime.h"
#include "platform/backend/HeadlessBackend.h"

namespace {

using creaturetest::CreatureWorld;

class QVBatTest : public CreatureWorld {
protected:
    // The player at the point, his health full.
    void PlayerAt(const KrVector3& at)
    {
        *posOfHero->position = at;
        hero_->GotoHealth(100);
    }
};

TEST_F(QVBatTest, TheConstructorTakesTheBatsOwnValues)
{
    QVBat b;
    EXPECT_EQ(b.cohesion.nearDist, 3.0f);
    EXPECT_EQ(b.cohesion.frontAngle, 140.0f);
    EXPECT_EQ(b.cohesion.groupID, 0);
    EXPECT_EQ(b.attackOffset.x, 0.0f);
    EXPECT_EQ(b.attackOffset.z, 0.0f);
}

// 4.4 + rand() x 0.00018310547: the draws 0 and 32767 bound it, and the
// same seed gives the same offset.
TEST_F(QVBatTest, TheAttackOffsetIsDrawnOnceFrom4Point4ToJustUnder10Point4)
{
    EXPECT_EQ(QVBat::AttackBase + 0.0f * QVBat::AttackStep, 4.4f);
    EXPECT_LT(QVBat::AttackBase + 32767.0f * QVBat::AttackStep, 10.4f);
    EXPECT_GT(QVBat::AttackBase + 32767.0f * QVBat::AttackStep, 10.39f);
    for (unsigned seed : {1u, 2u, 77u, 4096u}) {
        crt::srand(seed);
        QVBat a;
        crt::srand(seed);
        QVBat b;
        EXPECT_EQ(a.attackOffset, b.attackOffset) << seed;
        EXPECT_GE(a.attackOffset.y, 4.4f) << seed;
        EXPECT_LT(a.attackOffset.y, 10.4f) << seed;
        // Attacking does not draw it again.
        const KrVector3 drawn = a.attackOffset;
        PlayerAt({0, 0, 0});
        a.position = KrVector3(0, 0, 20);
        a.distanceToPlayer = 20.0f;
        a.awareness = 2.0f;
        for (int i = 0; i < 5; ++i)
            a.Think();
        EXPECT_EQ(a.attackOffset, drawn);
    }
}

// A record's bat keeps its path and wanders round where it was placed;
// without its media (the kit of this test has none) it is made without a
// model, and plays.
TEST_F(QVBatTest, ARecordsBatKeepsItsPathAndIsMadeWithoutMissingMedia)
{
    CreatureManager m;
    const KrVector3 points[] = {{0, 0, 0}, {10, 0, 0}};
    auto* route = new CreaturePath("route", 2, points, 4.0f, 0);
    m.paths.AddAtHead(route);
    ++m.count[CreatureManager::PathList];
    m.SpawnCreature("batty", "flitter", 3, 4, 5, "", "", "route", "");
    ASSERT_EQ(m.count[CreatureManager::BatList], 1);
    auto* bat = dynamic_cast<QVBat*>(m.creatures[CreatureManager::BatList].GetHead()->GetItem());
    ASSERT_NE(bat, nullptr);
    EXPECT_STREQ(bat->name, "flitter");
    EXPECT_EQ(bat->modelActor, nullptr);
    EXPECT_EQ(bat->pathFollow.path, route->path);
    // Placed at the point, raised by the collision height.
    EXPECT_EQ(bat->position, KrVector3(3.0f, 4.8f, 5.0f));
    EXPECT_EQ(bat->homeRadius, 120.0f);
    EXPECT_EQ(bat->wander.wanderRadius, 120.0f);
    EXPECT_EQ(bat->wander.wanderCentre, bat->position);
    EXPECT_EQ(Tasks(bat), 2) << "its tick and its model task";
    PlayerAt({0, 2, 0});
    for (int i = 0; i < 30; ++i)
        Pass();
    EXPECT_EQ(bat->deathState, 0);
}

// Within 6.5 the bat bites on every pass, and a bite hurts when rand() %
// 100 is below 15: the draws before it on each pass are the separation's
// and the cohesion's. Each hurting bite costs exactly 2, the others
// nothing; the player's position is put back after the raise.
TEST_F(QVBatTest, ABatWithinBiteDistanceCostsItsDamageOnTheBitingPasses)
{
    QVBat b;
    PlayerAt({1, 2, 3});
    b.position = KrVector3(1, 2, 7);  // 4 from the player
    b.distanceToPlayer = 4.0f;
    b.awareness = 2.0f;
    constexpr unsigned Seed = 2024;
    constexpr int Passes = 200;
    std::vector<int> expected;
    crt::srand(Seed);
    for (int i = 0; i < Passes; ++i) {
        crt::rand();  // separation
        crt::rand();  // cohesion
        expected.push_back(crt::rand() % 100 < 15 ? 2 : 0);
    }
    crt::srand(Seed);
    std::vector<int> lost;
    for (int i = 0; i < Passes; ++i) {
        if (theHero->Health() < 10) theHero->GotoHealth(100);
        const int before = theHero->Health();
        b.Think();
        lost.push_back(before - theHero->Health());
        EXPECT_EQ(b.lastBiteTime, crt::time());
        EXPECT_EQ(*posOfHero->position, KrVector3(1, 2, 3));
    }
    EXPECT_EQ(lost, expected);
    const auto hurting = std::count(expected.begin(), expected.end(), 2);
    EXPECT_GT(hurting, 15);
    EXPECT_LT(hurting, 50);
}

// After a bite at second T the bat attacks through second T + 3 although
// it does not notice the player (awareness 1 or less): it flies to the
// point above him (he is beyond 6.5). From T + 4 it wanders in its home
// range again (here a range of radius 0 round a far point).
TEST_F(QVBatTest, AfterABiteTheBatAttacksForThreeSecondsThenWanders)
{
    QVBat b;
    PlayerAt({0, 2, 0});
    b.position = KrVector3(0, 2, 5);
    b.distanceToPlayer = 5.0f;
    b.awareness = 2.0f;
    b.hitpercent = 0;
    b.wander.wanderCentre = KrVector3(60, 2, 5);
    b.wander.wanderRadius = 0.0f;
    // Start on a whole second.
    const std::uint64_t us = platform::headless::ClockMicroseconds();
    platform::headless::AdvanceClock(static_cast<std::uint32_t>((1000000 - us % 1000000) % 1000000 / 1000));
    b.Think();
    const std::int64_t bitten = crt::time();
    ASSERT_EQ(b.lastBiteTime, bitten);

    b.distanceToPlayer = 20.0f;
    b.awareness = 1.0f;
    b.position = KrVector3(0, 2, 20);
    const KrVector3 above = KrVector3(0, 2, 0) + b.attackOffset;
    const float toAbove = (above - b.position).length();
    const float toHome = (b.wander.wanderCentre - b.position).length();
    struct Step {
        int afterMs;
        bool attacks;
    } const steps[] = {{0, true}, {999, true}, {1000, true}, {3999, true}, {4000, false}, {9000, false}};
    int at = 0;
    for (const Step& s : steps) {
        platform::headless::AdvanceClock(static_cast<std::uint32_t>(s.afterMs - at));
        at = s.afterMs;
        b.Think();
        SCOPED_TRACE(s.afterMs);
        EXPECT_EQ(crt::time(), bitten + s.afterMs / 1000);
        EXPECT_FLOAT_EQ(b.critter.distance, s.attacks ? toAbove : toHome);
        EXPECT_EQ(b.lastBiteTime, bitten) << "no bite beyond 6.5";
        EXPECT_EQ(*posOfHero->position, KrVector3(0, 2, 0));
    }
}

}  // namespace
