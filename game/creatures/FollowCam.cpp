#include "game/creatures/FollowCam.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/objdb/VxActor.h"
#include "framework/KrForum.h"
#include "framework/KrKeyboardPoll.h"
#include "framework/KrMemory.h"
#include "framework/KrSched.h"
#include "framework/KrTitle.h"
#include "framework/display/KrDisplayHost.h"
#include "framework/forum3d/Kr3dForum.h"
#include "framework/forum3d/Kr3dSceneMedia.h"
#include "framework/steer/KrMass.h"
#include "game/base/KeyBindings.h"
#include "game/base/QVCallJournal.h"
#include "game/base/QVStrUtil.h"
#include "game/base/QVstartMap.h"
#include "game/base/QvLevelMap.h"
#include "game/base/QvText.h"
#include "game/creatures/CreatureClock.h"
#include "game/creatures/Footsteps.h"
#include "game/gem/Gem.h"
#include "game/media/QVSoundManager.h"
#include "game/world/CameraProp.h"
#include "game/world/CntrlpanMap.h"
#include "game/world/QVFlowField.h"
#include "game/world/QVGameObjs.h"
#include "game/world/QVLadder.h"
#include "game/world/QVPortalRenderer.h"
#include "game/world/anim/QV3DAnimPoly.h"
#include "game/world/collision/QV3DCollMover.h"
#include "game/world/effects/ColourTables.h"
#include "platform/Clock.h"
#include "platform/Input.h"
#include "platform/Window.h"

FollowCam* theHero = nullptr;

namespace {

FollowCamServices services;

// The menu level.
constexpr int MenuLevel = 1;
constexpr int MainMenuPage = 0;

// The level being played, as the script engine knows it; 0 before any.
int CurrentLevel()
{
    const GEM::GameServices& gem = GEM::Services();
    return gem.currentGameLevel != nullptr ? gem.currentGameLevel() : 0;
}

// HEALTH as the scripts see it: the player's health, set as a whole number.
float HealthForScripts() { return theHero != nullptr ? static_cast<float>(theHero->Health()) : 0.0f; }

void HealthFromScripts(float value)
{
    if (theHero != nullptr) theHero->GotoHealth(GEM::TruncateToInt(value));
}

void DeletePicture(PlayerStats::Ticket& picture)
{
    if (picture != nullptr && services.deletePicture != nullptr) services.deletePicture(picture);
    picture = nullptr;
}

PlayerStats::Ticket ShowPicture(const char* file)
{
    const PlayerStatsServices& stats = PlayerStats::Services();
    return stats.createPicture != nullptr ? stats.createPicture(file, 0, 0) : nullptr;
}

void FreeText(char*& text)
{
    delete[] text;
    text = nullptr;
}

void DeletePanel(Rorivire*& panel)
{
    if (panel != nullptr && services.deletePanel != nullptr) services.deletePanel(panel);
    panel = nullptr;
}

// Runs an open panel's pass; deletes it when it is done.
void UpdatePanel(Rorivire*& panel)
{
    if (panel != nullptr && services.updatePanel != nullptr && services.updatePanel(panel)) DeletePanel(panel);
}

QvText* MakeText(float x, float y)
{
    auto* text = new (std::nothrow) QvText;
    if (text == nullptr) return nullptr;
    text->SetPosition(x, y);
    text->SetColor(255, 255, 255);
    text->Show(false);
    return text;
}

}  // namespace

void FollowCam::SetServices(const FollowCamServices* given)
{
    services = given != nullptr ? *given : FollowCamServices{};
}

const FollowCamServices& FollowCam::Services() { return services; }

FollowCam::FollowCam(KrVector3 position, KrRotation orientation, float vehicleMaxForce, float vehicleMaxTurning,
                     float vehicleMaxFalling, float vehicleMaxPitching, float vehicleMaxRising, float vehicleFriction,
                     float vehicleMaxFlowFieldEffect, float vehicleCameraJerkDampning,
                     float vehicleCameraJerkSpringConst, float vehicleBankerHowMuchTilting, float walkSpeed,
                     float runSpeed, float walkJump, float runJump, KrVector3 upDirection, float doubleThrustStr,
                     float brakeStr, float pitchSpeed, float turnSpeed, float reboundSpeed, float fov,
                     std::int32_t oneIfItsAJumperZeroIfItsAThruster, float ForceFieldStrength)
    : position(position),
      orientation(orientation),
      startingPosition(position),
      startingOrientation(orientation),
      upDirection(upDirection),
      vehicleMaxForce(vehicleMaxForce),
      vehicleMaxTurning(vehicleMaxTurning),
      vehicleMaxFalling(vehicleMaxFalling),
      vehicleMaxPitching(vehicleMaxPitching),
      vehicleMaxRising(vehicleMaxRising),
      vehicleFriction(vehicleFriction),
      vehicleMaxFlowFieldEffect(vehicleMaxFlowFieldEffect),
      vehicleCameraJerkDampning(vehicleCameraJerkDampning),
      vehicleCameraJerkSpringConst(vehicleCameraJerkSpringConst),
      vehicleBankerHowMuchTilting(vehicleBankerHowMuchTilting),
      fov(fov),
      walkSpeed(walkSpeed),
      runSpeed(runSpeed),
      walkJump(walkJump),
      runJump(runJump),
      doubleThrustStr(doubleThrustStr),
      brakeStr(brakeStr),
      pitchSpeed(pitchSpeed),
      turnSpeed(turnSpeed),
      reboundSpeed(reboundSpeed),
      ForceFieldStrength(ForceFieldStrength),
      oneIfItsAJumperZeroIfItsAThruster(oneIfItsAJumperZeroIfItsAThruster),
      vehicle(&this->position, &this->orientation, &this->upDirection, 0)
{
    QVCallJournal::Write("FollowCam::FollowCam");
    // The vehicle is not scheduled: the player's own steps move it.
    vehicle.forceScale = vehicleMaxForce;
    vehicle.maxTurn = vehicleMaxTurning;
    vehicle.maxDownSpeed = vehicleMaxFalling;
    vehicle.maxSecondRate = vehicleMaxPitching;
    vehicle.maxUpSpeed = vehicleMaxRising;
    vehicle.damping = vehicleFriction;
    vehicle.maxFreeSpeed = vehicleMaxFlowFieldEffect;
    vehicle.springGain = vehicleCameraJerkDampning;
    vehicle.springStiffness = vehicleCameraJerkSpringConst;
    vehicle.tilt = vehicleBankerHowMuchTilting;
    vehicle.steerTask.mode = 3;
    theHero = this;
    initGEMVars();
    collisionObj = new QV3DCollMover(&this->position, &vehicle.velocity, &this->orientation, 1.6f,
                                     static_cast<PlayerStats*>(this));
    // The player draws into the 3D forum, made here when it does not exist.
    forum = krRTGetForum(krRT3dForumId);
    posOfHero = &vehicle;
    hText = MakeText(0.3f, 0.6f);
    if (hText != nullptr) hText->SetText(TooTallText);
    debugText = MakeText(0.0f, 0.6f);
    if (forum != nullptr) kr3dSetCameraFieldOfView(forum, fov);
    // The heads-up displays, in front of the forum's camera.
    InitStatusImages();
}

// The forum belongs to the forum table, which deletes it at title close.
FollowCam::~FollowCam()
{
    QVCallJournal::Write("FollowCam::~FollowCam");
    if (services.closeMenu != nullptr) services.closeMenu();
    DeletePanel(RightClickRorivire);
    DeletePanel(EscRorivire);
    if (Inventory != nullptr && services.deleteCarousel != nullptr) services.deleteCarousel(Inventory);
    Inventory = nullptr;
    FreeText(EnvironmentObject);
    FreeText(chosenItem);
    delete hText;
    hText = nullptr;
    delete debugText;
    debugText = nullptr;
    if (theTitle != nullptr && theTitle->scheduler != nullptr) {
        theTitle->scheduler->remove(this);
        // The pause phase's cell is the player's: out of the scheduler
        // nobody else would free it.
        if (PausePhase != nullptr) {
            theTitle->scheduler->removePhase(PausePhase);
            krFree(PausePhase);
        }
    }
    PausePhase = nullptr;
    delete collisionObj;
    collisionObj = nullptr;
    if (posOfHero == &vehicle) posOfHero = nullptr;
    if (theHero == this) {
        // The script engine outlives the player: no binding may point here.
        for (const char* name : {"HEALTH", "SOCIAL", "Money"})
            GameEngine.TransferRemove(name);
        theHero = nullptr;
    }
}

void FollowCam::initGEMVars()
{
    if (theHero == nullptr) return;
    for (const char* name : {"HEALTH", "SOCIAL", "Money"})
        GameEngine.TransferRemove(name);
    GameEngine.TransferAdd("HEALTH", &HealthForScripts, &HealthFromScripts);
    GameEngine.TransferAdd("SOCIAL", &theHero->TransferSocial);
    GameEngine.TransferAdd("Money", &theHero->money);
}

void FollowCam::Schedule()
{
    if (theTitle == nullptr || theTitle->scheduler == nullptr) return;
    if (krTheActorPhase != nullptr)
        theTitle->scheduler->insertFunc(krTheActorPhase, &Behave, this, this, 1, 1, nullptr);
    if (krTheCameraPhase != nullptr)
        theTitle->scheduler->insertFunc(krTheCameraPhase, &SetDelegateValues, this, this, 1, 1, nullptr);
}

void FollowCam::init()
{
    QVCallJournal::Write("FollowCam::init");
    if (theTitle != nullptr && theTitle->platformData != nullptr) UpdateKeyboardPoller();
    update();
    Schedule();
    collisionObj->SetRadius(2.0f);
    collisionObj->SyncFromOwner();
    setStartPos(position, orientation);
    GoToStart();
    lives = StartingLives;
}

void FollowCam::setStartPos(KrVector3 where, KrRotation how)
{
    QVCallJournal::Write("FollowCam::setStartPos %g %g %g", where.x, where.y, where.z);
    startingPosition = where;
    startingOrientation = how;
    collisionObj->SyncFromOwner();
}

void FollowCam::GoToStart()
{
    QVCallJournal::Write("FollowCam::GoToStart");
    position = startingPosition;
    orientation = startingOrientation;
    PlaceCamera();
}

void FollowCam::StartIntoLevel(int level)
{
    QVCallJournal::Write("FollowCam::StartIntoLevel");
    ResetFor(level);
    SetWhere(startingPosition, startingOrientation);
    // Back in the start cell (after a death in another). A level without
    // portals has no current cell since its load.
    if (QVPortalRenderer::LevelHasPortals()) QVPortalRenderer::SetCurrentCell(CameraProp::GetStartCell(level));
    InitPlayStats();
    // A right-click menu left open is cancelled.
    if (RightClickRorivire != nullptr) {
        RightClickingState = GettingUseOrDrop;
        RightClickRorivireMessage(CancelOption);
        DeletePanel(RightClickRorivire);
    }
    vehicle.Reset();
    if (level == MenuLevel) {
        DeletePanel(EscRorivire);
        if (services.openMenu != nullptr) services.openMenu(MainMenuPage);
    } else if (services.enterCrosshairMode != nullptr) {
        services.enterCrosshairMode();
    }
}

void FollowCam::Hibernate()
{
    QVCallJournal::Write("FollowCam::Hibernate");
    SetLifeStatus(enHERO_SUSPENDED);
    if (theTitle != nullptr && theTitle->scheduler != nullptr) theTitle->scheduler->remove(this);
}

void FollowCam::deHibernate()
{
    QVCallJournal::Write("FollowCam::deHibernate");
    SetLifeStatus(enHERO_ALIVE);
    // Called while awake too (a chat panel closing): never twice the tasks.
    if (theTitle != nullptr && theTitle->scheduler != nullptr) theTitle->scheduler->remove(this);
    Schedule();
}

void FollowCam::SetWhere(KrVector3& where, KrRotation& how)
{
    QVCallJournal::Write("FollowCam::SetWhere %g %g %g", where.x, where.y, where.z);
    position = where;
    orientation = how;
    collisionObj->SyncFromOwner();
    PlaceCamera();
}

void FollowCam::SetGravity(float strength) { gravityStr = strength; }

int FollowCam::GetDuckingState() const { return ducking; }

void FollowCam::SetOKToStandUp(bool ok) { okToStandUp = ok; }

void FollowCam::ApplyUpdraft() { vehicle.AddVerticalForce(upDirection * 0.85f); }

void FollowCam::UpdateCursorPosition(long dx, long dy)
{
    QVCallJournal::Write("FollowCam::UpdateCursorPosition %ld %ld", dx, dy);
    // The poll's sums are small; the doubling stays within 32 bits.
    const auto clampMotion = [](long v) {
        return static_cast<std::int32_t>(std::clamp<long>(v, INT32_MIN / 2, INT32_MAX / 2));
    };
    mouseDx = 2 * clampMotion(dx);
    mouseDy = -2 * clampMotion(dy);
}

void FollowCam::ForgetMouseMotion()
{
    mouseDx = mouseDy = 0;
    mouseDxCarried = 0.0f;
}

void FollowCam::PickObject()
{
    // Without the 3D forum there is no world to pick in.
    Kr3dForum* forum3d = Kr3dForum::fromForum(forum);
    if (forum3d == nullptr) return;
    if (world == nullptr) world = KrForum::currentForum();
    if (world == nullptr) return;
    if (RightClickRorivire != nullptr || EscRorivire != nullptr) return;

    vx_actor* camera = forum3d->camera;
    float distance = 0.0f;
    vx_actor* hit =
        camera != nullptr && services.pickObject != nullptr ? services.pickObject(world, camera, &distance) : nullptr;
    int buttons = 0;
    krHostGetMouseDelta(pickMouseDx, pickMouseDy, buttons);

    std::string scriptName;
    if (hit != nullptr && hit->identifier != nullptr) {
        scriptName = hit->identifier;
        std::replace(scriptName.begin(), scriptName.end(), ' ', '_');
    }

    if (hit != nullptr && (buttons & 1) != 0) {
        const char* identifier = hit->identifier != nullptr ? hit->identifier : "";
        if (debugText != nullptr) {
            if (displayObject == 1) {
                char line[512];
                int n = std::snprintf(line, sizeof line, "Name: %s   Pos: %g %g %g   Orien: %g %g %g %g   ", identifier,
                                      position.x, position.y, position.z, orientation.x, orientation.y, orientation.z,
                                      orientation.w);
                const char* cell = QVPortalRenderer::GetCurrentCellName();
                if (cell != nullptr && n >= 0 && static_cast<std::size_t>(n) < sizeof line)
                    std::snprintf(line + n, sizeof line - static_cast<std::size_t>(n), "Cell: %s   ", cell);
                debugText->SetText(line);
                debugText->Show(true);
            } else {
                debugText->SetText(identifier);
                debugText->Show(false);
            }
        }
        QVGameObject* object = GameObjs.FindGameObjectByActor(hit);
        if (object != nullptr && QVGameObjs::InPickupRange(object) && QVGameObjs::CanYouPickMeUp(object) &&
            services.addToBackpack != nullptr && services.addToBackpack(object->Name, object->InventorySize)) {
            GameEngine.Pickup(object->Name);
            GameObjs.PickUp(object);
        }
        GameEngine.Mouse_Click(scriptName.c_str(), distance);
    }

    if (hit != nullptr && (buttons & 2) != 0 && CurrentLevel() != MenuLevel && services.openPanel != nullptr) {
        FreeText(EnvironmentObject);
        EnvironmentObject = qv_strdup(scriptName.c_str());
        RightClickRorivire = services.openPanel(ItemPanelRect[0], ItemPanelRect[1], ItemPanelRect[2], ItemPanelRect[3],
                                                PlayerPanel::Items);
        if (RightClickRorivire != nullptr && services.fillInventoryMenu != nullptr)
            services.fillInventoryMenu(RightClickRorivire);
        RightClickingState = GettingItem;
    }
}

bool FollowCam::RightClickRorivireMessage(char choice)
{
    QVCallJournal::Write("FollowCam::RightClickRorivireMessage %c", choice);
    bool done = false;
    switch (RightClickingState) {
    case GettingItem:
        if (choice == NoItemOption) {
            done = true;
            break;
        }
        FreeText(chosenItem);
        chosenItem = services.itemNameForOption != nullptr ? services.itemNameForOption(choice) : nullptr;
        RightClickingState = GettingUseOrDrop;
        if (RightClickRorivire != nullptr) {
            if (services.clearPanel != nullptr) services.clearPanel(RightClickRorivire);
            if (services.addPanelText != nullptr) services.addPanelText(RightClickRorivire, UseOrDropMarkup);
        }
        break;
    case GettingUseOrDrop:
        if (choice == 'A') lastUseOrDrop = UseOrDrop::Use;
        if (choice == 'B') lastUseOrDrop = UseOrDrop::Drop;
        if (choice == CancelOption) lastUseOrDrop = UseOrDrop::None;
        if (lastUseOrDrop == UseOrDrop::Use) {
            GameEngine.Use(chosenItem);
            GameEngine.Mouse_Apply(chosenItem, EnvironmentObject);
        } else if (lastUseOrDrop == UseOrDrop::Drop) {
            DropObject(chosenItem);
        }
        done = true;
        break;
    default: break;
    }
    if (done) {
        FreeText(EnvironmentObject);
        FreeText(chosenItem);
        RightClickingState = NoEnvironmentObject;
    }
    return done;
}

bool FollowCam::EscRorivireMessage(char choice)
{
    QVCallJournal::Write("FollowCam::EscRorivireMessage %c", choice);
    if (choice == 'A') lastQuitChoice = QuitChoice::MainMenu;
    if (choice == 'B') lastQuitChoice = QuitChoice::Exit;
    if (choice == 'C') lastQuitChoice = QuitChoice::Cancel;
    switch (lastQuitChoice) {
    case QuitChoice::MainMenu: GameEngine.Load_Level_By_Number(MenuLevel, GEM::LoadNew); break;
    case QuitChoice::Exit:
        if (theTitle != nullptr) theTitle->quit = 1;
        if (services.clipCursorToGameWindow != nullptr) services.clipCursorToGameWindow();
        break;
    case QuitChoice::Cancel: break;
    }
    return true;
}

void FollowCam::QuitToMenuDialog()
{
    if (EscRorivire != nullptr || services.openPanel == nullptr) return;
    EscRorivire =
        services.openPanel(QuitPanelRect[0], QuitPanelRect[1], QuitPanelRect[2], QuitPanelRect[3], PlayerPanel::Quit);
    if (EscRorivire != nullptr && services.addPanelText != nullptr) services.addPanelText(EscRorivire, QuitMenuMarkup);
}

void FollowCam::DropObject(const char* name)
{
    QVCallJournal::Write("FollowCam::DropObject %s", name ? name : "(null)");
    if (name == nullptr) return;
    GameObjs.CreateObject(position.x, position.y, position.z, name);
    if (services.removeFromBackpack != nullptr) services.removeFromBackpack(name);
    GameEngine.Drop(name);
}

void FollowCam::GetCamera(KrVector3& cameraPosition, KrVector3& viewDirection) const
{
    cameraPosition = position;
    orientation.rotateVector(KrVector3{0.0f, 0.0f, -1.0f}, viewDirection);
}

void FollowCam::Reset() { ResetFor(CurrentLevel()); }

void FollowCam::StraightenOutWithLanding() { ActualUpLooking = 0.0f; }

void FollowCam::HitByProjectile(GameObjID) {}

void FollowCam::ResetFor(int level)
{
    // Out of the playable range the map reader would stop the game.
    QVsUpSceneMgr* levels = StartMap.GetStartupSceneMgr();
    QvLvlFollowCam record;
    if (levels != nullptr && level >= 1 && level <= levels->PlayableLevels()) {
        QvLevelMap map(level);
        record = map.ReadFollowCam();
    }
    nearClipping = record.NearClippingPlane;
    farClipping = record.FarClippingPlane;
    gravityStr = originalGravityStr = record.GravityStr;
    ActualUpLooking = ActualLeftLooking = actualDucking = 0.0f;
    ducking = 0;
    okToStandUp = false;
    mouseDxCarried = 0.0f;
    if (IsASuperPerson()) {
        LoseSuperPowers();
        DeletePicture(PictureSuperman);
    }
}

void FollowCam::Behave(void* data)
{
    auto* self = static_cast<FollowCam*>(data);
    const enHERO_LIFE_STATUS status = self->GetLifeStatus();
    if (self->IsASuperPerson() && self->timeWeWereBorn != -1 &&
        static_cast<std::int64_t>(CreatureClock::FrameCount()) >
            static_cast<std::int64_t>(self->timeWeWereBorn) + InvulnerablePasses)
        self->LoseSuperPowers();
    switch (status) {
    case enHERO_ALIVE: move(self); break;
    case enHERO_DYING: HobbVehicle::Update(&self->vehicle); break;
    case enHERO_DEAD:
        if (GetActionKeyState(ACTION_EXIT) == 1) win32::PostQuitMessage(0);
        break;
    case enHERO_DEATH_TRIGGERED: self->Die(); break;
    default: break;
    }
}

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

void FollowCam::Die()
{
    QVCallJournal::Write("FollowCam::Die %d", static_cast<int>(lives));
    vehicle.Reset();
    Reset();
    const PlayerStatsServices& stats = PlayerStats::Services();
    if (stats.suspendGame != nullptr) stats.suspendGame();
    if (!fellToDeath) SoundManager.PlaySoundA(DeathSound, QV_SND_CMD_RESTART, QV_SND_MODE_3D);
    --lives;
    if (lives > 0)
        PictureDeadTicket = ShowPicture(DeadPicture);
    else
        PictureGameOverTicket = ShowPicture(GameOverPicture);
    if (stats.waitForClick != nullptr) stats.waitForClick(&Resurrect);
}

void FollowCam::Resurrect()
{
    QVCallJournal::Write("FollowCam::Resurrect");
    const PlayerStatsServices& stats = PlayerStats::Services();
    if (stats.clearScreen != nullptr) stats.clearScreen();
    FollowCam* hero = theHero;
    if (hero == nullptr) return;
    const bool gameOver = hero->lives <= 0;
    DeletePicture(gameOver ? PictureGameOverTicket : PictureDeadTicket);
    if (gameOver) hero->lives = StartingLives;
    hero->StartIntoLevel(CurrentLevel());
    // After the start, whose reset ends super powers: the player comes
    // back unhurt for InvulnerablePasses passes.
    hero->BecomeSuperPerson();
    hero->timeWeWereBorn = static_cast<std::int32_t>(CreatureClock::FrameCount());
    if (gameOver) GameEngine.Load_Level_By_Number(MenuLevel, GEM::LoadNew);
    // The level load may have replaced the player.
    if (theHero != nullptr) theHero->update();
}

void FollowCam::SetDelegateValues(void* player) { static_cast<FollowCam*>(player)->update(); }

void FollowCam::update()
{
    TransferSocial = std::clamp(TransferSocial, 0.0f, 100.0f);
    SetSocialBarPercent(TransferSocial / 100.0f);
    SetMoneyPurseAmount();
    UpdatePanel(RightClickRorivire);
    UpdatePanel(EscRorivire);
    // A carousel is deleted once it has finished: it stays open over
    // several passes.
    if (Inventory != nullptr && services.carouselFinished != nullptr && services.carouselFinished(Inventory)) {
        const char* selected = services.carouselSelection != nullptr ? services.carouselSelection(Inventory) : nullptr;
        InventoryItemLastSelected = Word(selected != nullptr ? selected : "");
        if (services.deleteCarousel != nullptr) services.deleteCarousel(Inventory);
        Inventory = nullptr;
    }
    // The look to the left dies away.
    ActualLeftLooking /= 3.0f;
    PlaceCamera();
}

void FollowCam::PlaceCamera()
{
    if (forum == nullptr) return;
    KrVector3 eye = position;
    eye.y += EyeHeight - actualDucking;
    // The eye's height is along the vehicle's own up axis.
    SimpleMass::setLocalUp(eye, SimpleMass::localUp(eye));
    KrRotation look;
    look.setValue(KrVector3{1.0f, 0.0f, 0.0f}, ActualUpLooking);
    look.multLeft(orientation);
    kr3dSetRotation(forum, look);
    kr3dSetPosition(forum, eye);
    kr3dSetCameraHither(forum, nearClipping);
    kr3dSetCameraYon(forum, farClipping);
}

// The modes, the cheat codes and the pause prompt.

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
    PictureSuperman = ShowPicture(SupermanPicture);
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
    case CheatClipCursor:
        if (services.clipCursorToGameWindow != nullptr) services.clipCursorToGameWindow();
        break;
    default: break;
    }
}

bool FollowCam::QuitRequested() { return krQuitRequested(); }

// A spinning loop would never see the key go up where key state follows
// pumped events and the clock moves only while the program sleeps, and the
// window would stop answering: the wait sleeps in short steps that pump
// the window's events, and stops at a quit request, which it leaves in the
// queue for the message loop.
bool FollowCam::WaitWhileKeyDown(int virtualKey)
{
    while (krKeyDown(virtualKey)) {
        if (QuitRequested()) return false;
        platform::WaitUntil(win32::timeGetTime() + KeyWaitStepMs);
    }
    return true;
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

bool NotifyPlayerOfItemChoice(const char* optionIdentifier)
{
    return theHero == nullptr ||
           theHero->RightClickRorivireMessage(optionIdentifier != nullptr ? optionIdentifier[0] : '\0');
}

bool NotifyPlayerOfEscChoice(const char* optionIdentifier)
{
    return theHero == nullptr || theHero->EscRorivireMessage(optionIdentifier != nullptr ? optionIdentifier[0] : '\0');
}
