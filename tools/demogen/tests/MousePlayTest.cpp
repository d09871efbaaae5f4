// The mouse in level 2 as a player uses it, with the input a back-end
// gives: relative motion events (what SDL sends in relative mode, the
// pointer held in the window and each event carrying its movement) and
// pointer moves and clicks. Headless here; MousePlayWindow runs the same
// play on the SDL back-end's scripted play in a real window.
//
// The view turns by each movement's size: a larger one turns further,
// the other sign the other way, and a movement and a larger one back
// leave the view turned back. While the carousel or a panel has the
// pointer, moving it to click there turns and tips nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/KrTitle.h"
#include "framework/math/KrRotation.h"
#include "framework/math/KrVector.h"
#include "game/creatures/FollowCam.h"
#include "game/gem/Gem.h"
#include "game/screens/InventoryInterface.h"
#include "game/screens/QVMenu.h"
#include "game/shell/RenderTickTask.h"
#include "game/shell/SceneManager.h"
#include "game/ui/QVBackpack.h"
#include "platform/Backend.h"
#include "platform/Clock.h"
#include "platform/Window.h"
#include "platform/backend/HeadlessBackend.h"
#include "tools/demogen/tests/DemoBootSupport.h"
#include "tools/demogen/tests/DemoPlaySupport.h"

namespace {

using namespace demotest;

// The motions of the table, in pixels along x, each from a standstill.
const int Sizes[] = {5, 10, 20, 30, 40, 60, -20};
// Passes to wait after a motion: the largest turns on for a dozen.
constexpr int SettlePasses = 30;

struct MousePlay {
    int step = 0;
    int passes = 0;  // of level 2
    int waitUntil = 0;
    std::size_t next = 0;  // the next size of the table
    float headingBefore = 0.0f;
    std::vector<float> turned;  // the heading's change after each size
    float pairTurn = 0.0f;      // after +30 then -60
    // The carousel and the quit menu: the view before and after.
    float carouselHeading[2] = {0, 0}, carouselLook[2] = {0, 0};
    bool carouselOpened = false, carouselClosed = false;
    float panelHeading[2] = {0, 0}, panelLook[2] = {0, 0};
    bool panelOpened = false, panelClosed = false;
    std::string failure;
    bool done = false;
};
MousePlay g_mouse;

std::int64_t NowMs() { return static_cast<std::int64_t>(win32::timeGetTime()); }

// The view's heading about the up axis, in degrees.
float Heading()
{
    KrVector3 f;
    theHero->orientation.rotateVector(krForwardAxis, f);
    return std::atan2(f.x, f.z) * 180.0f / 3.14159265f;
}

float Turn(float from, float to)
{
    float d = to - from;
    if (d > 180.0f) d -= 360.0f;
    if (d < -180.0f) d += 360.0f;
    return d;
}

// A relative motion event as SDL sends it with the pointer held: the
// position stays in the middle of the window, the event carries the
// movement.
void Motion(int dx, int dy)
{
    platform::InputEvent e;
    e.type = platform::InputEvent::Type::MouseMove;
    e.x = 320;
    e.y = 240;
    e.dx = dx;
    e.dy = dy;
    platform::headless::QueueEvent(e, NowMs());
}

bool Waiting(MousePlay& m) { return m.passes < m.waitUntil; }
void Wait(MousePlay& m, int passes) { m.waitUntil = m.passes + passes; }

enum Step {
    Enter,
    Table,
    PairOut,
    PairBack,
    PairDone,
    OpenCarousel,
    ClickCarousel,
    CarouselDone,
    OpenPanel,
    ClickPanel,
    PanelClosing,
    PanelDone,
    End
};

void WatchTheMouse()
{
    MousePlay& m = g_mouse;
    if (m.step == Enter && m.passes == 0) {
        if (CurrentLevel() != 1 || !processMenu.IsOpen() || RenderTickTask::FrameCount() < 3) return;
        processMenu.Close();
        GameEngine.Load_Level_By_Number(2, GEM::LoadNew);
        m.passes = 1;
        return;
    }
    if (CurrentLevel() != 2 || theHero == nullptr || m.done) return;
    ++m.passes;
    if (Waiting(m)) return;
    switch (m.step) {
    case Enter:
        // Settled in the level.
        if (m.passes < 6) return;
        m.step = Table;
        return;
    case Table:
        if (m.next > 0) m.turned.push_back(Turn(m.headingBefore, Heading()));
        if (m.next == std::size(Sizes)) {
            m.step = PairOut;
            return;
        }
        m.headingBefore = Heading();
        Motion(Sizes[m.next++], 0);
        Wait(m, SettlePasses);
        return;
    case PairOut:
        m.headingBefore = Heading();
        Motion(30, 0);
        Wait(m, SettlePasses);
        m.step = PairBack;
        return;
    case PairBack:
        Motion(-60, 0);
        Wait(m, SettlePasses);
        m.step = PairDone;
        return;
    case PairDone:
        m.pairTurn = Turn(m.headingBefore, Heading());
        m.step = OpenCarousel;
        gameBackpack.AddItem("key", 1);
        Key('O', true);
        Wait(m, 3);
        return;
    case OpenCarousel: {
        Key('O', false);
        if (theHero->Inventory == nullptr) {
            m.failure = "O opened no carousel";
            m.step = End;
            return;
        }
        m.carouselOpened = true;
        m.carouselHeading[0] = Heading();
        m.carouselLook[0] = theHero->ActualUpLooking;
        // Down to the centre slot (far from the middle of the view) and a
        // click there uses the key and closes the carousel.
        const InventoryInterface::InvSlot& slot =
            static_cast<InventoryInterface*>(theHero->Inventory)->GetSlot(InventoryInterface::CentreSlot);
        const auto now = NowMs();
        platform::headless::QueueMouseMove(static_cast<int>(slot.X[0]), static_cast<int>(slot.Y[0]), now + 10);
        platform::headless::QueueMouseMove(static_cast<int>((slot.X[0] + slot.X[1]) / 2),
                                           static_cast<int>((slot.Y[0] + slot.Y[1]) / 2), now + 80);
        platform::headless::QueueMouseButton(0, true, now + 150);
        platform::headless::QueueMouseButton(0, false, now + 210);
        m.step = ClickCarousel;
        Wait(m, 12);
        return;
    }
    case ClickCarousel:
        m.carouselClosed = theHero->Inventory == nullptr;
        m.step = CarouselDone;
        Wait(m, SettlePasses);
        return;
    case CarouselDone:
        m.carouselHeading[1] = Heading();
        m.carouselLook[1] = theHero->ActualUpLooking;
        Key(win32::VK_ESCAPE, true);
        m.step = OpenPanel;
        Wait(m, 3);
        return;
    case OpenPanel:
        Key(win32::VK_ESCAPE, false);
        if (theHero->EscRorivire == nullptr) {
            m.failure = "Escape opened no quit menu";
            m.step = End;
            return;
        }
        m.panelOpened = true;
        m.panelHeading[0] = Heading();
        m.panelLook[0] = theHero->ActualUpLooking;
        // Round the panel, then onto "Cancel" and a click.
        platform::headless::QueueMouseMove(40, 40, NowMs() + 10);
        platform::headless::QueueMouseMove(600, 450, NowMs() + 60);
        m.step = ClickPanel;
        Wait(m, 4);
        return;
    case ClickPanel:
        ChooseOption('C', theHero->EscRorivire);
        m.step = PanelClosing;
        Wait(m, 12);
        return;
    case PanelClosing:
        m.panelClosed = theHero->EscRorivire == nullptr;
        m.step = PanelDone;
        Wait(m, SettlePasses);
        return;
    case PanelDone:
        m.panelHeading[1] = Heading();
        m.panelLook[1] = theHero->ActualUpLooking;
        m.step = End;
        return;
    default:
        m.done = true;
        if (theTitle != nullptr) theTitle->quit = 1;
        return;
    }
}

TEST(MousePlay, TheViewTurnsByTheMotionsSizeAndStaysStillWhileThePointerIsTaken)
{
    demotest::DemoRootBoot boot("demomouse");
    if (!boot.Ready()) GTEST_SKIP() << "no demo root at " << boot.Root();
    if (!platform::IsHeadless()) {
        ASSERT_STREQ(platform::GetBackend().Name(), "sdl");
        ASSERT_TRUE(platform::GetBackend().VirtualClock()) << "the SDL back-end needs QEL_SCRIPTED_PLAY=1";
    }
    g_mouse = MousePlay{};
    boot.EachPass(WatchTheMouse);
    EXPECT_EQ(boot.Run(120000), 0);
    const MousePlay& m = g_mouse;
    EXPECT_EQ(m.failure, "");
    ASSERT_TRUE(m.done) << "the play stopped at step " << m.step;
    ASSERT_EQ(m.turned.size(), std::size(Sizes));
    if (std::getenv("MOUSEPLAY_DUMP") != nullptr)
        for (std::size_t i = 0; i < m.turned.size(); ++i)
            std::printf("%d px: %.3f degrees\n", Sizes[i], m.turned[i]);

    // Each size turns further than the one before, all one way; the
    // other sign turns the other way, as far as the same size did.
    for (std::size_t i = 0; i + 1 < std::size(Sizes); ++i) {
        SCOPED_TRACE(std::to_string(Sizes[i]) + " px");
        EXPECT_GT(std::fabs(m.turned[i]), 0.5f);
        if (i > 0) {
            EXPECT_GT(std::fabs(m.turned[i]), std::fabs(m.turned[i - 1]) + 0.5f) << "further than the smaller";
            EXPECT_GT(m.turned[i] * m.turned[0], 0.0f) << "the same way";
        }
    }
    const float left20 = m.turned.back(), right20 = m.turned[2];
    EXPECT_NEAR(left20, -right20, 0.05f) << "-20 px: as far as 20 px, the other way";
    // 30 one way and 60 back: the view ends turned the second way.
    EXPECT_GT(std::fabs(m.pairTurn), 1.0f) << "+30 then -60";
    EXPECT_LT(m.pairTurn * m.turned[0], 0.0f) << "+30 then -60";

    // The carousel and the quit menu had the pointer: the view stayed.
    EXPECT_TRUE(m.carouselOpened && m.carouselClosed);
    EXPECT_FLOAT_EQ(m.carouselHeading[1], m.carouselHeading[0]) << "the carousel: the heading";
    EXPECT_FLOAT_EQ(m.carouselLook[1], m.carouselLook[0]) << "the carousel: the pitch";
    EXPECT_TRUE(m.panelOpened && m.panelClosed);
    EXPECT_FLOAT_EQ(m.panelHeading[1], m.panelHeading[0]) << "the quit menu: the heading";
    EXPECT_FLOAT_EQ(m.panelLook[1], m.panelLook[0]) << "the quit menu: the pitch";
}

}  // namespace
