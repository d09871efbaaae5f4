#include "game/media/QVDirectInput.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "framework/KrSched.h"
#include "framework/KrTitle.h"
#include "platform/Debug.h"
#include "platform/Input.h"
#include "platform/Window.h"
#include "platform/backend/HeadlessBackend.h"

using namespace win32;
namespace hl = platform::headless;

namespace {

std::vector<std::pair<long, long>> g_moves;
void RecordMove(long dx, long dy) { g_moves.emplace_back(dx, dy); }

class QVDirectInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        hl::Reset();
        platform::input::Reset();
        platform::PollInput();
        platform::dinput::SetAvailable(true);
        platform::ClearTraceLog();
        hl::ClearMessageBoxes();
        g_moves.clear();
        sched_.createStandardPhases();
        title_.scheduler = &sched_;
        theTitle = &title_;
        static const QVDirectInputServices record{&RecordMove};
        QVDirectInput::SetServices(&record);
    }
    void TearDown() override
    {
        reader_.Shutdown();
        QVDirectInput::SetServices(nullptr);
        theTitle = nullptr;
        platform::dinput::SetAvailable(true);
        EXPECT_EQ(platform::dinput::LiveDevices(), 0);
        hl::Reset();
    }
    int pollTasks() const
    {
        int n = 0;
        for (KrSchedItem* i = krTheActorPhase->next; i; i = i->next)
            if (i->tag == &reader_) ++n;
        return n;
    }
    static void Motion(int dx, int dy)
    {
        platform::InputEvent e;
        e.type = platform::InputEvent::Type::MouseMove;
        e.dx = dx;
        e.dy = dy;
        hl::QueueEvent(e);
    }

    KrSched sched_{6, 16};
    KrTitleEnv title_{};
    QVDirectInput reader_;
};

// Each record of a pass is a movement of its own: the player gets their
// sum per axis (the last record alone would lose the rest, so that a
// fast movement, many records, turned no further than a slow one).
TEST_F(QVDirectInputTest, TheRecordsOfAPassAreSummedForThePlayer)
{
    reader_.Init();
    ASSERT_EQ(pollTasks(), 1);
    EXPECT_EQ(reader_.deviceKind, QVDirectInput::Mouse);
    EXPECT_TRUE(platform::input::RelativeMouse());
    struct Case {
        std::vector<std::pair<int, int>> motions;  // one event each; a 0 adds no record
        long x, y;
    };
    const Case cases[] = {
        {{{2, 0}, {5, 0}, {-1, 0}}, 6, 0},
        {{{0, 3}}, 0, 3},
        {{}, 0, 0},
        {{{1, 2}, {3, 0}}, 4, 2},
        {{{4, -6}, {0, 9}, {-8, 0}}, -4, 3},
        {{{30, 0}, {-60, 0}}, -30, 0},
    };
    for (const Case& c : cases) {
        g_moves.clear();
        for (auto [dx, dy] : c.motions)
            Motion(dx, dy);
        sched_.runAllPhases();
        ASSERT_EQ(g_moves.size(), 1u);
        EXPECT_EQ(g_moves[0], std::make_pair(c.x, c.y));
    }
    reader_.Shutdown();
    EXPECT_EQ(pollTasks(), 0);
    EXPECT_FALSE(platform::input::RelativeMouse());
}

// Discarding the motion empties the buffer (the next pass hands the player
// nothing) and tells the player to forget what it has not used.
int g_forgotten = 0;
void RecordForgotten() { ++g_forgotten; }

TEST_F(QVDirectInputTest, DiscardedMotionNeverReachesThePlayer)
{
    static const QVDirectInputServices record{&RecordMove, &RecordForgotten};
    QVDirectInput::SetServices(&record);
    g_forgotten = 0;
    reader_.Init();
    Motion(12, -7);
    Motion(5, 3);
    reader_.DiscardMotion();
    EXPECT_EQ(g_forgotten, 1);
    sched_.runAllPhases();
    ASSERT_EQ(g_moves.size(), 1u);
    EXPECT_EQ(g_moves[0], std::make_pair(0L, 0L));
    // Motion after the discard counts again.
    Motion(4, 1);
    sched_.runAllPhases();
    ASSERT_EQ(g_moves.size(), 2u);
    EXPECT_EQ(g_moves[1], std::make_pair(4L, 1L));
    // Without a device it still tells the player.
    reader_.Shutdown();
    reader_.DiscardMotion();
    EXPECT_EQ(g_forgotten, 2);
}

TEST_F(QVDirectInputTest, LostDeviceIsAcquiredAgainOnTheNextPass)
{
    reader_.Init();
    platform::dinput::LoseDevices();
    Motion(7, 7);  // lost with the device
    sched_.runAllPhases();
    EXPECT_TRUE(g_moves.empty());
    Motion(3, 4);
    sched_.runAllPhases();
    EXPECT_EQ(g_moves, (std::vector<std::pair<long, long>>{{3, 4}}));

    ASSERT_TRUE(reader_.Acquire(false));
    sched_.runAllPhases();
    const auto log = platform::TraceLog();
    EXPECT_NE(std::find(log.begin(), log.end(), "Device not acquired!"), log.end());
    ASSERT_TRUE(reader_.Acquire(true));
}

TEST_F(QVDirectInputTest, SetUpFailuresShowABoxAndNothingPolls)
{
    platform::dinput::SetAvailable(false);
    reader_.Init();
    auto boxes = hl::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Failed to initialize DirectInput.");
    EXPECT_EQ(boxes[0].caption, "Error");
    EXPECT_EQ(boxes[0].type, MB_OK | MB_ICONERROR);
    EXPECT_EQ(pollTasks(), 0);
    Motion(1, 1);
    sched_.runAllPhases();
    EXPECT_TRUE(g_moves.empty());
    reader_.Shutdown();

    // A device that cannot be made: DirectInput is there, the device box.
    platform::dinput::SetAvailable(true);
    hl::ClearMessageBoxes();
    reader_.Init();
    EXPECT_FALSE(reader_.SetupDevice(GUID_Joystick));  // no controller attached
    EXPECT_EQ(reader_.device, nullptr);
    const auto log = platform::TraceLog();
    EXPECT_NE(std::find(log.begin(), log.end(), "Could not create IDirectInputDevice device"), log.end());
    sched_.runAllPhases();  // the poll runs and finds no device
    EXPECT_TRUE(g_moves.empty());
}

TEST_F(QVDirectInputTest, OtherDeviceKindsSetUpAndPoll)
{
    reader_.Init();
    ASSERT_TRUE(reader_.SetupDevice(GUID_SysKeyboard));
    EXPECT_EQ(reader_.deviceKind, QVDirectInput::Keyboard);
    ASSERT_TRUE(reader_.Acquire(true));
    sched_.runAllPhases();
    platform::ControllerState pad;
    hl::SetControllers({pad});
    ASSERT_TRUE(reader_.SetupDevice(GUID_Joystick));
    EXPECT_EQ(reader_.deviceKind, QVDirectInput::GameDevice);
    ASSERT_TRUE(reader_.Acquire(true));
    sched_.runAllPhases();
    EXPECT_TRUE(g_moves.empty());
    EXPECT_EQ(platform::dinput::LiveDevices(), 1);
    hl::SetControllers({});
}

}  // namespace
