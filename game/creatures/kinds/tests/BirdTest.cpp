// The bird: its values and look; placed by Init, raised by its collision
// height; circling for 201 passes after Init and then diving; the dive
// ending at the player's height in a climb at the dive's speed, the climb
// ending within 3 of the circling height, a dive ending beyond the visual
// distance; no kind name choosing it.
#include "game/creatures/kinds/Bird.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxMaterial.h"
#include "engine/objdb/VxObjRegistry.h"
#include "game/creatures/CreatureManager.h"
#include "game/creatures/tests/CreatureTestSupport.h"

namespace {

using creaturetest::CreatureWorld;
using creaturetest::Frame;

using BirdTest = CreatureWorld;

TEST_F(BirdTest, TheConstructorTakesTheBirdsValues)
{
    Bird b;
    EXPECT_EQ(b.GetGameObjID(), 11);
    EXPECT_EQ(b.nonvisualDist, 50.0f);
    EXPECT_EQ(b.visualDist, 40.0f);
    EXPECT_EQ(b.maxHealth, 80);
    EXPECT_EQ(b.collisionHeight, 3.5f);
    EXPECT_EQ(b.vehicle.topSpeed, 0.5f);
    EXPECT_EQ(b.vehicle.maxTurn, 3.0f);
    EXPECT_EQ(b.activationDistance, 250.0f);
    EXPECT_EQ(b.wanderScale, 120.0f);
    EXPECT_EQ(b.actor, nullptr);
    EXPECT_EQ(b.model, nullptr);
    EXPECT_EQ(b.material, nullptr);
    EXPECT_EQ(b.levelMotion.vehicle, &b.vehicle);
    EXPECT_EQ(b.diveMotion.vehicle, &b.vehicle);
    EXPECT_EQ(b.seek.motion, &b.diveMotion);
    EXPECT_EQ(b.circling.motion, &b.levelMotion);
    EXPECT_STREQ(Bird::ModelFile, "..\\media\\bird.dat");
}

// The actor goes where Init says, the creature (and its start) that plus
// the collision height, as every creature's; circling at 20 with its home
// there; the tick and the model task scheduled. Init() takes the fixed
// spot. The look: "Dird" in "blueMaterial" (the model file is not in this
// test's media).
TEST_F(BirdTest, InitPlacesTheBirdAndBuildsItsLook)
{
    struct Case {
        bool fixed;
        float x, y, z;
    } const cases[] = {{false, 4.0f, -2.0f, 7.5f}, {true, 8.9f, 5.7f, -9.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixed);
        auto* b = new Bird;
        if (c.fixed)
            b->Init();
        else
            b->Init(c.x, c.y, c.z);
        ASSERT_NE(b->actor, nullptr);
        EXPECT_EQ(b->actor->t.t.mat.m[3][0], c.x);
        EXPECT_EQ(b->actor->t.t.mat.m[3][1], c.y);
        EXPECT_EQ(b->actor->t.t.mat.m[3][2], c.z);
        EXPECT_EQ(b->position, KrVector3(c.x, c.y + 3.5f, c.z));
        EXPECT_EQ(b->startPosition, b->position);
        EXPECT_EQ(b->circling.wanderCentre, b->position);
        EXPECT_EQ(b->circling.wanderRadius, 120.0f);
        EXPECT_EQ(b->levelMotion.levelHeight, 20.0f);
        EXPECT_EQ(b->mode, Bird::Circling);
        EXPECT_EQ(b->lastModeSwitch, 0);
        EXPECT_EQ(b->Health(), 80);
        EXPECT_NE(b->vehicle.turningRadius, 0.0f);
        EXPECT_EQ(Tasks(b), 2);
        EXPECT_EQ(b->actor->parent, Creatures());
        EXPECT_STREQ(b->actor->identifier, "Dird");
        EXPECT_EQ(b->model, nullptr);
        ASSERT_NE(b->material, nullptr);
        EXPECT_STREQ(b->material->identifier, "blueMaterial");
        EXPECT_EQ(b->material->colour, 150u);
        delete b;
        EXPECT_EQ(VxActorSearch(Creatures(), "Dird"), nullptr);
        EXPECT_EQ(VxMaterialFind("blueMaterial"), nullptr);
        EXPECT_EQ(Tasks(b), 0);
    }
}

// From frame 0 the bird circles for passes 0 to 200 and dives in the pass
// of frame 201, at the dive's speed.
TEST_F(BirdTest, ABirdCircles201PassesAfterInitThenDives)
{
    *posOfHero->position = KrVector3(0, 0, 0);
    Frame() = 0;
    Bird b;
    b.Init(0.0f, 16.5f, 0.0f);
    // Wandering right round the player keeps him in sight for the dive.
    b.wanderScale = 0.0f;
    for (int pass = 0; pass <= 200; ++pass) {
        Pass();
        ASSERT_EQ(b.mode, Bird::Circling) << pass;
        ASSERT_EQ(b.vehicle.topSpeed, 0.5f);
    }
    Pass();
    EXPECT_EQ(b.mode, Bird::Diving);
    EXPECT_EQ(b.vehicle.topSpeed, 0.7f);
    EXPECT_EQ(b.lastModeSwitch, 201);
}

// The mode each pass, by where the bird is against the player standing at
// y 2: a dive within 1 of his height climbs on at 0.7, the climb circles
// again (0.5) only within 3 of his height + 20, and a dive ends beyond 40.
TEST_F(BirdTest, TheDiveClimbsBackAtDiveSpeedUntilNearTheCirclingHeight)
{
    *posOfHero->position = KrVector3(0, 2, 0);
    Frame() = 300;
    struct Case {
        std::int32_t mode;
        float y;
        float distance;
        std::int32_t mode2;
        float speed;
    } const cases[] = {
        {Bird::Diving, 12.0f, 10.0f, Bird::Diving, 0.7f},      {Bird::Diving, 3.0f, 10.0f, Bird::Diving, 0.7f},
        {Bird::Diving, 2.99f, 10.0f, Bird::Climbing, 0.7f},    {Bird::Diving, 1.5f, 10.0f, Bird::Climbing, 0.7f},
        {Bird::Diving, 1.01f, 10.0f, Bird::Climbing, 0.7f},    {Bird::Diving, 12.0f, 40.0f, Bird::Diving, 0.7f},
        {Bird::Diving, 12.0f, 40.5f, Bird::Circling, 0.5f},    {Bird::Climbing, 2.5f, 10.0f, Bird::Climbing, 0.7f},
        {Bird::Climbing, 12.0f, 10.0f, Bird::Climbing, 0.7f},  {Bird::Climbing, 19.0f, 10.0f, Bird::Climbing, 0.7f},
        {Bird::Climbing, 19.01f, 10.0f, Bird::Circling, 0.5f}, {Bird::Climbing, 24.99f, 10.0f, Bird::Circling, 0.5f},
        {Bird::Climbing, 25.0f, 10.0f, Bird::Climbing, 0.7f},  {Bird::Climbing, 12.0f, 80.0f, Bird::Climbing, 0.7f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " at " << c.y << " " << c.distance);
        Bird b;
        b.lastModeSwitch = 250;
        b.mode = c.mode;
        b.vehicle.topSpeed = 0.7f;
        b.position = KrVector3(3, c.y, 0);
        b.distanceToPlayer = c.distance;
        b.Think();
        EXPECT_EQ(b.mode, c.mode2);
        EXPECT_EQ(b.vehicle.topSpeed, c.speed);
        EXPECT_EQ(b.lastModeSwitch, 250);
        if (b.mode == Bird::Diving) {
            EXPECT_EQ(b.levelMotion.levelHeight, 0.0f) << "the dive steers straight at the player";
        } else {
            EXPECT_EQ(b.levelMotion.levelHeight, 22.0f);
            EXPECT_EQ(b.circling.wanderCentre, KrVector3(0, 2, 0));
            EXPECT_EQ(b.circling.wanderRadius, 120.0f);
        }
    }
}

// The whole round through the passes: the dive reaches the player's
// height, the climb keeps 0.7 all the way, and the bird circles at 0.5
// once within 3 of his height + 20.
TEST_F(BirdTest, ADiveReachesThePlayerAndClimbsBackToCircle)
{
    *posOfHero->position = KrVector3(0, 0, 0);
    Frame() = 0;
    Bird b;
    b.Init(2.0f, 16.5f, 0.0f);
    b.wanderScale = 0.0f;
    int pass = 0;
    while (b.mode != Bird::Diving && pass < 400) {
        Pass();
        ++pass;
    }
    ASSERT_EQ(b.mode, Bird::Diving);
    while (b.mode == Bird::Diving && pass < 800) {
        Pass();
        ++pass;
    }
    ASSERT_EQ(b.mode, Bird::Climbing) << "at " << b.position.y;
    EXPECT_LT(std::fabs(b.position.y), 1.0f + 0.7f);
    while (b.mode == Bird::Climbing && pass < 1600) {
        EXPECT_EQ(b.vehicle.topSpeed, 0.7f);
        Pass();
        ++pass;
    }
    ASSERT_EQ(b.mode, Bird::Circling);
    EXPECT_EQ(b.vehicle.topSpeed, 0.5f);
    EXPECT_GT(b.position.y, 17.0f - 0.7f);
}

// A bird with no health left starts to die and still thinks its pass.
TEST_F(BirdTest, ABirdWithoutHealthDiesAndStillSteers)
{
    *posOfHero->position = KrVector3(10, 0, 0);
    Bird b;
    b.position = KrVector3(0, 20, 0);
    b.GotoHealth(0);
    b.circling.wanderRadius = 0.0f;
    b.wanderScale = 0.0f;
    b.levelMotion.distance = -1.0f;
    b.Think();
    EXPECT_EQ(b.deathState, 1);
    EXPECT_FLOAT_EQ(b.levelMotion.distance, 10.0f) << "steered at the point 20 above the player";
}

// No kind name, of a record or of the BEAST command, chooses the bird.
TEST_F(BirdTest, NoKindNameChoosesTheBird)
{
    for (const char* name : {"bird", "Bird", "BIRDS", "dird", "blueBird", "b", "", "bluerat", "rat", "guard_bird"}) {
        SCOPED_TRACE(name);
        EXPECT_NE(CreatureManager::KindOfName(name), CreatureManager::BirdKind);
        CreatureManager m;
        m.SpawnCreature(name, "tweet", 1, 2, 3, "", "", "", "");
        EXPECT_EQ(m.count[CreatureManager::BirdList], 0);
    }
}

}  // namespace
