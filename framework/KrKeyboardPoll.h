// Keyboard polling. While a poller is active the title's platform record
// says so (keyboardManager); the game's key-binding layer starts and stops
// it and asks whether a virtual key is down. The poller also keeps a list
// of up to 20 held keys through its message handlers, which an application
// may register in its event table (the game does not).
#pragma once

#include <cstdint>

#include "framework/KrEventTable.h"
#include "platform/Win32Types.h"

class KrKeyboardPoll {
public:
    static constexpr int MaxKeys = 20;

    // Puts the code into the first empty slot unless it is held already;
    // when all slots are full the list starts again with this code alone.
    void keyPressed(std::uint32_t code);
    // Empties the first slot that holds the code.
    void keyReleased(std::uint32_t code);

    std::uint32_t keys[MaxKeys] = {};  // 0 = empty
};

// The active poller, or null.
extern KrKeyboardPoll* theKeyboardPoll;

// Clears the poller's slots, consumes every key's pressed-since bit, and
// makes it the active poller. The title must be open and no other poller
// active (framework assertions).
void krKeyboardPollStart(KrKeyboardPoll* poll);
// No poller is active any more.
void krKeyboardPollStop();

// True when the key is down now or was pressed since its previous query.
// A press seen only by that bit is noted for krKeyDownThisPass.
win32::BOOL krKeyDown(int virtualKey);
// The key as one pass of the game sees it, for every reader of the pass
// alike: down now, or pressed and let go before a read of this pass took
// the pressed-since bit (whichever read took it). Such a press counts on
// that pass only.
win32::BOOL krKeyDownThisPass(int virtualKey);
// The end of a pass of the scheduler: the presses noted on it are done
// with.
void krKeysSeen();
// The same for callers that name the poller.
inline win32::BOOL krKeyDown(KrKeyboardPoll*, int virtualKey) { return krKeyDown(virtualKey); }
// True when a window of this thread has the keyboard focus.
win32::BOOL krHasFocus();
// Queries every key code 0 to 255 once, which consumes the pressed-since
// bits; noted presses are dropped too.
void krFlushAsyncKeys();
// A key pressed on a wait that held the game (a clip), still down as the
// wait ends: the press was the wait's, and every reader sees the key up
// until it is let go; its next press counts again.
void krIgnoreUntilReleased(int virtualKey);

// Message handlers for the event table, with the poller as the object.
// WM_KEYDOWN: letters and digits (they come as characters), backspace,
// return, escape and tab are left alone; every other key is held.
int krKeyboardPollKeyDown(std::uint32_t message, KrEventRecord* record, void* object);
// WM_CHAR: the character is held.
int krKeyboardPollChar(std::uint32_t message, KrEventRecord* record, void* object);
// WM_KEYUP: releases the key; a letter released without Shift down and
// without Caps Lock on is released as its lower-case character, the form
// its WM_CHAR held.
int krKeyboardPollKeyUp(std::uint32_t message, KrEventRecord* record, void* object);
// Not meant to be registered: raises a framework assertion.
int krKeyboardPollUnexpected(std::uint32_t message, KrEventRecord* record, void* object);
