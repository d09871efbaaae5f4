// The player's object: its making and deletion, its tasks, its start pose
// and pose, its script variables, and its life (Behave, death and
// resurrection, hibernation). The movement step, the camera step, picking
// and the modes and cheats are in the FollowCam files named after them.
#include "game/creatures/FollowCam.h"

#include <new>

#include "framework/KrForum.h"
#include "framework/KrMemory.h"
#include "framework/KrSched.h"
#include "framework/KrTitle.h"
#include "framework/forum3d/Kr3dSceneMedia.h"
#include "game/base/GameLevel.h"
#include "game/base/KeyBindings.h"
#include "game/base/QVCallJournal.h"
#include "game/base/QVstartMap.h"
#include "game/base/QvLevelMap.h"
#include "game/base/QvText.h"
#include "game/creatures/CreatureClock.h"
#include "game/gem/Gem.h"
#include "game/media/QVSoundManager.h"
#include "game/ui/QVSelector.h"
#include "game/ui/Rorivire.h"
#include "game/world/WorldLevel.h"
#include "game/world/collision/QV3DCollMover.h"
#include "game/world/render/QVPortalRenderer.h"
#include "platform/Window.h"

FollowCam* theHero = nullptr;

FollowCamServices FollowCam::services;

namespace {

constexpr int MainMenuPage = 0;

// HEALTH as the scripts see it: the player's health, set as a whole number.
float HealthForScripts() { return theHero != nullptr ? static_cast<float>(theHero->Health()) : 0.0f; }

void HealthFromScripts(float value)
{
    if (theHero != nullptr) theHero->GotoHealth(GEM::TruncateToInt(value));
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

int FollowCam::CurrentLevel() { return GameLevel::Current(); }

void FollowCam::FreeText(char*& text)
{
    delete[] text;
    text = nullptr;
}

void FollowCam::DeletePanel(Rorivire*& panel)
{
    delete panel;
    panel = nullptr;
}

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
    delete Inventory;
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
    if (QVPortalRenderer::LevelHasPortals()) QVPortalRenderer::EnterStartCell(level);
    InitPlayStats();
    // A right-click menu left open is cancelled.
    if (RightClickRorivire != nullptr) {
        RightClickingState = GettingUseOrDrop;
        RightClickRorivireMessage(CancelOption);
        DeletePanel(RightClickRorivire);
    }
    // So is the quit menu, whatever level starts: it was opened over the
    // game this level start replaces (a quick load from it, a level a
    // script loads), and left up it would stand over the new one, its
    // Escape and its choices taken for that game's. When its own "Main
    // Menu" started this level it is deleted here too: the panel's update
    // takes only its answer after the choice.
    DeletePanel(EscRorivire);
    vehicle.Reset();
    // The menu is up in the menu level and in no other, whatever level
    // this start replaces (a level loaded from the menu's own choice, or by
    // the LOADING of the menu level).
    if (level == MenuLevel) {
        if (services.openMenu != nullptr) services.openMenu(MainMenuPage);
    } else {
        if (services.closeMenu != nullptr) services.closeMenu();
        EnterCrosshairMode();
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

void FollowCam::Reset() { ResetFor(CurrentLevel()); }

void FollowCam::StraightenOutWithLanding() { ActualUpLooking = 0.0f; }

void FollowCam::HitByProjectile(GameObjID) {}

void FollowCam::ResetFor(int level)
{
    // Out of the playable range the map reader would stop the game.
    QVsUpSceneMgr* levels = StartMap.GetStartupSceneMgr();
    QvLvlFollowCam record;
    if (const WorldLevel* world = WorldLevel::Current(); world != nullptr && world->FollowCamOf(level) != nullptr) {
        // The level's world read it with the rest of the map file.
        record = *world->FollowCamOf(level);
    } else if (levels != nullptr && level >= 1 && level <= levels->PlayableLevels()) {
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
    self->TakeMouseMotion();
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
        PictureDeadTicket = CreatePicture(DeadPicture, 0, 0);
    else
        PictureGameOverTicket = CreatePicture(GameOverPicture, 0, 0);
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
