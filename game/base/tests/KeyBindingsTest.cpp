/*
 * Tests the key-binding layer against the headless backend, whose QueueKey scripts key presses and
 * releases. Every test starts and ends with the backend, the input layer, the default bindings and
 * the cheat history reset, so presses and bindings never carry over between tests. The cases cover
 * the default table and name lookups, the states GetActionKeyState reports, the keyboard poller's
 * lifetime through theTitle, latching of newly pressed keys, and cheat matching while F5 is held.
 */
#include "game/base/KeyBindings.h"

#include <gtest/gtest.h>

#include "framework/KrKeyboardPoll.h"
#include "framework/KrTitle.h"
#include "platform/Input.h"
#include "platform/backend/HeadlessBackend.h"

namespace {

// This is the same code that ACTION_BRIGHTNESS is bound to by default.
constexpr int F5 = 116;

class KeyBindingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::headless::Reset();
        platform::input::Reset();
        krFlushAsyncKeys();  // and the presses an earlier test left noted
        RestoreDefaultKeyBindings();
        ClearCheatKeys();
    }
    void TearDown() override
    {
        DeleteKeyboardPoller();
        // KeyboardPollerLifetime points theTitle at an object local to its body, which no longer
        // exists once the body returns.
        theTitle = nullptr;
        RestoreDefaultKeyBindings();
        ClearCheatKeys();
        platform::input::Reset();
    }
    static void Tap(int key)
    {
        // A press followed by a release leaves the key up by the next query, so only the latched
        // press can show.
        platform::headless::QueueKey(key, true);
        platform::headless::QueueKey(key, false);
    }
    static void Type(const char* keys)
    {
        for (const char* k = keys; *k; ++k) {
            Tap(*k);
            // Recording after each tap gives the cheat history one entry per key, in typed order.
            RecordCheatKey();
        }
    }
};

TEST_F(KeyBindingsTest, DefaultTableAndNames)
{
    std::int32_t bindings[ActionCount];
    CopyKeyBindingsOut(bindings);
    struct Case {
        int action;
        const char* name;
        std::int32_t key;
    } cases[] = {
        {ACTION_YAW_LEFT, "ACTION_YAW_LEFT", 37},
        {ACTION_JUMP, "ACTION_JUMP", 32},
        {ACTION_LOCK, "ACTION_LOCK", 0},
        {ACTION_TURN_AROUND, "ACTION_TURN_AROUND", 8},
        {ACTION_PAUSE, "ACTION_PAUSE", 0},
        {ACTION_QUICK_SAVE, "ACTION_QUICK_SAVE", 117},
        {ACTION_BRIGHTNESS, "ACTION_BRIGHTNESS", 116},
        {ACTION_CENTER_VIEW, "ACTION_CENTER_VIEW", 101},
        {ACTION_NEXT_ITEM, "ACTION_NEXT_ITEM", 91},
        {ACTION_PREVIOUS_ITEM, "ACTION_PREVIOUS_ITEM", 93},
        {ACTION_SELECT_NEXT, "ACTION_SELECT_NEXT", 40},
    };
    for (const Case& c : cases) {
        // The bindings table starts at action 1, so action a is stored at index a - 1.
        EXPECT_EQ(bindings[c.action - 1], c.key) << c.name;
        EXPECT_EQ(ActionFromName(c.name), c.action);
    }
    // Lookups are exact and case-sensitive. Unknown, lower-case and null names all give
    // ACTION_END.
    EXPECT_EQ(ActionFromName("END"), ACTION_END);
    EXPECT_EQ(ActionFromName("action_jump"), ACTION_END);
    EXPECT_EQ(ActionFromName(nullptr), ACTION_END);

    struct KeyCase {
        const char* name;
        int code;
    } keys[] = {{"Cancel", 3}, {"Pgdn", 34}, {"End", 35},   {"9", 57},       {"Q", 81},
                {"KP_0", 96},  {"F24", 135}, {"Comma", 60}, {"Brace_L", 93}, {"Ctrl_R", 163},
                {"q", 0},      {"END", 0},   {"", 0},       {"Help", 47},    {"Scroll_Lock", 145}};
    // Unknown key names give 0, lower-case and empty names included.
    for (const KeyCase& k : keys)
        EXPECT_EQ(KeyFromName(k.name), k.code) << k.name;
}

TEST_F(KeyBindingsTest, ActionKeyStateFollowsScriptedKeys)
{
    // In these tests 2 means up, 1 means down and 3 means unbound or unknown.
    EXPECT_EQ(GetActionKeyState(ACTION_FORWARD), 2);
    platform::headless::QueueKey('W', true);
    EXPECT_EQ(GetActionKeyState(ACTION_FORWARD), 1);
    EXPECT_EQ(GetActionKeyState(ACTION_FORWARD), 1);
    platform::headless::QueueKey('W', false);
    EXPECT_EQ(GetActionKeyState(ACTION_FORWARD), 2);

    // A press between two passes counts on the next pass, for every read
    // of that pass, and on no pass after it.
    Tap(32);
    EXPECT_EQ(GetActionKeyState(ACTION_JUMP), 1);
    EXPECT_EQ(GetActionKeyState(ACTION_JUMP), 1);
    krKeysSeen();
    // krKeysSeen ends a pass, after which the earlier tap no longer counts.
    EXPECT_EQ(GetActionKeyState(ACTION_JUMP), 2);
    krKeysSeen();
    EXPECT_EQ(GetActionKeyState(ACTION_JUMP), 2);

    // While F5 is held every bound action reports 2.
    platform::headless::QueueKey(F5, true);
    platform::headless::QueueKey('W', true);
    EXPECT_EQ(GetActionKeyState(ACTION_FORWARD), 2);
    // ACTION_BRIGHTNESS also reports 2, even though its own key is F5.
    EXPECT_EQ(GetActionKeyState(ACTION_BRIGHTNESS), 2);
    platform::headless::QueueKey(F5, false);
    // Once F5 is released, the still-held W reads as down again.
    EXPECT_EQ(GetActionKeyState(ACTION_FORWARD), 1);

    // Unbound and unknown actions.
    for (int action : {0, -1, int(ACTION_END), 1000, int(ACTION_LOCK), int(ACTION_PAUSE)})
        EXPECT_EQ(GetActionKeyState(action), 3) << action;
    BindActionKey(ACTION_LOCK, 'K');
    BindActionKey(ACTION_END, 'K');  // ignored
    platform::headless::QueueKey('K', true);
    EXPECT_EQ(GetActionKeyState(ACTION_LOCK), 1);
}

TEST_F(KeyBindingsTest, KeyboardPollerLifetime)
{
    KrPlatformData platformData{};
    KrTitleEnv title{};
    title.platformData = &platformData;
    theTitle = &title;

    UpdateKeyboardPoller();
    EXPECT_NE(theKeyboardPoll, nullptr);
    // Creating the poller also sets keyboardManager in the title's platform data.
    EXPECT_TRUE(platformData.keyboardManager);
    KrKeyboardPoll* first = theKeyboardPoll;

    // Refreshing forgets presses made since the last query.
    Tap('W');
    UpdateKeyboardPoller();
    EXPECT_EQ(theKeyboardPoll, first);
    // The tap made before the refresh is forgotten, so W reads as up.
    EXPECT_EQ(GetActionKeyState(ACTION_FORWARD), 2);

    DeleteKeyboardPoller();
    EXPECT_EQ(theKeyboardPoll, nullptr);
    EXPECT_FALSE(platformData.keyboardManager);
    DeleteKeyboardPoller();  // twice is harmless
}

TEST_F(KeyBindingsTest, NewlyPressedKeysAreLatched)
{
    // -1 means there is no new key.
    EXPECT_EQ(GetNewlyPressedKey(), -1);
    platform::headless::QueueKey('A', true);
    platform::headless::QueueKey('Z', true);
    platform::headless::QueueKey(37, true);  // outside 48 to 90
    // Of A and Z pressed together, Z is reported. Key 37 is never reported.
    EXPECT_EQ(GetNewlyPressedKey(), 'Z');
    EXPECT_EQ(GetNewlyPressedKey(), -1);  // both held and latched
    platform::headless::QueueKey('Z', false);
    // A release alone reports nothing. The next press of Z counts as new again.
    EXPECT_EQ(GetNewlyPressedKey(), -1);
    platform::headless::QueueKey('Z', true);
    EXPECT_EQ(GetNewlyPressedKey(), 'Z');
}

TEST_F(KeyBindingsTest, CheatCodesAreTypedBackwardsWithF5Held)
{
    // Without F5 nothing is recorded, and nothing matches.
    Type("ELVRUM");
    // Throughout this test, 6 is the no-match result.
    EXPECT_EQ(MatchCheatCode(), 6);
    platform::headless::QueueKey(F5, true);
    EXPECT_EQ(MatchCheatCode(), 6);
    krFlushAsyncKeys();  // the keys typed so far are old news

    struct Case {
        const char* typed;
        int code;
    } cases[] = {{"ELVRUM", 0}, {"AKNEWT", 1}, {"IRBOG", 2}, {"XETNUP", 3}, {"MLARD", 4},
                 {"ROVK", 5},   {"QQROVK", 5}, {"ROV", 6},   {"ELVRU", 6}};
    for (const Case& c : cases) {
        ClearCheatKeys();
        Type(c.typed);
        // Codes 0 to 5 name the matched sequence. Extra keys typed before a sequence still match;
        // a shorter or partial sequence does not.
        EXPECT_EQ(MatchCheatCode(), c.code) << c.typed;
    }

    // A match clears the history, so it does not match again.
    ClearCheatKeys();
    Type("ROVK");
    EXPECT_EQ(MatchCheatCode(), 5);
    // After a match the history is empty, so the second call finds nothing.
    EXPECT_EQ(MatchCheatCode(), 6);
    Type("K");
    // One more key after a cleared match does not revive it.
    EXPECT_EQ(MatchCheatCode(), 6);

    // Only the last ten keys are kept.
    ClearCheatKeys();
    Type("ROVKABCDEFGHIJ");
    // The ten keys typed after the sequence push all four of its keys out.
    EXPECT_EQ(MatchCheatCode(), 6);

    // Releasing F5 stops the matching.
    ClearCheatKeys();
    Type("ROVK");
    platform::headless::QueueKey(F5, false);
    // With F5 up, the recorded sequence is not matched.
    EXPECT_EQ(MatchCheatCode(), 6);
}

}  // namespace
