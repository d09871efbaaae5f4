/*
 * Tests the display surface both on its own and inside an opened stage. The behaviours covered
 * are: refusal with 1 when the surface has no owner; a device type that is set once per value; a
 * dirty rectangle that grows in buffer coordinates; clearing limited to the dirty area of the back
 * and depth buffers; freeing that releases only the surface's hold on the host's buffers; and
 * palette messages passed through the stage to the device.
 */
#include <gtest/gtest.h>

#include "framework/display/KrColorTable.h"
#include "framework/display/tests/KrDisplayTestSupport.h"

namespace {

using krtest::DisplayTest;

// The surface has a device type but was never opened, so it has no owner and each operation
// refuses with 1. getScreenRect refuses only a null out-pointer.
TEST(KrDisplaySurface, WithoutAnOwnerEveryOperationRefuses)
{
    KrDisplaySurface s;
    KrColorTable table;
    KrEventRecord message{};
    const int type = KrDisplaySurface::DeviceEngine;
    ASSERT_EQ(s.setDeviceType(&type), 0);
    EXPECT_EQ(s.open(nullptr), 1);
    EXPECT_EQ(s.close(), 1);
    EXPECT_EQ(s.handleMessage(&message), 1);
    EXPECT_EQ(s.createBuffers(), 1);
    EXPECT_EQ(s.freeBuffers(), 1);
    EXPECT_EQ(s.clearDirty(), 1);
    EXPECT_EQ(s.present(), 1);
    EXPECT_EQ(s.flip(), 1);
    EXPECT_EQ(s.setPalette(&table), 1);
    EXPECT_EQ(s.getPalette(&table), 1);
    EXPECT_EQ(s.releasePalette(nullptr), 1);
    EXPECT_EQ(s.getDirtyRect(nullptr), 1);
    EXPECT_EQ(s.getScreenRect(nullptr), 1);
    // With a real out-pointer the call succeeds even without an owner, and each of the four
    // rectangle entries is still 0.
    std::int32_t* screen = nullptr;
    ASSERT_EQ(s.getScreenRect(&screen), 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(screen[i], 0);
}

// setDeviceType refuses a null pointer. Repeating the current type keeps the same device data. A
// type number with no back-end is still recorded, but it leaves no device data, and selectSize
// then returns 0.
TEST(KrDisplaySurface, DeviceTypeIsSetOnce)
{
    KrDisplaySurface s;
    EXPECT_EQ(s.setDeviceType(nullptr), 1);
    const int engine = KrDisplaySurface::DeviceEngine;
    ASSERT_EQ(s.setDeviceType(&engine), 0);
    void* data = s.getDeviceData();
    ASSERT_NE(data, nullptr);
    // The same type again changes nothing.
    EXPECT_EQ(s.setDeviceType(&engine), 0);
    EXPECT_EQ(s.getDeviceData(), data);
    // The engine device's load step reset the host.
    KrHostState state;
    // Loading the engine device leaves Started at 0 and FullScreen at 1. It also puts 100 both in
    // SizedWidth and in the upper 16 bits of the bits-and-height word.
    krHostGetState(&state);
    EXPECT_EQ(state.word[krHostWordNumber("Started")], 0u);
    EXPECT_EQ(state.word[krHostWordNumber("FullScreen")], 1u);
    EXPECT_EQ(state.word[krHostWordNumber("SizedWidth")], 100u);
    EXPECT_EQ(state.word[krHostWordNumber("BitsAndSizedHeight")] >> 16, 100u);
    // A type without a back-end has no device data.
    const int unknown = 9;
    ASSERT_EQ(s.setDeviceType(&unknown), 0);
    EXPECT_EQ(s.getDeviceData(), nullptr);
    EXPECT_EQ(s.getDeviceType(), 9);
    EXPECT_EQ(s.selectSize(), 0);
}

// One step of the trace: the rectangle added, as minimum x and y then maximum x and y, and the
// whole dirty rectangle expected after it.
struct DirtyCase {
    const char* name;
    std::int32_t add[4];
    std::int32_t want[4];
};

TEST(KrDisplaySurface, DirtyRectangleGrowsOnlyByWhatLiesRightOfAndBelowTheOrigin)
{
    constexpr std::int32_t kMin = KrDisplaySurface::EmptyMin, kMax = KrDisplaySurface::EmptyMax;
    // The cases run in order on one surface, so each expectation includes what earlier cases
    // added. The wholly negative first case leaves the empty markers. The third extends top to 1
    // and right to 20, but its minimum x of -4 is dropped, so 2 from the second case is kept. The
    // fourth lies inside 2..20 by 1..12.
    const DirtyCase cases[] = {
        {"left of and above the origin", {-5, -5, -1, -1}, {kMin, kMin, kMax, kMax}},
        {"a plain rectangle", {2, 3, 10, 12}, {2, 3, 10, 12}},
        {"a minimum that is negative is left out", {-4, 1, 20, 5}, {2, 1, 20, 12}},
        {"inside changes nothing", {4, 4, 5, 5}, {2, 1, 20, 12}},
    };
    KrDisplaySurface s;
    std::int32_t* dirty = nullptr;
    ASSERT_EQ(s.getDirtyRect(&dirty), 0);
    for (const DirtyCase& c : cases) {
        EXPECT_EQ(s.addDirtyRect(c.add), 0);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(dirty[i], c.want[i]) << c.name << " " << i;
    }
}

TEST_F(DisplayTest, ClearDirtyFillsTheDirtyRectangleOfBothBuffers)
{
    ASSERT_EQ(openStage(), 0);
    KrDisplaySurface& s = stage->surface;
    std::int32_t* dirty = nullptr;
    // The pointer aims at the surface's own rectangle, so later reads see each change without
    // calling getDirtyRect again.
    ASSERT_EQ(s.getDirtyRect(&dirty), 0);
    // After the buffers are made the whole screen is dirty.
    EXPECT_EQ(dirty[2], 64);
    EXPECT_EQ(dirty[3], 48);
    vx_pixelmap *back = nullptr, *depth = nullptr;
    s.getBackBuffer(&back);
    s.getDepthBuffer(&depth);
    // A freshly made depth buffer already reads 0xFFFF, the same value clearDirty writes into it.
    EXPECT_EQ(VxPixelmapPixelQuery(depth, 0, 0), 0xFFFFu);
    // Clearing also resets the dirty rectangle to the empty markers.
    ASSERT_EQ(s.clearDirty(), 0);
    EXPECT_EQ(dirty[0], KrDisplaySurface::EmptyMin);
    EXPECT_EQ(dirty[2], KrDisplaySurface::EmptyMax);

    // A rectangle drawn about the origin, then cleared with the colour.
    stage->clearColour = 0x07E0;
    // The stage's clear fields reach the surface through applyClearSettings, which is called after
    // each change here.
    stage->applyClearSettings();
    VxPixelmapFill(back, 0x001F);
    VxPixelmapFill(depth, 0x1234);
    // The buffers are 64 by 48 with origin (32, 24), so these bounds about the view centre become
    // 28..36 by 22..26 in the dirty rectangle.
    const std::int32_t bounds[4] = {-4, -2, 4, 2};
    ASSERT_EQ(s.addDirtyRect(bounds), 0);
    EXPECT_EQ(dirty[0], 28);
    EXPECT_EQ(dirty[1], 22);
    ASSERT_EQ(s.clearDirty(), 0);
    // The maximum edge is exclusive. (3, 1) takes the clear colour, while (4, 1) keeps the fill.
    // Depth inside the rectangle goes back to 0xFFFF, and at -5 it keeps 0x1234.
    EXPECT_EQ(VxPixelmapPixelQuery(back, -4, -2), 0x07E0u);
    EXPECT_EQ(VxPixelmapPixelQuery(back, 3, 1), 0x07E0u);
    EXPECT_EQ(VxPixelmapPixelQuery(back, 4, 1), 0x001Fu);
    EXPECT_EQ(VxPixelmapPixelQuery(depth, 0, 0), 0xFFFFu);
    EXPECT_EQ(VxPixelmapPixelQuery(depth, -5, 0), 0x1234u);

    // Without the clear flag only the depth buffer is cleared.
    stage->clearBackBuffer = 0;
    stage->applyClearSettings();
    VxPixelmapFill(back, 0x001F);
    ASSERT_EQ(s.addDirtyRect(bounds), 0);
    ASSERT_EQ(s.clearDirty(), 0);
    EXPECT_EQ(VxPixelmapPixelQuery(back, 0, 0), 0x001Fu);

    // The paint task clears when asked to.
    stage->clearOnPaint = 1;
    stage->clearBackBuffer = 1;
    stage->applyClearSettings();
    ASSERT_EQ(s.addDirtyRect(bounds), 0);
    // paint runs the end-of-frame phase. With clearOnPaint set, the dirty rectangle is emptied and
    // the back buffer cleared there.
    paint();
    EXPECT_EQ(dirty[0], KrDisplaySurface::EmptyMin);
    EXPECT_EQ(VxPixelmapPixelQuery(back, 0, 0), 0x07E0u);
}

// freeBuffers drops the surface's buffer pointers and zeroes its dirty rectangle, while the host's
// back buffer stays valid and fillable. createBuffers then takes that same buffer again.
TEST_F(DisplayTest, FreeingTheSurfaceBuffersLeavesTheHostsAlone)
{
    ASSERT_EQ(openStage(), 0);
    KrDisplaySurface& s = stage->surface;
    vx_pixelmap* hostBack = krHostBackBuffer();
    ASSERT_EQ(s.freeBuffers(), 0);
    // Starts non-null so the check proves getBackBuffer wrote null.
    vx_pixelmap* back = reinterpret_cast<vx_pixelmap*>(1);
    s.getBackBuffer(&back);
    EXPECT_EQ(back, nullptr);
    std::int32_t* dirty = nullptr;
    s.getDirtyRect(&dirty);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(dirty[i], 0);
    EXPECT_EQ(s.freeBuffers(), 0);  // nothing left to free
    // The host's buffers live on and are taken again.
    EXPECT_EQ(krHostBackBuffer(), hostBack);
    EXPECT_EQ(VxPixelmapFill(hostBack, 0), VX_OK);
    ASSERT_EQ(s.createBuffers(), 0);
    s.getBackBuffer(&back);
    EXPECT_EQ(back, hostBack);
}

TEST_F(DisplayTest, PaletteMessagesReachTheSurface)
{
    ASSERT_EQ(openStage(), 0);
    // onPalette sends the message on to the surface. WM_QUERYNEWPALETTE with a record yields 0,
    // while WM_PALETTECHANGED with no record yields 1.
    KrEventRecord r{stage->window, win32::WM_QUERYNEWPALETTE, 0, 0};
    // The engine device does nothing with them.
    EXPECT_EQ(KrWindowStage::onPalette(win32::WM_QUERYNEWPALETTE, &r, stage), 0);
    EXPECT_EQ(KrWindowStage::onPalette(win32::WM_PALETTECHANGED, nullptr, stage), 1);
}

}  // namespace
