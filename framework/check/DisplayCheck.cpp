// Opens the game's display as the title does, on the platform's real
// back-end, through the display device the start-up record names
// ("3dfx_win" unless given), and presents a moving test picture with the
// crosshair for a number of frames. Exits 0 when the frames went to a
// shown SDL window, 1 when something failed, 77 when there is no display.
//
//   qel_display_check [device] [WINDOWED|FULLSCREEN] [frames] [bits]
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/pixelmap/VxPixelmap.h"
#include "framework/check/CheckDisplay.h"

namespace {

// Colour bars that move one step a frame.
void drawPicture(vx_pixelmap* back, int frame)
{
    const int w = back->width, h = back->height;
    const bool indexed = back->type == VX_PMT_INDEX_8;
    const vx_uint32 bars16[] = {0xF800, 0x07E0, 0x001F, 0xFFE0, 0xF81F, 0x07FF, 0xFFFF, 0x0000};
    for (int i = 0; i < 8; ++i) {
        const vx_uint32 colour = indexed ? static_cast<vx_uint32>(i * 32 + 16) : bars16[i];
        const int x0 = (i * w / 8 + frame) % w;
        VxPixelmapRectangleFill(back, x0 - back->origin_x, -back->origin_y, w / 8, h, colour);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const char* device = argc > 1 ? argv[1] : "3dfx_win";
    const char* mode = argc > 2 ? argv[2] : "WINDOWED";
    const int frameCount = argc > 3 ? std::atoi(argv[3]) : 60;
    const int bits = argc > 4 ? std::atoi(argv[4]) : 16;

    if (check::Headless()) return 77;

    check::CheckDisplay display("Velmorrow display check", device, mode, bits);
    KrTitleEnv& title = display.title;
    KrWindowStage* stage = display.stage;
    int status = display.ok ? 0 : 1;
    vx_pixelmap* screen = krHostScreen();
    vx_pixelmap* back = krHostBackBuffer();
    if (!screen || !back) status = 1;
    if (status == 0) {
        std::printf("window %p (native %p), visible %d, full screen %d; screen %dx%d, pixel type %d\n",
                    static_cast<void*>(stage->window), platform::NativeWindowOf(stage->window),
                    win32::IsWindowVisible(stage->window), platform::IsFullScreen(stage->window), screen->width,
                    screen->height, screen->type);
        if (!platform::NativeWindowOf(stage->window) || !win32::IsWindowVisible(stage->window)) status = 1;
    }
    int presented = 0;
    for (int frame = 0; status == 0 && frame < frameCount; ++frame) {
        win32::MSG msg;
        while (win32::PeekMessageA(&msg, nullptr, 0, 0, win32::PM_REMOVE))
            win32::DispatchMessageA(&msg);
        title.pause = 0;  // a check runs whether or not the window has the focus
        back = krHostBackBuffer();
        drawPicture(back, frame);
        title.scheduler->runPhase(krTheEndFramePhase);
        ++presented;
        win32::Sleep(16);
    }
    std::printf("%d frames presented\n", presented);

    std::printf(status == 0 ? "display check passed\n" : "display check FAILED\n");
    return status;
}
