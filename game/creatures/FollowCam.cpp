#include "game/creatures/FollowCam.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/objdb/VxActor.h"
#include "framework/KrForum.h"
#include "framework/KrKeyboardPoll.h"
#include "framework/KrSched.h"
#include "framework/KrTitle.h"
#include "framework/display/KrDisplayHost.h"
#include "framework/forum3d/Kr3dForum.h"
#include "framework/forum3d/Kr3dSceneMedia.h"
#include "framework/steer/KrMass.h"
#include "game/base/KeyBindings.h"
#include "game/base/KrCallJournal.h"
#include "game/base/QVStrUtil.h"
#include "game/base/QVstartMap.h"
#include "game/base/QvLevelMap.h"
#include "game/base/QvText.h"
#include "game/creatures/CreatureClock.h"
#include "game/gem/Gem.h"
#include "game/media/QVSoundManager.h"
#include "game/world/CameraProp.h"
#include "game/world/QVGameObjs.h"
#include "game/world/QVPortalRenderer.h"
#include "game/world/collision/QV3DCollMover.h"
#include "game/world/effects/ColourTables.h"
#include "platform/Clock.h"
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

// The right-click menu's chosen item (owned), null when none, and the last
// choices of the use-or-drop page and of the quit menu: any letter but the
// three options repeats the previous one.
char* chosenItem = nullptr;
enum class UseOrDrop { None, Use, Drop };
UseOrDrop lastUseOrDrop = UseOrDrop::None;
enum class QuitChoice { MainMenu, Exit, Cancel };
QuitChoice lastQuitChoice = QuitChoice::MainMenu;
// The mouse movement the host's poll accumulates.
int pickMouseDx = 0;
int pickMouseDy = 0;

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
    krJournalCall("FollowCam::FollowCam");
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
    collisionObj =
        new QV3DCollMover(&this->position, &velocity, &this->orientation, 1.6f, static_cast<PlayerStats*>(this));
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
    krJournalCall("FollowCam::~FollowCam");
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
    if (theTitle != nullptr && theTitle->scheduler != nullptr) theTitle->scheduler->remove(this);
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
    krJournalCall("FollowCam::init");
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
    krJournalCall("FollowCam::setStartPos %g %g %g", where.x, where.y, where.z);
    startingPosition = where;
    startingOrientation = how;
    collisionObj->SyncFromOwner();
}

void FollowCam::GoToStart()
{
    krJournalCall("FollowCam::GoToStart");
    position = startingPosition;
    orientation = startingOrientation;
    PlaceCamera();
}

void FollowCam::StartIntoLevel(int level)
{
    krJournalCall("FollowCam::StartIntoLevel");
    ResetFor(level);
    SetWhere(startingPosition, startingOrientation);
    // Back in the start cell (after a death in another). A level without
    // portals has no current cell since its load.
    if (QVPortalRenderer::LevelHasPortals()) QVPortalRenderer::SetCurrentCell(CameraProp::GetStartCell(level));
    InitPlayStats();
    // A right-click menu left open is cancelled.
    if (RightClickRorivire != nullptr) {
        RightClickingState = GettingUseOrDrop;
        RightClickRorivireMessage('C');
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
    krJournalCall("FollowCam::Hibernate");
    SetLifeStatus(enHERO_SUSPENDED);
    if (theTitle != nullptr && theTitle->scheduler != nullptr) theTitle->scheduler->remove(this);
}

void FollowCam::deHibernate()
{
    krJournalCall("FollowCam::deHibernate");
    SetLifeStatus(enHERO_ALIVE);
    // Called while awake too (a chat panel closing): never twice the tasks.
    if (theTitle != nullptr && theTitle->scheduler != nullptr) theTitle->scheduler->remove(this);
    Schedule();
}

void FollowCam::SetWhere(KrVector3& where, KrRotation& how)
{
    krJournalCall("FollowCam::SetWhere %g %g %g", where.x, where.y, where.z);
    position = where;
    orientation = how;
    collisionObj->SyncFromOwner();
    PlaceCamera();
}

int FollowCam::GetDuckingState() const { return ducking; }

void FollowCam::SetOKToStandUp(bool ok) { okToStandUp = ok; }

void FollowCam::UpdateCursorPosition(long dx, long dy)
{
    krJournalCall("FollowCam::UpdateCursorPosition %ld %ld", dx, dy);
    // The poll's sums are small; the doubling stays within 32 bits.
    const auto clampMotion = [](long v) {
        return static_cast<std::int32_t>(std::clamp<long>(v, INT32_MIN / 2, INT32_MAX / 2));
    };
    mouseDx = 2 * clampMotion(dx);
    mouseDy = -2 * clampMotion(dy);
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
    krJournalCall("FollowCam::RightClickRorivireMessage %c", choice);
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
        if (choice == 'C') lastUseOrDrop = UseOrDrop::None;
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
    krJournalCall("FollowCam::EscRorivireMessage %c", choice);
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
    krJournalCall("FollowCam::DropObject %s", name ? name : "(null)");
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
    case enHERO_ALIVE: self->MoveStep(); break;
    case enHERO_DYING: HobbVehicle::Update(&self->vehicle); break;
    case enHERO_DEAD:
        if (GetActionKeyState(ACTION_EXIT) == 1) win32::PostQuitMessage(0);
        break;
    case enHERO_DEATH_TRIGGERED: self->Die(); break;
    default: break;
    }
}

// The movement proper comes with the player's controls; picking runs on
// every pass already.
void FollowCam::MoveStep() { PickObject(); }

void FollowCam::Die()
{
    krJournalCall("FollowCam::Die %d", static_cast<int>(lives));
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
    if (stats.clickToResume != nullptr) stats.clickToResume(&Resurrect);
}

void FollowCam::Resurrect()
{
    krJournalCall("FollowCam::Resurrect");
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
        upDirection = up;
        vehicle.maxTurn = originalMaxTurning;
        turnSpeed = originalTurnSpeed;
        reboundSpeed = originalReboundSpeed;
        vehicle.maxDownSpeed = originalMaxFalling;
        runSpeed = originalRunSpeed;
        gravityStr = originalGravityStr;
        SetAllMaterialsFogMin(GetLevelFogMin());
        SetAllMaterialsFogMax(GetLevelFogMax());
        SetAllMaterialsFogColour(GetLevelFogColour());
        break;
    case MotileWaterLike:
        upDirection = up;
        vehicle.maxTurn = originalMaxTurning;
        turnSpeed = WaterTurnSpeed;
        reboundSpeed = originalReboundSpeed;
        vehicle.maxDownSpeed = WaterMaxFalling;
        runSpeed = WaterRunSpeed;
        gravityStr = WaterGravity;
        SetAllMaterialsFogMin(WaterFogMin);
        SetAllMaterialsFogMax(WaterFogMax);
        SetAllMaterialsFogColour(WaterFogColour);
        break;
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

bool FollowCam::QuitRequested()
{
    if (theTitle != nullptr && theTitle->quit == 1) return true;
    win32::MSG message{};
    if (win32::PeekMessageA(&message, nullptr, win32::WM_QUIT, win32::WM_QUIT, win32::PM_NOREMOVE)) return true;
    if (win32::PeekMessageA(&message, nullptr, win32::WM_CLOSE, win32::WM_CLOSE, win32::PM_NOREMOVE)) return true;
    return win32::PeekMessageA(&message, nullptr, win32::WM_SYSCOMMAND, win32::WM_SYSCOMMAND, win32::PM_NOREMOVE) &&
           (message.wParam & 0xFFF0) == win32::SC_CLOSE;
}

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
    // The game phases are out of the scheduler while paused, so only the
    // prompt's own task goes here.
    if (theTitle != nullptr && theTitle->scheduler != nullptr) {
        theTitle->scheduler->remove(player);
        if (PausePhase != nullptr) theTitle->scheduler->removePhase(PausePhase);
    }
    // A quit request ends the pause too: the game goes on to close.
    WaitWhileKeyDown(UnPauseKey);
    if (services.resumeGame != nullptr) services.resumeGame();
}
