// The player: the avatar that walks through the level and carries the 3D
// camera. It is a framework actor and holds the player's statistics; its
// collision body goes to the collision dispatcher, its position and
// orientation into the save game, and its mouse input comes once per pass
// from the DirectInput reader. theHero points at the one player.
//
// It keeps the movement constants, the pose, the start pose and the mouse
// movement of the last pass; its statistics (PlayerStats) are whole, and it
// builds their heads-up displays when it is made. Its vehicle (posOfHero)
// is where the creatures find the player. Its game-logic task (Behave)
// drives the life status: a death resets the player, stops the game,
// plays the death sound (not after a fall), counts a life and shows
// "youdied.pix" (the last life: "gameover.pix") until a key is pressed;
// then the player starts the level again, unhurt for 50 passes, and after
// the last life the game starts again at level 1. While alive it takes the
// movement step, which does nothing yet. It places the 3D forum's camera
// at its pose (rotation, position, near and far planes) whenever the pose
// is set and in its camera-phase task. Starting level 1 (the menu level)
// opens the in-game menu at its main page, starting any other level enters
// crosshair mode; deleting the player closes the menu. Its script
// variables are HEALTH, SOCIAL and Money. The menu, the crosshair and the cursor clip sit above
// the player: it reaches them through FollowCamServices, which the shell
// installs. Every entry point the shell calls writes its call to the call
// journal (KrCallJournal.h).
#pragma once

#include <cstdint>

#include "framework/KrActor.h"
#include "framework/math/KrRotation.h"
#include "framework/math/KrVector.h"
#include "game/creatures/HobbVehicle.h"
#include "game/creatures/PlayerStats.h"

class KrForum;
class QV3DCollMover;
class QvText;

// What the player reaches above its own level, installed by the shell
// (game/shell/Wiring.cpp). A null member does nothing.
struct FollowCamServices {
    // Opens the in-game menu at the page (starting the menu level).
    void (*openMenu)(int page) = nullptr;
    // Closes the in-game menu (the player is deleted).
    void (*closeMenu)() = nullptr;
    // Puts picking and the pointer at the view centre (starting any other
    // level).
    void (*enterCrosshairMode)() = nullptr;
    // Clips the cursor to the game window (the quit prompt's 'B').
    void (*clipCursorToGameWindow)() = nullptr;
    // Deletes an overlay image made by PlayerStats' createPicture.
    void (*deletePicture)(PlayerStats::Ticket picture) = nullptr;
};

class FollowCam : public KrActor, public PlayerStats {
public:
    // The values of the start-up map's FOLLOWCAMSTARTUP section: the ten
    // vehicle values, walk and run speeds and jumps, the up direction,
    // double thrust, brake, pitch and turn speeds, rebound speed, field of
    // view, jumper-or-thruster and force-field strength.
    FollowCam(KrVector3 position, KrRotation orientation, float vehicleMaxForce, float vehicleMaxTurning,
              float vehicleMaxFalling, float vehicleMaxPitching, float vehicleMaxRising, float vehicleFriction,
              float vehicleMaxFlowFieldEffect, float vehicleCameraJerkDampning, float vehicleCameraJerkSpringConst,
              float vehicleBankerHowMuchTilting, float walkSpeed, float runSpeed, float walkJump, float runJump,
              KrVector3 upDirection, float doubleThrustStr, float brakeStr, float pitchSpeed, float turnSpeed,
              float reboundSpeed, float fov, std::int32_t oneIfItsAJumperZeroIfItsAThruster, float ForceFieldStrength);
    // Closes the menu, removes the player's tasks and deletes its collision
    // body.
    ~FollowCam() override;

    // Refreshes the keyboard poller (when the title's window is open),
    // places the camera, schedules the player's tasks (game logic, then
    // camera; both tagged with the player), sets the collision radius to
    // 2, takes the current pose as the start and sets four lives.
    void init() override;

    // Binds the script variables HEALTH (the player's health, set as a
    // whole number), SOCIAL (TransferSocial) and Money to the player;
    // nothing without a player. Binding again replaces the bindings.
    static void initGEMVars();

    // Reads the current level's FOLLOWCAM record (clipping planes and
    // gravity; the defaults without one), levels the view, stands up and
    // ends super powers (taking their picture away).
    void Reset();
    // The player comes back after a death, unhurt for
    // InvulnerablePasses passes: at the level's start, or, when no lives
    // are left, with four lives in a new game of level 1.
    static void Resurrect();

    // Stores the start pose and refreshes the collision body.
    void setStartPos(KrVector3 position, KrRotation orientation);
    // Copies the start pose into the current one.
    void GoToStart();
    // Resets the player for the level (the level being entered), puts it
    // at the start, makes the level's start cell current (none in a level
    // without portals), re-initialises the statistics and stops the
    // vehicle; in level 1 opens the menu at page 0, in any other level
    // enters crosshair mode.
    void StartIntoLevel(int level);
    // Life status 4 (suspended); removes all of the player's tasks.
    void Hibernate();
    // Life status 0; the player's two tasks, once each, however often it
    // is called.
    void deHibernate();
    // Sets the pose and refreshes the collision body.
    void SetWhere(KrVector3& where, KrRotation& how);
    // The summed mouse movement of one pass.
    void UpdateCursorPosition(long dx, long dy);
    // The right-click item panel's choice; true when the panel is done.
    bool RightClickRorivireMessage(char choice);
    // The quit prompt's choice: 'A' loads level 1 as a new game, 'B' sets
    // the title's quit flag and clips the cursor to the game window; always
    // true, so the panel closes.
    bool EscRorivireMessage(char choice);
    // Drops the named carried object at the player's position.
    void DropObject(const char* name);

    // 1 while the avatar is ducked or cannot stand up; the collision engine
    // reads it and tells whether there is head room to stand up.
    int GetDuckingState() const;
    void SetOKToStandUp(bool ok);

    // The camera's position and viewing direction (the sound listener).
    void GetCamera(KrVector3& cameraPosition, KrVector3& viewDirection) const;

    // The per-pass tasks (data: the player). Behave runs the life status:
    // alive, the movement step; dying, the vehicle alone; dead, the exit
    // key quits; a death just triggered, Die.
    static void Behave(void* player);
    static void SetDelegateValues(void* player);

    // How far above the position the eyes are when standing.
    static constexpr float EyeHeight = 5.0f;
    // Passes of super powers after a resurrection.
    static constexpr std::int32_t InvulnerablePasses = 50;
    static constexpr int StartingLives = 4;
    // The text shown when there is no room to stand up.
    static constexpr const char* TooTallText = "You're way to tall to stand up here.....     ";
    static constexpr const char* DeathSound = "SND_plyr_dies";
    static constexpr const char* DeadPicture = "..\\media\\youdied.pix";
    static constexpr const char* GameOverPicture = "..\\media\\gameover.pix";

    // Places the forum's camera at the player's eyes: 5 units above the
    // position standing, at the position fully ducked.
    void PlaceCamera();

    // The services (a copy of the given table; null: every member null).
    static void SetServices(const FollowCamServices* services);
    static const FollowCamServices& Services();

    KrVector3 position;
    KrRotation orientation;
    float nearClipping = 0.2f;
    float farClipping = 1000.0f;
    float actualDucking = 0.0f;  // 0 standing, EyeHeight fully ducked
    std::int32_t ducking = 0;
    bool okToStandUp = false;
    KrVector3 startingPosition;
    KrRotation startingOrientation;
    KrVector3 upDirection;
    KrVector3 velocity{0.0f, 0.0f, 0.0f};

    float vehicleMaxForce, vehicleMaxTurning, vehicleMaxFalling, vehicleMaxPitching, vehicleMaxRising;
    float vehicleFriction, vehicleMaxFlowFieldEffect, vehicleCameraJerkDampning, vehicleCameraJerkSpringConst;
    float vehicleBankerHowMuchTilting;
    float fov;
    float walkSpeed, runSpeed, walkJump, runJump, doubleThrustStr, brakeStr, pitchSpeed, turnSpeed, reboundSpeed;
    float ForceFieldStrength;
    std::int32_t oneIfItsAJumperZeroIfItsAThruster;

    // The mouse movement of the last pass.
    std::int32_t mouseDx = 0;
    std::int32_t mouseDy = 0;

    QV3DCollMover* collisionObj = nullptr;
    KrForum* forum = nullptr;

    // The being vehicle over position and orientation (posOfHero).
    HobbVehicle vehicle;
    float gravityStr = 0.2f;
    float originalGravityStr = 0.2f;
    // The look-up angle (0 level) and the look to the left.
    float ActualUpLooking = 0.0f;
    float ActualLeftLooking = 0.0f;
    // The script variable SOCIAL, 0 to 100.
    float TransferSocial = 100.0f;
    // The frame the current super powers began; -1: they never end.
    std::int32_t timeWeWereBorn = -1;
    // The no-room-to-stand warning and the object-information line, both
    // white and hidden until used (owned).
    QvText* hText = nullptr;
    QvText* debugText = nullptr;
    // 1 while the object-information line is on, -1 off.
    std::int32_t displayObject = -1;

    // The pictures on screen, null when not shown.
    static inline PlayerStats::Ticket PictureDeadTicket = nullptr;
    static inline PlayerStats::Ticket PictureGameOverTicket = nullptr;
    static inline PlayerStats::Ticket PictureSuperman = nullptr;

private:
    void Schedule();
    // The movement step of a living player: does nothing yet.
    void MoveStep();
    // A death just triggered: stop, count a life, show the picture and
    // wait for a key to resurrect.
    void Die();
    // The FOLLOWCAM values of the level (1-based); out of the playable
    // range, the defaults.
    void ResetFor(int level);
};

// The one player, null while none exists.
extern FollowCam* theHero;
