// Terrains: the subtree made ready for collision and registered.
#include "game/world/collision/QV3DCollTerrain.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/KrTrace.h"
#include "game/world/collision/tests/CollisionTestSupport.h"

namespace {

using colltest::CollisionWorld;
using colltest::V3;

// The fixture adds nothing; root_, engine_ and the Floor, Terrain and Make helpers come from
// CollisionWorld.
class TerrainTest : public CollisionWorld {};

// Plain and model actors take the identity placement; models get face
// data except portals; the terrain is enabled and registered.
TEST_F(TerrainTest, MakingATerrainPreparesItsSubtree)
{
    vx_actor* group = VxActorAllocate(VX_ACTOR_NONE, nullptr);
    VxActorAdd(root_, group);
    // The group and the floor get a translation here, so finding identity on them below shows that
    // making the terrain reset their placement.
    group->t.type = VX_TRANSFORM_TRANSLATION;
    group->t.t.translate.t = V3(5, 6, 7);
    vx_actor* floor = Floor("floor", 0.0f);
    VxActorAdd(group, floor);
    floor->t.type = VX_TRANSFORM_TRANSLATION;
    vx_actor* portal = Floor("portal_a", 3.0f);
    VxActorAdd(group, portal);
    // A light keeps its translation, which shows that only plain and model actors are reset.
    vx_actor* light = VxActorAllocate(VX_ACTOR_LIGHT, nullptr);
    VxActorAdd(group, light);
    light->t.type = VX_TRANSFORM_TRANSLATION;

    QV3DCollTerrain* terrain = Terrain();
    EXPECT_EQ(terrain->node, root_);
    EXPECT_EQ(terrain->enabled, 1);
    EXPECT_EQ(terrain->flag, 0);
    EXPECT_EQ(terrain->material, enMATERIAL_UNKNOWN);
    // ASSERT rather than EXPECT, so TerrainAt(0) is not read when nothing was registered.
    ASSERT_EQ(engine_->TerrainCount(), 1);
    EXPECT_EQ(engine_->TerrainAt(0), terrain);
    EXPECT_EQ(group->t.type, VX_TRANSFORM_IDENTITY);
    EXPECT_EQ(floor->t.type, VX_TRANSFORM_IDENTITY);
    EXPECT_EQ(light->t.type, VX_TRANSFORM_TRANSLATION);
    EXPECT_NE(GrGetFaceData(floor->model), nullptr);
    EXPECT_EQ(GrGetFaceData(portal->model), nullptr);
}

// A disabled terrain is transparent.
TEST_F(TerrainTest, ADisabledTerrainDoesNotBlock)
{
    Floor("floor", 0.0f);
    QV3DCollTerrain* terrain = Terrain();
    terrain->enabled = 0;
    // Starting at y 2.5 and asking for -5, the being ends at 2.5 - 5 = -2.5, below the floor at 0,
    // because nothing stopped it.
    colltest::Being& b = Make(10, {0.0f, 2.5f, 0.0f});
    b.Want({0.0f, -5.0f, 0.0f});
    engine_->RunPass();
    EXPECT_EQ(b.position.y, -2.5f);
    EXPECT_FALSE(b.body.collided);
}

bool g_stopped = false;
void NoteStop() { g_stopped = true; }

// No node: the assertion, and a terrain that is neither enabled nor
// registered.
TEST_F(TerrainTest, ATerrainWithoutANodeFailsItsAssertion)
{
    g_stopped = false;
    // NoteStop replaces the stop, so the test goes on past the assertion; the previous hook is put
    // back right after construction, so later failures stop as before.
    const kr::StopHook previous = kr::setStopHook(&NoteStop);
    auto* terrain = new QV3DCollTerrain(nullptr);
    kr::setStopHook(previous);
    EXPECT_TRUE(g_stopped);
    const std::vector<std::string> log = platform::TraceLog();
    ASSERT_FALSE(log.empty());
    // rfind at position 0 matches only when the line starts with the prefix.
    EXPECT_EQ(log.back().rfind("Assert Failure: qv3dcollterrain: ", 0), 0u) << log.back();
    EXPECT_NE(log.back().find(": this->node != NULL failed!\n"), std::string::npos) << log.back();
    EXPECT_EQ(terrain->enabled, 0);
    EXPECT_EQ(engine_->TerrainCount(), 0);
    delete terrain;

    // The default constructor is checked only through the last trace line and its fields.
    auto* empty = new QV3DCollTerrain;
    EXPECT_EQ(platform::TraceLog().back(), "Tried to create QV3DCollTerrain without a model\n");
    EXPECT_EQ(empty->node, nullptr);
    EXPECT_EQ(empty->enabled, 0);
    EXPECT_EQ(engine_->TerrainCount(), 0);
    delete empty;
}

}  // namespace
