/*
 * Maps the Win32 timing calls onto the platform back-end's microsecond clock and sleep, and waits
 * for a deadline in short slices that keep window events pumped.
 */
#include "platform/Clock.h"

#include <algorithm>

#include "platform/Backend.h"
#include "platform/Window.h"

namespace win32 {

// The cast keeps the low 32 bits, so the millisecond count wraps after about 49.7 days.
DWORD timeGetTime() { return static_cast<DWORD>(platform::NowMicroseconds() / 1000); }

DWORD GetTickCount() { return timeGetTime(); }

BOOL QueryPerformanceCounter(LARGE_INTEGER* count)
{
    if (!count) return FALSE;
    count->QuadPart = static_cast<std::int64_t>(platform::NowMicroseconds());
    return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency)
{
    if (!frequency) return FALSE;
    // Matches the counter's unit: ticks are microseconds.
    frequency->QuadPart = 1000000;
    return TRUE;
}

UINT timeBeginPeriod(UINT) { return 0; }
UINT timeEndPeriod(UINT) { return 0; }

void Sleep(DWORD milliseconds)
{
    auto& backend = platform::GetBackend();
    backend.SleepUntil(backend.NowMicroseconds() + std::uint64_t(milliseconds) * 1000);
}

}  // namespace win32

namespace platform {

std::uint64_t NowMicroseconds() { return GetBackend().NowMicroseconds(); }

void WaitUntil(win32::DWORD deadline)
{
    auto& backend = GetBackend();
    // The deadline is in timeGetTime milliseconds; scaling it to microseconds compares it with the
    // same clock, e.g. 1500 becomes 1,500,000.
    const std::uint64_t target = std::uint64_t(deadline) * 1000;
    for (;;) {
        // Events are pumped before the check, so a deadline already past still pumps once.
        PumpWindowEvents();
        std::uint64_t now = backend.NowMicroseconds();
        if (now >= target) return;
        // Short slices keep input flowing while we wait.
        backend.SleepUntil(std::min<std::uint64_t>(target, now + 4000));
    }
}

}  // namespace platform
