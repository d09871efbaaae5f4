/*
 * Keeps one start position and orientation per level in a map that every call shares. Constructing
 * CameraPropMap reads the camera prop of each level from 1 to the playable count into that map,
 * and destroying it clears the map. A lookup for a level with no entry gets the origin and the
 * identity rotation.
 */
#include "game/world/CameraProp.h"

#include <map>
#include <utility>

#include "game/base/KrCallJournal.h"
#include "game/base/QVstartMap.h"
#include "game/base/QvLevelMap.h"

namespace {

// This is a function-local static, created on its first use.
std::map<int, std::pair<KrVector3, KrRotation>>& Starts()
{
    static std::map<int, std::pair<KrVector3, KrRotation>> starts;
    return starts;
}

}  // namespace

CameraPropMap::CameraPropMap()
{
    krJournalCall("CameraPropMap::CameraPropMap");
    const int levels = StartMap.GetStartupSceneMgr()->PlayableLevels();
    for (int level = 1; level <= levels; ++level) {
        QvLevelMap map(level);
        const QvLvlCameraProp prop = map.ReadCameraProp();
        CameraProp::SetStart(level, prop.Position, prop.Orientation);
    }
}

CameraPropMap::~CameraPropMap()
{
    krJournalCall("CameraPropMap::~CameraPropMap");
    CameraProp::ClearStarts();
}

KrVector3 CameraProp::GetPosition(int level)
{
    krJournalCall("CameraProp::GetPosition %d", level);
    auto found = Starts().find(level);
    return found != Starts().end() ? found->second.first : KrVector3{0.0f, 0.0f, 0.0f};
}

KrRotation CameraProp::GetOrientation(int level)
{
    krJournalCall("CameraProp::GetOrientation %d", level);
    auto found = Starts().find(level);
    return found != Starts().end() ? found->second.second : KrRotation{0.0f, 0.0f, 0.0f, 1.0f};
}

void CameraProp::SetStart(int level, const KrVector3& position, const KrRotation& orientation)
{
    // Setting a start again for the same level replaces the earlier one.
    Starts()[level] = {position, orientation};
}

void CameraProp::ClearStarts() { Starts().clear(); }
