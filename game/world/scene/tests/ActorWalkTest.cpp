// The collectors' walk: children before their parent, siblings in list
// order, the root left out.
#include "game/world/scene/ActorWalk.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/VxEngine.h"
#include "engine/core/VxResource.h"
#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxObjDb.h"

namespace {

vx_actor* Node(const char* name, vx_actor* parent)
{
    vx_actor* a = VxActorAllocate(VX_ACTOR_NONE, nullptr);
    a->identifier = VxResStrDup(a, name);
    if (parent != nullptr) VxActorAdd(parent, a);
    return a;
}

TEST(ActorWalkTest, VisitsEveryActorBelowTheRootChildrenFirst)
{
    ASSERT_EQ(VxFwBegin(), VX_OK);
    ASSERT_EQ(VxObjDbBegin(), VX_OK);
    // VxActorAdd links at the head: each parent's children are listed
    // last added first.
    vx_actor* root = Node("root", nullptr);
    vx_actor* c = Node("c", root);
    Node("c1", c);
    vx_actor* b = Node("b", root);
    vx_actor* b2 = Node("b2", b);
    Node("b2x", b2);
    Node("b1", b);
    Node("a", root);
    std::string order;
    VisitBelowChildrenFirst(root, [&](vx_actor* actor) { order += std::string(actor->identifier) + " "; });
    EXPECT_EQ(order, "a b1 b2x b2 b c1 c ");

    order.clear();
    VisitBelowChildrenFirst(Node("leaf", root), [&](vx_actor* actor) { order += actor->identifier; });
    VisitBelowChildrenFirst(nullptr, [&](vx_actor* actor) { order += actor->identifier; });
    EXPECT_EQ(order, "");
    VxActorFree(root);
    VxObjDbEnd();
    VxFwEnd();
}

// An actor lies at or below a root by its parents; one unlinked from the
// tree still lies below the root it was unlinked with.
TEST(ActorWalkTest, AnActorLiesAtOrBelowItsAncestors)
{
    ASSERT_EQ(VxFwBegin(), VX_OK);
    ASSERT_EQ(VxObjDbBegin(), VX_OK);
    vx_actor* world = Node("world", nullptr);
    vx_actor* object = Node("object", world);
    vx_actor* part = Node("part", object);
    vx_actor* other = Node("other", world);
    EXPECT_TRUE(IsAtOrBelow(part, object));
    EXPECT_TRUE(IsAtOrBelow(object, object));
    EXPECT_TRUE(IsAtOrBelow(part, world));
    EXPECT_FALSE(IsAtOrBelow(object, part));
    EXPECT_FALSE(IsAtOrBelow(other, object));
    EXPECT_FALSE(IsAtOrBelow(nullptr, object));
    EXPECT_FALSE(IsAtOrBelow(part, nullptr));
    VxActorRemove(object);
    EXPECT_TRUE(IsAtOrBelow(part, object));
    EXPECT_FALSE(IsAtOrBelow(part, world));
    VxActorFree(object);
    VxActorFree(world);
    VxObjDbEnd();
    VxFwEnd();
}

}  // namespace
