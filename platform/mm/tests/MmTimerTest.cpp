/*
 * Tests the multimedia timer calls on the headless back-end. Time there comes from a virtual clock
 * that SetUp stops from stepping on its own, so the clock moves only through AdvanceClock or
 * Sleep, and due callbacks run as it passes their times. Callbacks append to a shared log stamped
 * with timeGetTime, so each test can check the order and offset of every fire against the start
 * time. The last test switches a timer onto a real thread and checks that killing it waits for a
 * callback that is already running.
 */
#include "platform/mm/MmTimer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/Clock.h"
#include "platform/backend/HeadlessBackend.h"

namespace {

// One callback run: the timer id, the virtual time it ran at, and the user value given to
// timeSetEvent.
struct Fired {
    win32::UINT id;
    win32::DWORD timeMs;
    win32::DWORD_PTR user;
};
// Shared log, cleared in SetUp; callbacks append in the order they run, so an index is a firing
// order.
std::vector<Fired> g_fired;
win32::UINT g_chained = 0;

void record(win32::UINT id, win32::UINT, win32::DWORD_PTR user, win32::DWORD_PTR, win32::DWORD_PTR)
{
    // The stamp is the clock at the moment of the call, so timeMs - start is the fire offset, not
    // the time the advance ends at.
    g_fired.push_back(Fired{id, win32::timeGetTime(), user});
}

// Sets a one-shot timer of `user` ms from inside its callback, twice.
void chain(win32::UINT id, win32::UINT message, win32::DWORD_PTR user, win32::DWORD_PTR a, win32::DWORD_PTR b)
{
    record(id, message, user, a, b);
    // The log size ends the chain: set at 5, the first fire at 5 sets a timer due at 10, that one
    // sets one due at 15, and the third sees size 3 and stops.
    if (g_fired.size() < 3) g_chained = win32::timeSetEvent(static_cast<win32::UINT>(user), 1, chain, user, 0);
}

class MmTimer : public ::testing::Test {
protected:
    // Reset, a clock step of 0 and an empty log make every fire time an exact offset from `start`.
    void SetUp() override
    {
        platform::headless::Reset();
        platform::headless::SetClockStep(0);
        g_fired.clear();
        start = win32::timeGetTime();
    }
    void TearDown() override { platform::headless::Reset(); }
    win32::DWORD start = 0;
};

}  // namespace

TEST_F(MmTimer, HeadlessTimersFireInTimeOrderAtTheirOwnTimes)
{
    // Periodic every 200 ms with user 1 and a one-shot at 350 with user 2: 1000 ms gives five
    // periodic fires plus the one-shot, interleaved by time as in `want`.
    win32::UINT periodic = win32::timeSetEvent(200, 20, record, 1, win32::TIME_PERIODIC);
    win32::UINT once = win32::timeSetEvent(350, 1, record, 2, win32::TIME_ONESHOT);
    ASSERT_NE(periodic, 0u);
    ASSERT_NE(once, 0u);
    // Setting a timer fires nothing; only moving the clock does.
    EXPECT_TRUE(g_fired.empty());
    platform::headless::AdvanceClock(1000);
    ASSERT_EQ(g_fired.size(), 6u);
    const win32::DWORD want[] = {200, 350, 400, 600, 800, 1000};
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(g_fired[i].timeMs - start, want[i]);
        // Only the fire at 350 (index 1) is the one-shot's.
        EXPECT_EQ(g_fired[i].user, i == 1 ? 2u : 1u);
    }
    EXPECT_EQ(win32::timeGetTime() - start, 1000u);
    // The one-shot is gone once it has fired, so only the periodic one remains.
    EXPECT_EQ(platform::headless::LiveTimerCount(), 1);
    EXPECT_EQ(win32::timeKillEvent(periodic), win32::TIMERR_NOERROR);
    // A second kill of the same id, and a kill of the spent one-shot, both report TIMERR_NOCANDO.
    EXPECT_EQ(win32::timeKillEvent(periodic), win32::TIMERR_NOCANDO);
    EXPECT_EQ(win32::timeKillEvent(once), win32::TIMERR_NOCANDO);
    platform::headless::AdvanceClock(1000);
    EXPECT_EQ(g_fired.size(), 6u);
}

TEST_F(MmTimer, CallbacksMaySetTimersAndSleepingFiresThemToo)
{
    // Sleep moves the virtual clock too, firing timers that callbacks set during it.
    ASSERT_NE(win32::timeSetEvent(5, 1, chain, 5, win32::TIME_ONESHOT), 0u);
    win32::Sleep(100);
    ASSERT_EQ(g_fired.size(), 3u);
    EXPECT_EQ(g_fired[0].timeMs - start, 5u);
    EXPECT_EQ(g_fired[1].timeMs - start, 10u);
    EXPECT_EQ(g_fired[2].timeMs - start, 15u);
    EXPECT_EQ(platform::headless::LiveTimerCount(), 0);
}

TEST_F(MmTimer, DelaysOutsideTheDevicePeriodsAreRefused)
{
    win32::TIMECAPS caps{};
    ASSERT_EQ(win32::timeGetDevCaps(&caps, sizeof caps), win32::TIMERR_NOERROR);
    // Device periods run from 1 to 1000000 ms; delays of 0 and 1000001 are refused with id 0, as
    // is a null callback.
    EXPECT_EQ(caps.wPeriodMin, 1u);
    EXPECT_EQ(caps.wPeriodMax, 1000000u);
    // A size too small for TIMECAPS gives TIMERR_STRUCT.
    EXPECT_EQ(win32::timeGetDevCaps(&caps, 1), win32::TIMERR_STRUCT);
    EXPECT_EQ(win32::timeSetEvent(0, 1, record, 0, 0), 0u);
    EXPECT_EQ(win32::timeSetEvent(1000001, 1, record, 0, 0), 0u);
    EXPECT_EQ(win32::timeSetEvent(10, 1, nullptr, 0, 0), 0u);
    EXPECT_EQ(platform::headless::LiveTimerCount(), 0);
}

namespace {

// Atomics, as `slow` runs on the timer thread while the test polls these.
std::atomic<int> g_threadFired{0};
std::atomic<bool> g_onOtherThread{false};
std::atomic<bool> g_inCallback{false};
std::thread::id g_mainThread;

void slow(win32::UINT, win32::UINT, win32::DWORD_PTR, win32::DWORD_PTR, win32::DWORD_PTR)
{
    // The flag brackets the 30 ms sleep, giving the test a window in which to kill a timer
    // mid-callback.
    g_inCallback = true;
    if (std::this_thread::get_id() != g_mainThread) g_onOtherThread = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    ++g_threadFired;
    g_inCallback = false;
}

}  // namespace

TEST(MmTimerThread, CallbacksRunOnTheTimerThreadAndKillingWaitsForARunningOne)
{
    g_mainThread = std::this_thread::get_id();
    // Only the timer set while this is on gets a thread; it keeps that thread after the switch is
    // turned off, as the later checks require.
    platform::headless::UseTimerThread(true);
    win32::UINT id = win32::timeSetEvent(1, 1, slow, 0, win32::TIME_PERIODIC);
    platform::headless::UseTimerThread(false);
    ASSERT_NE(id, 0u);
    // Wait (in real time) until a callback is running, then kill the timer:
    // the kill returns only once that callback has finished.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!g_inCallback && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(g_inCallback);
    EXPECT_EQ(win32::timeKillEvent(id), win32::TIMERR_NOERROR);
    // The kill returned only after the running callback cleared the flag.
    EXPECT_FALSE(g_inCallback);
    int fired = g_threadFired;
    EXPECT_GE(fired, 1);
    EXPECT_TRUE(g_onOtherThread);
    // 50 ms of real time is more than one 30 ms callback; an unchanged count shows none ran after
    // the kill.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(g_threadFired, fired);
    EXPECT_EQ(platform::headless::LiveTimerCount(), 0);
}
