// Objects taken out of play are freed once nothing holds them, not kept to
// the level's end: a level whose script keeps making and taking objects
// plays on in what it had. On an edited copy of the demo's root.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "framework/KrTitle.h"
#include "game/gem/Gem.h"
#include "game/media/QVMediaHolds.h"
#include "game/screens/QVMenu.h"
#include "game/world/logic/QVGameObjs.h"
#include "tools/demogen/tests/DemoBootSupport.h"
#include "tools/demogen/tests/DemoPlaySupport.h"

namespace {

using demotest::CurrentLevel;

// Key copies made and taken in every pass of the level.
constexpr int CyclesPerPass = 25;
// The passes of level 2 between the two counts.
constexpr int FirstCount = 6;
constexpr int SecondCount = FirstCount + 20;

struct CyclePlay {
    int passes = 0;
    int passesInLevel2 = 0;
    std::size_t countedFirst = 0, countedSecond = 0;
    int leavingFirst = -1, leavingSecond = -1;
    int objectsFirst = -1, objectsSecond = -1;
    // Where the level's one key stands: the last one made, once the
    // script has taken its own.
    float keyAtFirst = 0.0f;
    bool done = false;
};
CyclePlay g_cycle;

void WatchTheCycles()
{
    CyclePlay& p = g_cycle;
    if (p.done || theHero == nullptr) return;
    ++p.passes;
    if (demotest::AtTheMenuStartingLevelTwo(p.passes)) return;
    if (CurrentLevel() != 2) return;
    ++p.passesInLevel2;
    if (p.passesInLevel2 == FirstCount) {
        p.countedFirst = QVMediaHolds::Counted();
        p.leavingFirst = GameObjs.LeavingCount();
        p.objectsFirst = GameObjs.GameObjectCount();
        const QVGameObject* key = GameObjs.FindGameObject("key", enOBJ_OBJECT);
        p.keyAtFirst = key != nullptr ? key->X : 0.0f;
    }
    if (p.passesInLevel2 < SecondCount) return;
    p.countedSecond = QVMediaHolds::Counted();
    p.leavingSecond = GameObjs.LeavingCount();
    p.objectsSecond = GameObjs.GameObjectCount();
    p.done = true;
    if (theTitle != nullptr) theTitle->quit = 1;
}

// Level 2's script makes a key and takes it 25 times in every pass. Each
// copy has its own model and lit materials; what left play waited for the
// level's end with them, so the counted objects grew by the copies of
// every pass. Counted at the start of the passes and twenty passes on, in
// the same level: the same.
TEST(OutOfPlayPlay, MakingAndTakingObjectsEveryPassKeepsTheCountsFlat)
{
    demotest::RootCopy demo("qel-out-of-play");
    if (!demo.Ready()) GTEST_SKIP() << "no demo root in the build";
    std::string cycle = "\nWHEN SCHEDULED \"cycle\"\nBEGIN\n";
    for (int i = 0; i < CyclesPerPass; ++i)
        cycle += "  CREATEOBJ key -5 0.5 0\n  DESTROYOBJ key\n";
    cycle += "  SCHEDULE \"cycle\" 0\nEND\n";
    demo.ReplaceLine(demo.Data("demo2.GEM"), "  PASSDOWN", "  SCHEDULE \"cycle\" 0\n  PASSDOWN");
    demo.Append(demo.Data("demo2.GEM"), cycle);
    demotest::DemoRootBoot boot("qel-out-of-play", demo.Root());
    ASSERT_TRUE(boot.Ready());
    g_cycle = CyclePlay{};
    boot.EachPass(WatchTheCycles);
    EXPECT_EQ(boot.Run(120000), 0);
    const CyclePlay& p = g_cycle;
    ASSERT_TRUE(p.done) << "level 2 did not play " << SecondCount << " passes (pass " << p.passes << ")";
    EXPECT_EQ(p.keyAtFirst, -5.0f) << "the script made and took no keys";
    EXPECT_EQ(p.objectsSecond, p.objectsFirst);
    EXPECT_LE(p.leavingSecond, p.leavingFirst) << "objects out of play piled up";
    // Not growing: in a process that ran other plays first, what they left
    // counted may still go meanwhile.
    EXPECT_LE(p.countedSecond, p.countedFirst) << "the copies' models and materials stayed counted";
}

}  // namespace
