// The record behind a window handle, and the calls on the window list that
// the event pump (EventPump.cpp) shares with the window functions
// (Window.cpp). One thread owns all windows (the game is single-threaded),
// so the records are plain globals. A window handle is the address of its
// record; Live checks the live set, so a stale handle is refused rather
// than followed.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/Win32Types.h"

namespace win32 {

struct Window {
    std::string className;
    WNDCLASSA cls;
    WNDPROC proc = nullptr;
    HINSTANCE instance = nullptr;
    std::string title;
    DWORD style = 0;
    DWORD exStyle = 0;
    RECT rect;  // window rectangle in screen coordinates
    int clientWidth = 0;
    int clientHeight = 0;
    bool visible = false;
    bool iconic = false;
    bool invalid = false;
    bool destroying = false;
    bool fullScreen = false;
    std::map<int, LONG_PTR> words;
    LONG_PTR userData = 0;
    HWND parent = nullptr;
    HMENU menu = nullptr;
    void* native = nullptr;
    // A window of another process, found by FindWindowA.
    bool remote = false;
    int remotePid = 0;
    std::string remoteFile;
    std::string tableEntry;  // this process's entry in the window table, or empty
};

}  // namespace win32

namespace platform::windows {

// True for a window of this process that has not been destroyed.
bool Live(win32::HWND hwnd);

// This process's windows in creation order.
const std::vector<win32::HWND>& Order();

// Non-client sizes: a thick frame, a caption and a menu bar. CreateWindowExA
// takes them off the window size and AdjustWindowRect adds them, so the
// two agree and the client area is what the caller asked for.
void NonClient(win32::DWORD style, bool hasMenu, int& left, int& top, int& right, int& bottom);

// The screen position of the window's client area.
void ClientOrigin(const win32::Window* w, int& x, int& y);

// Makes the window the active one with the focus, sending what Windows
// sends; Deactivate leaves no window active.
void Activate(win32::HWND hwnd);
void Deactivate();

// Rewrites the window's entry in the window table (none for a child).
void WriteTableEntry(const win32::Window* w);

}  // namespace platform::windows
