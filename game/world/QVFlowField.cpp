/*
 * Journal-only flow fields: Init and Clear each write one journal line.
 */
#include "game/world/QVFlowField.h"

#include "game/base/KrCallJournal.h"

void QVFlowField::Init() { krJournalCall("QVFlowField::Init"); }

void QVFlowField::Clear() { krJournalCall("QVFlowField::Clear"); }
