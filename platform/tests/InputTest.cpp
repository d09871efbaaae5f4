/*
 * Checks how queued headless input turns into Win32 key and mouse state and into window messages.
 * A popup window is created per test, and its procedure, KeepingProc, records key, character and
 * mouse messages into g_messages. Drain pumps the queue through TranslateMessage, which is where
 * WM_CHAR comes from. Some checks, such as GetAsyncKeyState, read the input without pumping, while
 * GetKeyState and the recorded messages follow only what Drain has dispatched.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/Input.h"
#include "platform/Window.h"
#include "platform/backend/HeadlessBackend.h"

using namespace win32;

namespace {

// Cleared in SetUp after the window's own creation and show messages are drained, so each test
// sees only the messages its input caused.
std::vector<MSG> g_messages;

LRESULT KeepingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The WM_KEYDOWN..WM_MBUTTONUP range takes in WM_CHAR and the mouse move and button messages
    // the tests look for; everything still goes on to DefWindowProcA.
    if (message >= WM_KEYDOWN && message <= WM_MBUTTONUP)
        g_messages.push_back(MSG{hwnd, message, wParam, lParam, 0, {}});
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

class InputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::headless::Reset();
        platform::input::Reset();
        WNDCLASSA wc;
        wc.lpfnWndProc = KeepingProc;
        wc.lpszClassName = "QelInputTest";
        // Any class left by an earlier test is unregistered first so RegisterClassA does not fail
        // on a duplicate name.
        UnregisterClassA("QelInputTest", nullptr);
        RegisterClassA(&wc);
        hwnd_ = CreateWindowExA(0, "QelInputTest", "", WS_POPUP, 100, 50, 320, 240, nullptr, nullptr, nullptr, nullptr);
        ShowWindow(hwnd_, SW_SHOW);
        Drain();
        g_messages.clear();
    }
    void TearDown() override
    {
        DestroyWindow(hwnd_);
        // The destroy messages are drained before the class is unregistered so none are dispatched
        // to a class that is gone.
        Drain();
        UnregisterClassA("QelInputTest", nullptr);
        platform::input::Reset();
    }
    void Drain()
    {
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
            // TranslateMessage makes WM_CHAR from key-down messages; without it the character test
            // would see none.
            TranslateMessage(&m);
            DispatchMessageA(&m);
        }
    }
    HWND hwnd_ = nullptr;
};

TEST_F(InputTest, AsyncKeyStateReportsDownNowAndPressedSinceLastRead)
{
    // A key pressed and released between two polls is still seen once.
    platform::headless::QueueKey('W', true);
    platform::headless::QueueKey('W', false);
    // Bit 0x8000 is "down now" and bit 0x0001 is "pressed since the last read". A press and
    // release between reads gives 0x0001 once, and the read clears it.
    EXPECT_EQ(GetAsyncKeyState('W') & 0xFFFF, 0x0001);
    EXPECT_EQ(GetAsyncKeyState('W'), 0);

    platform::headless::QueueKey(VK_SPACE, true);
    EXPECT_EQ(GetAsyncKeyState(VK_SPACE) & 0xFFFF, 0x8001);
    EXPECT_EQ(GetAsyncKeyState(VK_SPACE) & 0xFFFF, 0x8000);  // held, press already consumed
    platform::headless::QueueKey(VK_SPACE, false);
    EXPECT_EQ(GetAsyncKeyState(VK_SPACE), 0);
    // Key codes outside the table, such as 0 and 256, read as 0.
    EXPECT_EQ(GetAsyncKeyState(0), 0);
    EXPECT_EQ(GetAsyncKeyState(256), 0);
}

TEST_F(InputTest, InputScheduledLaterArrivesWhenTheClockGetsThere)
{
    platform::headless::SetClockStep(0);
    // The key is scheduled 100 ms ahead on the backend clock, microseconds divided by 1000.
    std::int64_t now = std::int64_t(platform::headless::ClockMicroseconds() / 1000);
    platform::headless::QueueKey(VK_ESCAPE, true, now + 100);
    EXPECT_EQ(GetAsyncKeyState(VK_ESCAPE), 0);
    platform::headless::AdvanceClock(100);
    EXPECT_NE(GetAsyncKeyState(VK_ESCAPE) & 0x8000, 0);
}

TEST_F(InputTest, KeyStateTogglesAndLeftRightKeysReportTheGenericKey)
{
    platform::headless::QueueKey(VK_CAPITAL, true);
    platform::headless::QueueKey(VK_CAPITAL, false);
    platform::headless::QueueKey(VK_LSHIFT, true);
    Drain();
    // GetKeyState follows processed messages, hence the Drain first. Caps Lock's low toggle bit
    // flips on the press, and left Shift is reported under the generic VK_SHIFT.
    EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 1);
    EXPECT_NE(GetKeyState(VK_SHIFT) & 0x8000, 0);
    platform::headless::QueueKey(VK_LSHIFT, false);
    Drain();
    EXPECT_EQ(GetKeyState(VK_SHIFT) & 0x8000, 0);
}

TEST_F(InputTest, KeyDownBecomesKeyMessagesAndCharacters)
{
    struct Case {
        int vk;
        bool shift;
        WPARAM ch;
    } cases[] = {
        {'A', false, 'a'}, {'A', true, 'A'}, {'1', true, '!'}, {VK_RETURN, false, '\r'}, {VK_OEM_4, false, '['}};
    for (const Case& c : cases) {
        g_messages.clear();
        // Shift is pressed around the key so the one WM_CHAR carries the shifted character, for
        // example '1' giving '!'.
        if (c.shift) platform::headless::QueueKey(VK_SHIFT, true);
        platform::headless::QueueKey(c.vk, true);
        platform::headless::QueueKey(c.vk, false);
        if (c.shift) platform::headless::QueueKey(VK_SHIFT, false);
        Drain();
        std::vector<WPARAM> chars;
        for (const MSG& m : g_messages)
            if (m.message == WM_CHAR) chars.push_back(m.wParam);
        ASSERT_EQ(chars.size(), 1u) << "key " << c.vk;
        EXPECT_EQ(chars[0], c.ch) << "key " << c.vk;
    }
}

TEST_F(InputTest, MouseMessagesCarryClientCoordinatesAndCaptureRoutesThem)
{
    platform::headless::QueueMouseMove(30, 40);
    platform::headless::QueueMouseButton(0, true);
    Drain();
    ASSERT_EQ(g_messages.size(), 2u);
    EXPECT_EQ(g_messages[0].message, WM_MOUSEMOVE);
    // WM_MOUSEMOVE packs x in the low word and y in the high word of lParam.
    EXPECT_EQ(LOWORD(std::uintptr_t(g_messages[0].lParam)), 30);
    EXPECT_EQ(HIWORD(std::uintptr_t(g_messages[0].lParam)), 40);
    EXPECT_EQ(g_messages[1].message, WM_LBUTTONDOWN);
    EXPECT_EQ(g_messages[1].wParam & MK_LBUTTON, MK_LBUTTON);
    POINT p;
    GetCursorPos(&p);
    ScreenToClient(hwnd_, &p);
    EXPECT_EQ(p.x, 30);
    EXPECT_EQ(p.y, 40);

    // SetCapture answers the window that held capture before, none here.
    EXPECT_EQ(SetCapture(hwnd_), nullptr);
    EXPECT_EQ(GetCapture(), hwnd_);
    ReleaseCapture();
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(InputTest, ClipCursorKeepsThePointerInsideTheRectangle)
{
    RECT clip{110, 60, 200, 120};
    ClipCursor(&clip);
    platform::headless::QueueMouseMove(300, 300);  // far outside
    Drain();
    POINT p;
    GetCursorPos(&p);
    // The clip rectangle's right and bottom edges are exclusive, so a move far past them stops at
    // 199, 119, one inside each.
    EXPECT_EQ(p.x, 199);
    EXPECT_EQ(p.y, 119);
    ClipCursor(nullptr);
    RECT all;
    // With the clip removed, the clip rectangle spans the whole screen.
    GetClipCursor(&all);
    EXPECT_EQ(all.right, GetSystemMetrics(SM_CXSCREEN));
}

}  // namespace
