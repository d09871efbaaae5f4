// What a part keeps of the actor tree from one pass to the next it holds
// through the gate (QVActorHold), and whatever frees or unlinks an actor
// in the game goes through that gate: the holds on it let go first. Played
// in the real game on an edited copy of the demo's root.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/objdb/VxActor.h"
#include "framework/KrTitle.h"
#include "framework/display/KrDisplayHost.h"
#include "game/base/QVActorHold.h"
#include "game/creatures/FollowCam.h"
#include "game/gem/Gem.h"
#include "game/ui/QVSelector.h"
#include "game/world/anim/QV3DAnim.h"
#include "game/world/logic/QVGameObjs.h"
#include "game/world/scene/ActorWalk.h"
#include "game/world/scene/QVLightManager.h"
#include "tools/demogen/tests/DemoBootSupport.h"
#include "tools/demogen/tests/DemoPlaySupport.h"

namespace {

using demotest::CurrentLevel;

// The passes of level 2 played: 20 seconds at 15 passes a second.
constexpr int PassesInLevel2 = 300;

struct ParticlePlay {
    int passes = 0;
    int passesInLevel2 = 0;
    // Passes on which a particle actor was held, and on which the tree
    // held particles at all.
    int passesHeld = 0;
    int passesWithParticles = 0;
    int lastWithParticles = -1;
    // Held actors that were not in the tree after a pass (their count over
    // all passes).
    std::size_t stray = 0;
    bool done = false;
};
ParticlePlay g_particle;

void WatchTheParticles()
{
    ParticlePlay& p = g_particle;
    if (p.done || theHero == nullptr) return;
    ++p.passes;
    if (demotest::AtTheMenuStartingLevelTwo(p.passes)) return;
    if (CurrentLevel() != 2) return;
    ++p.passesInLevel2;
    vx_actor* root = krHostRoot();
    p.stray += QVActorHold::NotBelow(root).size();
    bool particles = false, held = false;
    VisitBelowChildrenFirst(root, [&](vx_actor* actor) {
        if (actor->identifier == nullptr || std::strcmp(actor->identifier, "particle") != 0) return;
        particles = true;
        if (QVActorHold::Holders(actor) > 0) held = true;
    });
    if (held) ++p.passesHeld;
    if (particles) {
        ++p.passesWithParticles;
        p.lastWithParticles = p.passesInLevel2;
    }
    if (p.passesInLevel2 < PassesInLevel2) return;
    p.done = true;
    if (theTitle != nullptr) theTitle->quit = 1;
}

// Level 2's script makes the sparkle's particle system as it loads, spawns
// a dog whose animation (two still frames) names the node "particle", and
// a second later ends the system, which frees its particles at the gate.
// That animation once took a particle and wrote it every pass after its
// free. A particle is no part of the dog: the node is left out with one
// warning naming the file, no particle is ever held, the system ends, and
// every actor held after each pass is in the tree.
TEST(HeldActorPlay, ACreaturesAnimationNamingAParticleOfASystemThatEndsHoldsNone)
{
    demotest::RootCopy demo("qel-held-particle");
    if (!demo.Ready()) GTEST_SKIP() << "no demo root in the build";
    std::ofstream(demo.Root() / "media" / "probe.3da", std::ios::binary | std::ios::trunc)
        << "PELORA_3DA_A_001\nframecount 2\nnodecount 1\n"
           "frame 0\ntransform \"particle\" 1 0 0 0 1 0 0 0 1 0 0 0\n"
           "frame 1\ntransform \"particle\" 1 0 0 0 1 0 0 0 1 0 0 0\n";
    demo.ReplaceLine(demo.Data("demo2.GEM"), "  IF HASITEM = 0 CREATEPARTICLESYS sparkle.pef sparkle 1 \"NULL\"",
                     "  IF HASITEM = 0 CREATEPARTICLESYS sparkle.pef sparkle 1 \"NULL\"\n"
                     "  BEAST dog pup -6 0 2 \"probe.3da\" \"creatures\\dog\" \"NULL\" \"NULL\"\n"
                     "  SCHEDULE \"end\" 1");
    demo.Append(demo.Data("demo2.GEM"), "\nWHEN SCHEDULED \"end\"\nBEGIN\n  DESTROYPARTICLESYS 1\nEND\n");
    demotest::DemoRootBoot boot("qel-held-particle", demo.Root());
    ASSERT_TRUE(boot.Ready());
    g_particle = ParticlePlay{};
    boot.EachPass(WatchTheParticles);
    EXPECT_EQ(boot.Run(120000), 0);
    const ParticlePlay& p = g_particle;
    ASSERT_TRUE(p.done) << "level 2 did not play " << PassesInLevel2 << " passes (pass " << p.passes << ")";
    EXPECT_EQ(p.passesHeld, 0) << "a particle was held";
    EXPECT_EQ(demotest::BoxTexts(), std::vector<std::string>{"Warning: 3DA file ..\\media\\probe.3da names particle, "
                                                             "not a part of its creature; it is left out"});
    EXPECT_GT(p.passesWithParticles, 0);
    EXPECT_LT(p.lastWithParticles, PassesInLevel2 - 30) << "the particle system did not end";
    EXPECT_EQ(p.stray, 0u) << "an actor held after a pass was not in the tree";
}

// ---- the selector lighting a key that a script destroys ----

// The made key lies this far ahead of the player, a unit above its feet.
constexpr float KeyAhead = 2.5f;

struct GlowPlay : demotest::Steps {
    const vx_actor* keyActor = nullptr;  // compared, never read
    bool registeredOnTheKey = false;
    float glowSeen = 0.0f;
    bool stillHeld = true;
};
GlowPlay g_glow;

// The selectable the selector registered last (the head of its list).
QVSelectable* NewestSelectable()
{
    const auto* list = levelSelector.GetList();
    return list != nullptr && list->GetHead() != nullptr ? list->GetHead()->GetItem() : nullptr;
}

void LookDownAtTheKey() { theHero->ActualUpLooking = std::atan2(1.0f - FollowCam::EyeHeight, KeyAhead); }

void LightTheKeyAndDestroyIt()
{
    GlowPlay& p = g_glow;
    if (!p.CountPass()) return;
    const auto destroy = GEM::Services().destroyObject;
    switch (p.step) {
    case 0: p.StartLevelTwoOnTheThirdPass(); return;
    case 1:
        // The level's own key goes: the one made below is the only one.
        if (p.Since() < 5 || destroy == nullptr) return;
        destroy("key");
        p.Next();
        return;
    case 2: {
        if (p.Since() < 2) return;
        KrVector3 eye, view;
        theHero->GetCamera(eye, view);
        const float length = std::sqrt(view.x * view.x + view.z * view.z);
        const KrVector3 at = theHero->position;
        GameObjs.CreateObject(at.x + view.x / length * KeyAhead, at.y + 1.0f, at.z + view.z / length * KeyAhead, "key");
        const QVGameObject* key = GameObjs.FindGameObject("key", enOBJ_OBJECT);
        p.keyActor = key != nullptr ? key->pNode : nullptr;
        // As a script's WHEN MOUSECLICK key registers it, parsed while the
        // key's copy is in the tree.
        levelSelector.RegisterSelectable("key");
        const QVSelectable* entry = NewestSelectable();
        p.registeredOnTheKey = entry != nullptr && p.keyActor != nullptr && entry->actor.Get() == p.keyActor;
        LookDownAtTheKey();
        p.Next();
        return;
    }
    case 3: {
        LookDownAtTheKey();
        const QVSelectable* entry = NewestSelectable();
        if (entry != nullptr && entry->glow > 0.0f) {
            p.glowSeen = entry->glow;
            // A script's DESTROYOBJ while the key glows: out of play at
            // once, freed at the pass's end.
            destroy("key");
            p.Next();
        } else if (p.Since() > 60) {
            p.Finish();
        }
        return;
    }
    case 4: {
        if (p.Since() < 10) return;
        const QVSelectable* entry = NewestSelectable();
        p.stillHeld = entry == nullptr || entry->actor.Get() != nullptr;
        p.Finish();
        return;
    }
    default: return;
    }
}

// With the selector's finder installed (the actor of the name below the
// scene's root), a key made ahead of the player and registered as a
// selectable glows under the view centre; a script destroys it while it
// glows. The selector read the freed copy at the next pass; now its hold
// lets go as the key leaves play, and the passes after read nothing of it.
TEST(HeldActorPlay, TheSelectorLetsGoOfAKeyDestroyedWhileItGlows)
{
    demotest::RootCopy demo("qel-held-glow");
    if (!demo.Ready()) GTEST_SKIP() << "no demo root in the build";
    demotest::DemoRootBoot boot("qel-held-glow", demo.Root());
    ASSERT_TRUE(boot.Ready());
    QVSelector::SetActorFinder(&FindActorByName);
    g_glow = GlowPlay{};
    boot.EachPass(LightTheKeyAndDestroyIt);
    EXPECT_EQ(boot.Run(120000), 0);
    QVSelector::SetActorFinder(nullptr);
    const GlowPlay& p = g_glow;
    ASSERT_TRUE(p.done) << "the play did not end (step " << p.step << ", pass " << p.passes << ")";
    EXPECT_TRUE(p.registeredOnTheKey) << "the selectable did not find the key's copy";
    EXPECT_GT(p.glowSeen, 0.0f) << "the key never glowed";
    EXPECT_EQ(p.step, 4) << "the key was not destroyed while it glowed";
    EXPECT_FALSE(p.stillHeld) << "the selector still holds the key's freed copy";
}

// ---- a light that a script destroys with its object ----

// The passes of level 2 played: 8 seconds at 15 passes a second.
constexpr int PassesInLevel2WithTheLightKey = 120;

struct LightKeyPlay {
    int passes = 0;
    int passesInLevel2 = 0;
    // The most lights named "key" the light manager handed out on one
    // pass, and how many it hands out on the last.
    int mostKeyLights = 0;
    int keyLightsAtTheEnd = -1;
    // Lights handed out that were not in the tree (their count over all
    // passes): compared with the tree's actors by address, never read.
    int stray = 0;
    bool done = false;
};
LightKeyPlay g_lightKey;

void CountTheLights(LightKeyPlay& p)
{
    std::unordered_set<const vx_actor*> tree, keys;
    VisitBelowChildrenFirst(krHostRoot(), [&](vx_actor* actor) {
        tree.insert(actor);
        if (actor->type == VX_ACTOR_LIGHT && actor->identifier != nullptr && std::strcmp(actor->identifier, "key") == 0)
            keys.insert(actor);
    });
    vx_actor* lights[QVLightManager::MaxLights] = {};
    const int n = QVLightManager::GetLights(lights, QVLightManager::MaxLights);
    p.keyLightsAtTheEnd = 0;
    for (int i = 0; i < n; ++i) {
        if (!tree.contains(lights[i])) ++p.stray;
        if (keys.contains(lights[i])) ++p.keyLightsAtTheEnd;
    }
    p.mostKeyLights = std::max(p.mostKeyLights, p.keyLightsAtTheEnd);
}

void WatchTheLightKey()
{
    LightKeyPlay& p = g_lightKey;
    if (p.done || theHero == nullptr) return;
    ++p.passes;
    if (demotest::AtTheMenuStartingLevelTwo(p.passes)) return;
    if (CurrentLevel() != 2) return;
    CountTheLights(p);
    if (++p.passesInLevel2 < PassesInLevel2WithTheLightKey) return;
    p.done = true;
    if (theTitle != nullptr) theTitle->quit = 1;
}

// The key's actor file makes the key's actor a light. Level 2's LOADING
// makes a key beside the one it places and enters the level again, once a
// game, so that both copies are in the tree when the level's lights are
// gathered; the hint destroys a key. Its copy was freed at the end of that
// pass and the lights read it on the next: the light manager holds its
// lights, and passes over the one that went.
TEST(HeldActorPlay, ALightDestroyedWithItsObjectIsPassedOverByTheLights)
{
    demotest::RootCopy demo("qel-held-light");
    if (!demo.Ready()) GTEST_SKIP() << "no demo root in the build";
    // The key actor's record: its type (model) is the first byte of the
    // chunk that names it.
    const std::filesystem::path act = demo.Root() / "media" / "Objects" / "key.act";
    std::string bytes = demotest::RootCopy::Read(act);
    const std::string named("\x01\x04key\0", 6);
    const std::size_t at = bytes.find(named);
    ASSERT_NE(at, std::string::npos) << "no actor \"key\" in " << act;
    bytes[at] = static_cast<char>(VX_ACTOR_LIGHT);
    std::ofstream(act, std::ios::binary | std::ios::trunc) << bytes;
    demo.ReplaceLine(demo.Data("demo2.GEM"), "  PASSDOWN",
                     "  IF LIGHTKEY = 0 BEGIN\n    DEFINE LIGHTKEY 1\n    CREATEOBJ key -5.58 0.5 0\n"
                     "    LOADLEVEL demo2\n  END\n  PASSDOWN");
    demo.ReplaceLine(demo.Data("demo2.GEM"), "Find the key and the gem.",
                     "Find the key and the gem.\nEND\n  DESTROYOBJ key\n  SAY BEGIN\nOne key is gone.");
    demotest::DemoRootBoot boot("qel-held-light", demo.Root());
    ASSERT_TRUE(boot.Ready());
    g_lightKey = LightKeyPlay{};
    boot.EachPass(WatchTheLightKey);
    EXPECT_EQ(boot.Run(120000), 0);
    const LightKeyPlay& p = g_lightKey;
    ASSERT_TRUE(p.done) << "level 2 did not play " << PassesInLevel2WithTheLightKey << " passes (pass " << p.passes
                        << ")";
    // The master's, the placed key's and the made one's; then one less.
    EXPECT_EQ(p.mostKeyLights, 3) << "the keys were not among the level's lights";
    EXPECT_EQ(p.keyLightsAtTheEnd, 2);
    EXPECT_EQ(p.stray, 0) << "a light handed out was not in the tree";
}

}  // namespace
