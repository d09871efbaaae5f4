// Debugger output. OutputDebugStringA writes to the trace sink: by default
// standard error when QEL_TRACE is set, and always into a ring of recent
// lines that tests can read back.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/Win32Types.h"

namespace win32 {

void OutputDebugStringA(LPCSTR text);

}  // namespace win32

namespace platform {

// Replaces the trace sink (null restores the default). The sink receives
// each text exactly as given to OutputDebugStringA.
using TraceSink = std::function<void(const char*)>;
void SetTraceSink(TraceSink sink);

// The texts written since the last ClearTraceLog (at most the last 1024).
std::vector<std::string> TraceLog();
void ClearTraceLog();

}  // namespace platform
