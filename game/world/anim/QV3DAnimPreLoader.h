// The animation preloader: one global cache of the current world's actors
// whose names hold a capital "A", filled at each level load before the
// animation dispatcher reads its records, so that binding the node names
// of binary 3DA files (and flip-books) need not search the whole tree.
// Preload and Clear write their calls to the call journal
// (QVCallJournal.h).
//
// The cache holds each actor (QVActorHold): an actor that leaves the tree
// or is freed is looked up no more.
#pragma once

#include <vector>

#include "game/base/QVActorHold.h"

struct vx_actor;

class QV3DAnimPreLoader {
public:
    // The most actors the cache holds; each further one is the engine
    // warning "Maximum Animation Cache limit reached".
    static constexpr int MaxActors = 1500;

    QV3DAnimPreLoader() = default;
    virtual ~QV3DAnimPreLoader();
    QV3DAnimPreLoader(const QV3DAnimPreLoader&) = delete;
    QV3DAnimPreLoader& operator=(const QV3DAnimPreLoader&) = delete;

    // Fills the cache from the 3D forum's root: post-order (children
    // before their parent), every actor whose name holds a capital "A".
    void Preload();
    // Frees the cache; the count becomes 0.
    void Clear();
    // The first cached actor of exactly that name still in play, else
    // null.
    vx_actor* Lookup(const char* name) const;
    // How many actors were cached (those gone since among them).
    int Count() const { return static_cast<int>(actors.size()); }

private:
    std::vector<QVActorHold> actors;
};

// The level's preloaded animations. Lifetime: the level (a part of
// the level's record, WorldLevel.h).
extern QV3DAnimPreLoader levelAnimPreLoader;
