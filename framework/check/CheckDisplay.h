// The display of a check program, brought up as the title brings it up:
// the window class, a title with its scheduler and event table, the
// display record naming the device, and the window stage. Closing it
// takes everything down again in the title's order. Check programs run on
// the platform's real back-end; `Headless` tells them to skip (exit 77).
#pragma once

#include <cstdio>
#include <cstring>

#include "framework/KrEventTable.h"
#include "framework/KrSched.h"
#include "framework/KrTitle.h"
#include "framework/display/KrDisplayHost.h"
#include "framework/display/KrStage.h"
#include "platform/Platform.h"

namespace check {

inline win32::LRESULT WindowProc(win32::HWND hwnd, win32::UINT msg, win32::WPARAM wp, win32::LPARAM lp)
{
    KrEventRecord record{hwnd, msg, wp, lp};
    if (theTitle && theTitle->eventMgr && theTitle->eventMgr->dispatch(msg, &record) != KrEventTable::DefaultProcessing)
        return 0;
    return win32::DefWindowProcA(hwnd, msg, wp, lp);
}

// Prints the back-end's name; true (and a line saying so) when it is the
// headless one, where there is nothing to check.
inline bool Headless()
{
    platform::Backend& backend = platform::GetBackend();
    std::printf("back-end: %s\n", backend.Name());
    if (!backend.IsHeadless()) return false;
    std::printf("no display: nothing to check\n");
    return true;
}

class CheckDisplay {
public:
    // Opens a 320x240 display of `bits` through `device` in `mode`
    // ("WINDOWED" or "FULLSCREEN"), with the palette of the framework's
    // test data; `ok` tells whether the stage came up ready.
    CheckDisplay(const char* windowTitle, const char* device, const char* mode, int bits)
    {
        pd.instance = platform::ProgramInstance();
        std::strcpy(pd.className, "Velmorro");
        std::snprintf(pd.title, sizeof pd.title, "%s", windowTitle);
        pd.style = 0x82CD0000;
        pd.width = 320;
        pd.height = 240;
        win32::WNDCLASSA wc{};
        wc.lpfnWndProc = WindowProc;
        wc.hInstance = pd.instance;
        wc.cbWndExtra = 4;
        wc.lpszClassName = pd.className;
        win32::RegisterClassA(&wc);

        title.scheduler = new KrSched(6, 200);
        title.scheduler->createStandardPhases();
        title.eventMgr = new KrEventTable;
        title.platformData = &pd;
        theTitle = &title;

        record.width = 320;
        record.height = 240;
        record.bitDepth = bits;
        std::snprintf(record.path, sizeof record.path, "%s", QEL_SOURCE_DIR "/framework/tests/data");
        std::snprintf(record.device, sizeof record.device, "%s", device);
        std::snprintf(record.screenMode, sizeof record.screenMode, "%s", mode);
        krHostSetDisplayRecord(&record);

        stage = new KrWindowStage;
        ok = stage->open() == 0 && stage->ready;
    }
    ~CheckDisplay()
    {
        delete stage;
        theStage = nullptr;
        delete title.eventMgr;
        delete title.scheduler;
        theTitle = nullptr;
    }
    CheckDisplay(const CheckDisplay&) = delete;
    CheckDisplay& operator=(const CheckDisplay&) = delete;

    KrTitleEnv title{};
    KrWindowStage* stage = nullptr;
    bool ok = false;

private:
    KrPlatformData pd{};
    KrDisplayRecord record{};
};

}  // namespace check
