/*
 * Journal-only waves: Init and Destroy each write one journal line.
 */
#include "game/world/QVWave.h"

#include "framework/KrCallJournal.h"

void QVWave::Init() { krJournalCall("QVWave::Init"); }

void QVWave::Destroy() { krJournalCall("QVWave::Destroy"); }
