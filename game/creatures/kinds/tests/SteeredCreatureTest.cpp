// What every steered kind starts with: one row per kind of the values the
// constructors set (the flyers' and walkers' defaults, then each kind's
// own), and the parts every steered creature is built of (values only one
// kind has are checked beside that kind's other tests); the wall rule and
// the millisecond stamps of the wall timer; the node animation carried by
// the creature.
#include "game/creatures/kinds/SteeredCreature.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "game/creatures/kinds/GuardPath.h"
#include "game/creatures/kinds/GuardPatrol.h"
#include "game/creatures/kinds/GuardPost.h"
#include "game/creatures/kinds/QVBat.h"
#include "game/creatures/kinds/QVDog.h"
#include "game/creatures/kinds/QVFlyer.h"
#include "game/creatures/kinds/QVMac.h"
#include "game/creatures/kinds/QVPigeon.h"
#include "game/creatures/kinds/QVRat.h"
#include "game/creatures/kinds/QVRobotTV.h"
#include "game/creatures/kinds/QVWalker.h"
#include "game/creatures/tests/CreatureTestSupport.h"
#include "game/world/anim/QV3DAnim.h"
#include "game/world/anim/tests/AnimTestSupport.h"

namespace {

using creaturetest::CreatureWorld;

struct Values {
    float nonvisualDist;
    float visualDist;
    std::int32_t maxHealth;
    float collisionHeight;
    float nearDist;
    float topSpeed;
    float maxTurn;
    float activationDistance;
    std::int32_t damage;
    std::int32_t hitpercent;
    float homeRadius;
};

// A new creature of the kind: its values, with what every steered
// creature starts with checked on the way.
template <class Kind>
Values ValuesOf()
{
    Kind k;
    EXPECT_EQ(k.GetGameObjID(), 12);
    EXPECT_EQ(k.separation.frontAngle, 180.0f);
    EXPECT_EQ(k.awareness, 0.01f);
    EXPECT_EQ(k.flags, 0u);
    EXPECT_EQ(k.lastBiteTime, 0);
    EXPECT_EQ(k.vehicle.steerTask.mode, 4);
    EXPECT_EQ(k.modelActor, nullptr);
    EXPECT_EQ(k.anim3D, nullptr);
    EXPECT_EQ(k.vtaSet, nullptr);
    EXPECT_EQ(k.pathFollow.path, nullptr);
    EXPECT_NE(k.mediaLoader, nullptr);
    EXPECT_EQ(k.critter.vehicle, &k.vehicle);
    EXPECT_EQ(k.seek.motion, &k.critter);
    EXPECT_EQ(k.wander.motion, &k.critter);
    return {k.nonvisualDist,    k.visualDist,      k.maxHealth,          k.collisionHeight, k.separation.nearDist,
            k.vehicle.topSpeed, k.vehicle.maxTurn, k.activationDistance, k.damage,          k.hitpercent,
            k.homeRadius};
}

struct Row {
    const char* kind;
    Values (*make)();
    Values want;
};

// clang-format off
const Row Rows[] = {
//   kind           made by                   nonvis  vis    health  height  near  speed  turn  activ.  dmg  hit%  home
    {"QVFlyer",     &ValuesOf<QVFlyer>,     {9.0f,  12.0f,   30,  1.0f,  3.0f, 1.1f, 1.4f, 260.0f, 1, 100,   0.0f}},
    {"QVWalker",    &ValuesOf<QVWalker>,    {50.0f, 40.0f,   30,  1.0f,  3.0f, 0.4f, 2.0f, 260.0f, 1, 100,   0.0f}},
    {"QVBat",       &ValuesOf<QVBat>,       {50.0f, 40.0f,   30,  0.8f,  6.0f, 0.5f, 0.8f, 260.0f, 2,  15,   0.0f}},
    {"QVPigeon",    &ValuesOf<QVPigeon>,    {9.0f,  12.0f,   30,  0.5f,  3.0f, 0.7f, 2.2f, 180.0f, 1, 100,   0.0f}},
    {"QVRobotTV",   &ValuesOf<QVRobotTV>,   {9.0f,  12.0f,   30,  2.5f,  3.0f, 1.1f, 1.4f, 260.0f, 1, 100,   0.0f}},
    {"QVMac",       &ValuesOf<QVMac>,       {90.0f, 0.01f,   30,  3.0f,  3.0f, 0.7f, 2.0f, 260.0f, 1, 100,   0.0f}},
    {"QVRat",       &ValuesOf<QVRat>,       {50.0f, 40.0f,   30,  0.9f,  4.0f, 0.4f, 2.0f, 180.0f, 5,  25,   0.0f}},
    {"QVDog",       &ValuesOf<QVDog>,       {50.0f, 40.0f,   30,  1.7f,  4.0f, 0.5f, 2.0f, 180.0f, 8,  40,   0.0f}},
    {"GuardPath",   &ValuesOf<GuardPath>,   {64.0f, 48.0f,   60,  1.6f,  6.0f, 0.4f, 1.4f, 180.0f, 1, 100,   0.0f}},
    {"GuardPatrol", &ValuesOf<GuardPatrol>, {4.0f,  3.0f,    60,  5.6f,  4.0f, 1.0f, 1.4f, 180.0f, 1, 100, 120.0f}},
    {"GuardPost",   &ValuesOf<GuardPost>,   {60.0f, 45.0f,   60,  5.6f,  6.0f, 0.8f, 2.1f, 180.0f, 1, 100,   5.0f}},
};
// clang-format on

class SteeredCreatureTest : public CreatureWorld {};

TEST_F(SteeredCreatureTest, EachKindsConstructorTakesItsRowsValues)
{
    for (const Row& row : Rows) {
        SCOPED_TRACE(row.kind);
        const Values got = row.make();
        EXPECT_EQ(got.nonvisualDist, row.want.nonvisualDist);
        EXPECT_EQ(got.visualDist, row.want.visualDist);
        EXPECT_EQ(got.maxHealth, row.want.maxHealth);
        EXPECT_EQ(got.collisionHeight, row.want.collisionHeight);
        EXPECT_EQ(got.nearDist, row.want.nearDist);
        EXPECT_EQ(got.topSpeed, row.want.topSpeed);
        EXPECT_EQ(got.maxTurn, row.want.maxTurn);
        EXPECT_EQ(got.activationDistance, row.want.activationDistance);
        EXPECT_EQ(got.damage, row.want.damage);
        EXPECT_EQ(got.hitpercent, row.want.hitpercent);
        EXPECT_EQ(got.homeRadius, row.want.homeRadius);
    }
}

TEST(SteeredCreature, AWallIsMoreSideThanUp)
{
    struct Case {
        KrVector3 normal;
        bool wall;
    } const cases[] = {
        {{0, 1, 0}, false},         {{1, 0, 0}, true},        {{0, 0, 1}, true},
        {{0.25f, 1, 0.25f}, false}, {{0.3f, 1, 0.25f}, true}, {{0.2f, -0.9f, 0.2f}, false},
        {{0, 0, 0}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QVWalker::IsWallNormal(c.normal), c.wall) << c.normal.x << " " << c.normal.y << " " << c.normal.z;
}

TEST(SteeredCreature, TheMillisecondsBetweenTwoStamps)
{
    EXPECT_EQ(QVWalker::MillisecondsSince({10, 900}, {11, 100}), 200);
    EXPECT_EQ(QVWalker::MillisecondsSince({10, 100}, {10, 100}), 0);
    EXPECT_EQ(QVWalker::MillisecondsSince({0, 0}, {3000000, 5}), 2147483647);
}

// A creature's node animation plays in the creature's own frame: each
// node's frame matrix is post-multiplied by the creature's rotation and
// moved by its position.
class CreatureNodeAnimation : public animtest::AnimWorld {};

TEST_F(CreatureNodeAnimation, TheNodesAreCarriedByTheCreaturesPose)
{
    // The creature's own files made its tail.
    PartsMadeBy(ActorMaker::Creature);
    vx_actor* tail = Part("tail");
    Write("tail.3da", "framecount 2\nnodecount 1\n" + animtest::Transform("tail", animtest::Translation(1, 0, 0)) +
                          "frame 1\n" + animtest::Transform("tail", animtest::Translation(2, 0, 0)));
    QV3DAnim anim("tail.3da", &tail, 1);
    // A quarter turn about y takes x to -z.
    const KrRotation quarter(0.0f, 0.70710677f, 0.0f, 0.70710677f);
    QVWalker::StepNodeAnimation(anim, quarter, KrVector3(10, 5, 0));
    ASSERT_EQ(anim.currentFrame, 1);
    const vx_matrix34& m = tail->t.t.mat;
    const float expected[4][3] = {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}, {10, 5, -2}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(m.m[r][c], expected[r][c], 1e-6f) << r << " " << c;
    // The next frame starts again from the file's matrix.
    QVWalker::StepNodeAnimation(anim, KrRotation(0, 0, 0, 1), KrVector3(0, 0, 0));
    EXPECT_TRUE(animtest::Same(tail->t.t.mat, animtest::Translation(1, 0, 0)));
}

}  // namespace
