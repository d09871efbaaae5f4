// The display surface sits between the stage window and a display
// back-end. It keeps the back and depth buffers that the 3D forum renders
// into, a dirty rectangle, a screen rectangle and the clear settings, and
// drives its back-end through a table of twelve device functions chosen
// by the device type. Type 4, the engine's own display device run by the
// display host, is the one the game uses; types 1 to 3 are the DIB-section
// and DirectDraw back-ends (KrDisplayBackends.h); an unknown type gets the
// empty functions.
#pragma once

#include <cstdint>

#include "framework/KrEventTable.h"

struct vx_pixelmap;
class KrColorTable;
class KrWindowStage;

// What every device function except the palette ones receives. Each
// word is pointer-sized.
struct KrDeviceCall {
    KrWindowStage* owner;
    vx_pixelmap* backBuffer;
    vx_pixelmap* depthBuffer;
    std::int32_t* dirtyRect;   // min x, min y, max x, max y
    std::int32_t* screenRect;  // x, y, width, height
    void* deviceData;
    void** pixelMemory;  // the surface's pixel-memory field
};

// The record handleMessage's device function receives: the same first
// five words, then the window message and the device data.
struct KrDeviceMessageCall {
    KrWindowStage* owner;
    vx_pixelmap* backBuffer;
    vx_pixelmap* depthBuffer;
    std::int32_t* dirtyRect;
    std::int32_t* screenRect;
    KrEventRecord* message;
    void* deviceData;
};

// What the palette device functions receive.
struct KrDevicePaletteCall {
    KrWindowStage* owner;
    void* argument;  // a KrColorTable*, or for releasePalette the device type's address
    void* deviceData;
};

// A device function: 0 for success, non-zero for failure, unless said.
using KrDeviceFunc = int (*)(void* record);

class KrDisplaySurface {
public:
    enum DeviceType : int {
        DeviceNone = 0,
        DeviceDibSection = 1,
        DeviceDirectDrawWindow = 2,
        DeviceDirectDrawFullScreen = 3,
        DeviceEngine = 4,
    };
    // The entries of the device function table.
    enum Entry : int {
        SelectSize,
        Hook,
        Open,
        Close,
        HandleMessage,
        CreateBuffers,
        FreeBuffers,
        Present,
        Flip,
        SetPalette,
        GetPalette,
        ReleasePalette,
        EntryCount,
    };

    KrDisplaySurface();
    virtual ~KrDisplaySurface();
    KrDisplaySurface(const KrDisplaySurface&) = delete;
    KrDisplaySurface& operator=(const KrDisplaySurface&) = delete;

    // 1 without a type; 0 when it is the current one (nothing done).
    virtual int setDeviceType(const int* type);
    virtual int selectSize();
    virtual int deviceHook();
    // 1 without an owner; the owner is stored after the device's open.
    virtual int open(KrWindowStage* owner);
    virtual int close();
    virtual int handleMessage(KrEventRecord* message);
    virtual int createBuffers();
    virtual int freeBuffers();
    virtual int clearDirty();
    virtual int getDirtyRect(std::int32_t** out);
    virtual int getScreenRect(std::int32_t** out);
    virtual int addDirtyRect(const std::int32_t bounds[4]);
    virtual int getBackBuffer(vx_pixelmap** out);
    virtual int getDepthBuffer(vx_pixelmap** out);
    virtual int present();
    virtual int flip();
    virtual int setClear(int flag, std::uint32_t colour);
    virtual int setPalette(KrColorTable* table);
    virtual int getPalette(KrColorTable* table);
    virtual int releasePalette(void* argument);
    // Pass-throughs to the display host.
    virtual int freeHostBuffers();
    virtual int startHostDevice(void* state);
    virtual int refreshHost();
    virtual int stopHost();
    virtual int initHost();
    virtual int resizeHostBuffers(void* state, int width, int height);

    int getDeviceType() const { return deviceType; }
    void* getDeviceData() const { return deviceData; }
    KrWindowStage* getOwner() const { return owner; }

    static constexpr std::int32_t EmptyMin = 0x7FFFFFFF;
    static constexpr std::int32_t EmptyMax = static_cast<std::int32_t>(0x80000000u);

private:
    KrDeviceCall call();
    int run(Entry entry);
    void makeDirtyEmpty();
    void unloadDevice();

    KrDeviceFunc deviceFuncs[EntryCount];
    void* deviceData;
    int deviceType;
    KrWindowStage* owner;
    int deviceOwnedPixels;
    void* pixelMemory;
    int clearBackBuffer;
    std::uint32_t clearColour;
    vx_pixelmap* backBuffer;
    vx_pixelmap* depthBuffer;
    std::int32_t* dirtyRect;
    std::int32_t* screenRect;
    KrDeviceCall openCall;  // the record the open device keeps
};
