// The movement step of a living player, once per pass: the bound keys and
// the mouse turned into forces on the player's vehicle, with the one-shot
// actions, ducking, ladders, jumps, the surface under the player and the
// world's bounds.
#include "game/creatures/FollowCam.h"

#include <algorithm>
#include <cmath>

#include "framework/KrSched.h"
#include "framework/KrTitle.h"
#include "game/base/KeyBindings.h"
#include "game/base/QVstartMap.h"
#include "game/base/QvText.h"
#include "game/creatures/CreatureClock.h"
#include "game/creatures/Footsteps.h"
#include "game/gem/Gem.h"
#include "game/world/CntrlpanMap.h"
#include "game/world/QVFlowField.h"
#include "game/world/QVLadder.h"
#include "game/world/anim/QV3DAnimPoly.h"
#include "game/world/collision/QV3DCollMover.h"

void FollowCam::FigureOutWhatMaterialWeAreOn()
{
    // The body keeps the material of its latest contact; a pass that met
    // nothing leaves the player in the air.
    const bool touching = collisionObj != nullptr && collisionObj->collided;
    materialWereOn = touching && collisionObj->material != enMATERIAL_UNKNOWN ? collisionObj->material : enMATERIAL_AIR;
}

namespace {

// One pass of a slider: a step towards the held side; released, or held
// against the way it still goes, back towards 0 by the larger step.
void Slide(TraverseRuler& slider, int held, std::int32_t step, std::int32_t back)
{
    slider.SetTarget(0);
    if (held > 0 && slider.GetValue() >= 0)
        slider += step;
    else if (held < 0 && slider.GetValue() <= 0)
        slider -= step;
    else
        slider.StepTowardTarget(back);
}

bool KeyDown(int action) { return GetActionKeyState(action) == 1; }

// A one-shot action's press counter: counts the passes its key is held,
// 0 once it is up; the action fires when the count becomes 1.
bool FirstPassOfPress(int action, std::int32_t& presses)
{
    if (!KeyDown(action)) {
        presses = 0;
        return false;
    }
    return ++presses == 1;
}

// The keys that turn, look or steer a slider, per pass at 15 passes a
// second.
constexpr std::int32_t YawStep = 6, YawBack = 50;
constexpr std::int32_t SpeedStep = 4, SpeedBack = 20;
constexpr std::int32_t StrafeStep = 4, StrafeBack = 50;
constexpr std::int32_t PitchStep = 4, PitchBack = 20;
constexpr float PitchPerStep = 0.0012f;
constexpr float MouseClamp = 50.0f;
// The most x movement carried on to later passes: two passes' worth of
// the clamp. A flick beyond it is more turn than the view follows.
constexpr float MouseCarryLimit = 2.0f * MouseClamp;
constexpr float MouseTurnDivisor = 5.0f;
constexpr float MouseLookDivisor = 130.0f;
constexpr float LookLimit = FollowCam::MaxUpLooking;
constexpr float DuckStep = 2.0f;
constexpr float SwimRise = 0.2f;
constexpr float FlyPush = 1.3f;
constexpr float LadderJumpOff = 2.0f;
// Beyond this far along x the player has left every level for good.
constexpr float WorldBound = 1000000.0f;
constexpr int WorldBoundDamage = 100;
constexpr float GroundNormal = 0.1f;
// F10 holds the pause action until it is let go.

// The vehicle stops moving along the up axis: its vertical part and the
// summed velocity's y (which would otherwise carry the fall on).
void StopVertical(HobbVehicle& vehicle)
{
    vehicle.verticalVelocity = KrVector3{0.0f, 0.0f, 0.0f};
    vehicle.velocity.y = 0.0f;
    vehicle.previousVelocity.y = 0.0f;
}

}  // namespace

void FollowCam::move(FollowCam* player)
{
    FollowCam& self = *player;
    HobbVehicle& vehicle = self.vehicle;
    KrVector3 down = -self.upDirection;
    self.upDirection.normalize();
    int forward = 0, yaw = 0, look = 0, jump = 0, run = 0, strafe = 0;
    KrVector3 turn{0.0f, 0.0f, 0.0f};    // local: x the side
    KrVector3 thrust{0.0f, 0.0f, 0.0f};  // local: x side, y up, -z forward
    KrVector3 push{0.0f, 0.0f, 0.0f};    // world
    float thrustUp = 0.0f;

    self.PickObject();
    const int level = CurrentLevel();
    if (level == MenuLevel) return;

    const std::int32_t mode = self.motileType;
    const bool swimming = mode == FollowCam::MotileWaterLike || mode == FollowCam::MotileFloat;
    const FollowCamServices& calls = services;

    // The action table, in its order.
    static constexpr int Actions[] = {
        ACTION_EXIT,        ACTION_HELP,        ACTION_SAVE,         ACTION_PAUSE,  ACTION_FORWARD, ACTION_BACKWARD,
        ACTION_RUN,         ACTION_LOCK,        ACTION_DUCK,         ACTION_JUMP,   ACTION_LOOK_UP, ACTION_LOOK_DOWN,
        ACTION_CENTER_VIEW, ACTION_STRAFE_LEFT, ACTION_STRAFE_RIGHT, ACTION_PISTOL, ACTION_BOMB,    ACTION_OBJECT,
        ACTION_PRINT,       ACTION_NEXT,        ACTION_BACK,         ACTION_FLY};
    for (int action : Actions) {
        if (!KeyDown(action)) continue;
        switch (action) {
        case ACTION_FORWARD: forward += 1; break;
        case ACTION_BACKWARD: forward -= 1; break;
        case ACTION_JUMP:
            // A ducked player does not jump; nor does one whose duck
            // begins on this pass (the duck key is read after this): a
            // ducked body's head passes under what it meets, and such a
            // jump carried the body up past ceilings and the doorway's
            // lintel.
            if (swimming)
                thrustUp = SwimRise;
            else if (self.ducking == 0 && !KeyDown(ACTION_DUCK))
                jump += 1;
            break;
        case ACTION_RUN:
        case ACTION_LOCK:
            if (mode != FollowCam::MotileWaterLike) run = 1;
            break;
        case ACTION_STRAFE_LEFT: strafe = -1; break;
        case ACTION_STRAFE_RIGHT: strafe = 1; break;
        case ACTION_LOOK_UP: look = 1; break;
        case ACTION_LOOK_DOWN: look = -1; break;
        case ACTION_CENTER_VIEW: self.ActualUpLooking = 0.0f; break;
        case ACTION_PAUSE: {
            const PlayerStatsServices& stats = PlayerStats::Services();
            if (stats.suspendGame != nullptr) stats.suspendGame();
            KrSched* scheduler = theTitle != nullptr ? theTitle->scheduler : nullptr;
            if (scheduler == nullptr) return;
            // One phase cell serves every pause of this player.
            PausePhase = scheduler->insertPhase(PausePhase, krThePresentationPhase);
            // The key that paused must be let go first, or the prompt
            // would end the pause at once.
            WaitWhileKeyDown(UnPauseKey);
            if (PausePhase != nullptr)
                scheduler->insertFunc(PausePhase, &checkForUnPause, player, player, 1, 1, nullptr);
            return;
        }
        case ACTION_HELP: return;
        case ACTION_NEXT: {
            QVsUpSceneMgr* levels = StartMap.GetStartupSceneMgr();
            if (levels != nullptr && level < levels->PlayableLevels())
                GameEngine.Load_Level_By_Number(level + 1, GEM::LoadContinue);
            break;
        }
        case ACTION_BACK:
            if (level != MenuLevel) GameEngine.Load_Level_By_Number(level - 1, GEM::LoadContinue);
            break;
        default: break;
        }
    }

    // The escape key: the quit menu, or an open menu cancelled (the quit
    // menu as its "Cancel" does).
    if (FirstPassOfPress(ACTION_EXIT, self.exitPresses)) {
        if (self.RightClickRorivire != nullptr) {
            self.RightClickingState = GettingUseOrDrop;
            self.RightClickRorivireMessage(CancelOption);
            DeletePanel(self.RightClickRorivire);
        } else if (self.EscRorivire != nullptr) {
            self.EscRorivireMessage(CancelOption);
            DeletePanel(self.EscRorivire);
        } else {
            self.QuitToMenuDialog();
        }
    }

    // Ducking: down by 2 a pass to 5; up again only where there is head
    // room, and the warning stays while there is none.
    if (KeyDown(ACTION_DUCK)) {
        if (swimming) {
            thrustUp = -SwimRise;
            self.ducking = 0;
            self.actualDucking -= DuckStep;
            if (self.actualDucking <= 0.0f) self.actualDucking = 0.0f;
        } else {
            self.ducking = 1;
            if (self.hText != nullptr) self.hText->Show(false);
            self.actualDucking = std::min(self.actualDucking + DuckStep, EyeHeight);
        }
    } else {
        if (self.okToStandUp) {
            if (self.hText != nullptr) self.hText->Show(false);
            self.ducking = 0;
            self.actualDucking = std::max(self.actualDucking - DuckStep, 0.0f);
        }
        if (self.ducking == 1 && self.hText != nullptr) self.hText->Show(true);
    }

    if (KeyDown(ACTION_STRAFE_ON)) {
        if (KeyDown(ACTION_YAW_LEFT)) strafe = -1;
        if (KeyDown(ACTION_YAW_RIGHT)) strafe = 1;
    } else {
        if (KeyDown(ACTION_YAW_LEFT)) yaw = -1;
        if (KeyDown(ACTION_YAW_RIGHT)) yaw = 1;
    }

    // A ladder just ahead holds the player up.
    KrVector3 facing;
    self.orientation.rotateVector(krForwardAxis, facing);
    KrVector3 ladderNormal{0.0f, 0.0f, 0.0f};
    const bool onLadder = QVLadder::FindLadderAhead(self.position, facing, ladderNormal);
    if (onLadder) StopVertical(vehicle);

    if (self.flyState && KeyDown(ACTION_FLY)) {
        if (vehicle.verticalVelocity.y < 0.0f) vehicle.verticalVelocity.y = 0.0f;
        KrVector3 up;
        self.orientation.rotateVector(krUpAxis, up);
        down += up * FlyPush;
    }

    if (FirstPassOfPress(ACTION_QUICK_SAVE, self.quickSavePresses) && calls.saveGame != nullptr)
        calls.saveGame(QuickSaveFile);
    if (FirstPassOfPress(ACTION_QUICK_LOAD, self.quickLoadPresses)) {
        GameEngine.SlipSay("Loading Game.\n");
        if (calls.loadGame != nullptr) calls.loadGame(QuickSaveFile);
    }

    QV3DCollMover* body = self.collisionObj;
    const bool touching = body != nullptr && body->collided;
    const bool onGround = touching && body->contactNormal.y > GroundNormal;

    // The surface sets how the vehicle moves and jumps.
    self.FigureOutWhatMaterialWeAreOn();
    if (calls.surfacePreset != nullptr)
        calls.surfacePreset(self.materialWereOn, self.surfaceDamping, self.surfaceSpeedBase, self.surfaceJumpFactor,
                            self.surfaceThrustFactor);
    vehicle.damping = self.surfaceDamping;
    vehicle.topSpeed = self.surfaceSpeedBase;
    if (onGround || onLadder) self.justJumped = false;
    vehicle.topSpeed *= run != 0 ? self.runSpeed : self.walkSpeed;

    const bool crosshair = calls.crosshairMode != nullptr && calls.crosshairMode();
    Slide(self.travruleYawSpeedSlider, yaw, YawStep, YawBack);
    // The mouse's x movement this pass turns by (0 while the keys turn or
    // the pointer is free).
    float mouseTurned = 0.0f;
    if (yaw != 0) {
        turn.x = static_cast<float>(self.travruleYawSpeedSlider.GetValue()) / 100.0f * self.turnSpeed;
        self.mouseDxCarried = 0.0f;
    } else if (crosshair) {
        vehicle.BrakeAngular(self.reboundSpeed, 0);
        // The turn grows as (|x| / 5)^2 with x at most the clamp; the
        // vehicle holds its turn rate within its limit, so a pass turns by
        // no more x than that limit takes, and the rest of the movement
        // turns on in the next passes rather than being lost: a larger
        // movement always turns further.
        const float pending =
            std::clamp(static_cast<float>(self.mouseDx) + self.mouseDxCarried, -MouseCarryLimit, MouseCarryLimit);
        const float sign = pending < 0.0f ? -1.0f : 1.0f;
        const float room = std::max(vehicle.maxTurn - sign * vehicle.angularVelocity.x, 0.0f);
        const float most = std::min(MouseClamp, MouseTurnDivisor * std::sqrt(room));
        mouseTurned = sign * std::min(std::fabs(pending), most);
        self.mouseDxCarried = pending - mouseTurned;
        const float rate = std::fabs(mouseTurned) / MouseTurnDivisor;
        turn.x = sign * rate * rate;
    } else {
        self.mouseDxCarried = 0.0f;
    }
    Slide(self.travruleSpeedSlider, forward, SpeedStep, SpeedBack);
    Slide(self.travruleStrafeSlider, strafe, StrafeStep, StrafeBack);
    Slide(self.travrulePitchSpeedSlider, look, PitchStep, PitchBack);
    if (look != 0)
        self.ActualUpLooking += static_cast<float>(self.travrulePitchSpeedSlider.GetValue()) * PitchPerStep;
    else if (crosshair)
        self.ActualUpLooking +=
            std::clamp(static_cast<float>(self.mouseDy), -MouseClamp, MouseClamp) / MouseLookDivisor;
    self.ActualUpLooking = std::clamp(self.ActualUpLooking, -LookLimit, LookLimit);

    // Thrust: walking; swimming and floating where the camera looks; at a
    // ladder, climbing by looking up or down while moving forward.
    const float s = static_cast<float>(self.travruleSpeedSlider.GetValue()) * vehicle.topSpeed / 100.0f;
    const float strafeValue = static_cast<float>(self.travruleStrafeSlider.GetValue());
    float thrustForward = 0.0f, thrustSide = 0.0f;
    if (swimming) {
        thrustForward = s * (LookLimit - std::fabs(self.ActualUpLooking)) / LookLimit;
        thrustUp += s * self.ActualUpLooking / LookLimit;
        thrustSide = strafeValue * self.doubleThrustStr / 100.0f;
    } else if (onLadder) {
        thrustUp += s * self.ActualUpLooking / LookLimit;
        thrustSide = strafeValue * self.doubleThrustStr / 400.0f;
    } else {
        thrustForward = s;
        thrustSide = strafeValue * self.doubleThrustStr / 100.0f;
    }
    thrust = krSideAxis * thrustSide + krUpAxis * thrustUp + krForwardAxis * thrustForward;
    if (self.surfaceThrustFactor != 1.0f) thrust *= self.surfaceThrustFactor;

    // A jump: once per press, from something to stand on or a ladder.
    if (jump > 0 && mode == enHERO_MOTILE_WALK) {
        ++self.jumpPresses;
        if ((onLadder || touching) && self.jumpPresses == 1) {
            const bool moving = vehicle.velocity.x != 0.0f || vehicle.velocity.z != 0.0f;
            self.upThrustStr = self.surfaceJumpFactor * (run != 0 && moving ? self.runJump : self.walkJump);
            KrVector3 up;
            self.orientation.rotateVector(krUpAxis, up);
            push = up * self.upThrustStr;
            if (onLadder) push += ladderNormal * LadderJumpOff;
            if (body->standingPoly != nullptr) {
                KrVector3 carried;
                KrRotation turned;
                body->standingPoly->GetMotionAt(self.position, carried, turned);
                push += carried;
            }
            self.timeLastJumped = static_cast<std::int32_t>(CreatureClock::FrameCount());
            self.justJumped = true;
        }
    } else if (jump == 0) {
        self.jumpPresses = 0;
    }

    down *= self.gravityStr;
    down += push;
    if (mode == FollowCam::MotileFloat) StopVertical(vehicle);

    if (FirstPassOfPress(ACTION_PRINT, self.printPresses) && calls.showPositionBox != nullptr) calls.showPositionBox();
    if (FirstPassOfPress(ACTION_OBJECT, self.objectPresses)) {
        self.displayObject = -self.displayObject;
        if (self.Inventory == nullptr && calls.openCarousel != nullptr) self.Inventory = calls.openCarousel();
    }

    if (KeyDown(ACTION_RESTART_LEVEL)) {
        vehicle.Reset();
        self.Reset();
        // After the start, whose reset ends super powers: the player comes
        // back unhurt for InvulnerablePasses passes.
        self.StartIntoLevel(level);
        self.BecomeSuperPerson();
        self.timeWeWereBorn = static_cast<std::int32_t>(CreatureClock::FrameCount());
    }

    vehicle.AddAngularAcceleration(turn);
    // Without a turn key or a mouse turn the turn dies away; the pointer's
    // movement while a panel or the carousel has it turns nothing.
    if (yaw == 0 && mouseTurned == 0.0f) vehicle.BrakeAngular(self.reboundSpeed, 0);
    vehicle.AddLocalSteeringForce(thrust);
    if (self.justJumped && onLadder) vehicle.AddVerticalForce(down);
    if (!onLadder) {
        vehicle.AddVerticalForce(down);
        KrVector3 flow{0.0f, 0.0f, 0.0f};
        QVFlowField::GetFlowAt(self.position, flow);
        vehicle.AddFreeForce(flow);
    }

    // Footsteps only on the ground, by the speed along it.
    const float groundSpeed =
        onGround ? std::sqrt(vehicle.velocity.x * vehicle.velocity.x + vehicle.velocity.z * vehicle.velocity.z) : 0.0f;
    PlayFootsteps(groundSpeed, self.walkSpeed, self.materialWereOn == enMATERIAL_METAL);
    HobbVehicle::Update(&vehicle);

    self.HandleCheatCodes();

    if (self.position.x < -WorldBound || self.position.x > WorldBound) self.TakeDamage(WorldBoundDamage);
    // Where the collision let the player be, not where this step wants
    // him: a step into the floor (climbing down at a ladder's foot, whose
    // climb builds up speed while the floor holds the body) is stopped by
    // the floor in the collision pass, and only a body that really went
    // out of the region has fallen out of the world.
    const Cntrlpan* panel = CntrlpanMap::Current();
    const KrVector3& stands = self.collisionObj != nullptr ? self.collisionObj->GetPosition() : self.position;
    if (panel != nullptr && !panel->IsInGameRegion(stands)) self.FallToDeath();
}
