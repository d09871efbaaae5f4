// The actor gate: a hold reads as its actor until the actor, or an actor
// above it, is freed or taken out of the tree at the gate; then as null.
#include "game/base/QVActorHold.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/objdb/VxActor.h"
#include "engine/tests/VxTestSupport.h"

namespace {

class QVActorHoldTest : public ObjDbFixture {
protected:
    void SetUp() override
    {
        ObjDbFixture::SetUp();
        root_ = VxActorAllocate(VX_ACTOR_NONE, nullptr);
        ASSERT_NE(root_, nullptr);
    }
    void TearDown() override
    {
        // Children go with their parent.
        QVActorHold::Free(root_);
        ObjDbFixture::TearDown();
    }
    vx_actor* Actor(vx_actor* parent)
    {
        vx_actor* actor = VxActorAllocate(VX_ACTOR_NONE, nullptr);
        VxActorAdd(parent, actor);
        return actor;
    }
    vx_actor* root_ = nullptr;
};

// What goes at the gate (freed or unlinked) takes every hold on it and on
// what lies below it; holds on its parent and its siblings stay. So does
// a tree the framework frees itself, whose holds are let go just before
// (it stays in the tree until then).
TEST_F(QVActorHoldTest, WhatGoesAtTheGateLetsGoOfItsHoldsAndThoseBelowIt)
{
    enum How { Freed, Unlinked, LetGo };
    for (const How how : {Freed, Unlinked, LetGo}) {
        SCOPED_TRACE(how == Freed ? "freed" : how == Unlinked ? "unlinked" : "let go");
        vx_actor* group = Actor(root_);
        vx_actor* piece = Actor(group);
        vx_actor* part = Actor(piece);
        vx_actor* sibling = Actor(group);
        QVActorHold onGroup(group), onPiece(piece), onPart(part), again(part), onSibling(sibling);
        std::vector<QVActorHold> list(3, QVActorHold(part));
        const std::size_t before = QVActorHold::Count();
        if (how == Freed) {
            QVActorHold::Free(piece);
        } else if (how == LetGo) {
            QVActorHold::LetGoAtOrBelow(piece);
            EXPECT_EQ(piece->parent, group);
        } else {
            EXPECT_EQ(QVActorHold::Unlink(piece), piece);
            EXPECT_EQ(piece->parent, nullptr);
            EXPECT_EQ(part->parent, piece);
        }
        EXPECT_EQ(onGroup.Get(), group);
        EXPECT_EQ(onSibling.Get(), sibling);
        EXPECT_EQ(onPiece.Get(), nullptr);
        EXPECT_EQ(onPart.Get(), nullptr);
        EXPECT_EQ(again.Get(), nullptr);
        for (const QVActorHold& hold : list)
            EXPECT_EQ(hold.Get(), nullptr);
        EXPECT_EQ(QVActorHold::Count(), before - 6);
        // A hold taken again after the gate holds again.
        if (how == Unlinked) {
            onPart = part;
            EXPECT_EQ(onPart.Get(), part);
            QVActorHold::Free(piece);
            EXPECT_EQ(onPart.Get(), nullptr);
        }
        QVActorHold::Free(group);
        EXPECT_EQ(onGroup.Get(), nullptr);
        EXPECT_EQ(onSibling.Get(), nullptr);
    }
    QVActorHold::Free(nullptr);
    EXPECT_EQ(QVActorHold::Unlink(nullptr), nullptr);
    QVActorHold::LetGoAtOrBelow(nullptr);
}

// A hold counts while it holds: a copy holds too, a hold let go, taken
// anew or destroyed counts no more; a move in the tree keeps it.
TEST_F(QVActorHoldTest, AHoldCountsWhileItHoldsAndAMoveKeepsIt)
{
    vx_actor* a = Actor(root_);
    vx_actor* b = Actor(root_);
    const std::size_t before = QVActorHold::Count();
    {
        QVActorHold hold(a);
        QVActorHold copy = hold;
        EXPECT_EQ(copy.Get(), a);
        EXPECT_EQ(QVActorHold::Count(), before + 2);
        EXPECT_EQ(QVActorHold::Holders(a), 2);
        copy = b;
        EXPECT_EQ(QVActorHold::Holders(a), 1);
        EXPECT_EQ(QVActorHold::Holders(nullptr), 0);
        EXPECT_EQ(copy.Get(), b);
        EXPECT_EQ(QVActorHold::Count(), before + 2);
        hold.LetGo();
        EXPECT_EQ(hold.Get(), nullptr);
        EXPECT_EQ(QVActorHold::Count(), before + 1);
        VxActorAdd(a, b);
        EXPECT_EQ(copy.Get(), b);
        QVActorHold::Free(a);
        EXPECT_EQ(copy.Get(), nullptr);
        copy = Actor(root_);
    }
    EXPECT_EQ(QVActorHold::Count(), before);
}

// The debug walk names the held actors that are not in a tree, without
// reading them: an actor unlinked but by the gate, or held below another
// root.
TEST_F(QVActorHoldTest, TheWalkNamesHeldActorsOutsideTheTree)
{
    vx_actor* in = Actor(Actor(root_));
    vx_actor* out = Actor(root_);
    vx_actor* elsewhere = VxActorAllocate(VX_ACTOR_NONE, nullptr);
    QVActorHold a(in), b(out), c(elsewhere);
    VxActorRemove(out);
    const std::vector<const vx_actor*> stray = QVActorHold::NotBelow(root_);
    EXPECT_EQ(std::count(stray.begin(), stray.end(), in), 0);
    EXPECT_EQ(std::count(stray.begin(), stray.end(), out), 1);
    EXPECT_EQ(std::count(stray.begin(), stray.end(), elsewhere), 1);
    QVActorHold::Free(out);
    QVActorHold::Free(elsewhere);
    const std::vector<const vx_actor*> after = QVActorHold::NotBelow(root_);
    EXPECT_EQ(std::count(after.begin(), after.end(), out), 0);
    EXPECT_EQ(std::count(after.begin(), after.end(), elsewhere), 0);
}

}  // namespace
