#include "game/shell/SceneManager.h"

#include <new>

#include "engine/core/VxDiag.h"
#include "engine/objdb/VxMaterial.h"
#include "engine/objdb/VxObjRegistry.h"
#include "engine/pixelmap/VxPixelmap.h"
#include "framework/KrKeyboardPoll.h"
#include "framework/KrLoad.h"
#include "framework/KrMemory.h"
#include "framework/KrSched.h"
#include "framework/KrTitle.h"
#include "framework/KrTrace.h"
#include "framework/display/KrDisplayHost.h"
#include "framework/display/KrStage.h"
#include "framework/forum3d/Kr3dForum.h"
#include "framework/forum3d/Kr3dSceneMedia.h"
#include "game/base/GameLevel.h"
#include "game/base/KeyBindings.h"
#include "game/base/QVCallJournal.h"
#include "game/base/QVstartMap.h"
#include "game/base/QvLevelMap.h"
#include "game/base/SettingStorage.h"
#include "game/creatures/FollowCam.h"
#include "game/gem/Gem.h"
#include "game/media/QVMediaHolds.h"
#include "game/media/QVSoundManager.h"
#include "game/screens/MenuCommands.h"
#include "game/shell/GlobalProps.h"
#include "game/shell/SaveGame.h"
#include "game/shell/Wiring.h"
#include "game/world/effects/ColourTables.h"
#include "game/world/scene/CameraProp.h"

std::int32_t processGamePaused = 0;

SceneManager* SceneManager::current = nullptr;
std::int32_t SceneManager::count = 0;
vx_pixelmap** SceneManager::listpMaps = nullptr;
KrSchedPhase* SceneManager::resumePhase = nullptr;
int SceneManager::keyPressCount = 1;
int SceneManager::heldKey = 0;
bool SceneManager::clickOnly = false;

namespace {

constexpr int kCreditsMovie = 20;

// Whether the release freed a running display's buffers, which the retake
// then starts again.
bool g_displayReleased = false;

// The maps the release takes out of the registry, held until the retake
// puts them back: one whose owner lets go meanwhile (a picture deleted by
// a script) is freed only once it is registered again. Lifetime: one
// release.
QVMediaHolds g_releasedMaps;

KrSched* Scheduler() { return theTitle ? theTitle->scheduler : nullptr; }

bool InArray(const KrSchedPhase* phase)
{
    KrSched* sched = Scheduler();
    if (!sched || !phase) return false;
    for (std::uint32_t i = 0; i < sched->phaseCount(); ++i)
        if (sched->phaseAt(i) == phase) return true;
    return false;
}

void RemovePhase(KrSchedPhase* phase)
{
    if (KrSched* sched = Scheduler(); sched && phase) sched->removePhase(phase);
}

// Inserts the phase held in a global before another; the global takes the
// handle the scheduler gives back (unchanged when memory ran out).
void InsertPhaseBefore(KrSchedPhase*& phase, KrSchedPhase* before)
{
    KrSched* sched = Scheduler();
    if (!sched || !phase) return;
    if (KrSchedPhase* inserted = sched->insertPhase(phase, before)) phase = inserted;
}

// The collision and camera phases go back before the anchor, after
// everything already in the game-logic phase.
void ReinsertCameraPhases()
{
    RemovePhase(krTheCollisionPhase);
    RemovePhase(krTheCameraPhase);
    InsertPhaseBefore(krTheCollisionPhase, krTheAnchorPhase);
    InsertPhaseBefore(krTheCameraPhase, krTheAnchorPhase);
}

void RefreshKeyboardPoller()
{
    if (theTitle && theTitle->platformData) UpdateKeyboardPoller();
}

int PlayableLevels() { return GlobalProps::GetNumPlayableGameLevels(); }

bool IsPlayable(int level) { return level >= 1 && level <= PlayableLevels() && level <= SceneManager::MaxGameLevels; }

void CheckClickTask(void* instance) { SceneManager::checkClick(static_cast<SceneManager*>(instance)); }

vx_uint32 UpdateMaterial(vx_material* material, void*)
{
    VxMaterialUpdate(material, SceneManager::MaterialUpdateAll);
    return 0;
}

}  // namespace

SceneManager::SceneManager()
{
    krTrace("SceneManager constructor\n");
    current = this;
    GameLevel::Set(GameLevel::First);
    KrScene::setCurrentScene(this);
    OfferScriptServices();
}

SceneManager::~SceneManager()
{
    // Phases that are out go back, so that the scheduler frees them; the
    // waiter's phase is ours.
    if (KrSched* sched = Scheduler()) {
        sched->remove(this);
        if (!InArray(krTheAnchorPhase)) InsertPhaseBefore(krTheAnchorPhase, krThePresentationPhase);
        if (!InArray(krTheCameraPhase)) InsertPhaseBefore(krTheCameraPhase, krTheAnchorPhase);
        if (!InArray(krTheCollisionPhase)) InsertPhaseBefore(krTheCollisionPhase, krTheCameraPhase);
        if (!InArray(krTheActorPhase)) InsertPhaseBefore(krTheActorPhase, krTheCollisionPhase);
        RemovePhase(resumePhase);
    }
    krFree(resumePhase);
    resumePhase = nullptr;
    heldKey = 0;
    clickOnly = false;
    processGamePaused = 0;
    WithdrawScriptServices();
    if (current == this) {
        current = nullptr;
        GameLevel::Set(GameLevel::First);
    }
}

void SceneManager::init()
{
    ReinsertCameraPhases();
    for (int i = 0; i < MaxGameLevels; ++i)
        gameLevel[i] = krPPLevelScene(i + 1);
    KrScene::releaseGlobalScene();
    // The first level's map file that does not open ends the game before
    // anything of the level is made: there is no level to stay in. A table
    // without levels runs the title alone.
    const int level = GameLevel::Current();
    const bool inTable = StartMap.GetStartupSceneMgr()->MapFileName(level) != nullptr;
    if (inTable && !QvLevelMap::CheckOpens(level, true)) return;
    GameEngine.Load_Level_By_Number(level, GEM::LoadNew);
}

void SceneManager::RegisterClassCreator()
{
    krClassCreators[KrClass_BootScene].createScene = &SceneManager::Create;
    krClassCreators[KrClass_BootScene].size = sizeof(SceneManager);
}

KrScene* SceneManager::Create() { return new (std::nothrow) SceneManager; }

void SceneManager::playMovie(int)
{
    clearScreen();
    if (theHero) theHero->Hibernate();
    RemovePhase(krTheActorPhase);
    RemovePhase(krTheCollisionPhase);
    RemovePhase(krTheCameraPhase);
}

void SceneManager::displayNewMenu(enMENU_CHOICE menu)
{
    if (menu < enMAIN_MENU || menu >= enNUM_MENU_TYPES) {
        krTrace("SceneManager: there is no menu screen %d\n", static_cast<int>(menu));
        return;
    }
    if (menu != enLOAD_MENU) LoadIntroPalette();
    // Only a menu that has a scene loads one.
    if (current && current->menuScreen[menu] > KrPPBootScene) current->load(current->menuScreen[menu]);
    if (theHero) theHero->Hibernate();
    RemovePhase(krTheCollisionPhase);
    RemovePhase(krTheCameraPhase);
}

void SceneManager::displayMainMenu() { displayNewMenu(enMAIN_MENU); }

void SceneManager::playCreditsMovie() { playMovie(kCreditsMovie); }

void SceneManager::playNextComicSeq() { saveGame(); }

void SceneManager::prepNewGame()
{
    setGameLevel(1);
    if (theHero) theHero->FlushWeapons();
}

void SceneManager::resumeGameNewLevel()
{
    InsertPhaseBefore(krTheCameraPhase, krTheAnchorPhase);
    InsertPhaseBefore(krTheCollisionPhase, krTheCameraPhase);
    startGameLevel();
    if (theHero) theHero->deHibernate();
}

void SceneManager::setGameLevel(int level)
{
    if (!current) return;
    if (!IsPlayable(level)) {
        krTrace("SceneManager: level %d is not a playable level (1 to %d); ignored.\n", level, PlayableLevels());
        return;
    }
    GameLevel::Set(level);
}

void SceneManager::startGameLevel()
{
    if (!current) return;
    const int level = GameLevel::Current();
    if (!IsPlayable(level)) {
        krTrace("SceneManager: level %d is not a playable level (1 to %d); not started.\n", level, PlayableLevels());
        return;
    }
    QVCallJournal::Write("SceneManager::startGameLevel %d", level);
    // 1. The player at the level's start.
    const KrVector3 position = CameraProp::GetPosition(level);
    const KrRotation orientation = CameraProp::GetOrientation(level);
    if (theHero) {
        theHero->setStartPos(position, orientation);
        theHero->GoToStart();
    }
    // 2. Colour tables; the previous level's media records go.
    LoadLevelColourTables();
    kr3dPurgeLevelMedia();
    // 3. The world.
    if (GlobalProps::current) GlobalProps::current->updateScene(level);
    // 4. The level's scene.
    current->load(current->gameLevel[level - 1]);
    // 5. Into the level; menu checks from the materials; keys.
    if (theHero) theHero->StartIntoLevel(level);
    UpdateMaterialFlagChecks();
    RefreshKeyboardPoller();
    // The 3D forum draws from here on, the level's first frame whole;
    // level completion switched it off.
    kr3dRenderMode = 1;
}

void SceneManager::levelComplete()
{
    suspendGame();
    if (theHero) SetSaveInfo(theHero->ammunition[0], theHero->ammunition[1], theHero->ammunition[2], theHero->lives);
    kr3dRenderMode = 0;
    if (current) {
        const bool last = GameLevel::Current() == GlobalProps::GetNumPlayableGameLevels();
        if (last && theHero) theHero->SetLifeStatus(enHERO_SUSPENDED);
        GameLevel::Set(last ? 0 : GameLevel::Current() + 1);
    }
    clickToResume(&SceneManager::playNextComicSeq);
}

void SceneManager::suspendGame()
{
    processGamePaused = 1;
    RemovePhase(krTheActorPhase);
    RemovePhase(krTheCollisionPhase);
    RemovePhase(krTheCameraPhase);
    RemovePhase(krTheAnchorPhase);
    RefreshKeyboardPoller();
}

void SceneManager::resumeGame()
{
    processGamePaused = 0;
    InsertPhaseBefore(krTheAnchorPhase, krThePresentationPhase);
    InsertPhaseBefore(krTheCameraPhase, krTheAnchorPhase);
    InsertPhaseBefore(krTheCollisionPhase, krTheCameraPhase);
    InsertPhaseBefore(krTheActorPhase, krTheCollisionPhase);
    RefreshKeyboardPoller();
}

void SceneManager::clickToResume(ResumeFunc function)
{
    if (!current) {
        krTrace("SceneManager: no scene manager to resume.\n");
        return;
    }
    current->resumeFunc = function;
    clickOnly = false;
    KrSched* sched = Scheduler();
    if (!sched) return;
    if (!resumePhase) {
        resumePhase = sched->insertPhase(nullptr, krThePresentationPhase);
    } else {
        InsertPhaseBefore(resumePhase, krThePresentationPhase);
    }
    if (resumePhase) sched->insertFunc(resumePhase, CheckClickTask, current, current, 1, 1, "checkClick");
}

void SceneManager::waitForClick(ResumeFunc function)
{
    clickToResume(function);
    clickOnly = true;
    // A click made in play, which the game reads from the host's flags,
    // is no answer to this wait: its latch is read off here.
    for (int key = FirstClickKey; key <= LastClickKey; ++key)
        krKeyDown(key);
}

void SceneManager::checkClick(SceneManager* instance)
{
    // 1. Any key: the one seen going down counts once it is released.
    bool keyDown = false;
    bool pressed = false;
    if (heldKey != 0) {
        keyDown = true;
        if (!krKeyDown(heldKey)) {
            heldKey = 0;
            pressed = true;
        }
    } else {
        const int first = clickOnly ? FirstClickKey : FirstWaitKey;
        const int last = clickOnly ? LastClickKey : LastWaitKey;
        for (int key = first; key <= last; ++key) {
            if (krKeyDown(key)) {
                heldKey = key;
                keyDown = true;
                break;
            }
        }
    }
    // 2. Consecutive presses.
    if (!keyDown) {
        keyPressCount = 0;
        return;
    }
    if (!pressed) return;
    ++keyPressCount;
    // 3. The first press after a pass without a key resumes.
    if (keyPressCount != 1) return;
    if (KrSched* sched = Scheduler()) {
        if (instance) sched->remove(instance);
        RemovePhase(resumePhase);
    }
    clickOnly = false;
    resumeGame();
    SceneManager* self = instance ? instance : current;
    if (!self || !self->resumeFunc) return;
    const ResumeFunc function = self->resumeFunc;
    function();
    if (current == self && self->resumeFunc == function) self->resumeFunc = nullptr;
}

void SceneManager::clearScreen()
{
    vx_pixelmap* back = krHostBackBuffer();
    if (!back) return;
    VxPixelmapFill(back, 0);
    if (auto* stage = dynamic_cast<KrWindowStage*>(theStage)) KrWindowStage::paint(stage);
}

void SceneManager::dominateTheSubversiveParadigm()
{
    if (listpMaps) {
        krTrace("SceneManager: the display is released already.\n");
        return;
    }
    // 1. Sounds and the game stop.
    SoundManager.CleanupSounds();
    suspendGame();
    // 2. Every pixelmap of the registry.
    count = VxMapCount("*");
    if (count > 0) {
        listpMaps = static_cast<vx_pixelmap**>(krCalloc(static_cast<std::size_t>(count), sizeof(vx_pixelmap*)));
        const vx_int32 fetched = listpMaps ? VxMapFindMany("*", listpMaps, count) : 0;
        if (fetched != count) {
            VxFailure("There was an error getting all the pixelmaps from the registry");
            count = fetched;
        }
        // 3. Out of the registry.
        if (listpMaps) g_releasedMaps.TakeMapsOut(listpMaps, count);
    } else {
        count = 0;
    }
    if (auto* stage = dynamic_cast<KrWindowStage*>(theStage)) {
        stage->ready = 0;
        stage->surface.freeBuffers();
    }
    g_displayReleased = krHostScreen() != nullptr || krHostBackBuffer() != nullptr;
    krHostFreeBuffers();
}

void SceneManager::restoreTheEvilHegemony()
{
    // 1. The device starts again with the host's state (when a display
    // was running at the release).
    if (g_displayReleased) {
        g_displayReleased = false;
        if (krHostStartDevice(nullptr) != 0) {
            krTrace("SceneManager: the display device did not start again.\n");
        } else if (auto* stage = dynamic_cast<KrWindowStage*>(theStage)) {
            if (vx_pixelmap* back = krHostBackBuffer()) stage->resize(0, 0, back->width, back->height);
        }
    }
    // 2. The pixelmaps go back.
    if (listpMaps) {
        g_releasedMaps.PutMapsBack(listpMaps, count);
        krFree(listpMaps);
        listpMaps = nullptr;
    }
    g_releasedMaps.LetGoAll();
    // 3. Every material is rebuilt.
    VxMaterialEnum("*", UpdateMaterial, nullptr);
    count = 0;
    // 4. Play again, with the level's sounds.
    resumeGame();
    SoundManager.LoadSounds(false);
}
