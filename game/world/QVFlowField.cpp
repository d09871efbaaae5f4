#include "game/world/QVFlowField.h"

#include "framework/KrCallJournal.h"

void QVFlowField::Init() { krJournalCall("QVFlowField::Init"); }

void QVFlowField::Clear() { krJournalCall("QVFlowField::Clear"); }
