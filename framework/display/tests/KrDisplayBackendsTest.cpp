/*
 * Checks the display back-ends: the configuration-to-mode table, DIB row padding, and, through the
 * Backend fixture, stages opened on device types 1 to 3. The fixture opens a KrWindowStage, loads
 * a palette where index 20 is red and index 100 is green, draws a known frame into the back
 * buffer, paints, and reads the headless frame back. Failures are injected into the fake
 * DirectDraw layer with platform::ddraw::FailNext to drive the fallbacks: flip chain to primary
 * only to no surface, pending palettes, lost-surface restores, and bounded retries. TearDown
 * checks that every DirectDraw object the stage made was released.
 */
#include "framework/display/KrDisplayBackends.h"

#include <gtest/gtest.h>

#include "framework/display/KrColorTable.h"
#include "framework/display/tests/KrDisplayTestSupport.h"
#include "platform/DDraw.h"

TEST(KrDisplayBackends, ModeByConfiguration)
{
    // Configurations 0 to 4 give 320 x 240 x 8. Each group of three from 5 to 16 gives one
    // resolution at 8, 16 and 24 bits. 17 gives 1600 x 1200 x 8, and 18 or -1 fall back to 320 x
    // 240 x 8.
    const struct {
        int configuration, width, height, bits;
    } cases[] = {
        {0, 320, 240, 8},    {3, 320, 240, 8},    {4, 320, 240, 8},    {5, 640, 480, 8},     {6, 640, 480, 16},
        {7, 640, 480, 24},   {8, 800, 600, 8},    {9, 800, 600, 16},   {10, 800, 600, 24},   {11, 1024, 768, 8},
        {12, 1024, 768, 16}, {13, 1024, 768, 24}, {14, 1280, 1024, 8}, {15, 1280, 1024, 16}, {16, 1280, 1024, 24},
        {17, 1600, 1200, 8}, {18, 320, 240, 8},   {-1, 320, 240, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.configuration);
        KrBackendMode mode = krBackendModeByConfiguration(c.configuration);
        EXPECT_EQ(mode.width, c.width);
        EXPECT_EQ(mode.height, c.height);
        EXPECT_EQ(mode.bits, c.bits);
    }
}

TEST(KrDisplayBackends, DibRowsArePaddedToWholeWords)
{
    // Rows are rounded up to a multiple of 4 bytes, so width 5 gives 8, 318 gives 320 and 321
    // gives 324. Zero or negative widths give 0, and the image size is row bytes times height.
    const struct {
        int width;
        std::uint32_t row;
    } cases[] = {{1, 4}, {4, 4}, {5, 8}, {318, 320}, {320, 320}, {321, 324}, {0, 0}, {-5, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(krDibRowBytes(c.width), c.row);
        EXPECT_EQ(krDibImageSize(c.width, 240), c.row * 240);
    }
    EXPECT_EQ(krDibImageSize(318, 0), 0u);
}

namespace {

using krtest::DisplayTest;
using platform::ddraw::Call;

// These are the 24-bit frame values that palette entries 20 {200, 0, 0} and 100 {0, 150, 0} should
// produce: 0xC8 is 200 and 0x96 is 150.
constexpr std::uint32_t kRed = 0xC80000;
constexpr std::uint32_t kGreen = 0x009600;

// A stage on one of the back-ends, without a start-up display record (so
// the back-end's own sizes apply).
class Backend : public DisplayTest {
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        krHostSetDisplayRecord(nullptr);
        platform::ddraw::Reset();
    }
    void TearDown() override
    {
        // The stage is closed first so that its surfaces and palette are released before the fake
        // is reset and the error hook removed. The final LiveObjects check then catches any object
        // the close left behind.
        closeStage();
        platform::ddraw::Reset();
        krSetDirectDrawErrorHook(nullptr);
        DisplayTest::TearDown();
        EXPECT_EQ(platform::ddraw::LiveObjects(), 0);
    }

    // The fixture owns the stage, and closeStage ends it. The return value is open's, with 0
    // meaning the stage opened.
    int openOn(int type, int configuration = 1)
    {
        stage = new KrWindowStage;
        stage->deviceType = type;
        stage->configuration = configuration;
        return stage->open();
    }

    // The pointer goes into the surface's own rectangle: [0] and [1] are the origin, [2] the width
    // and [3] the height. Writing through it, as the padding test does, changes the size the next
    // createBuffers uses.
    std::int32_t* screenRect()
    {
        std::int32_t* r = nullptr;
        stage->surface.getScreenRect(&r);
        return r;
    }

    vx_pixelmap* back()
    {
        vx_pixelmap* pm = nullptr;
        stage->surface.getBackBuffer(&pm);
        return pm;
    }

    // The device data is only the matching record type when the stage was opened on that kind of
    // back-end.
    KrDirectDrawRecord* dd() { return static_cast<KrDirectDrawRecord*>(stage->surface.getDeviceData()); }
    KrDibRecord* dib() { return static_cast<KrDibRecord*>(stage->surface.getDeviceData()); }

    // Index 20 red, 100 green, the rest black.
    void setTestPalette()
    {
        KrColorData colours[256] = {};
        colours[20] = {200, 0, 0, 0};
        colours[100] = {0, 150, 0, 0};
        KrColorTable table(colours, 256, 0, 256);
        ASSERT_EQ(stage->setColors(&table), 0);
    }

    // Fills the back buffer with 20 and draws a few pixels of 100, in
    // screen coordinates (0, 0 top left).
    void drawTestFrame()
    {
        vx_pixelmap* pm = back();
        ASSERT_NE(pm, nullptr);
        // The whole buffer becomes index 20 (red). Green pixels then go at (10, 5) as a 4 x 3
        // block, at the bottom-left corner and at the top-right corner.
        VxPixelmapFill(pm, 20);
        fill(10, 5, 4, 3, 100);
        fill(0, pm->height - 1, 1, 1, 100);
        fill(pm->width - 1, 0, 1, 1, 100);
    }
    void fill(int x, int y, int w, int h, vx_uint32 colour)
    {
        vx_pixelmap* pm = back();
        // The back buffer's origin may not be its top-left corner, so screen coordinates are
        // shifted by the origin before filling.
        VxPixelmapRectangleFill(pm, static_cast<vx_int16>(x - pm->origin_x), static_cast<vx_int16>(y - pm->origin_y),
                                static_cast<vx_int16>(w), static_cast<vx_int16>(h), colour);
    }

    void expectTestFrame(int width, int height)
    {
        // The 4 x 3 block at (10, 5) covers x 10 to 13 and y 5 to 7. So (13, 7) is green while
        // (14, 7) and (13, 8) are red, and the bottom-right corner stays red.
        ASSERT_FALSE(frames().empty());
        EXPECT_EQ(framePixel(0, 0), kRed);
        EXPECT_EQ(framePixel(10, 5), kGreen);
        EXPECT_EQ(framePixel(13, 7), kGreen);
        EXPECT_EQ(framePixel(14, 7), kRed);
        EXPECT_EQ(framePixel(13, 8), kRed);
        EXPECT_EQ(framePixel(0, height - 1), kGreen);
        EXPECT_EQ(framePixel(width - 1, 0), kGreen);
        EXPECT_EQ(framePixel(width - 1, height - 1), kRed);
    }

    // Draws, paints and checks one frame.
    void showsTestFrame()
    {
        drawTestFrame();
        // Frames are cleared before the paint so that framePixel reads only the frame this paint
        // produced.
        platform::headless::ClearFrames();
        paint();
        expectTestFrame(screenRect()[2], screenRect()[3]);
    }
};

TEST_F(Backend, ConfigurationThreeGivesThreeTwentyByTwoFortyInEveryBackend)
{
    // Every back-end must give the same 320 x 240 screen and back buffer for configuration 3,
    // closing the stage between types.
    for (int type : {1, 2, 3}) {
        SCOPED_TRACE(type);
        ASSERT_EQ(openOn(type, 3), 0);
        const std::int32_t* r = screenRect();
        EXPECT_EQ(r[0], 0);
        EXPECT_EQ(r[1], 0);
        EXPECT_EQ(r[2], 320);
        EXPECT_EQ(r[3], 240);
        EXPECT_EQ(back()->width, 320);
        EXPECT_EQ(back()->height, 240);
        closeStage();
    }
}

TEST_F(Backend, FullScreenTakesSizeAndBitsByConfiguration)
{
    ASSERT_EQ(openOn(KrDisplaySurface::DeviceDirectDrawFullScreen, 6), 0);
    const platform::ddraw::DisplayMode mode = platform::ddraw::CurrentDisplayMode();
    EXPECT_TRUE(mode.exclusive);
    EXPECT_TRUE(mode.set);
    EXPECT_EQ(mode.width, 640);
    EXPECT_EQ(mode.height, 480);
    EXPECT_EQ(mode.bits, 16);
    EXPECT_TRUE(platform::IsFullScreen(stage->window));
    // By the mode table, configuration 6 means 640 x 480 at 16 bits, taken exclusively, with a
    // flip chain of one back buffer.
    EXPECT_EQ(dd()->kind, KrDirectDrawRecord::OneBackBuffer);
    closeStage();
    // Unloading gives the desktop its mode back.
    EXPECT_FALSE(platform::ddraw::CurrentDisplayMode().set);
}

TEST_F(Backend, EachBackendShowsTheFrameThroughItsPalette)
{
    for (int type : {1, 2, 3}) {
        SCOPED_TRACE(type);
        ASSERT_EQ(openOn(type), 0);
        setTestPalette();
        showsTestFrame();
        // A second frame with other pixels replaces the first.
        fill(10, 5, 4, 3, 20);
        paint();
        EXPECT_EQ(framePixel(10, 5), kRed);
        closeStage();
    }
}

TEST_F(Backend, DibRowsArePaddedAndTheFrameIsNotSheared)
{
    ASSERT_EQ(openOn(KrDisplaySurface::DeviceDibSection), 0);
    setTestPalette();
    // Setting the width to 318 and rebuilding the buffers makes each row 320 bytes. The header's
    // image size uses the padded row, and the negative row_bytes steps from the bottom-up DIB's
    // top row toward lower addresses.
    screenRect()[2] = 318;
    ASSERT_EQ(stage->surface.createBuffers(), 0);
    ASSERT_NE(dib()->info, nullptr);
    EXPECT_EQ(dib()->info->header.biSize, 40u);
    EXPECT_EQ(dib()->info->header.biWidth, 318);
    EXPECT_EQ(dib()->info->header.biHeight, 240);
    EXPECT_EQ(dib()->info->header.biBitCount, 8);
    EXPECT_EQ(dib()->info->header.biSizeImage, 320u * 240u);
    EXPECT_EQ(dib()->info->indices[255], 255);
    EXPECT_EQ(back()->row_bytes, -320);
    drawTestFrame();
    // A one-pixel column at x 317 must stay at x 317 on every row. If the two padding bytes per
    // row were ignored, the column would drift sideways down the frame.
    fill(317, 0, 1, 240, 100);
    paint();
    for (int y : {0, 1, 120, 239}) {
        EXPECT_EQ(framePixel(317, y), kGreen) << y;
        EXPECT_EQ(framePixel(316, y), kRed) << y;
    }
    EXPECT_EQ(framePixel(10, 5), kGreen);
}

TEST_F(Backend, DibWithoutCreateDibSectionBuildsNoBuffers)
{
    ASSERT_EQ(openOn(KrDisplaySurface::DeviceDibSection), 0);
    ASSERT_NE(dib()->createDibSection, nullptr);
    // Without the CreateDIBSection entry, createBuffers has nothing to build with and returns 1.
    dib()->createDibSection = nullptr;
    EXPECT_EQ(stage->surface.createBuffers(), 1);
}

TEST_F(Backend, DibPaletteKeepsTheStaticColoursAndAnswersPaletteMessages)
{
    ASSERT_EQ(openOn(KrDisplaySurface::DeviceDibSection), 0);
    // WM_QUERYNEWPALETTE returns 0 while no palette exists and 1 once setColors has made one.
    KrEventRecord query{stage->window, win32::WM_QUERYNEWPALETTE, 0, 0};
    EXPECT_EQ(stage->surface.handleMessage(&query), 0);  // no palette yet
    KrColorData colours[256];
    for (int i = 0; i < 256; ++i)
        colours[i] = {static_cast<std::uint8_t>(i), 1, 2, 0};
    KrColorTable table(colours, 256, 0, 256);
    ASSERT_EQ(stage->setColors(&table), 0);
    win32::PALETTEENTRY entries[256];
    ASSERT_EQ(win32::GetPaletteEntries(dib()->palette, 0, 256, entries), 256u);
    // Entries below 10 and above 245 stay black with no flags, which keeps the system's static
    // colours. Entries 10 to 245 take the table's colours marked PC_NOCOLLAPSE.
    for (int i : {0, 9, 246, 255}) {
        EXPECT_EQ(entries[i].peRed, 0) << i;
        EXPECT_EQ(entries[i].peFlags, 0) << i;
    }
    for (int i : {10, 128, 245}) {
        EXPECT_EQ(entries[i].peRed, i) << i;
        EXPECT_EQ(entries[i].peFlags, win32::PC_NOCOLLAPSE) << i;
    }
    EXPECT_EQ(stage->surface.handleMessage(&query), 1);
    KrColorTable read;
    ASSERT_EQ(stage->surface.getPalette(&read), 0);
    ASSERT_EQ(read.getEntryCount(), 256);
    EXPECT_EQ(read.getData()[77].red, 77);
}

TEST_F(Backend, DirectDrawWindowIsAPopupOfTheOwnersSize)
{
    // Configuration 2 gives a 512 x 384 popup window, while the off-screen surface stays 320 x
    // 240. The scale is 512 / 320 = 1.6, so pixel (10, 5) lands at (16, 8).
    ASSERT_EQ(openOn(KrDisplaySurface::DeviceDirectDrawWindow, 2), 0);
    ASSERT_NE(stage->window, nullptr);
    EXPECT_EQ(dd()->window, stage->window);
    win32::RECT r{};
    win32::GetClientRect(stage->window, &r);
    EXPECT_EQ(r.right - r.left, 512);
    EXPECT_EQ(r.bottom - r.top, 384);
    EXPECT_NE(dd()->directDrawCreate, nullptr);
    EXPECT_NE(dd()->object, nullptr);
    EXPECT_FALSE(platform::ddraw::CurrentDisplayMode().exclusive);
    // The 320 x 240 off-screen surface is stretched over the window.
    setTestPalette();
    drawTestFrame();
    paint();
    EXPECT_EQ(frames().back().image.width, 512);
    EXPECT_EQ(framePixel(16, 8), kGreen);
    EXPECT_EQ(framePixel(0, 0), kRed);
    win32::HWND window = stage->window;
    closeStage();
    // Closing the stage destroys the popup window the back-end made.
    EXPECT_FALSE(win32::IsWindow(window));
}

TEST_F(Backend, FullScreenFlipChainFallsBackToAPrimaryAlone)
{
    // The flip chain cannot be made: a primary alone is drawn into.
    platform::ddraw::FailNext(Call::CreateSurface, win32::DDERR_NOFLIPHW, 1);
    ASSERT_EQ(openOn(KrDisplaySurface::DeviceDirectDrawFullScreen), 0);
    EXPECT_EQ(dd()->kind, KrDirectDrawRecord::PrimaryOnly);
    ASSERT_NE(dd()->primary, nullptr);
    EXPECT_EQ(dd()->back, dd()->primary);
    setTestPalette();
    showsTestFrame();
    EXPECT_EQ(platform::ddraw::CallCount(Call::Flip), 0);
}

TEST_F(Backend, FullScreenWithoutAnySurfaceSettlesOnKindZero)
{
    // Two failures leave both the flip chain and the primary unmade, yet open still returns 0. In
    // this first run the failures are used up during open, so selectDisplaySize succeeds in making
    // the surfaces.
    platform::ddraw::FailNext(Call::CreateSurface, win32::DDERR_OUTOFMEMORY, 2);
    ASSERT_EQ(openOn(KrDisplaySurface::DeviceDirectDrawFullScreen), 0);
    EXPECT_EQ(stage->selectDisplaySize(), 0);  // surfaces now made
    closeStage();
    platform::ddraw::FailNext(Call::CreateSurface, win32::DDERR_OUTOFMEMORY, 2);
    ASSERT_EQ(openOn(KrDisplaySurface::DeviceDirectDrawFullScreen), 0);
    EXPECT_EQ(dd()->kind, KrDirectDrawRecord::None);
    EXPECT_EQ(dd()->primary, nullptr);
    EXPECT_EQ(dd()->back, nullptr);
    // With no surfaces, present and flip both return 1 instead of drawing.
    EXPECT_EQ(stage->surface.present(), 1);
    EXPECT_EQ(stage->surface.flip(), 1);
    // Asked again, the size brings the flip chain.
    platform::ddraw::FailNext(Call::CreateSurface, win32::DDERR_OUTOFMEMORY, 0);
    EXPECT_EQ(stage->selectDisplaySize(), 0);
    EXPECT_EQ(dd()->kind, KrDirectDrawRecord::OneBackBuffer);
}

TEST_F(Backend, FullScreenPaletteSetBeforeTheSurfacesIsAttachedWhenTheyCome)
{
    platform::ddraw::FailNext(Call::CreateSurface, win32::DDERR_OUTOFMEMORY, 2);
    ASSERT_EQ(openOn(KrDisplaySurface::DeviceDirectDrawFullScreen), 0);
    setTestPalette();
    // A palette set before any surface exists is created but stays pending. Entries 0 and 255 are
    // PC_EXPLICIT, with 255's red holding its index, while the rest carry the table's colours
    // marked PC_NOCOLLAPSE.
    EXPECT_EQ(dd()->palettePending, 1);
    ASSERT_NE(dd()->palette, nullptr);
    win32::PALETTEENTRY entries[256];
    ASSERT_EQ(dd()->palette->GetEntries(0, 0, 256, entries), win32::DD_OK);
    EXPECT_EQ(entries[0].peFlags, win32::PC_EXPLICIT);
    EXPECT_EQ(entries[255].peFlags, win32::PC_EXPLICIT);
    EXPECT_EQ(entries[255].peRed, 255);
    EXPECT_EQ(entries[20].peRed, 200);
    EXPECT_EQ(entries[20].peFlags, win32::PC_NOCOLLAPSE);
    // Making the surfaces attaches the pending palette and clears the flag.
    ASSERT_EQ(stage->selectDisplaySize(), 0);
    EXPECT_EQ(dd()->palettePending, 0);
    showsTestFrame();
}

TEST_F(Backend, FullScreenPendingPaletteIsAttachedAtTheNextCreateBuffersOrPresent)
{
    ASSERT_EQ(openOn(KrDisplaySurface::DeviceDirectDrawFullScreen), 0);
    // Attaching meets a lost surface: the palette stays pending.
    platform::ddraw::FailNext(Call::SetPalette, win32::DDERR_SURFACELOST, 1);
    setTestPalette();
    EXPECT_EQ(dd()->palettePending, 1);
    ASSERT_EQ(stage->surface.createBuffers(), 0);
    EXPECT_EQ(dd()->palettePending, 0);

    platform::ddraw::FailNext(Call::SetPalette, win32::DDERR_SURFACELOST, 1);
    setTestPalette();
    EXPECT_EQ(dd()->palettePending, 1);
    showsTestFrame();  // the present attaches it
    EXPECT_EQ(dd()->palettePending, 0);

    // Any other failure is reported and gives 1.
    const char* reported = nullptr;
    // The hook is a plain function pointer, so the lambda cannot capture. The call name is passed
    // back through a static instead.
    static const char* last;
    last = nullptr;
    krSetDirectDrawErrorHook([](const char* call, win32::HRESULT) { last = call; });
    platform::ddraw::FailNext(Call::SetPalette, win32::DDERR_GENERIC, 1);
    KrColorData colours[256] = {};
    KrColorTable table(colours, 256, 0, 256);
    // Any error other than a lost surface is reported through the hook with the call's name.
    // setPalette then returns 1, and the palette stays pending.
    EXPECT_EQ(stage->surface.setPalette(&table), 1);
    reported = last;
    ASSERT_NE(reported, nullptr);
    EXPECT_STREQ(reported, "SetPalette");
    EXPECT_EQ(dd()->palettePending, 1);
}

TEST_F(Backend, WindowedSurfacesRebuiltTakeThePaletteAgain)
{
    ASSERT_EQ(openOn(KrDisplaySurface::DeviceDirectDrawWindow), 0);
    setTestPalette();
    EXPECT_EQ(dd()->palettePending, 0);
    // Freeing the buffers drops the primary and marks the palette pending, so that createBuffers
    // attaches it again to the new surfaces.
    ASSERT_EQ(stage->surface.freeBuffers(), 0);
    EXPECT_EQ(dd()->primary, nullptr);
    EXPECT_EQ(dd()->palettePending, 1);
    ASSERT_EQ(stage->surface.createBuffers(), 0);
    EXPECT_EQ(dd()->palettePending, 0);
    showsTestFrame();
}

TEST_F(Backend, StillDrawingIsWaitedOutAndLostSurfacesRestored)
{
    for (int type : {2, 3}) {
        SCOPED_TRACE(type);
        ASSERT_EQ(openOn(type), 0);
        setTestPalette();
        // Reset clears the call counts, so the Lock count below covers only this frame.
        platform::ddraw::Reset();
        // Three WASSTILLDRAWING failures and then a success make four Lock calls. This shows
        // present waits the busy surface out instead of dropping the frame.
        platform::ddraw::FailNext(Call::Lock, win32::DDERR_WASSTILLDRAWING, 3);
        showsTestFrame();
        EXPECT_EQ(platform::ddraw::CallCount(Call::Lock), 4);
        // Still drawing for ever: the present gives up.
        platform::ddraw::FailNext(Call::Lock, win32::DDERR_WASSTILLDRAWING, 1000);
        EXPECT_EQ(stage->surface.present(), 1);
        platform::ddraw::FailNext(Call::Lock, win32::DDERR_WASSTILLDRAWING, 0);
        EXPECT_EQ(dd()->locked, 0);
        closeStage();
    }
}

TEST_F(Backend, FullScreenPresentRestoresLostSurfaces)
{
    ASSERT_EQ(openOn(KrDisplaySurface::DeviceDirectDrawFullScreen), 0);
    setTestPalette();
    // After the surfaces are lost, the next present restores them (Restore is called at least
    // once) and still shows the frame.
    platform::ddraw::LoseSurfaces();
    showsTestFrame();
    EXPECT_GE(platform::ddraw::CallCount(Call::Restore), 1);
    // A restore that fails gives 1.
    platform::ddraw::LoseSurfaces();
    // If the restore itself fails, present returns 1.
    platform::ddraw::FailNext(Call::Restore, win32::DDERR_GENERIC, 1);
    EXPECT_EQ(stage->surface.present(), 1);
    // The flip restores them too.
    drawTestFrame();
    ASSERT_EQ(stage->surface.present(), 0);
    platform::ddraw::LoseSurfaces();
    platform::headless::ClearFrames();
    // A flip after losing the surfaces restores them too and shows the last frame presented.
    EXPECT_EQ(stage->surface.flip(), 0);
    expectTestFrame(320, 240);
}

TEST_F(Backend, WindowedFlipRestoresLostSurfacesAndRetriesFailedBlits)
{
    ASSERT_EQ(openOn(KrDisplaySurface::DeviceDirectDrawWindow), 0);
    setTestPalette();
    drawTestFrame();
    ASSERT_EQ(stage->surface.present(), 0);
    platform::ddraw::Reset();
    platform::ddraw::LoseSurfaces();
    platform::headless::ClearFrames();
    EXPECT_EQ(stage->surface.flip(), 0);
    expectTestFrame(320, 240);
    // A windowed flip after a loss makes two Blt calls. Two failed blits are then retried until
    // the frame is shown.
    EXPECT_EQ(platform::ddraw::CallCount(Call::Blt), 2);
    platform::ddraw::FailNext(Call::Blt, win32::DDERR_GENERIC, 2);
    platform::headless::ClearFrames();
    EXPECT_EQ(stage->surface.flip(), 0);
    expectTestFrame(320, 240);
    // Blits that never work end after a bounded number of tries.
    static int reports;
    reports = 0;
    krSetDirectDrawErrorHook([](const char*, win32::HRESULT) { ++reports; });
    // Blits that always fail still let flip return 0, after one error report. The Reset afterwards
    // removes the failures that remain.
    platform::ddraw::FailNext(Call::Blt, win32::DDERR_GENERIC, 100000);
    EXPECT_EQ(stage->surface.flip(), 0);
    EXPECT_EQ(reports, 1);
    platform::ddraw::Reset();
}

TEST_F(Backend, PaintMessagesShowTheFrame)
{
    // The windowed DirectDraw window's paint helper runs the stage's paint.
    ASSERT_EQ(openOn(KrDisplaySurface::DeviceDirectDrawWindow), 0);
    setTestPalette();
    drawTestFrame();
    platform::headless::ClearFrames();
    KrEventRecord paintMessage{stage->window, win32::WM_PAINT, 0, 0};
    // The message call is built by hand so that krDirectDrawPaint runs directly. Its fields are
    // filled in this order: stage, back buffer, two nulls, screen rectangle, message, and the
    // DirectDraw record.
    KrDeviceMessageCall call{stage, back(), nullptr, nullptr, screenRect(), &paintMessage, dd()};
    EXPECT_EQ(krDirectDrawPaint(&call), 0);
    expectTestFrame(320, 240);
    closeStage();

    // The DIB back-end realises its palette on paint and on a palette
    // change made by another window.
    ASSERT_EQ(openOn(KrDisplaySurface::DeviceDibSection), 0);
    setTestPalette();
    KrEventRecord paintDib{stage->window, win32::WM_PAINT, 0, 0};
    // For the DIB back-end, both WM_PAINT and WM_PALETTECHANGED realise the palette and return 0.
    // The frame must still show correctly afterwards.
    EXPECT_EQ(stage->surface.handleMessage(&paintDib), 0);
    KrEventRecord changed{stage->window, win32::WM_PALETTECHANGED, 0, 0};
    EXPECT_EQ(stage->surface.handleMessage(&changed), 0);
    showsTestFrame();
}

TEST_F(Backend, DirectDrawWithoutItsEntryFailsToOpen)
{
    ASSERT_EQ(openOn(KrDisplaySurface::DeviceDirectDrawWindow), 0);
    closeStage();
    stage = new KrWindowStage;
    stage->deviceType = KrDisplaySurface::DeviceDirectDrawWindow;
    // Setting the device type without opening the stage creates the DirectDraw record, so its
    // create entry can be cleared first. open then returns 1 and no DirectDraw object is made.
    stage->surface.setDeviceType(&stage->deviceType);
    dd()->directDrawCreate = nullptr;
    EXPECT_EQ(stage->surface.open(stage), 1);
    EXPECT_EQ(dd()->object, nullptr);
}

}  // namespace
