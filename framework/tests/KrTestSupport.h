// Shared helpers of the framework tests: capture the trace lines and count
// stops instead of dying.
#pragma once

#include <string>
#include <vector>

#include "framework/KrTrace.h"
#include "platform/Debug.h"

namespace krtest {

inline int& stopCount()
{
    static int count = 0;
    return count;
}

inline void countStop() { ++stopCount(); }

// While alive, trace texts are collected and a stop only counts.
class TraceCapture {
public:
    TraceCapture()
    {
        stopCount() = 0;
        previousHook = kr::setStopHook(&countStop);
        platform::SetTraceSink([this](const char* text) { lines.emplace_back(text); });
    }
    ~TraceCapture()
    {
        platform::SetTraceSink(nullptr);
        kr::setStopHook(previousHook);
    }
    TraceCapture(const TraceCapture&) = delete;
    TraceCapture& operator=(const TraceCapture&) = delete;

    std::string all() const
    {
        std::string s;
        for (const std::string& line : lines)
            s += line;
        return s;
    }

    std::vector<std::string> lines;

private:
    kr::StopHook previousHook;
};

}  // namespace krtest
