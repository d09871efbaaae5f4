// The demo played in a real window: the same in-process boot as DemoPlay,
// on the SDL back-end's scripted play (QEL_PLATFORM=sdl with
// QEL_SCRIPTED_PLAY=1, which the test's registration sets), with the sound
// going to a WAV file through OpenAL Soft's wave-file output. The frames
// read back from the window must be the headless goldens, byte for byte,
// and the menu's roll-over sounds must be heard in the recording where the
// pointer goes over a menu item, with silence before them.
//
// These tests need a display (CTest runs them on DISPLAY, or on a virtual
// display it starts when that is unset: cmake/TestDisplay.sh); run by hand
// without one they fail rather than fall back to headless. Each plays in a
// process of its own, which asks for the scripted play in a window itself,
// so the program runs whole in any environment that has a display.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/VxEngine.h"
#include "framework/KrTitle.h"
#include "game/screens/QVMenu.h"
#include "game/shell/SceneManager.h"
#include "platform/Backend.h"
#include "platform/Clock.h"
#include "platform/Window.h"
#include "platform/backend/HeadlessBackend.h"
#include "platform/backend/OpenAlMixer.h"
#include "platform/backend/tests/WaveRecording.h"
#include "platform/mm/SoundMixer.h"
#include "tools/demogen/tests/DemoBootSupport.h"
#include "tools/demogen/tests/DemoPlaySupport.h"

// Last: Xlib's names (Window, None, Status) are macros and types that the
// game's headers must not meet.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace fs = std::filesystem;

namespace {

using Wall = std::chrono::steady_clock;

const fs::path PlayFolder = fs::path(QEL_BINARY_DIR) / "demo-window-play";

// Starts the recording into `wave` and checks that the play really runs in
// a window: the SDL back-end in its scripted play, not headless. The
// back-end is chosen on its first use, in the test's own process, from
// the environment set here, whatever the program was started with.
void ExpectARealWindow(const char* wave)
{
    ::setenv("QEL_PLATFORM", "sdl", 1);
    ::setenv("QEL_SCRIPTED_PLAY", "1", 1);
    ASSERT_TRUE(wavetest::StartWaveRecording(PlayFolder / (std::string(wave) + ".conf"), PlayFolder / wave));
    platform::Backend& backend = platform::GetBackend();
    ASSERT_STREQ(backend.Name(), "sdl") << "the SDL back-end did not start (is there a display?)";
    ASSERT_TRUE(backend.VirtualClock()) << "QEL_SCRIPTED_PLAY=1 should put the SDL back-end on the virtual clock";
}

void TheWindowShowsTheHeadlessFramesOfTheMenuAndLevelTwo()
{
    ASSERT_NO_FATAL_FAILURE(ExpectARealWindow("frames.wav"));
    demotest::DemoRootBoot boot("demowindow");
    ASSERT_TRUE(boot.Ready()) << "no demo root at " << boot.Root();
    demotest::g_play = demotest::Play{};
    boot.EachPass(demotest::WatchThePlay);

    EXPECT_EQ(boot.Run(10000), 0);
    const std::vector<platform::headless::LoggedMessageBox> boxes = platform::headless::MessageBoxes();
    EXPECT_TRUE(boxes.empty()) << boxes.front().text;
    EXPECT_EQ(demotest::g_play.levels, (std::vector<int>{1, 2}));
    ASSERT_TRUE(demotest::g_play.clickQueued) << "the menu never opened";
    ASSERT_TRUE(demotest::g_play.done) << "level 2 never drew a frame";
    EXPECT_TRUE(platform::CloseOpenAlOutput());

    ASSERT_EQ(VxFwBegin(), VX_OK);
    demotest::ExpectGolden(demotest::g_play.menu, "level1-menu", "demo-window-play", false);
    demotest::ExpectGolden(demotest::g_play.rollOver, "level1-new-game", "demo-window-play", false);
    demotest::ExpectGolden(demotest::g_play.level2, "level2-first", "demo-window-play", false);
    VxFwEnd();
}

TEST(DemoWindowPlay, TheWindowShowsTheHeadlessFramesOfTheMenuAndLevelTwo)
{
    wavetest::RecordInAProcessOfItsOwn(&TheWindowShowsTheHeadlessFramesOfTheMenuAndLevelTwo);
}

// The pointer goes onto "New Game", off the menu, and onto it again, and
// the window is closed. The wall-clock time of the first pass that sees the
// pointer on the item is noted each time; the next step waits for the wall
// clock, so that each roll-over has its stretch of the recording even when
// a busy machine holds the game behind the wall clock and it catches up.
struct RollOvers {
    int step = 0;
    std::int64_t onAt = 0;
    Wall::time_point menuUp;
    Wall::time_point on[2];
};
RollOvers g_roll;
constexpr auto RollOverStretch = std::chrono::milliseconds(800);

void WatchTheRollOvers()
{
    RollOvers& r = g_roll;
    const auto now = static_cast<std::int64_t>(win32::timeGetTime());
    switch (r.step) {
    case 0:
        if (!Menu.IsOpen() || platform::headless::Frames(1).empty()) return;
        r.menuUp = Wall::now();
        r.onAt = now + 1000;
        platform::headless::QueueMouseMove(demotest::NewGameX, demotest::NewGameY, r.onAt);
        break;
    case 1:
    case 3:
        if (now < r.onAt) return;
        r.on[r.step / 2] = Wall::now();
        break;
    case 2:
        if (Wall::now() < r.on[0] + RollOverStretch) return;
        platform::headless::QueueMouseMove(20, 20, now);
        r.onAt = now + 200;
        platform::headless::QueueMouseMove(demotest::NewGameX, demotest::NewGameY, r.onAt);
        break;
    case 4:
        if (Wall::now() < r.on[1] + RollOverStretch) return;
        platform::headless::QueueCloseRequest(now);
        break;
    default: return;
    }
    ++r.step;
}

void TheMenusRollOverSoundsAreHeardInTheRecording()
{
    ASSERT_NO_FATAL_FAILURE(ExpectARealWindow("rollover.wav"));
    demotest::DemoRootBoot boot("demowindowsound");
    ASSERT_TRUE(boot.Ready()) << "no demo root at " << boot.Root();
    g_roll = RollOvers{};
    boot.EachPass(WatchTheRollOvers);

    EXPECT_EQ(boot.Run(20000), 0);
    ASSERT_GE(g_roll.step, 1) << "the menu never opened";
    ASSERT_EQ(g_roll.step, 5) << "the play ended before its last step";
    EXPECT_TRUE(platform::headless::MessageBoxes().empty());
    ASSERT_TRUE(platform::CloseOpenAlOutput()) << "the game left sound objects alive";

    const wavetest::WaveFile w = wavetest::ReadWave(PlayFolder / "rollover.wav");
    ASSERT_TRUE(w.ok) << w.error;
    EXPECT_EQ(w.sampleRate, wavetest::kRecordingRate);
    EXPECT_EQ(w.channels, 2);
    const double menuUp = wavetest::RecordingOffsetMs(g_roll.menuUp);
    const double on[2] = {wavetest::RecordingOffsetMs(g_roll.on[0]), wavetest::RecordingOffsetMs(g_roll.on[1])};
    ASSERT_GT(menuUp, 0.0) << "the sound device opened after the menu was up";
    ASSERT_GT(w.DurationMs(), on[1] + 500.0) << "the recording ends too soon after the second roll-over";
    // A pass or two after the pointer arrives, the 60 ms roll-over tone.
    EXPECT_LT(wavetest::PeakLevel(w, 0.0, on[0] - 100.0), 0.001) << "silent before any sound, up to " << on[0];
    for (int i = 0; i < 2; ++i)
        EXPECT_GT(wavetest::PeakLevel(w, on[i] - 100.0, on[i] + 400.0), 0.02) << "roll-over " << i << " at " << on[i];
    EXPECT_LT(wavetest::PeakLevel(w, on[0] + 500.0, on[1] - 100.0), 0.001) << "silent between the roll-overs";
}

TEST(DemoWindowPlay, TheMenusRollOverSoundsAreHeardInTheRecording)
{
    wavetest::RecordInAProcessOfItsOwn(&TheMenusRollOverSoundsAreHeardInTheRecording);
}

// Another program destroys the game's window while level 2 plays, as
// xdotool's windowclose does: the display's errors that follow do not end
// the process, and the game ends as a close ends it, with status 0.
struct OutsideClose {
    bool clickQueued = false;
    std::int64_t clickAt = 0;
    int passesInLevelTwo = 0;
    int destroyed = 0;  // windows of the game's title destroyed
    int passesAfter = 0;
};
OutsideClose g_outside;

// The process that made the window (SDL names it in _NET_WM_PID), 0 when
// unknown.
long OwnerOf(Display* display, ::Window window)
{
    const Atom pid = XInternAtom(display, "_NET_WM_PID", True);
    if (pid == 0) return 0;
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* value = nullptr;
    long owner = 0;
    if (XGetWindowProperty(display, window, pid, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after, &value) ==
            Success &&
        value != nullptr && items == 1 && format == 32)
        owner = static_cast<long>(*reinterpret_cast<unsigned long*>(value));
    if (value != nullptr) XFree(value);
    return owner;
}

// Destroys, through a connection of its own, this process's top-level
// window whose name begins with the game's title (other tests may show
// their games on the same display).
int DestroyTheGamesWindowFromOutside()
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return 0;
    ::Window root = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    int destroyed = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count; ++i) {
            char* name = nullptr;
            if (XFetchName(display, children[i], &name) && name != nullptr) {
                if (std::strncmp(name, "Velmorrow", 9) == 0 && OwnerOf(display, children[i]) == ::getpid()) {
                    XDestroyWindow(display, children[i]);
                    ++destroyed;
                }
                XFree(name);
            }
        }
        if (children != nullptr) XFree(children);
    }
    XSync(display, False);
    XCloseDisplay(display);
    return destroyed;
}

void CloseFromOutsideInLevelTwo()
{
    OutsideClose& w = g_outside;
    const auto now = static_cast<std::int64_t>(win32::timeGetTime());
    if (demotest::CurrentLevel() == 1 && !w.clickQueued)
        w.clickQueued = demotest::ClickNewGameOnceTheMenuIsUp(now, &w.clickAt);
    if (demotest::CurrentLevel() != 2) return;
    if (w.destroyed == 0 && ++w.passesInLevelTwo == 5) {
        w.destroyed = DestroyTheGamesWindowFromOutside();
    } else if (w.destroyed > 0) {
        ++w.passesAfter;
    }
}

void AWindowDestroyedFromOutsideEndsTheGameAsACloseDoes()
{
    ASSERT_NO_FATAL_FAILURE(ExpectARealWindow("outside.wav"));
    demotest::DemoRootBoot boot("demowindowoutside");
    ASSERT_TRUE(boot.Ready()) << "no demo root at " << boot.Root();
    g_outside = OutsideClose{};
    boot.EachPass(CloseFromOutsideInLevelTwo);
    testing::internal::CaptureStderr();
    const int status = boot.Run(60000);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(platform::CloseOpenAlOutput());
    EXPECT_EQ(status, KrExitClosed);
    EXPECT_EQ(g_outside.destroyed, 1);
    // The close takes a pass or two to come round, not the run's bound.
    EXPECT_LT(g_outside.passesAfter, 10);
    EXPECT_NE(errors.find("The game's window was destroyed from outside: the game ends as when it is closed.\n"),
              std::string::npos)
        << errors;
    EXPECT_EQ(theTitle, nullptr);
}

TEST(DemoWindowPlay, AWindowDestroyedFromOutsideEndsTheGameAsACloseDoes)
{
    wavetest::RecordInAProcessOfItsOwn(&AWindowDestroyedFromOutsideEndsTheGameAsACloseDoes);
}

}  // namespace
