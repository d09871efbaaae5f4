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
#include "game/base/SaveNumber.h"
#include "game/creatures/CreatureClock.h"
#include "game/creatures/Footsteps.h"
#include "game/gem/Gem.h"
#include "game/ui/QVSelector.h"
#include "game/world/collision/QV3DAnimPoly.h"
#include "game/world/collision/QV3DCollMover.h"
#include "game/world/logic/QVLadder.h"
#include "game/world/scene/CntrlpanMap.h"
#include "game/world/scene/QVFlowField.h"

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
bool FirstPassOfPress(bool held, std::int32_t& presses)
{
    if (!held) {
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

// The vehicle stops moving along the up axis: its vertical part and the
// summed velocity's y (which would otherwise carry the fall on).
void StopVertical(HobbVehicle& vehicle)
{
    vehicle.verticalVelocity = KrVector3{0.0f, 0.0f, 0.0f};
    vehicle.velocity.y = 0.0f;
    vehicle.previousVelocity.y = 0.0f;
}

}  // namespace

// What the player asks of one step: the bound keys as this pass sees them
// and the mouse's movement, read before any of it is applied.
struct FollowCam::MoveIntents {
    // Help or pause held: the step does nothing else, and the keys after
    // them in the action table are not read on this pass.
    bool help = false;
    bool pause = false;
    // -1, 0 or 1 each: back or forward, the turn, the strafe (the strafe
    // keys, or the turn keys while strafe-on is held) and the look.
    int forward = 0;
    int yaw = 0;
    int strafe = 0;
    int look = 0;
    bool run = false;
    bool jump = false;
    bool duck = false;
    bool fly = false;
    bool centerView = false;
    bool nextLevel = false;
    bool previousLevel = false;
    bool restart = false;
    // The keys of the one-shot actions, held on this pass: each fires on
    // the first pass of its press.
    bool exit = false;
    bool quickSave = false;
    bool quickLoad = false;
    bool print = false;
    bool object = false;
    // The mouse movement of the pass (2 dx, -2 dy).
    std::int32_t mouseDx = 0;
    std::int32_t mouseDy = 0;
};

// What one step works out on its way and hands on: the forces are built
// up part by part and given to the vehicle at its end.
struct FollowCam::MoveStep {
    int level = 0;
    std::int32_t mode = 0;
    // The water-like mode or floating: jump and duck rise and sink, and
    // the thrust goes where the camera looks.
    bool swimming = false;
    // A jump asked for and allowed (standing, not ducking), and running.
    bool jump = false;
    bool run = false;
    KrVector3 down;                      // world: gravity and the fly push
    KrVector3 turn{0.0f, 0.0f, 0.0f};    // local: x the side
    KrVector3 push{0.0f, 0.0f, 0.0f};    // world: a jump's impulse
    KrVector3 thrust{0.0f, 0.0f, 0.0f};  // local: x side, y up, -z forward
    float thrustUp = 0.0f;
    bool onLadder = false;
    KrVector3 ladderNormal{0.0f, 0.0f, 0.0f};
    bool touching = false;
    bool onGround = false;
    // The mouse's x movement this pass turns by (0 while the keys turn or
    // the pointer is free).
    float mouseTurned = 0.0f;
};

// Every key is read here, before any part of the step acts: the rest of a
// step that loads a level (the level keys, the quick load) goes on with the
// keys as the pass began.
FollowCam::MoveIntents FollowCam::ReadIntents() const
{
    MoveIntents in;
    // The action table, in its order.
    static constexpr int Actions[] = {
        ACTION_EXIT,        ACTION_HELP,        ACTION_SAVE,         ACTION_PAUSE,  ACTION_FORWARD, ACTION_BACKWARD,
        ACTION_RUN,         ACTION_LOCK,        ACTION_DUCK,         ACTION_JUMP,   ACTION_LOOK_UP, ACTION_LOOK_DOWN,
        ACTION_CENTER_VIEW, ACTION_STRAFE_LEFT, ACTION_STRAFE_RIGHT, ACTION_PISTOL, ACTION_BOMB,    ACTION_OBJECT,
        ACTION_PRINT,       ACTION_NEXT,        ACTION_BACK,         ACTION_FLY};
    for (int action : Actions) {
        if (!KeyDown(action)) continue;
        switch (action) {
        case ACTION_HELP: in.help = true; return in;
        case ACTION_PAUSE: in.pause = true; return in;
        case ACTION_FORWARD: in.forward += 1; break;
        case ACTION_BACKWARD: in.forward -= 1; break;
        case ACTION_JUMP: in.jump = true; break;
        case ACTION_RUN:
        case ACTION_LOCK: in.run = true; break;
        case ACTION_STRAFE_LEFT: in.strafe = -1; break;
        case ACTION_STRAFE_RIGHT: in.strafe = 1; break;
        case ACTION_LOOK_UP: in.look = 1; break;
        case ACTION_LOOK_DOWN: in.look = -1; break;
        case ACTION_CENTER_VIEW: in.centerView = true; break;
        case ACTION_NEXT: in.nextLevel = true; break;
        case ACTION_BACK: in.previousLevel = true; break;
        default: break;
        }
    }
    in.exit = KeyDown(ACTION_EXIT);
    in.duck = KeyDown(ACTION_DUCK);
    if (KeyDown(ACTION_STRAFE_ON)) {
        if (KeyDown(ACTION_YAW_LEFT)) in.strafe = -1;
        if (KeyDown(ACTION_YAW_RIGHT)) in.strafe = 1;
    } else {
        if (KeyDown(ACTION_YAW_LEFT)) in.yaw = -1;
        if (KeyDown(ACTION_YAW_RIGHT)) in.yaw = 1;
    }
    in.fly = KeyDown(ACTION_FLY);
    in.quickSave = KeyDown(ACTION_QUICK_SAVE);
    in.quickLoad = KeyDown(ACTION_QUICK_LOAD);
    in.print = KeyDown(ACTION_PRINT);
    in.object = KeyDown(ACTION_OBJECT);
    in.restart = KeyDown(ACTION_RESTART_LEVEL);
    in.mouseDx = mouseDx;
    in.mouseDy = mouseDy;
    return in;
}

void FollowCam::move(FollowCam* player)
{
    FollowCam& self = *player;
    MoveStep step;
    step.down = -self.upDirection;
    self.upDirection.normalize();

    self.PickObject();
    step.level = CurrentLevel();
    if (step.level == MenuLevel) return;

    const MoveIntents in = self.ReadIntents();
    if (in.help) return;
    if (in.pause) {
        self.Pause();
        return;
    }
    self.BeginStep(in, step);
    if (in.centerView) self.ActualUpLooking = 0.0f;
    self.StepThroughLevels(in, step.level);
    if (FirstPassOfPress(in.exit, self.exitPresses)) self.EscapePressed();
    self.Duck(in, step);
    self.HoldAtLadder(step);
    if (self.flyState && in.fly) self.FlyUp(step);
    self.QuickSaveAndLoad(in);
    self.StandOnSurface(step);
    self.Steer(in, step);
    self.Thrust(step);
    self.Jump(step);

    step.down *= self.gravityStr;
    step.down += step.push;
    if (step.mode == MotileFloat) StopVertical(self.vehicle);

    self.PositionBoxAndCarousel(in);
    // The level is found again: a level key or a quick load this pass may
    // have loaded another since the pass began.
    if (in.restart) self.RestartLevel(CurrentLevel());
    self.DriveVehicle(in, step);
    self.HandleCheatCodes();
    self.KeepInTheWorld();
}

void FollowCam::BeginStep(const MoveIntents& in, MoveStep& step) const
{
    step.mode = motileType;
    step.swimming = step.mode == MotileWaterLike || step.mode == MotileFloat;
    // A ducked player does not jump; nor does one whose duck begins on this
    // pass: a ducked body's head passes under what it meets, and such a
    // jump carried the body up past ceilings and the doorway's lintel.
    if (in.jump) {
        if (step.swimming)
            step.thrustUp = SwimRise;
        else
            step.jump = ducking == 0 && !in.duck;
    }
    step.run = in.run && step.mode != MotileWaterLike;
}

void FollowCam::StepThroughLevels(const MoveIntents& in, int level)
{
    if (in.nextLevel) {
        QVsUpSceneMgr* levels = StartMap.GetStartupSceneMgr();
        if (levels != nullptr && level < levels->PlayableLevels())
            GameEngine.Load_Level_By_Number(level + 1, GEM::LoadContinue);
    }
    if (in.previousLevel && level != MenuLevel) GameEngine.Load_Level_By_Number(level - 1, GEM::LoadContinue);
}

// The escape key: the quit menu, or an open menu cancelled (the quit menu
// as its "Cancel" does).
void FollowCam::EscapePressed()
{
    if (RightClickRorivire != nullptr) {
        RightClickingState = GettingUseOrDrop;
        RightClickRorivireMessage(CancelOption);
        DeletePanel(RightClickRorivire);
    } else if (EscRorivire != nullptr) {
        EscRorivireMessage(CancelOption);
        DeletePanel(EscRorivire);
    } else {
        QuitToMenuDialog();
    }
}

// Ducking: down by 2 a pass to 5; up again only where there is head room,
// and the warning stays while there is none. Swimming, the duck key sinks.
void FollowCam::Duck(const MoveIntents& in, MoveStep& step)
{
    if (in.duck) {
        if (step.swimming) {
            step.thrustUp = -SwimRise;
            ducking = 0;
            actualDucking -= DuckStep;
            if (actualDucking <= 0.0f) actualDucking = 0.0f;
        } else {
            ducking = 1;
            if (hText != nullptr) hText->Show(false);
            actualDucking = std::min(actualDucking + DuckStep, EyeHeight);
        }
    } else {
        if (okToStandUp) {
            if (hText != nullptr) hText->Show(false);
            ducking = 0;
            actualDucking = std::max(actualDucking - DuckStep, 0.0f);
        }
        if (ducking == 1 && hText != nullptr) hText->Show(true);
    }
}

// A ladder just ahead holds the player up.
void FollowCam::HoldAtLadder(MoveStep& step)
{
    KrVector3 facing;
    orientation.rotateVector(krForwardAxis, facing);
    step.onLadder = QVLadder::FindLadderAhead(position, facing, step.ladderNormal);
    if (step.onLadder) StopVertical(vehicle);
}

// Fly mode's key stops a fall and pushes the player up.
void FollowCam::FlyUp(MoveStep& step)
{
    if (vehicle.verticalVelocity.y < 0.0f) vehicle.verticalVelocity.y = 0.0f;
    KrVector3 up;
    orientation.rotateVector(krUpAxis, up);
    step.down += up * FlyPush;
}

void FollowCam::QuickSaveAndLoad(const MoveIntents& in)
{
    if (FirstPassOfPress(in.quickSave, quickSavePresses) && services.saveGame != nullptr)
        services.saveGame(SaveGameFileName);
    if (FirstPassOfPress(in.quickLoad, quickLoadPresses)) {
        GameEngine.SlipSay("Loading Game.\n");
        if (services.loadGame != nullptr) services.loadGame(SaveGameFileName);
    }
}

void FollowCam::SurfacePreset(int material, float& damping, float& speedBase, float& jumpFactor, float& thrustFactor)
{
    static constexpr float presets[9][4] = {
        {0.2f, 1.0f, 1.0f, 1.0f},    {0.5f, 1.0f, 1.0f, 1.0f},  {0.2f, 1.0f, 1.0f, 1.0f},
        {0.999f, 1.0f, 0.9f, 0.03f}, {0.05f, 0.6f, 0.8f, 1.0f}, {0.5f, 0.4f, 0.5f, 0.8f},
        {0.9f, 1.0f, 0.9f, 0.1f},    {0.2f, 1.0f, 1.0f, 1.0f},  {0.2f, 1.0f, 1.0f, 1.0f},
    };
    if (material < 1 || material > 9) return;
    const float* p = presets[material - 1];
    damping = p[0];
    speedBase = p[1];
    jumpFactor = p[2];
    thrustFactor = p[3];
}

// The surface sets how the vehicle moves and jumps.
void FollowCam::StandOnSurface(MoveStep& step)
{
    step.touching = collisionObj != nullptr && collisionObj->collided;
    step.onGround = step.touching && collisionObj->contactNormal.y > GroundNormal;
    FigureOutWhatMaterialWeAreOn();
    SurfacePreset(materialWereOn, surfaceDamping, surfaceSpeedBase, surfaceJumpFactor, surfaceThrustFactor);
    vehicle.damping = surfaceDamping;
    vehicle.topSpeed = surfaceSpeedBase;
    if (step.onGround || step.onLadder) justJumped = false;
    vehicle.topSpeed *= step.run ? runSpeed : walkSpeed;
}

// The sliders and the mouse: the turn, the speed, the strafe and the look.
void FollowCam::Steer(const MoveIntents& in, MoveStep& step)
{
    const bool crosshair = IsCrosshairMode();
    Slide(travruleYawSpeedSlider, in.yaw, YawStep, YawBack);
    if (in.yaw != 0) {
        step.turn.x = static_cast<float>(travruleYawSpeedSlider.GetValue()) / 100.0f * turnSpeed;
        mouseDxCarried = 0.0f;
    } else if (crosshair) {
        vehicle.BrakeAngular(reboundSpeed, 0);
        // The turn grows as (|x| / 5)^2 with x at most the clamp; the
        // vehicle holds its turn rate within its limit, so a pass turns by
        // no more x than that limit takes, and the rest of the movement
        // turns on in the next passes rather than being lost: a larger
        // movement always turns further.
        const float pending =
            std::clamp(static_cast<float>(in.mouseDx) + mouseDxCarried, -MouseCarryLimit, MouseCarryLimit);
        const float sign = pending < 0.0f ? -1.0f : 1.0f;
        const float room = std::max(vehicle.maxTurn - sign * vehicle.angularVelocity.x, 0.0f);
        const float most = std::min(MouseClamp, MouseTurnDivisor * std::sqrt(room));
        step.mouseTurned = sign * std::min(std::fabs(pending), most);
        mouseDxCarried = pending - step.mouseTurned;
        const float rate = std::fabs(step.mouseTurned) / MouseTurnDivisor;
        step.turn.x = sign * rate * rate;
    } else {
        mouseDxCarried = 0.0f;
    }
    Slide(travruleSpeedSlider, in.forward, SpeedStep, SpeedBack);
    Slide(travruleStrafeSlider, in.strafe, StrafeStep, StrafeBack);
    Slide(travrulePitchSpeedSlider, in.look, PitchStep, PitchBack);
    if (in.look != 0)
        ActualUpLooking += static_cast<float>(travrulePitchSpeedSlider.GetValue()) * PitchPerStep;
    else if (crosshair)
        ActualUpLooking += std::clamp(static_cast<float>(in.mouseDy), -MouseClamp, MouseClamp) / MouseLookDivisor;
    ActualUpLooking = std::clamp(ActualUpLooking, -LookLimit, LookLimit);
}

// Thrust: walking; swimming and floating where the camera looks; at a
// ladder, climbing by looking up or down while moving forward.
void FollowCam::Thrust(MoveStep& step) const
{
    const float s = static_cast<float>(travruleSpeedSlider.GetValue()) * vehicle.topSpeed / 100.0f;
    const float strafeValue = static_cast<float>(travruleStrafeSlider.GetValue());
    float thrustForward = 0.0f, thrustSide = 0.0f;
    if (step.swimming) {
        thrustForward = s * (LookLimit - std::fabs(ActualUpLooking)) / LookLimit;
        step.thrustUp += s * ActualUpLooking / LookLimit;
        thrustSide = strafeValue * doubleThrustStr / 100.0f;
    } else if (step.onLadder) {
        step.thrustUp += s * ActualUpLooking / LookLimit;
        thrustSide = strafeValue * doubleThrustStr / 400.0f;
    } else {
        thrustForward = s;
        thrustSide = strafeValue * doubleThrustStr / 100.0f;
    }
    step.thrust = krSideAxis * thrustSide + krUpAxis * step.thrustUp + krForwardAxis * thrustForward;
    if (surfaceThrustFactor != 1.0f) step.thrust *= surfaceThrustFactor;
}

// A jump: once per press, from something to stand on or a ladder.
void FollowCam::Jump(MoveStep& step)
{
    if (!step.jump) {
        jumpPresses = 0;
        return;
    }
    if (step.mode != enHERO_MOTILE_WALK) return;
    ++jumpPresses;
    if ((!step.onLadder && !step.touching) || jumpPresses != 1) return;
    const bool moving = vehicle.velocity.x != 0.0f || vehicle.velocity.z != 0.0f;
    upThrustStr = surfaceJumpFactor * (step.run && moving ? runJump : walkJump);
    KrVector3 up;
    orientation.rotateVector(krUpAxis, up);
    step.push = up * upThrustStr;
    if (step.onLadder) step.push += step.ladderNormal * LadderJumpOff;
    if (collisionObj->standingPoly != nullptr) {
        KrVector3 carried;
        KrRotation turned;
        collisionObj->standingPoly->GetMotionAt(position, carried, turned);
        step.push += carried;
    }
    timeLastJumped = static_cast<std::int32_t>(CreatureClock::FrameCount());
    justJumped = true;
}

// The position box, and the object-information line with the carousel.
void FollowCam::PositionBoxAndCarousel(const MoveIntents& in)
{
    if (FirstPassOfPress(in.print, printPresses) && services.showPositionBox != nullptr) services.showPositionBox();
    if (FirstPassOfPress(in.object, objectPresses)) {
        displayObject = -displayObject;
        if (Inventory == nullptr && services.openCarousel != nullptr) Inventory = services.openCarousel();
    }
}

void FollowCam::RestartLevel(int level)
{
    vehicle.Reset();
    Reset();
    // After the start, whose reset ends super powers: the player comes back
    // unhurt for InvulnerablePasses passes.
    StartIntoLevel(level);
    BecomeSuperPerson();
    timeWeWereBorn = static_cast<std::int32_t>(CreatureClock::FrameCount());
}

// The step's forces to the vehicle, the footsteps, and the vehicle's motion.
void FollowCam::DriveVehicle(const MoveIntents& in, const MoveStep& step)
{
    vehicle.AddAngularAcceleration(step.turn);
    // Without a turn key or a mouse turn the turn dies away; the pointer's
    // movement while a panel or the carousel has it turns nothing.
    if (in.yaw == 0 && step.mouseTurned == 0.0f) vehicle.BrakeAngular(reboundSpeed, 0);
    vehicle.AddLocalSteeringForce(step.thrust);
    if (justJumped && step.onLadder) vehicle.AddVerticalForce(step.down);
    if (!step.onLadder) {
        vehicle.AddVerticalForce(step.down);
        KrVector3 flow{0.0f, 0.0f, 0.0f};
        QVFlowField::GetFlowAt(position, flow);
        vehicle.AddFreeForce(flow);
    }

    // Footsteps only on the ground, by the speed along it.
    const float groundSpeed =
        step.onGround ? std::sqrt(vehicle.velocity.x * vehicle.velocity.x + vehicle.velocity.z * vehicle.velocity.z)
                      : 0.0f;
    PlayFootsteps(groundSpeed, walkSpeed, materialWereOn == enMATERIAL_METAL);
    HobbVehicle::Update(&vehicle);
}

void FollowCam::KeepInTheWorld()
{
    if (position.x < -WorldBound || position.x > WorldBound) TakeDamage(WorldBoundDamage);
    // Where the collision let the player be, not where this step wants
    // him: a step into the floor (climbing down at a ladder's foot, whose
    // climb builds up speed while the floor holds the body) is stopped by
    // the floor in the collision pass, and only a body that really went
    // out of the region has fallen out of the world.
    const Cntrlpan* panel = CntrlpanMap::Current();
    const KrVector3& stands = collisionObj != nullptr ? collisionObj->GetPosition() : position;
    if (panel != nullptr && !panel->IsInGameRegion(stands)) FallToDeath();
}
