// The fixture of the window and event pump tests: a window class whose
// procedure records every message, windows of it made for one test and
// destroyed after it, and a pump that dispatches all that is queued; and,
// for a test elsewhere whose wait pumps a window, such a window and a
// drain of its queue.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "platform/Input.h"
#include "platform/Window.h"
#include "platform/backend/HeadlessBackend.h"

// Every message a test window receives, in order.
inline std::vector<win32::UINT> g_seen;
// What the test window's procedure answers WM_CREATE with.
inline win32::LRESULT g_createResult = 0;

inline win32::LRESULT RecordingProc(win32::HWND hwnd, win32::UINT message, win32::WPARAM wParam, win32::LPARAM lParam)
{
    g_seen.push_back(message);
    if (message == win32::WM_CREATE) return g_createResult;
    return win32::DefWindowProcA(hwnd, message, wParam, lParam);
}

// A shown window of a class of its own, for a test whose wait pumps the
// window's messages.
inline void OpenPumpedWindow(const char* className, const char* title, win32::DWORD style, win32::HWND* window)
{
    win32::WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = &win32::DefWindowProcA;
    windowClass.lpszClassName = className;
    ASSERT_NE(win32::RegisterClassA(&windowClass), 0);
    *window = win32::CreateWindowExA(0, className, title, style, 0, 0, 200, 150, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(*window, nullptr);
    win32::ShowWindow(*window, win32::SW_SHOW);
}

// Forgets what is queued; a paint is answered (it stays until then).
inline void DrainMessages()
{
    win32::MSG message;
    while (win32::PeekMessageA(&message, nullptr, 0, 0, win32::PM_REMOVE))
        if (message.message == win32::WM_PAINT) win32::DispatchMessageA(&message);
}

class RecordingWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::headless::Reset();
        platform::input::Reset();
        PumpAll();
        g_seen.clear();
        g_createResult = 0;
        win32::WNDCLASSA wc;
        wc.lpfnWndProc = RecordingProc;
        wc.cbWndExtra = 4;
        wc.lpszClassName = "QelTestWindow";
        win32::UnregisterClassA("QelTestWindow", nullptr);
        ASSERT_NE(win32::RegisterClassA(&wc), 0);
    }
    void TearDown() override
    {
        for (win32::HWND w : created_)
            if (win32::IsWindow(w)) win32::DestroyWindow(w);
        PumpAll();
        win32::UnregisterClassA("QelTestWindow", nullptr);
    }
    win32::HWND Make(win32::DWORD style = win32::WS_POPUP | win32::WS_CAPTION)
    {
        win32::HWND w = win32::CreateWindowExA(0, "qeltestwindow", "Test", style, 10, 20, 200, 150, nullptr, nullptr,
                                               nullptr, nullptr);
        if (w) created_.push_back(w);
        return w;
    }
    static void PumpAll()
    {
        win32::MSG m;
        while (win32::PeekMessageA(&m, nullptr, 0, 0, win32::PM_REMOVE))
            win32::DispatchMessageA(&m);
    }
    std::vector<win32::HWND> created_;
};
