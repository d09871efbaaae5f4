// SceneManager: the game's scene, and the statics that switch between
// play, menus, movies, level changes and pause. It starts the first level
// through the script engine, moves the scheduler's game phases out of the
// way and puts them back, waits for a key to resume, completes levels, and
// hands the engine's pixelmaps back while the display is released.
//
// Pausing works on the scheduler's phase array: suspending removes the
// game-logic, collision, camera and anchor phases; resuming inserts them
// again before the presentation phase in their order. Edits act within
// the pass that is running, since a pass walks the live array. What is
// deleted while the game is suspended (a level changed from the inventory
// carousel) still takes its tasks out of the removed phases: removal by
// tag reaches them. The resume waiter runs in a phase of its own, inserted
// before the presentation phase while it waits.
//
// The calls SceneManager makes into the shell's own components are written
// to the call journal (QVCallJournal.h) beside those of the world's and
// the player's components, so that a level start reads in one place.
#pragma once

#include <cstdint>

#include "framework/KrScene.h"

struct KrSchedPhase;
struct vx_pixelmap;

// The menu screens, by their index in menuScreen. The in-game menu names
// its own pages; of these screens the scene manager knows the main menu,
// the load menu (which keeps the level's palette) and the last one.
enum enMENU_CHOICE : int {
    enMAIN_MENU = 0,
    enLOAD_MENU = 2,
    enMENU_ERROR = 46,
    enNUM_MENU_TYPES = 47,
};

// 1 while the game is suspended (phases 1 to 4 out of the scheduler).
// Lifetime: the process.
extern std::int32_t processGamePaused;

class SceneManager : public KrScene {
public:
    static constexpr int MaxGameLevels = 40;
    static constexpr int NumComicSeqs = 8;
    // Virtual keys the resume waiter looks at, in this order.
    static constexpr int FirstWaitKey = 3;
    static constexpr int LastWaitKey = 145;
    // The mouse buttons (left, right), which alone end a wait for a click.
    static constexpr int FirstClickKey = 1;
    static constexpr int LastClickKey = 2;
    // The material update that rebuilds everything a material derives.
    static constexpr std::uint16_t MaterialUpdateAll = 32767;

    using ResumeFunc = void (*)();

    // Traces "SceneManager constructor\n", becomes the current scene and
    // SceneManager::current, makes level 1 the game's current level and
    // has the wiring offer the script engine every level's services
    // (OfferScriptServices, Wiring.h).
    SceneManager();
    // Puts removed phases back, frees the resume waiter's phase, has the
    // wiring withdraw the script engine's services, clears
    // SceneManager::current and puts the game's current level back to 1.
    ~SceneManager() override;

    // Re-inserts the collision and camera phases before the anchor, fills
    // the level scene ids 8 to 47, clears the global scene and asks the
    // script engine to load the game's current level (GameLevel.h) as a
    // new game.
    void init() override;

    // Installs the class creator of the boot scene.
    static void RegisterClassCreator();
    static KrScene* Create();

    // Movies and menus.
    static void playMovie(int movie);
    static void displayNewMenu(enMENU_CHOICE menu);
    static void displayMainMenu();
    static void playCreditsMovie();
    static void playNextComicSeq();

    // Levels.
    static void prepNewGame();
    static void resumeGameNewLevel();
    // Makes the level the game's current level (GameLevel.h). Accepts 1 to
    // GlobalProps::GetNumPlayableGameLevels() only; traces and ignores
    // anything else.
    static void setGameLevel(int level);
    // Starts the game's current level (refused, with a trace, outside the
    // playable levels).
    static void startGameLevel();
    static void levelComplete();

    // Pause.
    static void suspendGame();
    static void resumeGame();
    // Waits for a key in the resume waiter's phase; then resumes and calls
    // function (none: nothing).
    static void clickToResume(ResumeFunc function);
    // The same wait for the screens that ask for a click ("Click to go
    // on"): only a mouse button ends it, so neither a key pressed there
    // nor the rest of its hold carries the player on.
    static void waitForClick(ResumeFunc function);
    // The waiter, once per pass. A key (in a wait for a click, a mouse
    // button) first seen down is remembered and counts as pressed on the
    // pass in which it is seen released; a pass with no key resets the
    // count of presses, a press increments it, and the press that makes it
    // 1 resumes. So a key resumes only after a pass without one, and a key
    // held when the waiter starts does not.
    static void checkClick(SceneManager* instance);

    // The display.
    static void clearScreen();
    // Releases the display: suspends, takes every pixelmap out of the
    // engine's registry and frees the host's buffers.
    static void dominateTheSubversiveParadigm();
    // Takes the display back: starts the device again, returns the
    // pixelmaps to the registry, updates every material and resumes.
    static void restoreTheEvilHegemony();

    // These do nothing.
    static void saveGame() {}
    static void returnFromSaveGame() {}
    static void showGlobalImages() {}
    static void hideGlobalImages() {}

    // Scene ids: level n is gameLevel[n - 1]. comicSeq and menuScreen are
    // 0 (no scene) until the title has such scenes.
    std::int32_t gameLevel[MaxGameLevels] = {};
    std::int32_t comicSeq[NumComicSeqs] = {};
    std::int32_t menuScreen[enNUM_MENU_TYPES] = {};
    std::int32_t nextLevelInc = 1;
    ResumeFunc resumeFunc = nullptr;

    // The instance, null while none exists.
    static SceneManager* current;
    // The pixelmaps held while the display is released, and their number.
    static std::int32_t count;
    static vx_pixelmap** listpMaps;
    // The resume waiter's phase, made on first use.
    static KrSchedPhase* resumePhase;
    // The waiter's count of consecutive presses (1 at program start) and
    // the key it saw go down and waits to see released (0: none).
    static int keyPressCount;
    static int heldKey;
    // Whether the waiter takes only a click (waitForClick).
    static bool clickOnly;
};
