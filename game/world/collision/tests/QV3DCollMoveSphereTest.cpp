// The resolution of one body's motion through terrain and device parts:
// landing, sliding, slopes, ghosts, damage, head room, the nesting limit
// and the part response.
#include "game/world/collision/QV3DCollMoveSphere.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "framework/display/KrDisplayHost.h"
#include "game/world/QVPortalRenderer.h"
#include "game/world/collision/tests/CollisionTestSupport.h"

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

class MoveSphereTest : public CollisionWorld {};

// A body above a floor: a free step down, then a step that would go
// through the floor is stopped where the body was (the slid motion is
// swept again from there, and landing leaves nothing of it), and the
// body stays put pass after pass with exactly the same position.
TEST_F(MoveSphereTest, ABodyDroppedOntoAFloorLandsAndStays)
{
    Floor("floor", 0.0f);
    QV3DCollTerrain* terrain = Terrain();
    Being& b = Make(CreatureId, {0.0f, 3.0f, 0.0f});

    b.Want({0.0f, -0.5f, 0.0f});
    engine_->RunPass();
    ExpectAt(b.position, 0.0f, 2.5f, 0.0f, "free step");
    EXPECT_FALSE(b.body.collided);
    EXPECT_EQ(b.body.standingTerrain, nullptr);

    for (int pass = 0; pass < 4; ++pass) {
        b.Want({0.0f, -1.0f, 0.0f});
        engine_->RunPass();
        ExpectAt(b.position, 0.0f, 2.5f, 0.0f, "pass " + std::to_string(pass));
        ExpectAt(b.body.GetPosition(), 0.0f, 2.5f, 0.0f);
        EXPECT_EQ(b.velocity.y, 0.0f);
        EXPECT_TRUE(b.body.collided);
        EXPECT_EQ(b.body.standingTerrain, terrain);
        EXPECT_EQ(b.body.material, enMATERIAL_GROUND);
        EXPECT_EQ(terrain->material, enMATERIAL_GROUND);
        ExpectAt(b.body.contactNormal, 0.0f, 1.0f, 0.0f);
        EXPECT_STREQ(b.body.contactTerrainName, "floor");
    }
    // Sideways motion while standing slides freely over the floor.
    b.Want({3.0f, 0.0f, 0.0f});
    engine_->RunPass();
    ExpectAt(b.position, 3.0f, 2.5f, 0.0f);
    EXPECT_FALSE(b.body.collided);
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
    // A device whose part is never hit watches the nesting depth.
    static int deepest;
    deepest = 0;
    QV3DCollHooks hooks;
    hooks.partCount = [](QV3DAnimDevice*) { return 1; };
    hooks.sweepPart = [](const QV3DCollMover&, QV3DAnimDevice*, int, QV3DCollPartHit&) {
        deepest = std::max(deepest, GrCollisionDepth());
        return false;
    };
    QV3DCollDispatch::SetHooks(&hooks);
    engine_->AddDevice(reinterpret_cast<QV3DAnimDevice*>(&deepest));

    const KrVector3 start{0.0f, 5.0f, 4.2f};
    Being& b = Make(CreatureId, start);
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

// ---- device parts, through fake hooks ---------------------------------------------

struct PartScript {
    std::vector<QV3DCollPartHit> hits;  // one per sweep call; past the end: no hit
    int calls = 0;
    std::vector<std::pair<QV3DAnimPoly*, enMATERIAL_ID>> accepted;
};

PartScript& Script()
{
    static PartScript script;
    return script;
}

void InstallPartHooks()
{
    Script() = PartScript{};
    QV3DCollHooks hooks;
    hooks.partCount = [](QV3DAnimDevice*) { return 1; };
    hooks.sweepPart = [](const QV3DCollMover&, QV3DAnimDevice*, int, QV3DCollPartHit& hit) {
        const int call = Script().calls++;
        if (call >= static_cast<int>(Script().hits.size())) return false;
        hit = Script().hits[static_cast<std::size_t>(call)];
        return true;
    };
    hooks.acceptContact = [](QV3DAnimPoly* part, QV3DCollMover&, enMATERIAL_ID material) {
        Script().accepted.emplace_back(part, material);
    };
    QV3DCollDispatch::SetHooks(&hooks);
}

QV3DAnimPoly* FakePart(int n) { return reinterpret_cast<QV3DAnimPoly*>(static_cast<std::uintptr_t>(0x1000 + n)); }
QV3DAnimDevice* FakeDevice(int n) { return reinterpret_cast<QV3DAnimDevice*>(static_cast<std::uintptr_t>(0x2000 + n)); }

class PartResponseTest : public CollisionWorld {
protected:
    void SetUp() override
    {
        CollisionWorld::SetUp();
        InstallPartHooks();
        engine_->AddDevice(FakeDevice(1));
        plate_ = VxActorAllocate(VX_ACTOR_MODEL, nullptr);
        plate_->identifier = VxResStrDup(plate_, "metal_plate");
        VxActorAdd(root_, plate_);
    }
    QV3DCollPartHit Hit(float t, KrVector3 normal, const char* modelName = "lift")
    {
        QV3DCollPartHit hit;
        hit.t = t;
        hit.normal = normal;
        hit.part = FakePart(1);
        hit.actor = plate_;
        hit.modelName = modelName;
        return hit;
    }
    vx_actor* plate_ = nullptr;
};

// The body advances to 0.99 of the hit, the part decides on the contact
// with the body's material, and the rest slides along the part.
TEST_F(PartResponseTest, AdvancesToTheContactAndSlidesTheRest)
{
    Script().hits = {Hit(0.5f, {0.0f, 1.0f, 0.0f})};
    Being& b = Make(PlayerId, {0.0f, 5.0f, 0.0f});
    b.Want({2.0f, -2.0f, 0.0f});
    engine_->RunPass();

    const float t = 0.99f * 0.5f;
    const KrVector3 at = KrVector3{0.0f, 5.0f, 0.0f} + KrVector3{2.0f, -2.0f, 0.0f} * t;
    const KrVector3 rest = KrVector3{2.0f, -2.0f, 0.0f} * (1.0f - t);
    ExpectAt(b.position, at.x + rest.x, at.y, 0.0f);
    ExpectAt(b.velocity, 2.0f, 0.0f, 0.0f);
    EXPECT_TRUE(b.body.collided);
    ASSERT_EQ(Script().accepted.size(), 1u);
    EXPECT_EQ(Script().accepted[0].first, FakePart(1));
    EXPECT_EQ(Script().accepted[0].second, enMATERIAL_METAL);
    EXPECT_EQ(b.body.contactPoly, FakePart(1));
    EXPECT_STREQ(b.body.contactPolyName, "lift");
    ExpectAt(b.body.contactNormal, 0.0f, 1.0f, 0.0f);
    EXPECT_EQ(b.Health(), 100);
    // The sweep ran for the first step and for the slid rest.
    EXPECT_EQ(Script().calls, 2);
}

// A part met behind the start backs the body off along its motion.
TEST_F(PartResponseTest, AHitBehindTheStartBacksTheBodyOff)
{
    Script().hits = {Hit(-0.5f, {0.0f, 0.0f, 1.0f})};
    Being& b = Make(CreatureId, {1.0f, 2.0f, 3.0f});
    b.Want({0.0f, 0.0f, -2.0f});
    engine_->RunPass();
    const float t = 0.99f * -0.5f;
    ExpectAt(b.position, 1.0f, 2.0f, 3.0f + -2.0f * t);
    ExpectAt(b.velocity, 0.0f, 0.0f, 0.0f);
    EXPECT_TRUE(b.body.collided);
    EXPECT_EQ(Script().accepted.size(), 1u);
}

// A part met at once (t 0) gets a response only in the first two steps;
// from depth 3 on it is a contact that leaves the body where it is.
TEST_F(PartResponseTest, AnImmediateHitDeepInTheNestingStopsTheBody)
{
    Script().hits = {Hit(0.0f, {1.0f, 0.0f, 0.0f}), Hit(0.0f, {1.0f, 0.0f, 0.0f}), Hit(0.0f, {1.0f, 0.0f, 0.0f}),
                     Hit(0.0f, {1.0f, 0.0f, 0.0f})};
    Being& b = Make(CreatureId, {1.0f, 2.0f, 3.0f});
    b.Want({0.0f, 0.0f, -2.0f});
    engine_->RunPass();
    ExpectAt(b.position, 1.0f, 2.0f, 3.0f);
    EXPECT_TRUE(b.body.collided);
    EXPECT_EQ(Script().calls, 3);
    EXPECT_EQ(Script().accepted.size(), 2u);
}

// A part named with a "D" costs the player 30, a creature's body nothing;
// a part the body stands on is never hit.
TEST_F(PartResponseTest, DamagingPartsHurtOnlyThePlayer)
{
    Script().hits = {Hit(0.5f, {0.0f, 1.0f, 0.0f}, "liftD")};
    Being& player = Make(PlayerId, {0.0f, 5.0f, 0.0f});
    player.Want({0.0f, -1.0f, 0.0f});
    engine_->RunPass();
    EXPECT_EQ(player.Health(), 70);

    InstallPartHooks();
    Script().hits = {Hit(0.5f, {0.0f, 1.0f, 0.0f}, "liftD")};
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
    QV3DCollTerrain* terrain = Terrain();
    // The floor is met at (0.5 - 0.02) / 1.
    const float floorT = (0.5f - 0.02f) / 1.0f;
    const struct {
        float partT;
        bool terrainWins;
    } kCases[] = {{floorT, true}, {floorT - 0.01f, false}, {floorT + 0.01f, true}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.partT);
        InstallPartHooks();
        Script().hits = {Hit(c.partT, {0.0f, 1.0f, 0.0f})};
        Being& b = Make(CreatureId, {0.0f, 2.5f, 0.0f});
        b.Want({0.0f, -1.0f, 0.0f});
        engine_->RunPass();
        EXPECT_EQ(b.body.standingTerrain, c.terrainWins ? terrain : nullptr);
        EXPECT_EQ(Script().accepted.size(), c.terrainWins ? 0u : 1u);
        engine_->RemoveMover(&b.body);
    }
}

// Two devices hit at the same time: the first keeps the contact.
TEST_F(PartResponseTest, AnEarlierDeviceKeepsATie)
{
    engine_->AddDevice(FakeDevice(2));
    QV3DCollPartHit second = Hit(0.5f, {0.0f, 1.0f, 0.0f});
    second.part = FakePart(2);
    Script().hits = {Hit(0.5f, {0.0f, 1.0f, 0.0f}), second};
    Being& b = Make(CreatureId, {0.0f, 5.0f, 0.0f});
    b.Want({0.0f, -1.0f, 0.0f});
    engine_->RunPass();
    ASSERT_FALSE(Script().accepted.empty());
    EXPECT_EQ(Script().accepted[0].first, FakePart(1));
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
