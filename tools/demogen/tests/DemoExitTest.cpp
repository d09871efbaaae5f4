// The demo's process ending while the game runs: a process may leave
// through exit() from anywhere (an engine or framework stop, a library
// that gives up), and the destructors of the game's globals then run in
// an order nobody chose, with a level still loaded.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "game/shell/SceneManager.h"
#include "game/world/particles/QVParticleSystemManager.h"
#include "platform/Clock.h"
#include "tools/demogen/tests/DemoBootSupport.h"
#include "tools/demogen/tests/DemoPlaySupport.h"

namespace {

struct LeaveWatch {
    bool clickQueued = false;
    std::int64_t clickAt = 0;
    int passesInLevelTwo = 0;
};
LeaveWatch g_leave;

// New Game from the menu, then in level 2, with the gem's sparkle alive,
// the process leaves.
void LeaveInLevelTwo()
{
    LeaveWatch& w = g_leave;
    const auto now = static_cast<std::int64_t>(win32::timeGetTime());
    if (demotest::CurrentLevel() == 1 && !w.clickQueued)
        w.clickQueued = demotest::ClickNewGameOnceTheMenuIsUp(now, &w.clickAt);
    if (demotest::CurrentLevel() != 2 || ++w.passesInLevelTwo < 5) return;
    // 4: level 2 ran without its sparkle, which the exit must meet alive.
    std::exit(QVParticleSystemManager::SystemCount() > 0 ? 0 : 4);
}

TEST(DemoExit, LeavingTheProcessInLevelTwoWithASparkleAliveTouchesNothingFreed)
{
    demotest::DemoRootBoot boot("qel-exit-level2");
    if (!boot.Ready()) GTEST_SKIP() << "no demo root in the build";
    EXPECT_EXIT(
        {
            g_leave = LeaveWatch{};
            boot.EachPass(LeaveInLevelTwo);
            boot.Run(60000);
            std::exit(3);  // the game ended before level 2's fifth pass
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
