// The SDL2 back-end: real windows, keyboard, mouse and game controllers.
#pragma once

#include <memory>

#include "platform/Backend.h"

namespace platform {

// Null when SDL cannot open its video subsystem (no display).
std::unique_ptr<Backend> CreateSdlBackend();

// The SDL key code to Windows virtual-key translation, exposed for tests.
// Returns 0 for keys without a virtual key.
int VirtualKeyFromSdlKey(int sdlKeycode);

}  // namespace platform
