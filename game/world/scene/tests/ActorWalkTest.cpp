// The collectors' walk: children before their parent, siblings in list
// order, the root left out; and which actors go with an actor freed.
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

TEST(ActorWalkTest, AnActorIsAtOrBelowItselfAndItsAncestorsOnly)
{
    ASSERT_EQ(VxFwBegin(), VX_OK);
    ASSERT_EQ(VxObjDbBegin(), VX_OK);
    vx_actor* root = Node("root", nullptr);
    vx_actor* b = Node("b", root);
    vx_actor* b1 = Node("b1", b);
    vx_actor* a = Node("a", root);
    const struct {
        const vx_actor* actor;
        const vx_actor* top;
        bool below;
    } cases[] = {
        {b1, b1, true}, {b1, b, true},       {b1, root, true},     {b, b1, false},   {a, b, false},
        {b1, a, false}, {nullptr, b, false}, {b1, nullptr, false}, {root, b, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsAtOrBelow(c.actor, c.top), c.below)
            << (c.actor ? c.actor->identifier : "null") << " " << (c.top ? c.top->identifier : "null");
    VxActorFree(root);
    VxObjDbEnd();
    VxFwEnd();
}

}  // namespace
