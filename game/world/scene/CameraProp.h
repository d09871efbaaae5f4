// Camera props: where the player enters each level. The camera-prop map
// reads the CAMERAPROP section of every playable level's map file once at
// start (QvLevelMap, levels 1 to the start-up map's PlayableLevels, at most
// 40) and makes one CameraProp actor per level: its level number, the
// section's Position and Orientation and its StartCell (the portal cell the
// level starts in). Each prop's init enters it in the per-level table, from
// which the scene manager takes a level's start position and orientation
// and the fixed elements its start cell, by level number, at any time.
//
// A record without Position or Orientation keeps the reader's defaults,
// the origin and the identity rotation; so does a level whose section or
// file is missing. A level number outside the table (below 1, above 40) or
// one without a prop reads no prop: it starts at the origin facing along
// the identity rotation, with no start cell.
//
// Making and deleting the map and the position and orientation lookups are
// written to the call journal (QVCallJournal.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/KrActor.h"
#include "framework/math/KrRotation.h"
#include "framework/math/KrVector.h"

class CameraProp : public KrActor {
public:
    // The table's levels run from 1 to MaxLevels.
    static constexpr int MaxLevels = 40;

    // A prop of a level counted from 1; the start cell is copied (null gives
    // an empty name).
    CameraProp(int level, const KrVector3& position, const KrRotation& orientation, const char* startCell);
    // Takes the prop out of the table when the table holds it.
    ~CameraProp() override;

    // Enters the prop in the table as its level's prop, in place of any
    // earlier one. A level outside the table is traced and not entered.
    void init() override;

    int Level() const { return level; }
    const KrVector3& Position() const { return position; }
    const KrRotation& Orientation() const { return orientation; }
    const char* StartCell() const { return startCell.c_str(); }

    // The start of a level counted from 1: the position and orientation of
    // its prop, else the origin and the identity rotation.
    static KrVector3 GetPosition(int level);
    static KrRotation GetOrientation(int level);
    // The name of the portal cell the level starts in (empty when its
    // record names none); null when the level is outside the table or has
    // no prop.
    static const char* GetStartCell(int level);
    // The level's prop in the table, or null.
    static const CameraProp* Find(int level);

    // Gives a level a start without a map file (tests): a prop of its own,
    // kept until ClearStarts, that takes the level's place in the table.
    static void SetStart(int level, const KrVector3& position, const KrRotation& orientation,
                         const char* startCell = nullptr);
    // Forgets every start: deletes the props SetStart made and empties the
    // table.
    static void ClearStarts();

private:
    std::int32_t level;
    KrVector3 position;
    KrRotation orientation;
    std::string startCell;
};

class CameraPropMap {
public:
    // Reads each playable level's CAMERAPROP record and makes and inits its
    // prop.
    CameraPropMap();
    // Deletes every prop and forgets every start.
    virtual ~CameraPropMap();
    CameraPropMap(const CameraPropMap&) = delete;
    CameraPropMap& operator=(const CameraPropMap&) = delete;

    // The number of props made: one per playable level.
    int Count() const { return static_cast<int>(props.size()); }

private:
    std::vector<std::unique_ptr<CameraProp>> props;
};
