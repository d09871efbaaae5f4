// Prelighting: the level's precomputed vertex lighting.
//
// This is the stand-in that serves until the world is built: each entry
// point only writes its call to the call journal (KrCallJournal.h).
#pragma once

class QvLevelMap;

class QVPreLight {
public:
    // Reads the level's prelight file name from the map file and applies
    // the prelighting.
    static void PrelightLevel(QvLevelMap* map);
};
