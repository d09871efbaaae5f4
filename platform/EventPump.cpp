// The event pump: input and window events from the back-end turned into key
// state and messages. Key and mouse input only changes state and posts
// messages, so key polling takes it at once; window events (activation,
// size, close) wait in the deferred queue for the next full pump, so no
// window procedure runs inside a key poll.
#include "platform/EventPump.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <vector>

#include "platform/Backend.h"
#include "platform/Clock.h"
#include "platform/DInput.h"
#include "platform/Input.h"
#include "platform/Window.h"
#include "platform/WindowRecord.h"
#include "platform/WindowTable.h"
#include "platform/mm/Mci.h"

namespace {

using namespace win32;
using namespace platform::windows;

// Shared pump state: lastRaiseCheck is the back-end time in microseconds of the last raise check
// (0 before the first), and the two flags stop PumpWindowEvents and PollInput from re-entering
// themselves.
struct PumpState {
    std::uint64_t lastRaiseCheck = 0;
    bool pumping = false;
    bool polling = false;
    // Window events (focus, size, close) seen while only input was polled;
    // they are delivered by the next full pump, never inside a key poll.
    std::deque<platform::InputEvent> deferred;
    // CloseWindowAt's time, or 0.
    DWORD closeAt = 0;
};

// Single instance, created on first use.
PumpState& G()
{
    static PumpState g;
    return g;
}

void CheckRaiseRequests()
{
    auto& backend = platform::GetBackend();
    std::uint64_t now = backend.NowMicroseconds();
    // Runs at most every 250000 microseconds; the first call always runs because lastRaiseCheck is
    // still 0.
    if (now - G().lastRaiseCheck < 250000 && G().lastRaiseCheck != 0) return;
    G().lastRaiseCheck = now;
    // Loops over a copy of Order() so the loop is unaffected if the calls inside change the window
    // order.
    for (HWND hwnd : std::vector<HWND>(Order())) {
        if (!Live(hwnd) || hwnd->tableEntry.empty()) continue;
        // Taking the request consumes it, so each request restores and raises the window once.
        if (!platform::windowtable::TakeRaiseRequest(hwnd->tableEntry)) continue;
        ShowWindow(hwnd, SW_RESTORE);
        backend.RaiseNativeWindow(hwnd->native);
    }
}

// Declared ahead because CheckCloseTime, defined before it, feeds it a synthetic close request.
void HandleEvent(const platform::InputEvent& e);

void CheckCloseTime()
{
    // Nothing to do while no close is scheduled or its time has not come.
    if (G().closeAt == 0 || timeGetTime() < G().closeAt) return;
    HWND target = Live(GetFocus()) ? GetFocus() : nullptr;
    for (HWND w : Order())
        if (!target && Live(w) && !(w->style & WS_CHILD) && w->visible) target = w;
    // closeAt stays set here, so later pumps try again until a window exists to close.
    if (!target) return;  // nothing to close yet
    G().closeAt = 0;
    platform::InputEvent e;
    e.type = platform::InputEvent::Type::CloseRequested;
    e.native = target->native;
    HandleEvent(e);
}

// Events without a native window go to the active window; a native window that matches no live
// window gives null, and every handler skips its window step.
HWND WindowOfNative(void* native)
{
    if (!native) return GetActiveWindow();
    for (HWND hwnd : Order())
        if (Live(hwnd) && hwnd->native == native) return hwnd;
    return nullptr;
}

WPARAM MouseKeyFlags()
{
    using platform::input::IsDownNow;
    WPARAM flags = 0;
    if (IsDownNow(VK_LBUTTON)) flags |= MK_LBUTTON;
    if (IsDownNow(VK_RBUTTON)) flags |= MK_RBUTTON;
    if (IsDownNow(VK_MBUTTON)) flags |= MK_MBUTTON;
    if (IsDownNow(VK_SHIFT)) flags |= MK_SHIFT;
    if (IsDownNow(VK_CONTROL)) flags |= MK_CONTROL;
    return flags;
}

// A live capture window takes every mouse message; screen coordinates become client ones, each
// truncated to 16 bits so a negative x of -5 travels as 0xFFFB.
void PostMouse(HWND target, UINT message, int screenX, int screenY)
{
    if (HWND capture = GetCapture(); Live(capture)) target = capture;
    if (!Live(target)) return;
    POINT p{screenX, screenY};
    ScreenToClient(target, &p);
    PostMessageA(target, message, MouseKeyFlags(), MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
}

// Keys, buttons and the mouse only change state and post messages, so
// they are safe to handle inside a key poll.
bool IsInput(const platform::InputEvent& e)
{
    using Type = platform::InputEvent::Type;
    switch (e.type) {
    case Type::KeyDown:
    case Type::KeyUp:
    case Type::MouseMove:
    case Type::MouseButtonDown:
    case Type::MouseButtonUp:
    case Type::MouseWheel: return true;
    default: return false;
    }
}

// Resolves the event's window once; key events go to the focus window first, mouse messages to the
// capture window first, and window events only to the event's own window.
void HandleEvent(const platform::InputEvent& e)
{
    using Type = platform::InputEvent::Type;
    HWND hwnd = WindowOfNative(e.native);
    switch (e.type) {
    case Type::KeyDown:
    case Type::KeyUp: {
        bool down = e.type == Type::KeyDown;
        // Read before KeyChanged so lParam bit 30 can report the previous state, as for an
        // auto-repeated key.
        bool wasDown = platform::input::IsDownNow(e.vk);
        platform::input::KeyChanged(e.vk, down);
        HWND target = Live(GetFocus()) ? GetFocus() : hwnd;
        if (!Live(target)) break;
        // Held Alt, or F10 itself, turns the message into its WM_SYS form.
        bool alt = platform::input::IsDownNow(VK_MENU) || e.vk == VK_F10;
        // Messages carry the generic key, as on Windows.
        int vk = e.vk;
        if (vk == VK_LSHIFT || vk == VK_RSHIFT) vk = VK_SHIFT;
        if (vk == VK_LCONTROL || vk == VK_RCONTROL) vk = VK_CONTROL;
        if (vk == VK_LMENU || vk == VK_RMENU) vk = VK_MENU;
        UINT message = down ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
        // Repeat count 1; a repeat press gives 1 | 1<<30, a release sets bits 30 and 31 as well.
        LPARAM lp = 1;
        if (wasDown) lp |= LPARAM(1) << 30;
        if (!down) lp |= (LPARAM(1) << 30) | (LPARAM(1) << 31);
        PostMessageA(target, message, WPARAM(vk), lp);
        break;
    }
    case Type::MouseMove: {
        // DirectInput gets the relative motion before the window check, so it still counts motion
        // when no window matches.
        platform::dinput::MouseMotion(e.dx, e.dy);
        if (!Live(hwnd)) break;
        int ox, oy;
        // Event coordinates are client-relative; adding the client origin makes them screen
        // coordinates for the cursor and PostMouse.
        ClientOrigin(hwnd, ox, oy);
        platform::input::MouseMovedTo(ox + e.x, oy + e.y);
        POINT cursor;
        cursor.x = ox + e.x;
        cursor.y = oy + e.y;
        PostMouse(hwnd, WM_MOUSEMOVE, cursor.x, cursor.y);
        break;
    }
    case Type::MouseButtonDown:
    case Type::MouseButtonUp: {
        bool down = e.type == Type::MouseButtonDown;
        platform::input::ButtonChanged(e.button, down);
        platform::dinput::MouseButton(e.button, down);
        if (!Live(hwnd)) break;
        static const UINT kDown[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
        static const UINT kUp[] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
        // Clamping keeps the table index valid, so a button number above 2 posts the middle-button
        // messages.
        int b = std::clamp(e.button, 0, 2);
        POINT cursor;
        GetCursorPos(&cursor);
        PostMouse(hwnd, down ? kDown[b] : kUp[b], cursor.x, cursor.y);
        break;
    }
    case Type::MouseWheel:
        platform::dinput::MouseWheel(e.y);
        // The wheel delta goes in the high word at 120 per notch (-1 notch gives 0xFF88), the key
        // flags in the low word.
        if (Live(hwnd)) PostMessageA(hwnd, WM_MOUSEWHEEL, (WPARAM(WORD(e.y * 120)) << 16) | MouseKeyFlags(), 0);
        break;
    case Type::FocusGained:
        if (Live(hwnd)) Activate(hwnd);
        break;
    case Type::FocusLost: Deactivate(); break;
    case Type::CloseRequested:
        if (Live(hwnd)) PostMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
    // The event carries the new client size; the window rectangle grows by the non-client edges,
    // the window is marked for repaint and WM_SIZE is sent at once.
    case Type::Resized:
        if (Live(hwnd)) {
            int l, t, r, b;
            NonClient(hwnd->style, hwnd->menu != nullptr, l, t, r, b);
            hwnd->clientWidth = e.x;
            hwnd->clientHeight = e.y;
            hwnd->rect.right = hwnd->rect.left + e.x + l + r;
            hwnd->rect.bottom = hwnd->rect.top + e.y + t + b;
            hwnd->invalid = true;
            SendMessageA(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(WORD(e.x), WORD(e.y)));
        }
        break;
    case Type::Moved:
        // A move keeps the window's size; WM_MOVE carries the client origin, not the window's
        // top-left.
        if (Live(hwnd)) {
            int w = hwnd->rect.right - hwnd->rect.left, h = hwnd->rect.bottom - hwnd->rect.top;
            hwnd->rect = RECT{e.x, e.y, e.x + w, e.y + h};
            int ox, oy;
            ClientOrigin(hwnd, ox, oy);
            SendMessageA(hwnd, WM_MOVE, 0, MAKELPARAM(WORD(ox), WORD(oy)));
        }
        break;
    case Type::Minimized:
        // Minimizing an iconic window, or restoring one that is not, does nothing; each change is
        // written to the window table before WM_SIZE.
        if (Live(hwnd) && !hwnd->iconic) {
            hwnd->iconic = true;
            WriteTableEntry(hwnd);
            SendMessageA(hwnd, WM_SIZE, SIZE_MINIMIZED, 0);
        }
        break;
    case Type::Restored:
        if (Live(hwnd) && hwnd->iconic) {
            hwnd->iconic = false;
            hwnd->invalid = true;
            WriteTableEntry(hwnd);
            SendMessageA(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(WORD(hwnd->clientWidth), WORD(hwnd->clientHeight)));
        }
        break;
    }
}

}  // namespace

namespace platform {

// A nested call returns at once; input events are handled at once in arrival order, and the rest
// wait in `deferred` in that same order.
void PollInput()
{
    if (G().polling) return;
    G().polling = true;
    std::vector<InputEvent> events;
    GetBackend().PumpEvents(events);
    for (const InputEvent& e : events) {
        if (IsInput(e))
            HandleEvent(e);
        else
            G().deferred.push_back(e);
    }
    G().polling = false;
}

void PumpWindowEvents()
{
    if (G().pumping) return;  // a window procedure that peeks again sees only what is queued
    G().pumping = true;
    PollInput();
    std::deque<InputEvent> windowEvents;
    // Swapped out before handling, so window events deferred by polls inside the handlers stay for
    // the next pump instead of growing this loop.
    windowEvents.swap(G().deferred);
    for (const InputEvent& e : windowEvents)
        HandleEvent(e);
    // After the events come the raise requests, CD audio and the timed close, in that order, each
    // only from a full pump.
    CheckRaiseRequests();
    cdaudio::Update();
    CheckCloseTime();
    G().pumping = false;
}

// Takes effect on the first full pump at or after the given time.
void CloseWindowAt(win32::DWORD atMs) { G().closeAt = atMs; }

}  // namespace platform
