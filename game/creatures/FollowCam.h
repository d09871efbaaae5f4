// The player: the avatar that walks through the level and carries the 3D
// camera. It is a framework actor and holds the player's statistics; its
// collision body goes to the collision dispatcher, its position and
// orientation into the save game, and its mouse input comes once per pass
// from the DirectInput reader. theHero points at the one player.
//
// This is the stand-in that serves until the creatures are built: it keeps
// the movement constants, the pose, the start pose, the life status and
// the mouse movement of the last pass and moves nothing by itself; its
// statistics (PlayerStats) are whole, and it builds their heads-up
// displays when it is made. It places the 3D forum's camera at its pose
// (rotation, position, near and far planes) whenever the pose is set and
// in its camera-phase task; its game-logic task does nothing. Starting
// level 1 (the menu level) opens the in-game menu at its main page,
// starting any other level enters crosshair mode; deleting the player
// closes the menu. The menu, the crosshair and the cursor clip sit above
// the player: it reaches them through FollowCamServices, which the shell
// installs. Every entry point the shell calls writes its call to the call
// journal (KrCallJournal.h).
#pragma once

#include <cstdint>

#include "framework/KrActor.h"
#include "framework/math/KrRotation.h"
#include "framework/math/KrVector.h"
#include "game/creatures/PlayerStats.h"

class KrForum;
class QV3DCollMover;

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

    // Schedules the player's tasks (game logic and camera), sets the
    // collision radius to 2, takes the current pose as the start and sets
    // four lives.
    void init() override;

    // Stores the start pose and refreshes the collision body.
    void setStartPos(KrVector3 position, KrRotation orientation);
    // Copies the start pose into the current one.
    void GoToStart();
    // Puts the player at the start, re-initialises the statistics and
    // places the camera; in level 1 (the level being entered) opens the
    // menu at page 0, in any other level enters crosshair mode.
    void StartIntoLevel(int level);
    // Life status 4 (suspended); removes all of the player's tasks.
    void Hibernate();
    // Life status 0; schedules the player's tasks again.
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

    // The per-pass tasks (data: the player).
    static void Behave(void* player);
    static void SetDelegateValues(void* player);

    // How far above the position the eyes are when standing.
    static constexpr float EyeHeight = 5.0f;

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

private:
    void Schedule();
};

// The one player, null while none exists.
extern FollowCam* theHero;
