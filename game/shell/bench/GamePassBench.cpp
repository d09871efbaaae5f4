// The game's own pass: the demo's level 2 booted headless in this process
// from the build's demo root, the player taken along a fixed route with
// the door, the dog and the sparkle in view, timed pass by pass.
//
// Each run boots the game once, opens level 2 from the menu's first
// frames, lets it settle, then times kPasses passes of the route:
//  - walking from the level's start to the doorway, waiting while the
//    door slides open and on through it, four times over;
//  - standing in the metal room before the gem, looking down on the
//    sparkle over it with the dog in its corner beside;
//  - the walk to the door again, running.
// Frames are not kept (nothing reads them back), so presenting costs what
// the screen device and the back-end do. The benchmark's time is the mean
// wall time of a pass; the counters split it:
//  - logic_ms: the phases before presentation (game logic, collision,
//    camera);
//  - render_ms: the presentation and end-of-frame phases, less presenting;
//  - present_ms: the screen's double buffer with its present (the back
//    buffer copied into the screen and handed to the window), timed on
//    the game's own screen and back buffer after the route;
//  - median_ms: the median pass (on a machine busy with other work the
//    mean carries the passes that waited for a core);
//  - cpu_ms: the process's CPU time per pass (every thread's, so drawing
//    threads that spin or wait show here).
// The argument is the software renderer's thread count (QEL_SOFTREND_THREADS);
// 0 leaves it unset: the renderer's default, workers only where they pay;
// 8 draws every large enough batch on eight threads, whatever that costs.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/pixelmap/VxPixelmap.h"
#include "framework/KrSched.h"
#include "framework/KrTitle.h"
#include "framework/display/KrDisplayHost.h"
#include "framework/math/KrRotation.h"
#include "framework/math/KrVector.h"
#include "game/base/GameLevel.h"
#include "game/creatures/FollowCam.h"
#include "game/gem/Gem.h"
#include "game/screens/QVMenu.h"
#include "game/shell/Main.h"
#include "game/shell/RenderTickTask.h"
#include "game/shell/SceneManager.h"
#include "game/world/render/QVPortalRenderer.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/Window.h"
#include "platform/backend/HeadlessBackend.h"
#include "platform/backend/HeadlessMixer.h"

namespace {

constexpr int kSettle = 20;  // level-2 passes before the timing starts
constexpr int kLeg = 200;    // passes of each of the route's three legs
constexpr int kPasses = 3 * kLeg;
constexpr int kPresentSamples = 50;
constexpr int kForward = 'W', kRun = win32::VK_SHIFT;

double WallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double ProcessCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

struct Run {
    bool levelAsked = false;
    int levelPasses = 0;  // passes seen in level 2
    bool timing = false;
    bool done = false;
    double passStart = 0, phaseStart = 0;
    double wall = 0, cpuStart = 0, cpu = 0;
    double logic = 0, presentation = 0;
    double present = 0;
    int timed = 0;
    std::vector<double> passes;  // each timed pass's wall time
};
Run g_run;

void Key(int key, bool down)
{
    platform::headless::QueueKey(key, down, static_cast<std::int64_t>(win32::timeGetTime()));
}

void Place(float x, float z, KrRotation facing, const char* cell, float look)
{
    KrVector3 at{x, 2.0f, z};
    theHero->SetWhere(at, facing);
    theHero->ActualUpLooking = look;
    if (cell) QVPortalRenderer::SetCurrentCell(cell);
}

// The route: what the player does at the start of timed pass n. A walk to
// the door is a cycle of 50 passes from the level's start: up to the
// doorway (the door begins to slide), a stop while it opens, on through it
// into the metal room, then back to the start.
void Route(int n)
{
    const KrRotation facingPlusX = KrRotation::identity();
    const KrRotation facingMinusZ(0.0f, 0.0f, 0.0f, 1.0f);
    const bool toTheDoor = n < kLeg || n >= 2 * kLeg;
    if (n == kLeg) {
        Key(kForward, false);
        // Before the gem with its sparkle, the dog in its corner beside.
        Place(11.0f, 3.0f, facingMinusZ, "cell_b", -0.3f);
        return;
    }
    if (!toTheDoor) return;
    switch (n % 50) {
    case 0:
        Place(-8.0f, 0.0f, facingPlusX, "cell_a", 0.0f);
        Key(kForward, true);
        if (n >= 2 * kLeg) Key(kRun, true);
        break;
    case 11: Key(kForward, false); break;
    case 28: Key(kForward, true); break;
    case 46:
        Key(kForward, false);
        Key(kRun, false);
        break;
    default: break;
    }
}

// Presents the game's own back buffer into its screen, kPresentSamples
// times: the same work as each pass's present.
double PresentSeconds()
{
    vx_pixelmap* screen = krHostScreen();
    vx_pixelmap* back = krHostBackBuffer();
    if (!screen || !back) return 0;
    const double start = WallSeconds();
    for (int i = 0; i < kPresentSamples; ++i)
        VxPixelmapDoubleBuffer(screen, back);
    return (WallSeconds() - start) / kPresentSamples;
}

void BeforePass()
{
    Run& r = g_run;
    const double now = WallSeconds();
    if (r.timing) {
        r.wall += now - r.passStart;
        r.passes.push_back(now - r.passStart);
        if (++r.timed == kPasses) {
            r.cpu = ProcessCpuSeconds() - r.cpuStart;
            r.timing = false;
            r.done = true;
            Key(kForward, false);
            Key(kRun, false);
            r.present = PresentSeconds();
            if (theTitle) theTitle->quit = 1;
            return;
        }
    }
    if (r.done) return;
    const int level = SceneManager::current ? GameLevel::Current() : -1;
    if (!r.levelAsked) {
        if (level != 1 || !processMenu.IsOpen() || RenderTickTask::FrameCount() < 3) return;
        processMenu.Close();
        GameEngine.Load_Level_By_Number(2, GEM::LoadNew);
        r.levelAsked = true;
        return;
    }
    if (level != 2 || !theHero) return;
    if (++r.levelPasses == kSettle) {
        r.timing = true;
        r.cpuStart = ProcessCpuSeconds();
    }
    if (!r.timing) return;
    Route(r.timed);
    r.passStart = r.phaseStart = WallSeconds();
}

void AfterPhase(std::uint32_t index)
{
    Run& r = g_run;
    if (!r.timing || !theTitle || !theTitle->scheduler) return;
    const double now = WallSeconds();
    const KrSchedPhase* phase = theTitle->scheduler->phaseAt(index);
    bool presenting = false;
    for (std::uint32_t i = 0; i <= index; ++i)
        presenting = presenting || theTitle->scheduler->phaseAt(i) == krThePresentationPhase;
    (presenting || phase == krTheEndFramePhase ? r.presentation : r.logic) += now - r.phaseStart;
    r.phaseStart = now;
}

void BM_GamePass(benchmark::State& state)
{
    const std::filesystem::path root = std::filesystem::path(QEL_BINARY_DIR) / "demo-root";
    if (!std::filesystem::exists(root / "data" / "startup.map")) {
        state.SkipWithError("no demo root in the build (target demo_root)");
        return;
    }
    ::setenv("QEL_PLATFORM", "headless", 1);
    const int threads = static_cast<int>(state.range(0));
    if (threads > 0)
        ::setenv("QEL_SOFTREND_THREADS", std::to_string(threads).c_str(), 1);
    else
        ::unsetenv("QEL_SOFTREND_THREADS");
    // A table of windows of the run's own, so that a game running beside it
    // is not taken for a running copy.
    const std::filesystem::path windows =
        std::filesystem::temp_directory_path() / ("qel-bench-windows-" + std::to_string(::getpid()));
    std::filesystem::create_directories(windows);
    ::setenv("XDG_RUNTIME_DIR", windows.c_str(), 1);
    const std::string previous = platform::GetCurrentDirectory();
    for (auto _ : state) {
        if (!platform::SetCurrentDirectory(root.string())) {
            state.SkipWithError("the demo root cannot be entered");
            break;
        }
        platform::headless::Reset();
        platform::headless::SetSoundDevicePresent(false);
        platform::headless::KeepFrames(false);
        RegisterMainResources();
        g_run = Run{};
        g_run.passes.reserve(kPasses);
        KrTitleTestServices hooks;
        hooks.beforePass = BeforePass;
        hooks.afterPhase = AfterPhase;
        krTitleSetTestServices(&hooks);
        platform::headless::QueueCloseRequest(static_cast<std::int64_t>(win32::timeGetTime()) + 120000);
        WinMain(platform::ProgramInstance(), nullptr, nullptr, win32::SW_SHOW);
        krTitleSetTestServices(nullptr);
        platform::SetCurrentDirectory(previous);
        if (!g_run.done) {
            state.SkipWithError("the route did not run to its end");
            break;
        }
        state.SetIterationTime(g_run.wall / kPasses);
    }
    platform::headless::SetSoundDevicePresent(true);
    platform::headless::Reset();
    ::unsetenv("QEL_SOFTREND_THREADS");
    std::error_code ignored;
    std::filesystem::remove_all(windows, ignored);
    if (!g_run.done) return;
    const double ms = 1e3 / kPasses;
    state.counters["pass_ms"] = g_run.wall * ms;
    std::vector<double> sorted = g_run.passes;
    std::sort(sorted.begin(), sorted.end());
    state.counters["median_ms"] = sorted[sorted.size() / 2] * 1e3;
    state.counters["logic_ms"] = g_run.logic * ms;
    state.counters["render_ms"] = g_run.presentation * ms - g_run.present * 1e3;
    state.counters["present_ms"] = g_run.present * 1e3;
    state.counters["cpu_ms"] = g_run.cpu * ms;
}
BENCHMARK(BM_GamePass)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(0)
    ->Arg(8)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
