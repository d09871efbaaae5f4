// The render tick on the virtual clock: the frame counter, the 15-pass
// pacer (deadlines, no burst after a stall) and the frame-rate title.
#include "game/shell/RenderTickTask.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/Window.h"
#include "platform/backend/HeadlessBackend.h"

using namespace win32;
namespace hl = platform::headless;

namespace {

class RenderTickTaskTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        hl::Reset();
        hl::SetClockStep(0);
        processRenderTick.Reset();
    }
    void TearDown() override
    {
        processRenderTick.Reset();
        hl::Reset();
    }
    // The clock after each of n passes.
    std::vector<DWORD> Passes(int n)
    {
        std::vector<DWORD> times;
        for (int i = 0; i < n; ++i) {
            RenderTickTask::Tick(&processRenderTick);
            times.push_back(timeGetTime());
        }
        return times;
    }
};

TEST_F(RenderTickTaskTest, FifteenPassesTakeOneSecond)
{
    const DWORD start = timeGetTime();
    const auto times = Passes(15);
    EXPECT_EQ(times.back() - start, 1000u);
    // The deadlines fall on the exact fifteenths of the second.
    for (int k = 1; k <= 15; ++k)
        EXPECT_EQ(times[k - 1] - start, DWORD(k * 1000 / 15)) << k;
    EXPECT_EQ(RenderTickTask::FrameCount(), 15u);
    // The next second keeps the same grid.
    EXPECT_EQ(Passes(15).back() - start, 2000u);
}

TEST_F(RenderTickTaskTest, WorkWithinAPassDoesNotSlowTheRate)
{
    const DWORD start = timeGetTime();
    for (int i = 0; i < 15; ++i) {
        hl::AdvanceClock(40);  // the pass's own work
        RenderTickTask::Tick(&processRenderTick);
    }
    // The run starts at the first tick, after the first pass's work.
    EXPECT_EQ(timeGetTime() - start, 40u + 1000u);
}

TEST_F(RenderTickTaskTest, AStallGivesNoBurst)
{
    Passes(5);
    hl::AdvanceClock(500);
    const DWORD stalled = timeGetTime();
    const auto times = Passes(6);
    // The late pass runs at once and starts a fresh run; every later pass
    // keeps a full period after it.
    EXPECT_EQ(times[0], stalled);
    for (std::size_t i = 1; i < times.size(); ++i)
        EXPECT_GE(times[i] - times[i - 1], 66u) << i;
    EXPECT_EQ(times[5] - stalled, DWORD(5 * 1000 / 15));
}

TEST_F(RenderTickTaskTest, ALatePassWithinOnePeriodKeepsTheGrid)
{
    const DWORD start = timeGetTime();
    Passes(3);
    hl::AdvanceClock(100);  // pass 4 is due at 266: late by 34 ms
    const auto times = Passes(3);
    EXPECT_EQ(times[0] - start, 300u);  // no wait
    EXPECT_EQ(times[1] - start, 333u);  // back on the grid
    EXPECT_EQ(times[2] - start, 400u);
}

class FrameRateTitle : public RenderTickTaskTest {
protected:
    void SetUp() override
    {
        RenderTickTaskTest::SetUp();
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "TitleTest";
        RegisterClassA(&wc);
        window =
            CreateWindowExA(0, "TitleTest", "Velmorrow", WS_POPUP, 0, 0, 64, 48, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override
    {
        if (IsWindow(window)) DestroyWindow(window);
        RenderTickTaskTest::TearDown();
    }
    std::string Title() const
    {
        char text[256] = {};
        GetWindowTextA(window, text, sizeof text);
        return text;
    }
    HWND window = nullptr;
};

TEST_F(FrameRateTitle, TheFiftyFirstFrameShowsTheAverageOfFifty)
{
    for (int i = 0; i < 50; ++i) {
        UpdateFrameRateTitle(window);
        hl::AdvanceClock(i < 25 ? 50 : 100);  // 20 and 10 frames a second
    }
    EXPECT_EQ(Title(), "Velmorrow");
    UpdateFrameRateTitle(window);
    EXPECT_EQ(Title(), "Velmorrow              Frame rate : 15.00");
}

TEST_F(FrameRateTitle, FramesWithinOneCounterTickAddNoInfiniteRate)
{
    for (int i = 0; i < 51; ++i) {
        UpdateFrameRateTitle(window);
        if (i % 2 == 0) hl::AdvanceClock(40);  // every other frame takes no time
    }
    EXPECT_EQ(Title(), "Velmorrow              Frame rate : 25.00");
}

TEST_F(FrameRateTitle, LaterRoundsAverageWhatTheyCounted)
{
    for (int i = 0; i < 51 + 51; ++i) {
        hl::AdvanceClock(50);
        UpdateFrameRateTitle(window);
    }
    EXPECT_EQ(Title(), "Velmorrow              Frame rate : 20.00");
}

}  // namespace
