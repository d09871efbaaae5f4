#include "game/base/KrCallJournal.h"

#include <cstdarg>
#include <cstdio>
#include <deque>

namespace {

// Bounded so that a long run with stand-ins called every level cannot grow
// without end.
constexpr std::size_t kJournalLimit = 4096;

std::deque<std::string>& Lines()
{
    static std::deque<std::string> lines;
    return lines;
}

}  // namespace

void krJournalCall(const char* format, ...)
{
    char line[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    auto& lines = Lines();
    lines.emplace_back(line);
    if (lines.size() > kJournalLimit) lines.pop_front();
}

std::vector<std::string> krCallJournal() { return {Lines().begin(), Lines().end()}; }

void krClearCallJournal() { Lines().clear(); }
