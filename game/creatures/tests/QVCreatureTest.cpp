// The creature base: its start, the activation with its hysteresis, the
// awareness, the confinement, the fall out of the game region, and the
// death states with the respawn, each over passes of its task run with a
// frame clock and a player position the test controls.
#include "game/creatures/QVCreature.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <string>

#include "framework/KrSched.h"
#include "framework/KrTitle.h"
#include "game/creatures/CreatureClock.h"
#include "game/world/collision/QV3DCollMover.h"
#include "game/world/scene/CntrlpanMap.h"
#include "platform/CRuntime.h"
#include "platform/Debug.h"

namespace {

std::uint32_t g_frame = 0;
std::uint32_t FrameNow() { return g_frame; }

// A kind that only counts what the base calls on it.
class TestCreature : public QVCreature {
public:
    TestCreature() : QVCreature(static_cast<GameObjID>(60)) {}
    void Think() override { ++thinks; }
    void OnActivate() override { ++activations; }
    void OnDeactivate() override { ++deactivations; }
    void Stop() override
    {
        ++stops;
        QVCreature::Stop();
    }
    int thinks = 0;
    int activations = 0;
    int deactivations = 0;
    int stops = 0;
};

class QVCreatureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_frame = 100;
        CreatureClockServices clock;
        clock.frameCount = FrameNow;
        CreatureClock::SetServices(&clock);
        posOfHero = &playerVehicle;
        creature.collisionHeight = 0.0f;
        creature.maxHealth = 30;
        creature.Start();
    }
    void TearDown() override
    {
        posOfHero = nullptr;
        CreatureClock::SetServices(nullptr);
    }
    // The player at this offset from the creature's start.
    void PlayerAt(float x, float y, float z) { player = creature.startPosition + KrVector3(x, y, z); }
    // One pass of the creature's task at the current frame, then the next
    // frame.
    void Pass()
    {
        QVCreature::Tick(&creature);
        ++g_frame;
    }
    void Passes(int n)
    {
        for (int i = 0; i < n; ++i)
            Pass();
    }

    KrVector3 player{0.0f, 0.0f, 0.0f};
    KrRotation playerOrientation{0.0f, 0.0f, 0.0f, 1.0f};
    HobbVehicle playerVehicle{&player, &playerOrientation, nullptr, 0};
    TestCreature creature;
};

TEST(QVCreature, TheConstructorTakesTheCreaturesDefaultsAndARandomSpeedFactor)
{
    // The runtime's generator from seed 1 gives 41 first.
    crt::srand(1);
    ASSERT_EQ(crt::rand(), 41);
    crt::srand(1);
    const std::int32_t activeBefore = QVCreature::ActiveCount();
    TestCreature c;
    EXPECT_EQ(QVCreature::ActiveCount(), activeBefore + 1);
    // 10 x (0.9 + 41 / 32767 x 0.2)
    EXPECT_NEAR(c.vehicle.topSpeed, 9.0025025f, 1e-5f);
    EXPECT_EQ(c.up, KrVector3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(c.vehicle.steerTask.mode, 4);
    EXPECT_EQ(c.vehicle.velocity, KrVector3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(c.activationDistance, 90.0f);
    EXPECT_EQ(c.respawnDelay, 600);
    EXPECT_EQ(c.collisionHeight, 1.0f);
    EXPECT_EQ(c.hysteresis, 7);
    EXPECT_EQ(c.active, 1);
    EXPECT_EQ(c.deathState, 0);
    EXPECT_EQ(c.confineDistance, 0.0f);
    EXPECT_EQ(c.wanderAxes, 3);
    ASSERT_NE(c.collisionBody, nullptr);
    EXPECT_EQ(c.collisionBody->GetOwner(), &c);
    EXPECT_EQ(c.collisionBody->extra, 1.6f);

    crt::srand(1);
    QVCreature plain;
    EXPECT_EQ(plain.GetGameObjID(), 10);
    EXPECT_EQ(plain.activationDistance, 170.0f);
    EXPECT_EQ(plain.vehicle.steerTask.mode, 0);
    EXPECT_NEAR(plain.vehicle.topSpeed, 9.0025025f, 1e-5f);
}

// Start raises the position and the start by the collision height, sizes
// the body to it, gives full health and schedules the task once.
TEST(QVCreature, StartRaisesThePositionsSizesTheBodyAndSchedulesTheTask)
{
    KrSched sched{6, 16};
    sched.createStandardPhases();
    KrTitleEnv title{};
    title.scheduler = &sched;
    theTitle = &title;
    {
        TestCreature c;
        c.position = KrVector3(1.0f, 2.0f, 3.0f);
        c.collisionHeight = 1.7f;
        c.maxHealth = 30;
        c.Start();
        EXPECT_EQ(c.position, KrVector3(1.0f, 3.7f, 3.0f));
        EXPECT_EQ(c.startPosition, KrVector3(1.0f, 3.7f, 3.0f));
        EXPECT_EQ(c.scale, 1.0f);
        EXPECT_EQ(c.Health(), 30);
        ASSERT_NE(c.collisionBody, nullptr);
        EXPECT_EQ(c.collisionBody->GetRadius(), 1.7f);
        EXPECT_EQ(c.collisionBody->GetPosition(), KrVector3(1.0f, 3.7f, 3.0f));
        int tasks = 0;
        for (KrSchedItem* i = krTheActorPhase->next; i; i = i->next)
            if (i->tag == &c) ++tasks;
        EXPECT_EQ(tasks, 1);
    }
    for (KrSchedItem* i = krTheActorPhase->next; i; i = i->next)
        EXPECT_NE(i->data, nullptr);
    theTitle = nullptr;
}

TEST(QVCreature, TheBaseHasNoAiRoutine)
{
    platform::ClearTraceLog();
    QVCreature c(static_cast<GameObjID>(11));
    c.Think();
    bool traced = false;
    for (const std::string& line : platform::TraceLog())
        traced = traced || line == "no ai routine for creature 11\n";
    EXPECT_TRUE(traced);
}

// Out of range the counter runs down one a pass; the creature stays
// counted as active until it reaches 0, but thinks and moves no more from
// the first pass out of range. No OnDeactivate.
TEST_F(QVCreatureTest, ActivationHasAHysteresisAndAnInactivePassDoesNothing)
{
    struct Step {
        float distance;
        int passes;
        int thinks;      // after the passes
        int hysteresis;  // after the passes
        int active;
        int countChange;  // of the active count, from before the first step
        int activations;
    } steps[] = {
        {50.0f, 7, 7, 7, 1, 0, 0},   {100.0f, 3, 7, 4, 1, 0, 0},  {90.0f, 3, 7, 1, 1, 0, 0},
        {120.0f, 1, 7, 0, 0, -1, 0}, {500.0f, 5, 7, 0, 0, -1, 0}, {89.0f, 1, 8, 1, 1, 0, 1},
        {89.0f, 9, 17, 7, 1, 0, 1},
    };
    creature.vehicle.velocity = KrVector3(0.5f, 0.0f, 0.0f);
    const std::int32_t countBefore = QVCreature::ActiveCount();
    int step = 0;
    for (const Step& s : steps) {
        PlayerAt(0.0f, 0.0f, s.distance);
        const KrVector3 before = creature.position;
        Passes(s.passes);
        EXPECT_EQ(creature.thinks, s.thinks) << "step " << step;
        EXPECT_EQ(creature.hysteresis, s.hysteresis) << "step " << step;
        EXPECT_EQ(creature.active, s.active) << "step " << step;
        EXPECT_EQ(QVCreature::ActiveCount() - countBefore, s.countChange) << "step " << step;
        EXPECT_EQ(creature.activations, s.activations) << "step " << step;
        if (s.distance >= creature.activationDistance) {
            EXPECT_EQ(creature.position, before) << "step " << step << ": an inactive creature moved";
        }
        ++step;
    }
    EXPECT_EQ(creature.deactivations, 0);
}

TEST_F(QVCreatureTest, AnActivationDistanceOfMinusOneIsAlwaysActive)
{
    creature.activationDistance = -1.0f;
    PlayerAt(0.0f, 0.0f, 100000.0f);
    Passes(10);
    EXPECT_EQ(creature.thinks, 10);
    posOfHero = nullptr;  // no player at all
    Passes(3);
    EXPECT_EQ(creature.thinks, 13);
    EXPECT_EQ(creature.awareness, 0.0f);
    EXPECT_EQ(creature.active, 1);
}

// awareness = max(0, visual x facing / distance) + nonvisual / distance,
// facing = minus the heading's part along the direction to the player.
TEST_F(QVCreatureTest, AwarenessWeighsTheFacingAndFallsWithTheDistance)
{
    struct Case {
        KrVector3 heading;
        KrVector3 player;
        float facing;
        float awareness;
    } cases[] = {
        {{0, 0, 1}, {0, 0, -10}, 1.0f, 2.1f},      // 12 x 1 / 10 + 9 / 10
        {{0, 0, 1}, {0, 0, 10}, -1.0f, 0.9f},      // the visual term is raised to 0
        {{1, 0, 0}, {0, 0, 20}, 0.0f, 0.45f},      // side on: only the non-visual term
        {{0, 0, 1}, {0, 30, -40}, 0.8f, 0.3720f},  // 12 x 0.8 / 50 + 9 / 50
    };
    creature.visualDist = 12.0f;
    creature.nonvisualDist = 9.0f;
    for (const Case& c : cases) {
        creature.vehicle.heading = c.heading;
        PlayerAt(c.player.x, c.player.y, c.player.z);
        Pass();
        EXPECT_FLOAT_EQ(creature.facing, c.facing);
        EXPECT_FLOAT_EQ(creature.awareness, c.awareness);
    }
    // A player standing at the creature is noticed as much as can be.
    PlayerAt(0.0f, 0.0f, 0.0f);
    Pass();
    EXPECT_EQ(creature.awareness, FLT_MAX);
}

TEST_F(QVCreatureTest, AConfineDistanceOfFiveKeepsItWithinFiveInXAndZAtAnyHeight)
{
    struct Case {
        KrVector3 at;
        KrVector3 kept;
    } cases[] = {
        {{30, 7, 40}, {3, 7, 4}},
        {{-10, -3, 0}, {-5, -3, 0}},
        {{2, 90, 2}, {2, 90, 2}},
        {{0, 0, 5}, {0, 0, 5}},
    };
    creature.SetConfineDistance(5.0f);
    PlayerAt(0.0f, 0.0f, 20.0f);
    for (const Case& c : cases) {
        creature.position = creature.startPosition + c.at;
        Pass();
        EXPECT_FLOAT_EQ(creature.position.x, c.kept.x);
        EXPECT_FLOAT_EQ(creature.position.y, c.kept.y);
        EXPECT_FLOAT_EQ(creature.position.z, c.kept.z);
    }
}

TEST_F(QVCreatureTest, AFallOutOfTheGameRegionPutsItAtItsStartDying)
{
    // The level's panel, of a map without CNTRLPAN: the floor at y -67.
    CntrlpanMap::Load(nullptr);
    ASSERT_FLOAT_EQ(CntrlpanMap::Current()->RegionMin().y, -67.0f);
    const float floor = -67.0f - creature.startPosition.y;
    PlayerAt(0.0f, 0.0f, 20.0f);
    creature.position = creature.startPosition + KrVector3(5.0f, floor + 1.0f, 5.0f);
    Pass();
    EXPECT_EQ(creature.deathState, 0);
    creature.position = creature.startPosition + KrVector3(5.0f, floor - 1.0f, 5.0f);
    Pass();
    EXPECT_EQ(creature.position, creature.startPosition);
    EXPECT_EQ(creature.deathState, 1);
    EXPECT_EQ(creature.deactivations, 1);
    const int thinks = creature.thinks;
    Passes(2);
    EXPECT_EQ(creature.deathState, 4);
    EXPECT_EQ(creature.thinks, thinks);
    CntrlpanMap::Clear();
}

// Killed with the player 150 away, the creature waits 600 passes and then
// until the player is more than 200 away.
TEST_F(QVCreatureTest, AKilledCreatureRespawnsAfterTheDelayOnlyWithThePlayerBeyondTwoHundred)
{
    struct Case {
        float playerDistanceLater;   // from frame 650 on
        std::uint32_t respawnFrame;  // 0: not by frame 1000
    } cases[] = {{150.0f, 0}, {200.0f, 0}, {250.0f, 702}};
    for (const Case& c : cases) {
        g_frame = 100;
        creature.position = creature.startPosition + KrVector3(4.0f, 0.0f, 4.0f);
        PlayerAt(0.0f, 0.0f, 150.0f);
        creature.TakeDamage(30);
        creature.Die(1, 0, 0);
        Pass();  // frame 100: state 2
        Pass();  // frame 101: the wait ends after frame 701
        EXPECT_EQ(creature.deathState, 4);
        EXPECT_EQ(creature.respawnTime, 701);
        std::uint32_t respawned = 0;
        while (g_frame <= 1000 && respawned == 0) {
            if (g_frame == 650) PlayerAt(0.0f, 0.0f, c.playerDistanceLater);
            Pass();
            if (creature.deathState == 0) respawned = g_frame - 1;
        }
        EXPECT_EQ(respawned, c.respawnFrame) << c.playerDistanceLater;
        if (respawned != 0) {
            EXPECT_EQ(creature.position, creature.startPosition);
            EXPECT_EQ(creature.Health(), 30);
            EXPECT_EQ(creature.hysteresis, 0);
            EXPECT_EQ(creature.active, 0);
            EXPECT_EQ(creature.collisionBody->GetPosition(), creature.startPosition);
        }
        creature.deathState = 0;
    }
}

// A pause can step the frame counter over the frame a death delay ends
// on: the wait ends at or after it.
TEST_F(QVCreatureTest, ADeathDelayEndsEvenWhenThePassesSkipItsLastFrame)
{
    struct Case {
        std::uint32_t nextFrame;
        int state;
    } cases[] = {{15, 3}, {16, 4}, {40, 4}};
    for (const Case& c : cases) {
        PlayerAt(0.0f, 0.0f, 20.0f);
        creature.deathState = 0;
        g_frame = 10;
        creature.Die(1, 1, 5);
        Pass();  // frame 10: state 2
        Pass();  // frame 11: waits until frame 16
        EXPECT_EQ(creature.deathState, 3);
        EXPECT_EQ(creature.deathDelay, 16);
        g_frame = c.nextFrame;
        Pass();
        EXPECT_EQ(creature.deathState, c.state) << c.nextFrame;
    }
    EXPECT_EQ(creature.deactivations, 0);  // quiet deaths
}

TEST_F(QVCreatureTest, WithoutARespawnDelayItStaysDeadWithoutABody)
{
    creature.respawnDelay = -1;
    PlayerAt(0.0f, 0.0f, 500.0f);
    creature.Die(1, 0, 0);
    Passes(2000);
    EXPECT_NE(creature.deathState, 0);
    EXPECT_EQ(creature.collisionBody, nullptr);
    EXPECT_GE(creature.stops, 1);
}

// Stop deletes the body that the start and the respawn read: both go on
// without it.
TEST_F(QVCreatureTest, AStoppedCreatureRespawnsAndStartsWithoutItsBody)
{
    creature.Stop();
    ASSERT_EQ(creature.collisionBody, nullptr);
    PlayerAt(0.0f, 0.0f, 300.0f);
    creature.position = creature.startPosition + KrVector3(1.0f, 0.0f, 0.0f);
    creature.Die(1, 0, 0);
    Passes(700);
    EXPECT_EQ(creature.deathState, 0);
    EXPECT_EQ(creature.position, creature.startPosition);
    creature.Start();
    EXPECT_EQ(creature.collisionBody, nullptr);
    EXPECT_EQ(creature.Health(), 30);
}

TEST_F(QVCreatureTest, WanderStepsOnItsAxesWithinTheLimit)
{
    struct Case {
        int axes;
        bool x, y, z;
    } cases[] = {{1, true, false, false}, {2, true, false, true}, {3, true, true, true}, {4, false, false, false}};
    for (const Case& c : cases) {
        creature.wanderVector = KrVector3(0.0f, 0.0f, 0.0f);
        creature.vehicle.steeringForce = KrVector3(0.0f, 0.0f, 0.0f);
        creature.SetWander(0.5f, 2.0f);
        creature.SetWanderAxes(c.axes);
        crt::srand(3);
        for (int i = 0; i < 20; ++i)
            creature.Wander();
        EXPECT_EQ(creature.wanderVector.x != 0.0f, c.x) << c.axes;
        EXPECT_EQ(creature.wanderVector.y != 0.0f, c.y) << c.axes;
        EXPECT_EQ(creature.wanderVector.z != 0.0f, c.z) << c.axes;
        EXPECT_LE(creature.wanderVector.length(), 0.5f + 1e-6f);
    }
    creature.SetWander(0.5f, 0.0f);
    creature.wanderVector = KrVector3(0.0f, 0.0f, 0.0f);
    creature.Wander();
    EXPECT_EQ(creature.wanderVector, KrVector3(0.0f, 0.0f, 0.0f));
}

}  // namespace
