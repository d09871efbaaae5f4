// Dog01: its values; the look's media list (the demo's dog for an empty
// name) loaded under the creatures group; Init's set-up values; the model
// task lifting the dog by 0.9 on a contact more wall than floor, and
// going on without the collision body once the dog has stopped; Think's
// wander and chase; the pursuit of the player in the dog's frame.
#include "game/creatures/kinds/Dog01.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "engine/objdb/VxActor.h"
#include "game/creatures/tests/CreatureTestSupport.h"
#include "game/world/collision/QV3DCollMover.h"

namespace fs = std::filesystem;

namespace {

using creaturetest::CreatureWorld;

class Dog01Test : public CreatureWorld {
protected:
    void TearDown() override
    {
        if (!oldDir_.empty()) fs::current_path(oldDir_);
        CreatureWorld::TearDown();
    }
    // Works in the demo's data folder, as the game does.
    void InDemoData()
    {
        oldDir_ = fs::current_path();
        fs::current_path(fs::path(QEL_BINARY_DIR) / "demo-root" / "data");
    }
    fs::path oldDir_;
};

TEST_F(Dog01Test, TheConstructorTakesTheDogsValues)
{
    Dog01 d;
    EXPECT_EQ(d.GetGameObjID(), 12);
    EXPECT_EQ(d.nonvisualDist, 50.0f);
    EXPECT_EQ(d.visualDist, 40.0f);
    EXPECT_EQ(d.maxHealth, 30);
    EXPECT_EQ(d.collisionHeight, 0.5f);
    EXPECT_EQ(d.vehicle.topSpeed, 0.5f);
    EXPECT_EQ(d.vehicle.maxTurn, 2.0f);
    EXPECT_EQ(d.activationDistance, 180.0f);
    EXPECT_EQ(d.separation.nearDist, 4.0f);
    EXPECT_EQ(d.wanderScale, 120.0f);
    EXPECT_NE(d.mediaLoader, nullptr);
    EXPECT_EQ(d.actor, nullptr);
}

TEST_F(Dog01Test, TheLookIsTheNamesFourMediaFiles)
{
    EXPECT_EQ(Dog01::LookList("creatures\\wolf"),
              "sceneGraph,..\\media\\creatures\\wolf.act,geometry,..\\media\\creatures\\wolf.dat,"
              "materials,..\\media\\creatures\\wolf.mat,textures,..\\media\\creatures\\wolf.pix");
    EXPECT_EQ(Dog01::LookList(""), Dog01::LookList("creatures\\dog"));
    EXPECT_EQ(Dog01::LookList(nullptr), Dog01::LookList("creatures\\dog"));
}

// An empty name loads the demo's dog under the creatures group, at the
// given point; the separation distance and the collision height replace
// the defaults only when not 0.
TEST_F(Dog01Test, InitLoadsTheLookAndTakesTheValuesGiven)
{
    InDemoData();
    struct Case {
        float separate;
        float height;
        float nearDist;
        float collisionHeight;
    } const cases[] = {{0.0f, 0.0f, 4.0f, 0.5f}, {6.0f, 2.0f, 6.0f, 2.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.separate);
        auto* d = new Dog01;
        d->Init(5.0f, 1.0f, -2.0f, 99.0f, "", c.separate, c.height);
        ASSERT_NE(d->actor, nullptr);
        EXPECT_NE(d->actor->model, nullptr);
        vx_actor* top = d->actor;
        while (top->parent != nullptr && top->parent != Creatures())
            top = top->parent;
        EXPECT_EQ(top->parent, Creatures());
        EXPECT_EQ(d->actor->t.t.mat.m[3][0], 5.0f);
        EXPECT_EQ(d->actor->t.t.mat.m[3][1], 1.0f);
        EXPECT_EQ(d->actor->t.t.mat.m[3][2], -2.0f);
        EXPECT_EQ(d->separation.nearDist, c.nearDist);
        EXPECT_EQ(d->collisionHeight, c.collisionHeight);
        EXPECT_EQ(d->position, KrVector3(5.0f, 1.0f + c.collisionHeight, -2.0f));
        EXPECT_EQ(d->roaming.wanderCentre, d->position);
        EXPECT_EQ(d->roaming.wanderRadius, 120.0f);
        EXPECT_NE(d->vehicle.turningRadius, 0.0f);
        EXPECT_EQ(Tasks(d), 2);
        delete d;
        EXPECT_EQ(Tasks(d), 0);
    }
}

// The contact normal of the last resolution: a wall-like one (4 x
// (|x| + |z|) above |y|) lifts the dog by 0.9, a floor-like one (or none)
// does not; the actor then takes the pose.
TEST_F(Dog01Test, AWallLikeContactLiftsTheDog)
{
    struct Case {
        KrVector3 normal;
        bool lifts;
    } const cases[] = {
        {{1, 0, 0}, true},    {{0, 0, -1}, true},        {{0.3f, 1, 0}, true},
        {{0, 1, 0.3f}, true}, {{-0.2f, 1, 0.06f}, true}, {{0.25f, 1, 0}, false},
        {{0, 1, 0}, false},   {{0, 0, 0}, false},        {{0.1f, -1, 0.1f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.normal.x << " " << c.normal.y << " " << c.normal.z);
        Dog01 d;
        vx_actor* actor = VxActorAllocate(VX_ACTOR_MODEL, nullptr);
        d.actor = actor;
        d.position = KrVector3(2, 3, 4);
        ASSERT_NE(d.collisionBody, nullptr);
        d.collisionBody->contactNormal = c.normal;
        Dog01::MoveModel(&d);
        EXPECT_EQ(d.position, KrVector3(2, c.lifts ? 3.9f : 3.0f, 4));
        EXPECT_EQ(actor->t.t.mat.m[3][1], d.position.y);
        d.actor = nullptr;
        VxActorFree(actor);
    }
}

// A dog that dies for good (respawn delay -1) stops: its collision body is
// deleted. Its model task runs on in every pass after that and places the
// actor without reading the body.
TEST_F(Dog01Test, TheModelTaskGoesOnAfterTheDogHasStopped)
{
    InDemoData();
    *posOfHero->position = KrVector3(0, 0, 0);
    auto* d = new Dog01;
    d->Init(3.0f, 0.0f, 0.0f, 0.0f, "", 0.0f, 0.0f);
    d->respawnDelay = -1;
    d->GotoHealth(0);
    for (int pass = 0; pass < 6 && d->collisionBody != nullptr; ++pass)
        Pass();
    ASSERT_EQ(d->collisionBody, nullptr);
    const KrVector3 at = d->position;
    for (int pass = 0; pass < 3; ++pass)
        Pass();
    EXPECT_EQ(d->position, at);
    ASSERT_NE(d->actor, nullptr);
    EXPECT_EQ(d->actor->t.t.mat.m[3][0], at.x);
    EXPECT_EQ(d->actor->t.t.mat.m[3][1], at.y);
    d->Stop();
    Dog01::MoveModel(d);
    delete d;
}

// Alone (no separation to steer by), a dog wanders toward its home at
// awareness up to 1 and chases the player above; with no health it starts
// to die and still steers.
TEST_F(Dog01Test, ThinkWandersOrChasesByAwareness)
{
    struct Case {
        float awareness;
        int health;
        float distance;
    } const cases[] = {{0.0f, 30, 30.0f}, {1.0f, 30, 30.0f}, {1.0001f, 30, 40.0f}, {3.0f, 0, 40.0f}};
    *posOfHero->position = KrVector3(40, 0.5f, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.awareness);
        Dog01 d;
        d.position = KrVector3(0, 0.5f, 0);
        d.roaming.wanderCentre = KrVector3(0, 0.5f, -30);
        d.roaming.wanderRadius = 0.0f;
        d.awareness = c.awareness;
        d.GotoHealth(c.health);
        d.Think();
        EXPECT_FLOAT_EQ(d.motion.distance, c.distance);
        EXPECT_EQ(d.deathState, c.health == 0 ? 1 : 0);
    }
}

// The player straight ahead of an unturned dog (its forward is -z) is
// pursued along the dog's own forward; without a player the vector is
// left alone.
TEST_F(Dog01Test, ThePursuitOfThePlayerIsInTheDogsFrame)
{
    Dog01 d;
    d.position = KrVector3(0, 0, 0);
    d.orientation = KrRotation(0.0f, 0.70710677f, 0.0f, 0.70710677f);  // a quarter turn left
    d.vehicle.maxSpeed = 1.0f;
    *posOfHero->position = KrVector3(-10, 0, 0);
    KrVector3 out(9, 9, 9);
    d.PursueHero(out);
    EXPECT_GT(-out.z, 0.98f) << "forward";
    EXPECT_LT(std::fabs(out.x), 0.02f);
    EXPECT_LT(std::fabs(out.y), 0.02f);

    HobbVehicle* saved = posOfHero;
    posOfHero = nullptr;
    out = KrVector3(9, 9, 9);
    d.PursueHero(out);
    EXPECT_EQ(out, KrVector3(9, 9, 9));
    posOfHero = saved;
}

}  // namespace
