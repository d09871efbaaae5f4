/*
 * Defines the shared up vector and gravity. Load and Clear only record their call, and Load notes
 * when it gets no map.
 */
#include "game/world/CntrlpanMap.h"

#include "game/base/KrCallJournal.h"

const KrVector3 theUpVector{0.0f, 1.0f, 0.0f};
KrVector3 theGravity{0.0f, -0.2f, 0.0f};

void CntrlpanMap::Load(QvLevelMap* map) { krJournalCall("CntrlpanMap::Load%s", map ? "" : " (no map)"); }

void CntrlpanMap::Clear() { krJournalCall("CntrlpanMap::Clear"); }
