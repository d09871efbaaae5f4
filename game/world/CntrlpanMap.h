// The level's control panel: gravity and the game region from the level
// map's CNTRLPAN section.
//
// This is the stand-in that serves until the world is built: each entry
// point only writes its call to the call journal (KrCallJournal.h).
#pragma once

#include "framework/math/KrVector.h"

class QvLevelMap;

// The game's up vector (0, 1, 0) and its gravity, which each control panel
// sets to -0.2 times up: shared by the creatures' and the player's motion.
extern const KrVector3 theUpVector;
extern KrVector3 theGravity;

class CntrlpanMap {
public:
    // Builds the level's control panel.
    static void Load(QvLevelMap* map);
    // Deletes it.
    static void Clear();
};
