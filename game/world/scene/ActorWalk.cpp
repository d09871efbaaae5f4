#include "game/world/scene/ActorWalk.h"

#include <cstring>

#include "engine/objdb/VxActor.h"

namespace {

vx_actor* FirstChild(const vx_actor* a) { return reinterpret_cast<vx_actor*>(a->children.head); }
vx_actor* Next(const vx_actor* a) { return reinterpret_cast<vx_actor*>(a->node.next); }

// The deepest first descendant of a: where a children-first walk of its
// subtree begins.
vx_actor* Deepest(vx_actor* a)
{
    while (FirstChild(a) != nullptr)
        a = FirstChild(a);
    return a;
}

}  // namespace

void VisitBelowChildrenFirst(vx_actor* root, const std::function<void(vx_actor*)>& visit)
{
    if (root == nullptr || FirstChild(root) == nullptr) return;
    // Each actor is followed by its next sibling's deepest first
    // descendant, or, when it is the last sibling, by its parent.
    for (vx_actor* a = Deepest(root); a != root;) {
        vx_actor* next = Next(a) != nullptr ? Deepest(Next(a)) : a->parent;
        visit(a);
        a = next;
    }
}

bool IsAtOrBelow(const vx_actor* actor, const vx_actor* root)
{
    if (root == nullptr) return false;
    for (const vx_actor* up = actor; up != nullptr; up = up->parent)
        if (up == root) return true;
    return false;
}

vx_actor* FirstActorNamed(vx_actor* root, const char* name, const std::function<bool(vx_actor*)>& take)
{
    if (root == nullptr || name == nullptr) return nullptr;
    for (vx_actor* a = root; a != nullptr;) {
        if (a->identifier != nullptr && std::strcmp(a->identifier, name) == 0 && take(a)) return a;
        if (FirstChild(a) != nullptr) {
            a = FirstChild(a);
            continue;
        }
        while (a != root && Next(a) == nullptr)
            a = a->parent;
        a = a == root ? nullptr : Next(a);
    }
    return nullptr;
}
