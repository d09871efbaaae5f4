#include "game/world/PowerUpMap.h"

#include "game/base/KrCallJournal.h"

PowerUpMap::PowerUpMap(QvLevelMap* map) { krJournalCall("PowerUpMap::PowerUpMap%s", map ? "" : " (no map)"); }

PowerUpMap::~PowerUpMap() { krJournalCall("PowerUpMap::~PowerUpMap"); }
