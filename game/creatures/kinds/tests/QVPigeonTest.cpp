// The pigeon: its values; the record's path ignored; a zero contact normal
// counted as a floor, so that the pigeon flees from a point 8 below the
// player, stops turning or settles by its awareness; a wall pushed off;
// the startle time, never below 1, with a pigeon at 1 drawing toward its
// flock in every second.
#include "game/creatures/kinds/QVPigeon.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/creatures/CreatureManager.h"
#include "game/creatures/CreaturePath.h"
#include "game/creatures/tests/CreatureTestSupport.h"
#include "game/world/collision/QV3DCollMover.h"
#include "game/world/scene/CntrlpanMap.h"
#include "platform/CRuntime.h"
#include "platform/backend/HeadlessBackend.h"

namespace {

using creaturetest::CreatureWorld;

class QVPigeonTest : public CreatureWorld {
protected:
    // The clock moved on to the first whole second after which crt::time
    // leaves the remainder wanted by the divisor.
    static void ClockAtRemainder(long long divisor, long long remainder)
    {
        platform::headless::AdvanceClock(
            1000 - static_cast<std::uint32_t>(platform::headless::ClockMicroseconds() / 1000 % 1000));
        while (crt::time() % divisor != remainder)
            platform::headless::AdvanceClock(1000);
    }
};

TEST_F(QVPigeonTest, TheConstructorTakesThePigeonsOwnValues)
{
    QVPigeon p;
    EXPECT_EQ(p.cohesion.nearDist, 60.0f);
    EXPECT_EQ(p.cohesion.frontAngle, 140.0f);
    EXPECT_EQ(p.cohesion.groupID, 0);
    EXPECT_EQ(p.startleTime, 20);
}

TEST_F(QVPigeonTest, ARecordsPigeonIgnoresItsPath)
{
    CreatureManager m;
    const KrVector3 points[] = {{0, 0, 0}, {10, 0, 0}};
    m.paths.AddAtHead(new CreaturePath("route", 2, points, 4.0f, 0));
    ++m.count[CreatureManager::PathList];
    m.SpawnCreature("Pigeon2", "coo", 1, 2, 3, "", "", "route", "");
    ASSERT_EQ(m.count[CreatureManager::PigeonList], 1);
    auto* p = dynamic_cast<QVPigeon*>(m.creatures[CreatureManager::PigeonList].GetHead()->GetItem());
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->name, "coo");
    EXPECT_EQ(p->pathFollow.path, nullptr);
    EXPECT_EQ(p->modelActor, nullptr) << "the default model is not in this test's media";
    EXPECT_EQ(p->position, KrVector3(1.0f, 2.5f, 3.0f));
    EXPECT_EQ(Tasks(p), 2);
}

// A lone pigeon (no separation or cohesion to steer by) whose collision
// body's last contact normal is zero: above awareness 1 it flees from a
// point 8 below the player, away and upward (the player's own position put
// back); from 0.3 it only stops turning; below it holds its place under
// gravity.
TEST_F(QVPigeonTest, AZeroContactNormalFleesStopsOrSettlesByAwareness)
{
    enum What { Flees, StopsTurning, Settles };
    struct Case {
        float awareness;
        What what;
    } const cases[] = {
        {5.0f, Flees}, {1.01f, Flees}, {1.0f, StopsTurning}, {0.3f, StopsTurning}, {0.29f, Settles}, {0.0f, Settles},
    };
    const KrVector3 player(10, 2, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.awareness);
        QVPigeon p;
        *posOfHero->position = player;
        p.position = KrVector3(0, 2, 0);
        ASSERT_NE(p.collisionBody, nullptr);
        p.collisionBody->contactNormal = KrVector3(0, 0, 0);
        p.awareness = c.awareness;
        p.vehicle.angularVelocity = KrVector3(0.5f, 0, 0.25f);
        p.critter.distance = -1.0f;
        for (int i = 0; i < 8; ++i) {
            p.vehicle.verticalForce = KrVector3(0, 0, 0);
            p.Think();
            EXPECT_EQ(*posOfHero->position, player);
            switch (c.what) {
            case Flees: {
                // 2 x own - (player - (0, 8, 0)) = (-10, 10, 0): up and
                // away, (-10, 8, 0) from the pigeon.
                const KrVector3 away(-10, 8, 0);
                EXPECT_FLOAT_EQ(p.critter.distance, away.length());
                EXPECT_NEAR(p.critter.offset.x, away.x / away.length(), 1e-6f);
                EXPECT_NEAR(p.critter.offset.y, away.y / away.length(), 1e-6f);
                EXPECT_EQ(p.vehicle.verticalForce, KrVector3(0, 0, 0));
                break;
            }
            case StopsTurning:
                EXPECT_EQ(p.vehicle.angularVelocity, KrVector3(0, 0, 0));
                EXPECT_EQ(p.critter.distance, -1.0f) << "not steered";
                EXPECT_EQ(p.vehicle.verticalForce, KrVector3(0, 0, 0));
                break;
            case Settles:
                EXPECT_EQ(p.critter.distance, 0.0f) << "steered to its own place";
                EXPECT_EQ(p.vehicle.verticalForce, levelGravity);
                break;
            }
        }
    }
}

// A wall contact: a draw above 0.05 pushes off along the normal, a draw at
// or below it forgets the normal.
TEST_F(QVPigeonTest, AWallContactPushesOffOrIsForgotten)
{
    constexpr unsigned Seed = 99;
    int pushes = 0, forgotten = 0;
    crt::srand(Seed);
    for (int i = 0; i < 400 && forgotten == 0; ++i) {
        QVPigeon p;
        p.position = KrVector3(0, 2, 0);
        p.collisionBody->contactNormal = KrVector3(1, 0, 0);
        p.awareness = 5.0f;
        p.critter.distance = -1.0f;
        p.Think();
        if (p.collisionBody->contactNormal == KrVector3(0, 0, 0)) {
            ++forgotten;
            EXPECT_EQ(p.critter.distance, -1.0f);
        } else {
            ++pushes;
            EXPECT_FLOAT_EQ(p.critter.distance, 2.0f);
            EXPECT_NEAR(p.critter.offset.x, 1.0f, 1e-6f);
        }
    }
    EXPECT_EQ(forgotten, 1);
    EXPECT_GT(pushes, 5);
}

// The startle time divides the time of day, so it must not be 0: values
// below 1 are refused and leave it as it was.
TEST_F(QVPigeonTest, TheStartleTimeRefusesValuesBelowOne)
{
    struct Case {
        int seconds;
        bool taken;
        int after;
    } const cases[] = {{0, false, 20}, {-1, false, 20}, {-20, false, 20}, {1, true, 1}, {40, true, 40}};
    for (const Case& c : cases) {
        QVPigeon p;
        EXPECT_EQ(p.SetStartleTime(c.seconds), c.taken) << c.seconds;
        EXPECT_EQ(p.startleTime, c.after) << c.seconds;
    }
}

// A pigeon that does not notice the player draws toward another pigeon 20
// ahead (out of its separation's reach) on the passes whose draw is 0.5
// or less, in the seconds its startle time divides: a pigeon at 1 in every
// second, one at 20 not in a second one past a multiple of 20.
TEST_F(QVPigeonTest, APigeonAtStartleTimeOneDrawsTowardItsFlockEverySecond)
{
    struct Case {
        int startle;
        bool coheres;
    } const cases[] = {{1, true}, {20, false}, {7, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.startle);
        ClockAtRemainder(20, 1);
        if (c.startle == 7) ClockAtRemainder(7, 0);
        QVPigeon p, other;
        ASSERT_TRUE(p.SetStartleTime(c.startle));
        p.position = KrVector3(0, 2, 0);
        other.position = KrVector3(0, 2, -20);
        p.awareness = 0.1f;
        constexpr unsigned Seed = 5;
        crt::srand(Seed);
        bool lowDraw[16];
        for (bool& low : lowDraw)
            low = static_cast<float>(crt::rand()) / 32767.0f <= 0.5f;
        crt::srand(Seed);
        int cohered = 0;
        for (bool low : lowDraw) {
            p.critter.distance = -1.0f;
            p.Think();
            const bool toFlock = p.critter.distance == 40.0f && std::fabs(p.critter.offset.z + 1.0f) < 1e-6f;
            EXPECT_EQ(toFlock, low && c.coheres);
            cohered += toFlock;
        }
        EXPECT_EQ(cohered > 0, c.coheres);
    }
}

}  // namespace
