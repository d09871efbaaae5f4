// Debugger output. The game traces freely; on this platform the trace goes
// to a sink that tests can replace or read back, and to standard error when
// QEL_TRACE is set so a developer can watch it.
#include "platform/Debug.h"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>

#include "platform/Ascii.h"

namespace platform {
namespace {

constexpr std::size_t kTraceLogLimit = 1024;

std::mutex g_traceMutex;
TraceSink g_sink;
std::deque<std::string> g_log;

}  // namespace

void SetTraceSink(TraceSink sink)
{
    std::lock_guard<std::mutex> lock(g_traceMutex);
    g_sink = std::move(sink);
}

std::vector<std::string> TraceLog()
{
    std::lock_guard<std::mutex> lock(g_traceMutex);
    return std::vector<std::string>(g_log.begin(), g_log.end());
}

void ClearTraceLog()
{
    std::lock_guard<std::mutex> lock(g_traceMutex);
    g_log.clear();
}

}  // namespace platform

namespace win32 {

void OutputDebugStringA(LPCSTR text)
{
    using namespace platform;
    if (!text) return;
    TraceSink sink;
    {
        std::lock_guard<std::mutex> lock(g_traceMutex);
        g_log.emplace_back(text);
        if (g_log.size() > kTraceLogLimit) g_log.pop_front();
        sink = g_sink;
    }
    if (sink) {
        sink(text);
    } else if (std::getenv("QEL_TRACE")) {
        std::fputs(PrintableText(text).c_str(), stderr);
    }
}

}  // namespace win32
