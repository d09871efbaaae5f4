// What the game counts about the player: health (the being's counter), the
// life status that drives death and resurrection, the lives, the
// super-person flag, the three weapons' ammunition and the current weapon,
// the goals and the exit the player is pointed to, the money, and the
// three heads-up displays that show them: the health bar, the social bar
// and the money purse. Exactly one instance exists, as a base of the
// player (FollowCam).
//
// The game's clock here is the frame counter: one count per scheduler
// pass, the render tick's (CreatureClock). The displays are overlay images
// of the game's image manager (game/ui, below the player), made and changed
// directly; without the image manager open the player has no displays. The
// scene manager's pause for the help screen sits above the player, which
// reaches it through PlayerStatsServices, installed by the shell.
#pragma once

#include <cstdint>

#include "game/world/beings/HobbinsBeing.h"

class QVImageTicket;
class QvText;

enum enHERO_LIFE_STATUS : std::int32_t {
    enHERO_ALIVE = 0,
    enHERO_DYING = 1,
    enHERO_DEAD = 2,
    enHERO_DEATH_TRIGGERED = 3,
    enHERO_SUSPENDED = 4,
};

// The avatar's way of moving; the player uses 0 (walking), 2 (the
// water-like mode) and 4.
enum enHERO_MOTILE_TYPE : std::int32_t {
    enHERO_MOTILE_WALK = 0,
};

// The three weapons, by index.
enum enWEAPON_TYPE : std::int32_t {
    enWEAPON_FIRST = 0,
    enWEAPON_SECOND = 1,
    enWEAPON_THIRD = 2,
};

// What the player can be pointed to.
enum enDIR_THING : std::int32_t {
    enDIR_GOAL = 0,
    enDIR_EXIT = 1,
};

// What the player's statistics reach above their level, installed by the
// shell (game/shell/Wiring.cpp): the scene manager's pause and its waits.
// A null member does nothing.
struct PlayerStatsServices {
    // The help screen: the game stops, waits for a key and then calls the
    // function; the screen is cleared.
    void (*suspendGame)() = nullptr;
    void (*clickToResume)(void (*function)()) = nullptr;
    void (*clearScreen)() = nullptr;
    // The death pictures' wait: as clickToResume, but only a click ends
    // it, as the pictures say.
    void (*waitForClick)(void (*function)()) = nullptr;
};

// The player is the being with GameObjID 0.
class PlayerStats : public HobbinsBeing {
public:
    // An overlay image: the image manager's ticket; null for none.
    using Ticket = QVImageTicket*;

    // Three lives, 50 rounds of the first weapon, no money, no displays;
    // suspended until the first start into a level. The save information
    // starts from these counts.
    PlayerStats();
    // Deletes the purse's text; the images belong to the image manager.
    ~PlayerStats() override;

    // The four health changes refresh the health bar and, from alive,
    // trigger the death when health reaches 0. A super person takes no
    // damage.
    void GotoMaxHealth(int amount) override;
    void GotoHealth(int amount) override;
    void TakeDamage(int amount) override;
    void Heal(int amount) override;

    // Stores the way of moving; the player also changes its movement.
    virtual void SetState(enHERO_MOTILE_TYPE type);

    // Builds the three displays: health bar, social bar, money purse.
    void InitStatusImages();
    // For each (re)start of play: full health, first weapon, alive, no
    // powers, the displays brought up to date.
    void InitPlayStats();
    // The health bar to health / maximum; from alive, health 0 triggers the
    // death (not a fall).
    void UpdateHealthStatus();
    // The player fell out of the world: dying, dead after dyingDelay
    // frames.
    void FallToDeath();
    // Called once per pass by the player's tick. Each death is reported as
    // enHERO_DEATH_TRIGGERED exactly once and reads as enHERO_DEAD after
    // that: a death by health on the next call, a fall on the first call
    // more than dyingDelay frames after it.
    enHERO_LIFE_STATUS GetLifeStatus();
    void SetLifeStatus(enHERO_LIFE_STATUS status) { lifeStatus = status; }
    // Back to walking (SetState 0).
    void TurnOffPowerUps();

    void BecomeSuperPerson() { superPerson = true; }
    void LoseSuperPowers() { superPerson = false; }
    bool IsASuperPerson() const { return superPerson; }

    // One more life, never above 99.
    void GetALife();

    // Adds amount rounds to the weapon of that type (0 to 2); -1 is the
    // weapon's own pick-up (the first weapon to 99, the second + 10, the
    // third + 5). The third weapon holds at most 8, any other 99. The
    // weapon becomes the current one unless a single round was added and
    // the current one still has rounds.
    void AddWeaponToInventory(enWEAPON_TYPE type, int amount);
    enWEAPON_TYPE CurrentWeaponType() const { return static_cast<enWEAPON_TYPE>(currentWeapon); }
    // The next weapon with rounds, trying at most four times.
    void ChangeWeapon();
    // Ammunition to 50, 0 and 0 (a new game).
    void FlushWeapons();

    // Goals: four at most; the exit: one, a second replaces the first.
    void RegisterDirObj(enDIR_THING kind, void* object);
    // Forgets the object wherever it is registered.
    void UnRegisterDirObj(void* object);

    // The purse shows money / 100 as dollars ("$%.2f"), formatted again
    // only when the money changed.
    void SetMoneyPurseAmount();
    // The fill of the health bar and of the social bar, 1.0 full.
    void SetStatusBarPercent(float percent);
    void SetSocialBarPercent(float percent);
    // The in-game menu hides the displays when it opens and shows them
    // when it closes.
    void ShowStatusImages();
    void HideStatusImages();

    // The help screen: the game stops until a key is pressed, then the
    // screen is cleared.
    static void ShowHelpScreen();
    static void HideHelpScreen();

    // Hooks of meters and screens the game does not have.
    void UpdateGoalMeter(int /*goalsLeft*/) {}
    void UpdateDirArrow() {}
    void UpdateLifeMeter() {}
    void UpdateWeaponMeter() {}
    void ShowHintScreen() {}
    void HideHintScreen() {}

    // A picture file (the engine's pixelmap datafile) on a quad in front
    // of the camera, at its own size, its top-left corner at (x, y) pixels;
    // null without the image manager. Deleting takes it off the screen and
    // nulls the ticket; a null ticket is left alone.
    static Ticket CreatePicture(const char* file, std::int32_t x, std::int32_t y);
    static void DeletePicture(Ticket& picture);

    // The services (a copy of the given table; null: every member null).
    static void SetServices(const PlayerStatsServices* services);
    static const PlayerStatsServices& Services();

    // The bars' geometry in pixels: the fill starts 8 right of and 8 below
    // the frame's corner, is 5 high and 74 wide when full.
    static constexpr std::int32_t BarInset = 8;
    static constexpr std::int32_t BarLength = 74;
    static constexpr std::int32_t BarThickness = 5;
    static constexpr std::int32_t ImageOpacity = 180;
    static constexpr int MaxLives = 99;
    static constexpr int MaxGoals = 4;

    enHERO_LIFE_STATUS lifeStatus = enHERO_SUSPENDED;
    // 1 when the current death began with a fall out of the world, 0 when
    // it began otherwise (health gone, crushed); a fall plays no death
    // sound.
    std::int32_t fellToDeath = 0;
    enHERO_MOTILE_TYPE motileType = enHERO_MOTILE_WALK;
    // The frame at which a dying player becomes dead.
    std::int32_t deadlineFrame = 0;
    // The goals, then the exit (not owned).
    void* goals[MaxGoals] = {};
    void* exit = nullptr;
    std::int32_t lives = 3;
    // Frames between a fall and death.
    std::int32_t dyingDelay = 36;
    bool superPerson = false;
    std::int32_t ammunition[3] = {50, 0, 0};
    std::int32_t currentWeapon = 0;
    // In cents; the script variable "Money".
    float money = 0.0f;
    QvText* purseText = nullptr;  // owned
    // The money the purse's text shows.
    float lastMoneyCount = 0.0f;
    Ticket statusBarFrame = nullptr;
    Ticket statusBarFill = nullptr;
    Ticket socialBarFrame = nullptr;
    Ticket socialBarFill = nullptr;
    Ticket pursePicture = nullptr;

private:
    void InitStatusBar();
    void InitSocialBar();
    void InitMoneyPurse();
    // A bar frame's fill edge for the fill fraction.
    void SetBarPercent(Ticket frame, Ticket fill, float percent);
};
