// The ladders of the current world: actors the player climbs.
//
// This is the stand-in that serves until the world is built: each entry
// point only writes its call to the call journal (KrCallJournal.h).
#pragma once

class QVLadder {
public:
    // Collects the world's ladder actors.
    static void Init();
    // Frees them.
    static void Destroy();
};
