#include "game/world/anim/QV3DAnimPreLoader.h"

#include <cstring>

#include "engine/core/VxDiag.h"
#include "engine/objdb/VxActor.h"
#include "framework/display/KrDisplayHost.h"
#include "game/base/KrCallJournal.h"

QV3DAnimPreLoader AnimPreLoader;

namespace {

vx_actor* FirstChild(vx_actor* a) { return reinterpret_cast<vx_actor*>(a->children.head); }
vx_actor* Next(vx_actor* a) { return reinterpret_cast<vx_actor*>(a->node.next); }

// The deepest first descendant of a: where a post-order walk of its
// subtree begins.
vx_actor* Deepest(vx_actor* a)
{
    while (FirstChild(a) != nullptr)
        a = FirstChild(a);
    return a;
}

}  // namespace

QV3DAnimPreLoader::~QV3DAnimPreLoader() { delete[] actors; }

void QV3DAnimPreLoader::Preload()
{
    krJournalCall("QV3DAnimPreLoader::Preload");
    delete[] actors;
    actors = new vx_actor*[MaxActors];
    count = 0;
    root = krHostRoot();
    // Children before their parent, without recursion (the tree may be
    // deep): from the deepest first descendant, each actor is followed by
    // its next sibling's deepest first descendant, or by its parent.
    for (vx_actor* a = root != nullptr ? Deepest(root) : nullptr; a != nullptr;) {
        if (a->identifier != nullptr && std::strchr(a->identifier, 'A') != nullptr) {
            if (count < MaxActors)
                actors[count++] = a;
            else
                VxWarning("Maximum Animation Cache limit reached");
        }
        if (a == root)
            a = nullptr;
        else if (Next(a) != nullptr)
            a = Deepest(Next(a));
        else
            a = a->parent;
    }
    if (count == 0) {
        delete[] actors;
        actors = nullptr;
    }
}

void QV3DAnimPreLoader::Clear()
{
    krJournalCall("QV3DAnimPreLoader::Clear");
    delete[] actors;
    actors = nullptr;
    root = nullptr;
    count = 0;
}

vx_actor* QV3DAnimPreLoader::Lookup(const char* name) const
{
    if (name == nullptr) return nullptr;
    for (int i = 0; i < count; ++i)
        if (actors[i]->identifier != nullptr && std::strcmp(actors[i]->identifier, name) == 0) return actors[i];
    return nullptr;
}
