// The animation preloader: a cache of the current world's actors that the
// animation dispatcher looks its actors up in.
//
// This is the stand-in that serves until the world is built: each entry
// point only writes its call to the call journal (KrCallJournal.h).
#pragma once

class QV3DAnimPreLoader {
public:
    // Caches the current world's actors.
    static void Preload();
    // Frees the cache.
    static void Clear();
};
