#include "game/creatures/FollowCam.h"

#include "framework/KrForum.h"
#include "framework/KrTitle.h"
#include "framework/forum3d/Kr3dSceneMedia.h"
#include "game/base/KrCallJournal.h"
#include "game/gem/Gem.h"
#include "game/world/collision/QV3DCollMover.h"

FollowCam* theHero = nullptr;

namespace {

FollowCamServices services;

// The menu level.
constexpr int MenuLevel = 1;
constexpr int MainMenuPage = 0;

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
      oneIfItsAJumperZeroIfItsAThruster(oneIfItsAJumperZeroIfItsAThruster)
{
    krJournalCall("FollowCam::FollowCam");
    collisionObj =
        new QV3DCollMover(&this->position, &velocity, &this->orientation, 1.6f, static_cast<PlayerStats*>(this));
    // The player draws into the 3D forum, made here when it does not exist.
    forum = krRTGetForum(krRT3dForumId);
    theHero = this;
    if (forum != nullptr) kr3dSetCameraFieldOfView(forum, fov);
    // The heads-up displays, in front of the forum's camera.
    InitStatusImages();
}

// The forum belongs to the forum table, which deletes it at title close.
FollowCam::~FollowCam()
{
    krJournalCall("FollowCam::~FollowCam");
    if (services.closeMenu != nullptr) services.closeMenu();
    if (theTitle != nullptr && theTitle->scheduler != nullptr) theTitle->scheduler->remove(this);
    delete collisionObj;
    collisionObj = nullptr;
    if (theHero == this) theHero = nullptr;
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
    Schedule();
    collisionObj->SetRadius(2.0f);
    collisionObj->SyncFromOwner();
    setStartPos(position, orientation);
    GoToStart();
    lives = 4;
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
    GoToStart();
    collisionObj->SyncFromOwner();
    InitPlayStats();
    if (level == MenuLevel) {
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
    mouseDx = static_cast<std::int32_t>(dx);
    mouseDy = static_cast<std::int32_t>(dy);
}

bool FollowCam::RightClickRorivireMessage(char choice)
{
    krJournalCall("FollowCam::RightClickRorivireMessage %c", choice);
    return true;
}

bool FollowCam::EscRorivireMessage(char choice)
{
    krJournalCall("FollowCam::EscRorivireMessage %c", choice);
    if (choice == 'A') GameEngine.Load_Level_By_Number(1, GEM::LoadNew);
    if (choice == 'B') {
        if (theTitle != nullptr) theTitle->quit = 1;
        if (services.clipCursorToGameWindow != nullptr) services.clipCursorToGameWindow();
    }
    return true;
}

void FollowCam::DropObject(const char* name) { krJournalCall("FollowCam::DropObject %s", name ? name : "(null)"); }

void FollowCam::GetCamera(KrVector3& cameraPosition, KrVector3& viewDirection) const
{
    cameraPosition = position;
    orientation.rotateVector(KrVector3{0.0f, 0.0f, -1.0f}, viewDirection);
}

void FollowCam::Behave(void*) {}

void FollowCam::SetDelegateValues(void* player) { static_cast<FollowCam*>(player)->PlaceCamera(); }

void FollowCam::PlaceCamera()
{
    if (forum == nullptr) return;
    KrVector3 eye = position;
    eye.y += EyeHeight - actualDucking;
    kr3dSetRotation(forum, orientation);
    kr3dSetPosition(forum, eye);
    kr3dSetCameraHither(forum, nearClipping);
    kr3dSetCameraYon(forum, farClipping);
}
