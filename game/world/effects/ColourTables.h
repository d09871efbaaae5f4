// The 8-bit colour tables: the current level's shade, palette, fog and
// blend tables, and the intro palette of the menus.
//
// This is the stand-in that serves until the world is built: each entry
// point only writes its call to the call journal (KrCallJournal.h).
#pragma once

// Loads the colour tables at start (through LoadLevelColourTables).
void InitColourTables();
// Loads the current level's shade, palette, fog and blend tables.
void LoadLevelColourTables();
// Loads "..\media\intro.pal" and installs it as the display palette.
void LoadIntroPalette();
