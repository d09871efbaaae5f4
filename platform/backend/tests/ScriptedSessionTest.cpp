#include "platform/backend/ScriptedSession.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "platform/backend/HeadlessBackend.h"

namespace {

using Wall = std::chrono::steady_clock;

double WallMsSince(Wall::time_point start)
{
    return std::chrono::duration<double, std::milli>(Wall::now() - start).count();
}

// Once paced, the virtual clock never gets ahead of the wall clock: every
// way of moving it (a read's step, an advance, a sleep) waits for the wall
// clock to catch up first. The clock still says exactly what it would say
// unpaced.
TEST(ScriptedSession, APacedClockNeverRunsAheadOfTheWallClock)
{
    platform::headless::Reset();
    const Wall::time_point start = Wall::now();
    platform::session::StartPacing();
    const std::uint64_t origin = platform::headless::ClockMicroseconds() - 1000;

    struct Move {
        const char* how;
        void (*move)();
        std::uint64_t toMicroseconds;  // from the origin
    };
    static std::uint64_t s_origin;
    s_origin = origin;
    const Move moves[] = {
        {"an advance", [] { platform::headless::AdvanceClock(150); }, 151000},
        {"a sleep", [] { platform::session::SleepUntil(s_origin + 300000); }, 300000},
        {"reads",
         [] {
             for (int i = 0; i < 100; ++i)
                 platform::headless::ClockMicroseconds();
         },
         400000},
    };
    for (const Move& m : moves) {
        m.move();
        const double wall = WallMsSince(start);
        platform::headless::SetClockStep(0);
        EXPECT_EQ(platform::headless::ClockMicroseconds() - origin, m.toMicroseconds) << m.how;
        platform::headless::SetClockStep(1000);
        EXPECT_GE(wall, double(m.toMicroseconds) / 1000.0) << m.how << " ran ahead of the wall clock";
    }
    platform::headless::Reset();
}

// Scripted input falls due with the clock, in time order, whichever
// back-end takes it.
TEST(ScriptedSession, QueuedInputIsTakenWhenTheClockReachesIt)
{
    platform::headless::Reset();
    platform::headless::SetClockStep(0);
    const auto now = static_cast<std::int64_t>(platform::headless::ClockMicroseconds() / 1000);
    platform::headless::QueueKey(65, true, now + 20);
    platform::headless::QueueMouseButton(1, true, now + 10);
    platform::headless::QueueCloseRequest(now + 30);

    std::vector<platform::InputEvent> taken;
    platform::session::TakeDueInput(taken);
    EXPECT_TRUE(taken.empty());
    platform::headless::AdvanceClock(20);
    platform::session::TakeDueInput(taken);
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[0].type, platform::InputEvent::Type::MouseButtonDown);
    EXPECT_EQ(taken[0].button, 1);
    EXPECT_EQ(taken[1].type, platform::InputEvent::Type::KeyDown);
    EXPECT_EQ(taken[1].vk, 65);
    EXPECT_EQ(platform::headless::PendingInputCount(), 1u);
    platform::headless::Reset();
}

// A pointer move's motion is counted from the pointer's last place; after
// a reset, from the corner, where a new process starts it: the first move
// of a game played after another is the same as in a game played first,
// whichever way the pointer went in the game before.
TEST(ScriptedSession, APointerMoveAfterAResetIsCountedFromTheCorner)
{
    platform::headless::Reset();
    platform::headless::SetClockStep(0);
    std::vector<platform::InputEvent> taken;
    const struct {
        int x, y;
    } kBefore[] = {{0, 0}, {300, 200}, {639, 479}};
    for (const auto& before : kBefore) {
        platform::headless::QueueMouseMove(before.x, before.y);
        platform::headless::Reset();
        platform::headless::SetClockStep(0);
        platform::headless::QueueMouseMove(40, 30);
        taken.clear();
        platform::session::TakeDueInput(taken);
        ASSERT_EQ(taken.size(), 1u);
        EXPECT_EQ(taken[0].dx, 40) << "after a move to " << before.x << ", " << before.y;
        EXPECT_EQ(taken[0].dy, 30) << "after a move to " << before.x << ", " << before.y;
    }
    platform::headless::Reset();
}

// A restart puts the clock back where a new process finds it, so that a
// game booted after another reads the same times as one booted first.
TEST(ScriptedSession, ARestartedClockReadsAsInANewProcess)
{
    platform::headless::Reset();
    platform::headless::AdvanceClock(5000);
    ASSERT_GT(platform::headless::ClockMicroseconds(), 5000000u);
    platform::headless::RestartClock();
    EXPECT_EQ(platform::headless::ClockMicroseconds(), 1000u);
    EXPECT_EQ(platform::headless::ClockMicroseconds(), 2000u);
    platform::headless::AdvanceClock(10);
    EXPECT_EQ(platform::headless::ClockMicroseconds(), 13000u);
    platform::headless::Reset();
}

}  // namespace
