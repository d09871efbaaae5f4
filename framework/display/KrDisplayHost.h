// The display host: the framework's window layer for the engine's own
// display device (display-surface device type 4). It creates the game
// window, installs the engine's diagnostic handler, names the device and
// the search path, starts the device windowed or full screen with the
// palette "winstd.pal", allocates the back and depth buffers, begins the
// z-buffer and z-sort renderers, presents each frame by double buffering
// (with the crosshair drawn on top), and keeps a block of host state that
// the window-message handlers, the device menu and the game read. It also
// keeps the mouse position and button flags and wraps the performance
// counter.
#pragma once

#include <cstdint>

#include "framework/display/KrDisplaySurface.h"
#include "platform/Win32Types.h"

struct vx_actor;
struct vx_pixelmap;
struct vx_object;
namespace win32 {
struct DeviceContext;
}

// One word of the host state. Words that hold pointers or handles are
// pointer-sized, so every word is.
using KrHostWord = std::uintptr_t;
static_assert(sizeof(KrHostWord) == sizeof(void*));

// The host state: 26 words, laid out as the engine device's record. Which
// word holds what is the host's own business: everyone else reads the
// state through the accessors below.
constexpr int KrHostStateWords = 26;
struct KrHostState {
    KrHostWord word[KrHostStateWords];
};

// A new engine device record for the display surface (freed with
// delete[]): the host state's size, holding the owner's window and device
// context. Null when memory ran out.
KrHostWord* krHostNewDeviceRecord(win32::HWND window, win32::DeviceContext* context);

// The start-up map's display record as the host reads it. The shell hands
// it over once it has read "startup.map"; without one the host runs full
// screen on the configured devices.
struct KrDisplayRecord {
    std::int32_t width;
    std::int32_t height;
    std::int32_t bitDepth;
    char path[256];
    char device[256];
    char screenMode[256];
};
void krHostSetDisplayRecord(const KrDisplayRecord* record);
const KrDisplayRecord* krHostDisplayRecord();

// Device functions of type 4.
int krHostSelectSize(KrDeviceCall* call);
int krHostOpen(KrDeviceCall* call);
int krHostCloseWindow(KrDeviceCall* call);
int krHostCreateBuffers(KrDeviceCall* call);
int krHostPresent(KrDeviceCall* call);
int krHostGetPalette(KrDevicePaletteCall* call);
int krHostReleasePalette(KrDevicePaletteCall* call);
// The load step of type 4: resets the host words and the first four words
// of the device data.
int krHostReset(void* deviceData);

// Host operations.
int krHostInit();
int krHostStart();
int krHostBeginApp(const char* title, vx_pixelmap** screen, vx_pixelmap** back, vx_pixelmap** depth,
                   vx_pixelmap** palette, const char* paletteName);
int krHostStartDevice(KrHostState* state);
int krHostStop();
int krHostRestart();
int krHostToggleFullScreen(KrHostState* state);
int krHostResizeBuffers(KrHostState* state, int width, int height);
// Depth buffer, back buffer and screen; the second form leaves the screen.
int krHostFreeBuffers();
int krHostFreeRenderBuffers();
void krHostSetPalette(vx_pixelmap* palette);
void krHostSetRoot(vx_object* actor);
int krHostRefresh();
vx_pixelmap* krHostBackBuffer();
vx_pixelmap* krHostDepthBuffer();
vx_pixelmap* krHostScreen();
// The game window (null before the device starts) and the 3D forum's root
// actor (null until the forum hands it over with krHostSetRoot).
win32::HWND krHostWindow();
vx_actor* krHostRoot();
// Clips the cursor to the game window's client area, in screen
// coordinates (nothing without a window): the game's start, the quit
// prompt's exit and a cheat code take the pointer back into the window.
void krHostClipCursorToWindow();
// The palette pixelmap: the one the device start loaded, or the one set
// with krHostSetPalette; null before either.
vx_pixelmap* krHostPalette();
KrHostState* krHostGetState(KrHostState* out);
// For the tests of the state's layout only: the number of the word the
// name names ("Window", "FullScreen", ..., and of the device record
// "DevicePalette", "DeviceContext", "DeviceWindow"); -1 for any other name.
int krHostWordNumber(const char* name);

// The device-name table: 10 names of up to 19 characters, filled by the
// display-device menu. An empty entry starts the display record's device.
constexpr int KrHostDeviceNames = 10;
constexpr int KrHostDeviceNameSize = 20;
void krHostSetDeviceName(int index, const char* name);
const char* krHostDeviceName(int index);
// The name of the device the host starts: the table's entry at the device
// index, or the display record's device while that entry is empty; "" for
// neither.
const char* krHostCurrentDeviceName();
// The full-screen flag, the sizes the full-screen device and a sized back
// buffer take, and the device number, as the device menu sets them.
void krHostSetFullScreen(int flag, int width, int height);
void krHostSetSizedBackBuffer(int flag, int width, int height);
void krHostSetDeviceNumber(int number);
// The bits per pixel the device starts with (a display record's depth
// still wins when the device starts).
void krHostSetBitsPerPixel(int bits);
// What those set: the full-screen flag and the full-screen size; the
// sized back buffer's flag and size; the device number's low byte, the
// index of the device in the device-name table; the bits per pixel.
int krHostFullScreen();
void krHostGetFullScreenSize(int& width, int& height);
int krHostGetSizedBackBuffer(int& width, int& height);
int krHostDeviceIndex();
int krHostBitsPerPixel();

// The display-device menu belongs to the game; the host calls it through
// these hooks: build when it has made the window (its result is the
// menu's, which the host does not act on), destroy before the window
// goes, clear the user options on a restart and update the windowed and
// full-screen checks after a toggle. No hooks (null), or a null member,
// does nothing.
struct KrHostMenuHooks {
    int (*build)(KrHostState* state);
    void (*destroy)();
    void (*clearUserOptions)();
    void (*updateWindowedChecks)(KrHostState* state);
};
void krHostSetMenuHooks(const KrHostMenuHooks* hooks);

// Mouse.
void krHostSetMousePos(int x, int y);
void krHostGetMousePos(int& x, int& y);
// The button flags as the game's passes read them. Setting a flag takes
// effect at once: a handler that takes a click clears it, so that nothing
// else acts on the same click.
void krHostSetLeftButton(int flag);
int krHostLeftButton();
void krHostSetRightButton(int flag);
int krHostRightButton();
// The window's button messages (button 0 the left, 1 the right). A press
// sets the flag; its release clears it, unless no pass has run since the
// press: then the flag stays set until the next pass is done, so that a
// quick click whose press and release both come between two passes is
// still seen by one. Held: pressed and not released yet, whatever the
// flag says.
void krHostPressButton(int button);
void krHostReleaseButton(int button);
bool krHostButtonHeld(int button);
// The end of a pass of the scheduler: presses are seen, and the flags of
// buttons released meanwhile clear.
void krHostButtonsSeen();
// The first poll of the process gives no movement; later ones add the
// movement since the poll before.
void krHostGetMouseDelta(int& dx, int& dy, int& buttons);
// For tests that poll as a new process does: the next poll is the first
// again.
void krHostForgetMousePoll();
// Whether the crosshair stands at the view centre (crosshair mode) or
// follows the mouse. The selector sets it; crosshair mode at start.
void krHostSetCrosshairMode(int flag);
int krHostCrosshairMode();

// Timing.
std::uint32_t krHostCounter();
std::uint32_t krHostCounterFrequency();
