// The animation preloader: the cache of the world's actors whose names
// hold a capital "A", children before their parent, 1500 at most, looked
// up by exact name among the stored entries; Preload and Clear in the call
// journal.
#include "game/world/anim/QV3DAnimPreLoader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/objdb/VxActor.h"
#include "game/base/QVActorHold.h"
#include "game/world/anim/tests/AnimTestSupport.h"

namespace {

using animtest::Lines;
using animtest::Reports;

class QV3DAnimPreLoaderTest : public animtest::AnimWorld {
protected:
    void TearDown() override
    {
        levelAnimPreLoader.Clear();
        AnimWorld::TearDown();
    }
};

// Post-order: an inner actor comes before the outer one of the same name;
// only names with a capital "A" are kept; the journal has both calls.
TEST_F(QV3DAnimPreLoaderTest, TheCacheHoldsCapitalANamesChildrenFirst)
{
    vx_actor* outer = Group("LidA", root_);
    vx_actor* inner = Group("LidA", outer);
    Group("lida", root_);
    vx_actor* gate = Group("GateArm", Group("hinge", root_));
    levelAnimPreLoader.Preload();
    // LidA twice, GateArm and the world's own "Anims".
    EXPECT_EQ(levelAnimPreLoader.Count(), 4);
    EXPECT_EQ(levelAnimPreLoader.Lookup("LidA"), inner);
    EXPECT_EQ(levelAnimPreLoader.Lookup("GateArm"), gate);
    EXPECT_EQ(levelAnimPreLoader.Lookup("Anims"), anims_);
    EXPECT_EQ(levelAnimPreLoader.Lookup("lida"), nullptr);
    EXPECT_EQ(levelAnimPreLoader.Lookup("hinge"), nullptr);
    EXPECT_EQ(levelAnimPreLoader.Lookup("Lid"), nullptr);
    EXPECT_EQ(levelAnimPreLoader.Lookup(nullptr), nullptr);
    // A renamed entry is no longer found; the next one of the name is.
    inner->identifier = VxResStrDup(inner, "used");
    EXPECT_EQ(levelAnimPreLoader.Lookup("LidA"), outer);

    levelAnimPreLoader.Clear();
    EXPECT_EQ(levelAnimPreLoader.Count(), 0);
    EXPECT_EQ(levelAnimPreLoader.Lookup("GateArm"), nullptr);
    EXPECT_EQ(QVCallJournal::Lines(), (Lines{"QV3DAnimPreLoader::Preload", "QV3DAnimPreLoader::Clear"}));
    EXPECT_TRUE(Reports().empty());
}

// The cache holds its actors: one that leaves the tree at the gate, or
// whose parent does, is looked up no more; the others still are.
TEST_F(QV3DAnimPreLoaderTest, TheCacheLetsGoOfWhatLeavesTheTree)
{
    vx_actor* object = Group("object", root_);
    Group("KeyA", object);
    vx_actor* door = Group("DoorA", root_);
    levelAnimPreLoader.Preload();
    ASSERT_NE(levelAnimPreLoader.Lookup("KeyA"), nullptr);
    QVActorHold::Unlink(object);
    EXPECT_EQ(levelAnimPreLoader.Lookup("KeyA"), nullptr);
    EXPECT_EQ(levelAnimPreLoader.Lookup("DoorA"), door);
    VxActorAdd(root_, object);
    EXPECT_EQ(levelAnimPreLoader.Lookup("KeyA"), nullptr);
    levelAnimPreLoader.Clear();
}

// With 1501 such actors the cache holds 1500 and the one left over is the
// single warning; it is not found.
TEST_F(QV3DAnimPreLoaderTest, TheCacheHolds1500Actors)
{
    // Without the world's "Anims" the walk meets only the test's actors:
    // the root's children, last added first.
    VxActorFree(reinterpret_cast<vx_actor*>(root_->children.head));
    for (int i = 0; i < QV3DAnimPreLoader::MaxActors + 1; ++i)
        Group(("A" + std::to_string(i)).c_str(), root_);
    levelAnimPreLoader.Preload();
    EXPECT_EQ(levelAnimPreLoader.Count(), 1500);
    EXPECT_EQ(Reports(), Lines{"Warning: Maximum Animation Cache limit reached"});
    EXPECT_NE(levelAnimPreLoader.Lookup("A1500"), nullptr);
    EXPECT_NE(levelAnimPreLoader.Lookup("A1"), nullptr);
    EXPECT_EQ(levelAnimPreLoader.Lookup("A0"), nullptr);
}

// A world without such names caches nothing; preloading twice starts over.
TEST_F(QV3DAnimPreLoaderTest, AnEmptyCacheFindsNothingAndPreloadStartsOver)
{
    VxActorFree(reinterpret_cast<vx_actor*>(root_->children.head));
    vx_actor* hinge = Group("hinge", root_);
    levelAnimPreLoader.Preload();
    EXPECT_EQ(levelAnimPreLoader.Count(), 0);
    EXPECT_EQ(levelAnimPreLoader.Lookup("hinge"), nullptr);
    Group("ArmA", hinge);
    levelAnimPreLoader.Preload();
    EXPECT_EQ(levelAnimPreLoader.Count(), 1);
    levelAnimPreLoader.Preload();
    EXPECT_EQ(levelAnimPreLoader.Count(), 1);
    EXPECT_EQ(levelAnimPreLoader.Lookup("ArmA"), FindActorByName(root_, "ArmA"));
}

// No world root: nothing is cached.
TEST_F(QV3DAnimPreLoaderTest, WithoutAWorldNothingIsCached)
{
    krHostSetRoot(nullptr);
    levelAnimPreLoader.Preload();
    EXPECT_EQ(levelAnimPreLoader.Count(), 0);
    EXPECT_EQ(levelAnimPreLoader.Lookup("Anims"), nullptr);
}

}  // namespace
