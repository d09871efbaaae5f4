/*
 * Holds the current level's control panel behind a single static pointer. Load replaces the panel
 * with one built from the level's CNTRLPAN record, Clear deletes it, and a panel's destructor
 * nulls the pointer when that panel is the one held. Both panel constructors reset levelGravity to
 * (0, -0.2, 0), whatever the gravity strength.
 */
#include "game/world/scene/CntrlpanMap.h"

#include <utility>

#include "game/base/QVCallJournal.h"
#include "game/base/QvLevelMap.h"

const KrVector3 theUpVector{0.0f, 1.0f, 0.0f};
KrVector3 levelGravity{0.0f, -0.2f, 0.0f};

namespace {

// A panel keeps the game's gravity at a fixed strength along the up vector;
// the record's GravityStr is kept on the panel only.
constexpr float GravityAlongUp = -0.2f;

// Far bounds that the region test keeps whatever the level says.
constexpr float RegionCeiling = 100000.0f;
constexpr float RegionSide = 1000000.0f;

Cntrlpan*& Held()
{
    static Cntrlpan* panel = nullptr;
    return panel;
}

}  // namespace

Cntrlpan::Cntrlpan()
    : gravityStrength(QvLvlCntrlpan{}.GravityStr),
      regionMin(NoRegion, 0.0f, 0.0f),
      regionMax(0.0f, 0.0f, 0.0f),
      regionTestEnabled(0)
{
    levelGravity = theUpVector * GravityAlongUp;
}

Cntrlpan::Cntrlpan(float gravityStrength, const KrVector3& regionMax, const KrVector3& regionMin)
    : gravityStrength(gravityStrength), regionMin(regionMin), regionMax(regionMax), regionTestEnabled(0)
{
    levelGravity = theUpVector * GravityAlongUp;
}

Cntrlpan::~Cntrlpan()
{
    // Keeps Current from returning a deleted panel when a held panel is deleted outside Load or
    // Clear.
    if (Held() == this) Held() = nullptr;
}

void Cntrlpan::init()
{
    regionTestEnabled = regionMin.x != NoRegion ? 1 : 0;
    if (!regionTestEnabled) return;
    for (int axis = 0; axis < 3; ++axis)
        if (regionMin[axis] > regionMax[axis]) std::swap(regionMin[axis], regionMax[axis]);
}

bool Cntrlpan::IsInGameRegion(const KrVector3& p) const
{
    if (!regionTestEnabled) return true;
    // With a minimum y of -10, a point at y -11 is outside, and so is one at y 200000 by the
    // ceiling; z is never looked at.
    return p.y >= regionMin.y && p.y <= RegionCeiling && p.x >= -RegionSide && p.x <= RegionSide;
}

void CntrlpanMap::Load(QvLevelMap* map)
{
    QVCallJournal::Write("CntrlpanMap::Load%s", map ? "" : " (no map)");
    const QvLvlCntrlpan record = map != nullptr ? map->ReadCntrlpan() : QvLvlCntrlpan{};
    delete Held();
    Held() = new Cntrlpan(record.GravityStr, record.vMaxGameRegion, record.vMinGameRegion);
    Held()->init();
}

void CntrlpanMap::Clear()
{
    QVCallJournal::Write("CntrlpanMap::Clear");
    delete Held();
    Held() = nullptr;
}

Cntrlpan* CntrlpanMap::Current() { return Held(); }
