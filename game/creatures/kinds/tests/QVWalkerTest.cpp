// The walkers' base: its defaults, the demo's dog model loaded as a
// walker's, the animation options, the name, the paused flag, the wall
// timer, a creature without a body, the bite, the set-up values and the
// spare word.
#include "game/creatures/kinds/QVWalker.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <type_traits>

#include "engine/datafile/VxModelDatafile.h"
#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxModel.h"
#include "framework/steer/KrPath.h"
#include "game/base/tests/MapFileTestSupport.h"
#include "game/creatures/tests/CreatureTestSupport.h"
#include "game/world/anim/QV3DAnim.h"
#include "game/world/anim/VtaSet.h"
#include "game/world/collision/QV3DCollMover.h"
#include "platform/CRuntime.h"

namespace fs = std::filesystem;

namespace {

using creaturetest::CreatureWorld;

// The bite keeps the time as wide as the runtime gives it.
static_assert(std::is_same_v<decltype(QVWalker::lastBiteTime), std::int64_t>);
static_assert(sizeof(QVWalker::lastBiteTime) == sizeof(crt::time()));

class QVWalkerTest : public CreatureWorld {
protected:
    void TearDown() override
    {
        if (!oldDir_.empty()) fs::current_path(oldDir_);
        if (ownActor_ != nullptr) VxActorFree(ownActor_);
        CreatureWorld::TearDown();
    }
    // Works in the demo's data folder, as the game does.
    void InDemoData()
    {
        oldDir_ = fs::current_path();
        fs::current_path(fs::path(QEL_BINARY_DIR) / "demo-root" / "data");
    }
    // A model actor of the test's own for the walker.
    vx_actor* GiveActor(QVWalker& walker)
    {
        ownActor_ = VxActorAllocate(VX_ACTOR_NONE, nullptr);
        walker.modelActor = ownActor_;
        return ownActor_;
    }
    fs::path oldDir_;
    vx_actor* ownActor_ = nullptr;
};

// The demo's dog ("creatures\dog", no animation) under
// "/Globals/Creatures", placed at its start.
TEST_F(QVWalkerTest, TheDemosDogLoadsAsAWalkersModel)
{
    InDemoData();
    QVWalker dog;
    dog.LoadModel("creatures\\dog", "null", "creatures\\rat", "..\\media\\creatures\\rat.3da", "rex");
    ASSERT_NE(dog.modelActor, nullptr);
    EXPECT_STREQ(dog.modelActor->identifier, "dog_model");
    EXPECT_EQ(dog.modelActor->parent, Creatures());
    ASSERT_NE(dog.modelActor->model, nullptr);
    EXPECT_EQ(dog.modelActor->model->nfaces, 120);
    EXPECT_EQ(dog.anim3D, nullptr);
    EXPECT_EQ(dog.vtaSet, nullptr);
    EXPECT_STREQ(dog.name, "rex");
    EXPECT_EQ(dog.homeRadius, 0.0f);

    KrPath path;
    dog.Place(4.0f, 0.0f, -6.0f, &path);
    EXPECT_EQ(dog.pathFollow.path, &path);
    EXPECT_EQ(dog.position, KrVector3(4.0f, 1.0f, -6.0f));
    EXPECT_EQ(dog.vehicle.turnLimitsComputed, 1);
    EXPECT_EQ(Tasks(&dog), 1);
    dog.ScheduleMoveModel();
    EXPECT_EQ(Tasks(&dog), 2);
    QVWalker::MoveModel(&dog);
    EXPECT_EQ(dog.modelActor->t.t.mat.m[3][0], 4.0f);
    EXPECT_EQ(dog.modelActor->t.t.mat.m[3][1], 1.0f);
    EXPECT_EQ(dog.modelActor->t.t.mat.m[3][2], -6.0f);
}

// "null" in any case loads no animation; an empty option with a model
// loads the model's .3da; a path ending "vtl" in any case makes a clip
// set; no model and no option takes the default animation.
TEST_F(QVWalkerTest, TheAnimationOptionChoosesTheAnimation)
{
    struct Case {
        const char* model;
        const char* animation;
        const char* defaultAnimation;
        bool anim3D;
        bool vtaSet;
    } const cases[] = {
        {"creatures\\dog", "null", "x.3da", false, false},
        {"creatures\\dog", "NuLL", "x.3da", false, false},
        {"creatures\\dog", "", "null", true, false},
        {"creatures\\dog", "guard.vtl", "x.3da", false, true},
        {"creatures\\dog", "GUARD.VTL", "null", false, true},
        {"", "", "NULL", false, false},
        {"", "", "..\\media\\a.3da", true, false},
    };
    InDemoData();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.model) + " / " + c.animation);
        QVWalker w;
        w.LoadModel(c.model, c.animation, "creatures\\dog", c.defaultAnimation, "w");
        EXPECT_EQ(w.anim3D != nullptr, c.anim3D);
        EXPECT_EQ(w.vtaSet != nullptr, c.vtaSet);
        EXPECT_NE(w.modelActor, nullptr);
    }
}

// A clip list animates the walker's own model actor ("dog_model", its
// clips' models named after it): each pass the clip steps first and the
// actor is then placed at the creature's pose. The walker goes without
// touching what its loader has freed.
TEST_F(QVWalkerTest, AClipListAnimatesTheModelActorAndGoesWithTheWalker)
{
    maptest::ScratchFolder root;
    fs::create_directories(fs::path(root.path()) / "data");
    fs::create_directories(fs::path(root.path()) / "media" / "creatures");
    const fs::path demo = fs::path(QEL_BINARY_DIR) / "demo-root" / "media" / "creatures";
    for (const char* ext : {".act", ".dat", ".mat", ".pix"})
        fs::copy_file(demo / (std::string("dog") + ext),
                      fs::path(root.path()) / "media" / "creatures" / (std::string("dog") + ext));
    vx_model* clips[2] = {VxModelAllocate("dog_model_frm0001", 3, 1), VxModelAllocate("dog_model_frm0002", 3, 1)};
    for (vx_model* m : clips) {
        m->vertices[1].p.v[0] = 1.0f;
        m->vertices[2].p.v[2] = 1.0f;
        m->faces[0].vertices[1] = 1;
        m->faces[0].vertices[2] = 2;
    }
    ASSERT_EQ(VxModelSaveMany((root.path() + "/media/walk.mod").c_str(), clips, 2), 2u);
    for (vx_model* m : clips)
        VxModelFree(m);
    root.write("media/walk.vtl", "..\\media\\walk.mod null null null null null null null null null\n");
    oldDir_ = fs::current_path();
    fs::current_path(fs::path(root.path()) / "data");

    auto* walker = new QVWalker;
    walker->LoadModel("creatures\\dog", "walk.vtl", "", "", "rex");
    ASSERT_NE(walker->vtaSet, nullptr);
    ASSERT_NE(walker->modelActor, nullptr);
    EXPECT_EQ(walker->vtaSet->actor, walker->modelActor);
    walker->position = KrVector3(4, 0, 2);
    walker->orientation = KrRotation(0.0f, 0.70710677f, 0.0f, 0.70710677f);
    QVWalker::MoveModel(walker);
    EXPECT_EQ(walker->vtaSet->currentFrame, 1);
    ASSERT_NE(walker->modelActor->model, nullptr);
    EXPECT_STREQ(walker->modelActor->model->identifier, "dog_model_frm0002");
    EXPECT_EQ(walker->modelActor->t.t.mat.m[3][0], 4.0f);
    EXPECT_EQ(walker->modelActor->t.t.mat.m[3][2], 2.0f);
    EXPECT_NEAR(walker->modelActor->t.t.mat.m[2][0], 1.0f, 1e-6f);
    delete walker;
}

// BEAST -I gives up to 127 characters; the name keeps the first 23.
TEST_F(QVWalkerTest, ALongIdentifierIsCutToTheName)
{
    const std::string identifier(127, 'k');
    QVWalker w;
    w.LoadModel("", "null", "creatures\\none", "null", (std::string("abcdefghijklmnopqrstuvw") + identifier).c_str());
    EXPECT_STREQ(w.name, "abcdefghijklmnopqrstuvw");
    QVWalker v;
    v.LoadModel("", "null", "creatures\\none", "null", "exactly_twenty_three_ch");
    EXPECT_STREQ(v.name, "exactly_twenty_three_ch");
}

// While paused, the model task changes nothing: the model stays where it
// was and the wall timer stands.
TEST_F(QVWalkerTest, APausedWalkerStaysFrozen)
{
    QVWalker w;
    vx_actor* actor = GiveActor(w);
    w.position = KrVector3(1, 2, 3);
    QVWalker::MoveModel(&w);
    const vx_matrix34 before = actor->t.t.mat;
    const std::int32_t timer = w.msSinceWallHit;
    w.flags |= QVWalker::PausedFlag;
    w.position = KrVector3(7, 8, 9);
    w.orientation = KrRotation(0.0f, 0.70710677f, 0.0f, 0.70710677f);
    platform::headless::AdvanceClock(500);
    QVWalker::MoveModel(&w);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(actor->t.t.mat.m[r][c], before.m[r][c]);
    EXPECT_EQ(w.msSinceWallHit, timer);

    w.flags &= ~QVWalker::PausedFlag;
    QVWalker::MoveModel(&w);
    EXPECT_EQ(actor->t.t.mat.m[3][0], 7.0f);
    EXPECT_NE(w.msSinceWallHit, timer);
}

// A contact more wall than floor (2 (|nx| + |nz|) > |ny|) restarts the
// timer at 0; a floor, or no contact, leaves it counting the milliseconds
// since the last wall.
TEST_F(QVWalkerTest, AWallContactResetsTheWallTimerAndAFloorKeepsIt)
{
    struct Case {
        KrVector3 normal;
        bool collided;
        bool resets;
    } const cases[] = {
        {{0, 1, 0}, true, false},          {{1, 0, 0}, true, true},          {{0, 0, -1}, true, true},
        {{0.2f, 0.9f, 0.2f}, true, false}, {{0.3f, 0.9f, 0.2f}, true, true}, {{0, -1, 0}, true, false},
        {{1, 0, 0}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.normal.x << " " << c.normal.y << " " << c.normal.z);
        QVWalker w;
        ASSERT_NE(w.collisionBody, nullptr);
        // A wall 300 ms ago.
        w.collisionBody->collided = true;
        w.collisionBody->contactNormal = KrVector3(1, 0, 0);
        QVWalker::MoveModel(&w);
        ASSERT_EQ(w.msSinceWallHit, 0);
        w.collisionBody->collided = false;
        platform::headless::AdvanceClock(300);
        QVWalker::MoveModel(&w);
        ASSERT_EQ(w.msSinceWallHit, 300);

        platform::headless::AdvanceClock(1250);
        w.collisionBody->collided = c.collided;
        w.collisionBody->contactNormal = c.normal;
        QVWalker::MoveModel(&w);
        EXPECT_EQ(w.msSinceWallHit, c.resets ? 0 : 1550);
    }
}

// Stop deletes the body; the model task goes on without it.
TEST_F(QVWalkerTest, AStoppedWalkerMovesItsModelWithoutABody)
{
    QVWalker w;
    vx_actor* actor = GiveActor(w);
    const int movers = engine_->MoverCount();
    w.Stop();
    EXPECT_EQ(w.collisionBody, nullptr);
    EXPECT_EQ(engine_->MoverCount(), movers - 1);
    w.position = KrVector3(3, 0, 0);
    platform::headless::AdvanceClock(40);
    QVWalker::MoveModel(&w);
    EXPECT_EQ(actor->t.t.mat.m[3][0], 3.0f);
    EXPECT_GT(w.msSinceWallHit, 0);
    engine_->RunPass();
}

// The bite keeps the time of the runtime's clock and draws rand() % 100:
// the runtime's generator from seed 1 gives 41, then 18467.
TEST_F(QVWalkerTest, ABiteHurtsWhenTheDrawIsBelowTheHitPercent)
{
    hero_->lifeStatus = enHERO_ALIVE;
    struct Case {
        std::int32_t hitpercent;
        std::int32_t damage;
        bool hurts;
        int health;
    } const cases[] = {
        {42, 7, true, 93},
        {41, 7, false, 100},
        {100, 3, true, 97},
        {0, 3, false, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hitpercent);
        hero_->GotoHealth(100);
        QVWalker w;
        w.hitpercent = c.hitpercent;
        w.damage = c.damage;
        crt::srand(1);
        EXPECT_EQ(w.Bite(), c.hurts);
        EXPECT_EQ(hero_->Health(), c.health);
        EXPECT_EQ(w.lastBiteTime, crt::time());
    }
    // The second draw of seed 1 is 18467: 67.
    QVWalker w;
    w.hitpercent = 67;
    crt::srand(1);
    hero_->GotoHealth(100);
    EXPECT_TRUE(w.Bite());
    EXPECT_FALSE(w.Bite());
    EXPECT_EQ(hero_->Health(), 99);
}

TEST_F(QVWalkerTest, TheSetUpValuesAndTheWanderHome)
{
    QVWalker w;
    w.ApplySetupValues(0.0f, 0.0f);
    EXPECT_EQ(w.separation.nearDist, 3.0f);
    EXPECT_EQ(w.collisionHeight, 1.0f);
    w.ApplySetupValues(6.5f, 2.5f);
    EXPECT_EQ(w.separation.nearDist, 6.5f);
    EXPECT_EQ(w.collisionHeight, 2.5f);
    w.position = KrVector3(5, 6, 7);
    w.SetWanderHome(QVWalker::HomeRadius);
    EXPECT_EQ(w.homeRadius, 120.0f);
    EXPECT_EQ(w.wander.wanderRadius, 120.0f);
    EXPECT_EQ(w.wander.wanderCentre, KrVector3(5, 6, 7));
}

// A walker's spare word is the creature's own (the flee-until frame the
// kinds read): one word, whichever class it is reached through.
TEST_F(QVWalkerTest, TheSpareWordIsTheCreaturesOwn)
{
    QVWalker w;
    EXPECT_EQ(w.spareWord, 0);
    static_cast<QVCreature&>(w).spareWord = 120;
    EXPECT_EQ(w.spareWord, 120);
    w.spareWord = 7;
    EXPECT_EQ(static_cast<const QVCreature&>(w).spareWord, 7);
}

}  // namespace
