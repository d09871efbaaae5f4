// The lights of the current world.
//
// This is the stand-in that serves until the world is built: each entry
// point only writes its call to the call journal (KrCallJournal.h).
#pragma once

class QVLightManager {
public:
    // Collects the world's lights.
    static void Init();
    // Frees the light array.
    static void Destroy();
};
