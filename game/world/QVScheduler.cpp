/*
 * Journal-only scheduler: Init and Destroy each write one journal line.
 */
#include "game/world/QVScheduler.h"

#include "framework/KrCallJournal.h"

void QVScheduler::Init() { krJournalCall("QVScheduler::Init"); }

void QVScheduler::Destroy() { krJournalCall("QVScheduler::Destroy"); }
