// DirectDraw, shaped like DDRAW.DLL of DirectX 5: the DirectDraw object
// with its cooperative level and display mode, surfaces (primary, flip
// chains with attached back buffers, off-screen plain) that are locked,
// blitted and flipped, and 256-entry palettes, with COM-style reference
// counting. The "DDRAW" driver module exports DirectDrawCreate, which
// makes these objects.
//
// Surfaces are plain memory of the display mode's depth (8, 16, 24 or 32
// bits). What reaches a primary surface (a blit onto it, an unlock of it,
// a flip of its chain) is shown in the cooperative window through the
// platform's PresentFrame: 8-bit pixels through the palette attached to
// the primary (a grey ramp without one), 16-bit as RGB 565, 24- and
// 32-bit as blue, green, red. In the normal cooperative level the primary
// is the size of the window's client area; in exclusive mode it is the
// display mode's, and setting a mode puts the window full screen until
// the mode is restored.
//
// Surfaces are never lost by themselves and never busy. Tests make them
// so: LoseSurfaces marks every live surface lost (it answers
// DDERR_SURFACELOST until restored), and FailNext makes the next calls of
// one kind answer a given result (DDERR_WASSTILLDRAWING, a failed flip
// chain, a restore that fails).
#pragma once

#include <cstdint>

#include "platform/Gdi.h"
#include "platform/Win32Types.h"
#include "platform/mm/DSound.h"  // IUnknown, IID

namespace win32 {

extern const IID IID_IDirectDraw;
extern const IID IID_IDirectDrawSurface;
extern const IID IID_IDirectDrawPalette;

constexpr HRESULT DD_OK = 0;
constexpr HRESULT DDERR_GENERIC = static_cast<HRESULT>(0x80004005);
constexpr HRESULT DDERR_UNSUPPORTED = static_cast<HRESULT>(0x80004001);
constexpr HRESULT DDERR_OUTOFMEMORY = static_cast<HRESULT>(0x8007000E);
constexpr HRESULT DDERR_INVALIDPARAMS = static_cast<HRESULT>(0x80070057);
constexpr HRESULT DDERR_INVALIDOBJECT = static_cast<HRESULT>(0x88760082);
constexpr HRESULT DDERR_INVALIDMODE = static_cast<HRESULT>(0x88760078);
constexpr HRESULT DDERR_NOEXCLUSIVEMODE = static_cast<HRESULT>(0x887600E1);
constexpr HRESULT DDERR_NOCOOPERATIVELEVELSET = static_cast<HRESULT>(0x887600D4);
constexpr HRESULT DDERR_NOFLIPHW = static_cast<HRESULT>(0x887600B4);
constexpr HRESULT DDERR_NOTFOUND = static_cast<HRESULT>(0x887600FF);
constexpr HRESULT DDERR_NOTFLIPPABLE = static_cast<HRESULT>(0x8876021A);
constexpr HRESULT DDERR_NOTLOCKED = static_cast<HRESULT>(0x887601E8);
constexpr HRESULT DDERR_SURFACEBUSY = static_cast<HRESULT>(0x887601AE);
constexpr HRESULT DDERR_SURFACELOST = static_cast<HRESULT>(0x887601C2);
constexpr HRESULT DDERR_WASSTILLDRAWING = static_cast<HRESULT>(0x8876021C);
constexpr HRESULT DDERR_PRIMARYSURFACEALREADYEXISTS = static_cast<HRESULT>(0x88760234);

// Cooperative levels.
constexpr DWORD DDSCL_FULLSCREEN = 0x0001;
constexpr DWORD DDSCL_ALLOWREBOOT = 0x0002;
constexpr DWORD DDSCL_NOWINDOWCHANGES = 0x0004;
constexpr DWORD DDSCL_NORMAL = 0x0008;
constexpr DWORD DDSCL_EXCLUSIVE = 0x0010;
constexpr DWORD DDSCL_ALLOWMODEX = 0x0040;

// Surface description fields.
constexpr DWORD DDSD_CAPS = 0x0001;
constexpr DWORD DDSD_HEIGHT = 0x0002;
constexpr DWORD DDSD_WIDTH = 0x0004;
constexpr DWORD DDSD_PITCH = 0x0008;
constexpr DWORD DDSD_BACKBUFFERCOUNT = 0x0020;
constexpr DWORD DDSD_LPSURFACE = 0x0800;

// Surface capabilities.
constexpr DWORD DDSCAPS_BACKBUFFER = 0x0004;
constexpr DWORD DDSCAPS_COMPLEX = 0x0008;
constexpr DWORD DDSCAPS_FLIP = 0x0010;
constexpr DWORD DDSCAPS_FRONTBUFFER = 0x0020;
constexpr DWORD DDSCAPS_OFFSCREENPLAIN = 0x0040;
constexpr DWORD DDSCAPS_PRIMARYSURFACE = 0x0200;
constexpr DWORD DDSCAPS_SYSTEMMEMORY = 0x0800;

constexpr DWORD DDLOCK_SURFACEMEMORYPTR = 0x0000;
constexpr DWORD DDLOCK_WAIT = 0x0001;
constexpr DWORD DDBLT_ROP = 0x00020000;
constexpr DWORD DDBLT_WAIT = 0x01000000;
constexpr DWORD DDFLIP_WAIT = 0x0001;

// Palette capabilities.
constexpr DWORD DDPCAPS_8BIT = 0x0004;
constexpr DWORD DDPCAPS_INITIALIZE = 0x0008;
constexpr DWORD DDPCAPS_ALLOW256 = 0x0040;

struct DDSCAPS {
    DWORD dwCaps = 0;
};

struct DDSURFACEDESC {
    DWORD dwSize = 0;
    DWORD dwFlags = 0;
    DWORD dwHeight = 0;
    DWORD dwWidth = 0;
    LONG lPitch = 0;
    DWORD dwBackBufferCount = 0;
    DWORD dwBitCount = 0;  // answered by GetSurfaceDesc and Lock
    void* lpSurface = nullptr;
    DDSCAPS ddsCaps;
};

struct DDBLTFX {
    DWORD dwSize = 0;
    DWORD dwROP = 0;
};

class IDirectDrawPalette : public IUnknown {
public:
    virtual HRESULT GetEntries(DWORD flags, DWORD base, DWORD count, PALETTEENTRY* entries) = 0;
    virtual HRESULT SetEntries(DWORD flags, DWORD base, DWORD count, const PALETTEENTRY* entries) = 0;
};

class IDirectDrawSurface : public IUnknown {
public:
    // Copies the source rectangle (the whole source when null) into the
    // destination rectangle (the whole surface when null), stretching by
    // nearest pixel; both surfaces of one depth.
    virtual HRESULT Blt(RECT* destination, IDirectDrawSurface* source, RECT* sourceRect, DWORD flags,
                        DDBLTFX* effects) = 0;
    // The front of a flip chain shows its next back buffer (the buffers
    // rotate); the target must be null.
    virtual HRESULT Flip(IDirectDrawSurface* target, DWORD flags) = 0;
    // The back buffer attached to a flip chain's front (DDSCAPS_BACKBUFFER),
    // with a reference added.
    virtual HRESULT GetAttachedSurface(DDSCAPS* caps, IDirectDrawSurface** out) = 0;
    virtual HRESULT GetSurfaceDesc(DDSURFACEDESC* description) = 0;
    virtual HRESULT IsLost() = 0;
    // The whole surface only (the rectangle must be null).
    virtual HRESULT Lock(RECT* rect, DDSURFACEDESC* description, DWORD flags, void* event) = 0;
    virtual HRESULT Unlock(void* pointer) = 0;
    virtual HRESULT Restore() = 0;
    // Attaches (with a reference) or, with null, detaches the palette; an
    // 8-bit surface only.
    virtual HRESULT SetPalette(IDirectDrawPalette* palette) = 0;
    virtual HRESULT GetPalette(IDirectDrawPalette** out) = 0;
};

class IDirectDraw : public IUnknown {
public:
    virtual HRESULT CreateSurface(DDSURFACEDESC* description, IDirectDrawSurface** out, IUnknown* outer) = 0;
    virtual HRESULT CreatePalette(DWORD flags, PALETTEENTRY* entries, IDirectDrawPalette** out, IUnknown* outer) = 0;
    virtual HRESULT SetCooperativeLevel(HWND window, DWORD flags) = 0;
    // Exclusive mode only: 8, 16, 24 or 32 bits, up to 4096 x 4096.
    virtual HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bits) = 0;
    virtual HRESULT RestoreDisplayMode() = 0;
    virtual HRESULT FlipToGDISurface() = 0;
};

// The entry the "DDRAW" module exports under this name.
using LPDIRECTDRAWCREATE = HRESULT (*)(GUID* driver, IDirectDraw** out, IUnknown* outer);

// The default driver only (driver null).
HRESULT DirectDrawCreate(GUID* driver, IDirectDraw** out, IUnknown* outer);

}  // namespace win32

namespace platform::ddraw {

// The calls whose answers tests can set.
enum class Call : int {
    CreateSurface,
    CreatePalette,
    SetCooperativeLevel,
    SetDisplayMode,
    Lock,
    Blt,
    Flip,
    SetPalette,
    Restore,
    Count,
};

// The next `times` calls of that kind answer `result` without doing
// anything.
void FailNext(Call call, win32::HRESULT result, int times = 1);
// Marks every live surface lost.
void LoseSurfaces();
// Forgets the failures still to come and the call counts.
void Reset();
// How often each kind of call was made since the last Reset.
int CallCount(Call call);
// DirectDraw objects, surfaces and palettes alive now.
int LiveObjects();

struct DisplayMode {
    bool exclusive = false;
    bool set = false;  // a mode set and not restored
    int width = 0, height = 0, bits = 0;
};
// The display mode of the most recently made DirectDraw object.
DisplayMode CurrentDisplayMode();

}  // namespace platform::ddraw
