#include "game/world/QVLightManager.h"

#include "framework/KrCallJournal.h"

void QVLightManager::Init() { krJournalCall("QVLightManager::Init"); }

void QVLightManager::Destroy() { krJournalCall("QVLightManager::Destroy"); }
