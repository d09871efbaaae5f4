/*
 * Exercises the headless platform through its Win32-style entry points: string, menu and
 * accelerator resources, message boxes, the clock, scripted input and frame capture. Resources are
 * registered with platform::Register* calls and then fetched by id or name as a Win32 program
 * would. Commands reach windows as WM_COMMAND messages. The ResourceTest fixture clears registered
 * resources and resets the headless back end before the tests that use it. The clock, input and
 * frame tests reset the headless state themselves.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/HeadlessBackend.h"
#include "platform/Resources.h"
#include "platform/Window.h"

using namespace win32;

namespace {

class ResourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::ClearResources();
        platform::headless::Reset();
    }
    // Clearing again after the test keeps registrations from reaching later tests that do not use
    // this fixture.
    void TearDown() override { platform::ClearResources(); }
};

TEST_F(ResourceTest, StringsAreCutToTheBuffer) {
    platform::RegisterString(2, std::string(50, 'x'));
    char title[41];
    // A 41-byte buffer holds 40 characters and the NUL, so the 50-character string is cut to 40
    // and the count of copied characters comes back.
    EXPECT_EQ(LoadStringA(nullptr, 2, title, sizeof title), 40);
    EXPECT_EQ(std::string(title), std::string(40, 'x'));
    // An unregistered id answers 0 and still leaves an empty string in the buffer.
    EXPECT_EQ(LoadStringA(nullptr, 99, title, sizeof title), 0);
    EXPECT_STREQ(title, "");
}

TEST_F(ResourceTest, MenusCheckEnableAndChooseItems) {
    // The bar holds two popups; the Display popup has three items, the middle one an empty
    // separator with id 0.
    platform::RegisterMenu(103, {{"&Display", 0, 0, {{"640 x 480", 40001, MF_CHECKED, {}}, {"", 0, 0, {}},
                                                     {"800 x 600", 40002, 0, {}}}},
                                 {"&Help", 0, 0, {{"About", 40010, MF_GRAYED, {}}}}});
    HMENU menu = LoadMenuA(nullptr, MAKEINTRESOURCEA(103));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(GetMenuItemCount(menu), 2);
    HMENU display = GetSubMenu(menu, 0);
    EXPECT_EQ(GetMenuItemCount(display), 3);
    // CheckMenuItem answers the previous check state, and by command it reaches items inside the
    // bar's popups.
    EXPECT_EQ(CheckMenuItem(menu, 40001, MF_UNCHECKED), MF_CHECKED);
    EXPECT_EQ(CheckMenuItem(menu, 40002, MF_CHECKED), MF_UNCHECKED);
    EXPECT_EQ(GetMenuState(menu, 40002, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
    // An unknown command id answers DWORD(-1) and changes nothing.
    EXPECT_EQ(CheckMenuItem(menu, 49999, MF_CHECKED), DWORD(-1));
    char text[16];
    // 9 is the length of "800 x 600" without its NUL; position 2 counts the separator as an item.
    EXPECT_EQ(GetMenuStringA(display, 2, text, sizeof text, MF_BYPOSITION), 9);
    EXPECT_STREQ(text, "800 x 600");

    WNDCLASSA wc;
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "QelMenuTest";
    RegisterClassA(&wc);
    HWND hwnd = CreateWindowExA(0, "QelMenuTest", "", WS_POPUP, 0, 0, 10, 10, nullptr, menu, nullptr, nullptr);
    ASSERT_EQ(GetMenu(hwnd), menu);
    // ChooseMenuItem refuses a greyed item; for an enabled one it posts WM_COMMAND with the id in
    // the low word, which the PeekMessageA below removes.
    EXPECT_FALSE(platform::ChooseMenuItem(hwnd, 40010));  // greyed
    EXPECT_TRUE(platform::ChooseMenuItem(hwnd, 40002));
    MSG m;
    ASSERT_TRUE(PeekMessageA(&m, hwnd, WM_COMMAND, WM_COMMAND, PM_REMOVE));
    EXPECT_EQ(LOWORD(m.wParam), 40002);
    DestroyWindow(hwnd);
    UnregisterClassA("QelMenuTest", nullptr);
    EXPECT_TRUE(DestroyMenu(menu));
}

TEST_F(ResourceTest, HeadlessMessageBoxesAreLoggedAndAnswered) {
    // With no answer set, the headless box answers IDOK; SetMessageBoxAnswer changes the answer
    // for later boxes, and the boxes are logged in call order.
    EXPECT_EQ(MessageBoxA(nullptr, "Could not register window class", "ERROR", MB_TASKMODAL), IDOK);
    platform::headless::SetMessageBoxAnswer(IDNO);
    EXPECT_EQ(MessageBoxA(nullptr, "Quit?", "Velmorrow", MB_YESNO), IDNO);
    auto boxes = platform::headless::MessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "Could not register window class");
    EXPECT_EQ(boxes[0].caption, "ERROR");
    EXPECT_EQ(boxes[0].type, MB_TASKMODAL);
}

TEST_F(ResourceTest, AcceleratorsTurnKeysIntoCommands) {
    platform::RegisterAccelerators("Qel", {ACCEL{FVIRTKEY, VK_F1, 500}});
    // Table names match regardless of case: "Qel" was registered and "QEL" finds it.
    HACCEL table = LoadAcceleratorsA(nullptr, "QEL");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(LoadAcceleratorsA(nullptr, "Other"), nullptr);
    std::vector<WPARAM> commands;
    WNDCLASSA wc;
    wc.lpfnWndProc = [](HWND h, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
        // The procedure keeps the command's wParam in GWL_USERDATA, so the read right after
        // TranslateAcceleratorA shows the command was delivered inside that call.
        if (msg == WM_COMMAND) SetWindowLongA(h, GWL_USERDATA, LONG_PTR(w));
        return DefWindowProcA(h, msg, w, l);
    };
    wc.lpszClassName = "QelAccelTest";
    RegisterClassA(&wc);
    HWND hwnd = CreateWindowExA(0, "QelAccelTest", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    MSG key{hwnd, WM_KEYDOWN, VK_F1, 1, 0, {}};
    EXPECT_EQ(TranslateAcceleratorA(hwnd, table, &key), 1);
    EXPECT_EQ(LOWORD(std::uintptr_t(GetWindowLongA(hwnd, GWL_USERDATA))), 500);
    MSG other{hwnd, WM_KEYDOWN, VK_F2, 1, 0, {}};
    // F2 has no entry in the table, so the key is not translated and 0 comes back.
    EXPECT_EQ(TranslateAcceleratorA(hwnd, table, &other), 0);
    DestroyWindow(hwnd);
    UnregisterClassA("QelAccelTest", nullptr);
}

TEST(HeadlessClock, MovesOnEachReadAndSleepsAdvanceIt) {
    platform::headless::Reset();
    // With the default step, reads of the headless clock move it forward, so a loop waiting on
    // timeGetTime can finish.
    DWORD a = timeGetTime();
    DWORD b = timeGetTime();
    EXPECT_GT(b, a);  // busy-waits end
    // With a step of 0, reads stop advancing the clock, so the 250 ms of Sleep shows up exactly.
    platform::headless::SetClockStep(0);
    DWORD c = timeGetTime();
    Sleep(250);
    EXPECT_EQ(timeGetTime(), c + 250);
    platform::WaitUntil(c + 400);
    EXPECT_GE(timeGetTime(), c + 400);
    LARGE_INTEGER frequency, count;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&count);
    // The counter runs at 1,000,000 ticks a second, so dividing it by 1000 gives the milliseconds
    // timeGetTime reports.
    EXPECT_EQ(frequency.QuadPart, 1000000);
    EXPECT_EQ(count.QuadPart / 1000, std::int64_t(timeGetTime()));
    // Resetting again restores the default clock step for later tests.
    platform::headless::Reset();
}

TEST(HeadlessInput, ScriptsLoadWholeOrNotAtAll) {
    platform::headless::Reset();
    char good[] = "/tmp/qelinputXXXXXX";
    int fd = mkstemp(good);
    ASSERT_GE(fd, 0);
    // The comment line is skipped, leaving four events: two key events, a mouse move and a close.
    std::string text = "# start\n100 key 27 down\n150 key 27 up\n200 mouse 5 6\n300 close\n";
    ASSERT_EQ(write(fd, text.data(), text.size()), ssize_t(text.size()));
    close(fd);
    EXPECT_TRUE(platform::headless::LoadInputScript(good));
    EXPECT_EQ(platform::headless::PendingInputCount(), 4u);
    platform::headless::Reset();
    std::FILE* f = std::fopen(good, "w");
    // The second line names an unknown event, so the whole script is refused and nothing is
    // queued, not even the valid first line.
    std::fputs("100 key 27 down\n100 jump\n", f);
    std::fclose(f);
    EXPECT_FALSE(platform::headless::LoadInputScript(good));
    EXPECT_EQ(platform::headless::PendingInputCount(), 0u);
    EXPECT_FALSE(platform::headless::LoadInputScript("/tmp/no-such-input-script"));
    unlink(good);
}

TEST(HeadlessFrames, PresentedFramesAreCaptured) {
    platform::headless::Reset();
    WNDCLASSA wc;
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "QelFrameTest";
    RegisterClassA(&wc);
    HWND hwnd = CreateWindowExA(0, "QelFrameTest", "", WS_POPUP, 0, 0, 4, 2, nullptr, nullptr, nullptr, nullptr);
    // Rows start five pixels apart but the frame is four wide, so the 99 at the end of a row is
    // padding.
    const std::uint32_t pixels[] = {1, 2, 3, 4, 99, 5, 6, 7, 8, 99};  // pitch 5
    platform::PresentFrame(hwnd, 4, 2, pixels, 5);
    auto frames = platform::headless::Frames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].image.width, 4);
    // The captured image is packed without the padding: 4 by 2 gives 8 pixels.
    EXPECT_EQ(frames[0].image.pixels, (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    DestroyWindow(hwnd);
    UnregisterClassA("QelFrameTest", nullptr);
}

}  // namespace
