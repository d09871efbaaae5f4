#include "game/world/effects/ColourTables.h"

#include "game/base/KrCallJournal.h"

void InitColourTables()
{
    krJournalCall("InitColourTables");
    LoadLevelColourTables();
}

void LoadLevelColourTables() { krJournalCall("LoadLevelColourTables"); }

void LoadIntroPalette() { krJournalCall("LoadIntroPalette"); }
