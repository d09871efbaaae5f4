// The blue rat: its values and look; placed by Init; wandering at
// awareness up to 1 and chasing above; dying with no health and still
// running its pass; fleeing while the frame is below its spare word; made
// by the creature manager from "bluerat" records as a Rat, not a QVRat.
#include "game/creatures/kinds/Rat.h"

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

using RatTest = CreatureWorld;

TEST_F(RatTest, TheConstructorTakesTheRatsValues)
{
    Rat r;
    EXPECT_EQ(r.GetGameObjID(), 12);
    EXPECT_EQ(r.nonvisualDist, 50.0f);
    EXPECT_EQ(r.visualDist, 40.0f);
    EXPECT_EQ(r.maxHealth, 30);
    EXPECT_EQ(r.collisionHeight, 0.5f);
    EXPECT_EQ(r.vehicle.topSpeed, 0.5f);
    EXPECT_EQ(r.vehicle.maxTurn, 2.0f);
    EXPECT_EQ(r.activationDistance, 180.0f);
    EXPECT_EQ(r.wanderScale, 120.0f);
    EXPECT_EQ(r.spareWord, 0);
    EXPECT_EQ(r.actor, nullptr);
    EXPECT_EQ(r.motion.vehicle, &r.vehicle);
    EXPECT_EQ(r.seek.motion, &r.motion);
    EXPECT_EQ(r.roaming.motion, &r.motion);
    EXPECT_STREQ(Rat::ModelFile, "..\\media\\rat.dat");
}

TEST_F(RatTest, InitPlacesTheRatAtHomeAndBuildsItsLook)
{
    struct Case {
        bool fixed;
        float x, y, z;
    } const cases[] = {{false, -3.0f, 1.0f, 12.0f}, {true, 30.9f, -64.7f, -20.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixed);
        auto* r = new Rat;
        if (c.fixed)
            r->Init();
        else
            r->Init(c.x, c.y, c.z);
        ASSERT_NE(r->actor, nullptr);
        EXPECT_EQ(r->actor->t.t.mat.m[3][0], c.x);
        EXPECT_EQ(r->actor->t.t.mat.m[3][1], c.y);
        EXPECT_EQ(r->actor->t.t.mat.m[3][2], c.z);
        EXPECT_EQ(r->position, KrVector3(c.x, c.y + 0.5f, c.z));
        EXPECT_EQ(r->roaming.wanderCentre, r->position);
        EXPECT_EQ(r->roaming.wanderRadius, 120.0f);
        EXPECT_EQ(Tasks(r), 2);
        EXPECT_STREQ(r->actor->identifier, "rat");
        ASSERT_NE(r->material, nullptr);
        EXPECT_STREQ(r->material->identifier, "grayMaterial");
        EXPECT_EQ(r->material->colour, 50u);
        delete r;
        EXPECT_EQ(VxMaterialFind("grayMaterial"), nullptr);
        EXPECT_EQ(Tasks(r), 0);
    }
}

// The home at (0, 0.5, -30) with no wander radius, the player at
// (40, 0.5, 0): the distance the motion model measured tells where the rat
// steered (its home 30 away, the player 40 away, the point away from the
// player 40 away the other side).
TEST_F(RatTest, AwarenessUpToOneWandersAboveChases)
{
    struct Case {
        float awareness;
        std::int32_t spareWord;
        float distance;
        float offsetX;
    } const cases[] = {
        {0.0f, 0, 30.0f, 0.0f}, {0.5f, 0, 30.0f, 0.0f},    {1.0f, 0, 30.0f, 0.0f},    {1.0001f, 0, 40.0f, 1.0f},
        {5.0f, 0, 40.0f, 1.0f}, {0.0f, 101, 40.0f, -1.0f}, {5.0f, 101, 40.0f, -1.0f}, {5.0f, 100, 40.0f, 1.0f},
    };
    *posOfHero->position = KrVector3(40, 0.5f, 0);
    Frame() = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.awareness << " until " << c.spareWord);
        Rat r;
        r.position = KrVector3(0, 0.5f, 0);
        r.roaming.wanderCentre = KrVector3(0, 0.5f, -30);
        r.roaming.wanderRadius = 0.0f;
        r.awareness = c.awareness;
        r.spareWord = c.spareWord;
        r.Think();
        EXPECT_FLOAT_EQ(r.motion.distance, c.distance);
        EXPECT_FLOAT_EQ(r.motion.offset.x, c.offsetX);
        EXPECT_EQ(r.deathState, 0);
    }
}

// Die(1, 0, 0) is the start of dying; the rat still steers in that pass.
TEST_F(RatTest, ARatWithNoHealthDiesAndStillRunsItsPass)
{
    *posOfHero->position = KrVector3(40, 0.5f, 0);
    Rat r;
    r.position = KrVector3(0, 0.5f, 0);
    r.GotoHealth(0);
    ASSERT_EQ(r.Health(), 0);
    r.awareness = 2.0f;
    r.motion.distance = -1.0f;
    r.Think();
    EXPECT_EQ(r.deathState, 1);
    EXPECT_EQ(r.deathDelay, 0);
    EXPECT_FLOAT_EQ(r.motion.distance, 40.0f);
    // Already dying: the state is kept.
    r.deathState = 3;
    r.Think();
    EXPECT_EQ(r.deathState, 3);
}

// "bluerat" in any case makes a Rat on the rat list from the position
// alone, started and with its model task; "rat" stays a QVRat's.
TEST_F(RatTest, TheCreatureManagerMakesARatFromBlueratRecords)
{
    for (const char* name : {"bluerat", "BlueRat", "blueratty"}) {
        SCOPED_TRACE(name);
        CreatureManager m;
        m.SpawnCreature(name, "squeak", 1, 2, 3, "anim", "creatures\\dog", "", "2");
        ASSERT_EQ(m.count[CreatureManager::RatList], 1);
        EXPECT_EQ(m.count[CreatureManager::QVRatList], 0);
        EXPECT_EQ(m.count[CreatureManager::BirdList], 0);
        auto* r = dynamic_cast<Rat*>(m.creatures[CreatureManager::RatList].GetHead()->GetItem());
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->position, KrVector3(1.0f, 2.5f, 3.0f));
        EXPECT_EQ(Tasks(r), 2);
        ASSERT_NE(r->actor, nullptr);
        EXPECT_STREQ(r->actor->identifier, "rat");
    }
    CreatureManager m;
    m.SpawnCreature("rat", "squeak", 1, 2, 3, "", "", "", "");
    EXPECT_EQ(m.count[CreatureManager::RatList], 0);
}

}  // namespace
