/*
 * Keeps one camera prop per level in a table of slots 1 to MaxLevels, which Find, GetPosition,
 * GetOrientation and GetStartCell read. A prop enters its slot only in init and leaves it in its
 * destructor, and only while the slot still points at it, so deleting an older prop never clears a
 * newer one for the same level. CameraPropMap owns the props it reads from the level maps; the
 * props SetStart makes are owned by Given and freed by ClearStarts.
 */
#include "game/world/scene/CameraProp.h"

#include <array>
#include <map>

#include "framework/KrTrace.h"
#include "game/base/QVCallJournal.h"
#include "game/base/QVstartMap.h"
#include "game/base/QvLevelMap.h"

namespace {

// The prop of each level, by level number (slot 0 unused).
std::array<CameraProp*, CameraProp::MaxLevels + 1>& Table()
{
    // Function-local, so the table exists and is all null on its first use, whichever caller comes
    // first.
    static std::array<CameraProp*, CameraProp::MaxLevels + 1> table{};
    return table;
}

// The props that SetStart made, by level.
std::map<int, std::unique_ptr<CameraProp>>& Given()
{
    static std::map<int, std::unique_ptr<CameraProp>> given;
    return given;
}

bool InTable(int level) { return level >= 1 && level <= CameraProp::MaxLevels; }

}  // namespace

CameraProp::CameraProp(int level, const KrVector3& position, const KrRotation& orientation, const char* startCell)
    : level(level), position(position), orientation(orientation), startCell(startCell ? startCell : "")
{}

CameraProp::~CameraProp()
{
    // For example, a map prop for level 3 replaced by SetStart(3, ...) leaves slot 3 pointing at
    // the new prop when the map is deleted.
    if (InTable(level) && Table()[level] == this) Table()[level] = nullptr;
}

void CameraProp::init()
{
    if (!InTable(level)) {
        krTrace("CameraProp: level %d is outside the levels 1 to %d; not entered.\n", level, MaxLevels);
        return;
    }
    Table()[level] = this;
}

const CameraProp* CameraProp::Find(int level) { return InTable(level) ? Table()[level] : nullptr; }

KrVector3 CameraProp::GetPosition(int level)
{
    QVCallJournal::Write("CameraProp::GetPosition %d", level);
    const CameraProp* prop = Find(level);
    return prop != nullptr ? prop->position : KrVector3{0.0f, 0.0f, 0.0f};
}

KrRotation CameraProp::GetOrientation(int level)
{
    QVCallJournal::Write("CameraProp::GetOrientation %d", level);
    const CameraProp* prop = Find(level);
    return prop != nullptr ? prop->orientation : KrRotation{0.0f, 0.0f, 0.0f, 1.0f};
}

const char* CameraProp::GetStartCell(int level)
{
    const CameraProp* prop = Find(level);
    // The pointer is into the prop's own string and stays valid only as long as that prop lives.
    return prop != nullptr ? prop->StartCell() : nullptr;
}

void CameraProp::SetStart(int level, const KrVector3& position, const KrRotation& orientation, const char* startCell)
{
    auto prop = std::make_unique<CameraProp>(level, position, orientation, startCell);
    prop->init();
    // The one it replaces (if any) finds itself out of the table and leaves it.
    Given()[level] = std::move(prop);
}

void CameraProp::ClearStarts()
{
    Given().clear();
    // Also empties slots still held by a map's props, so a lookup after this finds no prop even
    // while the map lives.
    Table().fill(nullptr);
}

CameraPropMap::CameraPropMap()
{
    QVCallJournal::Write("CameraPropMap::CameraPropMap");
    const int levels = StartMap.GetStartupSceneMgr()->PlayableLevels();
    for (int level = 1; level <= levels && level <= CameraProp::MaxLevels; ++level) {
        QvLvlCameraProp record;
        {
            // Scoped so the level map is let go before the prop is made.
            QvLevelMap map(level);
            record = map.ReadCameraProp();
        }
        // The reader keeps the name within its buffer; cut it there all the same.
        record.StartCell[QvLvlCameraProp::TextSize - 1] = '\0';
        props.push_back(std::make_unique<CameraProp>(level, record.Position, record.Orientation, record.StartCell));
        props.back()->init();
    }
}

CameraPropMap::~CameraPropMap()
{
    QVCallJournal::Write("CameraPropMap::~CameraPropMap");
    props.clear();
    // Clearing props first lets each map prop leave its own slot; ClearStarts then frees the given
    // props and nulls whatever slots remain.
    CameraProp::ClearStarts();
}
