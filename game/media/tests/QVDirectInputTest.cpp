#include "game/media/QVDirectInput.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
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
        moves_.clear();
        sched_.createStandardPhases();
        title_.scheduler = &sched_;
        theTitle = &title_;
    }
    void TearDown() override
    {
        reader_.Shutdown();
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

    // One pass; a read the reader made in it is taken as the player takes
    // it, once.
    void Pass()
    {
        sched_.runAllPhases();
        if (reader_.motionReads != readsTaken_) {
            readsTaken_ = reader_.motionReads;
            moves_.emplace_back(reader_.motionX, reader_.motionY);
        }
    }

    KrSched sched_{6, 16};
    std::vector<std::pair<long, long>> moves_;
    std::uint32_t readsTaken_ = 0;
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
        moves_.clear();
        for (auto [dx, dy] : c.motions)
            Motion(dx, dy);
        Pass();
        ASSERT_EQ(moves_.size(), 1u);
        EXPECT_EQ(moves_[0], std::make_pair(c.x, c.y));
    }
    reader_.Shutdown();
    EXPECT_EQ(pollTasks(), 0);
    EXPECT_FALSE(platform::input::RelativeMouse());
}

// Discarding the motion empties the buffer (the next pass gives the player
// nothing) and counts the discard, so the player forgets what it has not
// used.
TEST_F(QVDirectInputTest, DiscardedMotionNeverReachesThePlayer)
{
    reader_.Init();
    Motion(12, -7);
    Pass();
    Motion(5, 3);
    reader_.DiscardMotion();
    EXPECT_EQ(reader_.motionDiscards, 1u);
    EXPECT_EQ(reader_.motionX, 0);
    EXPECT_EQ(reader_.motionY, 0);
    moves_.clear();
    Pass();
    ASSERT_EQ(moves_.size(), 1u);
    EXPECT_EQ(moves_[0], std::make_pair(0L, 0L));
    // Motion after the discard counts again.
    Motion(4, 1);
    Pass();
    ASSERT_EQ(moves_.size(), 2u);
    EXPECT_EQ(moves_[1], std::make_pair(4L, 1L));
    // Without a device it still counts.
    reader_.Shutdown();
    reader_.DiscardMotion();
    EXPECT_EQ(reader_.motionDiscards, 2u);
}

// The view takes twice the movement, the screen's downward y negative,
// and an absurd sum either way stays within 32 bits.
TEST(QVDirectInputViewTest, TheViewTakesTwiceTheMovementUpwardPositive)
{
    EXPECT_EQ(QVDirectInput::ViewX(-4), -8);
    EXPECT_EQ(QVDirectInput::ViewY(9), -18);
    EXPECT_EQ(QVDirectInput::ViewX(0), 0);
    EXPECT_EQ(QVDirectInput::ViewX(LONG_MAX), INT32_MAX - 1);
    EXPECT_EQ(QVDirectInput::ViewY(LONG_MAX), -(INT32_MAX - 1));
    EXPECT_EQ(QVDirectInput::ViewX(LONG_MIN), -(INT32_MAX - 1));
    EXPECT_EQ(QVDirectInput::ViewY(LONG_MIN), INT32_MAX - 1);
}

TEST_F(QVDirectInputTest, LostDeviceIsAcquiredAgainOnTheNextPass)
{
    reader_.Init();
    platform::dinput::LoseDevices();
    Motion(7, 7);  // lost with the device
    Pass();
    EXPECT_TRUE(moves_.empty());
    Motion(3, 4);
    Pass();
    EXPECT_EQ(moves_, (std::vector<std::pair<long, long>>{{3, 4}}));

    ASSERT_TRUE(reader_.Acquire(false));
    Pass();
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
    Pass();
    EXPECT_TRUE(moves_.empty());
    reader_.Shutdown();

    // A device that cannot be made: DirectInput is there, the device box.
    platform::dinput::SetAvailable(true);
    hl::ClearMessageBoxes();
    reader_.Init();
    EXPECT_FALSE(reader_.SetupDevice(GUID_Joystick));  // no controller attached
    EXPECT_EQ(reader_.device, nullptr);
    const auto log = platform::TraceLog();
    EXPECT_NE(std::find(log.begin(), log.end(), "Could not create IDirectInputDevice device"), log.end());
    Pass();  // the poll runs and finds no device
    EXPECT_TRUE(moves_.empty());
}

TEST_F(QVDirectInputTest, OtherDeviceKindsSetUpAndPoll)
{
    reader_.Init();
    ASSERT_TRUE(reader_.SetupDevice(GUID_SysKeyboard));
    EXPECT_EQ(reader_.deviceKind, QVDirectInput::Keyboard);
    ASSERT_TRUE(reader_.Acquire(true));
    Pass();
    platform::ControllerState pad;
    hl::SetControllers({pad});
    ASSERT_TRUE(reader_.SetupDevice(GUID_Joystick));
    EXPECT_EQ(reader_.deviceKind, QVDirectInput::GameDevice);
    ASSERT_TRUE(reader_.Acquire(true));
    Pass();
    EXPECT_TRUE(moves_.empty());
    EXPECT_EQ(platform::dinput::LiveDevices(), 1);
    hl::SetControllers({});
}

}  // namespace
