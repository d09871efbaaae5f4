#include "game/shell/Wiring.h"

#include <cstdint>
#include <cstdio>

#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxRenderer.h"
#include "engine/objdb/VxSceneRender.h"
#include "framework/display/KrDisplayHost.h"
#include "game/base/LevelStateStore.h"
#include "game/creatures/CreatureClock.h"
#include "game/creatures/CreatureManager.h"
#include "game/creatures/CreatureScriptServices.h"
#include "game/creatures/FollowCam.h"
#include "game/media/QVDirectInput.h"
#include "game/media/QVSoundManager.h"
#include "game/screens/InventoryInterface.h"
#include "game/screens/MenuCommands.h"
#include "game/screens/QVMenu.h"
#include "game/shell/GlobalProps.h"
#include "game/shell/Main.h"
#include "game/shell/RenderTickTask.h"
#include "game/shell/SaveGame.h"
#include "game/shell/SceneManager.h"
#include "game/shell/ShellScriptServices.h"
#include "game/ui/QVBackpack.h"
#include "game/ui/QVImageGeometryPixelMap.h"
#include "game/ui/QVImageManager.h"
#include "game/ui/QVSelector.h"
#include "game/ui/UiScriptServices.h"
#include "game/world/PowerUpMap.h"
#include "game/world/QV3DAnimDispatch.h"
#include "game/world/QVGameObjs.h"
#include "game/world/QVPortalRenderer.h"
#include "game/world/WorldScriptServices.h"
#include "game/world/WorldServices.h"
#include "game/world/collision/QV3DCollDispatch.h"
#include "game/world/effects/ColourTables.h"
#include "game/world/effects/QVSky.h"
#include "game/world/effects/QvSnow.h"

namespace {

// The game's in-game menu, opened at the page.
void OpenGameMenu(int page)
{
    Menu.Open();
    Menu.SelectPage(page);
}

void CloseGameMenu() { Menu.Close(); }

// The DirectInput reader's movement of a pass goes to the player.
void MouseToPlayer(long dx, long dy)
{
    if (theHero != nullptr) theHero->UpdateCursorPosition(dx, dy);
}

void PlayerForgetsMouseMotion()
{
    if (theHero != nullptr) theHero->ForgetMouseMotion();
}

bool AddToBackpack(const char* name, std::int32_t size) { return Backpack.AddItem(name, size); }

bool CarouselFinished(InventoryInterface* carousel) { return carousel->IsFinished(); }
const char* CarouselSelection(InventoryInterface* carousel) { return carousel->CurrentlySelected(); }
void DeleteCarousel(InventoryInterface* carousel) { delete carousel; }
InventoryInterface* OpenCarousel() { return new InventoryInterface; }

// The level's creature manager, which the animation dispatcher makes for
// each level and hands the map's BEAST and PATH records; the script
// commands find it through theCreatureManager while it lives.
void* CreateCreatureManager()
{
    theCreatureManager = new CreatureManager;
    return theCreatureManager;
}

void DeleteCreatureManager(void* manager) { delete static_cast<CreatureManager*>(manager); }

void LoadBeasts(void* manager, std::FILE* file) { static_cast<CreatureManager*>(manager)->LoadBeasts(file); }
void LoadPaths(void* manager, std::FILE* file) { static_cast<CreatureManager*>(manager)->LoadPaths(file); }
bool NoteLoadedFile(void* manager, const char* path)
{
    return static_cast<CreatureManager*>(manager)->NoteLoadedFile(path);
}

// What the collision engine asks of the player.
int PlayerDucking() { return theHero != nullptr ? theHero->GetDuckingState() : 0; }

void PlayerOKToStandUp(bool ok)
{
    if (theHero != nullptr) theHero->SetOKToStandUp(ok);
}

// Crushed by a moving part: the death is triggered now, and not by a fall.
void CrushPlayer()
{
    if (theHero == nullptr) return;
    theHero->lifeStatus = enHERO_DEATH_TRIGGERED;
    theHero->deadlineFrame = static_cast<std::int32_t>(RenderTickTask::FrameCount());
    theHero->fellToDeath = 0;
}

// What the sound layer asks of its neighbours.
int SoundLevel() { return GlobalProps::current != nullptr ? GlobalProps::current->CurrentLevel : 1; }

bool SoundCamera(KrVector3& position, KrVector3& viewDirection)
{
    if (theHero == nullptr) return false;
    theHero->GetCamera(position, viewDirection);
    return true;
}

// The debug menu's position box shows where the player is.
bool PlayerWhere(float position[3], float orientation[4])
{
    if (theHero == nullptr) return false;
    position[0] = theHero->position.x;
    position[1] = theHero->position.y;
    position[2] = theHero->position.z;
    orientation[0] = theHero->orientation.x;
    orientation[1] = theHero->orientation.y;
    orientation[2] = theHero->orientation.z;
    orientation[3] = theHero->orientation.w;
    return true;
}

// The level states are kept, and the colour tables loaded, for the scene
// manager's current level; before the scene manager starts (and after it
// goes) that is level 1.
std::int32_t CurrentLevel() { return SceneManager::current ? SceneManager::current->currGameLevel : 1; }

// Without a scene manager the menu cannot load and the inventory carousel
// leaves the game running.
bool LoadSavedGame(const char* fileName) { return SceneManager::current != nullptr && LoadGameFromFile(fileName); }

void SuspendGame()
{
    if (SceneManager::current != nullptr) SceneManager::suspendGame();
}

// The level the game set up last (the one being loaded during a load);
// 0 before the first.
int LoadedLevel() { return GlobalProps::current != nullptr ? GlobalProps::current->CurrentLevel : 0; }

// Where the player stands, for the portals' facing test.
bool PlayerPosition(KrVector3& position)
{
    if (theHero == nullptr) return false;
    position = theHero->position;
    return true;
}

// What the player looks at: the nearest face under the middle of the view
// among the tree below root (the game objects' glow).
vx_actor* LookedAt(vx_actor* root)
{
    vx_actor* world = krHostRoot();
    vx_actor* camera = world != nullptr ? VxActorSearch(world, "/camera") : nullptr;
    if (camera == nullptr) return nullptr;
    return QVSelector::PickNearest(root, camera, krHostBackBuffer(), 0, 0).actor;
}

// The engine's view test of the actor's model, as the player's camera
// sees it; nothing is in view without a camera.
bool InView(vx_actor* actor)
{
    vx_actor* world = krHostRoot();
    vx_actor* camera = world != nullptr ? VxActorSearch(world, "/camera") : nullptr;
    return camera != nullptr && VxActorViewTest(actor, camera) != VX_TOKEN_REJECT;
}

// The sky's backdrop: an overlay picture behind the scene.
void* SkyCreateGeometryPixelMap(std::uint32_t fileType, const char* file, std::int32_t left, std::int32_t top,
                                std::int32_t right, std::int32_t bottom)
{
    const QVPixelMap::ImageFileSpec spec(fileType, file);
    return ImageManager.CreateGeometryPixelMap(spec, left, top, right, bottom);
}

vx_material* SkySetBackdropMaterial(void* ticket)
{
    auto* image =
        dynamic_cast<QVImageGeometryPixelMap*>(ImageManager.GetImage(static_cast<QVImageManager::Ticket*>(ticket)));
    if (image == nullptr) return nullptr;
    image->SetBackdropMaterial();
    return image->GetMaterial();
}

// The player's mouse movement of the pass, for the sky's scroll.
bool PlayerMouseDeltas(std::int32_t& dx, std::int32_t& dy)
{
    if (theHero == nullptr) return false;
    dx = theHero->mouseDx;
    dy = theHero->mouseDy;
    return true;
}

// What the power-ups do to the player.
void PlayerUpdraft()
{
    if (theHero != nullptr) theHero->ApplyUpdraft();
}

void PlayerGravity(float strength)
{
    if (theHero != nullptr) theHero->SetGravity(strength);
}

void ResumeGame()
{
    if (SceneManager::current != nullptr) SceneManager::resumeGame();
}

// Wiring fills only the members a table does not have yet: a test that
// installs its own member before the game's entry keeps it. Withdrawing
// clears only the members that still hold the shell's function.
template <typename Function>
void Fill(Function& member, Function shells)
{
    if (member == nullptr) member = shells;
}

template <typename Function>
void Clear(Function& member, Function shells)
{
    if (member == shells) member = nullptr;
}

// Copy, change the members, set: the one way each table is written here.
// Op is Fill or Clear; the tables are visited in the same order both ways.
template <typename Op>
void VisitGameServices(Op op)
{
    QV3DAnimDispatchServices dispatch = QV3DAnimDispatch::Services();
    op(dispatch.createCreatureManager, &CreateCreatureManager);
    op(dispatch.deleteCreatureManager, &DeleteCreatureManager);
    op(dispatch.loadBeasts, &LoadBeasts);
    op(dispatch.loadPaths, &LoadPaths);
    op(dispatch.noteLoadedFile, &NoteLoadedFile);
    QV3DAnimDispatch::SetServices(&dispatch);

    FollowCamServices player = FollowCam::Services();
    op(player.openMenu, &OpenGameMenu);
    op(player.closeMenu, &CloseGameMenu);
    op(player.clipCursorToGameWindow, &GlobalProps::ClipCursorToGameWindow);
    op(player.carouselFinished, &CarouselFinished);
    op(player.carouselSelection, &CarouselSelection);
    op(player.deleteCarousel, &DeleteCarousel);
    // The modes, the cheat codes and the pause prompt.
    op(player.menuCommand, &HandleMenuCommand);
    op(player.resumeGame, &ResumeGame);
    // The player's movement step.
    op(player.surfacePreset, &GetLevelPresetValues);
    op(player.saveGame, &SaveGameToFile);
    op(player.loadGame, &LoadSavedGame);
    op(player.showPositionBox, &DebugPositionBox);
    op(player.openCarousel, &OpenCarousel);
    FollowCam::SetServices(&player);

    PlayerStatsServices stats = PlayerStats::Services();
    op(stats.suspendGame, &SuspendGame);
    op(stats.clickToResume, &SceneManager::clickToResume);
    op(stats.clearScreen, &SceneManager::clearScreen);
    op(stats.waitForClick, &SceneManager::waitForClick);
    PlayerStats::SetServices(&stats);

    QV3DCollServices collision = QV3DCollDispatch::Services();
    op(collision.playerDucking, &PlayerDucking);
    op(collision.setPlayerOKToStandUp, &PlayerOKToStandUp);
    op(collision.crushPlayer, &CrushPlayer);
    QV3DCollDispatch::SetServices(&collision);

    QVSoundManagerServices sound = SoundManager.Services();
    op(sound.currentLevel, &SoundLevel);
    op(sound.camera, &SoundCamera);
    SoundManager.SetServices(&sound);

    QVDirectInputServices input = QVDirectInput::Services();
    op(input.cursorMoved, &MouseToPlayer);
    op(input.motionForgotten, &PlayerForgetsMouseMotion);
    QVDirectInput::SetServices(&input);

    QVBackpackServices backpack = QVBackpack::Services();
    op(backpack.inventoryFileName, &InventoryFileNameFromGameObjectName);
    QVBackpack::SetServices(&backpack);

    MenuCommandsServices commands = GetMenuCommandsServices();
    op(commands.playerWhere, &PlayerWhere);
    SetMenuCommandsServices(&commands);

    QVMenuServices menu = QVMenu::Services();
    op(menu.loadGame, &LoadSavedGame);
    QVMenu::SetServices(&menu);

    InventoryInterfaceServices inventory = InventoryInterface::Services();
    op(inventory.suspendGame, &SuspendGame);
    op(inventory.resumeGame, &ResumeGame);
    InventoryInterface::SetServices(&inventory);

    LevelStateStoreServices store = LevelStateStore::Services();
    op(store.currentLevel, &CurrentLevel);
    LevelStateStore::SetServices(&store);

    ColourTablesServices colours = GetColourTablesServices();
    op(colours.currentLevel, &CurrentLevel);
    SetColourTablesServices(&colours);

    QVPortalRendererServices portals = QVPortalRenderer::Services();
    op(portals.currentLevel, &LoadedLevel);
    op(portals.playerPosition, &PlayerPosition);
    QVPortalRenderer::SetServices(&portals);

    QVGameObjsServices objects = QVGameObjs::Services();
    op(objects.currentLevel, &CurrentLevel);
    op(objects.playerPosition, &PlayerPosition);
    op(objects.lookedAt, &LookedAt);
    op(objects.inView, &InView);
    QVGameObjs::SetServices(&objects);

    // The power-ups: the player's place, the up-draft, the gravity and
    // the backpack.
    PowerUpServices powerUps = powerup::Services();
    op(powerUps.playerPosition, &PlayerPosition);
    op(powerUps.applyUpdraft, &PlayerUpdraft);
    op(powerUps.setGravity, &PlayerGravity);
    op(powerUps.addToBackpack, &AddToBackpack);
    powerup::SetServices(&powerUps);

    CreatureClockServices clock = CreatureClock::Services();
    op(clock.frameCount, &RenderTickTask::FrameCount);
    CreatureClock::SetServices(&clock);

    // Sky and snow.
    QvSnowServices snow = QvSnow::Services();
    op(snow.playerPosition, &PlayerPosition);
    QvSnow::SetServices(&snow);

    QVSkyServices sky = QVSky::Services();
    op(sky.createGeometryPixelMap, &SkyCreateGeometryPixelMap);
    op(sky.setBackdropMaterial, &SkySetBackdropMaterial);
    op(sky.mouseDeltas, &PlayerMouseDeltas);
    QVSky::SetServices(&sky);
}

}  // namespace

void WireGameServices()
{
    VisitGameServices([](auto& member, auto shells) { Fill(member, shells); });
    InstallWorldServices();
}

void WithdrawGameServices()
{
    VisitGameServices([](auto& member, auto shells) { Clear(member, shells); });
    WithdrawWorldServices();
}

void OfferScriptServices()
{
    OfferUiScriptServices();
    OfferWorldScriptServices();
    OfferCreatureScriptServices();
    OfferShellScriptServices();
}

void WithdrawScriptServices()
{
    WithdrawShellScriptServices();
    WithdrawCreatureScriptServices();
    WithdrawWorldScriptServices();
    WithdrawUiScriptServices();
}
