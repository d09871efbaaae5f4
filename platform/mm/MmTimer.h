// WinMM multimedia timers: timeSetEvent, timeKillEvent and timeGetDevCaps.
//
// With a display the callbacks run on one timer thread of the layer, as
// WinMM's do. Headless (and in the SDL back-end's scripted play, which runs
// on the same virtual clock) they run on the thread that moves the virtual clock
// (the main thread): advancing it (headless::AdvanceClock) or sleeping
// through it (Sleep, WaitUntil and the message waits) fires every timer
// that falls due on the way, in time order, with the clock set to each
// timer's due time as it fires. A callback may set and kill timers; timers
// never fire inside another timer's callback.
//
// timeKillEvent of a timer whose callback is running on the timer thread
// waits for that callback to return (unless called from the callback
// itself), so an owner that kills its timer may free what the callback uses.
#pragma once

#include <cstdint>

#include "platform/Win32Types.h"

namespace win32 {

using MMRESULT = UINT;
using DWORD_PTR = std::uintptr_t;

constexpr MMRESULT TIMERR_NOERROR = 0;
constexpr MMRESULT TIMERR_NOCANDO = 97;
constexpr MMRESULT TIMERR_STRUCT = 129;

constexpr UINT TIME_ONESHOT = 0x0000;
constexpr UINT TIME_PERIODIC = 0x0001;

struct TIMECAPS {
    UINT wPeriodMin;
    UINT wPeriodMax;
};

using LPTIMECALLBACK = void (*)(UINT timerId, UINT message, DWORD_PTR user, DWORD_PTR reserved1, DWORD_PTR reserved2);

// Periods from 1 ms to 1,000,000 ms.
MMRESULT timeGetDevCaps(TIMECAPS* caps, UINT size);
// A timer that calls `callback` after `delay` ms (and every `delay` ms
// after that with TIME_PERIODIC). The resolution is accepted and ignored.
// Returns the timer's id, or 0 for a delay outside the device's periods or
// a null callback.
MMRESULT timeSetEvent(UINT delay, UINT resolution, LPTIMECALLBACK callback, DWORD_PTR user, UINT flags);
// TIMERR_NOCANDO for an id that names no live timer.
MMRESULT timeKillEvent(UINT timerId);

}  // namespace win32

namespace platform::headless {

// Fires, in time order, every headless timer due up to `microseconds` on
// the virtual clock, raising the clock to each one's due time first. It
// listens to the headless clock, which calls it whenever the clock is
// advanced or slept through; does nothing inside a timer callback.
void RunTimersUntil(std::uint64_t microseconds);
// The number of live timers (headless or threaded).
int LiveTimerCount();
// Timers set from now on run on the timer thread, on the host's steady
// clock, even headless (for the tests of the thread); false goes back.
void UseTimerThread(bool use);

}  // namespace platform::headless
