// The level's control panel: gravity and the game region from the level
// map's CNTRLPAN section.
//
// This is the stand-in that serves until the world is built: each entry
// point only writes its call to the call journal (KrCallJournal.h).
#pragma once

class QvLevelMap;

class CntrlpanMap {
public:
    // Builds the level's control panel.
    static void Load(QvLevelMap* map);
    // Deletes it.
    static void Clear();
};
