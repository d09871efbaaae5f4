#include "game/base/QVActorHold.h"

#include <algorithm>
#include <unordered_set>

#include "engine/objdb/VxActor.h"

namespace {

// Every hold that holds an actor, newest first; a hold that holds nothing
// is on no list. Lifetime: the process. A plain pointer, so that holds in
// objects of the process's own lifetime, destroyed at its exit in any
// order, find it still there.
QVActorHold* g_first = nullptr;

vx_actor* FirstChild(const vx_actor* actor) { return reinterpret_cast<vx_actor*>(actor->children.head); }
vx_actor* NextSibling(const vx_actor* actor) { return reinterpret_cast<vx_actor*>(actor->node.next); }

// Root and every actor below it into out, without recursing (a deep tree
// cannot exhaust the stack).
void Walk(const vx_actor* root, std::vector<const vx_actor*>& out)
{
    if (root == nullptr) return;
    std::vector<const vx_actor*> open{root};
    while (!open.empty()) {
        const vx_actor* actor = open.back();
        open.pop_back();
        out.push_back(actor);
        for (const vx_actor* child = FirstChild(actor); child != nullptr; child = NextSibling(child))
            open.push_back(child);
    }
}

}  // namespace

void QVActorHold::Take(vx_actor* other)
{
    if (other == actor) return;
    if (actor != nullptr) Unregister();
    actor = other;
    if (actor != nullptr) Link();
}

void QVActorHold::Link()
{
    previous = nullptr;
    next = g_first;
    if (g_first != nullptr) g_first->previous = this;
    g_first = this;
}

void QVActorHold::Unregister()
{
    if (previous != nullptr)
        previous->next = next;
    else
        g_first = next;
    if (next != nullptr) next->previous = previous;
    previous = next = nullptr;
}

// The actors going are found by walking root's tree, which is whole; the
// holds are compared with them by address and never read, so a hold on an
// actor that went otherwise (with the level's scene graph, at the
// framework's teardown) is never followed. A hold that lets go leaves the
// list, so the next one is read first.
void QVActorHold::LetGoAtOrBelow(const vx_actor* root)
{
    if (g_first == nullptr || root == nullptr) return;
    std::vector<const vx_actor*> going;
    Walk(root, going);
    std::sort(going.begin(), going.end());
    for (QVActorHold* hold = g_first; hold != nullptr;) {
        QVActorHold* following = hold->next;
        if (std::binary_search(going.begin(), going.end(), hold->actor)) hold->LetGo();
        hold = following;
    }
}

void QVActorHold::Free(vx_actor* actor)
{
    if (actor == nullptr) return;
    LetGoAtOrBelow(actor);
    VxActorFree(actor);
}

vx_actor* QVActorHold::Unlink(vx_actor* actor)
{
    if (actor == nullptr) return nullptr;
    LetGoAtOrBelow(actor);
    return VxActorRemove(actor);
}

std::size_t QVActorHold::Count()
{
    std::size_t count = 0;
    for (const QVActorHold* hold = g_first; hold != nullptr; hold = hold->next)
        ++count;
    return count;
}

int QVActorHold::Holders(const vx_actor* actor)
{
    int count = 0;
    for (const QVActorHold* hold = g_first; hold != nullptr; hold = hold->next)
        if (actor != nullptr && hold->actor == actor) ++count;
    return count;
}

std::vector<const vx_actor*> QVActorHold::NotBelow(const vx_actor* root)
{
    // The tree first; then each hold is looked up in it by address alone.
    std::vector<const vx_actor*> walked;
    Walk(root, walked);
    const std::unordered_set<const vx_actor*> tree(walked.begin(), walked.end());
    std::vector<const vx_actor*> stray;
    for (const QVActorHold* hold = g_first; hold != nullptr; hold = hold->next)
        if (!tree.contains(hold->actor)) stray.push_back(hold->actor);
    return stray;
}
