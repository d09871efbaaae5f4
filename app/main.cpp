// The qel executable: registers the program's compiled-in resources and
// runs the game's entry.
//
// QEL_RUN_MS bounds a run: when that many milliseconds have passed, the
// window is closed as a user would close it. Headless runs default to two
// seconds of virtual time so that a plain start ends by itself.
#include <cstdlib>

#include "game/shell/Main.h"
#include "game/ui/DeviceMenu.h"
#include "platform/Platform.h"
#include "platform/backend/HeadlessBackend.h"

int main(int argc, char** argv)
{
    (void)argc;
    (void)argv;
    RegisterMainResources();
    // The window's menu bar, built by the display host with the window.
    InstallDeviceMenu();

    // Nothing in this process reads the headless frames back: presenting
    // need not keep them.
    if (platform::IsHeadless()) platform::headless::KeepFrames(false);
    long runMs = platform::IsHeadless() ? 2000 : 0;
    if (const char* v = std::getenv("QEL_RUN_MS")) runMs = std::strtol(v, nullptr, 10);
    if (runMs > 0) platform::CloseWindowAt(win32::timeGetTime() + static_cast<win32::DWORD>(runMs));

    static char commandLine[] = "";
    return WinMain(platform::ProgramInstance(), nullptr, commandLine, win32::SW_SHOW);
}
