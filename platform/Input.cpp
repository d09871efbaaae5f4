/*
 * Keeps keyboard and mouse state in one process-wide record that the window layer feeds and the
 * USER32-style calls read. Keys are held in two tables. The asynchronous table is updated by
 * KeyChanged and ButtonChanged as back-end input arrives. The synchronous table is updated by
 * KeyMessageRetrieved as messages leave the queue, so GetAsyncKeyState and GetKeyState can differ
 * while messages wait. The cursor is clamped to ClipCursor's rectangle whenever it moves, and
 * calls that change the pointer also tell the back-end.
 */
#include "platform/Input.h"

#include <array>
#include <mutex>

#include "platform/Backend.h"
#include "platform/EventPump.h"
#include "platform/Window.h"

namespace platform::input {
namespace {

// pressedSinceRead is cleared only by GetAsyncKeyState; toggled flips on each change from up to
// down.
struct KeyState {
    bool down = false;
    bool pressedSinceRead = false;
    bool toggled = false;
};

// keys is the asynchronous table, and sync holds the state as of the last retrieved message.
// cursorCount is the ShowCursor counter, and the cursor shows while it is 0 or more.
struct State {
    std::array<KeyState, 256> keys{};
    std::array<KeyState, 256> sync{};
    win32::POINT cursor;
    bool clipped = false;
    win32::RECT clip;
    win32::HWND capture = nullptr;
    int cursorCount = 0;
};

State& S()
{
    static State state;
    return state;
}

int ButtonKey(int button)
{
    // Any button number other than 0 or 1 is treated as the middle button.
    return button == 0 ? win32::VK_LBUTTON : button == 1 ? win32::VK_RBUTTON : win32::VK_MBUTTON;
}

// Keys that have left and right twins report through the generic key too.
int GenericOf(int vk)
{
    switch (vk) {
    case win32::VK_LSHIFT:
    case win32::VK_RSHIFT: return win32::VK_SHIFT;
    case win32::VK_LCONTROL:
    case win32::VK_RCONTROL: return win32::VK_CONTROL;
    case win32::VK_LMENU:
    case win32::VK_RMENU: return win32::VK_MENU;
    default: return 0;
    }
}

void SetKey(std::array<KeyState, 256>& keys, int vk, bool down)
{
    // Index 0 and out-of-range codes are ignored.
    if (vk <= 0 || vk > 255) return;
    KeyState& k = keys[std::size_t(vk)];
    // A repeat while the key is already down neither sets pressedSinceRead again nor flips
    // toggled.
    if (down && !k.down) {
        k.pressedSinceRead = true;
        k.toggled = !k.toggled;
    }
    k.down = down;
}

}  // namespace

void KeyChanged(int virtualKey, bool down)
{
    SetKey(S().keys, virtualKey, down);
    if (int generic = GenericOf(virtualKey)) SetKey(S().keys, generic, down);
}

void KeyMessageRetrieved(int virtualKey, bool down)
{
    SetKey(S().sync, virtualKey, down);
    if (int generic = GenericOf(virtualKey)) SetKey(S().sync, generic, down);
}

bool IsDownNow(int virtualKey) { return virtualKey > 0 && virtualKey <= 255 && S().keys[std::size_t(virtualKey)].down; }

void MouseMovedTo(int screenX, int screenY)
{
    State& s = S();
    if (s.clipped) {
        if (screenX < s.clip.left) screenX = s.clip.left;
        if (screenX >= s.clip.right) screenX = s.clip.right - 1;
        if (screenY < s.clip.top) screenY = s.clip.top;
        if (screenY >= s.clip.bottom) screenY = s.clip.bottom - 1;
    }
    s.cursor.x = screenX;
    s.cursor.y = screenY;
}

void ButtonChanged(int button, bool down) { SetKey(S().keys, ButtonKey(button), down); }

// Clears keys, cursor, clip, capture and the cursor count; relativeMouse lives outside State and
// survives.
void Reset() { S() = State{}; }

namespace {
bool relativeMouse = false;
}

void SetRelativeMouse(bool on)
{
    relativeMouse = on;
    platform::GetBackend().SetRelativeMouse(on);
}

bool RelativeMouse() { return relativeMouse; }

}  // namespace platform::input

namespace win32 {

using platform::input::S;

short GetAsyncKeyState(int virtualKey)
{
    // Polls first, so a loop that never pumps messages still sees keys change.
    platform::PollInput();
    if (virtualKey <= 0 || virtualKey > 255) return 0;
    auto& k = S().keys[std::size_t(virtualKey)];
    int result = (k.down ? 0x8000 : 0) | (k.pressedSinceRead ? 0x0001 : 0);
    // The read consumes the press bit: two reads after one press give 0x0001 and then 0.
    k.pressedSinceRead = false;
    return static_cast<short>(result);
}

short GetKeyState(int virtualKey)
{
    if (virtualKey <= 0 || virtualKey > 255) return 0;
    const auto& k = S().sync[std::size_t(virtualKey)];
    // 0xFF80 makes the short negative while the key is down, so callers can test the sign.
    int result = (k.down ? 0xFF80 : 0) | (k.toggled ? 1 : 0);
    return static_cast<short>(result);
}

BOOL GetCursorPos(POINT* point)
{
    if (!point) return FALSE;
    platform::PollInput();
    *point = S().cursor;
    return TRUE;
}

BOOL SetCursorPos(int x, int y)
{
    // The position is clamped to the clip rectangle before the back-end pointer is moved, in the
    // active window's client coordinates.
    platform::input::MouseMovedTo(x, y);
    if (HWND active = GetActiveWindow()) {
        POINT p = S().cursor;
        ScreenToClient(active, &p);
        platform::GetBackend().WarpMouse(platform::NativeWindowOf(active), p.x, p.y);
    }
    return TRUE;
}

BOOL ClipCursor(const RECT* rect)
{
    auto& s = S();
    s.clipped = rect != nullptr;
    if (rect) {
        s.clip = *rect;
        // Applies the new clip to the current position at once.
        platform::input::MouseMovedTo(s.cursor.x, s.cursor.y);
    }
    if (HWND active = GetActiveWindow())
        platform::GetBackend().ConfineMouse(platform::NativeWindowOf(active), rect != nullptr);
    return TRUE;
}

BOOL GetClipCursor(RECT* rect)
{
    if (!rect) return FALSE;
    if (S().clipped) {
        *rect = S().clip;
    } else {
        *rect = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    }
    return TRUE;
}

HWND SetCapture(HWND hwnd)
{
    HWND previous = S().capture;
    S().capture = hwnd;
    return previous;
}

BOOL ReleaseCapture()
{
    S().capture = nullptr;
    return TRUE;
}

HWND GetCapture() { return S().capture; }

int ShowCursor(BOOL show)
{
    auto& s = S();
    // Starts at 0: one hide makes it -1 and hides the cursor, and a matching show brings it back
    // to 0 and shows it.
    s.cursorCount += show ? 1 : -1;
    platform::GetBackend().ShowMouseCursor(s.cursorCount >= 0);
    return s.cursorCount;
}

HCURSOR SetCursor(HCURSOR cursor) { return cursor; }

}  // namespace win32
