// The running title: the application's frame record and its platform
// record. The entry allocates the title record and the title's open, run
// and close operations fill, drive and free it; everything else reaches
// the scheduler, the event table and the platform record through the
// global theTitle, which is null while no title is open.
#pragma once

#include <cstdint>

#include "platform/Win32Types.h"

class KrSched;
class KrEventTable;

struct KrPlatformData {
    win32::HINSTANCE instance;
    char className[9];
    char title[41];
    char dataPath[256];
    std::uint32_t style;
    std::int32_t width;
    std::int32_t height;
    win32::BOOL keyboardManager;
};

struct KrTitleEnv {
    KrSched* scheduler;
    KrEventTable* eventMgr;
    int quit;
    int pause;
    KrPlatformData* platformData;
    void* applicationData;
};

extern KrTitleEnv* theTitle;
