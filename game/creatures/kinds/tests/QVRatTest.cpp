// The rat: its values; the set-up from a record (the collision value also
// sizing its body, the home range round its place); its choice each pass
// between biting, running to the player, wandering and doing nothing; the
// three-second pause after every bite attempt, hurting or not; and the
// creation from BEAST records and the command.
#include "game/creatures/kinds/QVRat.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "game/creatures/CreatureManager.h"
#include "game/creatures/tests/CreatureTestSupport.h"
#include "game/world/collision/QV3DCollMover.h"
#include "platform/CRuntime.h"
#include "platform/backend/HeadlessBackend.h"

namespace {

using creaturetest::CreatureWorld;

class QVRatTest : public CreatureWorld {
protected:
    // The player at the point, his health full.
    void PlayerAt(const KrVector3& at)
    {
        *posOfHero->position = at;
        hero_->GotoHealth(100);
    }
    // The clock on to the start of the next whole second.
    static void ToWholeSecond()
    {
        const std::uint64_t us = platform::headless::ClockMicroseconds();
        platform::headless::AdvanceClock(static_cast<std::uint32_t>((1000000 - us % 1000000) % 1000000 / 1000));
    }
    // A rat beside the player at the origin (distance 1: touching him),
    // noticing him, whose wandering steers to Home (50 away).
    static void Beside(QVRat& r)
    {
        r.position = KrVector3(0, 0, 1);
        r.distanceToPlayer = 1.0f;
        r.awareness = 2.0f;
        r.wander.wanderCentre = Home;
        r.wander.wanderRadius = 0.0f;
    }
    static inline const KrVector3 Home{50.0f, 0.0f, 1.0f};
};

// A bite at second T (hurting: hitpercent 100) starts the pause: through
// second T + 3 the rat wanders although it touches the player and notices
// him; in the first pass of T + 4 it bites again.
TEST_F(QVRatTest, ARatThatHasBittenWandersThreeSecondsThenBitesInTheFirstPassAfter)
{
    QVRat r;
    PlayerAt({0, 0, 0});
    Beside(r);
    r.hitpercent = 100;
    ToWholeSecond();
    r.Think();
    const std::int64_t bitten = crt::time();
    ASSERT_EQ(r.lastBiteTime, bitten);
    ASSERT_EQ(theHero->Health(), 95);

    struct Step {
        int afterMs;
        bool bites;
    } const steps[] = {{0, false}, {1, false}, {999, false}, {1000, false}, {2500, false}, {3999, false}, {4000, true}};
    int at = 0, health = 95;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.afterMs);
        platform::headless::AdvanceClock(static_cast<std::uint32_t>(s.afterMs - at));
        at = s.afterMs;
        r.critter.distance = -1.0f;
        r.Think();
        EXPECT_EQ(crt::time(), bitten + s.afterMs / 1000);
        if (s.bites) health -= 5;
        EXPECT_EQ(theHero->Health(), health);
        EXPECT_EQ(r.lastBiteTime, s.bites ? bitten + 4 : bitten);
        // A bite steers nowhere; the wandering steers home.
        EXPECT_FLOAT_EQ(r.critter.distance, s.bites ? -1.0f : 50.0f);
    }
}

// Past the pause: above 1 the rat bites below 2.0 and runs to the player
// from 2.0 on; below 1 it wanders; exactly 1 does nothing at all.
TEST_F(QVRatTest, PastThePauseTheAwarenessAndTheDistanceChooseWhatTheRatDoes)
{
    enum What { Bites, Runs, Wanders, Nothing };
    struct Case {
        float awareness;
        float distance;  // the player at (0, 0, -distance + 1)
        What what;
    } const cases[] = {
        {2.0f, 1.0f, Bites},    {1.01f, 1.99f, Bites},   {2.0f, 2.0f, Runs},    {1.01f, 30.0f, Runs},
        {0.99f, 1.0f, Wanders}, {0.01f, 30.0f, Wanders}, {1.0f, 1.0f, Nothing}, {1.0f, 30.0f, Nothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.awareness << " at " << c.distance);
        QVRat r;
        Beside(r);
        r.hitpercent = 100;
        PlayerAt({0, 0, 1.0f - c.distance});
        r.distanceToPlayer = c.distance;
        r.awareness = c.awareness;
        r.lastBiteTime = crt::time() - 4;
        const std::int64_t before = r.lastBiteTime;
        r.critter.distance = -1.0f;
        r.Think();
        EXPECT_EQ(r.lastBiteTime, c.what == Bites ? crt::time() : before);
        EXPECT_EQ(theHero->Health(), c.what == Bites ? 95 : 100);
        const float steered = c.what == Runs ? c.distance : c.what == Wanders ? 50.0f : -1.0f;
        EXPECT_FLOAT_EQ(r.critter.distance, steered);
    }
}

// With hitpercent 0 no bite hurts, and each still starts the pause: over
// twenty seconds beside the player the rat bites every fourth second.
TEST_F(QVRatTest, ABiteThatCannotHurtStillStartsThePause)
{
    QVRat r;
    PlayerAt({0, 0, 0});
    Beside(r);
    r.hitpercent = 0;
    ToWholeSecond();
    const std::int64_t start = crt::time();
    int bites = 0;
    std::int64_t last = r.lastBiteTime;
    for (int ms = 0; ms < 20000; ms += 250) {
        r.Think();
        if (r.lastBiteTime != last) {
            EXPECT_EQ(r.lastBiteTime, start + 4 * bites) << ms;
            last = r.lastBiteTime;
            ++bites;
        }
        platform::headless::AdvanceClock(250);
    }
    EXPECT_EQ(bites, 5);
    EXPECT_EQ(theHero->Health(), 100);
}

// Paused, the rat does nothing; with no health it starts dying and the
// pass goes on (here: it bites).
TEST_F(QVRatTest, PausedItDoesNothingAndWithNoHealthItDiesAndGoesOn)
{
    QVRat r;
    PlayerAt({0, 0, 0});
    Beside(r);
    r.hitpercent = 100;
    r.flags = QVWalker::PausedFlag;
    r.Think();
    EXPECT_EQ(r.lastBiteTime, 0);
    EXPECT_EQ(theHero->Health(), 100);
    r.flags = 0;
    r.GotoHealth(0);
    r.Think();
    EXPECT_EQ(r.deathState, 1);
    EXPECT_EQ(r.lastBiteTime, crt::time());
    EXPECT_EQ(theHero->Health(), 95);
}

// "rat..." makes a rat, "bluerat" does not; the record's collision value
// becomes the height and the body's size; the command makes one too.
TEST_F(QVRatTest, BeastRecordsAndTheCommandMakeRats)
{
    CreatureManager m;
    const char* records =
        "BEAST rat 1 2 3 -Irat1 -Mcreatures\\none -3null -S6 -C1.25\n"
        "BEAST RatPack 4 0 6 -Mcreatures\\none -3null\n"
        "BEAST bluerat 7 0 9 -Mcreatures\\none -3null\n";
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    std::fputs(records, f);
    std::rewind(f);
    for (int i = 0; i < 3; ++i)
        m.LoadBeasts(f);
    std::fclose(f);
    ASSERT_EQ(m.count[CreatureManager::QVRatList], 2);
    EXPECT_EQ(m.count[CreatureManager::DogList], 0);
    auto* first = dynamic_cast<QVRat*>(m.creatures[CreatureManager::QVRatList].GetHead()->GetCellTailwise()->GetItem());
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->name, "rat1");
    // Raised by the constructor's height at the start; the record's value
    // comes after.
    EXPECT_EQ(first->position, KrVector3(1.0f, 2.9f, 3.0f));
    EXPECT_EQ(first->collisionHeight, 1.25f);
    ASSERT_NE(first->collisionBody, nullptr);
    EXPECT_EQ(first->collisionBody->GetRadius(), 1.25f);
    EXPECT_EQ(first->separation.nearDist, 6.0f);
    EXPECT_EQ(first->homeRadius, 120.0f);
    EXPECT_EQ(first->wander.wanderRadius, 120.0f);
    EXPECT_EQ(first->wander.wanderCentre, first->position);
    EXPECT_EQ(Tasks(first), 2) << "its tick and its model task";
    auto* plain = dynamic_cast<QVRat*>(m.creatures[CreatureManager::QVRatList].GetHead()->GetItem());
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->collisionHeight, 0.9f);
    ASSERT_NE(plain->collisionBody, nullptr);
    EXPECT_EQ(plain->collisionBody->GetRadius(), 0.9f);
    EXPECT_EQ(plain->separation.nearDist, 4.0f);

    m.SpawnCreature("rat", "rat3", 0, 0, 0, "null", "creatures\\none", "", "");
    EXPECT_EQ(m.count[CreatureManager::QVRatList], 3);
    m.SpawnCreature("bluerat", "blue", 0, 0, 0, "null", "creatures\\none", "", "");
    EXPECT_EQ(m.count[CreatureManager::QVRatList], 3);
    PlayerAt({0, 0, 40});
    for (int i = 0; i < 30; ++i)
        Pass();
    EXPECT_EQ(first->deathState, 0);
}

}  // namespace
