// The call journal of the stand-ins that serve for the world and the
// creatures until those subsystems are built: each stand-in entry point
// writes one line, its qualified name and the arguments that matter, so
// that tests of the game's start-up, level load and shutdown read back the
// order in which the shell called them. The game's own code never reads it.
#pragma once

#include <string>
#include <vector>

// Appends one printf-style line (cut at 255 characters). The journal keeps
// the most recent 4096 lines.
void krJournalCall(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The lines written since the last krClearCallJournal, oldest first.
std::vector<std::string> krCallJournal();
void krClearCallJournal();
