/*
 * Implements device contexts, logical palettes and 8-bit DIB sections on top of a true-colour
 * window picture. Handles are plain pointers to DeviceContext, LogicalPalette and DibBitmap.
 * Window contexts live in a shared table keyed by window and are made on the first GetDC; the
 * screen context is a single object, and CreateCompatibleDC allocates memory contexts. Drawing
 * flows from a DIB selected into a memory context, through BitBlt, into the target window
 * context's frame, which holds 0x00RRGGBB pixels and is handed to PresentFrame. The palette
 * selected into the target decides the colours of DIB_PAL_COLORS bitmaps at blit time.
 */
#include "platform/Gdi.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/Window.h"

namespace win32 {

// The state behind an HBITMAP: one index byte per pixel and rowBytes per row, stored bottom row
// first when bottomUp is set.
struct DibBitmap {
    int width = 0;
    int height = 0;
    int rowBytes = 0;
    bool bottomUp = true;
    UINT usage = DIB_RGB_COLORS;
    std::uint32_t colours[256] = {};  // 0x00RRGGBB, or the palette index
    std::vector<std::uint8_t> pixels;
};

struct LogicalPalette {
    std::vector<PALETTEENTRY> entries;
};

// The state behind an HDC. window is set for window contexts and memory for those from
// CreateCompatibleDC; frame is the window's whole client area in 0x00RRGGBB, sized by BitBlt.
struct DeviceContext {
    HWND window = nullptr;
    bool memory = false;
    HBITMAP bitmap = nullptr;
    HPALETTE palette = nullptr;
    std::vector<std::uint32_t> frame;  // a window's picture
    int frameWidth = 0;
    int frameHeight = 0;
};

namespace {

// The shared context store; mutex guards the windows table and the palette release in
// DeleteObject.
struct Contexts {
    std::mutex mutex;
    DeviceContext screen;
    std::map<HWND, std::unique_ptr<DeviceContext>> windows;
};

Contexts& C()
{
    // Built on first use, so it exists before any call reaches it.
    static Contexts c;
    return c;
}

}  // namespace

HDC GetDC(HWND hwnd)
{
    // A null window gets the single screen context, without taking the lock.
    if (!hwnd) return &C().screen;
    if (!IsWindow(hwnd)) return nullptr;
    std::lock_guard<std::mutex> lock(C().mutex);
    // Each window keeps one context for its lifetime, so repeated calls return the same pointer
    // and a selected palette stays selected.
    auto& dc = C().windows[hwnd];
    if (!dc) dc = std::make_unique<DeviceContext>();
    dc->window = hwnd;
    return dc.get();
}

// Contexts are owned by the table, so releasing one frees nothing.
int ReleaseDC(HWND, HDC dc) { return dc ? 1 : 0; }

int GetDeviceCaps(HDC dc, int index)
{
    if (!dc) return 0;
    switch (index) {
    case BITSPIXEL: return 32;
    // NUMRESERVED answers 20; other indexes, including SIZEPALETTE and RASTERCAPS, answer 0.
    case NUMRESERVED: return 20;
    default: return 0;
    }
}

UINT GetSystemPaletteEntries(HDC, UINT, UINT, PALETTEENTRY*) { return 0; }

namespace {

// The colour an explicit palette entry names: the desktop's static
// colours, black at 0 and white at 255 (and black between, as the system
// palette reads).
std::uint32_t StaticColour(unsigned index) { return index == 255 ? 0xFFFFFFu : 0u; }

std::uint32_t EntryColour(const PALETTEENTRY& e)
{
    // With PC_EXPLICIT, red and green form a 16-bit index into the static colours: red 255 and
    // green 0 give index 255, white. Otherwise the bytes pack as 0x00RRGGBB, so (0x12, 0x34, 0x56)
    // gives 0x123456.
    if (e.peFlags & PC_EXPLICIT) return StaticColour(e.peRed | (unsigned(e.peGreen) << 8));
    return (std::uint32_t(e.peRed) << 16) | (std::uint32_t(e.peGreen) << 8) | e.peBlue;
}

}  // namespace

UINT GetSystemPaletteUse(HDC dc) { return dc ? SYSPAL_STATIC : SYSPAL_ERROR; }

HPALETTE CreatePalette(const LOGPALETTE* palette)
{
    // Only version 0x300 with 1 to 256 entries is accepted.
    if (!palette || palette->palVersion != 0x300 || palette->palNumEntries == 0 || palette->palNumEntries > 256)
        return nullptr;
    auto* p = new LogicalPalette;
    const PALETTEENTRY* e = palette->palPalEntry;
    p->entries.assign(e, e + palette->palNumEntries);
    return p;
}

HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL)
{
    if (!dc) return nullptr;
    HPALETTE old = dc->palette;
    // BitBlt reads the selected palette directly, so a new selection takes effect on the next blit
    // whether or not RealizePalette is called.
    dc->palette = palette;
    return old;
}

UINT RealizePalette(HDC dc)
{
    if (!dc || !dc->palette) return 0;
    return static_cast<UINT>(dc->palette->entries.size());
}

BOOL UnrealizeObject(HPALETTE palette) { return palette ? TRUE : FALSE; }

UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries)
{
    if (!palette) return 0;
    // A null buffer asks for the entry count.
    if (!entries) return static_cast<UINT>(palette->entries.size());
    UINT n = 0;
    // Copies at most count entries from start; a start past the end copies none and returns 0.
    for (UINT i = start; i < palette->entries.size() && n < count; ++i, ++n)
        entries[n] = palette->entries[i];
    return n;
}

BOOL DeleteObject(HPALETTE palette)
{
    if (!palette) return FALSE;
    // A context that still has it selected lets go of it.
    std::lock_guard<std::mutex> lock(C().mutex);
    // Window contexts and the screen context that still hold the palette drop it before it is
    // freed.
    for (auto& [hwnd, dc] : C().windows)
        if (dc->palette == palette) dc->palette = nullptr;
    if (C().screen.palette == palette) C().screen.palette = nullptr;
    delete palette;
    return TRUE;
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, void* section, DWORD offset)
{
    if (bits) *bits = nullptr;
    // Section and offset must be null and 0, or the call fails; *bits was cleared first, so any
    // failure leaves it null.
    if (!info || section || offset) return nullptr;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biPlanes != 1 || h.biBitCount != 8 || h.biCompression != BI_RGB)
        return nullptr;
    if (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS) return nullptr;
    // Width must be 1 to 0x7FFF; height must be nonzero and within ±0x7FFF, and a negative height
    // means top-down rows.
    if (h.biWidth <= 0 || h.biWidth > 0x7FFF || h.biHeight == 0 || h.biHeight < -0x7FFF || h.biHeight > 0x7FFF)
        return nullptr;
    auto* b = new DibBitmap;
    b->width = h.biWidth;
    b->height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    b->bottomUp = h.biHeight > 0;
    // Rows round up to 4 bytes: a width of 10 gives (80 + 31) / 32 * 4 = 12 bytes.
    b->rowBytes = (h.biWidth * 8 + 31) / 32 * 4;
    b->usage = usage;
    // A biClrUsed of 0, or of 256 and over, reads a full 256-entry table; colours not read stay 0.
    const UINT used = h.biClrUsed && h.biClrUsed < 256 ? h.biClrUsed : 256;
    // The table starts biSize bytes after the header, so a larger header is skipped over.
    const auto* table = reinterpret_cast<const BYTE*>(info) + h.biSize;
    for (UINT i = 0; i < used; ++i) {
        if (usage == DIB_PAL_COLORS) {
            WORD index;
            std::memcpy(&index, table + 2 * i, 2);
            b->colours[i] = index;
        } else {
            RGBQUAD q;
            std::memcpy(&q, table + 4 * i, 4);
            b->colours[i] = (std::uint32_t(q.rgbRed) << 16) | (std::uint32_t(q.rgbGreen) << 8) | q.rgbBlue;
        }
    }
    // Pixels start zeroed. *bits points into this vector, which is never resized afterwards.
    b->pixels.assign(static_cast<std::size_t>(b->rowBytes) * static_cast<std::size_t>(b->height), 0);
    if (bits) *bits = b->pixels.data();
    return b;
}

BOOL DeleteObject(HBITMAP bitmap)
{
    if (!bitmap) return FALSE;
    delete bitmap;
    return TRUE;
}

HDC CreateCompatibleDC(HDC)
{
    // The source context is ignored. A memory context has no window, so it can only serve as a
    // BitBlt source.
    auto* dc = new DeviceContext;
    dc->memory = true;
    return dc;
}

BOOL DeleteDC(HDC dc)
{
    // Window and screen contexts belong to the table and are refused.
    if (!dc || !dc->memory) return FALSE;
    delete dc;
    return TRUE;
}

HBITMAP SelectObject(HDC dc, HBITMAP bitmap)
{
    if (!dc) return nullptr;
    // Returns the previously selected bitmap so the caller can put it back.
    HBITMAP old = dc->bitmap;
    dc->bitmap = bitmap;
    return old;
}

BOOL BitBlt(HDC target, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD rop)
{
    // The source needs a selected bitmap and the target a window, so screen and memory contexts
    // cannot be targets.
    if (!target || !source || rop != SRCCOPY || !source->bitmap || !target->window) return FALSE;
    if (!IsWindow(target->window)) return FALSE;
    RECT client{};
    GetClientRect(target->window, &client);
    const int fw = client.right - client.left, fh = client.bottom - client.top;
    // An empty client area draws nothing but still reports success.
    if (fw <= 0 || fh <= 0) return TRUE;
    // The frame follows the client size; a resize clears it to black, so the earlier picture is
    // lost.
    if (target->frameWidth != fw || target->frameHeight != fh) {
        target->frame.assign(static_cast<std::size_t>(fw) * static_cast<std::size_t>(fh), 0);
        target->frameWidth = fw;
        target->frameHeight = fh;
    }
    const DibBitmap& b = *source->bitmap;
    const LogicalPalette* palette = target->palette;
    // Each pixel is clipped against both the window and the bitmap; pixels outside either are
    // skipped and keep the frame's old content.
    for (int j = 0; j < height; ++j) {
        const int ty = y + j, sy = sourceY + j;
        if (ty < 0 || ty >= fh || sy < 0 || sy >= b.height) continue;
        // Bottom-up DIBs store the last row first: with a height of 4, source row 0 is stored as
        // row 3.
        const int row = b.bottomUp ? b.height - 1 - sy : sy;
        const std::uint8_t* in = b.pixels.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(b.rowBytes);
        std::uint32_t* out = target->frame.data() + static_cast<std::size_t>(ty) * static_cast<std::size_t>(fw);
        for (int i = 0; i < width; ++i) {
            const int tx = x + i, sx = sourceX + i;
            if (tx < 0 || tx >= fw || sx < 0 || sx >= b.width) continue;
            const std::uint32_t c = b.colours[in[sx]];
            // RGB tables already hold 0x00RRGGBB. Palette indices go through the target's palette;
            // with no palette, or an index out of range, the low byte becomes grey, so index 5
            // gives 0x050505.
            if (b.usage == DIB_RGB_COLORS)
                out[tx] = c;
            else if (palette && c < palette->entries.size())
                out[tx] = EntryColour(palette->entries[c]);
            else
                out[tx] = (c & 0xFF) * 0x010101u;
        }
    }
    // The whole frame is presented after every blit, not just the copied rectangle.
    platform::PresentFrame(target->window, fw, fh, target->frame.data(), fw);
    return TRUE;
}

BOOL GdiFlush() { return TRUE; }

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint)
{
    HDC dc = GetDC(hwnd);
    if (!dc) return nullptr;
    // Validates the whole window at once, and the paint rectangle is always the full client area.
    ValidateRect(hwnd, nullptr);
    if (paint) {
        paint->hdc = dc;
        paint->fErase = FALSE;
        GetClientRect(hwnd, &paint->rcPaint);
    }
    return dc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT*) { return IsWindow(hwnd); }

BOOL GetTextMetricsA(HDC dc, TEXTMETRICA* metrics)
{
    if (!dc || !metrics) return FALSE;
    *metrics = TEXTMETRICA{};
    // Fixed metrics: a height of 16 is ascent 13 plus descent 3.
    metrics->tmHeight = 16;
    metrics->tmAscent = 13;
    metrics->tmDescent = 3;
    metrics->tmInternalLeading = 3;
    metrics->tmExternalLeading = 0;
    metrics->tmAveCharWidth = 7;
    metrics->tmMaxCharWidth = 14;
    metrics->tmWeight = 700;
    metrics->tmDigitizedAspectX = 96;
    metrics->tmDigitizedAspectY = 96;
    metrics->tmFirstChar = 0x20;
    metrics->tmLastChar = 0xFF;
    metrics->tmDefaultChar = 0x80;
    metrics->tmBreakChar = 0x20;
    metrics->tmPitchAndFamily = TMPF_FIXED_PITCH | FF_SWISS;
    return TRUE;
}

}  // namespace win32
