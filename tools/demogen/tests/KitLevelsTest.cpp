// The test level kit's levels played: the game boots on the build's kit
// root (build/kit-root) headless in-process and enters each level, watched
// and driven through the title's per-pass test hook. (The kit's writing and
// its self-check are tested with the generator's, in DemoGenTest.cpp.)
#include "game/base/GameLevel.h"
#include "tools/demogen/KitLevels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/VxResource.h"
#include "engine/math/VxAngle.h"
#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxModel.h"
#include "framework/KrSched.h"
#include "framework/KrTitle.h"
#include "framework/forum3d/Kr3dForum.h"
#include "game/base/QVCallJournal.h"
#include "game/creatures/CreatureManager.h"
#include "game/creatures/FollowCam.h"
#include "game/creatures/QVCreature.h"
#include "game/creatures/kinds/GuardPath.h"
#include "game/creatures/kinds/GuardPatrol.h"
#include "game/creatures/kinds/GuardPost.h"
#include "game/creatures/kinds/QVBat.h"
#include "game/creatures/kinds/QVMac.h"
#include "game/creatures/kinds/QVProjectile.h"
#include "game/creatures/kinds/QVRobotTV.h"
#include "game/gem/Gem.h"
#include "game/gem/GemGrammar.h"
#include "game/gem/GemVariables.h"
#include "game/screens/InventoryInterface.h"
#include "game/screens/QVMenu.h"
#include "game/shell/RenderTickTask.h"
#include "game/shell/SaveGame.h"
#include "game/shell/SceneManager.h"
#include "game/world/anim/QV3DAnimDispatch.h"
#include "game/world/anim/Vta.h"
#include "game/world/anim/VtaSet.h"
#include "game/world/collision/QV3DCollDispatch.h"
#include "game/world/collision/QV3DCollMover.h"
#include "game/world/effects/QVWave.h"
#include "game/world/render/QVLensFlare.h"
#include "game/world/scene/QVLightManager.h"
#include "platform/CRuntime.h"
#include "platform/Clock.h"
#include "platform/Debug.h"
#include "platform/Window.h"
#include "platform/backend/HeadlessBackend.h"
#include "tools/demogen/tests/DemoBootSupport.h"
#include "tools/demogen/tests/DemoPlaySupport.h"

namespace {

// The game on the build's kit root: it boots into level 1, the plain room
// (with the game's menu over it); the hook closes the menu and starts level
// 2 as a new game, as the menu's New Game does; from level 2 it goes back
// to level 1 as a script's LOADLEVEL does. Each level's player starts at
// its camera prop, its script runs, and its models hang in the 3D forum.
struct KitWalk {
    std::vector<int> levels;        // the current level, each time it changes
    std::vector<float> inLevel;     // the script's InLevel, at each change
    std::vector<std::string> seen;  // the forum's level actors found, per level visited
    std::vector<KrVector3> at;      // the player's position, per level visited
    int passes = 0;                 // passes in the current level
    bool done = false;
};
KitWalk g_walk;

std::string LevelActorsInTheForum()
{
    auto* forum = theHero != nullptr ? dynamic_cast<Kr3dForum*>(theHero->forum) : nullptr;
    if (forum == nullptr) return "no forum";
    std::string found;
    for (const char* name :
         {KitPlainRoomName, KitRoomName, KitShaftName, KitGhostWallName, KitDamageFloorName, KitLowCeilingName})
        if (VxActorSearch(forum->root, (std::string("Transform*/") + name).c_str()) != nullptr)
            found += std::string(found.empty() ? "" : " ") + name;
    return found;
}

void WalkTheKit()
{
    KitWalk& w = g_walk;
    const int level = SceneManager::current != nullptr ? GameLevel::Current() : -1;
    if (w.levels.empty() || w.levels.back() != level) {
        w.levels.push_back(level);
        const GEM::Variable* v = GameEngine.GetVariable(GEM::Grammar::Letters("InLevel"));
        w.inLevel.push_back(v != nullptr ? v->Float : -1.0f);
        w.passes = 0;
    }
    // A few passes in each level before the next: its first frames drawn.
    if (level < 1 || ++w.passes < 3 || w.done) return;
    w.seen.push_back(LevelActorsInTheForum());
    w.at.push_back(theHero != nullptr ? theHero->position : KrVector3{0, 0, 0});
    if (w.levels.size() == 1) {
        processMenu.Close();
        GameEngine.Load_Level_By_Number(KitCollisionLevel, GEM::LoadNew);
    } else if (w.levels.size() == 2) {
        GameEngine.Load_Level_By_Number(KitPlainLevel, GEM::LoadContinue);
    } else {
        w.done = true;
        if (theTitle != nullptr) theTitle->quit = 1;
    }
}

TEST(KitBoot, EntersEachLevelAndChangesBetweenThem)
{
    demotest::DemoRootBoot boot("kitboot", demotest::GameRoot::Kit);
    if (!boot.Ready()) GTEST_SKIP() << "no kit root at " << boot.Root();
    g_walk = KitWalk{};
    boot.EachPass(WalkTheKit);
    QVCallJournal::Clear();

    // A bound in case the walk never ends.
    EXPECT_EQ(boot.Run(10000), 0);
    const std::vector<std::string> journal = QVCallJournal::Lines();
    const std::vector<platform::headless::LoggedMessageBox> boxes = platform::headless::MessageBoxes();

    EXPECT_TRUE(boxes.empty()) << boxes.front().text;
    ASSERT_TRUE(g_walk.done) << "the walk did not come back to level 1";
    EXPECT_EQ(g_walk.levels, (std::vector<int>{KitPlainLevel, KitCollisionLevel, KitPlainLevel}));
    EXPECT_EQ(g_walk.inLevel, (std::vector<float>{1.0f, 2.0f, 1.0f}));
    EXPECT_EQ(g_walk.seen, (std::vector<std::string>{
                               "plain_room", "kit_room kit_shaft Ghost_wall Damage_floor low_ceiling", "plain_room"}));
    // Each level's player starts at its camera prop.
    ASSERT_EQ(g_walk.at.size(), 3u);
    EXPECT_FLOAT_EQ(g_walk.at[1].x, KitStartX);
    EXPECT_FLOAT_EQ(g_walk.at[1].y, KitStartY);
    EXPECT_FLOAT_EQ(g_walk.at[1].z, KitStartZ);
    EXPECT_NE(std::find(journal.begin(), journal.end(), "FollowCam::setStartPos 0 2 0"), journal.end());
    EXPECT_NE(std::find(journal.begin(), journal.end(), "FollowCam::setStartPos -8 2 -8"), journal.end());
    const auto frames = platform::headless::Frames(1);
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.back().image.width, 640);
}

// A wave model hung in the forum beside level 1's scene waves in the level
// loaded after it: the level load collects it and schedules the waves'
// task, the task moves it on the game's clock, and the shutdown lets it go.
struct KitWaves {
    vx_model* pool = nullptr;
    int level2Passes = 0;
    int waveModels = -1, waveTasks = -1;
    std::vector<float> heights;  // vertex 0's height, each pass in level 2
    bool done = false;
};
KitWaves g_waves;

int WaveTasks()
{
    int n = 0;
    for (KrSchedItem* item = krTheActorPhase->next; item; item = item->next)
        if (item->tag == &QVWave::Level()) ++n;
    return n;
}

void WaveInTheKit()
{
    KitWaves& w = g_waves;
    const int level = SceneManager::current != nullptr ? GameLevel::Current() : -1;
    auto* forum = theHero != nullptr ? dynamic_cast<Kr3dForum*>(theHero->forum) : nullptr;
    if (w.done || forum == nullptr) return;
    if (level == KitPlainLevel && w.pool == nullptr) {
        w.pool = VxModelAllocate("pool", 4, 2);
        w.pool->flags = VX_MODF_UPDATEABLE;
        const float corners[4][3] = {{-2, 1, -2}, {-2, 1, 2}, {2, 1, -2}, {2, 1, 2}};
        for (int i = 0; i < 4; ++i)
            for (int k = 0; k < 3; ++k)
                w.pool->vertices[i].p.v[k] = corners[i][k];
        const vx_uint16 faces[2][3] = {{0, 1, 2}, {2, 1, 3}};
        for (int f = 0; f < 2; ++f)
            for (int k = 0; k < 3; ++k)
                w.pool->faces[f].vertices[k] = faces[f][k];
        vx_actor* actor = VxActorAllocate(VX_ACTOR_MODEL, nullptr);
        actor->identifier = VxResStrDup(actor, "poolW");
        actor->model = w.pool;
        VxActorAdd(forum->globals, actor);
        processMenu.Close();
        GameEngine.Load_Level_By_Number(KitCollisionLevel, GEM::LoadNew);
    } else if (level == KitCollisionLevel && w.pool != nullptr) {
        if (w.level2Passes++ == 0) {
            w.waveModels = QVWave::Level().WCount();
            w.waveTasks = WaveTasks();
        }
        w.heights.push_back(w.pool->vertices[0].p.v[1]);
        if (w.level2Passes == 8) {
            w.done = true;
            if (theTitle != nullptr) theTitle->quit = 1;
        }
    }
}

TEST(KitBoot, AWaveModelWavesInTheNextLevel)
{
    demotest::DemoRootBoot boot("kitwaves", demotest::GameRoot::Kit);
    if (!boot.Ready()) GTEST_SKIP() << "no kit root at " << boot.Root();
    g_waves = KitWaves{};
    boot.EachPass(WaveInTheKit);
    EXPECT_EQ(boot.Run(10000), 0);
    ASSERT_TRUE(g_waves.done);
    EXPECT_EQ(g_waves.waveModels, 1);
    EXPECT_EQ(g_waves.waveTasks, 1);
    // 15 passes a second: the waves move every second or third pass, from
    // the rest height 1 (vertex 0 rises by 0.5 sin(pi^2) = -0.2151506 at
    // first).
    ASSERT_EQ(g_waves.heights.size(), 8u);
    std::vector<float> distinct = g_waves.heights;
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    EXPECT_GE(distinct.size(), 3u);
    EXPECT_LE(distinct.size(), 6u);
    EXPECT_NE(std::find_if(distinct.begin(), distinct.end(),
                           [](float y) { return std::abs(y - (1.0f - 0.2151506f)) < 2e-5f; }),
              distinct.end());
    // The shutdown let the level's waves go.
    EXPECT_EQ(QVWave::Level().WCount(), 0);
}

// Level 3, the lights room, entered from level 1 as a new game: its three
// flare sources get flares textured by their names from the kit's three
// flare textures, shown in front of the player; its four lights are
// collected, and the blue and the red one turn by whole steps about their
// Y axis.
struct KitLightsVisit {
    int passes = 0;
    std::string lightsTrace;
    std::vector<std::string> sources;
    std::vector<int> textures;
    std::vector<int> styles;
    int textureCount = -1;
    std::vector<std::string> lights;
    std::vector<vx_uint32> colours;
    std::vector<vx_matrix34> turned;
    bool done = false;
};
KitLightsVisit g_lights;

vx_light* LightRecord(vx_actor* light) { return static_cast<vx_light*>(light->type_data); }

void VisitTheLightsRoom()
{
    KitLightsVisit& v = g_lights;
    const int level = SceneManager::current != nullptr ? GameLevel::Current() : -1;
    if (v.done) return;
    if (level == KitPlainLevel) {
        processMenu.Close();
        platform::ClearTraceLog();
        GameEngine.Load_Level_By_Number(KitLightsLevel, GEM::LoadNew);
        return;
    }
    if (level != KitLightsLevel || ++v.passes < 6) return;
    for (const std::string& line : platform::TraceLog())
        if (line.rfind("There are ", 0) == 0) v.lightsTrace = line;
    v.textureCount = QVLensFlare::TextureCount();
    for (int i = 0; i < QVLensFlare::FlareCount(); ++i) {
        const QVFlare& flare = QVLensFlare::Flare(i);
        v.sources.emplace_back(flare.source->identifier);
        v.textures.push_back(flare.texture);
        v.styles.push_back(flare.actor->render_style);
    }
    vx_actor* lights[8] = {};
    const int n = QVLightManager::GetLights(lights, 8);
    for (int i = 0; i < n; ++i) {
        v.lights.emplace_back(lights[i]->identifier);
        v.colours.push_back(LightRecord(lights[i])->colour);
        v.turned.push_back(lights[i]->t.t.mat);
    }
    v.done = true;
    if (theTitle != nullptr) theTitle->quit = 1;
}

// The turn of a matrix about Y in engine angle units, when the matrix is
// such a turn.
double YTurnUnits(const vx_matrix34& m) { return std::atan2(-m.m[0][2], m.m[0][0]) / VX_ANGLE_TO_RADIAN; }

TEST(KitBoot, TheLightsRoomHasItsFlaresAndLights)
{
    demotest::DemoRootBoot boot("kitlights", demotest::GameRoot::Kit);
    if (!boot.Ready()) GTEST_SKIP() << "no kit root at " << boot.Root();
    g_lights = KitLightsVisit{};
    boot.EachPass(VisitTheLightsRoom);
    EXPECT_EQ(boot.Run(10000), 0);
    const std::vector<platform::headless::LoggedMessageBox> boxes = platform::headless::MessageBoxes();
    EXPECT_TRUE(boxes.empty()) << boxes.front().text;
    ASSERT_TRUE(g_lights.done);

    EXPECT_EQ(g_lights.textureCount, KitFlareTextures);
    // Walked in the scene's order.
    EXPECT_EQ(g_lights.sources, (std::vector<std::string>{"Fire2", "Fire7", "Fence"}));
    EXPECT_EQ(g_lights.textures, (std::vector<int>{2, 2, 1}));
    EXPECT_EQ(g_lights.styles, (std::vector<int>(3, VX_RSTYLE_FACES)));

    EXPECT_EQ(g_lights.lightsTrace, "There are 4 Lights\n");
    EXPECT_EQ(g_lights.lights, (std::vector<std::string>{"5 20 .001", "5 15 .001", "5 15 .002", "kit_lamp"}));
    ASSERT_EQ(g_lights.colours.size(), 4u);
    EXPECT_EQ(g_lights.colours[1], 0x0000FFu);
    EXPECT_EQ(g_lights.colours[2], 0xFF0000u);
    for (std::size_t i : {1u, 2u}) {
        const vx_matrix34& m = g_lights.turned[i];
        const double units = YTurnUnits(m);
        const double steps = std::round(units / 1092.0);
        EXPECT_GE(steps, 3.0) << g_lights.lights[i];
        EXPECT_NEAR(units, steps * 1092.0, 0.5) << g_lights.lights[i];
        EXPECT_NEAR(m.m[1][1], 1.0f, 1e-5f);
        EXPECT_NEAR(m.m[3][1], 14.0f, 1e-5f) << "the light stays where it hangs";
    }
}

// Level 3's bat, entered from level 1 as a new game with the random
// generator seeded just before the load: the record makes one bat on its
// kind's own model (the kit's media hold it); the player stands still at
// the start and the bat, noticing him, flies in above him and bites
// within 6.5, each hurting bite taking exactly 2 health. Each pass the
// bat's and the player's positions and the player's health are noted.
struct KitBatPlay {
    int bats = -1;
    std::string name;
    bool model = false, animation = true;
    float above = 0.0f;  // the attack offset's height
    std::vector<KrVector3> bat, player;
    std::vector<int> health;
    float nearest = 1e9f;
    bool done = false;
};
KitBatPlay g_bat;
// A seed whose bat draws a low attack offset (4.47): it hovers within
// reach of a bite (a bat hovering higher than 6.5 bites only when it
// overshoots).
constexpr unsigned BatSeed = 42;
constexpr int BatPasses = 240;

QVBat* LevelBat()
{
    if (levelCreatureManager == nullptr || levelCreatureManager->count[CreatureManager::BatList] < 1) return nullptr;
    return dynamic_cast<QVBat*>(levelCreatureManager->creatures[CreatureManager::BatList].GetHead()->GetItem());
}

void PlayWithTheBat()
{
    KitBatPlay& b = g_bat;
    const int level = SceneManager::current != nullptr ? GameLevel::Current() : -1;
    if (b.done) return;
    if (level == KitPlainLevel) {
        processMenu.Close();
        crt::srand(BatSeed);
        GameEngine.Load_Level_By_Number(KitLightsLevel, GEM::LoadNew);
        return;
    }
    if (level != KitLightsLevel || theHero == nullptr) return;
    QVBat* bat = LevelBat();
    if (b.bats < 0) {
        b.bats = levelCreatureManager != nullptr ? levelCreatureManager->count[CreatureManager::BatList] : 0;
        if (bat != nullptr) {
            b.name = bat->name;
            b.model = bat->modelActor != nullptr;
            b.animation = bat->anim3D != nullptr || bat->vtaSet != nullptr;
            b.above = bat->attackOffset.y;
        }
    }
    if (bat == nullptr) return;
    b.bat.push_back(bat->position);
    b.player.push_back(theHero->position);
    b.health.push_back(theHero->Health());
    b.nearest = std::min(b.nearest, (bat->position - theHero->position).length());
    if (static_cast<int>(b.health.size()) == BatPasses) {
        b.done = true;
        if (theTitle != nullptr) theTitle->quit = 1;
    }
}

// One boot with the bat, its virtual clock started on a whole second.
KitBatPlay PlayTheBat()
{
    demotest::DemoRootBoot boot("kitbat", demotest::GameRoot::Kit);
    if (!boot.Ready()) return {};
    const std::uint64_t us = platform::headless::ClockMicroseconds();
    platform::headless::AdvanceClock(static_cast<std::uint32_t>((1000000 - us % 1000000) % 1000000 / 1000));
    g_bat = KitBatPlay{};
    boot.EachPass(PlayWithTheBat);
    EXPECT_EQ(boot.Run(40000), 0);
    const std::vector<platform::headless::LoggedMessageBox> boxes = platform::headless::MessageBoxes();
    EXPECT_TRUE(boxes.empty()) << boxes.front().text;
    return g_bat;
}

TEST(KitBoot, TheLightsRoomsBatAttacksThePlayerAlikeInTwoRuns)
{
    {
        demotest::DemoRootBoot probe("kitbatprobe", demotest::GameRoot::Kit);
        if (!probe.Ready()) GTEST_SKIP() << "no kit root at " << probe.Root();
    }
    const KitBatPlay first = PlayTheBat();
    ASSERT_TRUE(first.done);
    EXPECT_EQ(first.bats, 1);
    EXPECT_EQ(first.name, KitBatName);
    EXPECT_TRUE(first.model) << "the bat's own model from the kit's media";
    EXPECT_FALSE(first.animation);
    EXPECT_LT(first.above, 5.0f);
    EXPECT_EQ(first.bat.front().x, KitBatX);
    EXPECT_NEAR(first.bat.front().z, KitBatZ, 1.0f);
    // It came in to bite, and every hurting bite took exactly its damage.
    EXPECT_LT(first.nearest, QVBat::BiteDistance);
    int bites = 0;
    for (std::size_t i = 1; i < first.health.size(); ++i) {
        const int lost = first.health[i - 1] - first.health[i];
        EXPECT_TRUE(lost == 0 || lost == 2) << "pass " << i << " lost " << lost;
        bites += lost == 2;
    }
    EXPECT_GE(bites, 2);
    EXPECT_EQ(first.health.front() - first.health.back(), 2 * bites);

    const KitBatPlay second = PlayTheBat();
    ASSERT_TRUE(second.done);
    EXPECT_EQ(second.bat, first.bat);
    EXPECT_EQ(second.player, first.player);
    EXPECT_EQ(second.health, first.health);
}

}  // namespace

// The collision room's BEAST records make a robot TV and a Mac with the
// level's load: each in its kind's list, at its record's point raised by
// its kind's height, named, the Mac in its face mode, each with the model
// its kind names by default, the robot thinking from its first pass.
struct KitFlyers {
    int passes = 0;
    int robots = -1, macs = -1;
    std::string robotName, macName;
    KrVector3 robotAt{0, 0, 0}, macAt{0, 0, 0};
    int macMode = 0;
    bool robotModel = true, macModel = true, robotRemembers = false;
    bool done = false;
};
KitFlyers g_flyers;

void WatchTheFlyers()
{
    KitFlyers& f = g_flyers;
    const int level = SceneManager::current != nullptr ? GameLevel::Current() : -1;
    if (f.done) return;
    if (level == KitPlainLevel) {
        processMenu.Close();
        GameEngine.Load_Level_By_Number(KitCollisionLevel, GEM::LoadNew);
        return;
    }
    if (level != KitCollisionLevel || levelCreatureManager == nullptr || ++f.passes < 3) return;
    const CreatureManager& m = *levelCreatureManager;
    f.robots = m.count[CreatureManager::RobotTVList];
    f.macs = m.count[CreatureManager::MacList];
    if (auto* cell = m.creatures[CreatureManager::RobotTVList].GetHead()) {
        const auto* robot = dynamic_cast<const QVRobotTV*>(cell->GetItem());
        if (robot != nullptr) {
            f.robotName = robot->name;
            f.robotAt = robot->startPosition;
            f.robotModel = robot->modelActor != nullptr;
            f.robotRemembers = robot->heroRemembered;
        }
    }
    if (auto* cell = m.creatures[CreatureManager::MacList].GetHead()) {
        const auto* mac = dynamic_cast<const QVMac*>(cell->GetItem());
        if (mac != nullptr) {
            f.macName = mac->name;
            f.macAt = mac->startPosition;
            f.macMode = mac->whatToDo;
            f.macModel = mac->modelActor != nullptr;
        }
    }
    f.done = true;
    if (theTitle != nullptr) theTitle->quit = 1;
}

TEST(KitBoot, TheCollisionRoomMakesItsRobotTVAndMac)
{
    demotest::DemoRootBoot boot("kitflyers", demotest::GameRoot::Kit);
    if (!boot.Ready()) GTEST_SKIP() << "no kit root at " << boot.Root();
    g_flyers = KitFlyers{};
    boot.EachPass(WatchTheFlyers);
    EXPECT_EQ(boot.Run(10000), 0);
    ASSERT_TRUE(g_flyers.done);
    EXPECT_EQ(g_flyers.robots, 1);
    EXPECT_EQ(g_flyers.macs, 1);
    EXPECT_EQ(g_flyers.robotName, KitRobotName);
    EXPECT_EQ(g_flyers.macName, KitMacName);
    EXPECT_EQ(g_flyers.robotAt, KrVector3(KitRobotX, KitRobotY + 2.5f, KitRobotZ));
    EXPECT_EQ(g_flyers.macAt, KrVector3(KitMacX, KitMacY + 3.0f, KitMacZ));
    EXPECT_EQ(g_flyers.macMode, QVMac::Face);
    EXPECT_TRUE(g_flyers.robotModel);
    EXPECT_TRUE(g_flyers.macModel);
    EXPECT_TRUE(g_flyers.robotRemembers);

}  // namespace

// ---- The flip-book commands on the plain room's flag. ----

namespace {

constexpr const char* FlagCommands = R"(WHEN OTHER play 0 BEGIN
  PLAYVTA PLAY flag
END
WHEN OTHER backward 0 BEGIN
  PLAYVTA BACKWARD flag
END
WHEN OTHER forward 0 BEGIN
  PLAYVTA FORWARD flag
END
WHEN OTHER stop 0 BEGIN
  PLAYVTA STOP flag
END
WHEN OTHER jumphigh 0 BEGIN
  VTAJUMPTOFRAME flag 7.9
END
WHEN OTHER jumplow 0 BEGIN
  VTAJUMPTOFRAME flag -3
END
WHEN OTHER jumpone 0 BEGIN
  VTAJUMPTOFRAME flag 1.9
END
WHEN OTHER pingpongonce 0 BEGIN
  PLAYVTA PINGPONGONCE flag
END
)";

struct FlagPlay {
    int passes = 0;
    std::vector<std::string> seen;
    bool done = false;
};
FlagPlay g_flag;

void NoteTheFlag(const char* what)
{
    const Vta* flag = levelAnimDispatch.FindAnimMesh(KitFlagMesh);
    g_flag.seen.push_back(std::string(what) + " frame " + std::to_string(flag->currentFrame) + " type " +
                          std::to_string(static_cast<int>(flag->loopType)) + " direction " +
                          std::to_string(flag->direction) + " paused " + std::to_string(flag->paused ? 1 : 0));
}

void CommandTheFlag()
{
    FlagPlay& f = g_flag;
    const int level = SceneManager::current != nullptr ? GameLevel::Current() : -1;
    if (level != KitPlainLevel || f.done || levelAnimDispatch.FindAnimMesh(KitFlagMesh) == nullptr) return;
    ++f.passes;
    if (f.passes == 3) {
        processMenu.Close();
        EXPECT_TRUE(demotest::AddScriptEntries(FlagCommands));
        // Stopped at a known frame first, then each command alone.
        GameEngine.Other("stop", 0.0f);
        GameEngine.Other("jumplow", 0.0f);
        NoteTheFlag("stopped");
        GameEngine.Other("play", 0.0f);
        NoteTheFlag("play");
        GameEngine.Other("backward", 0.0f);
        NoteTheFlag("backward");
        GameEngine.Other("forward", 0.0f);
        NoteTheFlag("forward");
        GameEngine.Other("jumphigh", 0.0f);
        NoteTheFlag("jumphigh");
        GameEngine.Other("jumpone", 0.0f);
        NoteTheFlag("jumpone");
        GameEngine.Other("jumplow", 0.0f);
        NoteTheFlag("jumplow");
        GameEngine.Other("pingpongonce", 0.0f);
    } else if (f.passes > 3 && f.passes <= 10) {
        NoteTheFlag(("pass " + std::to_string(f.passes - 3)).c_str());
    } else if (f.passes > 10) {
        f.done = true;
        if (theTitle != nullptr) theTitle->quit = 1;
    }
}

// PLAYVTA PLAY does nothing, FORWARD and BACKWARD only set the direction,
// VTAJUMPTOFRAME clamps into the flag's three frames, and PINGPONGONCE
// plays forward and back once and pauses at the first frame.
TEST(KitBoot, TheFlipBookCommandsPlayJumpAndTurnThePlainRoomsFlag)
{
    demotest::DemoRootBoot boot("kitflag", demotest::GameRoot::Kit);
    if (!boot.Ready()) GTEST_SKIP() << "no kit root at " << boot.Root();
    g_flag = FlagPlay{};
    boot.EachPass(CommandTheFlag);
    EXPECT_EQ(boot.Run(10000), 0);
    ASSERT_TRUE(g_flag.done) << "the flag was played for " << g_flag.passes << " passes";
    // Loop type 2 is LOOP, 3 PING_PONG (what PLAY_ONCE plays as).
    const std::vector<std::string> want = {
        "stopped frame 0 type 2 direction 0 paused 1",  "play frame 0 type 2 direction 0 paused 1",
        "backward frame 0 type 2 direction 1 paused 1", "forward frame 0 type 2 direction 0 paused 1",
        "jumphigh frame 2 type 2 direction 0 paused 1", "jumpone frame 1 type 2 direction 0 paused 1",
        "jumplow frame 0 type 2 direction 0 paused 1",  "pass 1 frame 1 type 3 direction 0 paused 0",
        "pass 2 frame 2 type 3 direction 0 paused 0",   "pass 3 frame 2 type 3 direction 1 paused 0",
        "pass 4 frame 1 type 3 direction 1 paused 0",   "pass 5 frame 0 type 3 direction 1 paused 0",
        "pass 6 frame 0 type 3 direction 0 paused 1",   "pass 7 frame 0 type 3 direction 0 paused 1",
    };
    EXPECT_EQ(g_flag.seen, want);
}

}  // namespace

// ---- end of the flip-book commands ----

// ---- Leaving a level by LOADLEVEL, coming back, quick save and load ----

namespace {

// The kit's collision room (its robot TV and Mac) is left for the lights
// room by LOADLEVEL and entered again the same way: its creatures stand
// where they stood when it was left. There F6 saves the game to
// "SaveGame.txt", which is compared with the fixture byte for byte; the
// game then goes on (the player moved, a variable changed, the creatures
// moving on), and F7 loads the save back: the level, the variables, the
// player and the creatures as they were saved.
struct KitReturn {
    int step = 0;
    int passes = 0;
    std::vector<int> levels;
    std::string leftWith;  // the collision room's creature text when it was left
    std::string backWith;  // and when it was entered again
    std::string batAway;   // the lights room's bat, when the room was left
    std::string saveText;
    std::string savedCreatures;
    std::string loadedCreatures;
    KrVector3 savedAt{0, 0, 0}, loadedAt{0, 0, 0};
    float savedMark = -1.0f, loadedMark = -1.0f;
    int loadedLevel = 0;
    bool bodiesFollow = false;
    bool done = false;
};
KitReturn g_return;

std::string CreatureText()
{
    std::ostringstream out;
    if (levelCreatureManager != nullptr) WriteState(out, *levelCreatureManager);
    return out.str();
}

bool BodiesStandWithTheirCreatures()
{
    if (levelCreatureManager == nullptr) return false;
    for (int list = 0; list < CreatureManager::PathList; ++list)
        for (auto* cell = levelCreatureManager->creatures[list].GetHead(); cell; cell = cell->GetCellTailwise()) {
            const QVCreature* creature = cell->GetItem();
            if (creature->collisionBody == nullptr || !(creature->collisionBody->GetPosition() == creature->position))
                return false;
        }
    return true;
}

float Mark()
{
    const GEM::Variable* v = GameEngine.GetVariable(GEM::Grammar::Letters("KITMARK"));
    return v != nullptr && v->Type == GEM::Variable::Float_Variable ? v->Float : -1.0f;
}

// LOADLEVEL with the map's name, as a script runs it.
GEM::ExecutionSummary LoadLevel(const char* name)
{
    struct Commands : GEM {
        using GEM::Load_Level;
    };
    GEM::Grammar::Letters letters(name);
    return (GameEngine.*(&Commands::Load_Level))(&letters);
}

void KeyNow(int key, bool down)
{
    platform::headless::QueueKey(key, down, static_cast<std::int64_t>(win32::timeGetTime()));
}

void ReturnToTheCollisionRoom()
{
    KitReturn& r = g_return;
    const int level = SceneManager::current != nullptr ? GameLevel::Current() : -1;
    if (r.levels.empty() || r.levels.back() != level) r.levels.push_back(level);
    if (r.done) return;
    ++r.passes;
    switch (r.step) {
    case 0:
        if (level != KitPlainLevel || r.passes < 3) return;
        processMenu.Close();
        GameEngine.Load_Level_By_Number(KitCollisionLevel, GEM::LoadNew);
        r.step = 1;
        r.passes = 0;
        return;
    case 1:
        // The creatures have moved off their records' points.
        if (r.passes < 20) return;
        r.leftWith = CreatureText();
        LoadLevel("KIT3");
        r.step = 2;
        r.passes = 0;
        return;
    case 2:
        if (r.passes < 10) return;
        // The bat flies at a height of its own choosing: it is put at a
        // point of the test's, so that the save is the same on every run.
        if (levelCreatureManager != nullptr)
            for (auto* cell = levelCreatureManager->creatures[CreatureManager::BatList].GetHead(); cell;
                 cell = cell->GetCellTailwise()) {
                cell->GetItem()->position = KrVector3{1.5f, 7.25f, 8.0f};
                cell->GetItem()->orientation = KrRotation{0.0f, 0.6f, 0.0f, 0.8f};
            }
        r.batAway = CreatureText();
        LoadLevel("Kit2");
        r.backWith = CreatureText();
        r.bodiesFollow = BodiesStandWithTheirCreatures();
        r.step = 3;
        r.passes = 0;
        return;
    case 3:
        if (r.passes < 5) return;
        GameEngine.SetVariable(GEM::Global, "KITMARK", 1234567.0f);
        r.savedMark = Mark();
        KeyNow(117, true);
        r.step = 4;
        r.passes = 0;
        return;
    case 4: {
        // The pass that saved has ended: what it saved is on file.
        KeyNow(117, false);
        std::ifstream in(SaveGameFileName, std::ios::binary);
        r.saveText.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        r.savedAt = theHero != nullptr ? theHero->position : KrVector3{};
        // The game goes on elsewhere.
        KrVector3 elsewhere{KitStartX + 4.0f, KitStartY, KitStartZ + 6.0f};
        KrRotation facing = KrRotation::identity();
        if (theHero != nullptr) theHero->SetWhere(elsewhere, facing);
        GameEngine.SetVariable(GEM::Global, "KITMARK", 5.0f);
        r.step = 5;
        r.passes = 0;
        return;
    }
    case 5:
        if (r.passes < 10) return;
        KeyNow(118, true);
        r.step = 6;
        r.passes = 0;
        return;
    case 6:
        KeyNow(118, false);
        r.loadedLevel = level;
        r.loadedMark = Mark();
        r.loadedAt = theHero != nullptr ? theHero->position : KrVector3{};
        r.loadedCreatures = CreatureText();
        r.done = true;
        if (theTitle != nullptr) theTitle->quit = 1;
        return;
    default: return;
    }
}

// The creature text in the save: the second store after the device store,
// its entry for the level.
std::string SavedCreatureText(const std::string& save, int level)
{
    const std::string entry = "O " + std::to_string(level) + " '";
    std::size_t at = save.rfind(entry);
    if (at == std::string::npos) return "(none)";
    at += entry.size();
    return save.substr(at, save.find('\'', at) - at);
}

TEST(KitBoot, ALevelLeftByLoadLevelKeepsItsCreaturesAndAQuickSaveLoadsBack)
{
    demotest::DemoRootBoot boot("kitreturn", demotest::GameRoot::Kit);
    if (!boot.Ready()) GTEST_SKIP() << "no kit root at " << boot.Root();
    crt::srand(1);
    g_return = KitReturn{};
    EXPECT_EQ(demotest::RunWithoutASave(boot, ReturnToTheCollisionRoom, 20000), 0);
    const KitReturn& r = g_return;
    ASSERT_TRUE(r.done) << "stopped at step " << r.step;
    EXPECT_EQ(r.levels, (std::vector<int>{KitPlainLevel, KitCollisionLevel, KitLightsLevel, KitCollisionLevel}));
    // Two flyers, seven numbers each; back where they were left, bodies
    // and all.
    EXPECT_EQ(std::count(r.leftWith.begin(), r.leftWith.end(), ' '), 14) << r.leftWith;
    EXPECT_EQ(r.backWith, r.leftWith);
    EXPECT_TRUE(r.bodiesFollow);
    EXPECT_EQ(r.batAway, "1.5 7.25 8 0 0.600000024 0 0.800000012 ");

    // The save, byte for byte.
    const std::filesystem::path fixture =
        std::filesystem::path(QEL_SOURCE_DIR) / "tools/demogen/tests/golden/kit-quick-save.txt";
    if (std::getenv("DEMO_GOLDEN_UPDATE") != nullptr) std::ofstream(fixture, std::ios::binary) << r.saveText;
    std::ifstream in(fixture, std::ios::binary);
    const std::string want((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(r.saveText, want);
    // Both levels' creatures are in it, the money-sized mark to the cent.
    EXPECT_NE(r.saveText.find("O KITMARK # 1234567 "), std::string::npos) << r.saveText;
    EXPECT_EQ(SavedCreatureText(r.saveText, KitLightsLevel), r.batAway);

    EXPECT_EQ(r.loadedLevel, KitCollisionLevel);
    EXPECT_EQ(r.loadedMark, r.savedMark);
    EXPECT_EQ(r.loadedAt, r.savedAt);
    // The creatures are back where they were saved; the Mac, facing the
    // player, has turned by one pass since.
    std::istringstream saved(SavedCreatureText(r.saveText, KitCollisionLevel));
    std::istringstream loaded(r.loadedCreatures);
    for (int i = 0; i < 14; ++i) {
        float want = 0.0f, got = 0.0f;
        ASSERT_TRUE(saved >> want) << i;
        ASSERT_TRUE(loaded >> got) << i;
        if (i % 7 < 3)
            EXPECT_EQ(got, want) << "number " << i;
        else
            EXPECT_NEAR(got, want, 1e-5f) << "number " << i;
    }
}

}  // namespace

// ---- guards ----
// The guards level (kit level 4): its PATH record and one BEAST record of
// each kind. Booted with a seeded rand on the virtual clock, it plays a
// number of passes; each pass notes where the creatures are, the path
// guard's clip and frame and the live bullets. When `aim` is set, the
// player is put Aim units straight along the path guard's own axis every
// pass (so that it notices him and its warnings aim); `flee` is FLEE from
// the level's first pass.
namespace {

struct KitGuardsPlay {
    // What to play.
    int total = 0;
    bool aim = false;
    float flee = 0.0f;
    // What was seen.
    int passes = 0;
    int counts[CreatureManager::ListCount] = {};
    std::vector<KrVector3> walker, patrol, post;
    std::vector<int> slot, frame, bullets;
    std::vector<KrVector3> everyone;  // every creature after the last pass, list by list
    bool clips = false, model = false;
    bool done = false;
};
KitGuardsPlay g_guards;
constexpr unsigned GuardsSeed = 7;
constexpr float Aim = 30.0f;

template <class Kind>
Kind* FirstOf(CreatureManager::List list)
{
    if (levelCreatureManager == nullptr || levelCreatureManager->count[list] < 1) return nullptr;
    return dynamic_cast<Kind*>(levelCreatureManager->creatures[list].GetHead()->GetItem());
}

void PlayTheGuardsLevel()
{
    KitGuardsPlay& p = g_guards;
    const int level = SceneManager::current != nullptr ? GameLevel::Current() : -1;
    if (p.done) return;
    if (level == KitPlainLevel) {
        processMenu.Close();
        crt::srand(GuardsSeed);
        GameEngine.Load_Level_By_Number(KitGuardsLevel, GEM::LoadNew);
        return;
    }
    if (level != KitGuardsLevel || levelCreatureManager == nullptr || theHero == nullptr) return;
    CreatureManager& m = *levelCreatureManager;
    auto* walker = FirstOf<GuardPath>(CreatureManager::GuardPathList);
    auto* patrol = FirstOf<GuardPatrol>(CreatureManager::GuardPatrolList);
    auto* post = FirstOf<GuardPost>(CreatureManager::GuardPostList);
    if (p.passes == 0) {
        std::copy(std::begin(m.count), std::end(m.count), std::begin(p.counts));
        m.flee = p.flee;
        p.clips = walker != nullptr && walker->vtaSet != nullptr && walker->vtaSet->actor != nullptr;
        p.model = walker != nullptr && walker->modelActor != nullptr;
    }
    if (walker == nullptr || patrol == nullptr || post == nullptr) return;
    if (p.aim) {
        theHero->position = walker->position + walker->vehicle.WorldForward() * Aim;
        theHero->position.y = KitGuardsStartY;
        // Held there by the play, wherever that falls (walls and the
        // level's parts included): his body is out of the collision, and
        // he is kept alive under the guard's fire, since a death suspends
        // the game and would freeze a play of the shot half-way.
        if (theHero->collisionObj != nullptr) {
            theHero->collisionObj->SyncFromOwner();
            if (processCollDispatch != nullptr) processCollDispatch->RemoveMover(theHero->collisionObj);
        }
        theHero->GotoHealth(100);
    }
    std::printf("pass %d flee %g patrol %g %g %g post %g %g aw %g\n", p.passes, m.flee, patrol->position.x,
                patrol->position.y, patrol->position.z, post->position.x, post->position.z, patrol->awareness);
    p.walker.push_back(walker->position);
    p.patrol.push_back(patrol->position);
    p.post.push_back(post->position);
    const VtaSet* clips = walker->vtaSet;
    p.slot.push_back(clips != nullptr ? clips->currentSlot : -1);
    p.frame.push_back(clips != nullptr ? clips->currentFrame - clips->slotFirstFrame[clips->currentSlot] : -1);
    p.bullets.push_back(QVProjectile::LiveCount());
    if (++p.passes < p.total) return;
    for (int list = 0; list < CreatureManager::PathList; ++list)
        for (auto* cell = m.creatures[list].GetHead(); cell != nullptr; cell = cell->GetCellTailwise())
            p.everyone.push_back(cell->GetItem()->position);
    p.done = true;
    if (theTitle != nullptr) theTitle->quit = 1;
}

// One boot of the guards level, its frame clock started at 0.
KitGuardsPlay PlayTheGuards(int total, bool aim, float flee)
{
    demotest::DemoRootBoot boot("kitguards", demotest::GameRoot::Kit);
    if (!boot.Ready()) return {};
    // Started where the seconds of every creature's period (the post's 23,
    // the pigeon's 20, the bat's 3, FIVESECOND) fall alike.
    constexpr std::uint64_t Period = 23ull * 20 * 3 * 1000000;
    const std::uint64_t us = platform::headless::ClockMicroseconds();
    platform::headless::AdvanceClock(static_cast<std::uint32_t>((Period - us % Period) % Period / 1000));
    g_guards = KitGuardsPlay{};
    // The frame clock counts on from an earlier boot of the process; the
    // creatures' wander steps fall by it.
    processRenderTick.frameCounter = 0;
    g_guards.total = total;
    g_guards.aim = aim;
    g_guards.flee = flee;
    boot.EachPass(PlayTheGuardsLevel);
    EXPECT_EQ(boot.Run(120000), 0);
    const std::vector<platform::headless::LoggedMessageBox> boxes = platform::headless::MessageBoxes();
    for (const auto& b : boxes)
        ADD_FAILURE() << b.caption << ": " << b.text;
    return g_guards;
}

bool KitRootReady()
{
    demotest::DemoRootBoot probe("kitguardsprobe", demotest::GameRoot::Kit);
    return probe.Ready();
}

// The distance in x and z from the point to the beat's square.
float FromTheBeat(const KrVector3& at)
{
    const float x0 = KitBeatX - KitBeatHalf, x1 = KitBeatX + KitBeatHalf;
    const float z0 = KitBeatZ - KitBeatHalf, z1 = KitBeatZ + KitBeatHalf;
    const float dx = std::max({x0 - at.x, 0.0f, at.x - x1});
    const float dz = std::max({z0 - at.z, 0.0f, at.z - z1});
    if (dx > 0.0f || dz > 0.0f) return std::sqrt(dx * dx + dz * dz);
    return std::min({at.x - x0, x1 - at.x, at.z - z0, z1 - at.z});
}

}  // namespace

// The level makes one creature of each kind that this build makes (the
// kinds are counted as made, or not, by the records: guard_dog makes
// nothing), and two runs from the same seed put every creature at the same
// place after 150 passes. The path guard, which the player at the start
// is too far to notice, walks its path in slot 0.
TEST(KitBoot, TheGuardsLevelMakesEachKindAndReplaysAlike)
{
    if (!KitRootReady()) GTEST_SKIP() << "no kit root";
    static_assert(KitBeatFar < KitGuardsStartZ - (KitBeatZ + KitBeatHalf));
    const KitGuardsPlay first = PlayTheGuards(150, false, 0.0f);
    ASSERT_TRUE(first.done);
    using M = CreatureManager;
    EXPECT_EQ(first.counts[M::PathList], 1);
    for (M::List list : {M::GuardPathList, M::GuardPatrolList, M::GuardPostList, M::BatList, M::PigeonList,
                         M::RobotTVList, M::MacList, M::ObstacleList})
        EXPECT_EQ(first.counts[list], 1) << list;
    EXPECT_TRUE(first.model) << "the guards' model from the kit's media";
    EXPECT_TRUE(first.clips) << "the path guard's clips bound to its model";
    for (std::size_t i = 0; i < first.walker.size(); ++i) {
        EXPECT_EQ(first.slot[i], 0) << i;
        // Within the path's width, give or take its corners cut.
        EXPECT_LT(FromTheBeat(first.walker[i]), 6.0f) << "pass " << i;
    }
    EXPECT_GT((first.walker.back() - first.walker.front()).length(), 10.0f) << "it walked";
    EXPECT_EQ(first.bullets.back(), 0);

    const KitGuardsPlay second = PlayTheGuards(150, false, 0.0f);
    ASSERT_TRUE(second.done);
    // The first boot of a process plays apart from every later one from
    // its level's 105th pass on (some state of the process is first set
    // by it); the replay is of two later boots.
    const KitGuardsPlay third = PlayTheGuards(150, false, 0.0f);
    ASSERT_TRUE(third.done);
    EXPECT_EQ(third.everyone, second.everyone);
    EXPECT_EQ(third.walker, second.walker);
    EXPECT_EQ(third.patrol, second.patrol);
    EXPECT_EQ(third.post, second.post);
}

// With the player held straight along its axis the path guard notices
// him; now and then it warns and plays the shot (slot 6), and each play of
// the shot fires one bullet, on the pass that played its frame 15.
TEST(KitBoot, ThePathGuardFiresOncePerPlayOfTheShot)
{
    if (!KitRootReady()) GTEST_SKIP() << "no kit root";
    const KitGuardsPlay p = PlayTheGuards(600, true, 0.0f);
    ASSERT_TRUE(p.done);
    int plays = 0;
    std::vector<int> firedAfterFrame;
    for (std::size_t i = 1; i < p.slot.size(); ++i) {
        if (p.slot[i] == 6 && p.slot[i - 1] != 6) ++plays;
        // The hook sees each pass after it: a shot in frame 15 shows as
        // frame 16 and one more live bullet.
        if (p.bullets[i] > p.bullets[i - 1]) firedAfterFrame.push_back(p.slot[i] == 6 ? p.frame[i] : -1);
    }
    EXPECT_GE(plays, 2);
    EXPECT_EQ(firedAfterFrame, std::vector<int>(static_cast<std::size_t>(plays), 16));
}

// FLEE set sends the patrol and the post guard (both well off the path,
// and not chasing a player of full social value) to their path: after
// 300 passes both walk it; without FLEE neither comes near it.
TEST(KitBoot, FleeSendsThePatrolAndPostGuardsToTheirPath)
{
    if (!KitRootReady()) GTEST_SKIP() << "no kit root";
    const KitGuardsPlay fleeing = PlayTheGuards(300, false, 1.0f);
    ASSERT_TRUE(fleeing.done);
    EXPECT_GT(FromTheBeat(fleeing.patrol.front()), 25.0f);
    EXPECT_GT(FromTheBeat(fleeing.post.front()), 25.0f);
    EXPECT_LT(FromTheBeat(fleeing.patrol.back()), 6.0f);
    EXPECT_LT(FromTheBeat(fleeing.post.back()), 6.0f);

    const KitGuardsPlay staying = PlayTheGuards(300, false, 0.0f);
    ASSERT_TRUE(staying.done);
    EXPECT_GT(FromTheBeat(staying.post.back()), 25.0f);
}

// ---- the key level ----
// Kit level 5: a dog and two guards on the beat, the guards both on the
// path guard's clip list, and the key, given as the level loads, whose use
// loads level 1. The hook enters it as a new game from the menu level.
namespace {

struct KitKeyPlay {
    int step = 0;
    int passes = 0;  // in the current step
    std::vector<int> levels;
    // The key level's creatures, their addresses only (never read once
    // gone), and their count.
    std::vector<const void*> creatures;
    // Each guard: its clip set's actor, its own model's actor.
    const vx_actor* pathClips = nullptr;
    const vx_actor* pathModel = nullptr;
    const vx_actor* postClips = nullptr;
    const vx_actor* postModel = nullptr;
    std::string carouselShows;
    bool carouselClosed = false;
    bool paused = true;
    int staleTasks = -1;  // scheduler items of the gone creatures
    int passesAfter = 0;  // passes played in level 1 after the change
    bool done = false;
};
KitKeyPlay g_key;

int CurrentKitLevel() { return SceneManager::current != nullptr ? GameLevel::Current() : -1; }

std::vector<const void*> EveryCreature()
{
    std::vector<const void*> all;
    if (levelCreatureManager == nullptr) return all;
    for (int list = 0; list < CreatureManager::PathList; ++list)
        for (auto* cell = levelCreatureManager->creatures[list].GetHead(); cell != nullptr;
             cell = cell->GetCellTailwise())
            all.push_back(cell->GetItem());
    return all;
}

// Items of every phase the game has (in the array or suspended) tagged or
// fed with one of the addresses.
int TasksOf(const std::vector<const void*>& owners)
{
    if (theTitle == nullptr || theTitle->scheduler == nullptr) return -1;
    std::vector<KrSchedPhase*> phases = {krTheActorPhase, krTheCollisionPhase, krTheCameraPhase, krTheAnchorPhase};
    for (std::uint32_t i = 0; i < theTitle->scheduler->phaseCount(); ++i)
        if (std::find(phases.begin(), phases.end(), theTitle->scheduler->phaseAt(i)) == phases.end())
            phases.push_back(theTitle->scheduler->phaseAt(i));
    int n = 0;
    for (KrSchedPhase* phase : phases)
        for (const KrSchedItem* item = phase != nullptr ? phase->next : nullptr; item != nullptr; item = item->next)
            if (std::find(owners.begin(), owners.end(), item->tag) != owners.end() ||
                std::find(owners.begin(), owners.end(), item->data) != owners.end())
                ++n;
    return n;
}

void NoteTheGuards(KitKeyPlay& k)
{
    const auto* path = FirstOf<GuardPath>(CreatureManager::GuardPathList);
    const auto* post = FirstOf<GuardPost>(CreatureManager::GuardPostList);
    if (path != nullptr) {
        k.pathModel = path->modelActor;
        k.pathClips = path->vtaSet != nullptr ? path->vtaSet->actor.Get() : nullptr;
    }
    if (post != nullptr) {
        k.postModel = post->modelActor;
        k.postClips = post->vtaSet != nullptr ? post->vtaSet->actor.Get() : nullptr;
    }
}

// Into the key level as a new game; true once it has played a few passes.
bool InTheKeyLevel(KitKeyPlay& k, int level)
{
    if (k.step == 0) {
        if (level != KitPlainLevel || ++k.passes < 3) return false;
        processMenu.Close();
        GameEngine.Load_Level_By_Number(KitKeyLevel, GEM::LoadNew);
        k.step = 1;
        k.passes = 0;
        return false;
    }
    return level == KitKeyLevel && ++k.passes >= 5;
}

// Notes the level of the pass; false while the play is over or still on
// its way into the key level (steps 0 and 1, which end on the key level's
// fifth pass, where the play's own step 1 begins).
bool KeyPlayPass(KitKeyPlay& k, int& level)
{
    level = CurrentKitLevel();
    if (k.levels.empty() || k.levels.back() != level) k.levels.push_back(level);
    if (k.done || theHero == nullptr) return false;
    return k.step > 1 || InTheKeyLevel(k, level);
}

void NextKeyStep(KitKeyPlay& k)
{
    ++k.step;
    k.passes = 0;
}

void EndTheKeyPlay(KitKeyPlay& k)
{
    k.done = true;
    if (theTitle != nullptr) theTitle->quit = 1;
}

// The key used from the carousel: O opens it, a click on its centre slot
// uses the key, whose trap loads level 1 while the carousel holds the game
// suspended; the play goes on in level 1.
void UseTheKeyFromTheCarousel()
{
    KitKeyPlay& k = g_key;
    int level = 0;
    if (!KeyPlayPass(k, level)) return;
    switch (k.step) {
    case 1:
        k.creatures = EveryCreature();
        KeyNow('O', true);
        NextKeyStep(k);
        return;
    case 2:
        if (++k.passes == 3) KeyNow('O', false);
        if (k.passes < 6) return;
        if (theHero->Inventory == nullptr) {
            EndTheKeyPlay(k);
            return;
        }
        {
            const InventoryInterface::InvSlot& slot =
                static_cast<InventoryInterface*>(theHero->Inventory)->GetSlot(InventoryInterface::CentreSlot);
            k.carouselShows = slot.GetName() != nullptr ? slot.GetName() : "";
            const auto now = static_cast<std::int64_t>(win32::timeGetTime());
            platform::headless::QueueMouseMove(static_cast<int>((slot.X[0] + slot.X[1]) / 2),
                                               static_cast<int>((slot.Y[0] + slot.Y[1]) / 2), now + 10);
            platform::headless::QueueMouseButton(0, true, now + 150);
            platform::headless::QueueMouseButton(0, false, now + 210);
        }
        NextKeyStep(k);
        return;
    case 3:
        if (level != KitPlainLevel) {
            if (++k.passes > 60) EndTheKeyPlay(k);
            return;
        }
        // Level 1 plays on.
        if (++k.passesAfter < 10) return;
        k.carouselClosed = theHero->Inventory == nullptr;
        k.paused = processGamePaused != 0;
        k.staleTasks = TasksOf(k.creatures);
        EndTheKeyPlay(k);
        return;
    default: return;
    }
}

// Two guards on one clip list: each animates its own model. The level is
// left for level 1 (LOADLEVEL), entered again as a new game and the game
// quits there: each teardown frees each guard's own actor once.
void LeaveTheTwoGuards()
{
    KitKeyPlay& k = g_key;
    int level = 0;
    if (!KeyPlayPass(k, level)) return;
    switch (k.step) {
    case 1:
        NoteTheGuards(k);
        LoadLevel("kit1");
        NextKeyStep(k);
        return;
    case 2:
        if (level != KitPlainLevel || ++k.passes < 5) return;
        GameEngine.Load_Level_By_Number(KitKeyLevel, GEM::LoadNew);
        NextKeyStep(k);
        return;
    case 3:
        if (level != KitKeyLevel || ++k.passes < 5) return;
        k.passesAfter = k.passes;
        EndTheKeyPlay(k);
        return;
    default: return;
    }
}

KitKeyPlay PlayTheKeyLevel(const char* tag, void (*watch)())
{
    demotest::DemoRootBoot boot(tag, demotest::GameRoot::Kit);
    if (!boot.Ready()) return {};
    g_key = KitKeyPlay{};
    boot.EachPass(watch);
    EXPECT_EQ(boot.Run(60000), 0);
    for (const auto& b : platform::headless::MessageBoxes())
        ADD_FAILURE() << b.caption << ": " << b.text;
    return g_key;
}

}  // namespace

// The key's trap changes the level while the carousel holds the game
// suspended: the key level's creatures go with their tasks, though their
// phases were out of the scheduler then, and level 1 plays on.
TEST(KitBoot, TheKeyUsedFromTheCarouselLeavesTheLevelWithItsCreaturesTasks)
{
    if (!KitRootReady()) GTEST_SKIP() << "no kit root";
    const KitKeyPlay k = PlayTheKeyLevel("kitkey", UseTheKeyFromTheCarousel);
    ASSERT_TRUE(k.done) << "stopped at step " << k.step;
    EXPECT_EQ(k.creatures.size(), std::size(KitKeyBeasts));
    EXPECT_EQ(k.carouselShows, KitKeyItem);
    EXPECT_EQ(k.levels, (std::vector<int>{KitPlainLevel, KitKeyLevel, KitPlainLevel}));
    EXPECT_EQ(k.passesAfter, 10);
    EXPECT_TRUE(k.carouselClosed);
    EXPECT_FALSE(k.paused);
    EXPECT_EQ(k.staleTasks, 0);
}

// Both guards take the clip list that names the guards' actor; each binds
// the actor of its own model, and leaving the level (a level change, a new
// game, the quit) frees each once.
TEST(KitBoot, TwoGuardsOnOneClipListEachAnimateTheirOwnModel)
{
    if (!KitRootReady()) GTEST_SKIP() << "no kit root";
    const KitKeyPlay k = PlayTheKeyLevel("kittwoguards", LeaveTheTwoGuards);
    ASSERT_TRUE(k.done) << "stopped at step " << k.step;
    EXPECT_EQ(k.levels, (std::vector<int>{KitPlainLevel, KitKeyLevel, KitPlainLevel, KitKeyLevel}));
    ASSERT_NE(k.pathModel, nullptr);
    ASSERT_NE(k.postModel, nullptr);
    EXPECT_NE(k.pathModel, k.postModel);
    EXPECT_EQ(k.pathClips, k.pathModel);
    EXPECT_EQ(k.postClips, k.postModel);
}
