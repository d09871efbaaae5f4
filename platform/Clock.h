// Time: the millisecond clocks, the performance counter, sleeping, and a
// wait that keeps window events flowing until a deadline. On the headless
// back-end and in the SDL back-end's scripted play all of them read one
// virtual clock (HeadlessBackend.h).
#pragma once

#include <cstdint>

#include "platform/Win32Types.h"

namespace win32 {

// Milliseconds since the layer started.
DWORD timeGetTime();
DWORD GetTickCount();
// Microsecond resolution: the frequency is 1,000,000.
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);
// The timer resolution requests of WinMM; accepted and ignored (the host
// timers are fine-grained already). Return TIMERR_NOERROR (0).
UINT timeBeginPeriod(UINT period);
UINT timeEndPeriod(UINT period);
void Sleep(DWORD milliseconds);

}  // namespace win32

namespace platform {

std::uint64_t NowMicroseconds();

// Sleeps until timeGetTime() reaches `deadline`, pumping window events at
// least every few milliseconds so that the window stays responsive and key
// state stays current. Returns at once when the deadline has passed.
void WaitUntil(win32::DWORD deadline);

}  // namespace platform
