#include "game/world/QVLadder.h"

#include "framework/KrCallJournal.h"

void QVLadder::Init() { krJournalCall("QVLadder::Init"); }

void QVLadder::Destroy() { krJournalCall("QVLadder::Destroy"); }
