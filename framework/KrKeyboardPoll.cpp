#include "framework/KrKeyboardPoll.h"

#include <array>
#include <cstddef>

#include "framework/KrTitle.h"
#include "framework/KrTrace.h"
#include "platform/Input.h"
#include "platform/Window.h"

using win32::FALSE;
using win32::TRUE;

KrKeyboardPoll* theKeyboardPoll = nullptr;

namespace {

// A press whose key went down and up again before any read shows only as
// the pressed-since bit, and the first read of the key takes that bit.
// Each read that takes it with the key up notes the press here, so that
// every reader of that pass sees the key down, as the first did; the pass
// ends with it. A press one reader took for its own use on one pass (the
// key that ends a pause, a panel's hot key) is not heard again on the next.
std::array<bool, 256> g_notedPresses{};
// Keys held on from a wait that took their press (krIgnoreUntilReleased).
std::array<bool, 256> g_ignoredHolds{};

bool ValidKey(int virtualKey) { return virtualKey >= 0 && virtualKey < 256; }

}  // namespace

void KrKeyboardPoll::keyPressed(std::uint32_t code)
{
    for (std::uint32_t key : keys)
        if (key == code) return;
    for (std::uint32_t& key : keys) {
        if (key == 0) {
            key = code;
            return;
        }
    }
    for (std::uint32_t& key : keys)
        key = 0;
    keys[0] = code;
}

void KrKeyboardPoll::keyReleased(std::uint32_t code)
{
    for (std::uint32_t& key : keys) {
        if (key == code) {
            key = 0;
            return;
        }
    }
}

void krKeyboardPollStart(KrKeyboardPoll* poll)
{
    for (std::uint32_t& key : poll->keys)
        key = 0;
    krFlushAsyncKeys();
    KrPlatformData* platformData = theTitle ? theTitle->platformData : nullptr;
    KR_ASSERT(platformData);
    if (platformData) KR_ASSERT(platformData->keyboardManager == FALSE);
    theKeyboardPoll = poll;
    if (platformData) platformData->keyboardManager = TRUE;
}

void krKeyboardPollStop()
{
    if (theTitle && theTitle->platformData) theTitle->platformData->keyboardManager = FALSE;
    theKeyboardPoll = nullptr;
}

win32::BOOL krKeyDown(int virtualKey)
{
    const short state = win32::GetAsyncKeyState(virtualKey);
    if (ValidKey(virtualKey) && g_ignoredHolds[std::size_t(virtualKey)]) {
        // Down without a press since the wait: the same hold, still the
        // wait's. Up, or pressed again since, the hold is over.
        if (state == static_cast<short>(0x8000)) return FALSE;
        g_ignoredHolds[std::size_t(virtualKey)] = false;
        if ((state & 1) == 0) return FALSE;
    }
    // Down now, every reader sees it as it stands; only a press already let
    // go needs noting.
    if (state == 1 && ValidKey(virtualKey)) g_notedPresses[std::size_t(virtualKey)] = true;
    return state != 0 ? TRUE : FALSE;
}

win32::BOOL krKeyDownThisPass(int virtualKey)
{
    const bool down = krKeyDown(virtualKey) != FALSE;
    const bool noted = ValidKey(virtualKey) && g_notedPresses[std::size_t(virtualKey)];
    return down || noted ? TRUE : FALSE;
}

void krKeysSeen() { g_notedPresses.fill(false); }

void krIgnoreUntilReleased(int virtualKey)
{
    if (!ValidKey(virtualKey)) return;
    // The pressed-since bit goes with the press it stood for.
    win32::GetAsyncKeyState(virtualKey);
    g_notedPresses[std::size_t(virtualKey)] = false;
    g_ignoredHolds[std::size_t(virtualKey)] = true;
}

win32::BOOL krHasFocus() { return win32::GetFocus() != nullptr; }

void krFlushAsyncKeys()
{
    for (int key = 0; key < 256; ++key)
        win32::GetAsyncKeyState(key);
    krKeysSeen();
}

int krKeyboardPollKeyDown(std::uint32_t, KrEventRecord* record, void* object)
{
    auto virtualKey = static_cast<std::uint32_t>(record->wParam);
    if (virtualKey >= '0' && virtualKey <= 'Z') return 0;
    if (virtualKey == 8 || virtualKey == 13 || virtualKey == 27 || virtualKey == 9) return 0;
    static_cast<KrKeyboardPoll*>(object)->keyPressed(virtualKey);
    return 1;
}

int krKeyboardPollChar(std::uint32_t, KrEventRecord* record, void* object)
{
    static_cast<KrKeyboardPoll*>(object)->keyPressed(static_cast<std::uint32_t>(record->wParam));
    return 1;
}

int krKeyboardPollKeyUp(std::uint32_t, KrEventRecord* record, void* object)
{
    auto virtualKey = static_cast<std::uint32_t>(record->wParam);
    if (virtualKey >= 'A' && virtualKey <= 'Z') {
        // The Shift test reads the documented "down" bit; Caps Lock counts
        // when its toggle bit is set.
        bool shift = (win32::GetKeyState(win32::VK_SHIFT) & 0x8000) != 0;
        bool capsLock = (win32::GetKeyState(win32::VK_CAPITAL) & 1) != 0;
        if (!shift && !capsLock) virtualKey += 32;
    }
    static_cast<KrKeyboardPoll*>(object)->keyReleased(virtualKey);
    return 1;
}

int krKeyboardPollUnexpected(std::uint32_t, KrEventRecord*, void*)
{
    KR_ASSERT(0);
    return 0;
}
