#include "game/shell/SceneManager.h"

#include <istream>
#include <memory>
#include <new>
#include <ostream>
#include <string>
#include <utility>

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
#include "game/base/KeyBindings.h"
#include "game/base/KrCallJournal.h"
#include "game/base/LevelStateStore.h"
#include "game/base/QVstartMap.h"
#include "game/base/QvLevelMap.h"
#include "game/base/SettingStorage.h"
#include "game/creatures/CreatureManager.h"
#include "game/creatures/FollowCam.h"
#include "game/gem/Gem.h"
#include "game/media/CDMusic.h"
#include "game/media/QVSoundManager.h"
#include "game/shell/GlobalProps.h"
#include "game/shell/SaveGame.h"
#include "game/screens/MenuCommands.h"
#include "game/ui/QVBackpack.h"
#include "game/ui/QVImageManager.h"
#include "game/ui/QVPixelMap.h"
#include "game/ui/QVSelector.h"
#include "game/ui/Rorivire.h"
#include "game/world/CameraProp.h"
#include "game/world/QV3DAnimDispatch.h"
#include "game/world/QVGameObjs.h"
#include "game/world/QVLensFlare.h"
#include "game/world/QVPortalRenderer.h"
#include "game/world/WorldServices.h"
#include "game/world/anim/QV3DAnimAction.h"
#include "game/world/anim/QV3DAnimDevice.h"
#include "game/world/anim/Vta.h"
#include "game/world/effects/AnimatedTextureSet.h"
#include "game/world/effects/ColourTables.h"
#include "game/world/effects/QVFogPulse.h"
#include "game/world/effects/TexturePulse.h"
#include "game/world/particles/QVParticleSystem.h"
#include "game/world/particles/QVParticleSystemManager.h"

std::int32_t GamePaused = 0;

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

// The script engine's level services.
void StartLevelForScripts(int level)
{
    SceneManager::setGameLevel(level);
    if (SceneManager::current == nullptr || SceneManager::current->currGameLevel != level) return;
    SceneManager::startGameLevel();
}

// The map file of a level about to load: one warning naming it when it
// does not open, and one when it was cut short (the level loads all the
// same, with what the file holds).
bool LevelLoadableForScripts(int level)
{
    if (!QvLevelMap::CheckOpens(level, false)) return false;
    QvLevelMap::WarnIfCutShort(level);
    return true;
}

int CurrentLevelForScripts() { return SceneManager::current ? SceneManager::current->currGameLevel : 0; }

void ResetGameObjects()
{
    GameObjs.ClearGameObjects();
    Backpack.Reset();
}

bool GameObjectAt(int index, const char** name, KrVector3* position)
{
    if (index < 0 || index >= GameObjs.GameObjectCount()) return false;
    const QVGameObject* object = GameObjs.GameObjectAt(index);
    *name = object->Name;
    *position = KrVector3{object->X, object->Y, object->Z};
    return true;
}

bool PlayerPosition(KrVector3* position)
{
    if (theHero == nullptr) return false;
    *position = theHero->position;
    return true;
}

std::string ItemNameForOption(char letter)
{
    char* name = Backpack.GetItemNameForOption(letter);
    std::string text = name;
    delete[] name;
    return text;
}

// The script engine's chat and object-selection panels.
bool UpdatePanel(Rorivire* panel) { return panel->Update(); }

void DeletePanel(Rorivire* panel) { delete panel; }

void AddPanelText(Rorivire* panel, const char* text) { panel->AddText(text); }

// The objects of the scripts' mouse traps glow and can be clicked.
void RegisterSelectable(const char* name) { Selector.RegisterSelectable(name); }

// The per-level stores: the devices' here, the creatures' beside them in
// the creature manager, each stored and restored devices first.
void ClearDeviceStore() { DeviceStore.Clear(); }

void ClearCreatureStore() { CreatureStore.Clear(); }

void StoreLevelState()
{
    DeviceStore.Put(AnimDispatch.SaveState().c_str());
    CreatureManager::StoreLevelState();
}

void RestoreLevelState()
{
    const std::unique_ptr<Word> text(DeviceStore.Get());
    if (text != nullptr) AnimDispatch.RestoreState(*text);
    CreatureManager::RestoreLevelState();
}

void WriteLevelStores(std::ostream& out)
{
    StoreLevelState();
    DeviceStore.Write(out);
    CreatureStore.Write(out);
}

// Both stores are read into stores of their own; the game's are replaced
// only once the whole save has read. A text holding what the devices or
// the creatures never write damages the save.
GEM::GameServices::PutLevelStores ReadLevelStores(std::istream& in)
{
    auto read = std::make_shared<std::pair<LevelStateStore, LevelStateStore>>();
    if (!read->first.Read(in, &QV3DAnimDispatch::IsStateText) || !read->second.Read(in, &IsCreatureStateText))
        return {};
    return [read] {
        DeviceStore.TakeFrom(read->first);
        CreatureStore.TakeFrom(read->second);
        RestoreLevelState();
    };
}

// BEAST: only a level that has a creature manager takes creatures.
void SpawnCreature(const char* kind, const char* identifier, float x, float y, float z, const char* animation,
                   const char* model, const char* pathName, const char* mode)
{
    if (theCreatureManager != nullptr)
        theCreatureManager->SpawnCreature(kind, identifier, x, y, z, animation, model, pathName, mode);
}

// ---- The scripts' devices, flip-books, player, pulses, flares and textures. ----

void DeviceAndAction(const char* device, const char* action, QV3DAnimDevice** found, QV3DAnimAction** named)
{
    *found = AnimDispatch.FindDevice(device);
    *named = *found != nullptr ? (*found)->FindAction(action) : nullptr;
}

bool DeviceExists(const char* device) { return AnimDispatch.FindDevice(device) != nullptr; }

void SetDeviceActionState(const char* device, const char* action, int code)
{
    if (QV3DAnimDevice* found = AnimDispatch.FindDevice(device)) found->SetActionState(action, code);
}

void JumpDeviceToFrame(const char* device, const char* action, int frame)
{
    QV3DAnimDevice* found = nullptr;
    QV3DAnimAction* named = nullptr;
    DeviceAndAction(device, action, &found, &named);
    if (named != nullptr) named->JumpToFrame(frame);
}

void SetDevicePauseFrame(const char* device, const char* action, int frame)
{
    if (QV3DAnimDevice* found = AnimDispatch.FindDevice(device)) found->SetPauseFrame(action, frame);
}

int IsDeviceActionPlaying(const char* device, const char* action)
{
    const QV3DAnimDevice* found = AnimDispatch.FindDevice(device);
    return found != nullptr ? found->IsActionPlaying(action) : -1;
}

void ShowDeviceAction(const char* device, const char* action, bool shown)
{
    QV3DAnimDevice* found = nullptr;
    QV3DAnimAction* named = nullptr;
    DeviceAndAction(device, action, &found, &named);
    if (named == nullptr) return;
    if (shown)
        named->Reveal();
    else
        named->Hide();
}

bool AnimMeshExists(const char* mesh) { return AnimDispatch.FindAnimMesh(mesh) != nullptr; }

void SetAnimMeshAction(const char* mesh, int code)
{
    if (Vta* found = AnimDispatch.FindAnimMesh(mesh)) found->SetAction(code);
}

void SetAnimMeshDirection(const char* mesh, int direction)
{
    if (Vta* found = AnimDispatch.FindAnimMesh(mesh)) found->SetDirection(direction);
}

void ShowAnimMesh(const char* mesh, bool shown)
{
    Vta* found = AnimDispatch.FindAnimMesh(mesh);
    if (found == nullptr) return;
    if (shown)
        found->Show();
    else
        found->Hide();
}

void JumpAnimMeshToFrame(const char* mesh, int frame)
{
    if (Vta* found = AnimDispatch.FindAnimMesh(mesh)) found->JumpToFrame(frame);
}

void PlacePlayer(const KrVector3& position)
{
    if (theHero == nullptr) return;
    KrVector3 where = position;
    KrRotation how = theHero->orientation;
    theHero->SetWhere(where, how);
}

// The script's four numbers are kept as given: a rotation of other than
// unit length stays so.
void SetPlayerOrientation(float x, float y, float z, float w)
{
    if (theHero == nullptr) return;
    KrVector3 where = theHero->position;
    KrRotation how = theHero->orientation;
    how.x = x;
    how.y = y;
    how.z = z;
    how.w = w;
    theHero->SetWhere(where, how);
}

void SetPlayerGravity(float strength)
{
    if (theHero != nullptr) theHero->SetGravity(strength);
}

const char* CoordinateCell(const char* name)
{
    const QVGameObject* coordinate = GameObjs.FindGameObject(name, enOBJ_COORD);
    return coordinate != nullptr ? coordinate->CellName : nullptr;
}

void SetCurrentCell(const char* cell) { QVPortalRenderer::SetCurrentCell(cell); }

// The pulses are freed at once when no level has made the list for them
// (a global LOADING trap at a new game runs before the level loads).
void MakeFogPulse(const int n[13])
{
    QVFogPulse::Make(n[0], n[1], n[2], n[3], n[4], n[5], n[6], n[7], n[8], n[9], n[10], n[11], n[12]);
}

void MakeTexturePulse(const char* material, int start, int end, int period)
{
    TexturePulse::Make(material, start, end, period);
}

void TurnFlareOnOff(const char* geometry, bool on) { QVLensFlare::TurnOnOff(geometry, on ? 1 : 0); }

void ChangeTexture(const char* material, const char* texture) { AnimatedTextureSet::ChangeTexture(material, texture); }

void OfferAnimationAndEffectServices(GEM::GameServices& services)
{
    services.deviceExists = DeviceExists;
    services.setDeviceActionState = SetDeviceActionState;
    services.jumpDeviceToFrame = JumpDeviceToFrame;
    services.setDevicePauseFrame = SetDevicePauseFrame;
    services.isDeviceActionPlaying = IsDeviceActionPlaying;
    services.showDeviceAction = ShowDeviceAction;
    services.animMeshExists = AnimMeshExists;
    services.setAnimMeshAction = SetAnimMeshAction;
    services.setAnimMeshDirection = SetAnimMeshDirection;
    services.showAnimMesh = ShowAnimMesh;
    services.jumpAnimMeshToFrame = JumpAnimMeshToFrame;
    services.placePlayer = PlacePlayer;
    services.setPlayerOrientation = SetPlayerOrientation;
    services.setPlayerGravity = SetPlayerGravity;
    services.coordinateCell = CoordinateCell;
    services.setCurrentCell = SetCurrentCell;
    services.makeFogPulse = MakeFogPulse;
    services.makeTexturePulse = MakeTexturePulse;
    services.turnFlareOnOff = TurnFlareOnOff;
    services.changeTexture = ChangeTexture;
}

void WithdrawAnimationAndEffectServices(GEM::GameServices& services)
{
    if (services.deviceExists != DeviceExists) return;
    services.deviceExists = nullptr;
    services.setDeviceActionState = nullptr;
    services.jumpDeviceToFrame = nullptr;
    services.setDevicePauseFrame = nullptr;
    services.isDeviceActionPlaying = nullptr;
    services.showDeviceAction = nullptr;
    services.animMeshExists = nullptr;
    services.setAnimMeshAction = nullptr;
    services.setAnimMeshDirection = nullptr;
    services.showAnimMesh = nullptr;
    services.jumpAnimMeshToFrame = nullptr;
    services.placePlayer = nullptr;
    services.setPlayerOrientation = nullptr;
    services.setPlayerGravity = nullptr;
    services.coordinateCell = nullptr;
    services.setCurrentCell = nullptr;
    services.makeFogPulse = nullptr;
    services.makeTexturePulse = nullptr;
    services.turnFlareOnOff = nullptr;
    services.changeTexture = nullptr;
}

// ---- end of the scripts' devices, flip-books, player and effects ----

// ---- The scripts' creature commands and particle systems. ----

void SetBeastData(const char* kind, const char* name, const char* item, float value)
{
    if (theCreatureManager != nullptr) theCreatureManager->SetParameter(kind, name, item, value);
}

void SetBeastDisabled(const char* kind, const char* name, int mode)
{
    if (theCreatureManager != nullptr) theCreatureManager->SetDisabled(kind, name, mode);
}

void SetBeastPath(const char* kind, const char* name, const char* path)
{
    if (theCreatureManager != nullptr) theCreatureManager->SetPath(kind, name, path);
}

void* CreateParticleSystem(int id) { return QVParticleSystemManager::CreateSystem(id); }

void LoadParticleSystem(void* system, const char* file)
{
    QVParticleSystemManager::LoadSystem(static_cast<QVParticleSystem*>(system), file);
}

void AttachParticleSystem(void* system, const char* geometry)
{
    if (system != nullptr) static_cast<QVParticleSystem*>(system)->GetEmitter().AttachToActor(geometry);
}

void MoveParticleSystem(void* system, const KrVector3& position)
{
    QVParticleSystemManager::MoveSystem(static_cast<QVParticleSystem*>(system), position.x, position.y, position.z);
}

void DestroyParticleSystem(int id) { QVParticleSystemManager::DestroySystem(id); }

template <class Op>
void VisitCreatureAndParticleServices(GEM::GameServices& services, Op op)
{
    op(services.setBeastData, &SetBeastData);
    op(services.setBeastDisabled, &SetBeastDisabled);
    op(services.setBeastPath, &SetBeastPath);
    op(services.createParticleSystem, &CreateParticleSystem);
    op(services.loadParticleSystem, &LoadParticleSystem);
    op(services.attachParticleSystem, &AttachParticleSystem);
    op(services.moveParticleSystem, &MoveParticleSystem);
    op(services.destroyParticleSystem, &DestroyParticleSystem);
}

// ---- end of the scripts' creature commands and particle systems ----

// The script commands of the backpack, the game objects, the panels, the
// player's suspension, the overlay pictures, the sounds, the CD music and
// the videos.
void AddInventory(const char* name)
{
    if (const QVGameObject* master = GameObjs.FindMasterObj(name); master != nullptr)
        Backpack.AddItem(master->Name, master->InventorySize);
}

void RemoveInventory(const char* name) { Backpack.RemoveItem(name); }

bool HasInventoryItem(const char* name) { return Backpack.HasItem(name); }

std::string InventoryMenu()
{
    char* menu = Backpack.BuildInventoryMenu();
    std::string text = menu != nullptr ? menu : "";
    delete[] menu;
    return text;
}

void AllowPickup(const char* name, bool flag)
{
    if (QVGameObject* object = GameObjs.FindGameObject(name, enOBJ_OBJECT); object != nullptr)
        QVGameObjs::SetPickMeUpState(object, flag);
}

void DestroyObject(const char* name)
{
    if (QVGameObject* object = GameObjs.FindGameObject(name, enOBJ_OBJECT); object != nullptr) GameObjs.PickUp(object);
}

void CreateObject(const char* name, float x, float y, float z) { GameObjs.CreateObject(x, y, z, name); }

void CreateCoordinate(const char* name, float x, float y, float z, const char* cellName)
{
    GameObjs.CreateCoord(x, y, z, name, cellName);
}

bool GameObjectDistance(int index, const char** name, float* distance)
{
    if (index < 0 || index >= GameObjs.GameObjectCount()) return false;
    const QVGameObject* object = GameObjs.GameObjectAt(index);
    *name = object->Name;
    *distance = object->distToHero;
    return true;
}

Rorivire* CreatePanel(float left, float top, float right, float bottom, GEM::GameServices::PanelKind kind)
{
    return new Rorivire(
        left, top, right, bottom,
        kind == GEM::GameServices::ChatPanel ? NotifyGlobalGEMOfChatMessage : NotifyGlobalGEMOfObjectPicked);
}

void ClearPanelItems(Rorivire* panel) { panel->ClearItems(); }

void HibernatePlayer()
{
    if (theHero != nullptr) theHero->Hibernate();
}

void WakePlayer()
{
    if (theHero != nullptr) theHero->deHibernate();
}

void* CreatePicture(int type, const char* path, int x, int y)
{
    return ImageManager.CreatePixelMap(QVPixelMap::ImageFileSpec(static_cast<std::uint32_t>(type), path), x, y);
}

void DeletePicture(void* ticket) { ImageManager.Delete(static_cast<QVImageManager::Ticket*>(ticket)); }

void PlaySoundAtPos(const char* name, float x, float y, float z, int command)
{
    SoundManager.PlaySoundAtPos(name, x, y, z, static_cast<enQVSoundCmd>(command));
}

void Play2DSound(const char* name, int command)
{
    SoundManager.PlaySoundA(name, static_cast<enQVSoundCmd>(command), QV_SND_MODE_2D);
}

void PauseSound(const char* name) { SoundManager.PauseSound(name); }
void ResumeSound(const char* name) { SoundManager.ResumeSound(name); }
void StopSound(const char* name) { SoundManager.StopSound(name); }

void PlayCDMusic(unsigned char track, bool repeat) { CDMusicPlay(krHostWindow(), track, repeat ? 1 : 0); }
void PauseCDMusic() { CDMusicPause(krHostWindow()); }
void ResumeCDMusic() { CDMusicResume(krHostWindow()); }
void StopCDMusic() { CDMusicStop(krHostWindow()); }

void OfferScriptCommandServices(GEM::GameServices& services)
{
    services.addInventory = AddInventory;
    services.removeInventory = RemoveInventory;
    services.hasInventoryItem = HasInventoryItem;
    services.inventoryMenu = InventoryMenu;
    services.allowPickup = AllowPickup;
    services.destroyObject = DestroyObject;
    services.createObject = CreateObject;
    services.createCoordinate = CreateCoordinate;
    services.gameObjectDistance = GameObjectDistance;
    services.panelCreate = CreatePanel;
    services.panelClearItems = ClearPanelItems;
    services.hibernatePlayer = HibernatePlayer;
    services.wakePlayer = WakePlayer;
    services.createPicture = CreatePicture;
    services.deletePicture = DeletePicture;
    services.playSoundAtPos = PlaySoundAtPos;
    services.play2DSound = Play2DSound;
    services.pauseSound = PauseSound;
    services.resumeSound = ResumeSound;
    services.stopSound = StopSound;
    services.cdMusicPlay = PlayCDMusic;
    services.cdMusicPause = PauseCDMusic;
    services.cdMusicResume = ResumeCDMusic;
    services.cdMusicStop = StopCDMusic;
    services.suspendGame = SceneManager::dominateTheSubversiveParadigm;
    services.restoreGame = SceneManager::restoreTheEvilHegemony;
}

void WithdrawScriptCommandServices(GEM::GameServices& services)
{
    GEM::GameServices none;
    services.addInventory = none.addInventory;
    services.removeInventory = none.removeInventory;
    services.hasInventoryItem = none.hasInventoryItem;
    services.inventoryMenu = none.inventoryMenu;
    services.allowPickup = none.allowPickup;
    services.destroyObject = none.destroyObject;
    services.createObject = none.createObject;
    services.createCoordinate = none.createCoordinate;
    services.gameObjectDistance = none.gameObjectDistance;
    services.panelCreate = none.panelCreate;
    services.panelClearItems = none.panelClearItems;
    services.hibernatePlayer = none.hibernatePlayer;
    services.wakePlayer = none.wakePlayer;
    services.createPicture = none.createPicture;
    services.deletePicture = none.deletePicture;
    services.playSoundAtPos = none.playSoundAtPos;
    services.play2DSound = none.play2DSound;
    services.pauseSound = none.pauseSound;
    services.resumeSound = none.resumeSound;
    services.stopSound = none.stopSound;
    services.cdMusicPlay = none.cdMusicPlay;
    services.cdMusicPause = none.cdMusicPause;
    services.cdMusicResume = none.cdMusicResume;
    services.cdMusicStop = none.cdMusicStop;
    services.suspendGame = none.suspendGame;
    services.restoreGame = none.restoreGame;
}

void OfferServices()
{
    GEM::GameServices services = GEM::Services();
    services.startGameLevel = StartLevelForScripts;
    services.gameLevelLoadable = LevelLoadableForScripts;
    services.currentGameLevel = CurrentLevelForScripts;
    services.resetGameObjects = ResetGameObjects;
    services.initShellVariables = GlobalProps::initGEMVars;
    services.initPlayerVariables = FollowCam::initGEMVars;
    services.gameObjectAt = GameObjectAt;
    services.playerPosition = PlayerPosition;
    services.itemNameForOption = ItemNameForOption;
    services.panelUpdate = UpdatePanel;
    services.panelDelete = DeletePanel;
    services.panelAddText = AddPanelText;
    services.registerSelectable = RegisterSelectable;
    services.clearDeviceStore = ClearDeviceStore;
    services.clearCreatureStore = ClearCreatureStore;
    services.storeLevelState = StoreLevelState;
    services.restoreLevelState = RestoreLevelState;
    services.writeLevelStores = WriteLevelStores;
    services.readLevelStores = ReadLevelStores;
    OfferWorldScriptServices(services);
    services.spawnCreature = SpawnCreature;
    // The scripts' devices, flip-books, player and effects.
    OfferAnimationAndEffectServices(services);
    VisitCreatureAndParticleServices(services, [](auto& slot, auto function) { slot = function; });
    // The script commands of the backpack, objects, panels, pictures,
    // sounds, CD music and videos.
    OfferScriptCommandServices(services);
    GEM::SetGameServices(&services);
}

void WithdrawServices()
{
    GEM::GameServices services = GEM::Services();
    if (services.startGameLevel != StartLevelForScripts) return;
    services.startGameLevel = nullptr;
    services.gameLevelLoadable = nullptr;
    services.currentGameLevel = nullptr;
    services.resetGameObjects = nullptr;
    services.initShellVariables = nullptr;
    services.initPlayerVariables = nullptr;
    services.gameObjectAt = nullptr;
    services.playerPosition = nullptr;
    services.itemNameForOption = nullptr;
    services.panelUpdate = nullptr;
    services.panelDelete = nullptr;
    services.panelAddText = nullptr;
    services.registerSelectable = nullptr;
    services.clearDeviceStore = nullptr;
    services.clearCreatureStore = nullptr;
    services.storeLevelState = nullptr;
    services.restoreLevelState = nullptr;
    services.writeLevelStores = nullptr;
    services.readLevelStores = nullptr;
    WithdrawWorldScriptServices(services);
    services.spawnCreature = nullptr;
    // The scripts' devices, flip-books, player and effects.
    WithdrawAnimationAndEffectServices(services);
    VisitCreatureAndParticleServices(services, [](auto& slot, auto) { slot = nullptr; });
    // The script commands of the backpack, objects, panels, pictures,
    // sounds, CD music and videos.
    WithdrawScriptCommandServices(services);
    GEM::SetGameServices(&services);
}

}  // namespace

SceneManager::SceneManager()
{
    krTrace("SceneManager constructor\n");
    current = this;
    KrScene::setCurrentScene(this);
    OfferServices();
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
    GamePaused = 0;
    WithdrawServices();
    if (current == this) current = nullptr;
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
    const bool inTable = StartMap.GetStartupSceneMgr()->MapFileName(currGameLevel) != nullptr;
    if (inTable && !QvLevelMap::CheckOpens(currGameLevel, true)) return;
    GameEngine.Load_Level_By_Number(currGameLevel, GEM::LoadNew);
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
    current->currGameLevel = level;
}

void SceneManager::startGameLevel()
{
    if (!current) return;
    const int level = current->currGameLevel;
    if (!IsPlayable(level)) {
        krTrace("SceneManager: level %d is not a playable level (1 to %d); not started.\n", level, PlayableLevels());
        return;
    }
    krJournalCall("SceneManager::startGameLevel %d", level);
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
        if (current->currGameLevel == GlobalProps::GetNumPlayableGameLevels()) {
            if (theHero) theHero->SetLifeStatus(enHERO_SUSPENDED);
            current->currGameLevel = 0;
        } else {
            ++current->currGameLevel;
        }
    }
    clickToResume(&SceneManager::playNextComicSeq);
}

void SceneManager::suspendGame()
{
    GamePaused = 1;
    RemovePhase(krTheActorPhase);
    RemovePhase(krTheCollisionPhase);
    RemovePhase(krTheCameraPhase);
    RemovePhase(krTheAnchorPhase);
    RefreshKeyboardPoller();
}

void SceneManager::resumeGame()
{
    GamePaused = 0;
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
        if (listpMaps) VxMapRemoveMany(listpMaps, count);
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
        VxMapAddMany(listpMaps, count);
        krFree(listpMaps);
        listpMaps = nullptr;
    }
    // 3. Every material is rebuilt.
    VxMaterialEnum("*", UpdateMaterial, nullptr);
    count = 0;
    // 4. Play again, with the level's sounds.
    resumeGame();
    SoundManager.LoadSounds(false);
}
