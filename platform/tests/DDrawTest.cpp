// DirectDraw and GDI DIB sections on the headless back-end: what reaches a
// primary surface or a BitBlt is presented in the window and recorded.
#include "platform/DDraw.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/Gdi.h"
#include "platform/Window.h"
#include "platform/backend/HeadlessBackend.h"

using namespace win32;
namespace dd = platform::ddraw;

namespace {

// Each test gets a fresh DirectDraw state, no recorded frames, a visible 8 x 4 popup window and
// one DirectDraw object; TearDown frees them and checks that nothing outlives the test.
class DDraw : public ::testing::Test {
protected:
    void SetUp() override
    {
        dd::Reset();
        platform::headless::ClearFrames();
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = platform::ProgramInstance();
        wc.lpszClassName = "DDrawT";
        RegisterClassA(&wc);
        window = CreateWindowExA(0, "DDrawT", "t", WS_POPUP | WS_VISIBLE, 0, 0, 8, 4, nullptr, nullptr,
                                 platform::ProgramInstance(), nullptr);
        ASSERT_NE(window, nullptr);
        ASSERT_EQ(DirectDrawCreate(nullptr, &object, nullptr), DD_OK);
    }
    void TearDown() override
    {
        if (object) object->Release();
        DestroyWindow(window);
        UnregisterClassA("DDrawT", platform::ProgramInstance());
        // The test must have released every surface and palette it made, since the object was
        // released just above.
        EXPECT_EQ(dd::LiveObjects(), 0);
        dd::Reset();
    }

    // Reads the last recorded frame, row by row; 0xDEADBEEF marks that no frame exists yet.
    static std::uint32_t pixel(int x, int y)
    {
        const auto frames = platform::headless::Frames();
        if (frames.empty()) return 0xDEADBEEF;
        const auto& f = frames.back().image;
        return f.pixels[static_cast<std::size_t>(y * f.width + x)];
    }

    HWND window = nullptr;
    IDirectDraw* object = nullptr;
};

TEST_F(DDraw, AFlipChainRotatesItsBuffersAndShowsTheFront)
{
    DDSURFACEDESC d{};
    d.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    d.dwBackBufferCount = 2;
    d.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    IDirectDrawSurface* front = nullptr;
    // Order matters: no cooperative level refuses the primary, a normal level refuses the flip
    // chain and mode changes, and only exclusive full screen allows them.
    EXPECT_EQ(object->CreateSurface(&d, &front, nullptr), DDERR_NOCOOPERATIVELEVELSET);
    ASSERT_EQ(object->SetCooperativeLevel(window, DDSCL_NORMAL), DD_OK);
    EXPECT_EQ(object->CreateSurface(&d, &front, nullptr), DDERR_NOEXCLUSIVEMODE);
    EXPECT_EQ(object->SetDisplayMode(4, 2, 8), DDERR_NOEXCLUSIVEMODE);
    ASSERT_EQ(object->SetCooperativeLevel(window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
    // 12 bits per pixel is not a mode; 16 is.
    EXPECT_EQ(object->SetDisplayMode(4, 2, 12), DDERR_INVALIDMODE);
    ASSERT_EQ(object->SetDisplayMode(4, 2, 16), DD_OK);
    EXPECT_TRUE(platform::IsFullScreen(window));
    ASSERT_EQ(object->CreateSurface(&d, &front, nullptr), DD_OK);
    IDirectDrawSurface* another = nullptr;
    // An object holds only one primary.
    EXPECT_EQ(object->CreateSurface(&d, &another, nullptr), DDERR_PRIMARYSURFACEALREADYEXISTS);
    DDSCAPS caps{DDSCAPS_BACKBUFFER};
    IDirectDrawSurface* back = nullptr;
    ASSERT_EQ(front->GetAttachedSurface(&caps, &back), DD_OK);

    // Three frames of one RGB 565 colour each: red, green, blue.
    const std::uint16_t colours[3] = {0xF800, 0x07E0, 0x001F};
    // The 565 colours as shown: each full 5- or 6-bit field widens to 0xFF.
    const std::uint32_t shown[3] = {0xFF0000, 0x00FF00, 0x0000FF};
    for (int i = 0; i < 3; ++i) {
        DDSURFACEDESC l{};
        ASSERT_EQ(back->Lock(nullptr, &l, DDLOCK_WAIT, nullptr), DD_OK);
        EXPECT_EQ(l.dwWidth, 4u);
        EXPECT_EQ(l.dwBitCount, 16u);
        // A flip is refused while the back buffer is locked.
        EXPECT_EQ(front->Flip(nullptr, 0), DDERR_SURFACEBUSY);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x)
                std::memcpy(static_cast<std::uint8_t*>(l.lpSurface) + y * l.lPitch + 2 * x, &colours[i], 2);
        ASSERT_EQ(back->Unlock(l.lpSurface), DD_OK);
        ASSERT_EQ(front->Flip(nullptr, 0), DD_OK);
        // Each flip shows the buffer just drawn and records a frame.
        EXPECT_EQ(pixel(3, 1), shown[i]);
    }
    // Only the front of the chain flips.
    EXPECT_EQ(back->Flip(nullptr, 0), DDERR_NOTFLIPPABLE);
    // Lost until restored.
    dd::LoseSurfaces();
    EXPECT_EQ(front->IsLost(), DDERR_SURFACELOST);
    EXPECT_EQ(front->Flip(nullptr, 0), DDERR_SURFACELOST);
    ASSERT_EQ(front->Restore(), DD_OK);
    EXPECT_EQ(back->IsLost(), DD_OK);
    EXPECT_EQ(front->Flip(nullptr, 0), DD_OK);
    back->Release();
    front->Release();
    ASSERT_EQ(object->RestoreDisplayMode(), DD_OK);
    EXPECT_FALSE(platform::IsFullScreen(window));
}

TEST_F(DDraw, BlitsStretchOntoTheWindowedPrimaryThroughItsPalette)
{
    // A windowed primary takes no size; blits onto it cover the window.
    ASSERT_EQ(object->SetCooperativeLevel(window, DDSCL_NORMAL), DD_OK);
    DDSURFACEDESC d{};
    d.dwFlags = DDSD_CAPS;
    d.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    IDirectDrawSurface* primary = nullptr;
    ASSERT_EQ(object->CreateSurface(&d, &primary, nullptr), DD_OK);
    d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    d.dwWidth = 2;
    d.dwHeight = 1;
    d.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
    IDirectDrawSurface* off = nullptr;
    ASSERT_EQ(object->CreateSurface(&d, &off, nullptr), DD_OK);
    DDSURFACEDESC l{};
    ASSERT_EQ(off->Lock(nullptr, &l, DDLOCK_WAIT, nullptr), DD_OK);
    // Two 8-bit pixels: palette index 0 and index 7.
    static_cast<std::uint8_t*>(l.lpSurface)[0] = 0;
    static_cast<std::uint8_t*>(l.lpSurface)[1] = 7;
    ASSERT_EQ(off->Unlock(nullptr), DD_OK);
    PALETTEENTRY entries[256] = {};
    entries[0] = {1, 2, 3, PC_EXPLICIT};  // hardware index 0x201: black
    entries[7] = {0x10, 0x20, 0x30, PC_NOCOLLAPSE};
    entries[255] = {255, 0, 0, PC_EXPLICIT};
    IDirectDrawPalette* palette = nullptr;
    // Without DDPCAPS_8BIT the palette is refused.
    EXPECT_EQ(object->CreatePalette(DDPCAPS_INITIALIZE, entries, &palette, nullptr), DDERR_INVALIDPARAMS);
    ASSERT_EQ(object->CreatePalette(DDPCAPS_8BIT | DDPCAPS_INITIALIZE, entries, &palette, nullptr), DD_OK);
    ASSERT_EQ(primary->SetPalette(palette), DD_OK);
    palette->Release();  // the surface holds it
    DDBLTFX fx{};
    fx.dwROP = SRCCOPY;
    ASSERT_EQ(primary->Blt(nullptr, off, nullptr, DDBLT_ROP, &fx), DD_OK);
    // 2 x 1 stretched over the 8 x 4 window.
    EXPECT_EQ(pixel(0, 0), 0u);
    EXPECT_EQ(pixel(3, 3), 0u);
    EXPECT_EQ(pixel(4, 0), 0x102030u);
    EXPECT_EQ(pixel(7, 3), 0x102030u);
    // FailNext makes the next Blt return the given error; that call still counts, so three blits
    // in all.
    dd::FailNext(dd::Call::Blt, DDERR_WASSTILLDRAWING, 1);
    EXPECT_EQ(primary->Blt(nullptr, off, nullptr, DDBLT_ROP, &fx), DDERR_WASSTILLDRAWING);
    EXPECT_EQ(primary->Blt(nullptr, off, nullptr, DDBLT_ROP, &fx), DD_OK);
    EXPECT_EQ(dd::CallCount(dd::Call::Blt), 3);
    off->Release();
    primary->Release();
}

TEST_F(DDraw, DibSectionsArePaddedBottomUpAndBlitThroughTheWindowsPalette)
{
    // The header is followed by 256 palette indices, as DIB_PAL_COLORS reads them.
    struct {
        BITMAPINFOHEADER header;
        WORD indices[256];
    } info{};
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = 3;
    info.header.biHeight = 2;
    info.header.biPlanes = 1;
    info.header.biBitCount = 8;
    // Index i names logical entry 255 - i, so 250 maps to entry 5 and 254 to entry 1.
    for (int i = 0; i < 256; ++i)
        info.indices[i] = static_cast<WORD>(255 - i);
    const auto* asInfo = reinterpret_cast<const BITMAPINFO*>(&info);
    HDC dc = GetDC(window);
    void* bits = nullptr;
    info.header.biBitCount = 16;
    // 16 bits per pixel with palette indices is refused.
    EXPECT_EQ(CreateDIBSection(dc, asInfo, DIB_PAL_COLORS, &bits, nullptr, 0), nullptr);
    info.header.biBitCount = 8;
    HBITMAP bitmap = CreateDIBSection(dc, asInfo, DIB_PAL_COLORS, &bits, nullptr, 0);
    ASSERT_NE(bitmap, nullptr);
    auto* p = static_cast<std::uint8_t*>(bits);
    // Rows of 4 bytes, the bottom row first.
    p[0] = 250;  // bottom left: index 5 of the palette
    p[4 + 2] = 254;  // top right: index 1
    struct {
        WORD version, count;
        PALETTEENTRY entries[256];
    } log{0x300, 256, {}};
    log.entries[5] = {9, 8, 7, 0};
    log.entries[1] = {1, 1, 1, 0};
    HPALETTE palette = CreatePalette(reinterpret_cast<const LOGPALETTE*>(&log));
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(SelectPalette(dc, palette, FALSE), nullptr);
    // RealizePalette reports all 256 entries mapped.
    EXPECT_EQ(RealizePalette(dc), 256u);
    HDC memory = CreateCompatibleDC(dc);
    // A fresh memory DC has no previous bitmap to return.
    EXPECT_EQ(SelectObject(memory, bitmap), nullptr);
    // A raster operation other than SRCCOPY is refused.
    EXPECT_FALSE(BitBlt(dc, 0, 0, 3, 2, memory, 0, 0, 0x00EE0086));
    ASSERT_TRUE(BitBlt(dc, 0, 0, 3, 2, memory, 0, 0, SRCCOPY));
    // Bottom-up: the bottom-left byte lands at window row 1 and the top-right byte at (2, 0).
    EXPECT_EQ(pixel(0, 1), 0x090807u);
    EXPECT_EQ(pixel(2, 0), 0x010101u);
    EXPECT_EQ(pixel(5, 3), 0u);  // outside the blit: nothing drawn yet
    EXPECT_TRUE(GdiFlush());
    // Deselecting returns the bitmap, which must be out of the DC before DeleteObject.
    EXPECT_EQ(SelectObject(memory, nullptr), bitmap);
    EXPECT_TRUE(DeleteDC(memory));
    EXPECT_TRUE(DeleteObject(bitmap));
    EXPECT_TRUE(DeleteObject(palette));
    EXPECT_EQ(SelectPalette(dc, nullptr, FALSE), nullptr);  // deleting let go of it
}

}  // namespace
