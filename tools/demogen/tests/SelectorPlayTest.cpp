// What a MOUSECLICK trap names glows under the view centre. Level 2 of the
// demo, on a copy whose script also clicks the door's panel (a piece of
// the level): New Game, the player put before the door looking at it; then
// the level entered again, its script parsed while the key's copy (a game
// object) is in the tree, and the key put before the player's eyes. Each
// selectable has its actor, found by its name, and glows. The same with
// the panel given an ANIMMESH flip-book (frames of its own shape), which
// hangs it under "/Globals/Anims": it is the level's piece still, and
// glows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/objdb/VxActor.h"
#include "framework/KrTitle.h"
#include "framework/forum3d/Kr3dForum.h"
#include "framework/math/KrVector.h"
#include "game/creatures/FollowCam.h"
#include "game/gem/Gem.h"
#include "game/screens/QVMenu.h"
#include "game/ui/QVSelector.h"
#include "game/world/logic/QVGameObjs.h"
#include "tools/demogen/tests/DemoBootSupport.h"
#include "tools/demogen/tests/DemoPlaySupport.h"

namespace {

struct GlowPlay : demotest::Steps {
    bool panelFound = false;
    bool panelUnderAnims = false;
    float panelGlow = 0.0f;
    bool keyFound = false;
    float keyGlow = 0.0f;
};
GlowPlay g_play;

constexpr float KeyAhead = 2.4f;

const QVSelectable* Selectable(const char* name)
{
    const LList<QVSelectable*>* list = levelSelector.GetList();
    for (auto* cell = list != nullptr ? list->GetHead() : nullptr; cell != nullptr; cell = cell->GetCellTailwise())
        if (cell->GetItem()->name == name) return cell->GetItem();
    return nullptr;
}

QVGameObject* TheKey()
{
    for (int i = 0; i < GameObjs.GameObjectCount(); ++i) {
        QVGameObject* o = GameObjs.GameObjectAt(i);
        if (o->type == enOBJ_OBJECT && o->Name != nullptr && std::string(o->Name) == "key") return o;
    }
    return nullptr;
}

void LookAtThePanelThenAtTheKey()
{
    GlowPlay& p = g_play;
    if (!p.CountPass()) return;
    switch (p.step) {
    case 0: p.StartLevelTwoOnTheThirdPass(); return;
    case 1: {
        // Before the door, looking at it as the level starts him looking.
        KrVector3 before(-4.0f, theHero->position.y, 0.0f);
        KrRotation facing = theHero->orientation;
        theHero->SetWhere(before, facing);
        p.Next();
        return;
    }
    case 2:
        if (const QVSelectable* panel = Selectable("door_panel")) {
            p.panelFound = panel->actor != nullptr;
            p.panelGlow = std::max(p.panelGlow, panel->glow);
            const Kr3dForum* forum = kr3dExistingForum();
            p.panelUnderAnims = p.panelFound && forum != nullptr && panel->actor->parent == forum->anims;
        }
        if (p.Since() < 10) return;
        GameEngine.Load_Level_By_Number(2, GEM::LoadContinue);
        p.Next();
        return;
    case 3: {
        if (p.Since() < 3) return;
        // The key 2.4 units ahead, a unit above the player's feet, and the
        // look lowered onto it.
        QVGameObject* key = TheKey();
        if (key == nullptr || key->pNode == nullptr) return p.Finish();
        KrVector3 eye, view;
        theHero->GetCamera(eye, view);
        const float length = std::sqrt(view.x * view.x + view.z * view.z);
        if (!(length > 0.0f)) return p.Finish();
        const KrVector3 at = theHero->position;
        key->pNode->t.t.mat.m[3][0] = at.x + view.x / length * KeyAhead;
        key->pNode->t.t.mat.m[3][1] = at.y + 1.0f;
        key->pNode->t.t.mat.m[3][2] = at.z + view.z / length * KeyAhead;
        theHero->ActualUpLooking = std::atan2(1.0f - FollowCam::EyeHeight, KeyAhead);
        p.Next();
        return;
    }
    case 4:
        if (const QVSelectable* key = Selectable("key")) {
            const QVGameObject* object = TheKey();
            p.keyFound = key->actor != nullptr && object != nullptr && key->actor == object->pNode;
            p.keyGlow = std::max(p.keyGlow, key->glow);
        }
        if (p.Since() >= 10) p.Finish();
        return;
    default: return;
    }
}

class SelectorPlay : public ::testing::TestWithParam<bool> {};

TEST_P(SelectorPlay, TheDoorsPanelAndTheKeyNamedByMouseClickGlowUnderTheViewCentre)
{
    const bool flipBook = GetParam();
    demotest::RootCopy demo("qel-selector-glow");
    if (!demo.Ready()) GTEST_SKIP() << "no demo root in the build";
    demo.Append(demo.Data("demo2.GEM"), "\nWHEN MOUSECLICK door_panel\nBEGIN\n  PASSDOWN\nEND\n");
    if (flipBook) {
        const std::filesystem::path media = demo.Root() / "media";
        ASSERT_TRUE(demotest::WriteFlipBook(media / "door_flip.mod", "door_panel", "_frm", 2, media / "demo2.mod",
                                            "door_panel"));
        demo.ReplaceLine(demo.Data("demo2.map"), "PreLighting: ..\\media\\demo2.lit",
                         "ANIMMESH panel ..\\media\\door_flip.mod\n\nPreLighting: ..\\media\\demo2.lit");
    }
    demotest::DemoRootBoot boot("qel-selector-glow", demo.Root());
    ASSERT_TRUE(boot.Ready());
    g_play = GlowPlay{};
    boot.EachPass(LookAtThePanelThenAtTheKey);
    EXPECT_EQ(boot.Run(60000), KrExitClosed);
    EXPECT_EQ(g_play.step, 4) << "the play did not reach its end";
    EXPECT_TRUE(g_play.panelFound);
    EXPECT_EQ(g_play.panelUnderAnims, flipBook);
    EXPECT_GT(g_play.panelGlow, 0.0f);
    EXPECT_TRUE(g_play.keyFound);
    EXPECT_GT(g_play.keyGlow, 0.0f);
    EXPECT_EQ(demotest::BoxTexts(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Panels, SelectorPlay, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& info) {
    return info.param ? std::string("AnimatedByAFlipBook") : std::string("Still");
});

}  // namespace
