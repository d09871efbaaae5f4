// Keyboard and mouse state, shaped like USER32.
//
// GetAsyncKeyState answers 0x8000 while the key is down and 0x0001 when it
// was pressed since the previous GetAsyncKeyState of that key (the bit is
// consumed by the read). It polls back-end input first, so a loop that only
// polls keys still sees them change (no window procedure runs inside it). GetKeyState answers as of the last
// key message taken from the queue: 0xFF80 while down and 1 in its low bit
// while the key is toggled on (Caps Lock, Num Lock, and any key after an
// odd number of presses).
#pragma once

#include "platform/Win32Types.h"

namespace win32 {

short GetAsyncKeyState(int virtualKey);
short GetKeyState(int virtualKey);

// Cursor position in screen coordinates.
BOOL GetCursorPos(POINT* point);
BOOL SetCursorPos(int x, int y);
// Confines the cursor to a screen rectangle; null frees it.
BOOL ClipCursor(const RECT* rect);
BOOL GetClipCursor(RECT* rect);
HWND SetCapture(HWND hwnd);
BOOL ReleaseCapture();
HWND GetCapture();
int ShowCursor(BOOL show);
HCURSOR SetCursor(HCURSOR cursor);

}  // namespace win32

namespace platform::input {

// Fed by the window layer as back-end input arrives (the asynchronous
// state that GetAsyncKeyState reads).
void KeyChanged(int virtualKey, bool down);
// Fed as key and button messages are taken from the queue: GetKeyState
// answers as of the message being handled, as on Windows, so a handler
// sees Shift as it was when its key went down.
void KeyMessageRetrieved(int virtualKey, bool down);
// The asynchronous state without consuming the pressed-since bit.
bool IsDownNow(int virtualKey);
void MouseMovedTo(int screenX, int screenY);
void ButtonChanged(int button, bool down);  // 0 left, 1 right, 2 middle

// Relative mouse mode on the back-end (pointer at the view centre):
// motion keeps coming past the edges where the cursor would stop, while
// the position in window messages stays clamped to the window.
void SetRelativeMouse(bool on);
bool RelativeMouse();

// Forgets all key state (tests).
void Reset();

}  // namespace platform::input
