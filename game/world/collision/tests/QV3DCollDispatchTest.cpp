// The collision engine: its registries, the order of its pass, the level
// reset and the bodies' registration.
#include "game/world/collision/QV3DCollDispatch.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "framework/KrSched.h"
#include "framework/KrTitle.h"
#include "game/base/PlayerPlace.h"
#include "game/base/QVCallJournal.h"
#include "game/world/collision/tests/CollisionTestSupport.h"

namespace {

using colltest::Being;
using colltest::CollisionWorld;

QV3DCollDevice* FakeDevice(int n) { return reinterpret_cast<QV3DCollDevice*>(static_cast<std::uintptr_t>(0x2000 + n)); }

TEST(QV3DCollDispatchTest, KeepsMoversUntilReset)
{
    QVCallJournal::Clear();
    KrVector3 position{1, 2, 3};
    KrRotation orientation{0, 0, 0, 1};
    QV3DCollMover body(&position, nullptr, &orientation, 1.6f, nullptr);
    {
        QV3DCollDispatch dispatch;
        dispatch.AddMover(&body);
        dispatch.AddMover(nullptr);
        EXPECT_EQ(dispatch.MoverCount(), 1);
        dispatch.Reset();
        EXPECT_EQ(dispatch.MoverCount(), 0);
    }
    EXPECT_EQ(QVCallJournal::Lines(),
              (std::vector<std::string>{"QV3DCollDispatch::QV3DCollDispatch", "QV3DCollDispatch::AddMover",
                                        "QV3DCollDispatch::AddMover (null)", "QV3DCollDispatch::Reset",
                                        "QV3DCollDispatch::~QV3DCollDispatch"}));
}

// The pass is one task of the collision phase, tagged with the engine.
TEST(QV3DCollDispatchTest, RunsItsPassInTheCollisionPhase)
{
    KrSched sched(6, 16);
    sched.createStandardPhases();
    KrTitleEnv title{};
    title.scheduler = &sched;
    theTitle = &title;
    auto tasks = [](KrSchedPhase* phase, const void* tag) {
        int n = 0;
        for (KrSchedItem* i = phase->next; i; i = i->next)
            if (i->tag == tag && i->callback == &QV3DCollDispatch::CollisionPass && i->data == tag) ++n;
        return n;
    };
    auto* engine = new QV3DCollDispatch;
    EXPECT_EQ(tasks(krTheCollisionPhase, engine), 1);
    EXPECT_EQ(tasks(krTheActorPhase, engine), 0);
    delete engine;
    EXPECT_EQ(tasks(krTheCollisionPhase, engine), 0);
    theTitle = nullptr;
}

class DispatchWorld : public CollisionWorld {};

// A body registers itself with the game's engine, starts where its owner
// is with its target one velocity ahead, and has no radius until its
// owner gives it one.
TEST_F(DispatchWorld, ABodyRegistersItselfWithNoRadiusYet)
{
    KrVector3 position{1.0f, 2.0f, 3.0f};
    KrVector3 velocity{0.5f, 0.0f, -1.0f};
    KrRotation orientation{0.0f, 1.0f, 0.0f, 0.0f};
    HobbinsBeing owner(static_cast<GameObjID>(10));
    QV3DCollMover body(&position, &velocity, &orientation, 1.6f, &owner);
    ASSERT_EQ(engine_->MoverCount(), 1);
    EXPECT_EQ(engine_->MoverAt(0), &body);
    EXPECT_EQ(body.GetRadius(), 0.0f);
    EXPECT_EQ(body.extra, 1.6f);
    EXPECT_EQ(body.GetOwner(), &owner);
    EXPECT_FALSE(body.IsPlayers());
    EXPECT_EQ(body.GetPosition(), position);
    EXPECT_EQ(body.raisedPosition, (KrVector3{1.0f, 6.0f, 3.0f}));
    EXPECT_EQ(body.target, (KrVector3{1.5f, 2.0f, 2.0f}));
    EXPECT_EQ(body.raisedTarget, (KrVector3{1.5f, 6.0f, 2.0f}));
    EXPECT_EQ(body.material, enMATERIAL_UNKNOWN);
    EXPECT_EQ(body.standingTerrain, nullptr);
}

// The player's body (its owner's GameObjID is 0) makes its owner's own
// position the player's place while it lives, so that the place follows
// the player; a creature's body does not touch it.
TEST_F(DispatchWorld, ThePlayersBodyIsWhereThePlayersPlaceIsRead)
{
    KrVector3 where{0.0f, 0.0f, 0.0f};
    ASSERT_FALSE(PlayerPlace::Get(where));
    KrVector3 position{1.0f, 2.0f, 3.0f};
    HobbinsBeing player(static_cast<GameObjID>(0));
    {
        QV3DCollMover body(&position, nullptr, nullptr, 0.0f, &player);
        ASSERT_TRUE(body.IsPlayers());
        EXPECT_EQ(PlayerPlace::Tracked(), &position);
        position = KrVector3{4.0f, 5.0f, 6.0f};
        ASSERT_TRUE(PlayerPlace::Get(where));
        EXPECT_EQ(where, (KrVector3{4.0f, 5.0f, 6.0f}));
        {
            KrVector3 rat{9.0f, 0.0f, 0.0f};
            HobbinsBeing creature(static_cast<GameObjID>(10));
            QV3DCollMover other(&rat, nullptr, nullptr, 0.0f, &creature);
        }
        EXPECT_EQ(PlayerPlace::Tracked(), &position);
    }
    EXPECT_FALSE(PlayerPlace::Get(where));
}

// A being destroyed between two resets takes its body out of the engine;
// the next pass does not touch it.
TEST_F(DispatchWorld, ADestroyedBeingLeavesTheEngine)
{
    Being& stays = Make(0, {0.0f, 0.0f, 0.0f});
    auto* goes = new Being(10, {5.0f, 0.0f, 0.0f});
    ASSERT_EQ(engine_->MoverCount(), 2);
    delete goes;
    ASSERT_EQ(engine_->MoverCount(), 1);
    EXPECT_EQ(engine_->MoverAt(0), &stays.body);
    stays.Want({1.0f, 0.0f, 0.0f});
    engine_->RunPass();
    EXPECT_EQ(stays.position.x, 1.0f);
}

// The pass: the animation tick, the carry of the bodies standing on a
// part that runs, the parts' pushes, then each body's resolution in
// registration order, with its standing and collided state cleared first.
TEST_F(DispatchWorld, ThePassRunsItsStepsInOrder)
{
    // A lift rising 1 a frame, a wall closing in along +x, both stepped by
    // the animation tick.
    static std::vector<QV3DAnimPoly*> ticked;
    QV3DAnimPoly* lift = Plate("lift", 0.0f, colltest::Steps(3, colltest::V3(0, 1, 0)), 5.0f);
    QV3DAnimPoly* stoppedLift =
        Plate("still_lift", 0.0f, colltest::Steps(3, colltest::V3(0, 1, 0)), 5.0f, nullptr, 30.0f);
    QV3DAnimPoly* wall =
        Part("wall", colltest::Square(colltest::V3(0, 4, 40), colltest::V3(0, 0, 1), colltest::V3(0, 1, 0), 20.0f),
             {{0, 1, 2}, {2, 1, 3}}, colltest::Steps(3, colltest::V3(1, 0, 0)));
    const std::vector<QV3DAnimPoly*> group{wall};
    engine_->AddLooseParts(&group);
    ticked = {lift, stoppedLift, wall};
    QV3DCollTestServices hooks;
    hooks.tickAnimations = [] {
        for (QV3DAnimPoly* part : ticked)
            part->SetFrame(part->currentFrame + 1);
    };
    QV3DCollDispatch::SetTestServices(&hooks);
    stoppedLift->Stop();

    Being& rider = Make(11, {0.0f, 2.5f, 0.0f});
    Being& still = Make(12, {30.0f, 2.5f, 0.0f});
    Being& beside = Make(13, {2.5f, 2.0f, 40.0f});
    Being& away = Make(14, {-30.0f, 2.5f, 0.0f});
    ASSERT_TRUE(lift->AcceptContact(rider.body, {0.0f, 1.0f, 0.0f}, 0));
    ASSERT_TRUE(stoppedLift->AcceptContact(still.body, {0.0f, 1.0f, 0.0f}, 0));
    rider.body.collided = true;
    away.Want({0.0f, 0.0f, 1.0f});
    engine_->RunPass();

    // Carried after the tick moved the lift; the stopped lift carries
    // nobody.
    EXPECT_EQ(rider.position, (KrVector3{0.0f, 3.5f, 0.0f}));
    EXPECT_EQ(still.position, (KrVector3{30.0f, 2.5f, 0.0f}));
    // Pushed by the wall: its leading point 0.5 from the wall's old place
    // meets it at (0.5 - 0.02) of the reversed motion.
    const float t = (0.5f - 0.02f) / (0.5f - -0.5f);
    EXPECT_EQ(beside.position, (KrVector3{2.5f + 1.0f * ((2.0f - t) / 2.0f), 2.0f, 40.0f}));
    EXPECT_EQ(away.position, (KrVector3{-30.0f, 2.5f, 1.0f}));
    // The resolution starts from nothing stood on: the carry left the
    // rider above the lift.
    EXPECT_EQ(rider.body.standingPoly, nullptr);
    EXPECT_FALSE(rider.body.collided);
}

// A body that does not move still runs through the resolution, so what
// it stood on last pass is recomputed.
TEST_F(DispatchWorld, AStillBodyRecomputesItsContacts)
{
    Floor("floor", 0.0f);
    QV3DCollTerrain* terrain = Terrain();
    Being& b = Make(10, {0.0f, 2.5f, 0.0f});
    b.Want({0.0f, -1.0f, 0.0f});
    engine_->RunPass();
    ASSERT_EQ(b.body.standingTerrain, terrain);
    ASSERT_TRUE(b.body.collided);
    // Landed short of the floor by the sweep's 0.02: standing still there
    // touches nothing.
    EXPECT_NEAR(b.position.y, 2.02f, 1e-5f);
    const KrVector3 landed = b.position;
    b.velocity = {0.0f, 0.0f, 0.0f};
    engine_->RunPass();
    EXPECT_EQ(b.body.standingTerrain, nullptr);
    EXPECT_FALSE(b.body.collided);
    EXPECT_EQ(b.position, landed);
}

// A pass over a body that met nothing leaves its owner's pose exactly as
// the owner wrote it, however the orientation was rounded.
TEST_F(DispatchWorld, AFreeBodyEndsExactlyWhereItsOwnerPutIt)
{
    Being& b = Make(0, {-22.7f, 1.5f, -24.7f});
    const KrRotation turned{0.1f, 0.7f, 0.1f, 0.7f};  // not quite unit length
    b.orientation = turned;
    b.position = {0.1f, 0.3f, -0.7f};
    engine_->RunPass();
    EXPECT_EQ(b.position, (KrVector3{0.1f, 0.3f, -0.7f}));
    EXPECT_EQ(b.orientation, turned);
    engine_->RunPass();
    EXPECT_EQ(b.position, (KrVector3{0.1f, 0.3f, -0.7f}));
    EXPECT_EQ(b.orientation, turned);
}

// The level reset forgets the devices and bodies and deletes the
// terrains; the player's body, added again, collides in the new level.
TEST_F(DispatchWorld, ResetThenReAddKeepsThePlayerColliding)
{
    Floor("floor", 0.0f);
    Terrain();
    engine_->AddDevice(FakeDevice(1));
    Being& player = Make(0, {0.0f, 2.5f, 0.0f});
    Make(10, {9.0f, 2.5f, 0.0f});
    QVCallJournal::Clear();
    engine_->Reset();
    EXPECT_EQ(engine_->MoverCount(), 0);
    EXPECT_EQ(engine_->TerrainCount(), 0);
    EXPECT_EQ(engine_->DeviceCount(), 0);
    engine_->AddMover(&player.body);
    EXPECT_EQ(QVCallJournal::Lines(),
              (std::vector<std::string>{"QV3DCollDispatch::Reset", "QV3DCollDispatch::AddMover"}));

    vx_actor* level = VxActorAllocate(VX_ACTOR_NONE, nullptr);
    VxActorAdd(root_, level);
    Surface("floor2", {colltest::V3(-50, -4, -50), colltest::V3(-50, -4, 50), colltest::V3(50, -4, -50)}, {{0, 1, 2}},
            level);
    QV3DCollTerrain* terrain = Terrain(level);
    ASSERT_EQ(engine_->TerrainCount(), 1);
    player.Want({0.0f, -7.0f, 0.0f});
    engine_->RunPass();
    EXPECT_EQ(player.body.standingTerrain, terrain);
    EXPECT_NEAR(player.position.y, -4.0f + 2.0f + 0.02f, 1e-5f);
}

}  // namespace
