// The flyers' base: its defaults, the home radius of its model load, the
// cone test, the shot along the model's look vector, a paused flyer, and
// the clip actor placed before its clip steps.
#include "game/creatures/kinds/QVFlyer.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/objdb/VxActor.h"
#include "game/creatures/kinds/QVProjectile.h"
#include "game/creatures/tests/CreatureTestSupport.h"

namespace {

using creaturetest::CreatureWorld;

// A quarter turn about y: the model's -z axis (its look vector) then
// points along -x.
const KrRotation QuarterTurn(0.0f, 0.70710677f, 0.0f, 0.70710677f);

class QVFlyerTest : public CreatureWorld {};

TEST_F(QVFlyerTest, LoadingTheModelGivesAFlyerItsHomeRadiusAndName)
{
    QVFlyer f;
    f.LoadModel("", "null", "creatures\\none", "null", "tv");
    EXPECT_EQ(f.homeRadius, 120.0f);
    EXPECT_STREQ(f.name, "tv");
}

// The angle of the target off the vehicle's -z axis, atan2(-x, -z) of its
// offset in the vehicle's frame, against the cone's half angle.
TEST_F(QVFlyerTest, IsOutsideConeMeasuresTheTargetOffTheMinusZAxis)
{
    struct Case {
        KrVector3 target;
        float angle;
        bool outside;
    } const cases[] = {
        {{0, 0, -10}, 0.05f, false}, {{0.4f, 0, -10}, 0.05f, false}, {{0.6f, 0, -10}, 0.05f, true},
        {{0, 0, 10}, 3.0f, true},    {{-10, 0, 0}, 1.5f, true},      {{-10, 0, 0}, 1.6f, false},
        {{0, 5, -10}, 0.05f, false},
    };
    QVFlyer f;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.target.x << " " << c.target.z << " " << c.angle);
        EXPECT_EQ(f.IsOutsideCone(c.target, c.angle), c.outside);
    }
    // Turned a quarter about y, the flyer's -z axis is world -x.
    f.orientation = QuarterTurn;
    EXPECT_FALSE(f.IsOutsideCone({-10, 0, 0}, 0.05f));
    EXPECT_TRUE(f.IsOutsideCone({0, 0, -10}, 0.05f));
}

// The model's transform in look-up form gives the look vector (the -z
// row negated); the bullet flies along it times -5 from the creature,
// with the creature's orientation and up.
TEST_F(QVFlyerTest, FireShootsABulletAlongTheLookVectorTimesMinusFive)
{
    QVFlyer f;
    vx_actor* actor = VxActorAllocate(VX_ACTOR_NONE, nullptr);
    f.modelActor = actor;
    f.position = KrVector3(2, 3, 4);
    f.orientation = QuarterTurn;
    QVFlyer::MoveModel(&f);
    const int before = QVProjectile::LiveCount();
    f.Fire();
    ASSERT_EQ(QVProjectile::LiveCount(), before + 1);
    Bullet* b = nullptr;
    for (KrSchedItem* i = krTheActorPhase->next; i; i = i->next)
        if (i->tag != &f && i->tag != hero_) b = static_cast<Bullet*>(i->tag);
    ASSERT_NE(b, nullptr);
    EXPECT_NEAR(b->launch.x, 5.0f, 1e-5f);
    EXPECT_NEAR(b->launch.y, 0.0f, 1e-5f);
    EXPECT_NEAR(b->launch.z, 0.0f, 1e-5f);
    EXPECT_EQ(b->vehicle.velocity, b->launch);
    EXPECT_EQ(b->position, KrVector3(2.0f, 3.05f, 4.0f));
    EXPECT_EQ(b->orientation.x, QuarterTurn.x);
    EXPECT_EQ(b->orientation.y, QuarterTurn.y);
    EXPECT_EQ(b->up, f.up);
    EXPECT_EQ(Tasks(b), 2);
    f.modelActor = nullptr;
    VxActorFree(actor);
    // Without a model the creature's own pose gives the same shot.
    f.Fire();
    EXPECT_EQ(QVProjectile::LiveCount(), before + 2);
}

TEST_F(QVFlyerTest, APausedFlyerStaysFrozen)
{
    QVFlyer f;
    vx_actor* actor = VxActorAllocate(VX_ACTOR_NONE, nullptr);
    f.modelActor = actor;
    f.position = KrVector3(1, 1, 1);
    QVFlyer::MoveModel(&f);
    f.flags = QVFlyer::PausedFlag;
    f.position = KrVector3(9, 9, 9);
    f.orientation = QuarterTurn;
    QVFlyer::MoveModel(&f);
    EXPECT_EQ(actor->t.t.mat.m[3][0], 1.0f);
    EXPECT_EQ(actor->t.t.mat.m[0][0], 1.0f);
    f.flags = 0;
    QVFlyer::MoveModel(&f);
    EXPECT_EQ(actor->t.t.mat.m[3][0], 9.0f);
    EXPECT_NEAR(actor->t.t.mat.m[2][0], 1.0f, 1e-6f);
    f.modelActor = nullptr;
    VxActorFree(actor);
}

}  // namespace
