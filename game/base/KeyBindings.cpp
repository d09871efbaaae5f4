/*
 * Keeps the game's action-to-key table, turns names from the key file into action numbers and
 * virtual keys, reports each action key's state, runs the keyboard poller, and keeps the
 * cheat-code key history. ActionFromName, KeyFromName and BindActionKey fill g_bindings, and
 * GetActionKeyState reads it. RecordCheatKey and MatchCheatCode both share g_history and the
 * latches of GetNewlyPressedKey. A call to GetNewlyPressedKey made anywhere else therefore uses up
 * presses that RecordCheatKey would have recorded.
 */
#include "game/base/KeyBindings.h"

#include <array>
#include <cstring>
#include <memory>

#include "framework/KrKeyboardPoll.h"
#include "game/base/QVCallJournal.h"

namespace {

// The same code as "F5" in KeyNames; while it is held, every bound action reads as up.
constexpr int VkF5 = 116;

struct KeyName {
    const char* name;
    int code;
};

// KeyFromName searches this list in order, so the entries need not follow key codes. The "END"
// entry gives 0, which is also the result for an unknown name.
constexpr KeyName KeyNames[] = {
    {"Cancel", 3},
    {"BackSpace", 8},
    {"Tab", 9},
    {"Clear", 12},
    {"Return", 13},
    {"Shift", 16},
    {"Ctrl", 17},
    {"Alt", 18},
    {"Pause", 19},
    {"Esc", 27},
    {"Space", 32},
    {"Pgup", 33},
    {"Pgdn", 34},
    {"End", 35},
    {"Home", 36},
    {"Left", 37},
    {"Up", 38},
    {"Right", 39},
    {"Down", 40},
    {"Select", 41},
    {"Print", 42},
    {"Execute", 43},
    {"Insert", 45},
    {"Delete", 46},
    {"Help", 47},
    {"0", 48},
    {"1", 49},
    {"2", 50},
    {"3", 51},
    {"4", 52},
    {"5", 53},
    {"6", 54},
    {"7", 55},
    {"8", 56},
    {"9", 57},
    {"A", 65},
    {"B", 66},
    {"C", 67},
    {"D", 68},
    {"E", 69},
    {"F", 70},
    {"G", 71},
    {"H", 72},
    {"I", 73},
    {"J", 74},
    {"K", 75},
    {"L", 76},
    {"M", 77},
    {"N", 78},
    {"O", 79},
    {"P", 80},
    {"Q", 81},
    {"R", 82},
    {"S", 83},
    {"T", 84},
    {"U", 85},
    {"V", 86},
    {"W", 87},
    {"X", 88},
    {"Y", 89},
    {"Z", 90},
    {"KP_0", 96},
    {"KP_1", 97},
    {"KP_2", 98},
    {"KP_3", 99},
    {"KP_4", 100},
    {"KP_5", 101},
    {"KP_6", 102},
    {"KP_7", 103},
    {"KP_8", 104},
    {"KP_9", 105},
    {"Multiply", 106},
    {"Add", 107},
    {"Separator", 108},
    {"Subtract", 109},
    {"Decimal", 110},
    {"Divide", 111},
    {"F1", 112},
    {"F2", 113},
    {"F3", 114},
    {"F4", 115},
    {"F5", 116},
    {"F6", 117},
    {"F7", 118},
    {"F8", 119},
    {"F9", 120},
    {"F10", 121},
    {"F11", 122},
    {"F12", 123},
    {"F13", 124},
    {"F14", 125},
    {"F15", 126},
    {"F16", 127},
    {"F17", 128},
    {"F18", 129},
    {"F19", 130},
    {"F20", 131},
    {"F21", 132},
    {"F22", 133},
    {"F23", 134},
    {"F24", 135},
    {"Num_Lock", 144},
    {"Scroll_Lock", 145},
    {"Shift_L", 160},
    {"Shift_R", 161},
    {"Ctrl_L", 162},
    {"Ctrl_R", 163},
    {"Comma", 60},
    {"Period", 62},
    {"Brace_R", 91},
    {"Brace_L", 93},
    {"END", 0},
};
// Adding or removing a name means changing this count as well.
static_assert(sizeof KeyNames / sizeof KeyNames[0] == 112, "111 key names and the end");

// Action names, index = action number; 0 is no action, 48 the end.
constexpr const char* ActionNames[ActionCount + 2] = {
    nullptr,
    "ACTION_YAW_LEFT",
    "ACTION_YAW_RIGHT",
    "ACTION_FORWARD",
    "ACTION_BACKWARD",
    "ACTION_JUMP",
    "ACTION_DUCK",
    "ACTION_RUN",
    "ACTION_LOCK",
    "ACTION_STRAFE_LEFT",
    "ACTION_STRAFE_RIGHT",
    "ACTION_STRAFE_ON",
    "ACTION_OPEN",
    "ACTION_TURN_AROUND",
    "ACTION_ACTION",
    "ACTION_KICK",
    "ACTION_FISTS",
    "ACTION_PISTOL",
    "ACTION_BOMB",
    "ACTION_EXIT",
    "ACTION_PAUSE",
    "ACTION_HELP",
    "ACTION_SAVE",
    "ACTION_LOAD",
    "ACTION_SOUND_MUSIC",
    "ACTION_QUICK_SAVE",
    "ACTION_QUICK_LOAD",
    "ACTION_BRIGHTNESS",
    "ACTION_ZOOM_IN",
    "ACTION_OUT",
    "ACTION_FOLLOW",
    "ACTION_LOOK_UP",
    "ACTION_LOOK_DOWN",
    "ACTION_CENTER_VIEW",
    "ACTION_RESIZE_PLUS",
    "ACTION_RESIZE_MINUS",
    "ACTION_USE_ITEM",
    "ACTION_NEXT_ITEM",
    "ACTION_PREVIOUS_ITEM",
    "ACTION_INVENTORY",
    "ACTION_OBJECT",
    "ACTION_PRINT",
    "ACTION_NEXT",
    "ACTION_BACK",
    "ACTION_FLY",
    "ACTION_RESTART_LEVEL",
    "ACTION_SELECT_LAST",
    "ACTION_SELECT_NEXT",
    "END",
};

// Index = action - 1.
constexpr std::array<std::int32_t, ActionCount> DefaultBindings = {
    37,  39,  87,  83,  32,  67, 16, 0,  65,  68,  18,  76, 8,  17, 49, 50, 51, 52, 27, 0,  112, 113, 114, 115,
    117, 118, 116, 107, 109, 70, 33, 34, 101, 107, 109, 13, 91, 93, 73, 79, 80, 78, 66, 69, 82,  38,  40,
};

// Index action - 1, where 0 means unbound. For example, ACTION_JUMP (5) reads index 4, which is 32
// by default.
std::array<std::int32_t, ActionCount> g_bindings = DefaultBindings;

// Null until the first UpdateKeyboardPoller; whether it is set decides between starting the poller
// and flushing keys.
std::unique_ptr<KrKeyboardPoll> g_poller;

constexpr int CheatHistoryLength = 10;
// Newest key first; the last character always stays the terminator.
char g_history[CheatHistoryLength + 1] = {};
// The cheat words as stored: typed in reverse.
constexpr const char* CheatCodes[] = {"MURVLE", "TWENKA", "GOBRI", "PUNTEX", "DRALM", "KVOR"};
// The number of code words, which MatchCheatCode also returns to mean no match.
constexpr int NoCheatCode = 6;

// The range 48 to 90 covers the digits and letters, one latch each (43 in all).
constexpr int FirstLatchedKey = 48;
constexpr int LastLatchedKey = 90;
bool g_latched[LastLatchedKey - FirstLatchedKey + 1] = {};

}  // namespace

// Only names 1 to 47 are compared, so a null name, "END" or an unknown name all give ACTION_END
// (48).
int ActionFromName(const char* name)
{
    if (name)
        for (int action = 1; action <= ActionCount; ++action)
            if (std::strcmp(name, ActionNames[action]) == 0) return action;
    return ACTION_END;
}

// A name must match exactly, letter case included.
int KeyFromName(const char* name)
{
    if (name)
        for (const KeyName& key : KeyNames)
            if (std::strcmp(name, key.name) == 0) return key.code;
    return 0;
}

void BindActionKey(int action, int virtualKey)
{
    if (action >= 1 && action <= ActionCount) g_bindings[std::size_t(action - 1)] = virtualKey;
}

// The caller's array must hold all 47 entries; sizeof g_bindings copies 188 bytes.
void CopyKeyBindingsOut(std::int32_t bindings[ActionCount])
{
    std::memcpy(bindings, g_bindings.data(), sizeof g_bindings);
}

void CopyKeyBindingsIn(const std::int32_t bindings[ActionCount])
{
    std::memcpy(g_bindings.data(), bindings, sizeof g_bindings);
}

void RestoreDefaultKeyBindings() { g_bindings = DefaultBindings; }

int GetActionKeyState(int action)
{
    // Out-of-range and unbound actions both give 3, so callers can tell "no key" apart from "key
    // up" (2).
    if (action < 1 || action > ActionCount) return 3;
    int key = g_bindings[std::size_t(action - 1)];
    if (key == 0) return 3;
    // The pass's view of the keys: a tap between two passes counts on the
    // next one for every action read of it, not only for the first read.
    if (krKeyDownThisPass(VkF5)) return 2;
    return krKeyDownThisPass(key) ? 1 : 2;
}

void UpdateKeyboardPoller()
{
    QVCallJournal::Write("UpdateKeyboardPoller");
    // On the first call the poller is created and started; later calls only flush the asynchronous
    // key states.
    if (!g_poller) {
        g_poller = std::make_unique<KrKeyboardPoll>();
        krKeyboardPollStart(g_poller.get());
    } else {
        krFlushAsyncKeys();
    }
}

void DeleteKeyboardPoller()
{
    // Does nothing if the poller was never made, so calling it twice does no harm.
    if (!g_poller) return;
    krKeyboardPollStop();
    g_poller.reset();
}

int GetNewlyPressedKey()
{
    // Each newly pressed key overwrites this, so the highest one wins. If 'A' (65) and '1' (49) go
    // down together, 65 is returned, but both are latched, so 49 is never reported.
    int newest = -1;
    for (int key = FirstLatchedKey; key <= LastLatchedKey; ++key) {
        bool& latched = g_latched[key - FirstLatchedKey];
        if (krKeyDown(key)) {
            if (!latched) {
                latched = true;
                newest = key;
            }
        } else {
            // A key must be released before it can count as newly pressed again.
            latched = false;
        }
    }
    return newest;
}

void RecordCheatKey()
{
    // While F5 is up the latches are not updated either, so keys pressed before F5 do not count.
    if (!krKeyDown(VkF5)) return;
    int key = GetNewlyPressedKey();
    if (key < 0) return;
    // Moves bytes 0 to 8 into 1 to 9 and drops the oldest. Byte 10 stays 0 and ends the string.
    std::memmove(g_history + 1, g_history, CheatHistoryLength - 1);
    g_history[0] = static_cast<char>(key);
}

int MatchCheatCode()
{
    if (!krKeyDown(VkF5)) return NoCheatCode;
    for (int code = 0; code < NoCheatCode; ++code) {
        // Compares the newest keys against the word's length. Letter key codes equal the uppercase
        // characters, so "KVOR" matches when R, O, V, K were typed in that order.
        if (std::strncmp(g_history, CheatCodes[code], std::strlen(CheatCodes[code])) == 0) {
            // Cutting the string at its first byte keeps the same word from matching again on the
            // next call.
            g_history[0] = '\0';
            return code;
        }
    }
    return NoCheatCode;
}

void ClearCheatKeys()
{
    std::memset(g_history, 0, sizeof g_history);
    std::memset(g_latched, 0, sizeof g_latched);
}
