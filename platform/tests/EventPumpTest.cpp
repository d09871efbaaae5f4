/*
 * Checks two parts of the event pump that only show when messages are pumped: a window close
 * scheduled for a clock time, and a focus change queued alongside key input. The fixture's Make,
 * PumpAll and g_seen come from RecordingWindowTest; the clock and the input are driven through the
 * headless backend.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/Clock.h"
#include "platform/EventPump.h"
#include "platform/backend/HeadlessBackend.h"
#include "platform/Input.h"
#include "platform/Window.h"
#include "platform/tests/WindowTestSupport.h"

using namespace win32;

namespace {

class EventPumpTest : public RecordingWindowTest {};

TEST_F(EventPumpTest, ATimedCloseClosesTheWindowOnceItsTimeComes)
{
    // The test relies on the clock staying put between pumps, so the window must still exist after
    // the first PumpAll and close only once AdvanceClock reaches the scheduled time.
    platform::headless::SetClockStep(0);
    HWND w = Make();
    ShowWindow(w, SW_SHOW);
    platform::CloseWindowAt(timeGetTime() + 100);
    PumpAll();
    EXPECT_TRUE(IsWindow(w));
    platform::headless::AdvanceClock(100);
    PumpAll();
    EXPECT_FALSE(IsWindow(w));
    // The clock step is set back to 1000 so later tests see the clock advance as usual.
    platform::headless::SetClockStep(1000);
}

TEST_F(EventPumpTest, KeyPollingRunsNoWindowProcedure)
{
    HWND w = Make();
    ShowWindow(w, SW_SHOW);
    PumpAll();
    g_seen.clear();
    platform::headless::QueueFocus(false);
    platform::headless::QueueKey('Q', true);
    // Key state is updated from the queue as soon as GetAsyncKeyState polls, but the focus loss
    // queued before the key reaches the window only when messages are pumped.
    EXPECT_NE(GetAsyncKeyState('Q') & 0x8000, 0);  // input is seen at once...
    EXPECT_TRUE(g_seen.empty());                   // ...but the deactivation waits
    EXPECT_EQ(GetActiveWindow(), w);
    PumpAll();
    EXPECT_EQ(GetActiveWindow(), nullptr);
    ASSERT_FALSE(g_seen.empty());
    EXPECT_EQ(g_seen.front(), WM_ACTIVATE);
    // Q is released and pumped so the key is not left held.
    platform::headless::QueueKey('Q', false);
    PumpAll();
}

}  // namespace
