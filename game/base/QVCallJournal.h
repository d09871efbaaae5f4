// The game's call journal: a trace of the calls whose order the game's
// start-up, level load and shutdown depend on. Every entry point that the
// shell calls writes its own line in its own function: its qualified name
// and the arguments that matter, so that the journal follows the code that
// ran and a renamed or reordered call cannot leave code and journal
// disagreeing. Callers never write lines for the components they call.
// The framework's entry points report through the framework's call trace
// (krTraceCall), which the journal listens to from start-up on. Tests read
// the order back; the game's own code never reads it.
#pragma once

#include <string>
#include <vector>

class QVCallJournal {
public:
    // Appends one printf-style line (cut at 255 characters). The journal
    // keeps the most recent 4096 lines.
    static void Write(const char* format, ...) __attribute__((format(printf, 1, 2)));
    // The lines written since the last Clear, oldest first.
    static std::vector<std::string> Lines();
    static void Clear();
};
