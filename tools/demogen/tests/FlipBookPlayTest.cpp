// Two ANIMMESH records over one mesh in one level. The kit's plain room,
// on a copy whose map gives the flag a second flip-book ("flag2", frames
// "kit_flag_alt0000" to "kit_flag_alt0002") after its own: the first hangs
// the flag under "/Globals/Anims", and the second binds the same actor
// there, the level's piece wherever its own flip-book hung it, without a
// warning. A script stops both and plays the second once forward and back
// (PINGPONGONCE): the flag shows the second flip-book's frames.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxModel.h"
#include "framework/KrTitle.h"
#include "framework/forum3d/Kr3dForum.h"
#include "game/gem/Gem.h"
#include "game/screens/QVMenu.h"
#include "game/world/anim/QV3DAnimDispatch.h"
#include "game/world/anim/Vta.h"
#include "tools/demogen/KitLevels.h"
#include "tools/demogen/tests/DemoBootSupport.h"
#include "tools/demogen/tests/DemoPlaySupport.h"

namespace {

constexpr const char* SecondMesh = "flag2";
constexpr const char* SecondFile = "kit_flag2.mod";

constexpr const char* PlayTheSecond = R"(WHEN OTHER playsecond 0 BEGIN
  PLAYVTA STOP flag
  PLAYVTA STOP flag2
  PLAYVTA PINGPONGONCE flag2
END
)";

struct TwoFlipBooksPlay {
    int passes = 0;
    bool done = false;
    // Both flip-books' actors, as the level bound them.
    vx_actor* first = nullptr;
    vx_actor* second = nullptr;
    bool firstUnderAnims = false;
    // The frames the flag showed after the script played the second.
    std::set<std::string> shown;
};
TwoFlipBooksPlay g_play;

void PlayTheSecondFlipBook()
{
    TwoFlipBooksPlay& p = g_play;
    const Vta* first = levelAnimDispatch.FindAnimMesh(KitFlagMesh);
    const Vta* second = levelAnimDispatch.FindAnimMesh(SecondMesh);
    if (demotest::CurrentLevel() != KitPlainLevel || p.done || first == nullptr || second == nullptr) return;
    ++p.passes;
    if (p.passes == 3) {
        processMenu.Close();
        p.first = first->actor;
        p.second = second->actor;
        Kr3dForum* forum = kr3dExistingForum();
        p.firstUnderAnims = p.first != nullptr && forum != nullptr && p.first->parent == forum->anims;
        EXPECT_TRUE(demotest::AddScriptEntries(PlayTheSecond));
        GameEngine.Other("playsecond", 0.0f);
    } else if (p.passes > 3 && p.passes <= 12) {
        if (p.first != nullptr && p.first->model != nullptr && p.first->model->identifier != nullptr)
            p.shown.insert(p.first->model->identifier);
    } else if (p.passes > 12) {
        p.done = true;
        if (theTitle != nullptr) theTitle->quit = 1;
    }
}

TEST(FlipBookPlay, ASecondFlipBookOverTheFlagBindsItWhereTheFirstHungItAndShowsItsFrames)
{
    demotest::RootCopy kit("qel-flip-books", demotest::GameRoot::Kit);
    if (!kit.Ready()) GTEST_SKIP() << "no kit root in the build";
    ASSERT_TRUE(demotest::WriteFlipBook(kit.Root() / "media" / SecondFile, KitFlagName, "_alt", 3));
    const std::string record = std::string("ANIMMESH ") + KitFlagMesh + " ..\\media\\" + KitFlagFile;
    kit.ReplaceLine(kit.Data("kit1.map"), record, record + "\n\nANIMMESH " + SecondMesh + " ..\\media\\" + SecondFile);
    demotest::DemoRootBoot boot("qel-flip-books", kit.Root());
    ASSERT_TRUE(boot.Ready());
    g_play = TwoFlipBooksPlay{};
    boot.EachPass(PlayTheSecondFlipBook);
    EXPECT_EQ(boot.Run(10000), 0);
    ASSERT_TRUE(g_play.done) << "the flip-books were played for " << g_play.passes << " passes";
    ASSERT_NE(g_play.first, nullptr);
    EXPECT_TRUE(g_play.firstUnderAnims);
    EXPECT_EQ(g_play.second, g_play.first) << "the second flip-book did not bind the flag";
    EXPECT_EQ(g_play.shown, (std::set<std::string>{"kit_flag_alt0000", "kit_flag_alt0001", "kit_flag_alt0002"}));
    EXPECT_EQ(demotest::BoxTexts(), std::vector<std::string>{});
}

}  // namespace
