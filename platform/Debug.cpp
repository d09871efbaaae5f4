// Debugger output. The game traces freely; on this platform the trace goes
// to a sink that tests can replace or read back, and to standard error when
// QEL_TRACE is set so a developer can watch it.
#include "platform/Debug.h"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>

namespace platform {
namespace {

constexpr std::size_t kTraceLogLimit = 1024;

std::mutex gTraceMutex;
TraceSink gSink;
std::deque<std::string> gLog;

}  // namespace

void SetTraceSink(TraceSink sink) {
    std::lock_guard<std::mutex> lock(gTraceMutex);
    gSink = std::move(sink);
}

std::vector<std::string> TraceLog() {
    std::lock_guard<std::mutex> lock(gTraceMutex);
    return std::vector<std::string>(gLog.begin(), gLog.end());
}

void ClearTraceLog() {
    std::lock_guard<std::mutex> lock(gTraceMutex);
    gLog.clear();
}

}  // namespace platform

namespace win32 {

void OutputDebugStringA(LPCSTR text) {
    using namespace platform;
    if (!text) return;
    TraceSink sink;
    {
        std::lock_guard<std::mutex> lock(gTraceMutex);
        gLog.emplace_back(text);
        if (gLog.size() > kTraceLogLimit) gLog.pop_front();
        sink = gSink;
    }
    if (sink) {
        sink(text);
    } else if (std::getenv("QEL_TRACE")) {
        std::fputs(text, stderr);
    }
}

}  // namespace win32
