/*
 * Preload rebuilds one cache of actors for each level: it empties the cache, walks the host root's
 * tree children first, and keeps each actor whose name holds a capital 'A', up to MaxActors.
 * Lookup then finds names by a linear scan of that cache, and Clear empties it.
 */
#include "game/world/anim/QV3DAnimPreLoader.h"

#include <cstring>

#include "engine/core/VxDiag.h"
#include "engine/objdb/VxActor.h"
#include "framework/display/KrDisplayHost.h"
#include "game/base/QVCallJournal.h"
#include "game/world/scene/ActorWalk.h"

QV3DAnimPreLoader levelAnimPreLoader;

QV3DAnimPreLoader::~QV3DAnimPreLoader() = default;

void QV3DAnimPreLoader::Preload()
{
    QVCallJournal::Write("QV3DAnimPreLoader::Preload");
    actors.clear();
    vx_actor* root = krHostRoot();
    // Children before their parent, the root itself last.
    const auto cache = [this](vx_actor* a) {
        // Actors without a name are skipped, and so are names with no capital 'A' in them.
        if (a->identifier == nullptr || std::strchr(a->identifier, 'A') == nullptr) return;
        // When the cache is full, each further match is only warned about, so the walk carries on
        // to the end.
        if (Count() < MaxActors)
            actors.emplace_back(a);
        else
            VxWarning("Maximum Animation Cache limit reached");
    };
    VisitBelowChildrenFirst(root, cache);
    if (root != nullptr) cache(root);
}

void QV3DAnimPreLoader::Clear()
{
    QVCallJournal::Write("QV3DAnimPreLoader::Clear");
    actors.clear();
}

vx_actor* QV3DAnimPreLoader::Lookup(const char* name) const
{
    if (name == nullptr) return nullptr;
    // The scan returns the first match in cache order, so of two actors with the same name the one
    // visited first (the deeper one) wins.
    for (const QVActorHold& actor : actors)
        if (actor != nullptr && actor->identifier != nullptr && std::strcmp(actor->identifier, name) == 0) return actor;
    return nullptr;
}
