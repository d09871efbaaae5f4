/*
 * Formats trace lines and hands each finished line to the debugger output, and sends call-trace
 * lines to a replaceable listener. An assertion or failed call traces its line, then records a
 * shorter reason with the source's folders stripped, then calls the stop hook, which aborts unless
 * replaced. The hook, the listener and both text buffers are file-wide state shared by every
 * caller.
 */
#include "framework/KrTrace.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "platform/Debug.h"

namespace {

// abort never returns, so code after a stop runs only under a replaced hook.
void defaultStop() { std::abort(); }

// setStopHook never stores null, so stop() can call the hook without a check.
kr::StopHook g_stopHook = &defaultStop;
kr::CallListener g_callListener = nullptr;

// One shared line buffer, as the debugger output takes a finished text.
char g_traceBuffer[kr::TraceMaxLength + 1];
// The last stop's reason (kr::stopReason).
char g_stopReason[kr::TraceMaxLength + 1];

// A source's name without its folders.
const char* baseName(const char* file)
{
    // A null name gives "" so the reason still formats a string.
    if (file == nullptr) return "";
    // base moves past every separator of either kind: "src/fw\KrSched.cpp" gives "KrSched.cpp",
    // and a name ending in a separator gives "".
    const char* base = file;
    for (const char* p = file; *p != '\0'; ++p)
        if (*p == '/' || *p == '\\') base = p + 1;
    return base;
}

void stop() { g_stopHook(); }

}  // namespace

namespace kr {

StopHook setStopHook(StopHook hook)
{
    StopHook previous = g_stopHook;
    // Null maps back to the default, which keeps the hook callable.
    g_stopHook = hook ? hook : &defaultStop;
    return previous;
}

bool stopHookIsDefault() { return g_stopHook == &defaultStop; }

const char* stopReason() { return g_stopReason; }

CallListener setCallListener(CallListener listener)
{
    CallListener previous = g_callListener;
    // Null is allowed and turns krTraceCall into a no-op.
    g_callListener = listener;
    return previous;
}

}  // namespace kr

int krTrace(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // Bounded: an over-long message is cut rather than overrunning the line.
    std::vsnprintf(g_traceBuffer, sizeof g_traceBuffer, format, args);
    va_end(args);
    win32::OutputDebugStringA(g_traceBuffer);
    return 0;
}

void krTraceCall(const char* format, ...)
{
    // Without a listener the arguments are not even formatted.
    if (g_callListener == nullptr) return;
    // A local buffer, apart from krTrace's shared one, so a listener that calls krTrace does not
    // overwrite the line it was handed.
    char line[kr::TraceMaxLength + 1];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    g_callListener(line);
}

void krAssertFailed(const char* file, int line, const char* expression)
{
    // The trace keeps the full path; the reason is written before stop() so a hook can read it
    // through kr::stopReason().
    krTrace("Assert Failure: %s: %d: %s failed!\n", file, line, expression);
    std::snprintf(g_stopReason, sizeof g_stopReason, "%s: %d: %s failed!", baseName(file), line,
                  expression != nullptr ? expression : "");
    stop();
}

void krErrorFailed(const char* file, int line, const char* call, long rval)
{
    krTrace("Error: %s: %d: %s failed! rval = %ld\n", file, line, call, rval);
    // Same order as an assertion: trace, reason, then stop.
    std::snprintf(g_stopReason, sizeof g_stopReason, "%s: %d: %s failed! rval = %ld", baseName(file), line,
                  call != nullptr ? call : "", rval);
    stop();
}
