#include "game/world/effects/QVScheduler.h"

#include "game/base/KrCallJournal.h"

void QVScheduler::Init() { krJournalCall("QVScheduler::Init"); }

void QVScheduler::Destroy() { krJournalCall("QVScheduler::Destroy"); }
