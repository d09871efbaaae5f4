// The game's entry and its main window's message table. The entry lets
// only one copy of the game run, moves into the data directory, reads the
// start-up map and hands control to the framework's title with the
// message table: open, run, close.
//
// The handlers of the table run inside the title's window procedure; each
// returns 0, and because every one of the nineteen messages has a node in
// the event table, none of them reaches the default window procedure
// unless its handler passes it on.
#pragma once

#include <cstdint>

#include "framework/KrEventTable.h"
#include "platform/Win32Types.h"

// The table, filled by a static initialiser before the entry runs, and
// the number of its rows.
constexpr int MainMessageTableLength = 19;
extern const KrEventEntry MainMessageTable[MainMessageTableLength];
extern const std::int32_t MainMessageCount;

// Returns the process's exit code (KrExitStatus, framework/KrTitle.h):
// 0 when the game was closed or handed over to a running copy, else the
// failure that ended it. The command line is not read.
int WinMain(win32::HINSTANCE instance, win32::HINSTANCE previousInstance, char* commandLine, int showCommand);

// Posts WM_QUIT with exit code 0.
void PostQuit();

// The program's compiled-in resources: the class name (string 1, also
// the icon's and the accelerator table's name), the window title (2) and
// the title's data file (3). The program registers them before the entry.
void RegisterMainResources();
