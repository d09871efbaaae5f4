// The modes, the cheat codes and the pause prompt: walking, the water-like
// mode and floating; the cheats' toggles; and the wait for F10 that ends a
// pause.
#include "game/creatures/FollowCam.h"

#include "framework/KrKeyboardPoll.h"
#include "framework/KrSched.h"
#include "framework/KrTitle.h"
#include "framework/display/KrDisplayHost.h"
#include "game/base/KeyBindings.h"
#include "game/gem/Gem.h"
#include "game/world/effects/ColourTables.h"
#include "platform/Clock.h"

void FollowCam::SetState(enHERO_MOTILE_TYPE type)
{
    PlayerStats::SetState(type);
    // The vehicle's up pointer is the player's own up direction.
    const KrVector3 up{0.0f, 1.0f, 0.0f};
    switch (static_cast<std::int32_t>(type)) {
    case enHERO_MOTILE_WALK:
    case MotileWaterLike: {
        // Walking puts back what the water-like mode changes.
        const bool water = type == MotileWaterLike;
        upDirection = up;
        vehicle.maxTurn = originalMaxTurning;
        reboundSpeed = originalReboundSpeed;
        turnSpeed = water ? WaterTurnSpeed : originalTurnSpeed;
        vehicle.maxDownSpeed = water ? WaterMaxFalling : originalMaxFalling;
        runSpeed = water ? WaterRunSpeed : originalRunSpeed;
        gravityStr = water ? WaterGravity : originalGravityStr;
        SetAllMaterialsFogMin(water ? WaterFogMin : GetLevelFogMin());
        SetAllMaterialsFogMax(water ? WaterFogMax : GetLevelFogMax());
        SetAllMaterialsFogColour(water ? WaterFogColour : GetLevelFogColour());
        break;
    }
    case MotileFloat: gravityStr = 0.0f; break;
    default: break;
    }
}

void FollowCam::ToggleFlyMode()
{
    FlyToggle = -FlyToggle;
    flyState = FlyToggle == 1;
    GameEngine.SlipSay(flyState ? FlyOnText : FlyOffText);
}

void FollowCam::ToggleFloatMode()
{
    FloatToggle = -FloatToggle;
    const bool on = FloatToggle == 1;
    GameEngine.SlipSay(on ? FloatOnText : FloatOffText);
    SetState(on ? MotileFloat : enHERO_MOTILE_WALK);
}

void FollowCam::ToggleSuperPowers()
{
    if (IsASuperPerson()) {
        LoseSuperPowers();
        DeletePicture(PictureSuperman);
        return;
    }
    BecomeSuperPerson();
    timeWeWereBorn = -1;
    // A picture left from earlier powers is not kept twice.
    DeletePicture(PictureSuperman);
    PictureSuperman = CreatePicture(SupermanPicture, 0, 0);
}

void FollowCam::ToggleRendering()
{
    KrHostState state{};
    krHostGetState(&state);
    RenderingToggle = -RenderingToggle;
    if (services.menuCommand != nullptr)
        services.menuCommand(&state, RenderingToggle == 1 ? RenderingOnCommand : RenderingOffCommand);
}

void FollowCam::HandleCheatCodes()
{
    RecordCheatKey();
    switch (MatchCheatCode()) {
    case CheatFullHealth: GotoHealth(100); break;
    case CheatSuperPowers: ToggleSuperPowers(); break;
    case CheatRendering: ToggleRendering(); break;
    case CheatFloat: ToggleFloatMode(); break;
    case CheatFly: ToggleFlyMode(); break;
    case CheatClipCursor: krHostClipCursorToWindow(); break;
    default: break;
    }
}

bool FollowCam::QuitRequested() { return krQuitRequested(); }

// A spinning loop would never see the key go up where key state follows
// pumped events and the clock moves only while the program sleeps, and the
// window would stop answering: the wait sleeps in short steps that pump
// the window's events, and stops at a quit request, which it leaves in the
// queue for the message loop. What was pressed or clicked while it waited
// belonged to the pause prompt, and goes (krTitleForgetInput): a click
// made as the pause ends acts on nothing in the game.
bool FollowCam::WaitWhileKeyDown(int virtualKey)
{
    while (krKeyDown(virtualKey)) {
        if (QuitRequested()) return false;
        platform::WaitUntil(win32::timeGetTime() + KeyWaitStepMs);
    }
    krTitleForgetInput();
    return true;
}

void FollowCam::Pause()
{
    const PlayerStatsServices& stats = PlayerStats::Services();
    if (stats.suspendGame != nullptr) stats.suspendGame();
    KrSched* scheduler = theTitle != nullptr ? theTitle->scheduler : nullptr;
    if (scheduler == nullptr) return;
    // One phase cell serves every pause of this player.
    PausePhase = scheduler->insertPhase(PausePhase, krThePresentationPhase);
    // The key that paused must be let go first, or the prompt would end the
    // pause at once.
    WaitWhileKeyDown(UnPauseKey);
    if (PausePhase != nullptr) scheduler->insertFunc(PausePhase, &checkForUnPause, this, this, 1, 1, nullptr);
}

void FollowCam::checkForUnPause(void* player)
{
    if (!krKeyDown(UnPauseKey)) return;
    // Only the prompt's own task goes: the player's game tasks wait in the
    // game phases, out of the scheduler while paused, to run on after it.
    if (theTitle != nullptr && theTitle->scheduler != nullptr) {
        theTitle->scheduler->remove(PausePhase, player);
        if (PausePhase != nullptr) theTitle->scheduler->removePhase(PausePhase);
    }
    // A quit request ends the pause too: the game goes on to close.
    WaitWhileKeyDown(UnPauseKey);
    if (services.resumeGame != nullptr) services.resumeGame();
}
