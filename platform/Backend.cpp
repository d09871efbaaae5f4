#include "platform/Backend.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

#include "platform/Debug.h"
#include "platform/backend/HeadlessBackend.h"
#include "platform/backend/SdlBackend.h"

namespace platform {
namespace {

std::unique_ptr<Backend> g_backend;
std::once_flag g_chosen;

void Choose()
{
    const char* wanted = std::getenv("QEL_PLATFORM");
    bool forceHeadless = wanted && std::strcmp(wanted, "headless") == 0;
    bool forceSdl = wanted && std::strcmp(wanted, "sdl") == 0;
    const char* scripted = std::getenv("QEL_SCRIPTED_PLAY");
    bool scriptedPlay = forceSdl && scripted && std::strcmp(scripted, "1") == 0;
    if (!forceHeadless) {
        g_backend = CreateSdlBackend(scriptedPlay);
        if (!g_backend && forceSdl) win32::OutputDebugStringA("SDL back-end could not start; running headless\n");
    }
    if (!g_backend) g_backend = CreateHeadlessBackend();
}

}  // namespace

Backend& GetBackend()
{
    std::call_once(g_chosen, Choose);
    return *g_backend;
}

bool IsHeadless() { return GetBackend().IsHeadless(); }

bool UsesVirtualClock() { return GetBackend().VirtualClock(); }

}  // namespace platform
