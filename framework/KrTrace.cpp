#include "framework/KrTrace.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "platform/Debug.h"

namespace {

void defaultStop() { std::abort(); }

kr::StopHook gStopHook = &defaultStop;

// One shared line buffer, as the debugger output takes a finished text.
char gTraceBuffer[kr::TraceMaxLength + 1];

void stop() { gStopHook(); }

}  // namespace

namespace kr {

StopHook setStopHook(StopHook hook) {
    StopHook previous = gStopHook;
    gStopHook = hook ? hook : &defaultStop;
    return previous;
}

}  // namespace kr

int krTrace(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // Bounded: an over-long message is cut rather than overrunning the line.
    std::vsnprintf(gTraceBuffer, sizeof gTraceBuffer, format, args);
    va_end(args);
    win32::OutputDebugStringA(gTraceBuffer);
    return 0;
}

void krAssertFailed(const char* file, int line, const char* expression) {
    krTrace("Assert Failure: %s: %d: %s failed!\n", file, line, expression);
    stop();
}

void krErrorFailed(const char* file, int line, const char* call, long rval) {
    krTrace("Error: %s: %d: %s failed! rval = %ld\n", file, line, call, rval);
    stop();
}
