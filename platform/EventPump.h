// The event pump: the one door through which back-end input and window
// events reach the windows, the key state (Input) and DirectInput. The
// message queue functions and waits pump; key, cursor and device polling
// only polls input, so no window procedure runs inside a poll.
#pragma once

#include "platform/Win32Types.h"

namespace platform {

// Turns pending back-end input into key state and messages, and delivers
// window events (activation, size, close); the queue functions and waits
// call it. Also answers other processes' requests to come forward, moves
// CD audio on and makes a timed close (CloseWindowAt) when it is due.
void PumpWindowEvents();
// Takes pending back-end input into the key and mouse state (posting the
// matching messages) without sending anything to a window procedure; key
// and cursor polling call it, so a polling loop sees input change but no
// window procedure runs inside a key poll. Window events it meets wait for
// the next PumpWindowEvents.
void PollInput();

// Closes the program's window at a given time as a user would: once
// timeGetTime() reaches `atMs`, the focused top-level window (else the
// first visible one) gets the back-end's close request. For runs with a
// time limit; 0 cancels.
void CloseWindowAt(win32::DWORD atMs);

}  // namespace platform
