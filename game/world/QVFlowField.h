// Flow fields: the sources that push the player and creatures along
// (wind, currents) in the current level.
//
// This is the stand-in that serves until the world is built: each entry
// point only writes its call to the call journal (KrCallJournal.h).
#pragma once

class QVFlowField {
public:
    // Creates the flow-field source list.
    static void Init();
    // Frees the flow-field source list.
    static void Clear();
};
