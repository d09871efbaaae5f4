// Debug trace, assertions and failed-call reports of the framework.
//
// Every framework message goes through krTrace, which hands one formatted
// line to the debugger output. An assertion prints
//   "Assert Failure: <file>: <line>: <expression> failed!\n"
// and a failed call prints
//   "Error: <file>: <line>: <call> failed! rval = <value>\n"
// and both then stop the program through the stop hook. The hook is
// replaceable so that tests (and tools that prefer to limp on) can observe
// the stop instead of dying; code after a KR_ASSERT therefore always leaves
// its objects in a usable state when the hook returns.
#pragma once

namespace kr {

// Longest text krTrace hands on; longer output is cut to this length.
constexpr int TraceMaxLength = 255;

// Called after an assertion or error line has been traced. The default
// aborts the process. Returns the previous hook; null restores the default.
using StopHook = void (*)();
StopHook setStopHook(StopHook hook);
// True while no hook is set (the default aborts).
bool stopHookIsDefault();

// What the last stop was for, for a hook that reports it: the traced line
// without its kind and line end, the source named without its folders
// ("KrSched.cpp: 142: NULL != phase failed!", "qvportalrend: 35: dynamic
// failed!", "KrPPFile.cpp: 67: krPPAscend(...) failed! rval = 0"). Empty
// before the first stop.
const char* stopReason();

// The framework's call trace: the entry points whose order the game's
// tests follow (a level's scene load, the level media purge, the display
// buffers freed and the device started) each hand one line to the call
// listener, their name and the arguments that matter. The framework keeps
// no such lines itself: without a listener (null) they go nowhere. Returns
// the previous listener.
using CallListener = void (*)(const char* line);
CallListener setCallListener(CallListener listener);

}  // namespace kr

// printf-style trace to the debugger output; always returns 0.
int krTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));

// One printf-style line of the call trace (cut at TraceMaxLength).
void krTraceCall(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Traces the assertion line and stops (through the stop hook).
void krAssertFailed(const char* file, int line, const char* expression);

// Traces the failed-call line and stops (through the stop hook).
void krErrorFailed(const char* file, int line, const char* call, long rval);

#define KR_ASSERT(expr) ((expr) ? (void)0 : krAssertFailed(__FILE__, __LINE__, #expr))

// Evaluates a call whose non-zero result means failure; reports and stops
// on failure. Yields the call's result.
#define KR_VERIFY(call)                                                        \
    ([&]() {                                                                   \
        long kr_rval_ = static_cast<long>(call);                               \
        if (kr_rval_ != 0) krErrorFailed(__FILE__, __LINE__, #call, kr_rval_); \
        return kr_rval_;                                                       \
    }())
