/*
 * Drives a display back-end through a table of twelve function pointers indexed by Entry, which
 * setDeviceType fills with display-host functions for the engine device or through krBackendLoad
 * for the others. Each call hands the device a record that points at the surface's live rectangles
 * and pixel-memory field, so a device's writes land in the surface itself. setDeviceType comes
 * first, then open, since the buffer, present and palette calls return 1 without an owner.
 * addDirtyRect grows the dirty rectangle, and clearDirty repaints only that area before marking it
 * empty again.
 */
#include "framework/display/KrDisplaySurface.h"

#include <new>

#include "engine/pixelmap/VxPixelmap.h"
#include "framework/display/KrDisplayBackends.h"
#include "framework/display/KrDisplayHost.h"
#include "framework/display/KrStage.h"

namespace {

// Default for every table entry; returning 0 makes any entry a device leaves unset report success.
int empty(void*) { return 0; }

// Adapts a function taking a typed record to the table's void* signature.
template <int (*F)(KrDeviceCall*)>
int callFunc(void* record)
{
    return F(static_cast<KrDeviceCall*>(record));
}

template <int (*F)(KrDevicePaletteCall*)>
int paletteFunc(void* record)
{
    return F(static_cast<KrDevicePaletteCall*>(record));
}

// Cuts a value to 16 bits, as the rectangle fills take them.
vx_int32 cut16(std::int32_t v) { return static_cast<vx_int16>(v); }

}  // namespace

// The dirty rectangle is allocated and then set empty; the screen rectangle stays zero here and is
// changed only by devices, through the call record's pointer.
KrDisplaySurface::KrDisplaySurface()
    : deviceFuncs{},
      deviceData(nullptr),
      deviceType(DeviceNone),
      owner(nullptr),
      deviceOwnedPixels(0),
      pixelMemory(nullptr),
      clearBackBuffer(0),
      clearColour(0),
      backBuffer(nullptr),
      depthBuffer(nullptr),
      dirtyRect(new std::int32_t[4]),
      screenRect(new std::int32_t[4]{0, 0, 0, 0})
{
    makeDirtyEmpty();
}

// Palette release and buffer freeing both go through the device table, so they must run before the
// device is unloaded.
KrDisplaySurface::~KrDisplaySurface()
{
    releasePalette(&deviceType);
    if (backBuffer || depthBuffer) {
        run(FreeBuffers);
        backBuffer = nullptr;
        depthBuffer = nullptr;
    }
    delete[] dirtyRect;
    delete[] screenRect;
    unloadDevice();
}

KrDeviceCall KrDisplaySurface::call()
{
    // The record holds pointers to the surface's own arrays and pixel-memory field, so a device
    // that writes through them changes the surface.
    return KrDeviceCall{owner, backBuffer, depthBuffer, dirtyRect, screenRect, deviceData, &pixelMemory};
}

// A fresh record is built for each call; an absent entry counts as success.
int KrDisplaySurface::run(Entry entry)
{
    KrDeviceFunc f = deviceFuncs[entry];
    if (!f) return 0;
    KrDeviceCall c = call();
    return f(&c);
}

// Empty means min above max: the first rectangle added replaces every edge, and clearDirty's min
// <= max test skips an empty one.
void KrDisplaySurface::makeDirtyEmpty()
{
    dirtyRect[0] = EmptyMin;
    dirtyRect[1] = EmptyMin;
    dirtyRect[2] = EmptyMax;
    dirtyRect[3] = EmptyMax;
}

void KrDisplaySurface::unloadDevice()
{
    // Type 4 has no unload step beyond its record.
    if (deviceType == DeviceEngine)
        delete[] static_cast<KrHostWord*>(deviceData);
    else
        krBackendUnload(deviceType, deviceData, owner);
    deviceData = nullptr;
}

// Every entry is reset to empty before loading, so no entry the new device leaves unset can call
// into the old one; for the engine device Hook, HandleMessage, FreeBuffers, Flip and SetPalette
// stay empty.
int KrDisplaySurface::setDeviceType(const int* type)
{
    if (!type) return 1;
    if (*type == deviceType) return 0;
    if (deviceType != DeviceNone) unloadDevice();
    for (KrDeviceFunc& f : deviceFuncs)
        f = empty;
    if (*type == DeviceEngine) {
        deviceFuncs[SelectSize] = callFunc<krHostSelectSize>;
        deviceFuncs[Open] = callFunc<krHostOpen>;
        deviceFuncs[Close] = callFunc<krHostCloseWindow>;
        deviceFuncs[CreateBuffers] = callFunc<krHostCreateBuffers>;
        deviceFuncs[Present] = callFunc<krHostPresent>;
        deviceFuncs[GetPalette] = paletteFunc<krHostGetPalette>;
        deviceFuncs[ReleasePalette] = paletteFunc<krHostReleasePalette>;
        deviceData = owner ? krHostNewDeviceRecord(owner->window, owner->deviceContext)
                           : krHostNewDeviceRecord(nullptr, nullptr);
        krHostReset(deviceData);
    } else {
        deviceData = krBackendLoad(*type, deviceFuncs);
    }
    deviceType = *type;
    return 0;
}

int KrDisplaySurface::selectSize() { return run(SelectSize); }

int KrDisplaySurface::deviceHook() { return run(Hook); }

// The owner is stored even when the device's open fails, and the device's status is returned.
int KrDisplaySurface::open(KrWindowStage* newOwner)
{
    if (!newOwner) return 1;
    KrDeviceCall c = call();
    c.owner = newOwner;
    // The host keeps the call record while the device is open, so it must
    // outlive this call: the surface's own copy serves.
    openCall = c;
    const int status = deviceFuncs[Open] ? deviceFuncs[Open](&openCall) : 0;
    owner = newOwner;
    return status;
}

int KrDisplaySurface::close()
{
    if (!owner) return 1;
    if (backBuffer || depthBuffer) {
        run(FreeBuffers);
        backBuffer = nullptr;
        depthBuffer = nullptr;
    }
    return run(Close);
}

int KrDisplaySurface::handleMessage(KrEventRecord* message)
{
    if (!backBuffer || !depthBuffer || !owner || !message) return 1;
    KrDeviceMessageCall c{owner, backBuffer, depthBuffer, dirtyRect, screenRect, message, deviceData};
    return deviceFuncs[HandleMessage] ? deviceFuncs[HandleMessage](&c) : 0;
}

// A device that fills the pixel-memory field supplies the back buffer's pixels, and
// deviceOwnedPixels records that. If the host lacks any engine buffer, 0 is returned and the
// surface's buffer pointers are left unchanged.
int KrDisplaySurface::createBuffers()
{
    if (!owner) return 1;
    if ((backBuffer || depthBuffer) && deviceType != DeviceEngine) freeBuffers();
    if (const int status = run(CreateBuffers)) return status;
    deviceOwnedPixels = pixelMemory != nullptr;
    vx_pixelmap* back;
    vx_pixelmap* depth;
    if (deviceType == DeviceEngine) {
        back = krHostBackBuffer();
        depth = krHostDepthBuffer();
        if (!back || !depth || !krHostScreen()) return 0;
    } else {
        back = VxPixelmapAllocate(VX_PMT_INDEX_8, screenRect[2], screenRect[3], pixelMemory, VX_PMAF_BOTTOM_UP);
        depth = back ? VxPixelmapMatch(back, VX_PMMATCH_DEPTH_16) : nullptr;
        if (!back || !depth) {
            if (back) {
                // Device-supplied pixels are detached before the free, which leaves that memory to
                // the device.
                if (deviceOwnedPixels) back->pixels = nullptr;
                VxPixelmapFree(back);
            }
            return 1;
        }
    }
    // The origins are centred, so a 640 x 480 buffer gets origin (320, 240).
    back->origin_x = static_cast<vx_int16>(back->width / 2);
    back->origin_y = static_cast<vx_int16>(back->height / 2);
    depth->origin_x = static_cast<vx_int16>(depth->width / 2);
    depth->origin_y = static_cast<vx_int16>(depth->height / 2);
    VxPixelmapFill(back, 0);
    VxPixelmapFill(depth, 0xFFFFFFFF);
    backBuffer = back;
    depthBuffer = depth;
    // The whole screen is marked dirty, so the first clearDirty clears all of it.
    dirtyRect[0] = 0;
    dirtyRect[1] = 0;
    dirtyRect[2] = screenRect[2];
    dirtyRect[3] = screenRect[3];
    return 0;
}

int KrDisplaySurface::freeBuffers()
{
    if (!owner) return 1;
    if (!backBuffer && !depthBuffer) return 0;
    run(FreeBuffers);
    if (deviceOwnedPixels) {
        if (backBuffer) backBuffer->pixels = nullptr;
        deviceOwnedPixels = 0;
    }
    // The engine device's buffers are the host's, which frees them itself.
    if (deviceType != DeviceEngine) {
        if (backBuffer) VxPixelmapFree(backBuffer);
        if (depthBuffer) VxPixelmapFree(depthBuffer);
    }
    backBuffer = nullptr;
    depthBuffer = nullptr;
    for (int i = 0; i < 4; ++i)
        dirtyRect[i] = 0;
    return 0;
}

// Dirty coordinates are buffer-absolute and the fills are origin-relative: with origin (320, 240)
// and a dirty rectangle of (310, 235, 330, 245), the fills start at (-10, -5) and are 20 wide and
// 10 high. Depth is always reset; the back buffer is cleared only when the clear flag is set.
int KrDisplaySurface::clearDirty()
{
    if (!backBuffer || !depthBuffer || !owner || !dirtyRect) return 1;
    if (dirtyRect[0] <= dirtyRect[2] && dirtyRect[1] <= dirtyRect[3]) {
        const std::int32_t w = dirtyRect[2] - dirtyRect[0], h = dirtyRect[3] - dirtyRect[1];
        if (clearBackBuffer)
            VxPixelmapRectangleFill(backBuffer, cut16(dirtyRect[0] - backBuffer->origin_x),
                                    cut16(dirtyRect[1] - backBuffer->origin_y), cut16(w), cut16(h), clearColour);
        VxPixelmapRectangleFill(depthBuffer, cut16(dirtyRect[0] - depthBuffer->origin_x),
                                cut16(dirtyRect[1] - depthBuffer->origin_y), cut16(w), cut16(h), 0xFFFFFFFF);
    }
    makeDirtyEmpty();
    return 0;
}

int KrDisplaySurface::getDirtyRect(std::int32_t** out)
{
    if (!out) return 1;
    *out = dirtyRect;
    return 0;
}

int KrDisplaySurface::getScreenRect(std::int32_t** out)
{
    if (!out) return 1;
    *out = screenRect;
    return 0;
}

// Bounds are relative to the back buffer's origin: with origin (320, 240), the bounds (-10, -5,
// 10, 5) become (310, 235, 330, 245). A shifted edge below zero takes its empty value, which never
// wins its comparison, so that edge of the dirty rectangle stays where it was.
int KrDisplaySurface::addDirtyRect(const std::int32_t bounds[4])
{
    if (!bounds) return 1;
    const std::int32_t ox = backBuffer ? backBuffer->origin_x : 0;
    const std::int32_t oy = backBuffer ? backBuffer->origin_y : 0;
    std::int32_t r[4] = {bounds[0] + ox, bounds[1] + oy, bounds[2] + ox, bounds[3] + oy};
    if (r[0] < 0) r[0] = EmptyMin;
    if (r[1] < 0) r[1] = EmptyMin;
    if (r[2] < 0) r[2] = EmptyMax;
    if (r[3] < 0) r[3] = EmptyMax;
    if (r[0] < dirtyRect[0]) dirtyRect[0] = r[0];
    if (r[1] < dirtyRect[1]) dirtyRect[1] = r[1];
    if (r[2] > dirtyRect[2]) dirtyRect[2] = r[2];
    if (r[3] > dirtyRect[3]) dirtyRect[3] = r[3];
    return 0;
}

int KrDisplaySurface::getBackBuffer(vx_pixelmap** out)
{
    if (out) *out = backBuffer;
    return 0;
}

int KrDisplaySurface::getDepthBuffer(vx_pixelmap** out)
{
    if (out) *out = depthBuffer;
    return 0;
}

int KrDisplaySurface::present()
{
    if (!backBuffer || !depthBuffer || !owner) return 1;
    return run(Present);
}

int KrDisplaySurface::flip()
{
    if (!backBuffer || !depthBuffer || !owner) return 1;
    return run(Flip);
}

int KrDisplaySurface::setClear(int flag, std::uint32_t colour)
{
    clearBackBuffer = flag;
    clearColour = colour;
    return 0;
}

int KrDisplaySurface::setPalette(KrColorTable* table)
{
    if (!owner) return 1;
    KrDevicePaletteCall c{owner, table, deviceData};
    int status = deviceFuncs[SetPalette] ? deviceFuncs[SetPalette](&c) : 0;
    // A DIB-section device's buffers are rebuilt after the palette change, and the status of
    // createBuffers is then returned.
    if (deviceType == DeviceDibSection && backBuffer) {
        status = freeBuffers();
        status = createBuffers();
    }
    return status;
}

int KrDisplaySurface::getPalette(KrColorTable* table)
{
    if (!owner) return 1;
    KrDevicePaletteCall c{owner, table, deviceData};
    return deviceFuncs[GetPalette] ? deviceFuncs[GetPalette](&c) : 0;
}

int KrDisplaySurface::releasePalette(void* argument)
{
    if (!owner) return 1;
    KrDevicePaletteCall c{owner, argument, deviceData};
    return deviceFuncs[ReleasePalette] ? deviceFuncs[ReleasePalette](&c) : 0;
}

int KrDisplaySurface::freeHostBuffers() { return krHostFreeRenderBuffers(); }
int KrDisplaySurface::startHostDevice(void* state) { return krHostStartDevice(static_cast<KrHostState*>(state)); }
int KrDisplaySurface::refreshHost() { return krHostRefresh(); }
int KrDisplaySurface::stopHost() { return krHostStop(); }
int KrDisplaySurface::initHost() { return krHostInit(); }
int KrDisplaySurface::resizeHostBuffers(void* state, int width, int height)
{
    return krHostResizeBuffers(static_cast<KrHostState*>(state), width, height);
}
