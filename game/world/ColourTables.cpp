/*
 * Each entry point only records its call. InitColourTables also runs LoadLevelColourTables, so
 * both calls are recorded in that order.
 */
#include "game/world/ColourTables.h"

#include "framework/KrCallJournal.h"

void InitColourTables()
{
    krJournalCall("InitColourTables");
    LoadLevelColourTables();
}

void LoadLevelColourTables() { krJournalCall("LoadLevelColourTables"); }

void LoadIntroPalette() { krJournalCall("LoadIntroPalette"); }
