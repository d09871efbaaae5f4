// Projectiles: the bullet's start, its two steps a pass, the hit test on
// the player's whole vertical line, sparing a super person, vanishing on a
// wall, and the level's teardown deleting the bullets still flying.
#include "game/creatures/kinds/QVProjectile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxModel.h"
#include "engine/objdb/VxObjRegistry.h"
#include "game/base/tests/MapFileTestSupport.h"

#include "game/creatures/tests/CreatureTestSupport.h"
#include "game/world/collision/QV3DCollMover.h"
#include "game/world/collision/QV3DCollTerrain.h"
#include "game/world/collision/tests/CollisionTestSupport.h"

namespace {

using creaturetest::CreatureWorld;

class QVProjectileTest : public CreatureWorld {
protected:
    // A bullet at the point flying with the launch vector, started.
    Bullet* Shoot(const KrVector3& at, const KrVector3& launch)
    {
        auto* bullet = new Bullet;
        bullet->position = at;
        bullet->launch = launch;
        bullet->vehicle.velocity = launch;
        bullet->LoadModel(0, "");
        return bullet;
    }
};

TEST_F(QVProjectileTest, ABulletStartsRaisedWithTwoTasksAndTheBulletsValues)
{
    const int before = QVProjectile::LiveCount();
    Bullet* b = Shoot({1, 2, 3}, {0, 0, -5});
    EXPECT_EQ(b->GetGameObjID(), 40);
    EXPECT_EQ(b->vehicle.topSpeed, 5.5f);
    EXPECT_EQ(b->vehicle.maxTurn, 0.05f);
    EXPECT_EQ(b->vehicle.steerTask.mode, 4);
    EXPECT_EQ(b->damage, 5);
    EXPECT_EQ(b->scale, 1.0f);
    EXPECT_EQ(b->position, KrVector3(1.0f, 2.05f, 3.0f));
    EXPECT_EQ(b->startPosition, KrVector3(1.0f, 2.05f, 3.0f));
    ASSERT_NE(b->collisionBody, nullptr);
    EXPECT_EQ(b->collisionBody->GetRadius(), 0.05f);
    EXPECT_EQ(b->collisionBody->GetPosition(), KrVector3(1.0f, 2.05f, 3.0f));
    EXPECT_EQ(Tasks(b), 2);
    EXPECT_EQ(QVProjectile::LiveCount(), before + 1);
    delete b;
    EXPECT_EQ(QVProjectile::LiveCount(), before);
    EXPECT_EQ(Tasks(b), 0);
}

// The vehicle's velocity grows toward the top speed each step; two steps a
// pass move the bullet twice. Out of the player's way it flies on.
TEST_F(QVProjectileTest, ABulletMakesTwoVehicleStepsAPass)
{
    Bullet* b = Shoot({50, 0, 0}, {0, 0, -5});
    Bullet reference;
    reference.position = KrVector3(50, 0.05f, 0);
    reference.launch = KrVector3(0, 0, -5);
    reference.vehicle.velocity = reference.launch;
    HobbVehicle::Update(&reference.vehicle);
    // The bullet's step measures the player before its vehicle step.
    const float measured = reference.position.length();
    HobbVehicle::Update(&reference.vehicle);
    sched_.runPhase(krTheActorPhase);
    ASSERT_EQ(QVProjectile::LiveCount(), 2);
    EXPECT_EQ(b->position, reference.position);
    EXPECT_EQ(b->flightSteps, 2);
    EXPECT_FLOAT_EQ(b->distanceToPlayer, measured);
}

// The player's line is vertical through his position, the bullet's runs
// through its position along the launch vector: whole lines, however far
// apart the two are, and whichever way the bullet flies.
TEST_F(QVProjectileTest, TheHitTestComparesTheWholeLines)
{
    struct Case {
        KrVector3 at;
        KrVector3 launch;
        bool hits;
    } const cases[] = {
        {{0.9f, 0, 1000}, {0, 0, -5}, true},  {{1.1f, 0, 1000}, {0, 0, -5}, false},
        {{0.5f, 40, -500}, {0, 0, 5}, true},  {{0.5f, 0, 1000}, {0, 0, 5}, true},
        {{3, 0, 3}, {-5, 0, -5}, true},       {{3, 0, 4.2f}, {-5, 0, -5}, true},
        {{3, 0, 5}, {-5, 0, -5}, false},      {{0.2f, 30, 0.2f}, {0, -5, 0}, false},
        {{-2000, 7, 0.99f}, {5, 0, 0}, true}, {{-2000, 7, 1.01f}, {5, 0, 0}, false},
    };
    for (const Case& c : cases) {
        Bullet b;
        b.position = c.at;
        b.launch = c.launch;
        SCOPED_TRACE(testing::Message() << c.at.x << " " << c.at.y << " " << c.at.z);
        EXPECT_EQ(b.HitsPlayer(), c.hits);
    }
}

TEST_F(QVProjectileTest, ABulletOnCourseHurtsThePlayerOnItsFirstStepAndGoes)
{
    hero_->lifeStatus = enHERO_ALIVE;
    Shoot({0.5f, 0, 900}, {0, 0, -5});
    ASSERT_EQ(QVProjectile::LiveCount(), 1);
    Pass();
    EXPECT_EQ(hero_->Health(), 95);
    EXPECT_EQ(QVProjectile::LiveCount(), 0);
}

TEST_F(QVProjectileTest, ASuperPersonIsSparedButTheBulletStillGoes)
{
    hero_->lifeStatus = enHERO_ALIVE;
    hero_->BecomeSuperPerson();
    Shoot({0.5f, 0, 900}, {0, 0, -5});
    Pass();
    EXPECT_EQ(hero_->Health(), 100);
    EXPECT_EQ(QVProjectile::LiveCount(), 0);
}

// Deleting every live projectile is the level's teardown: nothing of them
// stays scheduled or registered with the collision engine.
TEST_F(QVProjectileTest, DestroyAllDeletesEveryBulletStillFlying)
{
    const int movers = engine_->MoverCount();
    Bullet* a = Shoot({100, 0, 0}, {0, 0, -5});
    Bullet* b = Shoot({-100, 0, 0}, {0, 0, 5});
    EXPECT_EQ(engine_->MoverCount(), movers + 2);
    for (int i = 0; i < 10; ++i)
        Pass();
    ASSERT_EQ(QVProjectile::LiveCount(), 2);
    QVProjectile::DestroyAll();
    EXPECT_EQ(QVProjectile::LiveCount(), 0);
    EXPECT_EQ(Tasks(a), 0);
    EXPECT_EQ(Tasks(b), 0);
    EXPECT_EQ(engine_->MoverCount(), movers);
    // The passes after run nothing of theirs.
    Pass();
}

TEST_F(QVProjectileTest, ABulletLoadsThePelletsUnlessGivenAModel)
{
    Bullet* b = Shoot({0, 0, 50}, {5, 0, 0});
    // No such media here: the bullet flies without a model.
    EXPECT_EQ(b->modelActor, nullptr);
    delete b;
}

// Bullets of one model share its media: the first bullet to go takes
// only its own actor with it, and the model stays while another bullet
// shows it. The pellets here are the demo's dog.
TEST_F(QVProjectileTest, BulletsOfOneModelKeepItWhileAnyShowsIt)
{
    namespace fs = std::filesystem;
    maptest::ScratchFolder root;
    fs::create_directories(fs::path(root.path()) / "data");
    fs::create_directories(fs::path(root.path()) / "media" / "objects");
    const fs::path demo = fs::path(QEL_BINARY_DIR) / "demo-root" / "media" / "creatures";
    for (const char* ext : {".act", ".dat", ".mat", ".pix"})
        fs::copy_file(demo / (std::string("dog") + ext),
                      fs::path(root.path()) / "media" / "objects" / (std::string("pellets") + ext));
    const fs::path oldDir = fs::current_path();
    fs::current_path(fs::path(root.path()) / "data");
    Bullet* first = Shoot({100, 0, 0}, {0, 0, 5});
    Bullet* second = Shoot({-100, 0, 0}, {0, 0, 5});
    fs::current_path(oldDir);
    ASSERT_NE(first->modelActor, nullptr);
    ASSERT_NE(second->modelActor, nullptr);
    EXPECT_NE(first->modelActor, second->modelActor);
    EXPECT_EQ(first->modelActor->parent, Creatures());
    EXPECT_EQ(second->mediaBase, "..\\media\\objects\\pellets");
    vx_model* model = second->modelActor->model;
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(VxModelFind("dog_model"), model);
    delete first;
    EXPECT_EQ(VxModelFind("dog_model"), model);
    EXPECT_EQ(second->modelActor->model->nfaces, 120);
    Pass();
    delete second;
    EXPECT_EQ(VxModelFind("dog_model"), nullptr);
}

// A wall across the bullet's way: the collision pass stops it there and
// the bullet's next step sees the contact and deletes it, the player
// unhurt.
class QVProjectileWallTest : public colltest::CollisionWorld {
protected:
    void SetUp() override
    {
        CollisionWorld::SetUp();
        kr3dInstallForums();
        krRTGetForum(krRT3dForumId);
        sched_.createStandardPhases();
        title_.scheduler = &sched_;
        theTitle = &title_;
    }
    void TearDown() override
    {
        QVProjectile::DestroyAll();
        theTitle = nullptr;
        krRTDeleteForums();
        for (KrRTForumEntry& entry : krRTForumTable)
            entry.creator = nullptr;
        krRT3dForumViewport = nullptr;
        krMediaTypeCreators[0] = krMediaTypeCreators[1] = nullptr;
        CollisionWorld::TearDown();
    }
    KrSched sched_{6, 64};
    KrTitleEnv title_{};
};

TEST_F(QVProjectileWallTest, ABulletVanishesOnAWall)
{
    // Upright, across x = 10, facing -x.
    Plane("wall", colltest::V3(10, 0, 0), colltest::V3(0, 1, 0), colltest::V3(0, 0, 1), 20.0f);
    Terrain();
    KrVector3 player{0, 0, 100};
    KrRotation facing{0, 0, 0, 1};
    HobbVehicle playerVehicle{&player, &facing, nullptr, 0};
    posOfHero = &playerVehicle;
    auto* b = new Bullet;
    b->position = KrVector3(0, 0, 0);
    b->launch = KrVector3(2, 0, 0);
    b->vehicle.velocity = b->launch;
    b->LoadModel(0, "");
    int passes = 0;
    while (QVProjectile::LiveCount() > 0 && passes < 20) {
        sched_.runPhase(krTheActorPhase);
        if (QVProjectile::LiveCount() > 0) engine_->RunPass();
        ++passes;
    }
    posOfHero = nullptr;
    EXPECT_EQ(QVProjectile::LiveCount(), 0);
    EXPECT_LT(passes, 5);
}

}  // namespace
