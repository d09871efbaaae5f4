#include "game/shell/Wiring.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/core/VxDiag.h"
#include "engine/objdb/VxActor.h"
#include "framework/KrTitle.h"
#include "framework/KrTrace.h"
#include "game/creatures/CreatureClock.h"
#include "game/creatures/CreatureManager.h"
#include "game/creatures/CreatureScriptServices.h"
#include "game/creatures/FollowCam.h"
#include "game/media/QVSoundManager.h"
#include "game/screens/InventoryInterface.h"
#include "game/screens/MenuCommands.h"
#include "game/screens/QVMenu.h"
#include "game/shell/GlobalProps.h"
#include "game/shell/RenderTickTask.h"
#include "game/shell/SaveGame.h"
#include "game/shell/SceneManager.h"
#include "game/shell/ShellScriptServices.h"
#include "game/ui/QVBackpack.h"
#include "game/ui/QVImageGeometryPixelMap.h"
#include "game/ui/QVImageManager.h"
#include "game/ui/QVSelector.h"
#include "game/ui/UiScriptServices.h"
#include "game/world/SelectableActors.h"
#include "game/world/WorldScriptServices.h"
#include "game/world/WorldServices.h"
#include "game/world/anim/QV3DAnimDispatch.h"
#include "game/world/collision/QV3DCollDispatch.h"
#include "game/world/logic/PowerUpMap.h"
#include "game/world/logic/QVGameObjs.h"
#include "platform/Resources.h"
#include "platform/Window.h"

namespace {

// The game's in-game menu, opened at the page.
void OpenGameMenu(int page)
{
    processMenu.Open();
    processMenu.SelectPage(page);
}

void CloseGameMenu() { processMenu.Close(); }

PlayerCarousel* OpenCarousel() { return new InventoryInterface; }

// The level's creature manager, which the animation dispatcher makes for
// each level and hands the map's BEAST and PATH records; the script
// commands find it through levelCreatureManager while it lives.
CreatureManager* CreateCreatureManager()
{
    levelCreatureManager = new CreatureManager;
    return levelCreatureManager;
}

void DeleteCreatureManager(CreatureManager* manager) { delete manager; }

void LoadBeasts(CreatureManager* manager, std::FILE* file) { manager->LoadBeasts(file); }
void LoadPaths(CreatureManager* manager, std::FILE* file) { manager->LoadPaths(file); }
bool NoteLoadedFile(CreatureManager* manager, const char* path) { return manager->NoteLoadedFile(path); }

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
bool SoundCamera(KrVector3& position, KrVector3& viewDirection)
{
    if (theHero == nullptr) return false;
    theHero->GetCamera(position, viewDirection);
    return true;
}

// Without a scene manager the menu cannot load and the inventory carousel
// leaves the game running.
bool LoadSavedGame(const char* fileName) { return SceneManager::current != nullptr && LoadGameFromFile(fileName); }

void SuspendGame()
{
    if (SceneManager::current != nullptr) SceneManager::suspendGame();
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

// A failed check: what the game holds can no longer be trusted, so it
// ends as an engine failure ends it. The check is named in a box, through
// the engine's failure report once the display host takes those (which
// shows it over the window and names the file being read), in a box of
// its own before; the program's status says that it failed and the loop
// takes the quit message. Only the first is shown: the code after a check
// goes on as it can until the loop ends, and may fail others on its way.
bool g_stopHookWired = false;
bool g_checkReported = false;

void ReportFailedCheck()
{
    if (g_checkReported) return;
    g_checkReported = true;
    if (VxDiagHandlerQuery() != VxDiagHandlerDefault()) {
        VxFailure("%s", kr::stopReason());
    } else {
        char caption[64] = {};
        win32::LoadStringA(platform::ProgramInstance(), 2, caption, sizeof caption);
        std::string text = std::string("Failure: ") + kr::stopReason();
        if (const char* file = VxDiagFileQuery()) text = text + " (reading " + file + ")";
        win32::MessageBoxA(nullptr, text.c_str(), caption, 0);
    }
    krTitleSetExitStatus(KrExitFailure);
    win32::PostQuitMessage(0);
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
    // The modes, the cheat codes and the pause prompt.
    op(player.menuCommand, &HandleMenuCommand);
    op(player.resumeGame, &ResumeGame);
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
    op(sound.camera, &SoundCamera);
    SoundManager.SetServices(&sound);

    QVBackpackServices backpack = QVBackpack::Services();
    op(backpack.inventoryFileName, &InventoryFileNameFromGameObjectName);
    QVBackpack::SetServices(&backpack);

    QVMenuServices menu = QVMenu::Services();
    op(menu.loadGame, &LoadSavedGame);
    QVMenu::SetServices(&menu);

    InventoryInterfaceServices inventory = InventoryInterface::Services();
    op(inventory.suspendGame, &SuspendGame);
    op(inventory.resumeGame, &ResumeGame);
    InventoryInterface::SetServices(&inventory);

    // The power-ups: the player's up-draft and gravity.
    PowerUpServices powerUps = powerup::Services();
    op(powerUps.applyUpdraft, &PlayerUpdraft);
    op(powerUps.setGravity, &PlayerGravity);
    powerup::SetServices(&powerUps);

    CreatureClockServices clock = CreatureClock::Services();
    op(clock.frameCount, &RenderTickTask::FrameCount);
    CreatureClock::SetServices(&clock);

    // What a MOUSECLICK or MOUSEAPPLY trap's selectable lights.
    QVSelector::ActorFinder finder = QVSelector::GetActorFinder();
    op(finder, &FindSelectableActor);
    QVSelector::SetActorFinder(finder);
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

void WireStopHook()
{
    g_checkReported = false;
    // A hook set before the entry (a test's) is kept, as wiring keeps a
    // table's member.
    g_stopHookWired = kr::stopHookIsDefault();
    if (g_stopHookWired) kr::setStopHook(&ReportFailedCheck);
}

void WithdrawStopHook()
{
    if (g_stopHookWired) kr::setStopHook(nullptr);
    g_stopHookWired = false;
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
