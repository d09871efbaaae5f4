// The screen devices (ScreenDevice.cpp), each module loaded by name from
// beside the test program: the headless screen's modes and pixel formats
// and what it presents, and the window devices presenting into a given
// window or one of their own.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/VxEngine.h"
#include "engine/device/VxDevice.h"
#include "engine/pixelmap/VxFont.h"
#include "engine/pixelmap/VxPixelmap.h"
#include "engine/tests/VxTestCaseName.h"
#include "engine/tests/VxTestSupport.h"
#include "engine/token/VxSysConfig.h"
#include "platform/Window.h"
#include "platform/backend/HeadlessBackend.h"

namespace {

// The colour, as 0x00RRGGBB, that each drawn pixel value must show as.
using Shown = std::map<vx_uint32, vx_uint32>;

// Known pixels of the two direct colour screens. Each channel is widened
// to eight bits by repeating its top bits below it, so that a full
// channel stays full.
const Shown kRgb565 = {
    {0x0000, 0x000000}, {0xF800, 0xFF0000}, {0x07E0, 0x00FF00},
    {0x001F, 0x0000FF}, {0x8410, 0x848284},  // the middle of each channel: 16, 32 and 16
    {0xFFFF, 0xFFFFFF},
};
const Shown kRgb555 = {
    {0x0000, 0x000000}, {0x7C00, 0xFF0000}, {0x03E0, 0x00FF00},
    {0x001F, 0x0000FF}, {0x4210, 0x848484},  // 16 of 31 in each channel
    {0x7FFF, 0xFFFFFF},
};

// The screen device modules, loaded by name from beside the test program
// through the engine's device start.
class ScreenDevice : public ::testing::Test {
protected:
    DiagRecorder rec;
    vx_pixelmap* screen = nullptr;
    bool ownPixelmaps = false;

    void SetUp() override
    {
        ASSERT_EQ(VxFwBegin(), VX_OK);
        if (!VxPixelmapRoot()) ownPixelmaps = VxPixelmapBegin() == VX_OK;
        VxSystemConfigSetString(VX_TOKEN_VXENGINE_DRIVERS_STR, "");
        VxSystemConfigSetString(VX_TOKEN_VXENGINE_DEVICES_STR, "");
        platform::headless::ClearFrames();
    }
    void TearDown() override
    {
        VxDevEnd();
        if (ownPixelmaps) VxPixelmapEnd();
        VxFwEnd();
        platform::headless::ClearFrames();
    }

    // The last presented frame shows each pixel of the back buffer as the
    // known colour of its value.
    static void ExpectFrameShows(vx_pixelmap* back, const Shown& shown)
    {
        const auto frames = platform::headless::Frames();
        ASSERT_FALSE(frames.empty());
        const auto& f = frames.back().image;
        ASSERT_EQ(f.width, back->width);
        ASSERT_EQ(f.height, back->height);
        int wrong = 0;
        for (int y = 0; y < f.height; ++y)
            for (int x = 0; x < f.width; ++x) {
                const vx_uint32 drawn = VxPixelmapPixelQuery(back, x - back->origin_x, y - back->origin_y);
                const auto known = shown.find(drawn);
                ASSERT_NE(known, shown.end()) << "no known colour for " << std::hex << drawn;
                const vx_uint32 want = known->second;
                if (f.pixels[static_cast<std::size_t>(y) * f.width + x] != want && wrong++ < 5)
                    ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex
                                  << f.pixels[static_cast<std::size_t>(y) * f.width + x] << ", drawn " << want;
            }
        EXPECT_EQ(wrong, 0);
    }

    // Opens a screen with setup, draws each known value in a pixel of its
    // own along the top row and presents it: each shows its known colour.
    void ExpectKnownPixelsShown(const char* setup, const Shown& known)
    {
        ASSERT_EQ(VxDevBegin(&screen, setup), VX_OK);
        vx_pixelmap* back = VxPixelmapMatch(screen, VX_PMMATCH_OFFSCREEN);
        ASSERT_NE(back, nullptr);
        ASSERT_GE(back->width, static_cast<int>(known.size()));
        int x = 0;
        for (const auto& [drawn, colour] : known)
            ASSERT_EQ(VxPixelmapPixelSet(back, x++, 0, drawn), VX_OK);
        ASSERT_EQ(VxPixelmapDoubleBuffer(screen, back), VX_OK);
        ExpectFrameShows(back, known);
        const auto frames = platform::headless::Frames();
        ASSERT_FALSE(frames.empty());
        x = 0;
        for (const auto& [drawn, colour] : known)
            EXPECT_EQ(frames.back().image.pixels[x++], colour) << "drawn " << std::hex << drawn;
    }
};

struct ModeCase {
    const char* setup;
    vx_error result;
    int width, height;
    vx_uint8 type;
};
class ScreenDeviceModes : public ScreenDevice, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ScreenDeviceModes, OpensTheRequestedScreen)
{
    const ModeCase& c = GetParam();
    ASSERT_EQ(VxDevBegin(&screen, c.setup), c.result);
    if (c.result != VX_OK) return;
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(VxDevLastBeginQuery(), screen);
    EXPECT_EQ(screen->width, c.width);
    EXPECT_EQ(screen->height, c.height);
    EXPECT_EQ(screen->type, c.type);
    EXPECT_NE(screen->dispatch->device(screen), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Setups, ScreenDeviceModes,
                         ::testing::Values(ModeCase{"headless,w=640,h=480", VX_OK, 640, 480, VX_PMT_RGB_565},
                                           ModeCase{"headless", VX_OK, 640, 480, VX_PMT_RGB_565},
                                           ModeCase{" HEADLESS , w=320, h=200, b=8", VX_OK, 320, 200, VX_PMT_INDEX_8},
                                           ModeCase{"headless,w=32,h=16,b=15", VX_OK, 32, 16, VX_PMT_RGB_555},
                                           ModeCase{"headless,w=32,h=16,indexed", VX_OK, 32, 16, VX_PMT_INDEX_8},
                                           ModeCase{"headless,w=0,h=16", VX_ERROR_FAILED, 0, 0, 0},
                                           ModeCase{"headless,w=5000", VX_ERROR_FAILED, 0, 0, 0},
                                           ModeCase{"headless,b=24", VX_ERROR_FAILED, 0, 0, 0},
                                           ModeCase{"headless,b=16,indexed", VX_ERROR_FAILED, 0, 0, 0}),
                         [](const ::testing::TestParamInfo<ModeCase>& info) { return CaseName(info.param.setup); });

TEST_F(ScreenDevice, DoubleBufferPresentsTheBackBufferInAHiddenWindow)
{
    ASSERT_EQ(VxDevBegin(&screen, "headless,w=48,h=24"), VX_OK);
    vx_pixelmap* back = VxPixelmapMatch(screen, VX_PMMATCH_OFFSCREEN);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->type, VX_PMT_RGB_565);
    EXPECT_EQ(back->width, 48);
    vx_pixelmap* depth = VxPixelmapMatch(back, VX_PMMATCH_DEPTH_16);
    ASSERT_NE(depth, nullptr);
    EXPECT_EQ(depth->type, VX_PMT_DEPTH_16);
    EXPECT_EQ(depth->row_bytes, 96);
    EXPECT_EQ(VxPixelmapFill(depth, 0xFFFF), VX_OK);

    // Drawn about the centre, as the game does.
    back->origin_x = 24;
    back->origin_y = 12;
    ASSERT_EQ(VxPixelmapFill(back, 0x001F), VX_OK);
    ASSERT_EQ(VxPixelmapRectangleFill(back, -24, -12, 10, 6, 0xF800), VX_OK);
    ASSERT_EQ(VxPixelmapLine(back, -24, 11, 23, -12, 0x07E0), VX_OK);
    ASSERT_EQ(VxPixelmapText(back, 0, 0, 0xFFFF, nullptr, "Hi"), VX_OK);
    ASSERT_EQ(VxPixelmapRectangle(back, 10, 2, 6, 4, 0), VX_OK);
    EXPECT_EQ(VxPixelmapPixelQuery(back, -24, -12), 0xF800u);
    EXPECT_EQ(VxPixelmapPixelQuery(back, 23, -12), 0x07E0u);
    EXPECT_EQ(VxPixelmapPixelQuery(back, 10, 2), 0u);

    ASSERT_EQ(VxPixelmapDoubleBuffer(screen, back), VX_OK);
    const auto frames = platform::headless::Frames();
    ASSERT_EQ(frames.size(), 1u);
    ExpectFrameShows(back, kRgb565);
    const auto& f = frames.back().image;
    EXPECT_EQ(f.pixels[0], 0xFF0000u);
    EXPECT_EQ(f.pixels[47], 0x00FF00u);
    EXPECT_EQ(f.pixels[47 * 1 + 23 * 48 - 47], 0x00FF00u);  // (0, 23): the other end of the line
    EXPECT_EQ(f.pixels[23 * 48 + 47], 0x0000FFu);

    // The frame went to a window of the device's own, never shown.
    vx_value hwnd{};
    ASSERT_EQ(screen->dispatch->query(screen, &hwnd, VX_TOKEN_WINDOW_HANDLE_H), VX_OK);
    auto* window = static_cast<win32::HWND>(hwnd.p);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(win32::FindWindowA("VxHeadlessScreen", nullptr), window);
    EXPECT_FALSE(win32::IsWindowVisible(window));
    EXPECT_EQ(frames.back().native, platform::NativeWindowOf(window));

    // Only the dirty rectangle changes on the next present. Its position
    // holds for both pixelmaps, so both are put back on the same origin.
    back->origin_x = back->origin_y = 0;
    ASSERT_EQ(VxPixelmapFill(back, 0xFFFF), VX_OK);
    ASSERT_EQ(VxPixelmapDirtyRectangleDoubleBuffer(screen, back, 0, 20, 4, 4), VX_OK);
    const auto after = platform::headless::Frames();
    ASSERT_EQ(after.size(), 2u);
    const auto& g = after.back().image;
    EXPECT_EQ(g.pixels[23 * 48 + 0], 0xFFFFFFu);
    EXPECT_EQ(g.pixels[20 * 48 + 3], 0xFFFFFFu);
    EXPECT_EQ(g.pixels[19 * 48 + 0], 0x0000FFu);
    EXPECT_EQ(g.pixels[20 * 48 + 4], 0x0000FFu);
    EXPECT_EQ(g.pixels[0], 0xFF0000u);

    EXPECT_EQ(VxDevEnd(), VX_OK);
    screen = nullptr;
    // The device's window went with it. (Asked of the window itself: other
    // test programs running beside this one may own windows of the class.)
    EXPECT_FALSE(win32::IsWindow(window));
    EXPECT_EQ(VxPixelmapFree(depth), VX_OK);
    EXPECT_EQ(VxPixelmapFree(back), VX_OK);
}

TEST_F(ScreenDevice, IndexedScreenShowsThePalette)
{
    ASSERT_EQ(VxDevBegin(&screen, "headless,w=16,h=8,b=8"), VX_OK);
    vx_pixelmap* back = VxPixelmapMatch(screen, VX_PMMATCH_OFFSCREEN);
    ASSERT_NE(back, nullptr);
    // A palette pixelmap: one colour per row.
    vx_pixelmap* palette = VxPixelmapAllocate(VX_PMT_RGBX_888, 1, 3, nullptr, 0);
    const std::vector<vx_uint32> colours = {0x000000, 0x123456, 0xABCDEF};
    for (int i = 0; i < 3; ++i)
        VxPixelmapPixelSet(palette, 0, i, colours[i]);
    ASSERT_EQ(VxPixelmapPaletteSet(screen, palette), VX_OK);
    ASSERT_EQ(VxPixelmapPaletteEntrySet(screen, 3, 0xFF00FF), VX_OK);

    VxPixelmapFill(back, 1);
    VxPixelmapRectangleFill(back, 4, 2, 8, 4, 2);
    VxPixelmapPixelSet(back, 15, 7, 3);
    ASSERT_EQ(VxPixelmapDoubleBuffer(screen, back), VX_OK);
    ExpectFrameShows(back, Shown{{1, 0x123456}, {2, 0xABCDEF}, {3, 0xFF00FF}});
    const auto frames = platform::headless::Frames();
    ASSERT_FALSE(frames.empty());
    const auto& f = frames.back().image;
    EXPECT_EQ(f.pixels[0], 0x123456u);
    EXPECT_EQ(f.pixels[2 * 16 + 4], 0xABCDEFu);
    EXPECT_EQ(f.pixels[7 * 16 + 15], 0xFF00FFu);
}

TEST_F(ScreenDevice, FifteenBitScreenWidensItsChannels) { ExpectKnownPixelsShown("headless,w=8,h=2,b=15", kRgb555); }

TEST_F(ScreenDevice, SixteenBitScreenWidensItsChannels) { ExpectKnownPixelsShown("headless,w=8,h=2", kRgb565); }

TEST_F(ScreenDevice, MemoryBackBuffersCopyIntoTheScreen)
{
    ASSERT_EQ(VxDevBegin(&screen, "headless,w=8,h=4"), VX_OK);
    // A memory pixelmap as back buffer: the screen reads it itself.
    vx_pixelmap* mem = VxPixelmapAllocate(VX_PMT_RGB_565, 8, 4, nullptr, VX_PMAF_BOTTOM_UP);
    VxPixelmapFill(mem, 0xF800);
    mem->copy_function = VX_PMCF_SOURCE_KEYED;
    VxPixelmapPixelSet(mem, 2, 1, 0);
    ASSERT_EQ(VxPixelmapFill(screen, 0x07E0), VX_OK);
    ASSERT_EQ(VxPixelmapCopy(screen, mem), VX_OK);
    EXPECT_EQ(VxPixelmapPixelQuery(screen, 0, 0), 0xF800u);
    EXPECT_EQ(VxPixelmapPixelQuery(screen, 2, 1), 0x07E0u);  // keyed: left alone
    mem->copy_function = 0;
    ASSERT_EQ(VxPixelmapDoubleBuffer(screen, mem), VX_OK);
    ExpectFrameShows(mem, kRgb565);
    // And back out of the screen into memory.
    vx_pixelmap* copy = VxPixelmapAllocate(VX_PMT_RGB_565, 8, 4, nullptr, 0);
    ASSERT_EQ(VxPixelmapCopy(copy, screen), VX_OK);
    EXPECT_EQ(VxPixelmapPixelQuery(copy, 2, 1), 0u);

    // Other sizes and other pixel types are refused, and nothing is shown.
    platform::headless::ClearFrames();
    vx_pixelmap* small = VxPixelmapAllocate(VX_PMT_RGB_565, 4, 4, nullptr, 0);
    EXPECT_EQ(VxPixelmapDoubleBuffer(screen, small), VX_ERROR_FAILED);
    vx_pixelmap* indexed = VxPixelmapAllocate(VX_PMT_INDEX_8, 8, 4, nullptr, 0);
    EXPECT_EQ(VxPixelmapDoubleBuffer(screen, indexed), VX_ERROR_INCOMPATIBLE);
    EXPECT_TRUE(platform::headless::Frames().empty());
}

TEST_F(ScreenDevice, DeviceIsFoundByNameAndAnswersItsProperties)
{
    vx_object* device = nullptr;
    ASSERT_EQ(VxDevAdd(&device, "headless", nullptr), VX_OK);
    ASSERT_NE(device, nullptr);
    EXPECT_STREQ(device->dispatch->identifier(device), "headless");
    EXPECT_EQ(device->dispatch->type(device), VX_TOKEN_DEVICE);
    vx_object* found = nullptr;
    ASSERT_EQ(VxDevFind(&found, "HEAD*"), VX_OK);
    EXPECT_EQ(found, device);
    vx_object* facility = nullptr;
    vx_token_value want[] = {{VX_TOKEN_WIDTH_I32, {}}, {0, {}}};
    want[0].v.i32 = 800;
    ASSERT_EQ(VxDevContainedFind(&facility, VX_TOKEN_OUTPUT_FACILITY, "*", want), VX_OK);
    EXPECT_EQ(facility->dispatch->type(facility), VX_TOKEN_OUTPUT_FACILITY);
    want[0].v.i32 = 9000;
    EXPECT_EQ(VxDevContainedFind(&facility, VX_TOKEN_OUTPUT_FACILITY, "*", want), VX_ERROR_FAILED);
    // A second begin of the module while its device lives is refused.
    vx_object* second = nullptr;
    EXPECT_EQ(VxDevAdd(&second, "headless", nullptr), VX_ERROR_FAILED);
}

// The window devices share the headless one's code; the frame goes to the
// window the setup names, windowed or full screen, and their identifier is
// their module name.
win32::LRESULT PlainWindowProc(win32::HWND h, win32::UINT m, win32::WPARAM w, win32::LPARAM l)
{
    return win32::DefWindowProcA(h, m, w, l);
}

struct WindowDeviceCase {
    const char* module;
    bool fullScreen;
};
class ScreenDeviceWindows : public ScreenDevice, public ::testing::WithParamInterface<WindowDeviceCase> {};

TEST_P(ScreenDeviceWindows, PresentIntoTheGivenWindow)
{
    const WindowDeviceCase& c = GetParam();
    win32::WNDCLASSA wc{};
    wc.lpfnWndProc = PlainWindowProc;
    wc.hInstance = platform::ProgramInstance();
    wc.lpszClassName = "WindowDeviceTest";
    win32::RegisterClassA(&wc);
    win32::HWND game = win32::CreateWindowExA(0, "WindowDeviceTest", "game", win32::WS_POPUP, 0, 0, 40, 30, nullptr,
                                              nullptr, platform::ProgramInstance(), nullptr);
    ASSERT_NE(game, nullptr);

    vx_object* device = nullptr;
    ASSERT_EQ(VxDevAdd(&device, c.module, nullptr), VX_OK);
    EXPECT_STREQ(device->dispatch->identifier(device), c.module);
    // No size given: the window's client area, or the desktop full screen.
    ASSERT_EQ(VxDevBeginVar(&screen, c.module, VX_TOKEN_WINDOW_HANDLE_H, game, VX_TOKEN_WINDOW_FULLSCREEN_B,
                            c.fullScreen ? 1 : 0, VX_TOKEN_WIDTH_I32, 0, VX_TOKEN_HEIGHT_I32, 0,
                            VX_TOKEN_PIXEL_BITS_I32, 8, 0),
              VX_OK);
    EXPECT_EQ(screen->type, VX_PMT_INDEX_8);
    if (c.fullScreen) {
        EXPECT_EQ(screen->width, win32::GetSystemMetrics(win32::SM_CXSCREEN));
        EXPECT_EQ(screen->height, win32::GetSystemMetrics(win32::SM_CYSCREEN));
    } else {
        EXPECT_EQ(screen->width, 40);
        EXPECT_EQ(screen->height, 30);
    }
    EXPECT_EQ(platform::IsFullScreen(game), c.fullScreen);

    // 8-bit frames show through the palette.
    const vx_uint32 red = 0xFF0000;
    ASSERT_EQ(VxPixelmapPaletteEntrySet(screen, 7, red), VX_OK);
    vx_pixelmap* back = VxPixelmapMatch(screen, VX_PMMATCH_OFFSCREEN);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(VxPixelmapFill(back, 7), VX_OK);
    ASSERT_EQ(VxPixelmapDoubleBuffer(screen, back), VX_OK);
    const auto frames = platform::headless::Frames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].native, platform::NativeWindowOf(game));
    EXPECT_EQ(frames[0].image.pixels[0], red);

    // Only 8-, 15- and 16-bit modes are offered.
    vx_pixelmap* deep = nullptr;
    EXPECT_NE(VxDevBeginVar(&deep, c.module, VX_TOKEN_WINDOW_HANDLE_H, game, VX_TOKEN_PIXEL_BITS_I32, 24, 0), VX_OK);

    // Ending the screen leaves the window, out of full screen.
    EXPECT_EQ(VxPixelmapFree(back), VX_OK);
    EXPECT_EQ(VxDevEnd(), VX_OK);
    screen = nullptr;
    EXPECT_TRUE(win32::IsWindow(game));
    EXPECT_FALSE(platform::IsFullScreen(game));
    win32::DestroyWindow(game);
    win32::UnregisterClassA("WindowDeviceTest", platform::ProgramInstance());
}

INSTANTIATE_TEST_SUITE_P(Modules, ScreenDeviceWindows,
                         ::testing::Values(WindowDeviceCase{"3dfx_win", false}, WindowDeviceCase{"3dfx_win", true},
                                           WindowDeviceCase{"DDRAW", false}),
                         [](const ::testing::TestParamInfo<WindowDeviceCase>& info) {
                             return CaseName(info.param.module) + (info.param.fullScreen ? "FullScreen" : "Windowed");
                         });

TEST_F(ScreenDevice, WindowDeviceWithoutAWindowShowsItsOwn)
{
    ASSERT_EQ(VxDevBegin(&screen, "3dfx_win,w=32,h=16,b=16"), VX_OK);
    vx_value hwnd{};
    ASSERT_EQ(screen->dispatch->query(screen, &hwnd, VX_TOKEN_WINDOW_HANDLE_H), VX_OK);
    auto* window = static_cast<win32::HWND>(hwnd.p);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(win32::IsWindowVisible(window));
    win32::RECT r{};
    win32::GetClientRect(window, &r);
    EXPECT_EQ(r.right, 32);
    EXPECT_EQ(r.bottom, 16);
    EXPECT_EQ(VxDevEnd(), VX_OK);
    screen = nullptr;
    EXPECT_FALSE(win32::IsWindow(window));
}

}  // namespace
