#include "game/base/QVCallJournal.h"

#include <cstdarg>
#include <cstdio>
#include <deque>

#include "framework/KrTrace.h"

namespace {

// Bounded so that a long run that loads level after level cannot grow
// without end.
constexpr std::size_t kJournalLimit = 4096;

// Never destroyed: components that journal may still be called while the
// program's statics are being torn down.
std::deque<std::string>& Kept()
{
    static auto* lines = new std::deque<std::string>;
    return *lines;
}

void FromFramework(const char* line) { QVCallJournal::Write("%s", line); }

// The framework's entry points reach the journal from start-up on.
[[maybe_unused]] const bool g_listening = (kr::setCallListener(&FromFramework), true);

}  // namespace

void QVCallJournal::Write(const char* format, ...)
{
    char line[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    auto& lines = Kept();
    lines.emplace_back(line);
    if (lines.size() > kJournalLimit) lines.pop_front();
}

std::vector<std::string> QVCallJournal::Lines() { return {Kept().begin(), Kept().end()}; }

void QVCallJournal::Clear() { Kept().clear(); }
