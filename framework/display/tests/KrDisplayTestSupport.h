// Shared set-up of the display tests: a title with its scheduler, event
// table and platform record, a window class whose procedure dispatches
// through the event table, and a start-up display record that runs the
// headless display device on the test palette.
#pragma once

#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/VxDiag.h"
#include "engine/objdb/VxActor.h"
#include "engine/pixelmap/VxPixelmap.h"
#include "framework/KrEventTable.h"
#include "framework/KrForum.h"
#include "framework/KrLoad.h"
#include "framework/KrSched.h"
#include "framework/KrTitle.h"
#include "framework/display/CrosshairQueue.h"
#include "framework/display/KrDisplayHost.h"
#include "framework/display/KrStage.h"
#include "framework/forum3d/Kr3dForum.h"
#include "platform/Resources.h"
#include "platform/Window.h"
#include "platform/backend/HeadlessBackend.h"

namespace krtest {

inline win32::LRESULT DisplayTestWindowProc(win32::HWND hwnd, win32::UINT msg, win32::WPARAM wp, win32::LPARAM lp)
{
    KrEventRecord record{hwnd, msg, wp, lp};
    if (theTitle && theTitle->eventMgr && theTitle->eventMgr->dispatch(msg, &record) != KrEventTable::DefaultProcessing)
        return 0;
    return win32::DefWindowProcA(hwnd, msg, wp, lp);
}

class DisplayTest : public ::testing::Test {
protected:
    KrTitleEnv title{};
    KrPlatformData platformData{};
    KrDisplayRecord record{};
    KrWindowStage* stage = nullptr;

    void SetUp() override
    {
        platform::headless::ClearFrames();
        platform::headless::ClearMessageBoxes();
        win32::WNDCLASSA wc{};
        wc.lpfnWndProc = DisplayTestWindowProc;
        wc.hInstance = platform::ProgramInstance();
        wc.cbWndExtra = 4;
        wc.lpszClassName = "KrStageT";
        win32::RegisterClassA(&wc);
        platformData.instance = platform::ProgramInstance();
        std::strcpy(platformData.className, "KrStageT");
        std::strcpy(platformData.title, "Display Test");
        platformData.style = 0x82CD0000;
        platformData.width = 320;
        platformData.height = 240;
        title.scheduler = new KrSched(6, 200);
        title.scheduler->createStandardPhases();
        title.eventMgr = new KrEventTable;
        title.platformData = &platformData;
        theTitle = &title;
        useRecord(64, 48, 16, "WINDOWED");
        CrosshairQueue::Clear();
        krHostSetCrosshairMode(1);
    }

    void TearDown() override
    {
        closeStage();
        delete title.eventMgr;
        delete title.scheduler;
        theTitle = nullptr;
        krHostSetDisplayRecord(nullptr);
        krHostSetDeviceName(0, "");
        CrosshairQueue::Clear();
        VxDiagHandlerSet(nullptr);
        // The host's handler posts a quit for each failure it shows.
        win32::MSG msg;
        while (win32::PeekMessageA(&msg, nullptr, 0, 0, win32::PM_REMOVE)) {}
        win32::UnregisterClassA("KrStageT", platform::ProgramInstance());
        platform::headless::ClearFrames();
        platform::headless::ClearMessageBoxes();
    }

    void useRecord(int width, int height, int bits, const char* mode, const char* device = "headless")
    {
        record = {};
        record.width = width;
        record.height = height;
        record.bitDepth = bits;
        std::strcpy(record.path, QEL_SOURCE_DIR "/framework/tests/data");
        std::strcpy(record.device, device);
        std::strcpy(record.screenMode, mode);
        krHostSetDisplayRecord(&record);
    }

    // A new stage, opened; its result is open's.
    int openStage(int configuration = 1)
    {
        stage = new KrWindowStage;
        stage->configuration = configuration;
        return stage->open();
    }

    void closeStage()
    {
        delete stage;
        stage = nullptr;
        theStage = nullptr;
    }

    // Runs the end-of-frame phase, where the stage presents.
    void paint() { title.scheduler->runPhase(krTheEndFramePhase); }

    static std::vector<platform::headless::CapturedFrame> frames() { return platform::headless::Frames(); }

    // The pixel at (x, y) of the last frame, as 0x00RRGGBB.
    static std::uint32_t framePixel(int x, int y)
    {
        const auto f = frames();
        if (f.empty()) return 0xDEADBEEF;
        const auto& image = f.back().image;
        return image
            .pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(x)];
    }
};

// A display test with its stage open and the back buffer at hand, cleared
// to 0.
class BackBufferTest : public DisplayTest {
protected:
    vx_pixelmap* back = nullptr;

    void SetUp() override
    {
        DisplayTest::SetUp();
        ASSERT_EQ(openStage(), 0);
        back = krHostBackBuffer();
        ASSERT_NE(back, nullptr);
        VxPixelmapFill(back, 0);
    }

    // Pixel (x, y) of the back buffer counted from its top-left corner.
    vx_uint32 at(int x, int y) const { return VxPixelmapPixelQuery(back, x - back->origin_x, y - back->origin_y); }
};

// Installs the forums and gives the 3D forum's camera a lens of 90 degrees
// with its far plane at 101 and the aspect given; the 3D forum, or null
// (and a test failure) where it or its camera is missing.
inline Kr3dForum* Install3dForum(float aspect)
{
    kr3dInstallForums();
    auto* forum = dynamic_cast<Kr3dForum*>(krRTGetForum(0));
    if (forum == nullptr || forum->camera == nullptr) {
        ADD_FAILURE() << "no 3D forum with a camera";
        return nullptr;
    }
    auto* lens = static_cast<vx_camera*>(forum->camera->type_data);
    lens->field_of_view = 16384;  // 90 degrees
    lens->yon_z = 101.0f;
    lens->aspect = aspect;
    return forum;
}

// Deletes the forums and forgets what installing them registered (the
// forum creators, the 3D viewport setter, the media types); 3D rendering
// is off again.
inline void Remove3dForums()
{
    krRTDeleteForums();
    kr3dRenderMode = 0;
    for (KrRTForumEntry& entry : krRTForumTable)
        entry.creator = nullptr;
    krRT3dForumViewport = nullptr;
    krMediaTypeCreators[0] = krMediaTypeCreators[1] = nullptr;
}

}  // namespace krtest
