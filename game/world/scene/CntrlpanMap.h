// The level's control panel: its gravity strength and its game region,
// from the CNTRLPAN section of the level map. Each level load makes the
// level's panel (Cntrlpan) and the level's end deletes it; creatures and the player ask the current panel whether a
// position is inside the game region.
//
// A CNTRLPAN record without vMinGameRegion or vMaxGameRegion, or a level
// without the section, keeps the reader's defaults (QvLevelMap.h).
//
// CntrlpanMap's Load and Clear write their calls to the call journal
// (QVCallJournal.h).
#pragma once

#include <cstdint>

#include "framework/KrActor.h"
#include "framework/math/KrVector.h"

class QvLevelMap;

// The game's up vector (0, 1, 0) and its gravity, which each control panel
// sets to -0.2 times up: shared by the creatures' and the player's motion.
// The gravity's lifetime: the level (each level's control panel sets it).
extern const KrVector3 theUpVector;
extern KrVector3 levelGravity;

class Cntrlpan : public KrActor {
public:
    // The region minimum's x that means "no region": init leaves the region
    // test off for a panel that holds it.
    static constexpr float NoRegion = 77.42734f;

    // A panel without a region (NoRegion in the minimum's x).
    Cntrlpan();
    Cntrlpan(float gravityStrength, const KrVector3& regionMax, const KrVector3& regionMin);
    ~Cntrlpan() override;

    // Turns the region test on unless the minimum's x is NoRegion; when on,
    // orders each axis so that the minimum is not above the maximum.
    void init() override;

    // True when the region test is off. Otherwise only the floor and a far
    // ceiling and side are kept: y at least the region's minimum y and at
    // most 100000, x within plus or minus 1000000. The region's other
    // bounds are not tested.
    bool IsInGameRegion(const KrVector3& p) const;

    float GravityStrength() const { return gravityStrength; }
    const KrVector3& RegionMin() const { return regionMin; }
    const KrVector3& RegionMax() const { return regionMax; }
    bool RegionTestEnabled() const { return regionTestEnabled != 0; }

private:
    float gravityStrength;
    KrVector3 regionMin;
    KrVector3 regionMax;
    std::int32_t regionTestEnabled;
};

class CntrlpanMap {
public:
    // Reads the level's CNTRLPAN record and makes, keeps and inits the
    // level's panel in place of any held one; a null map gives the reader's
    // defaults.
    static void Load(QvLevelMap* map);
    // Deletes the held panel.
    static void Clear();
    // The held panel, the level's (null between levels): the one way to
    // the level's game region.
    static Cntrlpan* Current();
};
