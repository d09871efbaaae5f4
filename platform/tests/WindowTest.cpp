/*
 * Tests the headless window layer against the message order a Win32 program expects. It covers
 * creation messages, rectangle adjustment and its overflow limits, and refusal of windows too
 * large to show. It also checks activation and destroy sequences, posted-message order with quit
 * and paint, peek filters, close requests, window words and text, and finding a window that
 * belongs to another process. The tests read g_seen as the messages delivered to the test window,
 * in order.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/Input.h"
#include "platform/LastError.h"
#include "platform/Window.h"
#include "platform/tests/WindowTestSupport.h"
#include "platform/backend/HeadlessBackend.h"

using namespace win32;

namespace {

class WindowTest : public RecordingWindowTest {};

TEST_F(WindowTest, CreationSendsCreateAndSizeInsideTheCall)
{
    HWND w = Make();
    ASSERT_NE(w, nullptr);
    // The three creation messages are already recorded when Make returns, so they arrive inside
    // CreateWindowExA.
    ASSERT_GE(g_seen.size(), 3u);
    EXPECT_EQ(g_seen[0], WM_NCCREATE);
    EXPECT_EQ(g_seen[1], WM_CREATE);
    EXPECT_EQ(g_seen[2], WM_SIZE);
    RECT client;
    ASSERT_TRUE(GetClientRect(w, &client));
    // The caption comes off the window height; the client width is whole.
    RECT outer{0, 0, client.right, client.bottom};
    // Turning the client rectangle back into an outer one must give 200 by 150 again.
    AdjustWindowRect(&outer, WS_POPUP | WS_CAPTION, FALSE);
    EXPECT_EQ(outer.right - outer.left, 200);
    EXPECT_EQ(outer.bottom - outer.top, 150);
}

// The frame is added in 64 bits: edges it would push past the int range
// leave the rectangle as it was and fail.
TEST_F(WindowTest, AdjustingARectanglePastTheIntRangeFails)
{
    constexpr int Max = 2147483647, Min = -Max - 1;
    const DWORD style = WS_OVERLAPPEDWINDOW;  // a 4-pixel frame and a caption
    struct Case {
        RECT in;
        BOOL ok;
        RECT out;
    };
    // With a 4-pixel frame and a 19-pixel caption, 640 by 480 becomes left -4, top -23, right 644,
    // bottom 484. Max - 4 + 4 still fits, but Max - 3 + 4 overflows, as do Min + 3 - 4 and Min +
    // 22 - 23.
    const Case cases[] = {
        {{0, 0, 640, 480}, TRUE, {-4, -23, 644, 484}},       {{0, 0, Max - 4, Max - 4}, TRUE, {-4, -23, Max, Max}},
        {{0, 0, Max, Max}, FALSE, {0, 0, Max, Max}},         {{0, 0, Max - 3, 10}, FALSE, {0, 0, Max - 3, 10}},
        {{Min + 3, 0, 10, 10}, FALSE, {Min + 3, 0, 10, 10}}, {{0, Min + 22, 10, 10}, FALSE, {0, Min + 22, 10, 10}},
    };
    for (const Case& c : cases) {
        RECT r = c.in;
        // The error is cleared first, so the passing cases can be seen leaving it at 0.
        SetLastError(0);
        EXPECT_EQ(AdjustWindowRectEx(&r, style, FALSE, 0), c.ok) << c.in.right;
        EXPECT_EQ(GetLastError(), c.ok ? 0u : DWORD(ERROR_INVALID_PARAMETER)) << c.in.right;
        EXPECT_EQ(r.left, c.out.left);
        EXPECT_EQ(r.top, c.out.top);
        EXPECT_EQ(r.right, c.out.right);
        EXPECT_EQ(r.bottom, c.out.bottom);
    }
}

// A client area larger than the platform shows, or a rectangle past the
// int range, makes no window.
TEST_F(WindowTest, WindowsTheBackEndsCannotShowAreRefused)
{
    struct Case {
        int x, y, width, height;
        bool made;
    };
    // WS_POPUP | WS_CAPTION: a 1-pixel border and a caption, 2 by 21 pixels.
    const Case cases[] = {
        {0, 0, MaxWindowSize + 2, MaxWindowSize + 21, true},
        {0, 0, MaxWindowSize + 3, 100, false},
        {0, 0, 100, MaxWindowSize + 22, false},
        {2147483000, 0, 1000, 100, false},
        {0, 2147483000, 100, 1000, false},
        {0, 0, 2147483647, 2147483647, false},
    };
    for (const Case& c : cases) {
        SetLastError(0);
        HWND w = CreateWindowExA(0, "QelTestWindow", "Test", WS_POPUP | WS_CAPTION, c.x, c.y, c.width, c.height,
                                 nullptr, nullptr, nullptr, nullptr);
        if (w) created_.push_back(w);
        EXPECT_EQ(w != nullptr, c.made) << c.width << " x " << c.height;
        if (!c.made) {
            EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
        }
    }
}

TEST_F(WindowTest, CreateReturningMinusOneFailsAndDestroys)
{
    // Creation answered with -1 fails; the window is still torn down, ending with WM_NCDESTROY.
    g_createResult = -1;
    EXPECT_EQ(Make(), nullptr);
    ASSERT_FALSE(g_seen.empty());
    EXPECT_EQ(g_seen.back(), WM_NCDESTROY);
}

TEST_F(WindowTest, FirstShowActivatesAndDestroyDeliversDestroyInsideTheCall)
{
    HWND w = Make();
    g_seen.clear();
    ShowWindow(w, SW_SHOW);
    // The first show sends these four messages before ShowWindow returns.
    std::vector<UINT> expected{WM_SHOWWINDOW, WM_ACTIVATEAPP, WM_ACTIVATE, WM_SETFOCUS};
    EXPECT_EQ(g_seen, expected);
    EXPECT_EQ(GetActiveWindow(), w);
    EXPECT_EQ(GetFocus(), w);

    g_seen.clear();
    ShowWindow(w, SW_SHOW);  // already shown: no second activation
    EXPECT_TRUE(g_seen.empty());

    g_seen.clear();
    ASSERT_TRUE(DestroyWindow(w));
    // Destroying the active window deactivates it and takes focus before WM_DESTROY and
    // WM_NCDESTROY.
    std::vector<UINT> destroyed{WM_ACTIVATE, WM_ACTIVATEAPP, WM_KILLFOCUS, WM_DESTROY, WM_NCDESTROY};
    EXPECT_EQ(g_seen, destroyed);
    EXPECT_FALSE(IsWindow(w));
    EXPECT_EQ(GetActiveWindow(), nullptr);
}

TEST_F(WindowTest, PostedMessagesComeInOrderThenQuitThenPaint)
{
    HWND w = Make();
    ShowWindow(w, SW_SHOW);  // leaves the window needing paint
    PostMessageA(w, WM_USER + 1, 1, 0);
    // The quit is posted between the two messages, yet it comes after both.
    PostQuitMessage(7);
    PostMessageA(w, WM_USER + 2, 2, 0);
    MSG m;
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_USER + 1);
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_USER + 2);
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(m.wParam, 7u);
    // Paint comes last and stays until the window is validated.
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_PAINT);
    // Removing WM_PAINT does not validate the window, so it comes back.
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_PAINT);
    DispatchMessageA(&m);  // the default procedure validates
    EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(WindowTest, PeekWithoutRemoveLeavesTheMessageAndFiltersByRange)
{
    HWND w = Make();
    PostMessageA(w, WM_USER + 5, 0, 0);
    PostMessageA(w, WM_COMMAND, 3, 0);
    MSG m;
    // PM_NOREMOVE with a range finds the later WM_COMMAND and leaves the queue untouched, as the
    // unfiltered removals in post order show.
    ASSERT_TRUE(PeekMessageA(&m, nullptr, WM_COMMAND, WM_COMMAND, PM_NOREMOVE));
    EXPECT_EQ(m.message, WM_COMMAND);
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_USER + 5);
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_COMMAND);
}

TEST_F(WindowTest, CloseRequestTravelsThroughTheDefaultProcedure)
{
    HWND w = Make();
    ShowWindow(w, SW_SHOW);
    g_seen.clear();
    // The pump turns the queued request into WM_SYSCOMMAND then WM_CLOSE, and the default
    // procedure destroys the window.
    platform::headless::QueueCloseRequest();
    PumpAll();
    EXPECT_FALSE(IsWindow(w));
    std::vector<UINT> tail(g_seen.begin(), g_seen.begin() + 2);
    EXPECT_EQ(tail, (std::vector<UINT>{WM_SYSCOMMAND, WM_CLOSE}));
    EXPECT_EQ(g_seen.back(), WM_NCDESTROY);
}

TEST_F(WindowTest, WindowWordsArePointerSizedAndBoundedByTheClassBytes)
{
    HWND w = Make();
    int object = 0;
    LONG_PTR value = reinterpret_cast<LONG_PTR>(&object);
    // Offset 0 holds a whole pointer-sized value; the previous value was 0.
    EXPECT_EQ(SetWindowLongA(w, 0, value), 0);
    EXPECT_EQ(GetWindowLongA(w, 0), value);
    EXPECT_EQ(SetWindowLongA(w, 4, 1), 0);  // beyond the 4 class bytes
    EXPECT_EQ(GetWindowLongA(w, 4), 0);
    SetWindowTextA(w, "Frame rate 30");
    char title[8];
    // An 8-byte buffer takes 7 characters and the NUL, so 7 comes back.
    EXPECT_EQ(GetWindowTextA(w, title, sizeof title), 7);
    EXPECT_STREQ(title, "Frame r");
}

TEST_F(WindowTest, FindWindowFindsAWindowOfAnotherProcess)
{
    int ready[2];
    // The pipe lets the child report that its window exists before the parent searches for it.
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        WNDCLASSA wc;
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "QelOther";
        RegisterClassA(&wc);
        HWND w =
            CreateWindowExA(0, "QelOther", "Other copy", WS_POPUP, 0, 0, 64, 64, nullptr, nullptr, nullptr, nullptr);
        ShowWindow(w, SW_MINIMIZE);
        char one = 1;
        if (write(ready[1], &one, 1) != 1) _exit(2);
        // Wait for the raise request, as the running game would.
        // Up to ten seconds of real time: a loaded machine may be slow to
        // schedule the parent.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (IsIconic(w) && std::chrono::steady_clock::now() < giveUp) {
            // A pass advances the headless clock by 300 ms and pumps events, giving the parent's
            // restore request a chance to reach the window.
            platform::headless::AdvanceClock(300);
            platform::PumpWindowEvents();
            usleep(1000);
        }
        // Exit status 0 means the window was restored.
        _exit(IsIconic(w) ? 1 : 0);
    }
    char byte;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    // The class name is matched regardless of case, across processes.
    HWND other = FindWindowA("qelother", nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_TRUE(IsIconic(other));
    EXPECT_EQ(FindWindowA("QelNoSuchClass", nullptr), nullptr);
    ShowWindow(other, SW_RESTORE);
    // The child exits with 0 once this restore reaches it.
    SetForegroundWindow(GetLastActivePopup(other));
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the other copy was not restored";
    close(ready[0]);
    close(ready[1]);
}

}  // namespace
