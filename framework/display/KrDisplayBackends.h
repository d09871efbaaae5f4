// The display surface's back-ends besides the engine device: type 1 draws
// through a GDI DIB section in a normal window, type 2 through DirectDraw
// in a window, type 3 through DirectDraw in exclusive full-screen mode.
// Each fills the surface's twelve-entry device table and keeps a record of
// its own as the surface's device data. The stage fixes its device type
// to the engine device, so the game never selects these.
//
// DirectDraw is the "DDRAW" module's DirectDrawCreate (taken when the
// module is loaded, else loaded); CreateDIBSection is looked up by name in
// "GDI32".
#pragma once

#include <cstdint>

#include "framework/display/KrDisplaySurface.h"
#include "platform/DDraw.h"
#include "platform/Gdi.h"

struct KrBackendMode {
    int width;
    int height;
    int bits;  // for full screen
};

// 5 to 7: 640 x 480, 8 to 10: 800 x 600, 11 to 13: 1024 x 768, 14 to 16:
// 1280 x 1024, 17: 1600 x 1200, any other number 320 x 240; bits 8 for 5,
// 8, 11, 14, 17 and the default, 16 for 6, 9, 12, 15, 24 for 7, 10, 13, 16.
KrBackendMode krBackendModeByConfiguration(int configuration);

// Bytes of one 8-bit DIB row (rounded up to whole 32-bit words), and of
// the whole image of `height` rows.
std::uint32_t krDibRowBytes(int width);
std::uint32_t krDibImageSize(int width, int height);

using KrCreateDibSection = win32::HBITMAP (*)(win32::HDC dc, const win32::BITMAPINFO* info, win32::UINT usage,
                                              void** bits, void* section, win32::DWORD offset);

// The DIB's bitmap information: the header and 256 palette indices.
struct KrDibInfo {
    win32::BITMAPINFOHEADER header;
    win32::WORD indices[256];
};
static_assert(sizeof(KrDibInfo) == 552);

struct KrDibRecord {
    KrCreateDibSection createDibSection;  // null when "GDI32" has none
    KrDibInfo* info;
    win32::HBITMAP bitmap;
    win32::HPALETTE palette;
    win32::HDC deviceContext;  // the window's
    win32::HWND window;
};

struct KrDirectDrawRecord {
    // The surface kinds.
    enum Kind : int { None = 0, PrimaryOnly = 1, OneBackBuffer = 2, TwoBackBuffers = 3 };

    win32::LPDIRECTDRAWCREATE directDrawCreate;
    win32::HWND window;
    win32::HMODULE module;  // set when "DDRAW" had to be loaded
    int locked;             // the off-screen or back surface is locked
    win32::IDirectDraw* object;
    win32::IDirectDrawSurface* primary;
    // Windowed: the off-screen surface; full screen: the attached back
    // buffer (with a primary alone, the primary itself).
    win32::IDirectDrawSurface* back;
    win32::IDirectDrawPalette* palette;
    int palettePending;  // the palette must be attached to the surfaces again
    int kind;
};

// The load step of `setDeviceType`: fills the table of a type from 1 to 3
// and makes its record (null for another type or without memory).
void* krBackendLoad(int type, KrDeviceFunc table[KrDisplaySurface::EntryCount]);
// The unload step: closes what the record holds and frees it.
void krBackendUnload(int type, void* deviceData, KrWindowStage* owner);

// DirectDraw failures that no device function answers for go to this
// hook, empty by default.
using KrDirectDrawErrorHook = void (*)(const char* call, win32::HRESULT result);
KrDirectDrawErrorHook krSetDirectDrawErrorHook(KrDirectDrawErrorHook hook);

// The windowed DirectDraw window's paint: the stage's paint between
// BeginPaint and EndPaint, not entered again while it runs. No device
// table installs it.
int krDirectDrawPaint(KrDeviceMessageCall* call);
