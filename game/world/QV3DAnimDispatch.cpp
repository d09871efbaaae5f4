/*
 * Journal-only animation dispatcher: Load notes a null map, and neither call creates or frees
 * anything.
 */
#include "game/world/QV3DAnimDispatch.h"

#include "game/base/KrCallJournal.h"

void QV3DAnimDispatch::Load(QvLevelMap* map) { krJournalCall("QV3DAnimDispatch::Load%s", map ? "" : " (no map)"); }

void QV3DAnimDispatch::Clear() { krJournalCall("QV3DAnimDispatch::Clear"); }
