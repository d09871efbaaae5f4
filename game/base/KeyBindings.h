// The game's keyboard layer: the table that binds the 47 game actions to
// virtual keys, the action-key test of the player's step and the text
// panel, the keyboard poller's lifetime, and the cheat-code key history.
// A key counts as down when its asynchronous state is non-zero: down now,
// or pressed since its previous query.
#pragma once

#include <cstdint>

enum enKEY_ACTION : int {
    ACTION_YAW_LEFT = 1,
    ACTION_YAW_RIGHT,
    ACTION_FORWARD,
    ACTION_BACKWARD,
    ACTION_JUMP,
    ACTION_DUCK,
    ACTION_RUN,
    ACTION_LOCK,
    ACTION_STRAFE_LEFT,
    ACTION_STRAFE_RIGHT,
    ACTION_STRAFE_ON,
    ACTION_OPEN,
    ACTION_TURN_AROUND,
    ACTION_ACTION,
    ACTION_KICK,
    ACTION_FISTS,
    ACTION_PISTOL,
    ACTION_BOMB,
    ACTION_EXIT,
    ACTION_PAUSE,
    ACTION_HELP,
    ACTION_SAVE,
    ACTION_LOAD,
    ACTION_SOUND_MUSIC,
    ACTION_QUICK_SAVE,
    ACTION_QUICK_LOAD,
    ACTION_BRIGHTNESS,
    ACTION_ZOOM_IN,
    ACTION_OUT,
    ACTION_FOLLOW,
    ACTION_LOOK_UP,
    ACTION_LOOK_DOWN,
    ACTION_CENTER_VIEW,
    ACTION_RESIZE_PLUS,
    ACTION_RESIZE_MINUS,
    ACTION_USE_ITEM,
    ACTION_NEXT_ITEM,
    ACTION_PREVIOUS_ITEM,
    ACTION_INVENTORY,
    ACTION_OBJECT,
    ACTION_PRINT,
    ACTION_NEXT,
    ACTION_BACK,
    ACTION_FLY,
    ACTION_RESTART_LEVEL,
    ACTION_SELECT_LAST,
    ACTION_SELECT_NEXT,
    ACTION_END,  // "END": no such action
};

constexpr int ActionCount = 47;

// The action named in "qel.kbd" ("ACTION_JUMP"), ACTION_END when none.
int ActionFromName(const char* name);
// The virtual key of a key name ("Space", "F5", "Q"; exact letter case),
// 0 when none.
int KeyFromName(const char* name);

// Binds an action 1 to 47 to a virtual key (0 unbinds it); other actions
// are ignored.
void BindActionKey(int action, int virtualKey);
// The 47 bindings, action 1 first.
void CopyKeyBindingsOut(std::int32_t bindings[ActionCount]);
void CopyKeyBindingsIn(const std::int32_t bindings[ActionCount]);
// Puts back the bindings the game starts with.
void RestoreDefaultKeyBindings();

// 1 when the action's key is down; 2 when it is up or while F5 is held;
// 3 for an action outside 1 to 47 or an unbound one.
int GetActionKeyState(int action);

// Creates and starts the keyboard poller on first use (the title must be
// open); afterwards queries every key once, which forgets the presses made
// since their last query.
void UpdateKeyboardPoller();
void DeleteKeyboardPoller();

// The highest of the keys 48 to 90 that went down since the previous call
// (one latch per key), -1 when none.
int GetNewlyPressedKey();
// While F5 is held, puts a newly pressed key at the front of the history
// of the last 10 keys.
void RecordCheatKey();
// 6 while F5 is up. Otherwise the index (0 to 5) of the first code word
// that the newest keys spell, clearing the history, or 6 when none does.
// The words are stored with their letters in reverse typing order.
int MatchCheatCode();
// Forgets the history and the key latches.
void ClearCheatKeys();
