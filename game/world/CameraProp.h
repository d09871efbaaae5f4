// Camera props: where the player enters each level. The camera-position
// map reads the CAMERAPROP section of every playable level's map file once
// at start and makes one camera prop per level; the scene manager asks for
// a level's start position and orientation when the level starts.
//
// This is the stand-in that serves until the world is built. Creating the
// map opens each playable level's map file (QvLevelMap, levels 1 to
// the start-up map's PlayableLevels) and gives the level the Position
// and Orientation of its CAMERAPROP section (the section's defaults, the
// origin and the identity rotation, when the section or the file is
// missing); deleting it forgets every start. A level without a start
// starts at the origin facing along the identity rotation. SetStart gives
// a level a start without a map file (tests). The construction, the
// destruction and the lookups are written to the call journal
// (KrCallJournal.h).
#pragma once

#include "framework/math/KrRotation.h"
#include "framework/math/KrVector.h"

class CameraPropMap {
public:
    CameraPropMap();
    virtual ~CameraPropMap();
    CameraPropMap(const CameraPropMap&) = delete;
    CameraPropMap& operator=(const CameraPropMap&) = delete;
};

class CameraProp {
public:
    // The start of a level counted from 1.
    static KrVector3 GetPosition(int level);
    static KrRotation GetOrientation(int level);
    // Gives a level a start (what the level's CAMERAPROP section would).
    static void SetStart(int level, const KrVector3& position, const KrRotation& orientation);
    // Forgets every start given.
    static void ClearStarts();
};
