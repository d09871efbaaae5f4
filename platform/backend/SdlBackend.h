// The SDL2 back-end: real windows, keyboard, mouse and game controllers.
#pragma once

#include <memory>

#include "platform/Backend.h"

namespace platform {

// Null when SDL cannot open its video subsystem (no display).
//
// A scripted play (`scripted`; QEL_PLATFORM=sdl with QEL_SCRIPTED_PLAY=1)
// opens real windows and shows real frames, but plays as the headless
// back-end does, through the same controls (HeadlessBackend.h): the game's
// time is the virtual clock, paced so that it never runs ahead of the wall
// clock since the back-end started (what the game does at virtual time t
// is seen and heard at about wall time t); its input is only what a test
// queues, delivered when the clock reaches it (the real keyboard, mouse
// and focus changes are ignored, so that a pointer over the window or
// another window on the same display does not disturb the play; the other
// window events are not); each frame is read back from the
// window after it was shown and kept as headless::Frames() keeps them;
// message boxes are logged and answered, not shown; the mouse is neither
// confined nor warped; controllers are the ones a test sets.
std::unique_ptr<Backend> CreateSdlBackend(bool scripted = false);

// Test-only: what a message box is about to be shown with, on the SDL
// back-end outside a scripted play, after the game's hold on the pointer
// was let go for it. A test's hook sees it and answers instead of a user
// (a box of SDL's own needs the X server's core fonts, which a test
// display may lack).
struct SdlMessageBoxView {
    void* parentNative = nullptr;  // the window the box stands over
    bool pointerConfined = false;  // any window still holding the pointer
    bool relativeMouse = false;
    bool cursorShown = false;
    int returnAnswer = 0;  // the answer Return gives (0: none)
    int escapeAnswer = 0;  // the answer Escape gives (0: none)
};
struct SdlBackendTestServices {
    // Answers the box (a win32 button id); a negative answer shows it.
    int (*messageBox)(const SdlMessageBoxView& view) = nullptr;
};
void SetSdlBackendTestServices(const SdlBackendTestServices* services);

// The SDL key code to Windows virtual-key translation, exposed for tests.
// Returns 0 for keys without a virtual key.
int VirtualKeyFromSdlKey(int sdlKeycode);

}  // namespace platform
