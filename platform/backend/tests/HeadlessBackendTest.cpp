#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/Resources.h"
#include "platform/Window.h"
#include "platform/backend/HeadlessBackend.h"
#include "platform/tests/PlatformTestSupport.h"

using namespace win32;

namespace {

TEST_F(ResourceTest, HeadlessMessageBoxesAreLoggedAndAnswered)
{
    EXPECT_EQ(MessageBoxA(nullptr, "Could not register window class", "ERROR", MB_TASKMODAL), IDOK);
    platform::headless::SetMessageBoxAnswer(IDNO);
    EXPECT_EQ(MessageBoxA(nullptr, "Quit?", "Velmorrow", MB_YESNO), IDNO);
    auto boxes = platform::headless::MessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "Could not register window class");
    EXPECT_EQ(boxes[0].caption, "ERROR");
    EXPECT_EQ(boxes[0].type, MB_TASKMODAL);
}

TEST(HeadlessClock, MovesOnEachReadAndSleepsAdvanceIt)
{
    platform::headless::Reset();
    DWORD a = timeGetTime();
    DWORD b = timeGetTime();
    EXPECT_GT(b, a);  // busy-waits end
    platform::headless::SetClockStep(0);
    DWORD c = timeGetTime();
    Sleep(250);
    EXPECT_EQ(timeGetTime(), c + 250);
    platform::WaitUntil(c + 400);
    EXPECT_GE(timeGetTime(), c + 400);
    LARGE_INTEGER frequency, count;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&count);
    EXPECT_EQ(frequency.QuadPart, 1000000);
    EXPECT_EQ(count.QuadPart / 1000, std::int64_t(timeGetTime()));
    platform::headless::Reset();
}

TEST(HeadlessInput, ScriptsLoadWholeOrNotAtAll)
{
    platform::headless::Reset();
    char good[] = "/tmp/qelinputXXXXXX";
    int fd = mkstemp(good);
    ASSERT_GE(fd, 0);
    std::string text = "# start\n100 key 27 down\n150 key 27 up\n200 mouse 5 6\n300 close\n";
    ASSERT_EQ(write(fd, text.data(), text.size()), ssize_t(text.size()));
    close(fd);
    EXPECT_TRUE(platform::headless::LoadInputScript(good));
    EXPECT_EQ(platform::headless::PendingInputCount(), 4u);
    platform::headless::Reset();
    std::FILE* f = std::fopen(good, "w");
    std::fputs("100 key 27 down\n100 jump\n", f);
    std::fclose(f);
    EXPECT_FALSE(platform::headless::LoadInputScript(good));
    EXPECT_EQ(platform::headless::PendingInputCount(), 0u);
    EXPECT_FALSE(platform::headless::LoadInputScript("/tmp/no-such-input-script"));
    unlink(good);
}

TEST(HeadlessFrames, PresentedFramesAreCaptured)
{
    platform::headless::Reset();
    WNDCLASSA wc;
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "QelFrameTest";
    RegisterClassA(&wc);
    HWND hwnd = CreateWindowExA(0, "QelFrameTest", "", WS_POPUP, 0, 0, 4, 2, nullptr, nullptr, nullptr, nullptr);
    const std::uint32_t pixels[] = {1, 2, 3, 4, 99, 5, 6, 7, 8, 99};  // pitch 5
    platform::PresentFrame(hwnd, 4, 2, pixels, 5);
    auto frames = platform::headless::Frames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].image.width, 4);
    EXPECT_EQ(frames[0].image.pixels, (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    DestroyWindow(hwnd);
    UnregisterClassA("QelFrameTest", nullptr);
}

}  // namespace
