// Window classes, windows and the message queue, shaped like USER32.
//
// Messages that Windows sends inside a call arrive inside that call here
// too: CreateWindowExA delivers WM_CREATE and WM_SIZE before it returns,
// the first ShowWindow of a top-level window activates it (WM_ACTIVATEAPP,
// WM_ACTIVATE, WM_SETFOCUS), and DestroyWindow delivers WM_DESTROY and
// WM_NCDESTROY. Input from the back-end is turned into messages whenever
// the queue is looked at (PeekMessageA, GetMessageA) or pumped.
//
// The queue order is Windows': sent messages run at once; then posted
// messages in order; then input; WM_QUIT once nothing else is posted;
// WM_PAINT only when the queue is otherwise empty.
#pragma once

// The event pump (PumpWindowEvents, PollInput, CloseWindowAt) comes with
// the window functions, which rely on it.
#include "platform/EventPump.h"
#include "platform/Win32Types.h"

namespace win32 {

ATOM RegisterClassA(const WNDCLASSA* windowClass);
BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance);
BOOL GetClassInfoA(HINSTANCE instance, LPCSTR className, WNDCLASSA* out);

// The widest and tallest client area a window of the platform can have
// (SDL's own limit).
constexpr int MaxWindowSize = 16384;

// Null (ERROR_INVALID_PARAMETER) for a client area wider or taller than
// MaxWindowSize or a rectangle whose right or bottom edge leaves the int
// range.
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, void* param);
inline HWND CreateWindowA(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width, int height,
                          HWND parent, HMENU menu, HINSTANCE instance, void* param)
{
    return CreateWindowExA(0, className, windowName, style, x, y, width, height, parent, menu, instance, param);
}
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);

LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);

BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags);
// Returns 0 for WM_QUIT, -1 for a bad window, else non-zero. Waits for a
// message, sleeping between pumps.
BOOL GetMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax);
BOOL WaitMessage();
// Posts WM_CHAR for a WM_KEYDOWN whose key yields a character (US layout,
// with Shift and Caps Lock as they are now).
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessageA(const MSG* msg);

// Window words: index >= 0 is a byte offset into the class's extra bytes
// (each slot holds a whole pointer-sized word), or one of the GWL_ values.
LONG_PTR SetWindowLongA(HWND hwnd, int index, LONG_PTR value);
LONG_PTR GetWindowLongA(HWND hwnd, int index);
inline LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value) { return SetWindowLongA(hwnd, index, value); }
inline LONG_PTR GetWindowLongPtrA(HWND hwnd, int index) { return GetWindowLongA(hwnd, index); }

BOOL SetWindowTextA(HWND hwnd, LPCSTR text);
int GetWindowTextA(HWND hwnd, LPSTR buffer, int size);

BOOL GetClientRect(HWND hwnd, RECT* rect);
BOOL GetWindowRect(HWND hwnd, RECT* rect);
// Widens a client rectangle by the style's frame, caption and menu; FALSE
// (ERROR_INVALID_PARAMETER, the rectangle unchanged) when an edge would
// leave the int range.
BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL hasMenu);
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL hasMenu, DWORD exStyle);
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL ClientToScreen(HWND hwnd, POINT* point);
BOOL ScreenToClient(HWND hwnd, POINT* point);

BOOL ShowWindow(HWND hwnd, int showCommand);
BOOL UpdateWindow(HWND hwnd);
BOOL IsIconic(HWND hwnd);
BOOL IsWindowVisible(HWND hwnd);
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
BOOL ValidateRect(HWND hwnd, const RECT* rect);

HWND GetActiveWindow();
HWND GetForegroundWindow();
BOOL SetForegroundWindow(HWND hwnd);
HWND GetFocus();
HWND SetFocus(HWND hwnd);
HWND GetLastActivePopup(HWND hwnd);

// Finds a top-level window by class name (and title, when given) among
// this process's windows and then among the windows of other running
// programs of this layer, so a second copy of the game finds the first.
HWND FindWindowA(LPCSTR className, LPCSTR windowName);

// The window's menu bar (a model: see Resources.h).
BOOL SetMenu(HWND hwnd, HMENU menu);
HMENU GetMenu(HWND hwnd);

int GetSystemMetrics(int index);
HGDIOBJ GetStockObject(int object);

}  // namespace win32

namespace platform {

struct FrameView;

// The back-end's handle of a window (for presenting frames), or null.
void* NativeWindowOf(win32::HWND hwnd);

// Presents a frame of 0x00RRGGBB pixels in the window's client area.
void PresentFrame(win32::HWND hwnd, int width, int height, const std::uint32_t* pixels, int pitchPixels);
// Presents a frame in its own format, read where it lies: no copy here,
// the back-end takes it from the given memory.
void PresentFrame(win32::HWND hwnd, const FrameView& frame);

// Shows the window full screen (its frames stretched to the desktop) or
// back in its own rectangle; false for a window that is not live.
bool SetFullScreen(win32::HWND hwnd, bool fullScreen);
bool IsFullScreen(win32::HWND hwnd);

// The program's own instance handle.
win32::HINSTANCE ProgramInstance();

}  // namespace platform
