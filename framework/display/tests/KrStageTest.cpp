/*
 * Tests the window stage on the headless back-end. Covered are: mode numbers mapped to sizes; the
 * rule of a single stage; open building centred buffers and publishing them in the host state;
 * full screen chosen by record or configuration; painting with the crosshair; palettes on 8-bit
 * screens; and size, activation and palette messages. Most tests use DisplayTest, which sets a 64
 * by 48, 16-bit windowed record before each test and deletes the stage after it. A test that wants
 * other settings therefore changes the record before openStage.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "framework/display/KrColorTable.h"
#include "framework/display/tests/KrDisplayTestSupport.h"
#include "framework/tests/KrTestSupport.h"

namespace {

using krtest::DisplayTest;

// A configuration number and the width, height and bits it should map to.
struct ConfigCase {
    int number;
    KrDisplayConfig want;
};

TEST(KrWindowStageConfig, NumbersOutsideTheTableGiveTheSmallestMode)
{
    // 18 and -3 fall back to the same 320 by 240 by 8 mode as 0 and 1, while 17 is still a mode of
    // its own.
    const ConfigCase cases[] = {
        {0, {320, 240, 8}},    {1, {320, 240, 8}},     {4, {512, 384, 24}},   {6, {640, 480, 16}}, {10, {800, 600, 24}},
        {13, {1024, 768, 24}}, {16, {1280, 1024, 24}}, {17, {1600, 1200, 8}}, {18, {320, 240, 8}}, {-3, {320, 240, 8}},
    };
    for (const ConfigCase& c : cases) {
        const KrDisplayConfig got = KrWindowStage::displayConfig(c.number);
        EXPECT_EQ(got.width, c.want.width) << c.number;
        EXPECT_EQ(got.height, c.want.height) << c.number;
        EXPECT_EQ(got.bits, c.want.bits) << c.number;
    }
}

TEST(KrStageBase, ASecondStageIsRefused)
{
    // The second constructor stops with the failed check text in the trace. theStage is nulled
    // before and after, so the global does not leak into other tests.
    krtest::TraceCapture trace;
    theStage = nullptr;
    {
        KrStage first;
        EXPECT_EQ(theStage, &first);
        KrStage second;
        EXPECT_EQ(krtest::stopCount(), 1);
        EXPECT_NE(trace.all().find("theStage == NULL"), std::string::npos);
    }
    EXPECT_NE(trace.all().find("KrStage destructor\n"), std::string::npos);
    theStage = nullptr;
}

// The fixture's record gives a 64 by 48 view with aspect 64/48 and a matching client area. Both
// buffers are centred at origin (32, 24), so pixel coordinates count from the view centre.
TEST_F(DisplayTest, OpenSizesTheViewportFromTheRecordAndBuildsCentredBuffers)
{
    ASSERT_EQ(openStage(), 0);
    EXPECT_EQ(theStage, stage);
    EXPECT_TRUE(stage->ready);
    int w = 0, h = 0;
    stage->getSize(w, h);
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 48);
    EXPECT_FLOAT_EQ(stage->aspect, 64.0f / 48.0f);
    ASSERT_NE(stage->window, nullptr);
    EXPECT_TRUE(win32::IsWindowVisible(stage->window));
    EXPECT_NE(stage->deviceContext, nullptr);
    EXPECT_FALSE(platform::IsFullScreen(stage->window));
    win32::RECT client{};
    win32::GetClientRect(stage->window, &client);
    EXPECT_EQ(client.right, 64);
    EXPECT_EQ(client.bottom, 48);

    vx_pixelmap *back = nullptr, *depth = nullptr;
    stage->surface.getBackBuffer(&back);
    stage->surface.getDepthBuffer(&depth);
    ASSERT_NE(back, nullptr);
    ASSERT_NE(depth, nullptr);
    EXPECT_EQ(back->type, VX_PMT_RGB_565);
    EXPECT_EQ(depth->type, VX_PMT_DEPTH_16);
    for (vx_pixelmap* pm : {back, depth}) {
        EXPECT_EQ(pm->width, 64);
        EXPECT_EQ(pm->height, 48);
        EXPECT_EQ(pm->origin_x, 32);
        EXPECT_EQ(pm->origin_y, 24);
    }
    EXPECT_EQ(back, krHostBackBuffer());
    EXPECT_EQ(depth, krHostDepthBuffer());

    // The host state, word by word.
    KrHostState state;
    // Each host word is found by name through krHostWordNumber. One word packs the bits into its
    // low byte and the sized height into its top 16 bits.
    ASSERT_EQ(krHostGetState(&state), &state);
    EXPECT_EQ(state.word[krHostWordNumber("Started")], 1u);
    EXPECT_EQ(state.word[krHostWordNumber("BackBuffer")], reinterpret_cast<KrHostWord>(back));
    EXPECT_EQ(state.word[krHostWordNumber("DepthBuffer")], reinterpret_cast<KrHostWord>(depth));
    EXPECT_EQ(state.word[krHostWordNumber("Screen")], reinterpret_cast<KrHostWord>(krHostScreen()));
    EXPECT_EQ(state.word[krHostWordNumber("Window")], reinterpret_cast<KrHostWord>(stage->window));
    EXPECT_EQ(state.word[krHostWordNumber("FullScreen")], 0u);
    EXPECT_EQ(state.word[krHostWordNumber("BitsAndSizedHeight")] & 0xFF, 16u);
    EXPECT_EQ(state.word[krHostWordNumber("BitsAndSizedHeight")] >> 16, 100u);
    EXPECT_EQ(state.word[krHostWordNumber("SizedWidth")], 100u);
    EXPECT_NE(state.word[krHostWordNumber("Palette")], 0u);
    EXPECT_STREQ(reinterpret_cast<const char*>(state.word[krHostWordNumber("PaletteName")]), "winstd.pal");
    EXPECT_STREQ(reinterpret_cast<const char*>(state.word[krHostWordNumber("Title")]), "Message");
    // The host's device call record points back at this stage, and the device data holds the
    // stage's window and device context.
    auto* call = reinterpret_cast<KrDeviceCall*>(state.word[krHostWordNumber("DeviceCall")]);
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->owner, stage);
    auto* device = static_cast<KrHostWord*>(stage->surface.getDeviceData());
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device[krHostWordNumber("DeviceWindow")], reinterpret_cast<KrHostWord>(stage->window));
    EXPECT_EQ(device[krHostWordNumber("DeviceContext")], reinterpret_cast<KrHostWord>(stage->deviceContext));
}

// With no record and the device name 3dfx_win, configuration 6 gives 640 by 480 by 16, and the
// device runs full screen. The environment variable is set only around openStage so later tests
// see it unset.
TEST_F(DisplayTest, ConfigurationSizesTheStageWithoutARecordAndTheDeviceRunsFullScreen)
{
    krHostSetDisplayRecord(nullptr);
    krHostSetDeviceName(0, "3dfx_win");
    // Without a record the engine's own configuration names the path.
    setenv("VXENGINE_PATH", QEL_SOURCE_DIR "/framework/tests/data", 1);
    const int opened = openStage(6);
    unsetenv("VXENGINE_PATH");
    ASSERT_EQ(opened, 0);
    // Open can return 0 after a failed load, so a "Could not" message box is the sign of failure
    // to rule out.
    for (const auto& box : platform::headless::MessageBoxes())
        EXPECT_EQ(box.text.find("Could not"), std::string::npos) << box.text;
    int w = 0, h = 0;
    stage->getSize(w, h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    EXPECT_EQ(stage->getBitsPerPixel(), 16);
    EXPECT_TRUE(platform::IsFullScreen(stage->window));
    // Full screen with width and height 0: the device takes the desktop.
    KrHostState state;
    krHostGetState(&state);
    EXPECT_EQ(state.word[krHostWordNumber("FullScreen")], 1u);
    EXPECT_EQ(state.word[krHostWordNumber("FullScreenWidth")], 0u);
    ASSERT_NE(krHostScreen(), nullptr);
    // A full-screen width of 0 leads the screen to take the desktop width.
    EXPECT_EQ(krHostScreen()->width, win32::GetSystemMetrics(win32::SM_CXSCREEN));
    // The screen rectangle follows the configuration.
    std::int32_t* rect = nullptr;
    ASSERT_EQ(stage->surface.getScreenRect(&rect), 0);
    EXPECT_EQ(rect[2], 640);
    EXPECT_EQ(rect[3], 480);
    // The frame goes into the game's window.
    paint();
    ASSERT_FALSE(frames().empty());
    EXPECT_EQ(frames().back().native, platform::NativeWindowOf(stage->window));
}

// FULLSCREEN goes full screen, and other mode text such as WINDOW stays windowed with the record's
// width. The first stage is closed because each openStage makes a new one.
TEST_F(DisplayTest, AFullScreenRecordStartsTheDeviceFullScreen)
{
    useRecord(64, 48, 16, "FULLSCREEN", "3dfx_win");
    ASSERT_EQ(openStage(), 0);
    EXPECT_TRUE(platform::IsFullScreen(stage->window));
    closeStage();
    // Another mode text runs in the window.
    useRecord(64, 48, 16, "WINDOW", "3dfx_win");
    ASSERT_EQ(openStage(), 0);
    EXPECT_FALSE(platform::IsFullScreen(stage->window));
    ASSERT_NE(krHostScreen(), nullptr);
    EXPECT_EQ(krHostScreen()->width, 64);
}

TEST_F(DisplayTest, PaintPresentsTheFrameWithTheCrosshair)
{
    ASSERT_EQ(openStage(), 0);
    vx_pixelmap* back = krHostBackBuffer();
    ASSERT_EQ(VxPixelmapFill(back, 0x001F), VX_OK);
    paint();
    ASSERT_EQ(frames().size(), 1u);
    EXPECT_EQ(frames().back().image.width, 64);
    // The plus at the view centre, white on blue.
    for (int d = -2; d <= 2; ++d) {
        EXPECT_EQ(framePixel(32 + d, 24), 0xFFFFFFu) << d;
        EXPECT_EQ(framePixel(32, 24 + d), 0xFFFFFFu) << d;
    }
    EXPECT_EQ(framePixel(31, 23), 0x0000FFu);
    EXPECT_EQ(framePixel(35, 24), 0x0000FFu);

    // Out of crosshair mode it follows the mouse, with the newest glyph.
    krHostSetCrosshairMode(0);
    krHostSetMousePos(10, 8);
    const CrosshairGlyph corners = {
        ".   ."
        "     "
        "     "
        "     "
        ".   .",
        5, 5, -2, -2};
    const CrosshairGlyph bar = {".....", 5, 5, -2, -2};
    CrosshairQueue::Push(&bar);
    CrosshairQueue::Push(&corners);
    ASSERT_EQ(VxPixelmapFill(back, 0x001F), VX_OK);
    paint();
    EXPECT_EQ(framePixel(8, 6), 0xFFFFFFu);
    EXPECT_EQ(framePixel(12, 10), 0xFFFFFFu);
    EXPECT_EQ(framePixel(10, 8), 0x0000FFu);
    EXPECT_EQ(framePixel(32, 24), 0x0000FFu);

    // A stage that is not ready paints nothing.
    stage->ready = 0;
    platform::headless::ClearFrames();
    paint();
    EXPECT_TRUE(frames().empty());
}

// An 8-bit record gives an index buffer, and presenting maps each index through the test palette,
// so filling with 5 colours the whole 32 by 16 frame.
TEST_F(DisplayTest, AnEightBitScreenShowsThePalette)
{
    useRecord(32, 16, 8, "WINDOWED");
    ASSERT_EQ(openStage(), 0);
    vx_pixelmap* back = krHostBackBuffer();
    ASSERT_EQ(back->type, VX_PMT_INDEX_8);
    ASSERT_EQ(VxPixelmapFill(back, 5), VX_OK);
    paint();
    // Entry 5 of the test palette is (5, 10, 250).
    EXPECT_EQ(framePixel(0, 0), 0x050AFAu);
    EXPECT_EQ(framePixel(31, 15), 0x050AFAu);
    // The crosshair's 0xFFFFFF is entry 255 on an indexed screen.
    EXPECT_EQ(framePixel(16, 8), 0xFF0000u | (0xFEu << 8) | 0x00u);
}

TEST_F(DisplayTest, AMissingPaletteFailsTheStart)
{
    std::strcpy(record.path, QEL_SOURCE_DIR "/framework/tests/no-such-folder");
    krHostSetDisplayRecord(&record);
    // The start fails and is reported; the surface adopts no buffers, so
    // nothing is ever presented.
    EXPECT_EQ(openStage(), 0);
    bool reported = false;
    for (const auto& box : platform::headless::MessageBoxes())
        reported |= box.text.find("Could not load palette winstd.pal") != std::string::npos;
    EXPECT_TRUE(reported);
    KrHostState state;
    krHostGetState(&state);
    EXPECT_EQ(state.word[krHostWordNumber("Started")], 0u);
    vx_pixelmap* back = nullptr;
    stage->surface.getBackBuffer(&back);
    EXPECT_EQ(back, nullptr);
    EXPECT_EQ(stage->surface.present(), 1);
    platform::headless::ClearFrames();
    paint();
    EXPECT_TRUE(frames().empty());
}

TEST_F(DisplayTest, SizeMessagesResizeTheViewportButAMinimisedWindowIsIgnored)
{
    ASSERT_EQ(openStage(), 0);
    // The view size comes from the low and high words of lParam: 100 by 80 gives aspect 1.25.
    win32::SendMessageA(stage->window, win32::WM_SIZE, win32::SIZE_RESTORED, win32::MAKELPARAM(100, 80));
    int w = 0, h = 0;
    stage->getSize(w, h);
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 80);
    EXPECT_FLOAT_EQ(stage->aspect, 1.25f);
    EXPECT_TRUE(stage->ready);

    win32::SendMessageA(stage->window, win32::WM_SIZE, win32::SIZE_MINIMIZED, 0);
    stage->getSize(w, h);
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 80);
    EXPECT_FLOAT_EQ(stage->aspect, 1.25f);
    EXPECT_TRUE(stage->ready);
    // A width of 0 is ignored as well and leaves the old size.
    win32::SendMessageA(stage->window, win32::WM_SIZE, win32::SIZE_RESTORED, win32::MAKELPARAM(0, 80));
    stage->getSize(w, h);
    EXPECT_EQ(w, 100);

    // Before the stage is ready a size message does nothing.
    stage->ready = 0;
    // With ready cleared the message is not acted on, and ready is not set again.
    win32::SendMessageA(stage->window, win32::WM_SIZE, win32::SIZE_RESTORED, win32::MAKELPARAM(20, 10));
    stage->getSize(w, h);
    EXPECT_EQ(w, 100);
    EXPECT_FALSE(stage->ready);
}

TEST_F(DisplayTest, LosingActivationPausesAndRegainingItReopens)
{
    ASSERT_EQ(openStage(), 0);
    title.pause = 0;
    // wParam 0 sets the title's pause flag; 1 clears it and re-opens the stage.
    win32::SendMessageA(stage->window, win32::WM_ACTIVATEAPP, 0, 0);
    EXPECT_EQ(title.pause, 1);
    // No pass while paused is the title's; the stage only sets the flag.
    stage->viewWidth = 7;
    win32::SendMessageA(stage->window, win32::WM_ACTIVATEAPP, 1, 0);
    EXPECT_EQ(title.pause, 0);
    // The re-open took the record's size again and rebuilt the buffers.
    EXPECT_EQ(stage->viewWidth, 64);
    EXPECT_TRUE(stage->ready);
    EXPECT_EQ(krHostBackBuffer()->width, 64);

    // The platform's focus loss arrives as the same message.
    platform::headless::QueueFocus(false);
    platform::PumpWindowEvents();
    EXPECT_EQ(title.pause, 1);
}

TEST_F(DisplayTest, ColoursMergeIntoTheStagePaletteWithinWhatTheTableHolds)
{
    // Configuration 1 keeps a 256-entry palette with base 0 and range 256.
    ASSERT_EQ(openStage(1), 0);  // an 8-bit configuration keeps a palette
    ASSERT_NE(stage->palette, nullptr);
    EXPECT_EQ(stage->palette->getEntryCount(), 256);

    // Base 250, range 6, but only 252 entries: 250 and 251 are taken.
    KrColorData given[252] = {};
    given[250] = {1, 2, 3, 0};
    given[251] = {4, 5, 6, 0};
    given[0] = {9, 9, 9, 0};
    KrColorTable table(given, 252, 250, 6);
    EXPECT_EQ(stage->setColors(&table), 0);
    EXPECT_EQ(stage->palette->getBase(), 0);
    EXPECT_EQ(stage->palette->getRange(), 256);
    EXPECT_EQ(stage->palette->getData()[251].blue, 6);
    EXPECT_EQ(stage->palette->getData()[0].red, 0);  // outside the table's range

    // A table of range 0 receives the stage palette's own window.
    KrColorTable out;
    // An empty table receives the stage palette's 256-entry window. A table with base 250 and
    // range 2 gets entries 250 and 251, so its second red is 4.
    EXPECT_EQ(stage->getColors(&out), 0);
    EXPECT_EQ(out.getEntryCount(), 256);
    EXPECT_EQ(out.getData()[250].green, 2);
    // A range of its own selects from its base.
    KrColorTable part(nullptr, 0, 250, 2);
    EXPECT_EQ(stage->getColors(&part), 0);
    ASSERT_EQ(part.getEntryCount(), 2);
    EXPECT_EQ(part.getData()[1].red, 4);

    // Null tables are refused with 1.
    EXPECT_EQ(stage->setColors(nullptr), 1);
    EXPECT_EQ(stage->getColors(nullptr), 1);
}

TEST_F(DisplayTest, ASixteenBitConfigurationHasNoPalette)
{
    // Configuration 6 is 16-bit with no palette, so both colour calls refuse with 1 even with a
    // valid table.
    ASSERT_EQ(openStage(6), 0);
    EXPECT_EQ(stage->palette, nullptr);
    KrColorTable table(nullptr, 4, 0, 4);
    EXPECT_EQ(stage->setColors(&table), 1);
    EXPECT_EQ(stage->getColors(&table), 1);
}

TEST_F(DisplayTest, TheDestroyedStageLeavesNoHandlerBehind)
{
    krtest::TraceCapture trace;
    ASSERT_EQ(openStage(), 0);
    win32::HWND window = stage->window;
    // Deleting the stage traces its destructor, destroys the window and clears the host's screen.
    closeStage();
    EXPECT_NE(trace.all().find("KrStage destructor\n"), std::string::npos);
    EXPECT_FALSE(win32::IsWindow(window));
    EXPECT_EQ(krHostScreen(), nullptr);
    // Activation, size and palette messages find no handler of the stage.
    for (std::uint32_t message : {win32::WM_ACTIVATEAPP, win32::WM_ACTIVATE, win32::WM_SIZE, win32::WM_PALETTECHANGED,
                                  win32::WM_QUERYNEWPALETTE}) {
        KrEventRecord r{nullptr, message, 1, win32::MAKELPARAM(10, 10)};
        title.pause = 5;
        title.eventMgr->dispatch(message, &r);
        EXPECT_EQ(title.pause, 5) << message;
    }
    // Nor is its paint task left in the scheduler.
    paint();
}

TEST_F(DisplayTest, TheStageSurvivesAnEventTableDeletedBeforeIt)
{
    ASSERT_EQ(openStage(), 0);
    // The table is emptied, deleted and nulled before the stage, whose destructor must then cope
    // without it; the test passes if closing does not crash.
    title.eventMgr->removeAll();
    delete title.eventMgr;
    title.eventMgr = nullptr;
    closeStage();
}

TEST_F(DisplayTest, DrawTasksRunInThePresentationPhase)
{
    ASSERT_EQ(openStage(), 0);
    // The lambda captures nothing, so it reaches its counter and step through statics, and runs is
    // reset for each test.
    static int runs = 0;
    static int step = 3;
    runs = 0;
    // The task calls the function with the data given, so one presentation pass adds step's 3.
    stage->insertDrawTask([](void* data) { runs += *static_cast<int*>(data); }, &step);
    title.scheduler->runPhase(krThePresentationPhase);
    EXPECT_EQ(runs, 3);
    // The task is tagged with the stage and goes with it.
    closeStage();
    // After closeStage, runs stays 3 because the task was removed with its stage.
    title.scheduler->runPhase(krThePresentationPhase);
    EXPECT_EQ(runs, 3);
}

TEST(KrWindowStageColour, ColourWordSplitsIntoBytes)
{
    // The word is split most significant byte first into a new array whose fifth byte is 0, and
    // the caller frees it with delete[].
    std::uint8_t* b = KrWindowStage::colourBytes(0x11223344);
    EXPECT_EQ(b[0], 0x11);
    EXPECT_EQ(b[3], 0x44);
    EXPECT_EQ(b[4], 0);
    delete[] b;
}

}  // namespace
