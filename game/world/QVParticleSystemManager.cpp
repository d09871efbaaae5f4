/*
 * Journal-only particle systems: Init and Destroy each write one journal line and schedule
 * nothing.
 */
#include "game/world/QVParticleSystemManager.h"

#include "game/base/KrCallJournal.h"

void QVParticleSystemManager::Init() { krJournalCall("QVParticleSystemManager::Init"); }

void QVParticleSystemManager::Destroy() { krJournalCall("QVParticleSystemManager::Destroy"); }
