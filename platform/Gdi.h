// Device contexts and the little of GDI that the display code asks: the
// desktop's colour depth and the system palette, and 8-bit DIB sections
// with logical palettes drawn into a window with BitBlt. The desktop is
// always true colour here, so there is no system palette to read (it
// reads as black), and palettes are realised without a hardware palette
// to change. A BitBlt into a window's device context presents the
// window's picture through the platform's PresentFrame.
#pragma once

#include "platform/Win32Types.h"

namespace win32 {

struct DeviceContext;
using HDC = DeviceContext*;
struct DibBitmap;
using HBITMAP = DibBitmap*;
struct LogicalPalette;
using HPALETTE = LogicalPalette*;

// GetDeviceCaps indexes.
constexpr int BITSPIXEL = 12;
constexpr int SIZEPALETTE = 104;
constexpr int RASTERCAPS = 38;
constexpr int RC_PALETTE = 0x0100;
constexpr int NUMRESERVED = 106;

// GetSystemPaletteUse answers.
constexpr UINT SYSPAL_ERROR = 0;
constexpr UINT SYSPAL_STATIC = 1;
constexpr UINT SYSPAL_NOSTATIC = 2;

// Palette entry flags.
constexpr BYTE PC_RESERVED = 0x01;
constexpr BYTE PC_EXPLICIT = 0x02;
constexpr BYTE PC_NOCOLLAPSE = 0x04;

// CreateDIBSection colour tables: RGB quads, or 16-bit indices into the
// logical palette realised in the device context the DIB is drawn into.
constexpr UINT DIB_RGB_COLORS = 0;
constexpr UINT DIB_PAL_COLORS = 1;
constexpr DWORD BI_RGB = 0;
constexpr DWORD SRCCOPY = 0x00CC0020;

struct PALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
};

struct LOGPALETTE {
    WORD palVersion;
    WORD palNumEntries;
    PALETTEENTRY palPalEntry[1];  // palNumEntries of them
};

struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;  // positive: rows bottom-up
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};

struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};

// The header, then the colour table (biSize bytes after its start): 256
// RGB quads or, for DIB_PAL_COLORS, 256 16-bit palette indices.
struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};

struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
};

// The window's own device context (the same one on every call), or the
// screen's for a null window; null for a window that does not exist.
HDC GetDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC dc);
// BITSPIXEL: 32; SIZEPALETTE: 0; RASTERCAPS: no RC_PALETTE.
int GetDeviceCaps(HDC dc, int index);
// The entries read: always 0, as no palettised display exists.
UINT GetSystemPaletteEntries(HDC dc, UINT start, UINT count, PALETTEENTRY* entries);

// tmPitchAndFamily bits. A set TMPF_FIXED_PITCH bit means variable pitch.
constexpr BYTE TMPF_FIXED_PITCH = 0x01;
constexpr BYTE FF_SWISS = 0x20;

struct TEXTMETRICA {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    BYTE tmFirstChar;
    BYTE tmLastChar;
    BYTE tmDefaultChar;
    BYTE tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
};
// The metrics of the one font a device context has, the variable-pitch
// system font (16 pixels high, 7 wide on average, no external leading).
BOOL GetTextMetricsA(HDC dc, TEXTMETRICA* metrics);

// SYSPAL_STATIC: the desktop keeps its NUMRESERVED (20) static colours.
UINT GetSystemPaletteUse(HDC dc);

// Logical palettes (version 0x300, up to 256 entries).
HPALETTE CreatePalette(const LOGPALETTE* palette);
// Selects the palette into the context; returns the one selected before
// (null when none was).
HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL forceBackground);
// The number of entries realised: those of the selected palette.
UINT RealizePalette(HDC dc);
BOOL UnrealizeObject(HPALETTE palette);
UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries);
BOOL DeleteObject(HPALETTE palette);

// An 8-bit DIB section (other depths, compression and more than one plane
// are refused with null). Its rows are padded to whole 32-bit words; the
// pixel memory is written to *bits. The section handle and offset must be
// null and 0.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, void* section, DWORD offset);
BOOL DeleteObject(HBITMAP bitmap);
// A memory context, and the bitmap selected into it (the previous one is
// returned).
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
HBITMAP SelectObject(HDC dc, HBITMAP bitmap);
// Copies (SRCCOPY only) from the bitmap selected into `source` into the
// window of `target`. DIB_PAL_COLORS indices take their colours from the
// palette selected into the target context (a grey ramp without one).
// The window's picture is then presented.
BOOL BitBlt(HDC target, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD rop);
// Drawing is immediate here: nothing to flush.
BOOL GdiFlush();

// The window's context; the window counts as validated.
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint);

}  // namespace win32
