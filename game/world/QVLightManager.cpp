/*
 * Journal-only lights: Init and Destroy each write one journal line.
 */
#include "game/world/QVLightManager.h"

#include "game/base/KrCallJournal.h"

void QVLightManager::Init() { krJournalCall("QVLightManager::Init"); }

void QVLightManager::Destroy() { krJournalCall("QVLightManager::Destroy"); }
