/*
 * Tests the headless back-end through the same win32 calls the game makes. Message boxes are
 * logged and answered with a set answer, and the virtual clock moves on each read and with sleeps.
 * Input scripts load whole or not at all, and presented frames are kept in a ring that reads back
 * as 32-bit pixels. Most tests call headless::Reset first and last, so that clock steps, queued
 * input, kept frames or an answer left by another test do not leak in.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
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
    // Before any answer is set, a box is answered IDOK.
    EXPECT_EQ(MessageBoxA(nullptr, "Could not register window class", "ERROR", MB_TASKMODAL), IDOK);
    // The answer set here is given to the boxes shown after it.
    platform::headless::SetMessageBoxAnswer(IDNO);
    EXPECT_EQ(MessageBoxA(nullptr, "Quit?", "Velmorrow", MB_YESNO), IDNO);
    auto boxes = platform::headless::MessageBoxes();
    // Both boxes are logged in the order shown, including the one that got the default answer.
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
    // Each read steps the clock forward, so a loop that busy-waits on timeGetTime still ends.
    EXPECT_GT(b, a);  // busy-waits end
    // With the step at zero, reads no longer move the clock, so the sleep's 250 ms can be checked
    // exactly.
    platform::headless::SetClockStep(0);
    DWORD c = timeGetTime();
    Sleep(250);
    EXPECT_EQ(timeGetTime(), c + 250);
    platform::WaitUntil(c + 400);
    // WaitUntil is only checked to reach its target, not to stop on it.
    EXPECT_GE(timeGetTime(), c + 400);
    LARGE_INTEGER frequency, count;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&count);
    // The performance counter ticks in microseconds, so count / 1000 below gives the same
    // millisecond time that timeGetTime reads.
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
    // Each script line is a time, a kind and its arguments; the comment line is skipped, which
    // leaves four queued events.
    std::string text = "# start\n100 key 27 down\n150 key 27 up\n200 mouse 5 6\n300 close\n";
    ASSERT_EQ(write(fd, text.data(), text.size()), ssize_t(text.size()));
    close(fd);
    EXPECT_TRUE(platform::headless::LoadInputScript(good));
    EXPECT_EQ(platform::headless::PendingInputCount(), 4u);
    platform::headless::Reset();
    std::FILE* f = std::fopen(good, "w");
    // The unknown kind "jump" rejects the whole script, so the valid first line is not queued
    // either.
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
    // Each row spans 5 words but only 4 pixels are shown; the 99s are padding that the capture
    // must drop.
    const std::uint32_t pixels[] = {1, 2, 3, 4, 99, 5, 6, 7, 8, 99};  // pitch 5
    platform::PresentFrame(hwnd, 4, 2, pixels, 5);
    auto frames = platform::headless::Frames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].image.width, 4);
    EXPECT_EQ(frames[0].image.pixels, (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    DestroyWindow(hwnd);
    UnregisterClassA("QelFrameTest", nullptr);
}

// Frames handed over in their own format are kept as they are and read
// back widened; the newest kKeptFrames are kept, oldest first; with
// keeping off nothing is kept, and Reset turns it on again.
TEST(HeadlessFrames, TheNewestFramesAreKeptInOrderAndOnlyWhileKeepingIsOn)
{
    platform::headless::Reset();
    WNDCLASSA wc;
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "QelFrameRingTest";
    RegisterClassA(&wc);
    HWND hwnd = CreateWindowExA(0, "QelFrameRingTest", "", WS_POPUP, 0, 0, 2, 1, nullptr, nullptr, nullptr, nullptr);
    // Five more frames than the ring keeps, so the five oldest must be dropped.
    const std::size_t presented = platform::headless::kKeptFrames + 5;
    for (std::size_t i = 0; i < presented; ++i) {
        // RGB 565: red 31, green i, blue 0.
        const std::uint16_t pixels[] = {std::uint16_t(0xF800 | (i % 64) << 5), 0x001F};
        platform::FrameView view;
        view.width = 2;
        view.height = 1;
        view.format = platform::FrameFormat::Rgb565;
        view.pixels = pixels;
        view.pitchBytes = 4;
        platform::PresentFrame(hwnd, view);
    }
    auto frames = platform::headless::Frames();
    ASSERT_EQ(frames.size(), platform::headless::kKeptFrames);
    for (std::size_t k = 0; k < frames.size(); ++k) {
        // Kept frame k was presented as number presented - size + k. Its 6-bit green is widened to
        // 8 bits by repeating its top two bits: g = 63 gives 252 | 3 = 255. In the same way, red
        // 31 and blue 31 become 0xFF.
        const std::uint32_t g = std::uint32_t(presented - frames.size() + k) % 64;
        const std::uint32_t green = (g << 2) | (g >> 4);
        EXPECT_EQ(frames[k].image.pixels, (std::vector<std::uint32_t>{0xFF0000u | green << 8, 0x0000FFu})) << k;
    }
    // The newest few are the ring's last ones, in the same order; asked
    // for more than it keeps, all of them.
    for (std::size_t newest : {std::size_t(1), std::size_t(3), platform::headless::kKeptFrames + 1}) {
        const auto last = platform::headless::Frames(newest);
        ASSERT_EQ(last.size(), std::min(newest, frames.size())) << newest;
        for (std::size_t k = 0; k < last.size(); ++k)
            EXPECT_EQ(last[k].image.pixels, frames[frames.size() - last.size() + k].image.pixels) << newest << " " << k;
    }
    const std::uint8_t indices[] = {1, 2};
    std::uint32_t palette[256] = {};
    palette[1] = 0x123456;
    palette[2] = 0xABCDEF;
    platform::FrameView indexed;
    indexed.width = 2;
    indexed.height = 1;
    indexed.format = platform::FrameFormat::Index8;
    indexed.pixels = indices;
    indexed.pitchBytes = 2;
    indexed.palette = palette;
    // With keeping off, the indexed frame is dropped, so the ring still ends with the last 565
    // frame.
    platform::headless::KeepFrames(false);
    platform::PresentFrame(hwnd, indexed);
    const auto after = platform::headless::Frames();
    ASSERT_EQ(after.size(), frames.size());
    EXPECT_EQ(after.back().image.pixels, frames.back().image.pixels);
    // Reset empties the ring and turns keeping back on. The indexed frame is then the only one
    // kept, with each index looked up in the palette.
    platform::headless::Reset();
    platform::PresentFrame(hwnd, indexed);
    frames = platform::headless::Frames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].image.pixels, (std::vector<std::uint32_t>{0x123456u, 0xABCDEFu}));
    DestroyWindow(hwnd);
    UnregisterClassA("QelFrameRingTest", nullptr);
}

}  // namespace
