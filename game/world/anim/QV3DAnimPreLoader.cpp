#include "game/world/anim/QV3DAnimPreLoader.h"

#include <cstring>

#include "engine/core/VxDiag.h"
#include "engine/objdb/VxActor.h"
#include "framework/display/KrDisplayHost.h"
#include "game/base/QVCallJournal.h"
#include "game/world/scene/ActorWalk.h"

QV3DAnimPreLoader levelAnimPreLoader;

QV3DAnimPreLoader::~QV3DAnimPreLoader() { delete[] actors; }

void QV3DAnimPreLoader::Preload()
{
    QVCallJournal::Write("QV3DAnimPreLoader::Preload");
    delete[] actors;
    actors = new vx_actor*[MaxActors];
    count = 0;
    root = krHostRoot();
    // Children before their parent, the root itself last.
    const auto cache = [this](vx_actor* a) {
        if (a->identifier == nullptr || std::strchr(a->identifier, 'A') == nullptr) return;
        if (count < MaxActors)
            actors[count++] = a;
        else
            VxWarning("Maximum Animation Cache limit reached");
    };
    VisitBelowChildrenFirst(root, cache);
    if (root != nullptr) cache(root);
    if (count == 0) {
        delete[] actors;
        actors = nullptr;
    }
}

void QV3DAnimPreLoader::Clear()
{
    QVCallJournal::Write("QV3DAnimPreLoader::Clear");
    delete[] actors;
    actors = nullptr;
    root = nullptr;
    count = 0;
}

bool QV3DAnimPreLoader::Holds(const vx_actor* root) const
{
    for (int i = 0; i < count; ++i)
        if (IsAtOrBelow(actors[i], root)) return true;
    return false;
}

vx_actor* QV3DAnimPreLoader::Lookup(const char* name) const
{
    if (name == nullptr) return nullptr;
    for (int i = 0; i < count; ++i)
        if (actors[i]->identifier != nullptr && std::strcmp(actors[i]->identifier, name) == 0) return actors[i];
    return nullptr;
}
