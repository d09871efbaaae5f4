// GlobalProps: the start, level teardown and load, and shutdown orders
// with their status texts (read from the call journal), the master
// objects' one initialisation, the playable-level limit, the settings
// switches, the render tick's registration, the level schedulables' task
// and the mouse reaching the player.
#include "game/base/GameLevel.h"
#include "game/shell/GlobalProps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/VxDiag.h"
#include "engine/objdb/VxModel.h"
#include "engine/objdb/VxObjDb.h"
#include "engine/objdb/VxObjRegistry.h"
#include "framework/KrLoad.h"
#include "framework/KrScene.h"
#include "framework/KrSched.h"
#include "framework/KrTitle.h"
#include "framework/forum3d/Kr3dWorldServices.h"
#include "game/base/QVCallJournal.h"
#include "game/base/QVstartMap.h"
#include "game/base/SettingStorage.h"
#include "game/creatures/FollowCam.h"
#include "game/creatures/kinds/QVProjectile.h"
#include "game/gem/GemGrammar.h"
#include "game/gem/GemVariables.h"
#include "game/media/QVDirectInput.h"
#include "game/screens/MenuCommands.h"
#include "game/shell/RenderTickTask.h"
#include "game/shell/tests/TitleFixture.h"
#include "game/ui/QVBackpack.h"
#include "game/ui/QVSelector.h"
#include "game/world/anim/QV3DAnimDispatch.h"
#include "game/world/collision/QV3DCollDispatch.h"
#include "game/world/effects/AnimatedTextureSet.h"
#include "game/world/effects/ColourTables.h"
#include "game/world/effects/QVScheduler.h"
#include "game/world/logic/QVGameObjs.h"
#include "game/world/scene/CameraProp.h"
#include "game/world/scene/CntrlpanMap.h"
#include "platform/Clock.h"
#include "platform/DInput.h"
#include "platform/Debug.h"
#include "platform/FileSystem.h"
#include "platform/Input.h"
#include "platform/Window.h"
#include "platform/backend/HeadlessBackend.h"
#include "platform/backend/HeadlessMixer.h"

using namespace win32;
namespace hl = platform::headless;
using Lines = std::vector<std::string>;

namespace {

const Lines kStartOrder = {
    "QVStatus::Init",
    "status Initializing Game Engine ",
    "status Initializing Collision Engine",
    "QV3DCollDispatch::QV3DCollDispatch",
    "status Initializing DirectInput",
    "QVDirectInput::Init",
    "status Initializing FollowCam",
    "FollowCam::FollowCam",
    // The player's collision body registers itself with the engine.
    "QV3DCollDispatch::AddMover",
    "FollowCam::init",
    "FollowCam::setStartPos -22.7 1.5 -24.7",
    "FollowCam::GoToStart",
    "QVSoundManager::Init",
    "CameraPropMap::CameraPropMap",
    // The camera props read each level's map file.
    "QvLevelMap::QvLevelMap 1",
    "QvLevelMap::~QvLevelMap",
    "QvLevelMap::QvLevelMap 2",
    "QvLevelMap::~QvLevelMap",
    "QvLevelMap::QvLevelMap 3",
    "QvLevelMap::~QvLevelMap",
    "QvLevelMap::QvLevelMap 4",
    "QvLevelMap::~QvLevelMap",
    "InitColourTables",
    "LoadLevelColourTables",
};

// The level's world, ended alike by a level change and the shutdown: the
// reverse of its load.
const Lines kWorld = {
    "QVScheduler::Destroy",
    "QVFlowField::Clear",
    "QVParticleSystemManager::Destroy",
    "QVLadder::Destroy",
    "QVLensFlare::Destroy",
    "AnimatedTextureSet::Clear",
    "QVWave::Destroy",
    "PowerUpMap::~PowerUpMap",
    "QVLightManager::Destroy",
    "QV3DAnimDispatch::Clear",
    "QV3DAnimPreLoader::Clear",
    "CntrlpanMap::Clear",
    "UnloadLevelFixelem",
    "QVPortalRenderer::SetCurrentCell (null)",
    "QVSelector::Clear",
};
// The level's end around its world, alike at a level change and at the
// shutdown: sounds and music before it, the media records after it.
const Lines kSoundAndMusic = {"QVSoundManager::CleanupSounds", "CDMusicStop"};
const Lines kMediaRecords = {"kr3dPurgeLevelMedia"};
// The new level's colours, once the old level has ended.
const Lines kColours = {"LoadLevelColourTables"};
const Lines kObjectsAndCollision = {
    "QVGameObjs::ClosingLevel",
    "QV3DCollDispatch::Reset",
    "QV3DCollDispatch::AddMover",
};
const Lines kLoad = {
    "status Initializing Game Level",
    "QVSelector::Init",
    "status Initializing Fixelem",
    "LoadLevelFixelem",
    // The level's camera prop names the start cell "start".
    "QVPortalRenderer::SetCurrentCell start",
    "QVSoundManager::LoadSounds",
    "CntrlpanMap::Load",
    "status Initializing Animation PreLoader",
    "QV3DAnimPreLoader::Preload",
    "QV3DAnimDispatch::Load",
    "QVLightManager::Init",
    "status Initializing Powerups",
    "PowerUpMap::PowerUpMap",
    "status Initializing Waves",
    "QVWave::Init",
    "status Initializing Animated Textures",
    "AnimatedTextureSet::Load",
    "status Loading GameObjects",
    "QVGameObjs::LoadingLevel",
    "QVPreLight::PrelightLevel",
    "status Initializing Lens Flares",
    "QVLensFlare::Init",
    "status Initializing Ladders",
    "QVLadder::Init",
    "QVParticleSystemManager::Init",
    "QVFlowField::Init",
    "QVScheduler::Init",
    "QvLevelMap::~QvLevelMap",
};

Lines Concat(std::initializer_list<Lines> parts)
{
    Lines all;
    for (const Lines& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The journal of a level's load when none was loaded before: no world to
// end and no master objects to initialise.
// A level without a camera prop (outside the table) has no start cell.
Lines FirstLoad(int level, const std::string& startCell = "start")
{
    Lines lines = Concat({{"QvLevelMap::QvLevelMap " + std::to_string(level)},
                          kSoundAndMusic,
                          kMediaRecords,
                          kColours,
                          kObjectsAndCollision,
                          kLoad});
    std::replace(lines.begin(), lines.end(), std::string("QVPortalRenderer::SetCurrentCell start"),
                 "QVPortalRenderer::SetCurrentCell " + startCell);
    return lines;
}

// The journal of a level's load after another: the old world ended and
// the master objects initialised, after the opening lines given.
Lines LaterLoad(const Lines& opening)
{
    return Concat(
        {opening, kSoundAndMusic, kWorld, kMediaRecords, kColours, {"QVGameObjs::Init"}, kObjectsAndCollision, kLoad});
}

class GlobalPropsTest : public shelltest::TitleFixture {
protected:
    GlobalPropsTest() : TitleFixture("gprops tests", "FIXELEM\nScene: level.pp\nCAMERAPROP\nStartCell: start\n") {}
    void SetUp() override
    {
        TitleFixture::SetUp();
        if (HasFatalFailure()) return;
        savedSettings_ = processSettings.settings[enSETTING_LIGHTING];
        savedTexture_ = processSettings.settings[enSETTING_TEXTURE];
    }
    void TearDown() override
    {
        delete props_;
        GameLevel::Set(GameLevel::First);
        processSettings.settings[enSETTING_LIGHTING] = savedSettings_;
        processSettings.settings[enSETTING_TEXTURE] = savedTexture_;
        TitleFixture::TearDown();
    }
    void Make()
    {
        props_ = static_cast<GlobalProps*>(GlobalProps::Create());
        ASSERT_NE(props_, nullptr);
    }
    static int TasksOf(const void* tag)
    {
        int n = 0;
        for (KrSchedItem* item = krTheActorPhase->next; item; item = item->next)
            if (item->tag == tag) ++n;
        return n;
    }
    static int SchedulableTasks()
    {
        int n = 0;
        for (KrSchedItem* item = krTheActorPhase->next; item; item = item->next)
            if (item->callback == &QVScheduler::Update) ++n;
        return n;
    }

    GlobalProps* props_ = nullptr;
    int savedSettings_ = 0;
    int savedTexture_ = 0;
};

TEST_F(GlobalPropsTest, StartsTheGameInOrder)
{
    Make();
    EXPECT_EQ(Take(), kStartOrder);
    EXPECT_EQ(GlobalProps::current, props_);
    EXPECT_EQ(props_->TexturingIsOn, 1);
    EXPECT_EQ(props_->SkyIsOn, 0);
    EXPECT_EQ(props_->WhichLevelToPlay, -1);
    ASSERT_NE(theHero, nullptr);
    ASSERT_NE(processCollDispatch, nullptr);
    // The world sets up each material the scene loaders create; without a
    // display mode the colour tables read nothing yet.
    EXPECT_NE(kr3dWorldServices().setupMaterialFromName, nullptr);
    EXPECT_EQ(GetLevelPalette(), nullptr);
    // The collision pass is a task of the collision phase; the player's
    // body registered itself.
    int passes = 0;
    for (KrSchedItem* item = krTheCollisionPhase->next; item; item = item->next)
        if (item->tag == processCollDispatch) ++passes;
    EXPECT_EQ(passes, 1);
    ASSERT_EQ(processCollDispatch->MoverCount(), 1);
    EXPECT_EQ(processCollDispatch->MoverAt(0), theHero->collisionObj);
    // Every playable level has its camera prop, with the start cell of its
    // map file; no control panel before the first level.
    for (int level = 1; level <= 4; ++level) {
        ASSERT_NE(CameraProp::Find(level), nullptr) << level;
        EXPECT_STREQ(CameraProp::GetStartCell(level), "start") << level;
    }
    EXPECT_EQ(CameraProp::GetStartCell(5), nullptr);
    EXPECT_EQ(CntrlpanMap::Current(), nullptr);
}

// From start-up on, the backpack's menu shows the master objects' pictures.
TEST_F(GlobalPropsTest, TheBackpackFindsInventoryPicturesThroughTheGameObjects)
{
    char record[] = "OBJECT Lantern\nInventoryFilename: lantern.pix\nProcedure: Use\n";
    std::FILE* map = fmemopen(record, sizeof record - 1, "r");
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(GameObjs.ReadMasters(map), 1);
    std::fclose(map);
    Make();
    QVBackpack pack;
    pack.AddItem("Lantern", 1);
    char* menu = pack.BuildInventoryMenu();
    EXPECT_NE(std::string(menu).find("..\\Media\\Objects\\Inventory\\lantern.pix"), std::string::npos) << menu;
    delete[] menu;
    QVBackpack::SetServices(nullptr);
    GameObjs.Destroy();
}

TEST_F(GlobalPropsTest, TheClassCreatorOfTypeThreeMakesIt)
{
    GlobalProps::RegisterClassCreator();
    KrActor* actor = krClassCreators[KrClass_GroupActor].createActor();
    props_ = dynamic_cast<GlobalProps*>(actor);
    EXPECT_NE(props_, nullptr);
    krResetClassCreators();
}

TEST_F(GlobalPropsTest, TearsDownAndLoadsALevelInOrder)
{
    Make();
    Take();
    props_->updateScene(3);
    // It builds the level it is given; the game's current level is the
    // script engine's to set as a load begins, and stays as it was.
    EXPECT_EQ(props_->CurrentLevel, 3);
    EXPECT_EQ(GameLevel::Current(), GameLevel::First);
    EXPECT_EQ(Take(), FirstLoad(3));
    // The level's control panel, from a map file without CNTRLPAN: the
    // reader's region, its test on.
    ASSERT_NE(CntrlpanMap::Current(), nullptr);
    EXPECT_TRUE(CntrlpanMap::Current()->RegionTestEnabled());
    EXPECT_FLOAT_EQ(CntrlpanMap::Current()->RegionMin().y, -67.0f);
    // No ANIMATEDTEXTURES section: no texture update.
    EXPECT_FALSE(AnimatedTextureSet::IsScheduled());
    EXPECT_EQ(TasksOf(AnimatedTextureSet::Tag()), 0);
    // A level change drops what the old level still listed.
    QVScheduler::Add(new QVSchedulable);
    EXPECT_EQ(QVScheduler::Count(), 1u);
    // From the second level on there is a power-up map to delete.
    props_->updateScene(4);
    EXPECT_EQ(QVScheduler::Count(), 0u);
    EXPECT_EQ(Take(), LaterLoad({"QvLevelMap::QvLevelMap 4"}));
    // The player's body is the dispatcher's only mover.
    ASSERT_EQ(processCollDispatch->MoverCount(), 1);
    EXPECT_EQ(processCollDispatch->MoverAt(0), theHero->collisionObj);
    // The selector and the level's schedulables run once per pass however
    // many levels were loaded, and stop with the shutdown, which frees what
    // is still listed.
    EXPECT_EQ(TasksOf(&levelSelector), 1);
    EXPECT_EQ(SchedulableTasks(), 1);
    QVScheduler::Add(new QVSchedulable);
    EXPECT_EQ(QVScheduler::Count(), 1u);
    delete props_;
    props_ = nullptr;
    EXPECT_EQ(TasksOf(&levelSelector), 0);
    EXPECT_EQ(SchedulableTasks(), 0);
    EXPECT_EQ(QVScheduler::Count(), 0u);
}

// The old level ends in one place, before anything of the next is made:
// its scene (the last thing its load made) goes first, its world whole
// after the sounds, then its media records; only then the new level's
// colours. The boot scene, which owns the game, is no level's scene and
// stays.
TEST_F(GlobalPropsTest, ALevelChangeEndsTheOldLevelsSceneWithItsWorld)
{
    Make();
    KrScene boot;
    KrScene::setCurrentScene(&boot);
    boot.makeGlobal(&boot);
    props_->updateScene(1);
    EXPECT_EQ(KrScene::getGlobalScene(), &boot);
    KrScene::releaseGlobalScene();
    KrScene* levelScene = krLoadScene(KrPPBootScene + 1);
    ASSERT_NE(levelScene, nullptr);
    ASSERT_EQ(KrScene::getGlobalScene(), levelScene);
    Take();
    props_->updateScene(2);
    EXPECT_EQ(KrScene::getGlobalScene(), nullptr);
    EXPECT_EQ(Take(), LaterLoad({"QvLevelMap::QvLevelMap 2", "KrScene::deleteGlobalScene"}));
    KrScene::setCurrentScene(nullptr);
}

// A level whose map file lists animated textures runs their update in
// the game-logic phase; the next level's teardown and the shutdown take it
// away.
TEST_F(GlobalPropsTest, ALevelsAnimatedTexturesRunUntilItsTeardown)
{
    std::FILE* file = std::fopen("level2.map", "a");
    ASSERT_NE(file, nullptr);
    std::fputs("ANIMATEDTEXTURES\nSpin: 1\nfan, 2\n", file);
    std::fclose(file);
    Make();
    for (int level : {2, 3, 2}) {
        props_->updateScene(level);
        EXPECT_EQ(AnimatedTextureSet::IsScheduled(), level == 2) << level;
        EXPECT_EQ(TasksOf(AnimatedTextureSet::Tag()), level == 2 ? 1 : 0) << level;
        EXPECT_EQ(AnimatedTextureSet::Spin().size(), level == 2 ? 1u : 0u) << level;
    }
    delete props_;
    props_ = nullptr;
    EXPECT_FALSE(AnimatedTextureSet::IsScheduled());
    EXPECT_TRUE(AnimatedTextureSet::Spin().empty());
    EXPECT_EQ(TasksOf(AnimatedTextureSet::Tag()), 0);
}

// A level's DEVICE and ANIMMESH records become the dispatcher's devices
// and flip-books at its load (a device without actions, a flip-book
// without its file here); the next level's teardown and the shutdown
// clear them.
TEST_F(GlobalPropsTest, ALevelsDevicesAndFlipBooksLiveUntilItsTeardown)
{
    std::FILE* file = std::fopen("level2.map", "a");
    ASSERT_NE(file, nullptr);
    std::fputs("\nDEVICE gate\nANIMMESH banner banner.mod\n", file);
    std::fclose(file);
    Make();
    for (int level : {2, 3, 2}) {
        props_->updateScene(level);
        EXPECT_EQ(levelAnimDispatch.DeviceCount(), level == 2 ? 1 : 0) << level;
        EXPECT_EQ(levelAnimDispatch.FindDevice("gate") != nullptr, level == 2) << level;
        EXPECT_EQ(levelAnimDispatch.FindAnimMesh("banner") != nullptr, level == 2) << level;
    }
    delete props_;
    props_ = nullptr;
    EXPECT_EQ(levelAnimDispatch.DeviceCount(), 0);
    EXPECT_EQ(levelAnimDispatch.AnimMeshCount(), 0);
}

// A bullet that neither hits nor touches anything would fly on for ever:
// the next level's teardown deletes it with its tasks and its body, and
// so does the shutdown.
TEST_F(GlobalPropsTest, BulletsStillFlyingAreGoneAfterALevelChange)
{
    Make();
    props_->updateScene(2);
    const int movers = processCollDispatch->MoverCount();
    auto* missed = new Bullet;
    missed->position = KrVector3(0.0f, 1000.0f, 0.0f);
    missed->launch = KrVector3(0.0f, 0.0f, 5.0f);
    // Flying without a model (there is no 3D forum here).
    missed->Start();
    ASSERT_EQ(QVProjectile::LiveCount(), 1);
    EXPECT_EQ(processCollDispatch->MoverCount(), movers + 1);
    props_->updateScene(3);
    EXPECT_EQ(QVProjectile::LiveCount(), 0);
    EXPECT_EQ(TasksOf(missed), 0);

    auto* late = new Bullet;
    late->Start();
    ASSERT_EQ(QVProjectile::LiveCount(), 1);
    delete props_;
    props_ = nullptr;
    EXPECT_EQ(QVProjectile::LiveCount(), 0);
    EXPECT_EQ(TasksOf(late), 0);
}

// A level whose map file names a Lit file is prelit as it loads: the
// listed model takes the file's colours.
TEST_F(GlobalPropsTest, ALevelsLitFilePrelightsItsModels)
{
    std::FILE* file = std::fopen("level2.map", "a");
    ASSERT_NE(file, nullptr);
    std::fputs("PreLighting: level2.lit\n", file);
    std::fclose(file);
    file = std::fopen("level2.lit", "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("QVLITV100\nnodecount: 1\nprelit probe\n1\nVertex #0\nred: 255\ngreen: 255\nblue: 255\n", file);
    std::fclose(file);
    Make();
    // The engine's registry holds the level's models.
    ASSERT_EQ(VxBegin(), VX_OK);
    vx_model* model = VxModelAllocate("prelit probe", 3, 1);
    model->flags |= VX_MODF_UPDATEABLE;
    model->faces[0].vertices[1] = 1;
    model->faces[0].vertices[2] = 2;
    model->vertices[1].p.v[0] = 1.0f;
    model->vertices[2].p.v[1] = 1.0f;
    VxModelAdd(model);
    props_->updateScene(2);
    EXPECT_EQ(model->vertices[0].red, 255);
    EXPECT_EQ(model->vertices[0].index, 136);
    EXPECT_EQ(model->vertices[1].red, 0);
    delete props_;
    props_ = nullptr;
    VxEnd();
}

TEST_F(GlobalPropsTest, MasterObjectsAreInitialisedOnTheSecondLoadOnly)
{
    Make();
    std::vector<int> inits;
    for (int level = 1; level <= 3; ++level) {
        Take();
        props_->updateScene(level);
        const Lines lines = Take();
        inits.push_back(static_cast<int>(std::count(lines.begin(), lines.end(), "QVGameObjs::Init")));
    }
    EXPECT_EQ(inits, (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(GlobalProps::updateSceneCount, 3);

    // A second game in the same process counts from its own start.
    delete props_;
    Make();
    inits.clear();
    for (int level = 1; level <= 2; ++level) {
        Take();
        props_->updateScene(level);
        const Lines lines = Take();
        inits.push_back(static_cast<int>(std::count(lines.begin(), lines.end(), "QVGameObjs::Init")));
    }
    EXPECT_EQ(inits, (std::vector<int>{0, 1}));
}

// A level past the level table opens no file; every step still runs and
// the loaders read their defaults.
TEST_F(GlobalPropsTest, ALevelOutsideTheTableStillRunsEveryStep)
{
    Make();
    Take();
    // The level is the game's current one before it is built, as the
    // script engine makes it in a load.
    GameLevel::Set(5);
    props_->updateScene(5);
    EXPECT_EQ(Take(), FirstLoad(5, "(null)"));
    const auto log = platform::TraceLog();
    EXPECT_NE(std::find(log.begin(), log.end(), "Error: Level out of range in LevelMap.\n"), log.end());
    MSG msg{};
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {}
}

TEST_F(GlobalPropsTest, TracesThePrelightTime)
{
    Make();
    props_->updateScene(1);
    const auto log = platform::TraceLog();
    EXPECT_NE(std::find(log.begin(), log.end(), "PreLight loadtime: 0.000000 seconds.\n"), log.end());
}

TEST_F(GlobalPropsTest, ShutsTheGameDownInOrder)
{
    Make();
    props_->updateScene(1);
    Take();
    delete props_;
    props_ = nullptr;
    const Lines expected = Concat({kSoundAndMusic,
                                   kWorld,
                                   kMediaRecords,
                                   {
                                       "QV3DCollDispatch::Reset",
                                       "QVGameObjs::Destroy",
                                       "QVStatus::Destroy",
                                       "QV3DCollDispatch::~QV3DCollDispatch",
                                       "CameraPropMap::~CameraPropMap",
                                       "QVSoundManager::Destroy",
                                       "FollowCam::~FollowCam",
                                       "QVDirectInput::Shutdown",
                                       "QVstartMap::Release",
                                   }});
    EXPECT_EQ(Take(), expected);
    EXPECT_EQ(theHero, nullptr);
    EXPECT_EQ(processCollDispatch, nullptr);
    EXPECT_EQ(GlobalProps::current, nullptr);
    // The control panel and the camera props are gone with it.
    EXPECT_EQ(CntrlpanMap::Current(), nullptr);
    for (int level = 1; level <= 4; ++level)
        EXPECT_EQ(CameraProp::Find(level), nullptr) << level;
    // Materials are left as loaded again.
    EXPECT_EQ(kr3dWorldServices().setupMaterialFromName, nullptr);
}

TEST_F(GlobalPropsTest, ShutdownRestoresTheSavedCursorClipping)
{
    const RECT desktop{10, 20, 300, 200};
    ClipCursor(&desktop);
    Make();
    const RECT other{0, 0, 5, 5};
    ClipCursor(&other);
    delete props_;
    props_ = nullptr;
    RECT now{};
    GetClipCursor(&now);
    EXPECT_EQ(now.left, 10);
    EXPECT_EQ(now.top, 20);
    EXPECT_EQ(now.right, 300);
    EXPECT_EQ(now.bottom, 200);
    ClipCursor(nullptr);
}

TEST_F(GlobalPropsTest, AtMostFortyLevelsArePlayable)
{
    const struct {
        int files, playable;
    } cases[] = {{0, 0}, {1, 1}, {39, 39}, {40, 40}, {41, 40}, {255, 40}};
    for (const auto& c : cases) {
        // The camera props read every playable level's map file: each
        // slot names level 1's (the start-up map goes with each GlobalProps).
        QVsUpSceneMgr* table = StartMap.GetStartupSceneMgr();
        for (int slot = 0; slot < c.files; ++slot)
            std::snprintf(table->mapFiles[slot], QVsUpSceneMgr::NameSize, "level1.map");
        table->numMapFiles = c.files;
        Make();
        EXPECT_EQ(GlobalProps::GetNumPlayableGameLevels(), c.playable) << c.files;
        EXPECT_EQ(GlobalProps::numPlayableGameLevels, c.playable);
        delete props_;
        props_ = nullptr;
    }
}

TEST_F(GlobalPropsTest, InitReadsTheSettingsAndRegistersTheRenderTick)
{
    const struct {
        int texture, lighting;
        int texturingIsOn, skyIsOn, styleFirst, styleSecond;
    } cases[] = {
        {-1, -1, 1, 1, 0, 0},
        {-1, 1, 1, 0, 1, 16},
        {0, -1, 0, 1, 0, 0},
        {1, 0, 0, 0, 1, 16},
    };
    for (const auto& c : cases) {
        processSettings.settings[enSETTING_TEXTURE] = c.texture;
        processSettings.settings[enSETTING_LIGHTING] = c.lighting;
        Make();
        props_->init();
        EXPECT_EQ(props_->TexturingIsOn, c.texturingIsOn) << c.texture;
        EXPECT_EQ(props_->SkyIsOn, c.skyIsOn) << c.lighting;
        EXPECT_EQ(GlobalProps::RenderStyleFirst(), c.styleFirst);
        EXPECT_EQ(GlobalProps::RenderStyleSecond(), c.styleSecond);
        sched_.remove(&processRenderTick);
        delete props_;
        props_ = nullptr;
    }
}

TEST_F(GlobalPropsTest, TheRenderTickRunsAtTheEndOfEveryPass)
{
    Make();
    props_->init();
    int ticks = 0;
    for (KrSchedItem* item = krTheEndFramePhase->next; item; item = item->next)
        if (item->tag == &processRenderTick && item->data == &processRenderTick && item->interval == 1) ++ticks;
    EXPECT_EQ(ticks, 1);
    const DWORD start = timeGetTime();
    for (int i = 0; i < 15; ++i)
        sched_.runAllPhases();
    EXPECT_EQ(RenderTickTask::FrameCount(), 15u);
    EXPECT_EQ(timeGetTime() - start, 1000u);
    sched_.remove(&processRenderTick);
}

TEST_F(GlobalPropsTest, InitPublishesTheScreenToTheScripts)
{
    Make();
    Take();
    props_->init();
    const GEM::Variable* height = GameEngine.GetVariable(GEM::Grammar::Letters("SCREENHEIGHT"));
    const GEM::Variable* width = GameEngine.GetVariable(GEM::Grammar::Letters("SCREENWIDTH"));
    const GEM::Variable* type = GameEngine.GetVariable(GEM::Grammar::Letters("SCREENTYPE"));
    ASSERT_NE(height, nullptr);
    ASSERT_NE(width, nullptr);
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(height->Float, 0.0f);  // no screen pixelmap here
    EXPECT_EQ(width->Float, 0.0f);
    EXPECT_EQ(type->Type, GEM::Variable::Characters_Variable);
    EXPECT_EQ(Take(), Lines{"GEM::Loading"});
    sched_.remove(&processRenderTick);
}

TEST_F(GlobalPropsTest, ScriptSwitchesForLightingAndTexturing)
{
    Make();
    const struct {
        bool sky;
        int value;
        int texturingIsOn, skyIsOn, styleFirst;
    } steps[] = {
        {false, -1, 1, 1, 0}, {false, 7, 1, 1, 0}, {false, 1, 1, 0, 1},
        {true, 0, 0, 0, 1},   {true, -1, 1, 0, 1}, {true, 5, 0, 0, 1},
    };
    for (const auto& s : steps) {
        if (s.sky)
            GlobalProps::updateSky(s.value);
        else
            GlobalProps::updateTexture(s.value);
        EXPECT_EQ(props_->TexturingIsOn, s.texturingIsOn) << s.value;
        EXPECT_EQ(props_->SkyIsOn, s.skyIsOn) << s.value;
        EXPECT_EQ(GlobalProps::RenderStyleFirst(), s.styleFirst) << s.value;
    }
}

TEST_F(GlobalPropsTest, MouseMovementReachesThePlayer)
{
    Make();
    ASSERT_NE(theHero, nullptr);
    platform::InputEvent e;
    e.type = platform::InputEvent::Type::MouseMove;
    e.dx = 6;
    e.dy = -4;
    hl::QueueEvent(e);
    sched_.runAllPhases();
    EXPECT_EQ(theHero->mouseDx, 12);
    EXPECT_EQ(theHero->mouseDy, 8);
    const Lines lines = QVCallJournal::Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "FollowCam::UpdateCursorPosition 6 -4"), lines.end());
}

// The debug menu's position box shows the player; without one, the origin.
TEST_F(GlobalPropsTest, ThePositionBoxShowsThePlayer)
{
    Make();
    ASSERT_NE(theHero, nullptr);
    theHero->position = KrVector3{1.5f, -2.0f, 3.0f};
    theHero->orientation = KrRotation(0.0f, 0.6f, 0.0f, 0.8f);
    DebugPositionBox();
    delete props_;
    props_ = nullptr;
    DebugPositionBox();
    const auto boxes = hl::MessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text.substr(0, boxes[0].text.find("\nPortal")),
              "Position: 1.500000 -2.000000 3.000000\nOrientation: 0.000000 0.600000 0.000000 0.800000");
    EXPECT_EQ(boxes[1].text.substr(0, boxes[1].text.find("\nPortal")),
              "Position: 0.000000 0.000000 0.000000\nOrientation: 0.000000 0.000000 0.000000 1.000000");
}

}  // namespace
