// The shell's production services: what the player reaches through them.
#include "game/base/GameLevel.h"
#include "game/base/PlayerPlace.h"
#include "game/shell/Wiring.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/VxEngine.h"
#include "engine/core/VxDiag.h"
#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxObjDb.h"
#include "framework/KrForum.h"
#include "framework/KrLoad.h"
#include "framework/KrSched.h"
#include "framework/KrTitle.h"
#include "framework/KrTrace.h"
#include "framework/display/KrDisplayHost.h"
#include "framework/forum3d/Kr3dForum.h"
#include "framework/forum3d/Kr3dSceneMedia.h"
#include "framework/forum3d/Kr3dWorldServices.h"
#include "game/base/LevelStateStore.h"
#include "game/base/QVScreenSpec.h"
#include "game/creatures/CreatureClock.h"
#include "game/creatures/FollowCam.h"
#include "game/media/QVDirectInput.h"
#include "game/media/QVSoundManager.h"
#include "game/screens/InventoryInterface.h"
#include "game/screens/MenuCommands.h"
#include "game/screens/QVMenu.h"
#include "game/shell/GlobalProps.h"
#include "game/shell/RenderTickTask.h"
#include "game/shell/SaveGame.h"
#include "game/shell/SceneManager.h"
#include "game/ui/QVBackpack.h"
#include "game/ui/QVImageBar.h"
#include "game/ui/QVImageManager.h"
#include "game/ui/QVSelector.h"
#include "game/world/anim/QV3DAnimDispatch.h"
#include "game/world/collision/QV3DCollDispatch.h"
#include "game/world/collision/QV3DCollMoveSphere.h"
#include "game/world/collision/QV3DCollMover.h"
#include "game/world/effects/ColourTables.h"
#include "game/world/effects/QVSky.h"
#include "game/world/render/QVPortalRenderer.h"
#include "platform/Window.h"
#include "platform/backend/HeadlessBackend.h"

namespace {

class WiringTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sched_.createStandardPhases();
        title_.scheduler = &sched_;
        theTitle = &title_;
        ASSERT_EQ(VxFwBegin(), VX_OK);
        ASSERT_EQ(VxObjDbBegin(), VX_OK);
        kr3dInstallForums();
        saved_ = FollowCam::Services();
        WireGameServices();
    }
    void TearDown() override
    {
        WithdrawGameServices();
        FollowCam::SetServices(&saved_);
        krRTDeleteForums();
        for (KrRTForumEntry& entry : krRTForumTable)
            entry.creator = nullptr;
        krRT3dForumViewport = nullptr;
        krMediaTypeCreators[0] = krMediaTypeCreators[1] = nullptr;
        VxObjDbEnd();
        VxFwEnd();
        // The forum's root stays with the host; it went with the engine.
        krHostSetRoot(nullptr);
        theTitle = nullptr;
    }
    static FollowCam* Make()
    {
        return new FollowCam({1, 2, 3}, {0, 0, 0, 1}, 0, 3, 1000, 1, 10, 0.5f, 0, 0.9f, 0.1f, 0, 2, 4, 2, 3, {0, 1, 0},
                             2, 1, 0, 1.5f, 3, 1.1f, 1, 0);
    }
    KrSched sched_{6, 16};
    KrTitleEnv title_{};
    FollowCamServices saved_;
};

// The collision engine reads the player's ducking, tells it whether there
// is head room, and a crush triggers its death now, not as a fall.
TEST_F(WiringTest, TheCollisionEngineReachesThePlayer)
{
    FollowCam* hero = Make();
    const QV3DCollServices& services = QV3DCollDispatch::Services();
    ASSERT_NE(services.playerDucking, nullptr);
    ASSERT_NE(services.setPlayerOKToStandUp, nullptr);
    EXPECT_EQ(services.playerDucking(), 0);
    hero->ducking = 1;
    EXPECT_EQ(services.playerDucking(), 1);
    services.setPlayerOKToStandUp(true);
    EXPECT_TRUE(hero->okToStandUp);
    services.setPlayerOKToStandUp(false);
    EXPECT_FALSE(hero->okToStandUp);

    hero->fellToDeath = 1;
    hero->deadlineFrame = -1;
    Crush(*hero->collisionObj);
    EXPECT_EQ(hero->lifeStatus, enHERO_DEATH_TRIGGERED);
    EXPECT_EQ(hero->deadlineFrame, static_cast<std::int32_t>(RenderTickTask::FrameCount()));
    EXPECT_EQ(hero->fellToDeath, 0);
    delete hero;
    // Without a player the services do nothing.
    EXPECT_EQ(services.playerDucking(), 0);
    services.setPlayerOKToStandUp(true);
    services.crushPlayer();
    WithdrawGameServices();
    EXPECT_EQ(QV3DCollDispatch::Services().crushPlayer, nullptr);
    WireGameServices();
}

// The level's creature manager keeps the list of the animation files the
// level loaded, so that a file's nodes are prepared once; the next level's
// manager starts a new list.
TEST_F(WiringTest, EachLevelsCreatureManagerNotesItsAnimationFiles)
{
    const char* file = "..\\media\\creatures\\rat.3da";
    levelAnimDispatch.Load(static_cast<std::FILE*>(nullptr));
    ASSERT_NE(levelAnimDispatch.CreatureManager(), nullptr);
    EXPECT_TRUE(levelAnimDispatch.NoteLoadedFile(file));
    EXPECT_FALSE(levelAnimDispatch.NoteLoadedFile(file));
    levelAnimDispatch.Clear();
    EXPECT_TRUE(levelAnimDispatch.NoteLoadedFile(file)) << "no level, no list";
    levelAnimDispatch.Load(static_cast<std::FILE*>(nullptr));
    EXPECT_TRUE(levelAnimDispatch.NoteLoadedFile(file));
    levelAnimDispatch.Clear();
}

// The player's place (where the snow gathers, the portals face, the game
// objects and power-ups measure from) is where the player stands; without
// a player it does not answer.
TEST_F(WiringTest, ThePlayersPlaceReachesThePlayer)
{
    FollowCam* hero = Make();
    hero->position = KrVector3(4.0f, 5.0f, 6.0f);
    KrVector3 where(0.0f, 0.0f, 0.0f);
    EXPECT_TRUE(PlayerPlace::Get(where));
    EXPECT_EQ(where.x, 4.0f);
    EXPECT_EQ(where.z, 6.0f);
    hero->position = KrVector3(-1.0f, 2.0f, 3.0f);
    EXPECT_TRUE(PlayerPlace::Get(where));
    EXPECT_EQ(where.x, -1.0f);
    delete hero;
    EXPECT_FALSE(PlayerPlace::Get(where));
}

TEST_F(WiringTest, ThePlayerReachesTheShellsMenu)
{
    const FollowCamServices& services = FollowCam::Services();
    EXPECT_NE(services.openMenu, nullptr);
    EXPECT_NE(services.closeMenu, nullptr);
}

// With the shell's services the player opens the game's own menu at its
// main page in the menu level, and closes it when it goes; other levels
// enter crosshair mode.
TEST_F(WiringTest, TheGamesMenuOpensAtItsMainPageAndClosesWithThePlayer)
{
    FollowCam* hero = Make();
    hero->init();
    LeaveCrosshairMode();
    hero->StartIntoLevel(1);
    EXPECT_TRUE(processMenu.IsOpen());
    EXPECT_EQ(processMenu.GetPage(), QVMenu::MainPage);
    EXPECT_FALSE(IsCrosshairMode());
    delete hero;
    EXPECT_FALSE(processMenu.IsOpen());

    hero = Make();
    hero->init();
    hero->StartIntoLevel(2);
    EXPECT_FALSE(processMenu.IsOpen());
    EXPECT_TRUE(IsCrosshairMode());
    delete hero;
}

// The player's statistics draw their displays as the image manager's
// images (with no wiring: the images lie below them), count time by the
// render tick and pause through the scene manager.
TEST_F(WiringTest, ThePlayersDisplaysAreTheImageManagersImages)
{
    const PlayerStatsServices& services = PlayerStats::Services();
    EXPECT_EQ(services.clickToResume, &SceneManager::clickToResume);
    EXPECT_EQ(services.waitForClick, &SceneManager::waitForClick);
    EXPECT_EQ(services.clearScreen, &SceneManager::clearScreen);
    ASSERT_NE(services.suspendGame, nullptr);
    services.suspendGame();  // without a scene manager: nothing

    QVImageManagerOpen(nullptr);
    {
        PlayerStats stats;
        stats.InitStatusImages();
        auto* bar = dynamic_cast<QVImageBar*>(processImageManager.GetImage(stats.statusBarFill));
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->GetColour(), 50u);
        EXPECT_EQ(processImageManager.GetCoordinate(stats.statusBarFill, QV_COORD_LEFT | QV_COORD_PIXELS), 8.0f);
        stats.SetStatusBarPercent(0.5f);
        EXPECT_EQ(bar->GetRight(), 45);
        stats.HideStatusImages();
        EXPECT_FALSE(bar->IsVisible());
        stats.ShowStatusImages();
        EXPECT_TRUE(bar->IsVisible());
        EXPECT_EQ(processImageManager.ImageCount(), 5u);
    }
    QVImageManagerClose();
}

// Every production service the wiring installs, and the count of those
// that are set.
int InstalledServices()
{
    const FollowCamServices& player = FollowCam::Services();
    const Kr3dWorldServices& world = kr3dWorldServices();
    const QVSoundManagerServices& sound = SoundManager.Services();
    const InventoryInterfaceServices& inventory = InventoryInterface::Services();
    const PlayerStatsServices& stats = PlayerStats::Services();
    const bool set[] = {
        player.openMenu != nullptr,
        player.closeMenu != nullptr,
        player.saveGame != nullptr,
        player.openCarousel != nullptr,
        world.getCurrentCell != nullptr,
        world.renderPortal != nullptr,
        world.renderLensFlares != nullptr,
        world.setupMaterialFromName != nullptr,
        world.fixedElementActor != nullptr,
        sound.camera != nullptr,
        QVBackpack::Services().inventoryFileName != nullptr,
        QVMenu::Services().loadGame != nullptr,
        inventory.suspendGame != nullptr,
        inventory.resumeGame != nullptr,
        CreatureClock::Services().frameCount != nullptr,
        stats.suspendGame != nullptr,
        stats.clickToResume != nullptr,
        stats.clearScreen != nullptr,
    };
    int count = 0;
    for (bool s : set)
        count += s ? 1 : 0;
    return count;
}

// The creatures' delays run on the render tick's frame counter.
TEST_F(WiringTest, TheCreaturesClockIsTheRenderTicksFrameCounter)
{
    processRenderTick.Reset();
    processRenderTick.frameCounter = 42;
    EXPECT_EQ(CreatureClock::FrameCount(), 42u);
    processRenderTick.Reset();
}

// Withdrawing puts every table back to its defaults; wiring again
// installs all of it again.
TEST_F(WiringTest, WithdrawingClearsEveryServiceAndWiringAgainPutsItBack)
{
    EXPECT_EQ(InstalledServices(), 18);
    WithdrawGameServices();
    EXPECT_EQ(InstalledServices(), 0);
    WireGameServices();
    EXPECT_EQ(InstalledServices(), 18);
}

// The colour tables load the game's current level, level 1 before the
// scene manager starts.
TEST_F(WiringTest, TheColourTablesLoadTheCurrentLevel)
{
    ASSERT_EQ(SceneManager::current, nullptr);
    EXPECT_EQ(GameLevel::Current(), 1);
}

// The world's table is the world's installer's, whole: a member a test
// set before the entry goes, and withdrawing puts the framework's
// defaults back.
TEST_F(WiringTest, TheWorldsTableIsInstalledWholeAndWithdrawnToTheDefaults)
{
    WithdrawGameServices();
    Kr3dWorldServices own{};
    own.fixedElementActor = [] { return static_cast<vx_actor*>(nullptr); };
    kr3dSetWorldServices(&own);
    WireGameServices();
    EXPECT_NE(kr3dWorldServices().fixedElementActor, own.fixedElementActor);
    EXPECT_NE(kr3dWorldServices().setupMaterialFromName, nullptr);
    WithdrawGameServices();
    EXPECT_EQ(kr3dWorldServices().setupMaterialFromName, nullptr);
    EXPECT_EQ(kr3dWorldServices().getCurrentCell, nullptr);
    WireGameServices();
}

// A member a test installed before the game's entry stays through the
// game's wiring and its withdrawal; the shell's own members go.
TEST_F(WiringTest, AMemberInstalledBeforeTheEntryOutlivesWiringAndWithdrawal)
{
    WithdrawGameServices();
    static int pages = 0;
    FollowCamServices own;
    own.openMenu = [](int) { ++pages; };
    FollowCam::SetServices(&own);
    WireGameServices();
    EXPECT_EQ(FollowCam::Services().openMenu, own.openMenu);
    EXPECT_EQ(FollowCam::Services().saveGame, &SaveGameToFile);
    WithdrawGameServices();
    EXPECT_EQ(FollowCam::Services().openMenu, own.openMenu);
    EXPECT_EQ(FollowCam::Services().saveGame, nullptr);
    EXPECT_EQ(InstalledServices(), 1);
}

// The rendering cheat sends the window menu's commands: wireframe on,
// solid off, over the whole tree under the host's root. The pause prompt
// resumes the scene manager's game. Withdrawing takes both away.
TEST_F(WiringTest, ThePlayersCheatsReachTheWindowMenuAndThePromptTheScenePause)
{
    FollowCam* hero = Make();
    vx_actor* root = VxActorAllocate(VX_ACTOR_NONE, nullptr);
    vx_actor* wall = VxActorAdd(root, VxActorAllocate(VX_ACTOR_NONE, nullptr));
    krHostSetRoot(reinterpret_cast<vx_object*>(root));
    FollowCam::RenderingToggle = -1;
    hero->ToggleRendering();
    EXPECT_EQ(wall->render_style, 3);
    hero->ToggleRendering();
    EXPECT_EQ(wall->render_style, 4);
    krHostSetRoot(nullptr);
    VxActorFree(root);
    delete hero;

    EXPECT_EQ(FollowCam::Services().menuCommand, &HandleMenuCommand);
    ASSERT_NE(FollowCam::Services().resumeGame, nullptr);
    FollowCam::Services().resumeGame();  // no scene manager: nothing
    WithdrawGameServices();
    EXPECT_EQ(FollowCam::Services().menuCommand, nullptr);
    EXPECT_EQ(FollowCam::Services().resumeGame, nullptr);
    WireGameServices();
}

// A failed check ends the game as an engine failure does: one box naming
// the check by its source's file name, line and expression (the engine's
// default handler in place, as before the display host starts), status 3
// and the quit message; a second check before the loop ends is traced
// only. Withdrawn, the default is back. A hook set before the wiring (a
// test's) is kept, and withdrawing leaves it.
int g_stopsBefore = 0;

TEST_F(WiringTest, AFailedCheckIsOneFailureBoxAndStatusThreeWhileTheHookIsWired)
{
    const kr::StopHook before = kr::setStopHook(nullptr);
    vx_diaghandler* handler = VxDiagHandlerSet(nullptr);
    platform::headless::ClearMessageBoxes();
    krTitleSetExitStatus(KrExitClosed);
    WireStopHook();
    EXPECT_FALSE(kr::stopHookIsDefault());
    krAssertFailed("c:\\qel\\src\\qvportalrend", 35, "dynamic");
    krErrorFailed("/work/framework/pp/KrPPFile.cpp", 67, "krPPDescend(getFp(),&formInfo,NULL,type)", 0);
    std::vector<std::string> texts;
    for (const platform::headless::LoggedMessageBox& box : platform::headless::MessageBoxes())
        texts.push_back(box.text);
    EXPECT_EQ(texts, std::vector<std::string>{"Failure: qvportalrend: 35: dynamic failed!"});
    EXPECT_EQ(krTitleExitStatus(), KrExitFailure);
    win32::MSG message{};
    EXPECT_NE(win32::PeekMessageA(&message, nullptr, win32::WM_QUIT, win32::WM_QUIT, win32::PM_REMOVE), 0);
    WithdrawStopHook();
    EXPECT_TRUE(kr::stopHookIsDefault());

    g_stopsBefore = 0;
    kr::setStopHook([] { ++g_stopsBefore; });
    WireStopHook();
    krAssertFailed("planted", 1, "kept");
    WithdrawStopHook();
    krAssertFailed("planted", 2, "still kept");
    EXPECT_EQ(g_stopsBefore, 2);
    EXPECT_EQ(platform::headless::MessageBoxes().size(), 1u);

    kr::setStopHook(before);
    VxDiagHandlerSet(handler);
    krTitleSetExitStatus(KrExitClosed);
    platform::headless::ClearMessageBoxes();
}

}  // namespace
