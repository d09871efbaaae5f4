#include "platform/Backend.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

#include "platform/Debug.h"
#include "platform/HeadlessBackend.h"
#include "platform/SdlBackend.h"

namespace platform {
namespace {

std::unique_ptr<Backend> gBackend;
std::once_flag gChosen;

void Choose() {
    const char* wanted = std::getenv("QEL_PLATFORM");
    bool forceHeadless = wanted && std::strcmp(wanted, "headless") == 0;
    bool forceSdl = wanted && std::strcmp(wanted, "sdl") == 0;
    if (!forceHeadless) {
        gBackend = CreateSdlBackend();
        if (!gBackend && forceSdl)
            win32::OutputDebugStringA("SDL back-end could not start; running headless\n");
    }
    if (!gBackend) gBackend = CreateHeadlessBackend();
}

}  // namespace

Backend& GetBackend() {
    std::call_once(gChosen, Choose);
    return *gBackend;
}

bool IsHeadless() { return GetBackend().IsHeadless(); }

}  // namespace platform
