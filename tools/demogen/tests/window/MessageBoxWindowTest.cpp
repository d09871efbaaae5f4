// Message boxes on a real display (the SDL back-end, not its scripted
// play, which only logs them): a box asked for while the game's window
// holds the pointer confined and its cursor hidden,
// stands over that window, finds the pointer let go and the cursor shown,
// and is answered by Return and Escape; once answered, the window holds the
// pointer again. The box itself is answered by the back-end's test hook
// (SDL draws its boxes with the X server's core fonts, which the test
// display may lack); a second connection to the display checks the hold
// on the pointer as another program would see it. It runs in a process of
// its own, whose back-end it chooses itself (the SDL back-end, not its
// scripted play), so that it runs beside the scripted plays in one program.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/Backend.h"
#include "platform/Input.h"
#include "platform/Resources.h"
#include "platform/Window.h"
#include "platform/backend/SdlBackend.h"
#include "platform/backend/tests/WaveRecording.h"

// Last: Xlib's names (Window, None, Status) are macros and types that the
// platform's headers must not meet.
#include <X11/Xlib.h>

namespace {

std::vector<platform::SdlMessageBoxView> g_views;
bool g_answerWithEscape = false;

int AnswerAsTheUser(const platform::SdlMessageBoxView& view)
{
    g_views.push_back(view);
    return g_answerWithEscape ? view.escapeAnswer : view.returnAnswer;
}

// Whether another program could take the pointer now (no window holds it).
bool PointerFree()
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return false;
    const int result = XGrabPointer(display, DefaultRootWindow(display), False, ButtonPressMask, GrabModeAsync,
                                    GrabModeAsync, 0, 0, CurrentTime);
    if (result == GrabSuccess) XUngrabPointer(display, CurrentTime);
    XCloseDisplay(display);
    return result == GrabSuccess;
}

void ABoxStandsOverTheWindowFreesThePointerAndAnswersReturnAndEscape()
{
    ::setenv("QEL_PLATFORM", "sdl", 1);
    ::unsetenv("QEL_SCRIPTED_PLAY");
    ASSERT_STREQ(platform::GetBackend().Name(), "sdl") << "the SDL back-end did not start (is there a display?)";
    using namespace win32;
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "QelBoxTest";
    ASSERT_TRUE(RegisterClassA(&wc));
    HWND window = CreateWindowExA(0, "QelBoxTest", "QelBoxWindow", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                                  320, 240, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    MSG msg;
    for (int i = 0; i < 20; ++i) {
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    RECT client{};
    GetClientRect(window, &client);
    POINT corner{0, 0};
    ClientToScreen(window, &corner);
    const RECT clip{corner.x, corner.y, corner.x + client.right, corner.y + client.bottom};
    ASSERT_TRUE(ClipCursor(&clip));
    ShowCursor(FALSE);
    ASSERT_FALSE(PointerFree()) << "the window does not hold the pointer";

    const platform::SdlBackendTestServices hook{AnswerAsTheUser};
    platform::SetSdlBackendTestServices(&hook);
    const struct {
        UINT type;
        bool escape;
        int answer;
    } cases[] = {
        {MB_OK, false, IDOK},   {MB_OK | MB_ICONERROR, true, IDOK}, {MB_YESNO, false, IDYES},
        {MB_YESNO, true, IDNO}, {MB_OKCANCEL, true, IDCANCEL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << (c.escape ? " Escape" : " Return"));
        g_views.clear();
        g_answerWithEscape = c.escape;
        // No owner, as most of the game's boxes: the game's window it is.
        EXPECT_EQ(MessageBoxA(nullptr, "Failure: a message the user must answer.", "Message", c.type), c.answer);
        ASSERT_EQ(g_views.size(), 1u);
        EXPECT_EQ(g_views[0].parentNative, platform::NativeWindowOf(window));
        EXPECT_FALSE(g_views[0].pointerConfined);
        EXPECT_FALSE(g_views[0].relativeMouse);
        EXPECT_TRUE(g_views[0].cursorShown);
        EXPECT_FALSE(PointerFree()) << "the window holds the pointer again";
    }
    platform::SetSdlBackendTestServices(nullptr);
    ShowCursor(TRUE);
    ClipCursor(nullptr);
    DestroyWindow(window);
    UnregisterClassA("QelBoxTest", nullptr);
}

TEST(MessageBoxWindow, ABoxStandsOverTheWindowFreesThePointerAndAnswersReturnAndEscape)
{
    wavetest::RecordInAProcessOfItsOwn(&ABoxStandsOverTheWindowFreesThePointerAndAnswersReturnAndEscape);
}

}  // namespace
