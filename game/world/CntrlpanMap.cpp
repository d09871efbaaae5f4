#include "game/world/CntrlpanMap.h"

#include "game/base/KrCallJournal.h"

void CntrlpanMap::Load(QvLevelMap* map) { krJournalCall("CntrlpanMap::Load%s", map ? "" : " (no map)"); }

void CntrlpanMap::Clear() { krJournalCall("CntrlpanMap::Clear"); }
