// The demo played headless: `qel`'s entry runs in-process on the build's
// game root (build/demo-root) with scripted input through the headless
// platform. Three frames are compared with the golden images under
// golden/: level 1's menu frame, the same after the mouse moved onto "New
// Game", and level 2's first frame after the click on it; and two more of
// level 2's lift, seen from across the stone room, its deck down and up.
//
// The goldens' form and their comparison are DemoPlaySupport.h's; the
// frames are written under the build tree's demo-play/.
//
// The same play also makes a save in level 2 and loads it cut at every
// length: each cut loads whole or leaves the game as it was. Another sets
// the player's health in level 2 and reads the health bar off the frames.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "engine/VxEngine.h"
#include "engine/datafile/VxPixelmapDatafile.h"
#include "engine/objdb/VxActor.h"
#include "engine/pixelmap/VxPixelmap.h"
#include "framework/KrTitle.h"
#include "framework/math/KrRotation.h"
#include "framework/math/KrVector.h"
#include "game/base/GameLevel.h"
#include "game/base/QVCallJournal.h"
#include "game/base/QVScreenSpec.h"
#include "game/base/QvText.h"
#include "game/creatures/CreatureManager.h"
#include "game/creatures/FollowCam.h"
#include "game/creatures/QVCreature.h"
#include "game/gem/Gem.h"
#include "game/gem/GemGrammar.h"
#include "game/gem/GemVariables.h"
#include "game/screens/QVMenu.h"
#include "game/shell/GlobalProps.h"
#include "game/shell/Main.h"
#include "game/shell/RenderTickTask.h"
#include "game/shell/SaveGame.h"
#include "game/shell/SceneManager.h"
#include "game/shell/tests/SaveGameTestSupport.h"
#include "game/ui/QVBackpack.h"
#include "game/ui/Rorivire.h"
#include "game/ui/RorivireItem.h"
#include "game/world/WorldLevel.h"
#include "game/world/anim/QV3DAnimAction.h"
#include "game/world/anim/QV3DAnimDevice.h"
#include "game/world/anim/QV3DAnimDispatch.h"
#include "game/world/collision/QV3DAnimPoly.h"
#include "game/world/logic/PowerUpMap.h"
#include "game/world/logic/QVGameObjs.h"
#include "game/world/logic/QVLadder.h"
#include "game/world/particles/QVParticleSystemManager.h"
#include "game/world/render/QVLensFlare.h"
#include "game/world/render/QVPortalRenderer.h"
#include "game/world/scene/QVLightManager.h"
#include "platform/Clock.h"
#include "platform/Debug.h"
#include "platform/FileSystem.h"
#include "platform/Resources.h"
#include "platform/Window.h"
#include "platform/backend/HeadlessBackend.h"
#include "platform/backend/HeadlessMixer.h"
#include "platform/mm/SoundMixer.h"
#include "tools/demogen/tests/DemoBootSupport.h"
#include "tools/demogen/tests/DemoPlaySupport.h"

namespace fs = std::filesystem;

namespace {

using namespace demotest;

bool Journaled(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(DemoPlay, TheMenuStartsANewGameInLevelTwo)
{
    demotest::DemoRootBoot boot("demoplay");
    if (!boot.Ready()) GTEST_SKIP() << "no demo root at " << boot.Root();
    g_play = Play{};
    boot.EachPass(WatchThePlay);
    QVCallJournal::Clear();

    // A bound in case the play never reaches level 2.
    EXPECT_EQ(boot.Run(10000), 0);
    const std::vector<std::string> journal = QVCallJournal::Lines();
    const std::vector<platform::headless::LoggedMessageBox> boxes = platform::headless::MessageBoxes();

    EXPECT_TRUE(boxes.empty()) << boxes.front().text;
    EXPECT_EQ(g_play.levels, (std::vector<int>{1, 2}));
    ASSERT_TRUE(g_play.clickQueued) << "the menu never opened";
    ASSERT_TRUE(g_play.done) << "level 2 never drew a frame";
    // Each level's player starts at its map file's camera prop.
    EXPECT_TRUE(Journaled(journal, "FollowCam::setStartPos 0 2 -6"));
    EXPECT_TRUE(Journaled(journal, "FollowCam::setStartPos -8 2 0"));

    ASSERT_EQ(VxFwBegin(), VX_OK);
    ExpectGolden(g_play.menu, "level1-menu");
    ExpectGolden(g_play.rollOver, "level1-new-game");
    ExpectGolden(g_play.level2, "level2-first");
    VxFwEnd();
}

// A quick click, as a player clicks: press and release arrive together
// between two passes, and the menu still takes it.
TEST(DemoPlay, AQuickClickOnNewGameStartsLevelTwo)
{
    demotest::DemoRootBoot boot("demoquick");
    if (!boot.Ready()) GTEST_SKIP() << "no demo root at " << boot.Root();
    g_play = Play{};
    g_play.holdMs = 0;
    boot.EachPass(WatchThePlay);

    EXPECT_EQ(boot.Run(10000), 0);
    const std::vector<platform::headless::LoggedMessageBox> boxes = platform::headless::MessageBoxes();

    EXPECT_TRUE(boxes.empty()) << boxes.front().text;
    ASSERT_TRUE(g_play.clickQueued) << "the menu never opened";
    EXPECT_EQ(g_play.levels, (std::vector<int>{1, 2}));
    EXPECT_TRUE(g_play.done) << "level 2 never drew a frame";
}

// Level 2's health bar follows the player's health. The play sets the
// health at the start of a pass and takes the frame that pass ended with.
struct HealthBar {
    bool clickQueued = false;
    std::int64_t clickAt = 0;
    int step = -1;  // the last health set, by index
    platform::FrameImage frames[3];
    bool done = false;
};
HealthBar g_bar;
constexpr int BarHealths[] = {100, 50, 0};

void WatchTheHealthBar()
{
    HealthBar& b = g_bar;
    const int level = SceneManager::current != nullptr ? GameLevel::Current() : -1;
    const std::vector<platform::headless::CapturedFrame> frames = platform::headless::Frames(1);
    const auto now = static_cast<std::int64_t>(win32::timeGetTime());
    if (level == 1 && !b.clickQueued && !frames.empty()) b.clickQueued = ClickNewGameOnceTheMenuIsUp(now, &b.clickAt);
    if (level != 2 || b.done || theHero == nullptr || frames.empty()) return;
    if (b.step >= 0) b.frames[b.step] = frames.back().image;
    if (++b.step == static_cast<int>(std::size(BarHealths))) {
        b.done = true;
        if (theTitle != nullptr) theTitle->quit = 1;
        return;
    }
    theHero->GotoHealth(BarHealths[b.step]);
}

// Over level 2's room the health bar's frame stands at the bottom left of
// the 640x480 screen (top edge 459), the social bar's at the bottom right
// and the purse between them. Each fill is 6 rows high from row 467 and
// starts 8 pixels into its frame; the health fill ends at trunc(health /
// 100 x 74) + 8, the social fill stays full. The fills' colour values (50
// and 0x4000) are 16-bit pixels of the display: a deep blue and a dark red.
// Level 2's script slides the door open when the player comes within 5 of
// its "doorway" coordinate (in the doorway, x = 0), and the sliding panel
// pushes a body standing against it. A play about something else moves
// the coordinate high above the level, out of every range, so that the
// door waits closed, as loaded.
bool KeepTheDoorShut() { return GameObjs.CreateCoord(0.0f, 1000.0f, 0.0f, "doorway", "cell_a"); }

// The lift's loop watched from across the stone room: level 2 started as
// a new game, the player placed at (-2, 2, 4) turned an eighth to the left
// to look at the lift's corner (within the doorway's range: the door is
// kept shut, or its panel would push him along the wall), the lift put
// back at its first frame; a
// frame with the deck down, then, twelve steps of its loop on, with the
// deck at the top.
struct LiftPlay {
    int step = 0;
    int passes = 0;
    platform::FrameImage down;
    platform::FrameImage up;
    int upFrame = -1;
    bool doorShut = false;
    bool done = false;
};
LiftPlay g_lift;

QV3DAnimAction* LiftAction()
{
    QV3DAnimDevice* lift = levelAnimDispatch.FindDevice("lift");
    return lift != nullptr ? lift->currentAction : nullptr;
}

void WatchTheLift()
{
    LiftPlay& p = g_lift;
    const int level = SceneManager::current != nullptr ? GameLevel::Current() : -1;
    if (p.step == 0) {
        if (level != 1 || !processMenu.IsOpen() || RenderTickTask::FrameCount() < 3) return;
        processMenu.Close();
        GameEngine.Load_Level_By_Number(2, GEM::LoadNew);
        p.step = 1;
        return;
    }
    const std::vector<platform::headless::CapturedFrame> frames = platform::headless::Frames(1);
    QV3DAnimAction* rise = LiftAction();
    if (level != 2 || theHero == nullptr || rise == nullptr || frames.empty()) return;
    ++p.passes;
    if (p.step == 1 && p.passes == 3) {
        p.doorShut = KeepTheDoorShut();
        KrVector3 at{-2.0f, 2.0f, 4.0f};
        KrRotation turn{0.0f, 0.3826834f, 0.0f, 0.9238795f};
        theHero->SetWhere(at, turn);
        rise->Rewind();
        rise->ApplyFrame(0);
        rise->Stop();
        p.step = 2;
        p.passes = 0;
    } else if (p.step == 2 && p.passes == 2) {
        p.down = frames.back().image;
        levelAnimDispatch.FindDevice("lift")->SetActionState("rise", LOOP);
        p.step = 3;
        p.passes = 0;
    } else if (p.step == 3 && p.passes == 12) {
        // The frame the last pass drew: the loop's twelfth step.
        p.up = frames.back().image;
        p.upFrame = rise->currentFrame;
        p.done = true;
        if (theTitle != nullptr) theTitle->quit = 1;
    }
}

TEST(DemoPlay, TheLiftRisesInLevelTwo)
{
    demotest::DemoRootBoot boot("demolift");
    if (!boot.Ready()) GTEST_SKIP() << "no demo root at " << boot.Root();
    g_lift = LiftPlay{};
    boot.EachPass(WatchTheLift);
    EXPECT_EQ(boot.Run(20000), 0);
    ASSERT_TRUE(g_lift.done) << "the lift was not watched to its top";
    EXPECT_TRUE(g_lift.doorShut);
    EXPECT_EQ(g_lift.upFrame, 12);
    ASSERT_EQ(VxFwBegin(), VX_OK);
    ExpectGolden(g_lift.down, "level2-lift-down");
    ExpectGolden(g_lift.up, "level2-lift-up");
    VxFwEnd();
}

TEST(DemoPlay, TheHealthBarFollowsThePlayersHealthInLevelTwo)
{
    demotest::DemoRootBoot boot("demobar");
    if (!boot.Ready()) GTEST_SKIP() << "no demo root at " << boot.Root();
    g_bar = HealthBar{};
    boot.EachPass(WatchTheHealthBar);

    EXPECT_EQ(boot.Run(10000), 0);
    EXPECT_TRUE(platform::headless::MessageBoxes().empty()) << platform::headless::MessageBoxes().front().text;
    ASSERT_TRUE(g_bar.done) << "level 2 never drew three frames";

    constexpr std::uint32_t HealthBlue = 0x000494;
    constexpr std::uint32_t SocialRed = 0x420000;
    const int ends[] = {82, 45, 8};
    for (std::size_t i = 0; i < std::size(BarHealths); ++i) {
        SCOPED_TRACE("health " + std::to_string(BarHealths[i]));
        const platform::FrameImage& image = g_bar.frames[i];
        ASSERT_EQ(image.width, 640);
        ASSERT_EQ(image.height, 480);
        auto pixel = [&](int x, int y) {
            return image.pixels[static_cast<std::size_t>(y) * 640 + static_cast<std::size_t>(x)];
        };
        for (int y = 467; y <= 472; ++y) {
            EXPECT_NE(pixel(7, y), HealthBlue) << y;
            EXPECT_EQ(pixel(8, y), HealthBlue) << y;
            EXPECT_EQ(pixel(ends[i], y), HealthBlue) << y;
            EXPECT_NE(pixel(ends[i] + 1, y), HealthBlue) << y;
            EXPECT_NE(pixel(557, y), SocialRed) << y;
            EXPECT_EQ(pixel(558, y), SocialRed) << y;
            EXPECT_EQ(pixel(632, y), SocialRed) << y;
            EXPECT_NE(pixel(633, y), SocialRed) << y;
        }
        EXPECT_NE(pixel(8, 466), HealthBlue);
        EXPECT_NE(pixel(8, 473), HealthBlue);
        // The purse's amount, "$0.00", in the middle of the bottom edge,
        // white.
        int text = 0;
        for (int y = 448; y < 480; ++y)
            for (int x = 291; x < 349; ++x)
                if (pixel(x, y) == 0xFFFFFFu) ++text;
        EXPECT_GT(text, 20);
    }
}

// Four deaths in level 2, each a few passes after the player stands
// somewhere else than the start: the first, third and fourth by health,
// the second by a fall. Each stops the game behind a picture until a click
// (held for 200 ms) is made; the first three show "youdied.pix"
// and put the player back at the level's start, the fourth shows
// "gameover.pix" and starts a new game in level 1 with four lives. Only a
// death by health plays the death sound.
struct Death {
    int plays = -1;  // sounds started from the kill to the picture
    bool deadPicture = false;
    bool gameOverPicture = false;
    int livesShown = -1;
    int levelAfter = -1;
    int livesAfter = -1;
    int statusAfter = -1;
    bool superAfter = false;
    KrVector3 start{};  // the level's start when killed
    KrVector3 whereAfter{};
};
struct Deaths {
    int passes = 0;
    int index = 0;      // the death being played
    int phase = 0;      // 0 alive, 1 killed, 2 the picture answered
    int waitUntil = 0;  // the pass the next kill waits for
    Death seen[4];
    float farPlane = 0.0f;  // level 2's, when first killed
    bool done = false;
};
Deaths g_deaths;
constexpr bool DeathByFall[] = {false, true, false, false};

void WatchTheDeaths()
{
    Deaths& d = g_deaths;
    const int level = SceneManager::current != nullptr ? GameLevel::Current() : -1;
    if (d.done || theHero == nullptr) return;
    ++d.passes;
    if (d.index == 0 && d.phase == 0 && level == 1) {
        processMenu.Close();
        GameEngine.Load_Level_By_Number(2, GEM::LoadNew);
        d.waitUntil = d.passes + 3;
        return;
    }
    Death& death = d.seen[d.index];
    const auto now = static_cast<std::int64_t>(win32::timeGetTime());
    switch (d.phase) {
    case 0:
        if (d.passes < d.waitUntil) return;
        death.start = theHero->startingPosition;
        if (d.index == 0) d.farPlane = theHero->farClipping;
        {
            KrVector3 aside = death.start + KrVector3{3.0f, 0.0f, 1.0f};
            KrRotation how = theHero->orientation;
            theHero->SetWhere(aside, how);
        }
        platform::headless::ClearSoundJournal();
        if (DeathByFall[d.index])
            theHero->FallToDeath();
        else
            theHero->GotoHealth(0);
        d.phase = 1;
        return;
    case 1:
        if (FollowCam::PictureDeadTicket == nullptr && FollowCam::PictureGameOverTicket == nullptr) return;
        death.plays = 0;
        for (const std::string& line : platform::headless::SoundJournal())
            if (line.rfind("play ", 0) == 0) ++death.plays;
        death.deadPicture = FollowCam::PictureDeadTicket != nullptr;
        death.gameOverPicture = FollowCam::PictureGameOverTicket != nullptr;
        death.livesShown = theHero->lives;
        // The picture asks for a click; the wait counts one only after a
        // pass without one.
        platform::headless::QueueMouseButton(0, true, now + 150);
        platform::headless::QueueMouseButton(0, false, now + 350);
        d.phase = 2;
        return;
    default:
        if (FollowCam::PictureDeadTicket != nullptr || FollowCam::PictureGameOverTicket != nullptr) return;
        death.levelAfter = level;
        death.livesAfter = theHero->lives;
        death.statusAfter = theHero->lifeStatus;
        death.superAfter = theHero->IsASuperPerson();
        death.whereAfter = theHero->position;
        d.phase = 0;
        d.waitUntil = d.passes + 5;
        if (++d.index == static_cast<int>(std::size(d.seen))) {
            d.done = true;
            if (theTitle != nullptr) theTitle->quit = 1;
        }
    }
}

TEST(DemoPlay, DeathsShowThePictureAndResurrectAtTheStartUntilTheGameIsOver)
{
    demotest::DemoRootBoot boot("demodeaths");
    if (!boot.Ready()) GTEST_SKIP() << "no demo root at " << boot.Root();
    // The sounds play on the simulated mixer, which notes each start.
    platform::headless::SetSoundDevicePresent(true);
    platform::SetSoundOutput(platform::SoundOutput::Simulated);
    g_deaths = Deaths{};
    boot.EachPass(WatchTheDeaths);

    EXPECT_EQ(boot.Run(30000), 0);
    EXPECT_TRUE(platform::headless::MessageBoxes().empty()) << platform::headless::MessageBoxes().front().text;
    ASSERT_TRUE(g_deaths.done) << "stopped in death " << g_deaths.index << " phase " << g_deaths.phase;
    // Level 2's FOLLOWCAM record sets the far plane.
    EXPECT_EQ(g_deaths.farPlane, 100.0f);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE("death " + std::to_string(i + 1));
        const Death& death = g_deaths.seen[i];
        const bool last = i == 3;
        EXPECT_EQ(death.plays, DeathByFall[i] ? 0 : 1);
        EXPECT_EQ(death.deadPicture, !last);
        EXPECT_EQ(death.gameOverPicture, last);
        EXPECT_EQ(death.livesShown, 3 - i);
        EXPECT_EQ(death.statusAfter, enHERO_ALIVE);
        EXPECT_EQ(death.levelAfter, last ? 1 : 2);
        EXPECT_EQ(death.livesAfter, last ? 4 : 3 - i);
        if (!last) {
            EXPECT_TRUE(death.superAfter);
            // Level 2's start (its CAMERAPROP), not where the player died.
            EXPECT_EQ(death.start, KrVector3(-8.0f, 2.0f, 0.0f));
            EXPECT_EQ(death.whereAfter, death.start);
        }
    }
}

// Level 2's two lamps are the level's lights: collected (and traced) at
// the level's load, and left as they are by the lights' task; the level
// has no flare source.
struct DemoLamps {
    int passes = 0;
    std::string trace;
    std::vector<std::string> names;
    std::vector<std::uint32_t> colours;
    int flares = -1;
    bool done = false;
};
DemoLamps g_lamps;

void WatchTheLamps()
{
    DemoLamps& l = g_lamps;
    const int level = SceneManager::current != nullptr ? GameLevel::Current() : -1;
    if (l.done) return;
    if (level == 1) {
        processMenu.Close();
        platform::ClearTraceLog();
        GameEngine.Load_Level_By_Number(2, GEM::LoadNew);
        return;
    }
    if (level != 2 || ++l.passes < 5) return;
    for (const std::string& line : platform::TraceLog())
        if (line.rfind("There are ", 0) == 0) l.trace = line;
    vx_actor* lights[4] = {};
    const int n = QVLightManager::GetLights(lights, 4);
    for (int i = 0; i < n; ++i) {
        l.names.emplace_back(lights[i]->identifier);
        l.colours.push_back(static_cast<vx_light*>(lights[i]->type_data)->colour);
    }
    l.flares = QVLensFlare::FlareCount();
    l.done = true;
    if (theTitle != nullptr) theTitle->quit = 1;
}

TEST(DemoPlay, LevelTwosLampsAreItsLights)
{
    demotest::DemoRootBoot boot("demolamps");
    if (!boot.Ready()) GTEST_SKIP() << "no demo root at " << boot.Root();
    g_lamps = DemoLamps{};
    boot.EachPass(WatchTheLamps);
    EXPECT_EQ(boot.Run(10000), 0);
    ASSERT_TRUE(g_lamps.done);
    EXPECT_EQ(g_lamps.trace, "There are 2 Lights\n");
    std::vector<std::string> names = g_lamps.names;
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"lamp_a", "lamp_b"}));
    std::vector<std::uint32_t> colours = g_lamps.colours;
    std::sort(colours.begin(), colours.end());
    EXPECT_EQ(colours, (std::vector<std::uint32_t>{0xAAC8FF, 0xFFD6A0}));
    EXPECT_EQ(g_lamps.flares, 0);
}

// Level 2's ladder as the level load collected it: the one ladder of the
// level, found by a sphere swept ahead of a body a step in front of it and
// facing it, not from three steps back. The player is then put three
// steps back facing it (-z), looking down, and the frame of that pass
// shows the ladder against the ledge.
struct LadderSight {
    bool clickQueued = false;
    std::int64_t clickAt = 0;
    bool placed = false;
    bool done = false;
    int ladders = 0;
    std::string name;
    bool aheadNear = false, aheadFar = true;
    KrVector3 normal{0.0f, 0.0f, 0.0f};
    platform::FrameImage frame;
};
LadderSight g_ladder;

void WatchTheLadder()
{
    LadderSight& l = g_ladder;
    const int level = SceneManager::current != nullptr ? GameLevel::Current() : -1;
    const std::vector<platform::headless::CapturedFrame> frames = platform::headless::Frames(1);
    const auto now = static_cast<std::int64_t>(win32::timeGetTime());
    if (level == 1 && !l.clickQueued && !frames.empty()) l.clickQueued = ClickNewGameOnceTheMenuIsUp(now, &l.clickAt);
    if (level != 2 || l.done || theHero == nullptr || frames.empty()) return;
    if (l.placed) {
        l.frame = frames.back().image;
        l.done = true;
        if (theTitle != nullptr) theTitle->quit = 1;
        return;
    }
    l.ladders = QVLadder::LadderCount();
    if (l.ladders > 0) l.name = QVLadder::Ladder(0)->identifier;
    const KrVector3 facing{0.0f, 0.0f, -1.0f};
    l.aheadNear = QVLadder::FindLadderAhead({-3.0f, 2.0f, -1.0f}, facing, l.normal);
    KrVector3 unused;
    l.aheadFar = QVLadder::FindLadderAhead({-3.0f, 2.0f, 1.0f}, facing, unused);
    KrVector3 back{-3.0f, 2.0f, 1.0f};
    KrRotation towards = KrRotation::identity();
    theHero->SetWhere(back, towards);
    // Looking down at the ladder's top and the ledge, below the eyes.
    theHero->ActualUpLooking = -0.6f;
    l.placed = true;
}

TEST(DemoPlay, LevelTwosLadderIsFoundAheadAndSeenAgainstTheLedge)
{
    demotest::DemoRootBoot boot("demoladder");
    if (!boot.Ready()) GTEST_SKIP() << "no demo root at " << boot.Root();
    g_ladder = LadderSight{};
    boot.EachPass(WatchTheLadder);
    EXPECT_EQ(boot.Run(10000), 0);
    EXPECT_TRUE(platform::headless::MessageBoxes().empty()) << platform::headless::MessageBoxes().front().text;
    ASSERT_TRUE(g_ladder.done) << "level 2 never drew a frame";
    EXPECT_EQ(g_ladder.ladders, 1);
    EXPECT_EQ(g_ladder.name, "ladder_a");
    EXPECT_TRUE(g_ladder.aheadNear);
    // The sphere ahead meets the ladder's top front edge (0.75 below the
    // body's middle, the ladder's top at 1.25): the normal points from
    // the edge to the sphere's centre at the contact.
    EXPECT_FLOAT_EQ(g_ladder.normal.x, 0.0f);
    EXPECT_NEAR(g_ladder.normal.y, 0.75f / 2.1f, 1e-5f);
    EXPECT_NEAR(g_ladder.normal.z, std::sqrt(2.1f * 2.1f - 0.75f * 0.75f) / 2.1f, 1e-5f);
    EXPECT_FALSE(g_ladder.aheadFar);
    ASSERT_EQ(VxFwBegin(), VX_OK);
    ExpectGolden(g_ladder.frame, "level2-ladder");
    VxFwEnd();
}

// A save the demo makes in level 2, loaded cut at every length while the
// game has gone on: a cut either loads whole or leaves the game exactly as
// it was. The whole save then loads and gives the same save back.
struct SaveCuts {
    bool clickQueued = false;
    std::int64_t clickAt = 0;
    bool done = false;
    std::string saved;
    std::string before;
    // Lengths that loaded, and lengths after whose failed load the game was
    // not as before (the first few).
    std::vector<std::size_t> loaded;
    std::vector<std::size_t> changed;
    std::string firstChange;
    // Lengths after which the message was not "Error Loading Game.".
    std::vector<std::size_t> otherMessages;
    bool badFormLoaded = true;
    bool badFormChanged = true;
    bool wholeLoaded = false;
    std::string reloaded;
    bool carriesWhatWasSaved = false;
};
SaveCuts g_cuts;

void CutTheSave(SaveCuts& c)
{
    const fs::path file =
        fs::temp_directory_path() / ("qel-save-cuts-" + std::to_string(::getpid()) + "-" + SaveGameFileName);
    auto load = [&file](const std::string& text) {
        std::ofstream(file, std::ios::binary) << text;
        return LoadGameFromFile(file.c_str());
    };

    gameBackpack.AddItem("key", 1);
    GameEngine.SetVariable(GEM::Global, "HSMARK", 5.0f);
    c.saved = savetest::GameText();
    // The game goes on: something else carried, other values, the player
    // elsewhere.
    gameBackpack.AddItem("gem", 2);
    GameEngine.SetVariable(GEM::Global, "HSMARK", 6.0f);
    KrVector3 elsewhere{1.0f, 2.0f, 3.0f};
    KrRotation facing = KrRotation::identity();
    if (theHero != nullptr) theHero->SetWhere(elsewhere, facing);
    c.before = savetest::GameState();

    const std::size_t versionLength = std::string("\"version1.3\"").size();
    // Cut where the objects end, it is a whole save of the older form,
    // without the look up or down; cut where the look ends, one of the
    // form before the pictures.
    const std::size_t objectsEnd = c.saved.rfind(" look ");
    const std::size_t lookEnd = c.saved.rfind(" pictures ");
    for (std::size_t length = 0; length < c.saved.size(); ++length) {
        if (length == objectsEnd || length == objectsEnd + 1 || length == lookEnd || length == lookEnd + 1) continue;
        if (load(c.saved.substr(0, length))) {
            c.loaded.push_back(length);
            break;
        }
        if (length >= versionLength && ShownLast() != "Error Loading Game.") c.otherMessages.push_back(length);
        const std::string after = savetest::GameState();
        if (after != c.before && c.changed.size() < 5) {
            if (c.changed.empty()) c.firstChange = after;
            c.changed.push_back(length);
        }
    }
    c.badFormLoaded = load("\"version1.3\" demo2 X O HSMARK");
    c.badFormChanged = savetest::GameState() != c.before;

    c.wholeLoaded = load(c.saved);
    c.reloaded = savetest::GameText();
    c.carriesWhatWasSaved = gameBackpack.HasItem("key") && !gameBackpack.HasItem("gem");
    std::error_code ignored;
    fs::remove(file, ignored);
}

// A save of the game CutTheSave plays without the current cell's name,
// which follows the backpack's one item.
std::string WithoutCell(std::string text)
{
    const std::string backpackEnd = "\"key\" 1 1 X ";
    const std::size_t cell = text.find(backpackEnd);
    if (cell == std::string::npos) return text;
    const std::size_t from = cell + backpackEnd.size();
    const std::size_t to = text.find("\" ", from + 1);
    if (to != std::string::npos) text.erase(from, to + 2 - from);
    return text;
}

void WatchTheSaveCuts()
{
    SaveCuts& c = g_cuts;
    const int level = SceneManager::current != nullptr ? GameLevel::Current() : -1;
    const auto now = static_cast<std::int64_t>(win32::timeGetTime());
    if (level == 1 && !c.clickQueued && !platform::headless::Frames(1).empty())
        c.clickQueued = ClickNewGameOnceTheMenuIsUp(now, &c.clickAt);
    if (level == 2 && !c.done) {
        c.done = true;
        CutTheSave(c);
        if (theTitle != nullptr) theTitle->quit = 1;
    }
}

// Tests and tools boot the game more than once in one process: a second
// boot of the demo shows the first boot's menu frame, with no message, and
// each boot leaves no title behind.
struct MenuBoot {
    std::uint32_t framesBefore = 0;  // the frame counter when the boot began
    bool seen = false;
    platform::FrameImage frame;
};
MenuBoot g_menuBoot;

void QuitOnTheMenu()
{
    MenuBoot& b = g_menuBoot;
    const std::vector<platform::headless::CapturedFrame> frames = platform::headless::Frames(1);
    if (!b.seen && processMenu.IsOpen() && RenderTickTask::FrameCount() >= b.framesBefore + 3 && !frames.empty()) {
        b.frame = frames.back().image;
        b.seen = true;
        if (theTitle != nullptr) theTitle->quit = 1;
    }
}

TEST(DemoPlay, ASaveCutAnywhereLoadsWholeOrLeavesTheGameAsItWas)
{
    demotest::DemoRootBoot boot("demosave");
    if (!boot.Ready()) GTEST_SKIP() << "no demo root at " << boot.Root();
    g_cuts = SaveCuts{};
    boot.EachPass(WatchTheSaveCuts);

    EXPECT_EQ(boot.Run(10000), 0);
    gameBackpack.Reset();

    ASSERT_TRUE(g_cuts.done) << "level 2 never started";
    const SaveCuts& c = g_cuts;
    ASSERT_NE(c.saved.find("demo2 "), std::string::npos) << c.saved;
    EXPECT_NE(c.saved.find("\"key\" 1 1"), std::string::npos) << c.saved;
    // No other cut of the save is a whole save, so none loads.
    EXPECT_TRUE(c.loaded.empty()) << "a cut of " << c.loaded.front() << " bytes loaded";
    EXPECT_TRUE(c.changed.empty()) << "a cut of " << c.changed.front() << " bytes of\n"
                                   << c.saved << "\nchanged\n"
                                   << c.before << "\ninto\n"
                                   << c.firstChange;
    EXPECT_TRUE(c.otherMessages.empty()) << "a cut of " << c.otherMessages.front() << " bytes";
    EXPECT_FALSE(c.badFormLoaded);
    EXPECT_FALSE(c.badFormChanged);
    EXPECT_TRUE(c.wholeLoaded);
    EXPECT_TRUE(c.carriesWhatWasSaved);
    // The current cell is not compared: the save holds the cell's bare name,
    // which the portal renderer looks for as a path from the root, and in
    // the demo the cells sit below the level's scene.
    EXPECT_EQ(WithoutCell(savetest::WithoutTextRemovals(c.reloaded)),
              WithoutCell(savetest::WithoutTextRemovals(c.saved)));
}

// The player's walk through level 2's stone room, scripted with queued
// keys from the start (-8, 2, 0), facing the doorway (+x): forward, then
// running, to the closed door (the script's doorway range, which would
// open it, put out of reach), which stops him; two presses of the jump
// key, the first held for several passes; then, put before the ladder
// facing it (-z), forward while looking up climbs it (the ladder is found
// ahead before the body reaches it, and from there the player does not
// move forward but up) until he is above its top, and he walks on onto
// the ledge; there the look is levelled and then lowered onto the ledge.
// The footsteps on the stone floor play on the simulated mixer.
struct WalkPlay {
    int step = 0;
    int passes = 0;
    std::vector<KrVector3> at;  // the player's position after each pass
    std::vector<int> jumpsAt;   // the passes a jump began in
    std::int32_t lastJump = 0;
    bool doorShut = false;  // the doorway's range was put out of reach
    platform::FrameImage door;
    platform::FrameImage climbed;
    std::vector<std::string> sounds;                                // the mixer's journal of the walk
    std::vector<int> leftStone, rightStone, leftMetal, rightMetal;  // the footsteps' voices
    bool done = false;
};
WalkPlay g_walk;

// The walk's timeline, in passes of level 2 from its third.
enum WalkPass {
    WalkStart = 0,
    RunFrom = 6,
    WalkStop = 14,
    DoorFrame = 20,
    FirstJump = 22,
    FirstJumpRelease = 28,
    SecondJump = 45,
    SecondJumpRelease = 47,
    ToTheLadder = 65,
    ClimbStop = 95,
    CentreRelease = 96,
    LookDownFrom = 102,
    LookDownTo = 124,
    ClimbFrame = 126,
    WalkEnd = 127,
};

void WatchTheWalk()
{
    WalkPlay& w = g_walk;
    const int level = SceneManager::current != nullptr ? GameLevel::Current() : -1;
    if (w.step == 0) {
        if (level != 1 || !processMenu.IsOpen() || RenderTickTask::FrameCount() < 3) return;
        processMenu.Close();
        GameEngine.Load_Level_By_Number(2, GEM::LoadNew);
        w.step = 1;
        return;
    }
    const std::vector<platform::headless::CapturedFrame> frames = platform::headless::Frames(1);
    if (level != 2 || theHero == nullptr || frames.empty() || w.done) return;
    if (++w.passes < 3) {
        w.lastJump = theHero->timeLastJumped;
        return;
    }
    const int n = w.passes - 3;
    if (n > 0) {
        w.at.push_back(theHero->position);
        if (theHero->timeLastJumped != w.lastJump) w.jumpsAt.push_back(n - 1);
        w.lastJump = theHero->timeLastJumped;
    }
    switch (n) {
    case WalkStart:
        w.doorShut = KeepTheDoorShut();
        platform::headless::ClearSoundJournal();
        Key(KeyForward, true);
        break;
    case RunFrom: Key(KeyRun, true); break;
    case WalkStop:
        Key(KeyForward, false);
        Key(KeyRun, false);
        w.sounds = platform::headless::SoundJournal();
        w.leftStone = VoicesOf("../media/sounds/footstep_left_stone.wav");
        w.rightStone = VoicesOf("../media/sounds/footstep_right_stone.wav");
        w.leftMetal = VoicesOf("../media/sounds/footstep_left_metal.wav");
        w.rightMetal = VoicesOf("../media/sounds/footstep_right_metal.wav");
        break;
    case DoorFrame: w.door = frames.back().image; break;
    case FirstJump:
    case SecondJump: Key(KeyJump, true); break;
    case FirstJumpRelease:
    case SecondJumpRelease: Key(KeyJump, false); break;
    case ToTheLadder: {
        KrVector3 before{-3.0f, 2.0f, 1.0f};
        KrRotation facing = KrRotation::identity();
        theHero->SetWhere(before, facing);
        Key(KeyForward, true);
        Key(KeyLookUp, true);
        break;
    }
    case ClimbStop:
        Key(KeyForward, false);
        Key(KeyLookUp, false);
        Key(KeyCentreView, true);
        break;
    case CentreRelease: Key(KeyCentreView, false); break;
    case LookDownFrom: Key(KeyLookDown, true); break;
    case LookDownTo: Key(KeyLookDown, false); break;
    case ClimbFrame: w.climbed = frames.back().image; break;
    case WalkEnd:
        w.done = true;
        if (theTitle != nullptr) theTitle->quit = 1;
        break;
    default: break;
    }
}

TEST(DemoPlay, ThePlayerWalksRunsJumpsAndClimbsInLevelTwo)
{
    demotest::DemoRootBoot boot("demowalk");
    if (!boot.Ready()) GTEST_SKIP() << "no demo root at " << boot.Root();
    // The footsteps play on the simulated mixer, which notes each start.
    boot.OfferSoundDevice();
    g_walk = WalkPlay{};
    boot.EachPass(WatchTheWalk);
    EXPECT_EQ(boot.Run(30000), 0);
    ASSERT_TRUE(g_walk.done) << "the walk ended after " << g_walk.passes << " passes of level 2";
    const std::vector<KrVector3>& at = g_walk.at;
    if (std::getenv("DEMOWALK_DUMP") != nullptr) {
        for (std::size_t i = 0; i < at.size(); ++i)
            std::printf("%zu %.5f %.5f %.5f\n", i, at[i].x, at[i].y, at[i].z);
        for (int j : g_walk.jumpsAt)
            std::printf("jump at %d\n", j);
        for (const std::string& line : g_walk.sounds)
            std::printf("%s\n", line.c_str());
        std::printf("stone plays %d %d\n", PlaysOf(g_walk.sounds, g_walk.leftStone),
                    PlaysOf(g_walk.sounds, g_walk.rightStone));
        std::printf("voices %zu %zu %zu %zu\n", g_walk.leftStone.size(), g_walk.rightStone.size(),
                    g_walk.leftMetal.size(), g_walk.rightMetal.size());
    }
    ASSERT_TRUE(g_walk.doorShut);
    ASSERT_EQ(at.size(), static_cast<std::size_t>(WalkEnd));
    // Forward from the start: the speed slider 4 a pass, the thrust the
    // slider x the walk speed (2) / 100, damped 0.2 on stone; running
    // from pass 6 at twice the top speed; the closed door (x = 0) stops
    // the body's radius (2) and a little before it, and there it stays.
    const float walked[] = {-7.92f, -7.744f, -7.4688f, -7.09376f, -6.61875f, -6.04375f};
    for (std::size_t i = 0; i < std::size(walked); ++i)
        EXPECT_NEAR(at[i].x, walked[i], 1e-4f) << "pass " << i;
    EXPECT_GT(at[RunFrom].x - at[RunFrom - 1].x, 1.2f) << "running";
    for (int i = RunFrom + 4; i < FirstJump; ++i) {
        EXPECT_NEAR(at[static_cast<std::size_t>(i)].x, -2.07f, 1e-4f) << "at the door, pass " << i;
        EXPECT_FLOAT_EQ(at[static_cast<std::size_t>(i)].y, 2.0f) << "on the floor, pass " << i;
        EXPECT_NEAR(at[static_cast<std::size_t>(i)].z, 0.0f, 1e-4f);
    }
    // One jump per press: the first press, held six passes, jumps once
    // (up by the walk jump less a pass of gravity, 1.8) and comes down; the
    // second press jumps again.
    EXPECT_EQ(g_walk.jumpsAt, (std::vector<int>{FirstJump, SecondJump}));
    EXPECT_FLOAT_EQ(at[FirstJump].y, 3.8f);
    EXPECT_LT(at[FirstJumpRelease + 4].y, 2.5f) << "back down";
    // Before the ladder, facing it: forward until the ladder is found ahead,
    // then looking up climbs; at the ladder the player does not fall; above
    // its top he walks on onto the ledge (whose top is 1 above the floor,
    // its front at z -4.5), where he stands.
    EXPECT_FLOAT_EQ(at[ToTheLadder].z, 0.92f);
    EXPECT_FLOAT_EQ(at[ToTheLadder + 4].y, 2.0f);
    EXPECT_GT(at[ToTheLadder + 8].y, 2.2f) << "climbing at the ladder";
    EXPECT_GT(at[ToTheLadder + 8].z, -4.25f + 2.0f) << "in front of the ladder";
    EXPECT_NEAR(at[ClimbStop - 1].y, 3.0f, 0.05f) << "standing on the ledge";
    EXPECT_LT(at[ClimbStop - 1].z, -4.5f) << "on the ledge, behind its front";
    EXPECT_FLOAT_EQ(at[WalkEnd - 1].y, at[ClimbStop - 1].y) << "still on the ledge";
    // The steps on the stone floor, left then right; none on metal.
    ASSERT_EQ(g_walk.leftStone.size(), 1u);
    ASSERT_EQ(g_walk.rightStone.size(), 1u);
    EXPECT_EQ(PlaysOf(g_walk.sounds, g_walk.leftStone), 1);
    EXPECT_EQ(PlaysOf(g_walk.sounds, g_walk.rightStone), 1);
    EXPECT_EQ(PlaysOf(g_walk.sounds, g_walk.leftMetal) + PlaysOf(g_walk.sounds, g_walk.rightMetal), 0);
    ASSERT_EQ(VxFwBegin(), VX_OK);
    ExpectGolden(g_walk.door, "level2-walk-door");
    ExpectGolden(g_walk.climbed, "level2-walk-ladder");
    VxFwEnd();
}

TEST(DemoPlay, ASecondBootInTheSameProcessOpensTheSameMenu)
{
    demotest::DemoRootBoot boot("demotwice");
    if (!boot.Ready()) GTEST_SKIP() << "no demo root at " << boot.Root();
    boot.EachPass(QuitOnTheMenu);
    std::vector<platform::FrameImage> menus;
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE("boot " + std::to_string(round));
        ASSERT_TRUE(platform::SetCurrentDirectory(boot.Root().string()));
        g_menuBoot = MenuBoot{};
        g_menuBoot.framesBefore = RenderTickTask::FrameCount();
        EXPECT_EQ(boot.Run(10000), 0);
        const std::vector<platform::headless::LoggedMessageBox> boxes = platform::headless::MessageBoxes();
        EXPECT_TRUE(boxes.empty()) << boxes.front().text;
        EXPECT_EQ(theTitle, nullptr);
        ASSERT_TRUE(g_menuBoot.seen) << "the menu never opened";
        menus.push_back(g_menuBoot.frame);
    }
    EXPECT_EQ(menus[1].width, menus[0].width);
    EXPECT_EQ(menus[1].height, menus[0].height);
    EXPECT_TRUE(menus[1].pixels == menus[0].pixels);
}

// The doorway's text power-up: the player put in the stone room's middle,
// out of its ring, sees no text; put before the doorway, within it, sees
// the red line "Through the doorway: the metal room." (frame
// level2-doorway-text); put back, the line is gone again.
struct DoorwayText {
    bool clickQueued = false;
    std::int64_t clickAt = 0;
    int step = 0;
    bool done = false;
    int powerUps = -1;
    std::string text;
    bool shown[3] = {true, false, true};
    int redPixels[3] = {-1, -1, -1};
    platform::FrameImage frame;
};
DoorwayText g_doorway;

int RedPixels(const platform::FrameImage& image)
{
    int red = 0;
    for (std::uint32_t c : image.pixels)
        if (((c >> 16) & 0xFF) >= 0x60 && ((c >> 8) & 0xFF) < 0x30 && (c & 0xFF) < 0x30) ++red;
    return red;
}

void WatchTheDoorwayText()
{
    DoorwayText& d = g_doorway;
    const int level = SceneManager::current != nullptr ? GameLevel::Current() : -1;
    const std::vector<platform::headless::CapturedFrame> frames = platform::headless::Frames(1);
    const auto now = static_cast<std::int64_t>(win32::timeGetTime());
    if (level == 1 && !d.clickQueued && !frames.empty()) d.clickQueued = ClickNewGameOnceTheMenuIsUp(now, &d.clickAt);
    if (level != 2 || d.done || theHero == nullptr || frames.empty()) return;
    const PowerUpMap* map = WorldLevel::Current() != nullptr ? WorldLevel::Current()->PowerUps() : nullptr;
    const powerup* up = map != nullptr && map->Count() > 0 ? map->At(0) : nullptr;
    // Each place is taken for one pass; the next pass looks at its frame.
    if (d.step > 0) {
        const int seen = d.step - 1;
        d.shown[seen] = up != nullptr && up->textObject != nullptr && up->textObject->IsVisible();
        d.redPixels[seen] = RedPixels(frames.back().image);
        if (seen == 1) d.frame = frames.back().image;
    } else {
        d.powerUps = map != nullptr ? map->Count() : -1;
        if (up != nullptr && up->textObject != nullptr) d.text = up->textObject->GetText();
    }
    if (d.step == 3) {
        d.done = true;
        if (theTitle != nullptr) theTitle->quit = 1;
        return;
    }
    const KrVector3 places[3] = {{-8.0f, 2.0f, 0.0f}, {-4.5f, 2.0f, 0.0f}, {-8.0f, 2.0f, 0.0f}};
    KrVector3 at = places[d.step];
    KrRotation facing = theHero->orientation;
    theHero->SetWhere(at, facing);
    ++d.step;
}

TEST(DemoPlay, TheDoorwaysTextShowsOnlyBeforeTheDoorwayInLevelTwo)
{
    demotest::DemoRootBoot boot("demodoorwaytext");
    if (!boot.Ready()) GTEST_SKIP() << "no demo root at " << boot.Root();
    g_doorway = DoorwayText{};
    boot.EachPass(WatchTheDoorwayText);
    EXPECT_EQ(boot.Run(10000), 0);
    ASSERT_TRUE(g_doorway.done) << "level 2 never drew a frame";
    EXPECT_EQ(g_doorway.powerUps, 1);
    EXPECT_EQ(g_doorway.text, "Through the doorway: the metal room.");
    EXPECT_FALSE(g_doorway.shown[0]);
    EXPECT_TRUE(g_doorway.shown[1]);
    EXPECT_FALSE(g_doorway.shown[2]);
    EXPECT_EQ(g_doorway.redPixels[0], 0);
    EXPECT_GT(g_doorway.redPixels[1], 100);
    EXPECT_EQ(g_doorway.redPixels[2], 0);
    ASSERT_EQ(VxFwBegin(), VX_OK);
    ExpectGolden(g_doorway.frame, "level2-doorway-text");
    VxFwEnd();
}

// The gem's sparkle file made into a system in level 2 and moved before the
// player's eyes at the start: its particles rise from that point and fade pass by
// pass, each triangle following its particle.
struct SparkleSight {
    bool clickQueued = false;
    std::int64_t clickAt = 0;
    int passes = 0;
    bool loaded = false;
    bool done = false;
    QVParticleSystem* system = nullptr;
    const QVParticle* watched = nullptr;
    KrVector3 origin{0.0f, 0.0f, 0.0f};
    KrVector3 watchedAt{0.0f, 0.0f, 0.0f};
    std::vector<float> heights;
    std::vector<int> opacities;
    int liveAtEnd = 0;
    platform::FrameImage before, after;
};
SparkleSight g_sparkle;

constexpr int SparklePasses = 8;
// Left, top, right and bottom of the part of the view the motes take.
constexpr int SparkleBox[4] = {290, 240, 350, 320};

void WatchTheSparkle()
{
    SparkleSight& s = g_sparkle;
    const int level = SceneManager::current != nullptr ? GameLevel::Current() : -1;
    const std::vector<platform::headless::CapturedFrame> frames = platform::headless::Frames(1);
    const auto now = static_cast<std::int64_t>(win32::timeGetTime());
    if (level == 1 && !s.clickQueued && !frames.empty()) s.clickQueued = ClickNewGameOnceTheMenuIsUp(now, &s.clickAt);
    if (level != 2 || s.done || theHero == nullptr || frames.empty()) return;
    if (s.system == nullptr) {
        s.system = QVParticleSystemManager::CreateSystem(77);
        if (s.system == nullptr) {
            s.done = true;
            return;
        }
        s.loaded = QVParticleSystemManager::LoadSystem(s.system, "sparkle.pef");
        s.before = frames.back().image;
        // Four units ahead of the eye, a little below the middle of the view.
        KrVector3 eye, view;
        theHero->GetCamera(eye, view);
        eye.y += FollowCam::EyeHeight;
        s.origin = KrVector3(eye.x + 4.0f * view.x, eye.y + 4.0f * view.y - 0.5f, eye.z + 4.0f * view.z);
        QVParticleSystemManager::MoveSystem(s.system, s.origin.x, s.origin.y, s.origin.z);
        return;
    }
    const QVParticleEmitter& e = s.system->GetEmitter();
    if (s.watched == nullptr) {
        // The oldest of the first births.
        for (const QVParticle* p = e.liveList; p != nullptr; p = p->next)
            s.watched = p;
    }
    if (s.watched != nullptr) {
        s.watchedAt = KrVector3(s.watched->actor->t.t.mat.m[3][0], s.watched->actor->t.t.mat.m[3][1],
                                s.watched->actor->t.t.mat.m[3][2]);
        s.heights.push_back(s.watched->position.y);
        s.opacities.push_back(s.watched->opacity);
    }
    s.after = frames.back().image;
    if (++s.passes == SparklePasses) {
        s.liveAtEnd = e.liveCount;
        s.done = true;
        if (theTitle != nullptr) theTitle->quit = 1;
    }
}

TEST(DemoPlay, TheSparkleRisesAndFadesBeforeThePlayerInLevelTwo)
{
    demotest::DemoRootBoot boot("demosparkle");
    if (!boot.Ready()) GTEST_SKIP() << "no demo root at " << boot.Root();
    g_sparkle = SparkleSight{};
    boot.EachPass(WatchTheSparkle);
    EXPECT_EQ(boot.Run(10000), 0);
    ASSERT_TRUE(g_sparkle.done) << "level 2 never drew a frame";
    ASSERT_NE(g_sparkle.system, nullptr);
    EXPECT_TRUE(g_sparkle.loaded);
    // Two or three births a pass, each living 30 to 44 passes.
    EXPECT_GE(g_sparkle.liveAtEnd, 2 * SparklePasses);
    EXPECT_LE(g_sparkle.liveAtEnd, 3 * SparklePasses);
    const std::vector<float>& y = g_sparkle.heights;
    const std::vector<int>& opacity = g_sparkle.opacities;
    ASSERT_EQ(y.size(), static_cast<std::size_t>(SparklePasses));
    EXPECT_EQ(y[0], g_sparkle.origin.y);
    for (std::size_t i = 1; i < y.size(); ++i) {
        EXPECT_GT(y[i], y[i - 1]) << "pass " << i;
        EXPECT_LT(opacity[i], opacity[i - 1]) << "pass " << i;
    }
    // Each particle's triangle stands where the particle is.
    EXPECT_EQ(g_sparkle.watchedAt.y, y.back());
    // The motes show over the wall ahead, just below the crosshair: they
    // are added to it, so every pixel they touch turns brighter. (Elsewhere
    // only a few pixels of the wall's dither differ.)
    const platform::FrameImage& before = g_sparkle.before;
    const platform::FrameImage& after = g_sparkle.after;
    ASSERT_EQ(after.pixels.size(), before.pixels.size());
    auto brightness = [](std::uint32_t c) { return (c >> 16 & 255) + (c >> 8 & 255) + (c & 255); };
    int brighter = 0, darker = 0;
    for (int y = SparkleBox[1]; y <= SparkleBox[3]; ++y)
        for (int x = SparkleBox[0]; x <= SparkleBox[2]; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * after.width + x;
            if (brightness(after.pixels[i]) > brightness(before.pixels[i]) + 24) ++brighter;
            if (brightness(after.pixels[i]) < brightness(before.pixels[i])) ++darker;
        }
    EXPECT_GE(brighter, 100);
    EXPECT_EQ(darker, 0);
    ASSERT_EQ(VxFwBegin(), VX_OK);
    ExpectGolden(after, "level2-sparkle-rising");
    VxFwEnd();
}

// ---- the dog ----
//
// Level 2's dog, seen in the metal room: the player put in cell_b (the
// closed door hides that room from the stone room) 7 from the dog's
// corner, facing it (-x) and looking down on it, and the frame of the
// next pass compared with level2-dog.
constexpr float DogBodyY = 1.2f;  // the middle of its body, over the floor
struct DogSight {
    bool clickQueued = false;
    std::int64_t clickAt = 0;
    bool placed = false;
    bool done = false;
    int dogs = -1;
    std::string cell;
    KrVector3 dogAt{0.0f, 0.0f, 0.0f};
    platform::FrameImage frame;
};
DogSight g_dogSight;

void WatchTheDog()
{
    DogSight& d = g_dogSight;
    const int level = SceneManager::current != nullptr ? GameLevel::Current() : -1;
    const std::vector<platform::headless::CapturedFrame> frames = platform::headless::Frames(1);
    const auto now = static_cast<std::int64_t>(win32::timeGetTime());
    if (level == 1 && !d.clickQueued && !frames.empty()) d.clickQueued = ClickNewGameOnceTheMenuIsUp(now, &d.clickAt);
    if (level != 2 || d.done || theHero == nullptr || frames.empty()) return;
    if (d.placed) {
        d.frame = frames.back().image;
        const char* cell = QVPortalRenderer::GetCurrentCellName();
        d.cell = cell != nullptr ? cell : "";
        d.done = true;
        if (theTitle != nullptr) theTitle->quit = 1;
        return;
    }
    d.dogs = levelCreatureManager != nullptr ? levelCreatureManager->count[CreatureManager::DogList] : -1;
    if (d.dogs == 1) d.dogAt = levelCreatureManager->creatures[CreatureManager::DogList].GetHead()->GetItem()->position;
    KrVector3 at{11.0f, 2.0f, 6.0f};
    KrRotation facingMinusX(0.0f, 0.7071068f, 0.0f, 0.7071068f);
    theHero->SetWhere(at, facingMinusX);
    // The look lowered from the eyes onto the dog's body, 7 ahead.
    theHero->ActualUpLooking = std::atan2(DogBodyY - at.y - FollowCam::EyeHeight, at.x - d.dogAt.x);
    QVPortalRenderer::SetCurrentCell("cell_b");
    d.placed = true;
}

TEST(DemoPlay, LevelTwosDogIsSeenInTheMetalRoom)
{
    demotest::DemoRootBoot boot("demodog");
    if (!boot.Ready()) GTEST_SKIP() << "no demo root at " << boot.Root();
    g_dogSight = DogSight{};
    boot.EachPass(WatchTheDog);
    EXPECT_EQ(boot.Run(10000), 0);
    EXPECT_TRUE(platform::headless::MessageBoxes().empty()) << platform::headless::MessageBoxes().front().text;
    ASSERT_TRUE(g_dogSight.done) << "level 2 never drew a frame";
    EXPECT_EQ(g_dogSight.dogs, 1);
    EXPECT_EQ(g_dogSight.cell, "cell_b");
    // Near its corner of the path, (4, 6), in the metal room.
    EXPECT_NEAR(g_dogSight.dogAt.x, 4.0f, 1.0f);
    EXPECT_NEAR(g_dogSight.dogAt.z, 6.0f, 1.0f);
    ASSERT_EQ(VxFwBegin(), VX_OK);
    ExpectGolden(g_dogSight.frame, "level2-dog");
    VxFwEnd();
}

// ---- The door ----
// Walking to the doorway slides it open, walking away closes it.

// Level 2's script opens the door on ENTERRANGE doorway 2.5 and closes it on
// EXITRANGE doorway 8.5; its LOADING trap places the coordinate in the
// doorway, in cell_a.
struct DoorPlay {
    int step = 0;
    int passes = 0;
    std::vector<float> x;         // the player's x, each pass from the first step
    std::vector<int> doorFrames;  // the slide's frame, each pass
    int movedAt = -1;             // the walk's pass when the slide first moved
    int openAt = -1;              // the pass when the slide reached its end
    int closedAt = -1;            // the pass when it was back at its first frame
    std::string cellInside;       // the current cell once through the doorway
    bool doorway = false;         // the script placed its coordinate
    KrVector3 doorwayAt{0.0f, 0.0f, 0.0f};
    std::vector<std::string> sounds;
    std::vector<int> doorVoices;
    platform::FrameImage open;
    bool done = false;
};
DoorPlay g_door;

constexpr float DoorwayX = 0.0f, DoorwayY = 2.0f, DoorwayZ = 0.0f;
constexpr int DoorLastFrame = 15;
// The walk's timeline, in passes from the first step: up to the doorway's
// range, just before the door, a stop there while the door slides, then on
// through the doorway into the metal room, where the door closes behind.
constexpr int DoorStopWalking = 11, DoorWalkOn = 28, DoorInside = 46, DoorEnd = 70;

void WatchTheDoor()
{
    DoorPlay& d = g_door;
    const int level = SceneManager::current != nullptr ? GameLevel::Current() : -1;
    if (d.step == 0) {
        if (level != 1 || !processMenu.IsOpen() || RenderTickTask::FrameCount() < 3) return;
        processMenu.Close();
        GameEngine.Load_Level_By_Number(2, GEM::LoadNew);
        d.step = 1;
        return;
    }
    const std::vector<platform::headless::CapturedFrame> frames = platform::headless::Frames(1);
    QV3DAnimAction* slide = DoorSlide();
    if (level != 2 || theHero == nullptr || slide == nullptr || frames.empty() || d.done) return;
    ++d.passes;
    if (d.step == 1) {
        if (d.passes < 3) return;
        if (const QVGameObject* coord = GameObjs.FindGameObject("doorway", enOBJ_COORD)) {
            d.doorway = true;
            d.doorwayAt = KrVector3{coord->X, coord->Y, coord->Z};
        }
        platform::headless::ClearSoundJournal();
        Key(KeyForward, true);
        d.step = 2;
        d.passes = 0;
        return;
    }
    const int n = d.passes;
    d.x.push_back(theHero->position.x);
    d.doorFrames.push_back(slide->currentFrame);
    if (d.movedAt < 0 && slide->currentFrame > 0) d.movedAt = n;
    if (d.openAt < 0 && slide->currentFrame == DoorLastFrame) {
        d.openAt = n;
        // The frame the last pass drew, the door at the end of its slide.
        d.open = frames.back().image;
    }
    if (d.openAt > 0 && d.closedAt < 0 && slide->currentFrame == 0) d.closedAt = n;
    switch (n) {
    case DoorStopWalking: Key(KeyForward, false); break;
    case DoorWalkOn: Key(KeyForward, true); break;
    case DoorInside: {
        Key(KeyForward, false);
        const char* cell = QVPortalRenderer::GetCurrentCellName();
        d.cellInside = cell != nullptr ? cell : "<none>";
        break;
    }
    case DoorEnd:
        d.sounds = platform::headless::SoundJournal();
        d.doorVoices = VoicesOf("../media/sounds/door.wav");
        d.done = true;
        if (theTitle != nullptr) theTitle->quit = 1;
        break;
    default: break;
    }
}

TEST(DemoPlay, WalkingToTheDoorwaySlidesTheDoorOpenAndWalkingAwayClosesIt)
{
    demotest::DemoRootBoot boot("demodoor");
    if (!boot.Ready()) GTEST_SKIP() << "no demo root at " << boot.Root();
    boot.OfferSoundDevice();
    g_door = DoorPlay{};
    boot.EachPass(WatchTheDoor);
    EXPECT_EQ(boot.Run(30000), 0);
    ASSERT_TRUE(g_door.done) << "the door was watched for " << g_door.passes << " passes";
    ASSERT_TRUE(g_door.doorway) << "the script made no doorway coordinate";
    EXPECT_EQ(g_door.doorwayAt, (KrVector3{DoorwayX, DoorwayY, DoorwayZ}));
    if (std::getenv("DEMODOOR_DUMP") != nullptr) {
        for (std::size_t i = 0; i < g_door.x.size(); ++i)
            std::printf("%zu x %.5f frame %d\n", i + 1, g_door.x[i], g_door.doorFrames[i]);
        std::printf("moved at %d open at %d closed at %d inside %s\n", g_door.movedAt, g_door.openAt, g_door.closedAt,
                    g_door.cellInside.c_str());
        for (const std::string& line : g_door.sounds)
            if (line.rfind("play", 0) == 0) std::printf("%s\n", line.c_str());
    }
    // Into the range (2.5 of the doorway) the door starts; it slides to its
    // end while the player waits, in range; through the doorway the metal
    // room is current, and out of range (8.5) the door slides back shut.
    // The range's edge: the fast length estimate of the way to the doorway
    // (0.9375 |x| here) is 2.5 at x -2.67, just before the door. The
    // eleventh step crosses it.
    EXPECT_LT(g_door.x[DoorStopWalking - 2], -2.5f / 0.9375f);
    EXPECT_GT(g_door.x[DoorStopWalking - 1], -2.5f / 0.9375f);
    EXPECT_EQ(g_door.movedAt, DoorStopWalking + 1);
    EXPECT_EQ(g_door.openAt, DoorStopWalking + 1 + (DoorLastFrame - 1));
    for (int i = 0; i < DoorStopWalking; ++i)
        EXPECT_EQ(g_door.doorFrames[static_cast<std::size_t>(i)], 0) << "pass " << i + 1;
    // Stopped in the range while the door slides, against the door: its
    // panel (0.05 thick on each side) a radius and the resolution's margin
    // ahead.
    EXPECT_NEAR(g_door.x[static_cast<std::size_t>(g_door.openAt - 1)], -2.07f, 1e-3f);
    // Out of range (8.5) from the pass the player passes x 8.5 / 0.9375, the
    // forty-third; the door slides back from its end, one frame a pass.
    EXPECT_LT(g_door.x[41], 8.5f / 0.9375f);
    EXPECT_GT(g_door.x[42], 8.5f / 0.9375f);
    EXPECT_EQ(g_door.closedAt, 58);
    EXPECT_EQ(g_door.cellInside, "cell_b");
    ASSERT_EQ(g_door.doorVoices.size(), 1u);
    EXPECT_EQ(PlaysOf(g_door.sounds, g_door.doorVoices), 2) << "the door's sound, once each way";
    ASSERT_EQ(VxFwBegin(), VX_OK);
    ExpectGolden(g_door.open, "level2-door-open");
    VxFwEnd();
}

// The door's commands from a script, one OTHER trap each, on level 2's
// real door: what each leaves of its slide.
constexpr const char* DoorCommands = R"(WHEN OTHER status 0 BEGIN
  ISANIMPLAYING door slide
END
WHEN OTHER statusopen 0 BEGIN
  ISANIMPLAYING door open
END
WHEN OTHER statusgate 0 BEGIN
  TEMPDEFINE ANIMSTATUS 5
  ISANIMPLAYING gate slide
END
WHEN OTHER play 0 BEGIN
  PLAYANIMATION PLAY door slide
END
WHEN OTHER pingpongonce 0 BEGIN
  PLAYANIMATION PINGPONGONCE door slide
END
WHEN OTHER loop 0 BEGIN
  PLAYANIMATION LOOP door slide
END
WHEN OTHER stop 0 BEGIN
  STOPANIMATION door slide
END
WHEN OTHER jump 0 BEGIN
  JUMPTOFRAME door slide 8.9
END
WHEN OTHER jumpback 0 BEGIN
  JUMPTOFRAME door slide 3
END
WHEN OTHER pause 0 BEGIN
  PAUSEONFRAME door slide 12
END
WHEN OTHER hide 0 BEGIN
  SHOWANIMATION door slide 0
END
WHEN OTHER show 0 BEGIN
  SHOWANIMATION door slide 0.5
END
WHEN OTHER inmetal 0 BEGIN
  JUMPTOCOORD inmetal
END
WHEN OTHER nocell 0 BEGIN
  JUMPTOCOORD nocell
END
)";

struct DoorCommandPlay {
    int step = 0;
    int passes = 0;
    std::vector<std::string> seen;  // "<what> frame <f> stopped <0|1>" and "status <n>"
    bool done = false;
};
DoorCommandPlay g_doorCommands;

float AnimStatus()
{
    const GEM::Variable* status = GameEngine.GetVariable(GEM::Grammar::Letters("ANIMSTATUS"));
    return status != nullptr ? status->Float : -12345.0f;
}

void NoteTheSlide(const char* what)
{
    const QV3DAnimAction* slide = DoorSlide();
    int hidden = 0, collidable = 0;
    for (const QV3DAnimPoly* node : slide->nodes)
        if (node != nullptr) {
            hidden += node->hidden != 0;
            collidable += node->collidable != 0;
        }
    g_doorCommands.seen.push_back(std::string(what) + " frame " + std::to_string(slide->currentFrame) + " stopped " +
                                  std::to_string(slide->stopped ? 1 : 0) + " hidden " + std::to_string(hidden) +
                                  " collidable " + std::to_string(collidable));
}

void NoteTheStatus(const char* trap)
{
    GameEngine.Other(trap, 0.0f);
    char line[64];
    std::snprintf(line, sizeof line, "%s %g", trap, static_cast<double>(AnimStatus()));
    g_doorCommands.seen.push_back(line);
}

void NoteThePlayer(const char* what)
{
    const char* cell = QVPortalRenderer::GetCurrentCellName();
    char line[128];
    std::snprintf(line, sizeof line, "%s at %g %g %g in %s", what, static_cast<double>(theHero->position.x),
                  static_cast<double>(theHero->position.y), static_cast<double>(theHero->position.z),
                  cell != nullptr ? cell : "<none>");
    g_doorCommands.seen.push_back(line);
}

void CommandTheDoor()
{
    DoorCommandPlay& d = g_doorCommands;
    const int level = SceneManager::current != nullptr ? GameLevel::Current() : -1;
    if (d.step == 0) {
        if (level != 1 || !processMenu.IsOpen() || RenderTickTask::FrameCount() < 3) return;
        processMenu.Close();
        GameEngine.Load_Level_By_Number(2, GEM::LoadNew);
        d.step = 1;
        return;
    }
    if (level != 2 || theHero == nullptr || DoorSlide() == nullptr || d.done) return;
    ++d.passes;
    switch (d.passes) {
    case 3: {
        EXPECT_TRUE(AddScriptEntries(DoorCommands));
        NoteTheStatus("status");
        NoteTheStatus("statusopen");
        NoteTheStatus("statusgate");
        GameEngine.Other("play", 0.0f);
        GameEngine.Other("pingpongonce", 0.0f);
        break;
    }
    case 6:
        NoteTheSlide("play");
        GameEngine.Other("loop", 0.0f);
        break;
    case 10:
        NoteTheSlide("loop");
        NoteTheStatus("status");
        GameEngine.Other("stop", 0.0f);
        NoteTheSlide("stop");
        break;
    case 11:
        GameEngine.Other("jump", 0.0f);
        NoteTheSlide("jump");
        GameEngine.Other("jumpback", 0.0f);
        NoteTheSlide("jumpback");
        // LOOP starts the slide afresh, without a pause frame: the pause
        // frame comes after it.
        GameEngine.Other("loop", 0.0f);
        GameEngine.Other("pause", 0.0f);
        break;
    case 20:
        NoteTheSlide("pause");
        GameEngine.Other("hide", 0.0f);
        NoteTheSlide("hide");
        GameEngine.Other("show", 0.0f);
        NoteTheSlide("show");
        // JUMPTOCOORD: a coordinate with a cell makes it current, one
        // without leaves the current cell.
        GameObjs.CreateCoord(8.0f, 2.0f, 1.0f, "inmetal", "cell_b");
        GameObjs.CreateCoord(-6.0f, 2.0f, 1.0f, "nocell", nullptr);
        GameEngine.Other("inmetal", 0.0f);
        NoteThePlayer("inmetal");
        GameEngine.Other("nocell", 0.0f);
        NoteThePlayer("nocell");
        d.done = true;
        if (theTitle != nullptr) theTitle->quit = 1;
        break;
    default: break;
    }
}

TEST(DemoPlay, TheScriptsDoorAndPlayerCommandsActOnLevelTwo)
{
    demotest::DemoRootBoot boot("demodoorcmds");
    if (!boot.Ready()) GTEST_SKIP() << "no demo root at " << boot.Root();
    g_doorCommands = DoorCommandPlay{};
    boot.EachPass(CommandTheDoor);
    EXPECT_EQ(boot.Run(20000), 0);
    ASSERT_TRUE(g_doorCommands.done) << "the door was commanded for " << g_doorCommands.passes << " passes";
    const std::vector<std::string> want = {
        "status 0",
        "statusopen -1",
        "statusgate 5",
        "play frame 0 stopped 1 hidden 0 collidable 1",
        "loop frame 4 stopped 0 hidden 0 collidable 1",
        "status 1",
        "stop frame 0 stopped 1 hidden 0 collidable 1",
        "jump frame 8 stopped 1 hidden 0 collidable 1",
        "jumpback frame 8 stopped 1 hidden 0 collidable 1",
        "pause frame 12 stopped 1 hidden 0 collidable 1",
        "hide frame 12 stopped 1 hidden 1 collidable 0",
        "show frame 12 stopped 1 hidden 0 collidable 1",
        "inmetal at 8 2 1 in cell_b",
        "nocell at -6 2 1 in cell_b",
    };
    EXPECT_EQ(g_doorCommands.seen, want);
}

// ---- end of the door ----

// The key in level 2. Its LOADING trap makes the doorway and sparkle
// coordinates and places the key in the stone room and the gem in the
// metal one, once per game (the global PLACED). From across the room a
// click on the key only says that it is out of reach; from near it the
// key is taken with the pick-up sound and a line; and used from the
// backpack (a right click on the floor, the key, "use") it fits no lock.
struct KeyPlay {
    int step = 0;
    int passes = 0;
    int at = 0;  // the pass the current step began
    // What LOADING made.
    bool doorway = false, sparkle = false;
    KrVector3 doorwayAt{0, 0, 0}, sparkleAt{0, 0, 0}, keyAt{0, 0, 0}, gemAt{0, 0, 0};
    int keys = -1, gems = -1;
    float placed = -1.0f;
    int keysAfterReturn = -1;
    // What each click left.
    std::string farSaid, nearSaid, useSaid;
    // The level's hint as the key is used: once, though the level was
    // returned to (its LOADING ran again) within the hint's delay.
    int hintsShown = -1;
    bool carriedAfterFar = true, carriedAfterNear = false;
    int keysAfterNear = -1;
    std::vector<int> pickupVoices;
    std::vector<std::string> sounds;
    platform::FrameImage far, near, taken, used;
    std::string failure;
    bool done = false;
};
KeyPlay g_key;

// The player on the stone floor at (x, z), facing -x (towards the key from
// the doorway's side, clear of the lift and the ledge) and looking down
// onto the point (lookX, y) of that line.
void StandAndLook(float x, float z, float y, float lookX)
{
    KrVector3 where{x, 2.0f, z};
    // A quarter turn about y: from facing -z to facing -x.
    KrRotation facing(0.0f, 0.70710678f, 0.0f, 0.70710678f);
    theHero->SetWhere(where, facing);
    theHero->ActualUpLooking = std::atan2(y - (2.0f + FollowCam::EyeHeight), x - lookX);
}

void FinishKeyPlay(const std::string& failure = {})
{
    g_key.failure = failure;
    g_key.done = true;
    if (theTitle != nullptr) theTitle->quit = 1;
}

void WatchTheKey()
{
    KeyPlay& k = g_key;
    const int level = SceneManager::current != nullptr ? GameLevel::Current() : -1;
    if (k.done) return;
    if (k.step == 0) {
        if (level != 1 || !processMenu.IsOpen() || RenderTickTask::FrameCount() < 3) return;
        processMenu.Close();
        GameEngine.Load_Level_By_Number(2, GEM::LoadNew);
        k.step = 1;
        return;
    }
    const std::vector<platform::headless::CapturedFrame> frames = platform::headless::Frames(1);
    if (level != 2 || theHero == nullptr || frames.empty()) return;
    const int n = ++k.passes - k.at;
    const auto next = [&k] {
        ++k.step;
        k.at = k.passes;
    };
    switch (k.step) {
    case 1:  // what LOADING made
        if (n < 3) return;
        k.doorway = ObjectsNamed("doorway", enOBJ_COORD, &k.doorwayAt) == 1;
        k.sparkle = ObjectsNamed("sparkle", enOBJ_COORD, &k.sparkleAt) == 1;
        k.keys = ObjectsNamed("key", enOBJ_OBJECT, &k.keyAt);
        k.gems = ObjectsNamed("gem", enOBJ_OBJECT, &k.gemAt);
        if (const GEM::Variable* v = GameEngine.GetVariable(GEM::Grammar::Letters("PLACED")); v != nullptr)
            k.placed = v->Float;
        // A return to the level from a script keeps PLACED: nothing is
        // placed again.
        GameEngine.Load_Level_By_Number(2, GEM::LoadContinue);
        k.keysAfterReturn = ObjectsNamed("key", enOBJ_OBJECT, nullptr);
        next();
        return;
    case 2:  // across the room
        if (n == 3) StandAndLook(k.keyAt.x + 10.0f, k.keyAt.z, k.keyAt.y, k.keyAt.x);
        if (n == 10) Click(0);
        if (n == 20) {
            k.far = frames.back().image;
            k.farSaid = ShownLast();
            k.carriedAfterFar = gameBackpack.HasItem("key");
            platform::headless::ClearSoundJournal();
            next();
        }
        return;
    case 3:  // near it
        if (n == 3) StandAndLook(k.keyAt.x + 3.0f, k.keyAt.z, k.keyAt.y, k.keyAt.x);
        if (n == 8) k.near = frames.back().image;
        if (n == 10) Click(0);
        if (n == 20) {
            k.nearSaid = ShownLast();
            k.carriedAfterNear = gameBackpack.HasItem("key");
            k.keysAfterNear = ObjectsNamed("key", enOBJ_OBJECT, nullptr);
            k.sounds = platform::headless::SoundJournal();
            k.pickupVoices = VoicesOf("../media/sounds/pickup.wav");
            k.taken = frames.back().image;
            next();
        }
        return;
    case 4:  // the key used on the floor
        if (n == 3) StandAndLook(k.keyAt.x + 3.0f, k.keyAt.z, 0.0f, k.keyAt.x - 3.0f);
        if (n == 6) Click(1);
        if (n == 16 && !ChooseOption('a'))
            return FinishKeyPlay(theHero->RightClickRorivire != nullptr ? "no key in the item panel" : "no item panel");
        if (n == 24 && !ChooseOption('A')) return FinishKeyPlay("no use in the item panel");
        if (n == 34) {
            k.useSaid = ShownLast();
            k.hintsShown = TextsShown("Find the key and the gem.");
            k.used = frames.back().image;
            FinishKeyPlay();
        }
        return;
    default: return;
    }
}

TEST(DemoPlay, TheKeyIsOutOfReachFromAfarTakenNearAndFitsNoLockInLevelTwo)
{
    demotest::DemoRootBoot boot("demokey");
    if (!boot.Ready()) GTEST_SKIP() << "no demo root at " << boot.Root();
    boot.OfferSoundDevice();
    g_key = KeyPlay{};
    boot.EachPass(WatchTheKey);
    EXPECT_EQ(boot.Run(60000), 0);
    ASSERT_TRUE(g_key.done) << "stopped at step " << g_key.step;
    EXPECT_EQ(g_key.failure, "");
    const KeyPlay& k = g_key;
    EXPECT_TRUE(k.doorway);
    EXPECT_TRUE(k.sparkle);
    EXPECT_FLOAT_EQ(k.doorwayAt.x, 0.0f);
    EXPECT_FLOAT_EQ(k.doorwayAt.y, 2.0f);
    EXPECT_FLOAT_EQ(k.doorwayAt.z, 0.0f);
    EXPECT_FLOAT_EQ(k.sparkleAt.x, 11.0f);
    EXPECT_FLOAT_EQ(k.sparkleAt.y, 0.6f);
    EXPECT_FLOAT_EQ(k.sparkleAt.z, -5.0f);
    EXPECT_EQ(k.keys, 1);
    EXPECT_EQ(k.gems, 1);
    EXPECT_FLOAT_EQ(k.keyAt.x, -11.0f);
    EXPECT_FLOAT_EQ(k.keyAt.y, 0.05f);
    EXPECT_FLOAT_EQ(k.keyAt.z, 5.0f);
    EXPECT_FLOAT_EQ(k.gemAt.x, 11.0f);
    EXPECT_FLOAT_EQ(k.gemAt.y, 0.35f);
    EXPECT_FLOAT_EQ(k.gemAt.z, -5.0f);
    EXPECT_EQ(k.placed, 1.0f);
    EXPECT_EQ(k.keysAfterReturn, 1);
    EXPECT_EQ(k.farSaid, "The key is out of reach.");
    EXPECT_FALSE(k.carriedAfterFar);
    EXPECT_EQ(k.nearSaid, "You take the key.");
    EXPECT_TRUE(k.carriedAfterNear);
    EXPECT_EQ(k.keysAfterNear, 0);
    EXPECT_EQ(k.pickupVoices.size(), 1u);
    EXPECT_EQ(PlaysOf(k.sounds, k.pickupVoices), 1);
    EXPECT_EQ(k.useSaid, "The key fits no lock here.");
    EXPECT_EQ(k.hintsShown, 1);
    ASSERT_EQ(VxFwBegin(), VX_OK);
    ExpectGolden(k.far, "level2-key-far");
    ExpectGolden(k.near, "level2-key-near");
    ExpectGolden(k.taken, "level2-key-taken");
    ExpectGolden(k.used, "level2-key-used");
    VxFwEnd();
}

// ---- Quick save and quick load ----

// After a walk towards the door, F6 saves the game to "SaveGame.txt"; the
// player is then put elsewhere, facing another way, and F7 loads the save:
// level 2 starts again and the player stands where he stood, so the frame
// after the load is the frame before the save. The walk ends within the
// doorway's range: the door is kept shut (the coordinate, moved out of
// reach, is saved and loaded with the other game objects), so that the
// frames show the player's place and nothing the door does.
struct QuickSavePlay {
    int step = 0;
    int passes = 0;
    platform::FrameImage beforeSave;
    platform::FrameImage afterLoad;
    platform::FrameImage elsewhere;  // before the load, the player moved
    KrVector3 savedAt{0.0f, 0.0f, 0.0f};
    KrVector3 movedTo{0.0f, 0.0f, 0.0f};
    KrVector3 loadedAt{0.0f, 0.0f, 0.0f};
    bool doorShut = false;
    int doorBeforeSave = -1, doorAfterLoad = -1;  // the slide's frame
    std::string saveText;
    std::vector<int> levels;
    bool done = false;
};
QuickSavePlay g_quick;

// The timeline, in passes of level 2 from its third.
enum QuickPass {
    QuickWalk = 0,
    QuickStop = 8,
    // The hint the level schedules at its start has come and gone.
    QuickSaveFrame = 130,
    QuickSaveRelease = 131,
    QuickMove = 134,
    QuickLoad = 140,
    QuickLoadRelease = 141,
    QuickLoadFrame = 144,
};

int DoorSlideFrame()
{
    const QV3DAnimAction* slide = DoorSlide();
    return slide != nullptr ? slide->currentFrame : -1;
}

void WatchTheQuickSave()
{
    QuickSavePlay& q = g_quick;
    const int level = SceneManager::current != nullptr ? GameLevel::Current() : -1;
    if (q.levels.empty() || q.levels.back() != level) q.levels.push_back(level);
    if (q.step == 0) {
        if (level != 1 || !processMenu.IsOpen() || RenderTickTask::FrameCount() < 3) return;
        processMenu.Close();
        GameEngine.Load_Level_By_Number(2, GEM::LoadNew);
        q.step = 1;
        return;
    }
    const std::vector<platform::headless::CapturedFrame> frames = platform::headless::Frames(1);
    if (level != 2 || theHero == nullptr || frames.empty() || q.done) return;
    if (++q.passes < 3) return;
    switch (q.passes - 3) {
    case QuickWalk:
        q.doorShut = KeepTheDoorShut();
        Key(KeyForward, true);
        break;
    case QuickStop: Key(KeyForward, false); break;
    case QuickSaveFrame:
        q.beforeSave = frames.back().image;
        q.savedAt = theHero->position;
        q.doorBeforeSave = DoorSlideFrame();
        Key(KeyQuickSave, true);
        break;
    case QuickSaveRelease: Key(KeyQuickSave, false); break;
    case QuickMove: {
        std::ifstream in(SaveGameFileName, std::ios::binary);
        q.saveText.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        KrVector3 elsewhere{-3.0f, 2.0f, 1.0f};
        KrRotation facing = KrRotation::identity();
        theHero->SetWhere(elsewhere, facing);
        break;
    }
    case QuickLoad:
        q.movedTo = theHero->position;
        q.elsewhere = frames.back().image;
        Key(KeyQuickLoad, true);
        break;
    case QuickLoadRelease: Key(KeyQuickLoad, false); break;
    case QuickLoadFrame:
        q.afterLoad = frames.back().image;
        q.loadedAt = theHero->position;
        q.doorAfterLoad = DoorSlideFrame();
        q.done = true;
        if (theTitle != nullptr) theTitle->quit = 1;
        break;
    default: break;
    }
}

TEST(DemoPlay, AQuickSaveThenAQuickLoadPutsThePlayerBackWhereHeStood)
{
    demotest::DemoRootBoot boot("demoquick");
    if (!boot.Ready()) GTEST_SKIP() << "no demo root at " << boot.Root();
    g_quick = QuickSavePlay{};
    EXPECT_EQ(demotest::RunWithoutASave(boot, WatchTheQuickSave, 30000), 0);
    const QuickSavePlay& q = g_quick;
    ASSERT_TRUE(q.done) << "the play ended after " << q.passes << " passes of level 2";
    ASSERT_EQ(q.saveText.rfind("\"version1.3\" demo2 ", 0), 0u) << q.saveText;
    EXPECT_GT(q.savedAt.x, -7.0f) << "walked";
    EXPECT_NE(q.movedTo, q.savedAt);
    EXPECT_FALSE(q.elsewhere.pixels == q.beforeSave.pixels) << "the move shows another view";
    EXPECT_EQ(q.loadedAt, q.savedAt);
    EXPECT_TRUE(q.doorShut);
    EXPECT_EQ(q.doorBeforeSave, 0) << "shut";
    EXPECT_EQ(q.doorAfterLoad, 0) << "shut";
    // The load starts level 2 again.
    EXPECT_EQ(q.levels, (std::vector<int>{1, 2}));
    ASSERT_EQ(VxFwBegin(), VX_OK);
    ExpectGolden(q.beforeSave, "level2-quick-save");
    ExpectGolden(q.afterLoad, "level2-quick-save");
    VxFwEnd();
}

// ---- The gem's sparkle, seen in the metal room. ----

// Level 2's script starts the sparkle (system 1) at its coordinate over
// the gem while the gem is not held. The player is put in cell_b 8 in
// front of the gem, facing it (-z) and looking down on it; the frame is
// taken once the particles have turned to the new view.
constexpr float SparkleX = 11.0f, SparkleY = 0.6f, SparkleZ = -5.0f;
constexpr int GemSparkleSettle = 30;
struct GemSparkleSight {
    bool clickQueued = false;
    std::int64_t clickAt = 0;
    int passesPlaced = -1;
    bool done = false;
    std::string cell;
    KrVector3 emitterAt{0.0f, 0.0f, 0.0f};
    int live = 0;
    float highest = 0.0f;    // the highest live mote
    float farthest = -1.0f;  // the farthest of them across from the coordinate
    platform::FrameImage frame;
};
GemSparkleSight g_gemSparkle;

void WatchTheGemSparkle()
{
    GemSparkleSight& g = g_gemSparkle;
    const int level = SceneManager::current != nullptr ? GameLevel::Current() : -1;
    const std::vector<platform::headless::CapturedFrame> frames = platform::headless::Frames(1);
    const auto now = static_cast<std::int64_t>(win32::timeGetTime());
    if (level == 1 && !g.clickQueued && !frames.empty()) g.clickQueued = ClickNewGameOnceTheMenuIsUp(now, &g.clickAt);
    if (level != 2 || g.done || theHero == nullptr || frames.empty()) return;
    if (g.passesPlaced < 0) {
        KrVector3 at{SparkleX, 2.0f, SparkleZ + 8.0f};
        KrRotation facingMinusZ(0.0f, 0.0f, 0.0f, 1.0f);
        theHero->SetWhere(at, facingMinusZ);
        // The look lowered onto the sparkle a little over the gem.
        theHero->ActualUpLooking = std::atan2(SparkleY + 0.6f - at.y - FollowCam::EyeHeight, 8.0f);
        QVPortalRenderer::SetCurrentCell("cell_b");
        g.passesPlaced = 0;
        return;
    }
    // Only the newest frame is looked at: the older ones need not be copied
    // each pass.
    platform::headless::ClearFrames();
    if (++g.passesPlaced < GemSparkleSettle) return;
    g.frame = frames.back().image;
    const char* cell = QVPortalRenderer::GetCurrentCellName();
    g.cell = cell != nullptr ? cell : "";
    if (QVParticleSystem* system = QVParticleSystemManager::FindSystem(1)) {
        const QVParticleEmitter& e = system->GetEmitter();
        g.emitterAt = e.position;
        g.live = e.liveCount;
        g.highest = SparkleY;
        g.farthest = 0.0f;
        for (const QVParticle* p = e.liveList; p != nullptr; p = p->next) {
            g.highest = std::max(g.highest, p->position.y);
            g.farthest = std::max(g.farthest, std::hypot(p->position.x - SparkleX, p->position.z - SparkleZ));
        }
    }
    g.done = true;
    if (theTitle != nullptr) theTitle->quit = 1;
}

TEST(DemoPlay, TheGemsSparkleRisesOverItInTheMetalRoom)
{
    demotest::DemoRootBoot boot("demogemsparkle");
    if (!boot.Ready()) GTEST_SKIP() << "no demo root at " << boot.Root();
    g_gemSparkle = GemSparkleSight{};
    boot.EachPass(WatchTheGemSparkle);
    EXPECT_EQ(boot.Run(10000), 0);
    const GemSparkleSight& g = g_gemSparkle;
    ASSERT_TRUE(g.done) << "level 2 never drew a frame";
    EXPECT_EQ(g.cell, "cell_b");
    EXPECT_EQ(g.emitterAt.x, SparkleX);
    EXPECT_EQ(g.emitterAt.y, SparkleY);
    EXPECT_EQ(g.emitterAt.z, SparkleZ);
    // Two to three births a pass up to the file's 40.
    EXPECT_EQ(g.live, 40);
    // They rise (up to 0.03 a pass) and spread little (up to 0.011 a pass).
    EXPECT_GT(g.highest, SparkleY + 0.3f);
    EXPECT_LT(g.farthest, 0.5f);
    ASSERT_EQ(VxFwBegin(), VX_OK);
    ExpectGolden(g.frame, "level2-gem-sparkle");
    VxFwEnd();
}

}  // namespace
