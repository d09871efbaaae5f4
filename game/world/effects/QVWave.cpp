#include "game/world/effects/QVWave.h"

#include "game/base/KrCallJournal.h"

void QVWave::Init() { krJournalCall("QVWave::Init"); }

void QVWave::Destroy() { krJournalCall("QVWave::Destroy"); }
