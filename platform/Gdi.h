// Device contexts and the little of GDI that the display code asks: the
// desktop's colour depth and the system palette. The desktop is always
// true colour here, so there is no system palette to read.
#pragma once

#include "platform/Win32Types.h"

namespace win32 {

struct DeviceContext;
using HDC = DeviceContext*;

// GetDeviceCaps indexes.
constexpr int BITSPIXEL = 12;
constexpr int SIZEPALETTE = 104;
constexpr int RASTERCAPS = 38;
constexpr int RC_PALETTE = 0x0100;

struct PALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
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

}  // namespace win32
