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
// movement step: a left click picks up the game object under the pointer,
// a right click opens the item panel (use or drop an item on what was
// clicked), and outside the menu level the bound keys and the mouse walk,
// run, strafe, turn, look, duck, jump and climb ladders through the
// player's vehicle, at 15 passes a second. It places the 3D forum's camera at
// its pose (rotation, position, near and far planes) whenever the pose is
// set and in its camera-phase task, which also refreshes the social bar
// and the purse and deletes the panels that are done. Starting level 1
// (the menu level) opens the in-game menu at its main page, starting any
// other level enters crosshair mode; deleting the player closes the menu.
// Its script variables are HEALTH, SOCIAL and Money. It opens its panels,
// picks with the selector, fills and empties the backpack, shows its
// pictures and enters crosshair mode itself (game/ui lies below it); the
// menu, the carousel, the cursor clip and the shell's game phases and save
// game sit above it, and it reaches them through FollowCamServices, which
// the shell installs. Every
// entry point the shell calls writes its call to the call journal
// (QVCallJournal.h).
#pragma once

#include <cstdint>

#include "framework/KrActor.h"
#include "framework/math/KrRotation.h"
#include "framework/math/KrVector.h"
#include "game/base/TraverseRuler.h"
#include "game/base/Word.h"
#include "game/creatures/HobbVehicle.h"
#include "game/creatures/PlayerCarousel.h"
#include "game/creatures/PlayerStats.h"
#include "game/media/QVDirectInput.h"

class KrForum;
struct KrHostState;
struct KrSchedPhase;
class QV3DCollMover;
class QvText;
class Rorivire;
struct vx_actor;

// What the player reaches above its own level, installed by the shell
// (game/shell/Wiring.cpp): the in-game menu, the inventory carousel and the
// window menu's commands (game/screens), and the shell's game phases and
// save game. A null member does nothing. The panels, the selector, the
// backpack, the pictures and the crosshair lie below the player (game/ui),
// and the cursor clip in the display host; they are called directly.
struct FollowCamServices {
    // Opens the in-game menu at the page (starting the menu level).
    void (*openMenu)(int page) = nullptr;
    // Closes the in-game menu (the player is deleted, another level starts).
    void (*closeMenu)() = nullptr;

    // The modes, the cheat codes and the pause prompt.
    // A window menu command with the display host's state (the rendering
    // cheat's two render styles).
    void (*menuCommand)(KrHostState* state, int id) = nullptr;
    // Puts the four game phases back (the pause prompt's end).
    void (*resumeGame)() = nullptr;
    // The quick save and quick load of the game file.
    bool (*saveGame)(const char* fileName) = nullptr;
    bool (*loadGame)(const char* fileName) = nullptr;
    // The debug position box (where the player is, and the cell).
    void (*showPositionBox)() = nullptr;
    // Opens the inventory carousel, which the player then owns and deletes
    // (PlayerCarousel.h).
    PlayerCarousel* (*openCarousel)() = nullptr;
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
    // A landing levels the view: ActualUpLooking = 0.
    void StraightenOutWithLanding();
    // A projectile's hit asks nothing of the player's avatar: the damage
    // goes through the player's statistics.
    void HitByProjectile(GameObjID shooter);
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
    // without portals; QVPortalRenderer::EnterStartCell), re-initialises
    // the statistics and stops the vehicle; closes the item panel
    // (cancelled) and the quit menu left open; in level 1 opens the menu at
    // page 0, in any other level closes it and enters crosshair mode.
    void StartIntoLevel(int level);
    // Life status 4 (suspended); removes all of the player's tasks.
    void Hibernate();
    // Life status 0; the player's two tasks, once each, however often it
    // is called.
    void deHibernate();
    // Sets the pose and refreshes the collision body.
    void SetWhere(KrVector3& where, KrRotation& how);
    // The player's gravity strength; nothing else changes (the water-like
    // mode and walking still put their own back).
    void SetGravity(float strength);
    // The summed mouse movement of one pass, kept as 2 dx and -2 dy (screen
    // downwards is negative) for the movement step.
    void UpdateCursorPosition(long dx, long dy);
    // Drops the mouse movement not yet turned or looked by: the motion the
    // pointer made while a panel or the carousel had it is not the view's.
    void ForgetMouseMotion();
    // At the start of each step: what the input reader did since the last
    // one. A discard is forgotten here, and each read the reader made is
    // taken once, through UpdateCursorPosition.
    void TakeMouseMotion();

    // What the mouse does to the world, once per movement step. Nothing
    // while a panel is open. A left click on a pickable actor shows its
    // information line (when that is on), picks up the game object it
    // belongs to when it is in range and fits into the backpack (PICKUP),
    // and always raises MOUSECLICK with the distance; a right click,
    // outside the menu level, opens the item panel for that actor. Scripts
    // know an actor by its identifier with every blank made '_'.
    void PickObject();
    // The item panel's choice; true when the panel is done. Choosing an
    // item ('a' on; 'z' is "<none>") turns the panel into the use-or-drop
    // page, where 'A' uses the item on the right-clicked object (USE, then
    // MOUSEAPPLY), 'B' drops it and 'C' does nothing; any other letter
    // repeats the previous choice.
    bool RightClickRorivireMessage(char choice);
    // The quit menu's choice: 'A' loads level 1 as a new game, 'B' sets the
    // title's quit flag and clips the cursor to the game window, 'C'
    // cancels; any other letter repeats the previous choice. Always true,
    // so the panel closes.
    bool EscRorivireMessage(char choice);
    // Opens the quit menu, unless it is open.
    void QuitToMenuDialog();
    // Drops one unit of the named carried object at the player's position:
    // a game object of that name appears there, the backpack loses it and
    // DROP is raised.
    void DropObject(const char* name);

    // 1 while the avatar is ducked or cannot stand up; the collision engine
    // reads it and tells whether there is head room to stand up.
    int GetDuckingState() const;
    void SetOKToStandUp(bool ok);

    // An up-draft's lift: 0.85 of the up direction as a vertical force on
    // the vehicle, for this pass.
    void ApplyUpdraft();

    // The camera's position and viewing direction (the sound listener).
    void GetCamera(KrVector3& cameraPosition, KrVector3& viewDirection) const;

    // The motile modes, after storing the type: 0 walking puts the
    // start-up movement, the level's gravity and the level's fog on every
    // material back; 2, water-like, is slow, falls gently and fogs every
    // material dark blue, 1 to 200; 4, float, only takes the gravity away.
    // Any other type is only stored.
    void SetState(enHERO_MOTILE_TYPE type) override;
    // The cheat codes' effects. Each toggle starts off and flips; its state
    // outlives deaths. Fly mode sets flyState; float mode is motile mode 4
    // (off: walking); rendering sends the window menu's wireframe command
    // on and its solid command off; super powers never wear off and show
    // SupermanPicture until the same cheat takes both away. Fly and float
    // say so through the script engine's text.
    void ToggleFlyMode();
    void ToggleFloatMode();
    void ToggleSuperPowers();
    void ToggleRendering();
    // At the end of every movement step: the newest key into the cheat
    // history, and a matched code's effect (CheatCode). Codes count only
    // while F5 is held.
    void HandleCheatCodes();
    // The pause prompt's task (data: the player), in PausePhase: once F10
    // is down it takes its task and the phase out, waits for F10's release
    // (or a quit request) and resumes the game.
    static void checkForUnPause(void* player);

    // The per-pass tasks (data: the player). Behave runs the life status:
    // alive, the movement step; dying, the vehicle alone; dead, the exit
    // key quits; a death just triggered, Die. SetDelegateValues is the
    // camera phase's: update.
    static void Behave(void* player);
    static void SetDelegateValues(void* player);
    // The camera step: the social bar (SOCIAL clamped to 0..100) and the
    // money purse, the panels that are done deleted, a finished carousel's
    // selection kept and the carousel deleted, then the camera placed.
    void update();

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

    // The movement step of a living player, once per pass: picking, then
    // (outside the menu level) the bound keys and the mouse turned into
    // forces on the vehicle, the vehicle's motion step, the cheat codes
    // and the world's bounds.
    static void move(FollowCam* player);
    // The surface under the player: the material of the latest contact,
    // air when the body touched nothing.
    void FigureOutWhatMaterialWeAreOn();

    // Places the forum's camera at the player's eyes: 5 units above the
    // position standing, at the position fully ducked, looking up by
    // ActualUpLooking.
    void PlaceCamera();

    // The right-click menu's states.
    enum enRightClickingState : std::int32_t { NoEnvironmentObject = 0, GettingUseOrDrop = 1, GettingItem = 2 };
    // The right-click panel's place in screen fractions, and the quit
    // menu's.
    static constexpr float ItemPanelRect[4] = {0.6f, 0.1f, 0.9f, 0.9f};
    static constexpr float QuitPanelRect[4] = {0.31f, 0.31f, 0.69f, 0.69f};
    static constexpr const char* QuitMenuMarkup =
        "&rollsndSND_rollover &clicksndSND_click &center&pict..\\Media\\Menus\\quitm.pix \n"
        "&option<A> &center&pict..\\Media\\Menus\\mainmen1.pix &center&altpict..\\Media\\Menus\\mainmen2.pix\n"
        "&option<B> &center&pict..\\Media\\Menus\\exitg1.pix &center&altpict..\\Media\\Menus\\exitg2.pix\n"
        "&option<C> &center&pict..\\Media\\Menus\\cancel1.pix &center&altpict..\\Media\\Menus\\cancel2.pix";
    static constexpr const char* UseOrDropMarkup =
        "\n\n&center&option<A>Use\n\n&center&option<B>Drop\n\n&center&option<C><none>\n\n";
    // The item menu's "<none>".
    static constexpr char NoItemOption = 'z';
    // How far the look goes up or down (ActualUpLooking), either way.
    static constexpr float MaxUpLooking = 1.5f;
    // The use-or-drop page's "<none>": cancelling the panel sends it, since
    // any other letter there repeats the previous choice.
    static constexpr char CancelOption = 'C';

    // The services (a copy of the given table; null: every member null).
    static void SetServices(const FollowCamServices* services);
    static const FollowCamServices& Services();

    // The movement step's surface preset of a material (1 to 9): damping
    // factor, speed base, jump factor and thrust factor; others leave them
    // untouched.
    static void SurfacePreset(int material, float& damping, float& speedBase, float& jumpFactor, float& thrustFactor);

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

    float vehicleMaxForce, vehicleMaxTurning, vehicleMaxFalling, vehicleMaxPitching, vehicleMaxRising;
    float vehicleFriction, vehicleMaxFlowFieldEffect, vehicleCameraJerkDampning, vehicleCameraJerkSpringConst;
    float vehicleBankerHowMuchTilting;
    float fov;
    float walkSpeed, runSpeed, walkJump, runJump, doubleThrustStr, brakeStr, pitchSpeed, turnSpeed, reboundSpeed;
    float ForceFieldStrength;
    std::int32_t oneIfItsAJumperZeroIfItsAThruster;

    // The mouse movement of the last pass (2 dx, -2 dy).
    std::int32_t mouseDx = 0;
    std::int32_t mouseDy = 0;
    // The input reader's counts of reads and discards as the player last
    // took them: a player takes no read made before it was (the pointer's
    // last move on the menu is not the new player's turn).
    std::uint32_t mouseReadsTaken = processDirectInput.motionReads;
    std::uint32_t mouseDiscardsTaken = processDirectInput.motionDiscards;
    // The part of earlier passes' x movement the view has not yet turned
    // by: a pass turns no faster than the vehicle's turn limit, and a
    // larger movement turns on over the next passes.
    float mouseDxCarried = 0.0f;

    // forum: the scene-graph root picking looks into, fetched by the first
    // pick.
    vx_actor* world = nullptr;
    // The panels (owned), null when closed, and the inventory carousel
    // (owned through the services), closed by the camera step.
    Rorivire* RightClickRorivire = nullptr;
    Rorivire* EscRorivire = nullptr;
    PlayerCarousel* Inventory = nullptr;
    Word InventoryItemLastSelected{0};
    // The right-clicked object's script name (owned), null when none.
    char* EnvironmentObject = nullptr;
    enRightClickingState RightClickingState = NoEnvironmentObject;
    // The item chosen in the right-click panel (owned), null when none, and
    // the last choices of the use-or-drop page and of the quit menu: any
    // letter but the three options repeats the previous one.
    char* chosenItem = nullptr;
    enum class UseOrDrop { None, Use, Drop };
    UseOrDrop lastUseOrDrop = UseOrDrop::None;
    enum class QuitChoice { MainMenu, Exit, Cancel };
    QuitChoice lastQuitChoice = QuitChoice::MainMenu;
    // The mouse movement the host's poll accumulates for picking.
    int pickMouseDx = 0;
    int pickMouseDy = 0;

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

    // The movement step's state. The sliders: speed (-50 back to 100
    // forward), turn, strafe and look (-100 to 100), each moved a step per
    // pass while its keys are held and back towards 0 when released.
    TraverseRuler travruleSpeedSlider{0, -50, 100};
    TraverseRuler travruleYawSpeedSlider{0, -100, 100};
    TraverseRuler travruleStrafeSlider{0, -100, 100};
    TraverseRuler travrulePitchSpeedSlider{0, -100, 100};
    // The impulse of the latest jump and the pass it was made in.
    float upThrustStr = 0.0f;
    std::int32_t timeLastJumped = 0;
    // The surface under the player (enMATERIAL_ID), air at first.
    std::int32_t materialWereOn = 2;
    // The surface's preset as last given: the vehicle's damping factor, the
    // speed base, the jump factor and the thrust factor. A material without
    // a preset keeps the previous one.
    float surfaceDamping = 0.5f;
    float surfaceSpeedBase = 1.0f;
    float surfaceJumpFactor = 1.0f;
    float surfaceThrustFactor = 1.0f;
    // The press counters of the one-shot actions: the passes the key has
    // been held, 0 once it is up; the action fires when the count becomes 1.
    std::int32_t exitPresses = 0;
    std::int32_t quickSavePresses = 0;
    std::int32_t quickLoadPresses = 0;
    std::int32_t jumpPresses = 0;
    std::int32_t printPresses = 0;
    std::int32_t objectPresses = 0;
    // The player has jumped and not yet landed or reached a ladder.
    bool justJumped = false;
    // The modes, the cheat codes and the pause prompt.
    // The motile modes besides walking.
    static constexpr enHERO_MOTILE_TYPE MotileWaterLike = static_cast<enHERO_MOTILE_TYPE>(2);
    static constexpr enHERO_MOTILE_TYPE MotileFloat = static_cast<enHERO_MOTILE_TYPE>(4);
    // The water-like mode's movement and fog (colour 0xRRGGBB).
    static constexpr float WaterTurnSpeed = 0.7f;
    static constexpr float WaterMaxFalling = 0.01f;
    static constexpr float WaterRunSpeed = 0.5f;
    static constexpr float WaterGravity = 0.1f;
    static constexpr int WaterFogMin = 1;
    static constexpr int WaterFogMax = 200;
    static constexpr std::uint32_t WaterFogColour = 80;
    // The rendering cheat's window menu commands: wireframe on, solid off.
    static constexpr int RenderingOnCommand = 40010;
    static constexpr int RenderingOffCommand = 40009;
    // F10 ends the pause.
    static constexpr int UnPauseKey = 121;
    // The waits for a key's release pump the window in steps this long.
    static constexpr std::uint32_t KeyWaitStepMs = 10;
    static constexpr const char* SupermanPicture = "..\\media\\SuperMan.pix";
    static constexpr const char* FlyOnText = "Fly mode on.\n";
    static constexpr const char* FlyOffText = "Fly mode off.\n";
    static constexpr const char* FloatOnText = "Float mode on.\n";
    static constexpr const char* FloatOffText = "Float mode off.\n";
    // The cheat codes' effects, by the matcher's code number.
    enum CheatCode : int {
        CheatFullHealth = 0,
        CheatSuperPowers = 1,
        CheatRendering = 2,
        CheatFloat = 3,
        CheatFly = 4,
        CheatClipCursor = 5,
    };

    // Waits while the key is down, pumping the window's events in short
    // steps (no scheduler pass runs meanwhile): true once it is up, false
    // when the game is asked to quit first.
    static bool WaitWhileKeyDown(int virtualKey);
    // Whether the game has been asked to quit: a close of the window or a
    // quit message waiting in the queue, or the title's quit flag set.
    static bool QuitRequested();

    // What walking puts back: the start-up values (the gravity is the
    // level's, read by Reset). Declared after the values they copy, which
    // the constructor sets first.
    float originalWalkSpeed = walkSpeed;
    float originalRunSpeed = runSpeed;
    float originalMaxTurning = vehicleMaxTurning;
    float originalTurnSpeed = turnSpeed;
    float originalReboundSpeed = reboundSpeed;
    float originalMaxFalling = vehicleMaxFalling;
    // Fly mode: the fly key pushes the player up.
    bool flyState = false;
    // The cheats' toggles: -1 off, 1 on, flipped by each toggle. They
    // belong to the game, not to a life: a death leaves them as they are.
    static inline std::int32_t FlyToggle = -1;
    static inline std::int32_t FloatToggle = -1;
    static inline std::int32_t RenderingToggle = -1;
    // The pause prompt's phase, before the presentation phase while the
    // game is paused; the prompt takes it out of the scheduler again (the
    // cell stays for the next pause).
    static inline KrSchedPhase* PausePhase = nullptr;

    // The pictures on screen, null when not shown.
    static inline PlayerStats::Ticket PictureDeadTicket = nullptr;
    static inline PlayerStats::Ticket PictureGameOverTicket = nullptr;
    static inline PlayerStats::Ticket PictureSuperman = nullptr;

private:
    // The menu level.
    static constexpr int MenuLevel = 1;
    // The installed table (SetServices).
    static FollowCamServices services;
    // The level being played, as the script engine knows it; 0 before any.
    static int CurrentLevel();
    // Frees an owned text; null after.
    static void FreeText(char*& text);
    // Deletes a panel; null after.
    static void DeletePanel(Rorivire*& panel);
    // Runs an open panel's pass; deletes it when it is done.
    static void UpdatePanel(Rorivire*& panel);

    // The movement step's parts, in the order move takes them: the keys
    // and the mouse read once into the intents, then applied part by part,
    // the forces gathered in the step and given to the vehicle at its end.
    struct MoveIntents;
    struct MoveStep;
    MoveIntents ReadIntents() const;
    void BeginStep(const MoveIntents& in, MoveStep& step) const;
    // The debug keys that step to the next or the previous level.
    void StepThroughLevels(const MoveIntents& in, int level);
    void EscapePressed();
    void Duck(const MoveIntents& in, MoveStep& step);
    void HoldAtLadder(MoveStep& step);
    void FlyUp(MoveStep& step);
    void QuickSaveAndLoad(const MoveIntents& in);
    void StandOnSurface(MoveStep& step);
    void Steer(const MoveIntents& in, MoveStep& step);
    void Thrust(MoveStep& step) const;
    void Jump(MoveStep& step);
    void PositionBoxAndCarousel(const MoveIntents& in);
    // Back at the level's start, unhurt for InvulnerablePasses passes.
    void RestartLevel(int level);
    void DriveVehicle(const MoveIntents& in, const MoveStep& step);
    // The world's bounds and the level's game region.
    void KeepInTheWorld();
    // The pause action: the game suspended, the pause prompt's phase in,
    // and, once the key that paused is up, the prompt's task in it.
    void Pause();

    void Schedule();
    // A death just triggered: stop, count a life, show the picture and
    // wait for a key to resurrect.
    void Die();
    // The FOLLOWCAM values of the level (1-based); out of the playable
    // range, the defaults.
    void ResetFor(int level);
};

// The one player, null while none exists. Lifetime: the process (the
// player is made with GlobalProps and deleted with it). The player's place
// is one thing, theHero->position; posOfHero (HobbVehicle.h) and
// PlayerPlace (game/base/PlayerPlace.h) are views of it, not copies.
extern FollowCam* theHero;

// The player's two panels' notify callbacks: the item panel's choice goes
// to RightClickRorivireMessage, the quit prompt's to EscRorivireMessage,
// each with the identifier's first character. Without a player they
// answer true, and the panel closes.
bool NotifyPlayerOfItemChoice(const char* optionIdentifier);
bool NotifyPlayerOfEscChoice(const char* optionIdentifier);
