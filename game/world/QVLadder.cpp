/*
 * Journal-only ladders: Init and Destroy each write one journal line.
 */
#include "game/world/QVLadder.h"

#include "game/base/KrCallJournal.h"

void QVLadder::Init() { krJournalCall("QVLadder::Init"); }

void QVLadder::Destroy() { krJournalCall("QVLadder::Destroy"); }
