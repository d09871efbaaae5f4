// The resolution of one body's motion through terrain and device parts:
// landing, sliding, slopes, ghosts, damage, head room, the nesting limit
// and the part response.
#include "game/world/collision/QV3DCollMoveSphere.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "framework/display/KrDisplayHost.h"
#include "game/world/collision/tests/CollisionTestSupport.h"
#include "game/world/render/QVPortalRenderer.h"

namespace {

using colltest::Being;
using colltest::CollisionWorld;
using colltest::Player;
using colltest::V3;

constexpr int PlayerId = 0;
constexpr int CreatureId = 10;

void ExpectAt(const KrVector3& v, float x, float y, float z, const std::string& what = "")
{
    EXPECT_EQ(v.x, x) << what;
    EXPECT_EQ(v.y, y) << what;
    EXPECT_EQ(v.z, z) << what;
}

vx_vector3 Vx(const KrVector3& v)
{
    vx_vector3 out;
    krVector3ToVx(out, v);
    return out;
}

class MoveSphereTest : public CollisionWorld {};

// A body above a floor: a free step down, then a step that would go
// through the floor brings the body down to the floor, short of it by
// the sweep's 0.02, and lands it; the rest of the motion slides on over
// the floor. A gap smaller than one step of the fall (a body stepping off
// a ladder, gravity's first step 0.2) closes too: the body does not hang
// in the air. Once down it stays put pass after pass with exactly the
// same position, standing on the floor.
TEST_F(MoveSphereTest, ABodyDroppedOntoAFloorLandsOnItAndStays)
{
    const struct {
        const char* name;
        float y;
        KrVector3 step;
        float x;  // where the landing step ends
    } kCases[] = {
        {"a fall of half a unit", 2.5f, {0.0f, -1.0f, 0.0f}, 0.0f},
        {"a gap below one step", 2.148f, {0.0f, -0.2f, 0.0f}, 0.0f},
        {"a fall with a step aside", 2.5f, {1.0f, -1.0f, 0.0f}, 1.0f},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Floor("floor", 0.0f);
        QV3DCollTerrain* terrain = Terrain();
        const float top = c.y + 0.5f;
        Being& b = Make(CreatureId, {0.0f, top, 0.0f});

        b.Want({0.0f, -0.5f, 0.0f});
        engine_->RunPass();
        ExpectAt(b.position, 0.0f, top - 0.5f, 0.0f, "free step");
        EXPECT_FALSE(b.body.collided);
        EXPECT_EQ(b.body.standingTerrain, nullptr);

        b.Want(c.step);
        engine_->RunPass();
        EXPECT_NEAR(b.position.x, c.x, 1e-5f);
        EXPECT_NEAR(b.position.y, 2.02f, 1e-5f) << "landed";
        EXPECT_EQ(b.position.z, 0.0f);
        EXPECT_EQ(b.velocity.y, 0.0f);
        EXPECT_TRUE(b.body.collided);
        EXPECT_EQ(b.body.standingTerrain, terrain);
        const KrVector3 landed = b.position;

        for (int pass = 0; pass < 4; ++pass) {
            b.Want({0.0f, -0.2f, 0.0f});
            engine_->RunPass();
            ExpectAt(b.position, landed.x, landed.y, landed.z, "pass " + std::to_string(pass));
            ExpectAt(b.body.GetPosition(), landed.x, landed.y, landed.z);
            EXPECT_EQ(b.velocity.y, 0.0f);
            EXPECT_TRUE(b.body.collided);
            EXPECT_EQ(b.body.standingTerrain, terrain);
            EXPECT_EQ(b.body.material, enMATERIAL_GROUND);
            EXPECT_EQ(terrain->material, enMATERIAL_GROUND);
            ExpectAt(b.body.contactNormal, 0.0f, 1.0f, 0.0f);
            ASSERT_NE(b.body.contactTerrainActor.Get(), nullptr);
            EXPECT_STREQ(b.body.contactTerrainActor->identifier, "floor");
        }
        // Sideways motion while standing slides freely over the floor.
        b.Want({3.0f, 0.0f, 0.0f});
        engine_->RunPass();
        ExpectAt(b.position, landed.x + 3.0f, landed.y, 0.0f);
        EXPECT_FALSE(b.body.collided);
    }
}

// Walking into a wall at an angle keeps the part of the motion along the
// wall and the velocity loses the part into it.
TEST_F(MoveSphereTest, SlidingAlongAWallKeepsTheParallelPart)
{
    Plane("wall", V3(0, 5, 0), V3(0, 0, 1), V3(0, 1, 0), 40.0f);
    Terrain();
    Being& b = Make(CreatureId, {3.0f, 5.0f, 0.0f});
    b.Want({-2.0f, 0.0f, -2.0f});
    engine_->RunPass();
    ExpectAt(b.position, 3.0f, 5.0f, -2.0f);
    ExpectAt(b.velocity, 0.0f, 0.0f, -2.0f);
    ExpectAt(b.body.contactNormal, 1.0f, 0.0f, 0.0f);
    EXPECT_TRUE(b.body.collided);
    EXPECT_EQ(b.body.standingTerrain, nullptr);
}

// Ground is a surface whose normal is more than 0.3 up (flatter than
// about 72.5 degrees from the vertical), or any ladder.
TEST_F(MoveSphereTest, OnlyFlatEnoughSlopesAndLaddersAreStoodOn)
{
    const struct {
        const char* name;
        float degrees;
        bool standing;
        enMATERIAL_ID material;
    } kCases[] = {
        {"slope", 70.0f, true, enMATERIAL_GROUND},
        {"slope", 75.0f, false, enMATERIAL_GROUND},
        {"slope", 85.0f, false, enMATERIAL_GROUND},
        {"ladder_steep", 75.0f, true, enMATERIAL_LADDER},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.degrees));
        TearDown();
        SetUp();
        const float a = c.degrees * 3.14159265f / 180.0f;
        const vx_vector3 n = V3(std::sin(a), std::cos(a), 0.0f);
        // u down the slope, v = z: v x u = n.
        Plane(c.name, V3(0, 0, 0), V3(std::cos(a), -std::sin(a), 0.0f), V3(0, 0, 1), 60.0f);
        QV3DCollTerrain* terrain = Terrain();
        Being& b = Make(CreatureId, {n.v[0] * 2.5f, n.v[1] * 2.5f, 0.0f});
        b.Want({0.0f, -8.0f, 0.0f});
        engine_->RunPass();
        EXPECT_TRUE(b.body.collided);
        EXPECT_EQ(b.body.material, c.material);
        if (c.standing) {
            EXPECT_EQ(b.body.standingTerrain, terrain);
            EXPECT_EQ(terrain->material, c.material);
            EXPECT_EQ(b.velocity.y, 0.0f);
        } else {
            EXPECT_EQ(b.body.standingTerrain, nullptr);
            EXPECT_EQ(terrain->material, enMATERIAL_UNKNOWN);
            // The fall goes on along the slope.
            EXPECT_LT(b.velocity.y, 0.0f);
            EXPECT_LT(b.position.y, n.v[1] * 2.5f);
        }
    }
}

// A "G" surface never blocks but still gives its material.
TEST_F(MoveSphereTest, GhostSurfacesNeverBlock)
{
    Floor("Gsand", 0.0f);
    Terrain();
    Being& b = Make(PlayerId, {0.0f, 2.5f, 0.0f});
    b.Want({0.0f, -4.0f, 0.0f});
    engine_->RunPass();
    ExpectAt(b.position, 0.0f, -1.5f, 0.0f);
    EXPECT_FALSE(b.body.collided);
    EXPECT_EQ(b.body.material, enMATERIAL_SAND);
    EXPECT_EQ(b.body.previousMaterial, enMATERIAL_UNKNOWN);
    EXPECT_EQ(b.Health(), 100);
}

// Surface and falling damage go to the player when the player's own body
// hits; a creature's body hurts neither the player nor itself.
TEST_F(MoveSphereTest, SurfaceAndFallingDamageReachOnlyThePlayer)
{
    const struct {
        const char* floor;
        int body;
        float fall;
        int playerHealth;
    } kCases[] = {
        {"floor", PlayerId, -1.0f, 100},    {"floorD", PlayerId, -1.0f, 70},    {"floor", PlayerId, -5.0f, 100},
        {"floor", PlayerId, -7.5f, 73},     {"floor", PlayerId, -10.0f, 36},    {"floorD", PlayerId, -10.0f, 6},
        {"floorD", CreatureId, -1.0f, 100}, {"floor", CreatureId, -10.0f, 100},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string(c.floor) + " body " + std::to_string(c.body) + " at " + std::to_string(c.fall));
        TearDown();
        SetUp();
        Floor(c.floor, 0.0f);
        Terrain();
        Being& player = Make(PlayerId, {30.0f, 2.5f, 30.0f});
        Being& faller = c.body == PlayerId ? player : Make(c.body, {0.0f, 2.5f, 0.0f});
        faller.position = {faller.body.GetPosition().x, 2.5f, faller.body.GetPosition().z};
        faller.body.SyncFromOwner();
        faller.position.y -= 1.0f;
        faller.velocity = {0.0f, c.fall, 0.0f};
        engine_->RunPass();
        EXPECT_TRUE(faller.body.collided);
        EXPECT_EQ(player.Health(), c.playerHealth);
        if (&faller != &player) {
            EXPECT_EQ(faller.Health(), 100);
        }
    }
}

TEST(FallingDamageTest, IsTheCubeOfAFifthOfTheSpeedBelowMinusFive)
{
    const struct {
        float vy;
        int damage;
    } kCases[] = {
        {0.0f, 0},
        {-5.0f, 0},
        {-5.01f, 8},
        {-7.5f, 27},
        {-10.0f, 64},
        {4.0f, 0},
        {-1e30f, INT_MAX - 127},
        {-std::numeric_limits<float>::infinity(), INT_MAX - 127},
        {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(QV3DCollFallingDamage(c.vy), c.damage) << c.vy;
}

// The upper sphere meets a ceiling: a standing body is stopped; while the
// player ducks its head passes under, but the player learns there is no
// head room. The pass ends by telling the player whether its upper
// sphere, where the body now is, is clear: so a stopped standing body has
// room, a ducked one under the ceiling has none, and one that leaves it
// (in a level without devices, whose sweeps would set the flag) has room
// again. A creature's body ignores the player's ducking and tells the
// player nothing.
TEST_F(MoveSphereTest, DuckingPassesUnderACeilingButLosesTheHeadRoom)
{
    const struct {
        int body;
        int ducking;
        float dy;
        float y;
        bool collided;
        std::vector<bool> headRoom;
    } kCases[] = {
        {PlayerId, 0, 1.0f, 1.5f, true, {false, true}},
        {PlayerId, 1, 1.0f, 2.5f, false, {false, false}},
        {CreatureId, 1, 1.0f, 1.5f, true, {}},
        {PlayerId, 1, -1.0f, 0.5f, false, {true}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE("body " + std::to_string(c.body) + " ducking " + std::to_string(c.ducking));
        TearDown();
        SetUp();
        Floor("ceiling", 8.0f, 50.0f, true);
        Terrain();
        Player().ducking = c.ducking;
        Being& b = Make(c.body, {0.0f, 1.5f, 0.0f});
        b.Want({0.0f, c.dy, 0.0f});
        engine_->RunPass();
        EXPECT_EQ(b.position.y, c.y);
        EXPECT_EQ(b.body.collided, c.collided);
        EXPECT_EQ(Player().headRoom, c.headRoom);
    }
}

// A ducked body whose lower sphere rose up to a ceiling (a jump as the
// duck began) has its upper sphere's place clear above the ceiling; it
// still has no room to stand: its head would go through the ceiling on
// the way up. Lower down there is room.
TEST_F(MoveSphereTest, HeadRoomCountsTheWayUpToTheUpperSphere)
{
    Floor("ceiling", 10.0f, 50.0f, true);
    Terrain();
    const struct {
        float y;
        bool room;
    } kCases[] = {{2.0f, true}, {3.9f, true}, {4.5f, false}, {7.0f, false}, {8.0f, false}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.y);
        Being& b = Make(PlayerId, {0.0f, c.y, 0.0f});
        EXPECT_EQ(QV3DCollHeadRoom(*engine_, b.body), c.room);
        engine_->RemoveMover(&b.body);
    }
}

// A body pushed into a narrow wedge slides from one wall to the other
// and back; it never gets free, and the ninth nested step gives up: the
// body stays where it was.
TEST_F(MoveSphereTest, AMotionThatKeepsHittingLeavesTheBodyWhereItWas)
{
    const float c = std::cos(0.5235988f);
    const float s = std::sin(0.5235988f);
    // Two walls meeting on the y axis, opening toward +z, 60 degrees apart.
    Plane("left", V3(-s * 40, 0, c * 40), V3(-s, 0, c), V3(0, 1, 0), 40.0f);
    Plane("right", V3(s * 40, 0, c * 40), V3(0, 1, 0), V3(s, 0, c), 40.0f);
    Terrain();
    // A device whose part is never hit watches the nesting depth: its sweep
    // tells the player's head room at every contact step.
    static int deepest;
    deepest = 0;
    QV3DCollServices services;
    services.setPlayerOKToStandUp = [](bool) { deepest = std::max(deepest, GrCollisionDepth()); };
    QV3DCollDispatch::SetServices(&services);
    const std::vector<QV3DAnimPoly*> group{Plate("far_plate", -500.0f, colltest::Steps(1, V3(0, 0, 0)))};
    engine_->AddLooseParts(&group);

    const KrVector3 start{0.0f, 5.0f, 4.2f};
    Being& b = Make(PlayerId, start);
    KrRotation turn;
    turn.setValue(KrVector3{0.0f, 1.0f, 0.0f}, 0.5f);
    b.orientation = turn;
    b.Want({-0.1f, 0.0f, -100.0f});
    engine_->RunPass();
    ExpectAt(b.position, start.x, start.y, start.z);
    EXPECT_TRUE(b.body.collided);
    EXPECT_EQ(deepest, 9);
    // The rotation is still applied.
    EXPECT_NEAR(b.orientation.y, turn.y, 1e-6f);
    EXPECT_NEAR(b.orientation.w, turn.w, 1e-6f);
}

// A body running and falling at a ledge's top edge, beside a back wall and
// under a ceiling: it lands on the edge (brought to the contact), the wall
// and the ceiling take the rest of its motion along the edge, and what is
// left goes level into the edge it touches. It ends out of the ledge, both
// spheres, whichever way its faces are cut into triangles.
TEST_F(MoveSphereTest, ABodyLandingOnALedgesEdgeUnderACeilingStaysOutOfIt)
{
    for (const int cut : {0, 1}) {
        SCOPED_TRACE("diagonal " + std::to_string(cut));
        TearDown();
        SetUp();
        // The ledge: x -5.5 to -0.5, y 0 to 1, z -10 to -4.5.
        const colltest::BoxMesh box = colltest::Box(V3(-5.5f, 0.0f, -10.0f), V3(-0.5f, 1.0f, -4.5f), cut);
        vx_actor* ledge = Surface("ledge", box.corners, box.faces);
        Floor("floor", 0.0f);
        Floor("ceiling", 10.0f, 50.0f, true);
        Plane("back_wall", V3(0, 5, -10), V3(0, 1, 0), V3(1, 0, 0), 40.0f);
        Terrain();
        Being& b = Make(CreatureId, {-7.04850483f, 2.44499993f, -7.4635849f});
        b.Want({3.69688892f, -0.400000095f, -1.52742004f});
        engine_->RunPass();
        EXPECT_TRUE(b.body.collided);
        EXPECT_FALSE(GrSphereOverlapsModel(Vx(b.body.position), 2.0f - 0.001f, ledge)) << b.position.x;
        EXPECT_FALSE(GrSphereOverlapsModel(Vx(b.body.raisedPosition), 2.0f - 0.001f, ledge));
        EXPECT_GE(b.position.z, -8.0f) << "held off the back wall";
        EXPECT_LE(b.body.raisedPosition.y, 8.0f) << "held under the ceiling";
    }
}

// ---- device parts ----

class PartResponseTest : public CollisionWorld {
protected:
    // A still plate whose actor's name gives the metal material and whose
    // model's name may hold a "D".
    QV3DAnimPoly* MetalPlate(float y, const char* modelName = "lift", float x = 0.0f)
    {
        return Plate("metal_plate", y, colltest::Steps(1, V3(0, 0, 0)), 10.0f, modelName, x);
    }
    // Swept as one device.
    void Device(std::initializer_list<QV3DAnimPoly*> parts)
    {
        groups_.push_back(std::make_unique<std::vector<QV3DAnimPoly*>>(parts));
        engine_->AddLooseParts(groups_.back().get());
    }
    std::vector<std::unique_ptr<std::vector<QV3DAnimPoly*>>> groups_;
};

// The body advances to 0.99 of the hit, the part decides on the contact
// (flat: stood on, the face recorded), and the rest slides along the part.
TEST_F(PartResponseTest, AdvancesToTheContactAndSlidesTheRest)
{
    QV3DAnimPoly* plate = MetalPlate(2.0f);
    Device({plate});
    Being& b = Make(PlayerId, {0.0f, 5.0f, 0.0f});
    b.Want({2.0f, -2.0f, 0.0f});
    engine_->RunPass();

    // The sphere's lowest point goes from 1 above the plate to 1 below.
    const float t = 0.99f * ((1.0f - 0.02f) / (1.0f - -1.0f));
    const KrVector3 at = KrVector3{0.0f, 5.0f, 0.0f} + KrVector3{2.0f, -2.0f, 0.0f} * t;
    const KrVector3 rest = KrVector3{2.0f, -2.0f, 0.0f} * (1.0f - t);
    ExpectAt(b.position, at.x + rest.x, at.y, 0.0f);
    ExpectAt(b.velocity, 2.0f, 0.0f, 0.0f);
    EXPECT_TRUE(b.body.collided);
    EXPECT_EQ(b.body.standingPoly, plate);
    EXPECT_EQ(b.body.standingTerrain, nullptr);
    // The sphere came down at x = 1, on the square's second triangle.
    EXPECT_EQ(plate->contactFace, 1);
    EXPECT_EQ(b.body.material, enMATERIAL_METAL);
    EXPECT_EQ(b.body.contactPoly, plate);
    EXPECT_STREQ(b.body.contactPolyName, "lift");
    ExpectAt(b.body.contactNormal, 0.0f, 1.0f, 0.0f);
    EXPECT_EQ(b.Health(), 100);
}

// A part met resting exactly against it (time -0.05) backs the body off
// along its motion; a wall is not stood on.
TEST_F(PartResponseTest, AHitBehindTheStartBacksTheBodyOff)
{
    // A wall in the plane z = 1 facing +z; the sphere touches it.
    QV3DAnimPoly* wall = Part("metal_wall", colltest::Square(V3(1, 2, 1), V3(0, 1, 0), V3(1, 0, 0), 10.0f),
                              {{0, 1, 2}, {2, 1, 3}}, colltest::Steps(1, V3(0, 0, 0)));
    Device({wall});
    Being& b = Make(CreatureId, {1.0f, 2.0f, 3.0f});
    b.Want({0.0f, 0.0f, -2.0f});
    engine_->RunPass();
    const float t = 0.99f * -0.05f;
    ExpectAt(b.position, 1.0f, 2.0f, 3.0f + -2.0f * t);
    ExpectAt(b.velocity, 0.0f, 0.0f, 0.0f);
    EXPECT_TRUE(b.body.collided);
    EXPECT_EQ(b.body.contactPoly, wall);
    EXPECT_EQ(b.body.standingPoly, nullptr);
    EXPECT_EQ(wall->contactFace, -1);
}

// A body that already cuts into a part's side and jumps up along it backs
// off the part, away from its face, not back down along the jump: that way
// is not swept against the level and went through the floor the body
// stood on.
TEST_F(PartResponseTest, ABodyCuttingIntoAPartBacksOffItsFaceNotDownItsJump)
{
    QV3DAnimPoly* wall = Part("metal_wall", colltest::Square(V3(1, 2, 1), V3(0, 1, 0), V3(1, 0, 0), 10.0f),
                              {{0, 1, 2}, {2, 1, 3}}, colltest::Steps(1, V3(0, 0, 0)));
    Device({wall});
    // A low ceiling just over the head stops the jump at once, so the body
    // stays where the part's response left it.
    Floor("stone_ceiling", 2.0f + QV3DCollMover::HeadRaise + 2.0f + 0.05f, 50.0f, true);
    Terrain();
    // The wall's upright edge at x = 11, z = 1: the sphere's centre 1.6
    // beside it, level with it; a jump up that also steps into it.
    Being& b = Make(CreatureId, {12.6f, 2.0f, 1.0f});
    b.Want({-0.5f, 3.0f, 0.0f});
    engine_->RunPass();
    EXPECT_TRUE(b.body.collided);
    EXPECT_EQ(b.body.contactPoly, wall);
    EXPECT_GE(b.position.y, 2.0f);
    EXPECT_GE(b.position.x, 12.6f - 1e-4f);
}

// A body that runs at a deck's edge from above is stood on the edge; the
// rest of its motion, slid up along the edge, meets a low ceiling, and
// what is left goes on level, into the deck. The deck the body has just
// stood on is still in that rest's way: the body never ends inside it.
TEST_F(PartResponseTest, ThePartJustStoodOnStillStopsTheRestOfTheMotion)
{
    QV3DAnimPoly* deck = MetalPlate(0.0f);
    Device({deck});
    // The upper sphere's top is 0.3 under the ceiling; the body touches
    // the deck's edge (z = 10) from above at a slant.
    Floor("stone_ceiling", 1.736f + QV3DCollMover::HeadRaise + 2.0f + 0.3f, 50.0f, true);
    Terrain();
    Being& b = Make(CreatureId, {0.0f, 1.736f, 11.2f});
    b.Want({0.0f, 0.15f, -4.0f});
    engine_->RunPass();
    EXPECT_TRUE(b.body.collided);
    KrVector3 away;
    EXPECT_LE(QV3DCollPartDepth(b.body, *deck, away), 0.05f) << b.position.y << ", " << b.position.z;
}

// A part met at once (a time not above 0) gets a response only in the
// first two steps; from depth 3 on it is a contact that leaves the body
// where it is.
TEST_F(PartResponseTest, AnImmediateHitDeepInTheNestingStopsTheBody)
{
    Device({Part("metal_wall", colltest::Square(V3(1, 2, 1), V3(0, 1, 0), V3(1, 0, 0), 10.0f), {{0, 1, 2}, {2, 1, 3}},
                 colltest::Steps(1, V3(0, 0, 0)))});
    const struct {
        int depth;
        bool backsOff;
    } kCases[] = {{0, true}, {1, true}, {2, false}, {3, false}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.depth);
        Being& b = Make(CreatureId, {1.0f, 2.0f, 3.0f});
        GrSetCollisionDepth(c.depth);
        EXPECT_TRUE(Move(*engine_, b.body, {0.0f, 0.0f, -2.0f}, KrRotation{0.0f, 0.0f, 0.0f, 1.0f}));
        EXPECT_EQ(GrCollisionDepth(), c.depth);
        GrSetCollisionDepth(0);
        EXPECT_TRUE(b.body.collided);
        ExpectAt(b.body.position, 1.0f, 2.0f, c.backsOff ? 3.0f + -2.0f * (0.99f * -0.05f) : 3.0f);
        engine_->RemoveMover(&b.body);
    }
}

// A part named with a "D" costs the player 30, a creature's body nothing;
// a part the body stands on is never hit.
TEST_F(PartResponseTest, DamagingPartsHurtOnlyThePlayer)
{
    QV3DAnimPoly* plate = MetalPlate(2.0f, "liftD");
    Device({plate, MetalPlate(2.0f, "liftD", 40.0f)});
    Being& player = Make(PlayerId, {0.0f, 5.0f, 0.0f});
    player.Want({0.0f, -1.0f, 0.0f});
    engine_->RunPass();
    EXPECT_EQ(player.Health(), 70);
    EXPECT_EQ(player.body.standingPoly, plate);

    // Standing on it, the player is not hit by it again.
    player.body.standingPoly = plate;
    player.body.collided = false;
    Move(*engine_, player.body, {0.0f, -0.1f, 0.0f}, KrRotation{0.0f, 0.0f, 0.0f, 1.0f});
    EXPECT_EQ(player.Health(), 70);
    EXPECT_FALSE(player.body.collided);

    Being& dog = Make(CreatureId, {40.0f, 5.0f, 0.0f});
    dog.velocity = {0.0f, -10.0f, 0.0f};
    dog.position.y -= 1.0f;
    engine_->RemoveMover(&player.body);
    engine_->RunPass();
    EXPECT_EQ(player.Health(), 70);
    EXPECT_EQ(dog.Health(), 100);
    EXPECT_TRUE(dog.body.collided);
}

// Devices are searched before terrain: a part replaces the best only when
// strictly nearer, terrain when as near (terrain wins a tie).
TEST_F(PartResponseTest, TerrainWinsTiesWithParts)
{
    Floor("floor", 0.0f);
    const struct {
        float plateY;
        bool terrainWins;
    } kCases[] = {{0.0f, true}, {0.01f, false}, {-0.01f, true}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.plateY);
        engine_->Reset();
        groups_.clear();
        QV3DCollTerrain* terrain = Terrain();
        QV3DAnimPoly* plate = MetalPlate(c.plateY);
        Device({plate});
        Being& b = Make(CreatureId, {0.0f, 2.5f, 0.0f});
        b.Want({0.0f, -1.0f, 0.0f});
        engine_->RunPass();
        EXPECT_EQ(b.body.standingTerrain, c.terrainWins ? terrain : nullptr);
        EXPECT_EQ(b.body.standingPoly, c.terrainWins ? nullptr : plate);
        engine_->RemoveMover(&b.body);
    }
}

// Two devices hit at the same time: the first keeps the contact.
TEST_F(PartResponseTest, AnEarlierDeviceKeepsATie)
{
    QV3DAnimPoly* first = MetalPlate(2.0f);
    QV3DAnimPoly* second = MetalPlate(2.0f);
    Device({first});
    Device({second});
    Being& b = Make(CreatureId, {0.0f, 5.0f, 0.0f});
    b.Want({0.0f, -1.0f, 0.0f});
    engine_->RunPass();
    EXPECT_EQ(b.body.standingPoly, first);
}

// The push probe: the body is swept against the part's previous frame
// along the part's motion reversed; a hit at t pushes by the part's
// motion scaled by (2 - t) / 2.
TEST_F(PartResponseTest, ThePushProbeMeasuresThePartsPushAtTheBody)
{
    // A wall in the plane x = 0 facing +x, moving 1 along x a frame.
    QV3DAnimPoly* wall = Part("wall", colltest::Square(V3(0, 4, 0), V3(0, 0, 1), V3(0, 1, 0), 20.0f),
                              {{0, 1, 2}, {2, 1, 3}}, colltest::Steps(3, V3(1, 0, 0)));
    const struct {
        float bodyX;
        int from, to;
        bool hit;
        float push;
    } kCases[] = {
        // Leading point 0.5 from the old wall, reaching 0.5 past it.
        {2.5f, 0, 1, true, 1.0f * ((2.0f - (0.5f - 0.02f) / 1.0f) / 2.0f)},
        // Out of the wall's reach this frame.
        {3.5f, 0, 1, false, 0.0f},
        // Frames that do not move: no push.
        {2.5f, 1, 1, false, 0.0f},
        // Moving away (the last frame back to 0): the body behind is left.
        {3.5f, 2, 0, false, 0.0f},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.bodyX);
        Being& b = Make(CreatureId, {c.bodyX, 2.0f, 0.0f});
        wall->SetFrame(c.from);
        wall->SetFrame(c.to);
        KrVector3 push{9.0f, 9.0f, 9.0f};
        EXPECT_EQ(QV3DCollPushProbe(b.body, *wall, push), c.hit);
        if (c.hit) ExpectAt(push, c.push, 0.0f, 0.0f);
        engine_->RemoveMover(&b.body);
    }
}

// A part that a body touches a hair deep at its edge (a door sliding past
// a body pressed against it): moving on away from the body or along
// itself it does not push; coming at the body it does.
TEST_F(PartResponseTest, ThePushProbeTakesOnlyAPartComingAtTheBody)
{
    // A door panel in the plane x = 0, its edge z = -10 moving along z.
    QV3DAnimPoly* door = Part("door", colltest::Square(V3(0, 4, 0), V3(0, 0, 1), V3(0, 1, 0), 10.0f),
                              {{0, 1, 2}, {2, 1, 3}}, colltest::Steps(3, V3(0, 0, 0.4f)));
    const struct {
        const char* name;
        int from, to;
        bool hit;
    } kCases[] = {{"sliding away", 1, 2, false}, {"sliding at it", 1, 0, true}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        door->SetFrame(c.from);
        // 1.99 beyond the edge where frame 1 has it, at z = -10 + 0.4.
        Being& b = Make(CreatureId, {0.0f, 2.0f, 0.4f - 10.0f - 1.99f});
        door->SetFrame(c.to);
        KrVector3 push{9.0f, 9.0f, 9.0f};
        EXPECT_EQ(QV3DCollPushProbe(b.body, *door, push), c.hit);
        if (c.hit) {
            EXPECT_LT(push.z, 0.0f);
        }
        engine_->RemoveMover(&b.body);
    }
}

// How deep a body cuts into a part where the part is now, and the way out:
// the deeper of its two spheres; none for a body clear of it or behind it.
TEST_F(PartResponseTest, ThePartDepthIsTheDeeperSpheresWayOut)
{
    QV3DAnimPoly* plate = MetalPlate(0.0f);
    const struct {
        const char* name;
        KrVector3 at;
        float depth;
        KrVector3 out;
    } kCases[] = {
        {"clear above", {0.0f, 2.5f, 0.0f}, 0.0f, {9.0f, 9.0f, 9.0f}},
        {"resting on it", {0.0f, 2.0f, 0.0f}, 0.0f, {9.0f, 9.0f, 9.0f}},
        {"a quarter in", {0.0f, 1.75f, 0.0f}, 0.25f, {0.0f, 1.0f, 0.0f}},
        {"beside its edge", {10.6f, 0.8f, 0.0f}, 1.0f, {0.6f, 0.8f, 0.0f}},
        {"the upper sphere from below", {0.0f, -5.0f, 0.0f}, 0.0f, {9.0f, 9.0f, 9.0f}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        Being& b = Make(CreatureId, c.at);
        KrVector3 out{9.0f, 9.0f, 9.0f};
        EXPECT_NEAR(QV3DCollPartDepth(b.body, *plate, out), c.depth, 1e-5f);
        EXPECT_NEAR(out.x, c.out.x, 1e-5f);
        EXPECT_NEAR(out.y, c.out.y, 1e-5f);
        EXPECT_NEAR(out.z, c.out.z, 1e-5f);
        engine_->RemoveMover(&b.body);
    }
}

// A crush triggers the player's death, and only for the player's body.
TEST_F(MoveSphereTest, CrushReachesOnlyThePlayer)
{
    Being& dog = Make(CreatureId, {0.0f, 0.0f, 0.0f});
    Crush(dog.body);
    EXPECT_EQ(Player().crushes, 0);
    Being& player = Make(PlayerId, {0.0f, 0.0f, 0.0f});
    Crush(player.body);
    EXPECT_EQ(Player().crushes, 1);
}

}  // namespace

// The operations beside the resolution that no pass calls: bodies never
// meet, the reflection off a plane, the ghost test on identifiers.
TEST_F(MoveSphereTest, BodiesNeverMeetAndTheReflectionAndGhostTests)
{
    Being& a = Make(PlayerId, {0.0f, 2.0f, 0.0f});
    Being& b = Make(CreatureId, {0.0f, 2.0f, 0.0f});
    EXPECT_FALSE(QV3DCollMoverAgainstMover(a.body, b.body));
    EXPECT_FALSE(QV3DCollMoverAgainstMover(b.body, a.body));

    const struct {
        KrVector3 v, n;
        float f;
        KrVector3 reflected;
    } kReflections[] = {
        {{1.0f, -2.0f, 3.0f}, {0.0f, 1.0f, 0.0f}, 1.0f, {1.0f, 2.0f, 3.0f}},
        {{1.0f, -2.0f, 3.0f}, {0.0f, 1.0f, 0.0f}, 0.5f, {0.5f, 1.0f, 1.5f}},
        {{4.0f, 1.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}, 2.0f, {-8.0f, 2.0f, 0.0f}},
        // Along the plane: only the factor.
        {{0.0f, 0.0f, 5.0f}, {1.0f, 0.0f, 0.0f}, -1.0f, {-0.0f, -0.0f, -5.0f}},
    };
    for (const auto& c : kReflections) {
        const KrVector3 r = QV3DCollReflect(c.v, c.n, c.f);
        ExpectAt(r, c.reflected.x, c.reflected.y, c.reflected.z, std::to_string(c.f));
    }

    const struct {
        const char* name;
        bool notGhost;
    } kNames[] = {{"Gsand", false}, {"wallG", false}, {"stone_wall", true}, {"ghost", true}, {"", true}};
    for (const auto& c : kNames) {
        vx_actor* actor = Floor(c.name, -100.0f);
        EXPECT_EQ(QV3DCollNotGhost(actor), c.notGhost) << c.name;
    }
}

// The older carry adds the motion of the part stood on, at the body, to
// what is left of the body's move; a body on no part keeps its move.
TEST_F(PartResponseTest, TheOlderCarryAddsThePartsMotionToTheRemainingMove)
{
    QV3DAnimPoly* plate = Plate("metal_plate", 0.0f, colltest::Steps(3, V3(1.5f, 0.25f, 0)));
    const struct {
        bool standing;
        KrVector3 remaining, after;
    } kCases[] = {
        {true, {0.0f, -1.0f, 0.0f}, {1.5f, -0.75f, 0.0f}},
        {true, {2.0f, 0.0f, -1.0f}, {3.5f, 0.25f, -1.0f}},
        {false, {0.0f, -1.0f, 0.0f}, {0.0f, -1.0f, 0.0f}},
    };
    for (const auto& c : kCases) {
        Being& b = Make(CreatureId, {0.0f, 2.0f, 0.0f});
        plate->SetFrame(0);
        plate->SetFrame(1);
        b.body.standingPoly = c.standing ? plate : nullptr;
        b.body.remainingMove = c.remaining;
        b.body.remainingRotation = KrRotation{0.0f, 0.0f, 0.0f, 1.0f};
        QV3DCollAddCarry(b.body);
        ExpectAt(b.body.remainingMove, c.after.x, c.after.y, c.after.z, c.standing ? "standing" : "not standing");
        EXPECT_EQ(b.body.remainingRotation, (KrRotation{0.0f, 0.0f, 0.0f, 1.0f}));
        engine_->RemoveMover(&b.body);
    }
}
