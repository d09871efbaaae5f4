#include "game/shell/GlobalProps.h"

#include <algorithm>
#include <new>

#include "engine/core/VxDiag.h"
#include "engine/core/VxLevelBudget.h"
#include "engine/objdb/VxActor.h"
#include "engine/pixelmap/VxPixelmap.h"
#include "framework/KrLoad.h"
#include "framework/KrScene.h"
#include "framework/KrSched.h"
#include "framework/KrTitle.h"
#include "framework/KrTrace.h"
#include "framework/display/KrDisplayHost.h"
#include "framework/forum3d/Kr3dForum.h"
#include "framework/forum3d/Kr3dSceneGraphProperty.h"
#include "framework/forum3d/Kr3dSceneMedia.h"
#include "game/base/QVCallJournal.h"
#include "game/base/QVStatus.h"
#include "game/base/QVstartMap.h"
#include "game/base/QvLevelMap.h"
#include "game/base/SettingStorage.h"
#include "game/creatures/FollowCam.h"
#include "game/creatures/kinds/QVProjectile.h"
#include "game/gem/Gem.h"
#include "game/gem/GemGrammar.h"
#include "game/media/CDMusic.h"
#include "game/media/QVDirectInput.h"
#include "game/media/QVModelHeader.h"
#include "game/media/QVSoundManager.h"
#include "game/shell/RenderTickTask.h"
#include "game/shell/Wiring.h"
#include "game/world/WorldLevel.h"
#include "game/world/anim/QV3DAnimDispatch.h"
#include "game/world/collision/QV3DCollDispatch.h"
#include "game/world/effects/ColourTables.h"
#include "game/world/logic/QVGameObjs.h"
#include "game/world/scene/CameraProp.h"
#include "platform/CRuntime.h"
#include "platform/Clock.h"
#include "platform/Input.h"
#include "platform/Window.h"

GlobalProps* GlobalProps::current = nullptr;
int GlobalProps::numPlayableGameLevels = 0;
vx_actor* GlobalProps::globalsRoot = nullptr;     // forum: "/Globals"
vx_actor* GlobalProps::cameraRoot = nullptr;      // forum: "/camera"
vx_actor* GlobalProps::lensFlaresRoot = nullptr;  // forum: "/LensFlares"
vx_actor* GlobalProps::objectsRoot = nullptr;     // forum: "/Globals/Objects"
int GlobalProps::updateSceneCount = 0;
CameraPropMap* GlobalProps::cameraPropMap = nullptr;
int GlobalProps::renderStyle[2] = {1, 16};

namespace {

// A progress text on the status line.
void Say(const char* text)
{
    QVCallJournal::Write("status %s", text);
    Status.Print("%s", text);
}

void DeleteModelHeader(void* header) { delete static_cast<QVModelHeader*>(header); }

}  // namespace

GlobalProps::GlobalProps()
{
    // 1. Cursor: keep the desktop's clipping for the destructor, clip to
    // the game window.
    win32::GetClipCursor(&desktopBounds);
    krHostClipCursorToWindow();

    // 2. The one instance; the game's services; a fresh random sequence.
    // Scene graphs hand their models' headers back to the game.
    current = this;
    // The level loads are counted from the game's start: the program's, and
    // a second game's in the same process (the tests boot several).
    updateSceneCount = 0;
    WireGameServices();
    kr3dSetSceneGraphUserDeleters(&DeleteModelHeader, nullptr);
    crt::srand(static_cast<unsigned>(win32::timeGetTime()));

    // 3. Status line.
    Status.Init();
    Say("Initializing Game Engine ");
    Say("Initializing Collision Engine");

    // 4. Collision engine, its pass just after the animation dispatcher's
    // tick in the collision phase.
    levelAnimDispatch.InsertTickTask();
    processCollDispatch = new QV3DCollDispatch;

    // 5. DirectInput; the mouse turns the player.
    Say("Initializing DirectInput");
    processDirectInput.Init();

    // 6. The start-up map's player record.
    const QVsUpFollowCam* cam = StartMap.GetStartupFollowCam();

    // 7. The player.
    Say("Initializing FollowCam");
    auto* player = new FollowCam(
        cam->StartPosition, cam->StartOrientation, cam->vehicleMaxForce, cam->vehicleMaxTurning, cam->vehicleMaxFalling,
        cam->vehicleMaxPitching, cam->vehicleMaxRising, cam->vehicleFriction, cam->vehicleMaxFlowFieldEffect,
        cam->vehicleCameraJerkDampning, cam->vehicleCameraJerkSpringConst, cam->vehicleBankerHowMuchTilting,
        cam->walkSpeed, cam->runSpeed, cam->walkJump, cam->runJump, cam->UpVector, cam->doubleThrustStrength,
        cam->brakeStrength, cam->pitchSpeed, cam->turnSpeed, cam->reboundSpeed, cam->FieldOfView,
        cam->oneIfItsAJumperZeroIfItsAThruster, cam->ForceFieldStrength);
    player->init();

    // 8. Sound.
    SoundManager.Init();

    // 9. and 10. Camera props and colour tables.
    cameraPropMap = new CameraPropMap;
    InitColourTables();

    // 11. The scene-graph roots; no portal cell yet.
    Kr3dForum* forum = kr3dExistingForum();
    vx_actor* root = forum != nullptr ? forum->root : nullptr;
    globalsRoot = root != nullptr ? VxActorSearch(root, "/Globals") : nullptr;
    cameraRoot = root != nullptr ? VxActorSearch(root, "/camera") : nullptr;
    lensFlaresRoot = root != nullptr ? VxActorSearch(root, "/LensFlares") : nullptr;
    objectsRoot = globalsRoot != nullptr ? VxActorSearch(globalsRoot, "/Objects") : nullptr;
}

GlobalProps::~GlobalProps()
{
    EndLevel();
    if (processCollDispatch != nullptr) processCollDispatch->Reset();
    GameObjs.Destroy();
    Status.Destroy();
    delete processCollDispatch;
    processCollDispatch = nullptr;
    levelAnimDispatch.RemoveTickTask();
    delete cameraPropMap;
    cameraPropMap = nullptr;
    ReleaseColourTables();
    SoundManager.Destroy();
    delete theHero;
    processDirectInput.Shutdown();
    StartMap.Release();
    win32::ClipCursor(&desktopBounds);
    globalsRoot = cameraRoot = lensFlaresRoot = objectsRoot = nullptr;
    if (current == this) current = nullptr;
    // Last, once the player (whose deletion closes the menu) is gone.
    WithdrawGameServices();
}

void GlobalProps::init()
{
    TexturingIsOn = GetSettingValue(enSETTING_TEXTURE) == -1 ? 1 : 0;
    updateTexture(GetSettingValue(enSETTING_LIGHTING) == -1 ? -1 : 1);
    if (theTitle != nullptr && theTitle->scheduler != nullptr && krTheEndFramePhase != nullptr)
        theTitle->scheduler->insertFunc(krTheEndFramePhase, &RenderTickTask::Tick, &processRenderTick,
                                        &processRenderTick, 1, 1, nullptr);
    initGEMVars();
}

void GlobalProps::updateTexture(int value)
{
    if (value != -1 && value != 1) return;
    const bool lit = value == -1;
    if (current != nullptr) current->SkyIsOn = lit ? 1 : 0;
    renderStyle[0] = lit ? 0 : 1;
    renderStyle[1] = lit ? 0 : 16;
}

void GlobalProps::updateSky(int value)
{
    if (current != nullptr) current->TexturingIsOn = value == -1 ? 1 : 0;
}

int GlobalProps::GetNumPlayableGameLevels()
{
    numPlayableGameLevels = StartMap.GetStartupSceneMgr()->PlayableLevels();
    return numPlayableGameLevels;
}

void GlobalProps::initGEMVars()
{
    const int device = krHostDeviceIndex();
    const char* name = device < KrHostDeviceNames ? krHostDeviceName(device) : nullptr;
    GameEngine.SetVariable(GEM::Global, GEM::Grammar::Letters("SCREENTYPE"),
                           GEM::Grammar::Characters(name ? name : ""));
    const vx_pixelmap* screen = krHostScreen();
    GameEngine.SetVariable(GEM::Global, GEM::Grammar::Letters("SCREENHEIGHT"),
                           screen != nullptr ? static_cast<float>(screen->height) : 0.0f);
    GameEngine.SetVariable(GEM::Global, GEM::Grammar::Letters("SCREENWIDTH"),
                           screen != nullptr ? static_cast<float>(screen->width) : 0.0f);
    GameEngine.Loading();
}

void GlobalProps::updateScene(int level)
{
    // 1. The level's map file, read once for its colours and its world. The game's
    // current level (GameLevel.h) is the script engine's to set as the load
    // begins; this is the level built here.
    CurrentLevel = level;
    QvLevelMap map(level);

    // 2. The previous level ends, whole.
    EndLevel();

    // 3. The level's colours, from the same map file, before any material
    // of the level is set up (the master objects' among them).
    LoadLevelColourTables(map);

    // 4. The master objects come in with the second level load only; the
    // player's body goes back to the emptied collision engine.
    if (updateSceneCount++ == 1) GameObjs.Init();
    GameObjs.ClosingLevel();
    if (processCollDispatch != nullptr) {
        processCollDispatch->Reset();
        processCollDispatch->AddMover(theHero != nullptr ? theHero->collisionObj : nullptr);
    }

    // 5. The level's world, in its load order (WorldLevel.h); the sounds
    // come in just after its fixed element. A failure while the level is
    // built names its map file, unless one of the files the map names was
    // being read.
    const VxDiagFileScope reading(map.FileName().c_str());
    WorldLevelSteps steps;
    steps.afterFixedElement = [] { SoundManager.LoadSounds(true); };
    WorldLevel::Begin(map, steps);
}

// The one place a level ends, at a level change and at the shutdown, in
// the reverse of its load: the level's scene (loaded last, after the
// world), the sounds and the music, the shots still flying (they belong to
// the level they were fired in), the level's world whole, and last the
// records of the media the level's scene graphs loaded; then what the
// level charged to its memory budget is given back, and the next level
// starts a new account. The colour tables stay: materials of earlier levels still point at them, and the next
// level's load replaces the level's colour record.
void GlobalProps::EndLevel()
{
    // The boot scene, which owns the game, is no level's.
    if (KrScene* scene = KrScene::getGlobalScene(); scene != nullptr && scene != KrScene::getCurrentScene()) {
        QVCallJournal::Write("KrScene::deleteGlobalScene");
        KrScene::deleteGlobalScene();
    }
    SoundManager.CleanupSounds();
    CDMusicStop(krHostWindow());
    QVProjectile::DestroyAll();
    WorldLevel::End();
    kr3dPurgeLevelMedia();
    VxLevelBudgetNewLevel();
}

KrActor* GlobalProps::Create() { return new GlobalProps; }

void GlobalProps::RegisterClassCreator()
{
    krClassCreators[KrClass_GroupActor] =
        KrClassCreator{&GlobalProps::Create, nullptr, nullptr, nullptr, sizeof(GlobalProps)};
}
