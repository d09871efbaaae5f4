// The status line's messages in a test. RecordStatusLines empties the one
// list and has the line hand it every message, formatted and cut as it
// would be drawn, instead of drawing it; StopRecordingStatusLines draws
// again. One list, as the line has one recorder: a fixture that records
// sees every component's messages.
#pragma once

#include <string>
#include <vector>

#include "game/base/QVStatus.h"

namespace statustest {

inline std::vector<std::string>& StatusLines()
{
    static std::vector<std::string> lines;
    return lines;
}

inline void RecordStatusLines()
{
    StatusLines().clear();
    Status.SetRecorder([](const char* text) { StatusLines().emplace_back(text); });
}

inline void StopRecordingStatusLines() { Status.SetRecorder(nullptr); }

}  // namespace statustest
