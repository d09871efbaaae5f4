/*
 * Keeps the engine device's state in one table of words (window, title, buffers, palette,
 * full-screen and sized-buffer settings, mouse position, root actor) and serves it both as the
 * type-4 device functions and as host operations. krHostOpen records the surface's device call and
 * runs krHostInit, which writes the display record into the engine configuration and starts
 * through krHostStart, krHostBeginApp, createWindow and krHostStartDevice before beginning the
 * renderers. Stop, restart and the full-screen toggle free the buffers and start again, then
 * adoptNewBuffers hands the new ones to the open stage's surface. Mouse buttons are latched per
 * pass so a click shorter than a frame is still seen, and timing reads the performance counter.
 */
#include "framework/display/KrDisplayHost.h"

#include <cstring>
#include <new>

#include "engine/core/VxDiag.h"
#include "engine/core/VxMem.h"
#include "engine/datafile/VxPixelmapDatafile.h"
#include "engine/device/VxDevice.h"
#include "engine/objdb/VxMaterial.h"
#include "engine/objdb/VxObjDb.h"
#include "engine/objdb/VxObjRegistry.h"
#include "engine/objdb/VxRenderer.h"
#include "engine/pixelmap/VxFont.h"
#include "engine/pixelmap/VxPixelmap.h"
#include "engine/token/VxSysConfig.h"
#include "framework/KrTitle.h"
#include "framework/KrTrace.h"
#include "framework/display/CrosshairQueue.h"
#include "framework/display/KrColorTable.h"
#include "framework/display/KrStage.h"
#include "platform/Clock.h"
#include "platform/Gdi.h"
#include "platform/Input.h"
#include "platform/Resources.h"
#include "platform/Window.h"

namespace {

// The words of the host state, by number. The engine device's record has
// the same layout; of it the host uses the Device words.
enum StateWord : int {
    DeviceCall = 5,        // the device's current KrDeviceCall
    Title = 6,             // window title text, default "My App"
    Started = 7,           // 1 after a successful start
    DeviceNumber = 8,      // its low byte indexes the device-name table
    Screen = 9,            // the device's front buffer
    BackBuffer = 10,       //
    DepthBuffer = 11,      //
    DepthWanted = 12,      //
    Palette = 13,          // palette pixelmap
    PaletteName = 14,      // engine-allocated copy of the file name
    PaletteWanted = 15,    //
    Window = 16,           // window handle
    FullScreenWidth = 17,  //
    FullScreenHeight = 18,
    BitsAndSizedHeight = 19,  // byte 0 bits per pixel; bytes 2 and 3 sized height
    SizedWidth = 20,          // bytes 0 and 1 sized width
    FullScreen = 21,
    Sized = 22,
    MouseX = 23,
    MouseY = 24,
    Root = 25,  // the 3D forum's root actor
    Count = 26,
};
// The host state's word array must hold exactly the words numbered here; a mismatch stops the
// build instead of indexing past the array.
static_assert(Count == KrHostStateWords);
// These index a device record behind call->deviceData, not g_state; DeviceWindow shares number 16
// with Window.
enum DeviceWord : int {
    DevicePalette = 3,  // a palette handle, may be null
    DeviceContext = 4,
    DeviceWindow = 16,
};

// Drawn by krHostPresent into a back buffer whose type is none of 8-bit index, RGB 555 or RGB 565.
constexpr char kUnsupported[] = "ONLY 8, 15, and 16 BIT SCREEN MODES ARE SUPPORTED";
// Size of g_primitiveHeap, handed with it to VxZsBegin.
constexpr std::uint32_t kPrimitiveHeapSize = 100000;
// Failure status of the host functions; 0 means success.
constexpr int kFailed = 0x1002;

KrHostState g_state = {};
char g_deviceNames[KrHostDeviceNames][KrHostDeviceNameSize] = {};
// The flags the game reads; set directly by krHostSetLeftButton and krHostSetRightButton, or
// through press and release.
int g_leftButton = 0;
int g_rightButton = 0;
// Per button (0 left, 1 right): down now; pressed since the last pass
// ended; released while its press was still unseen, so that the flag
// clears when the next pass is done.
bool g_buttonHeld[2] = {};
bool g_pressUnseen[2] = {};
bool g_releaseLatched[2] = {};
// Position of the previous krHostGetMouseDelta call; the first poll has none, so it reports no
// movement.
int g_lastMouseX = 0;
int g_lastMouseY = 0;
bool g_firstMousePoll = true;
// Cached by krHostCounterFrequency after its first query.
std::int64_t g_frequency = 0;
bool g_firstFrequencyQuery = true;
// Nonzero draws the crosshair at the back buffer's origin; zero draws it at the mouse position.
int g_crosshairMode = 1;
// Set by krHostSetDisplayRecord; while false, size, device name and mode come from the
// configuration and the state words.
bool g_haveRecord = false;
KrDisplayRecord g_record = {};
vx_pixelmap* g_loadedPalette = nullptr;  // the palette the host loaded and owns
// Each hook may be null and is checked before each call.
KrHostMenuHooks g_menu = {};
alignas(16) unsigned char g_primitiveHeap[kPrimitiveHeapSize];

// W gives the word itself, so callers can assign to it; P reads the same word as a pointer.
KrHostWord& W(int index) { return g_state.word[index]; }

template <class T>
T* P(int index)
{
    return reinterpret_cast<T*>(W(index));
}

KrHostWord Word(const void* p) { return reinterpret_cast<KrHostWord>(p); }

// A null Title word falls back to the default text, so message boxes always have a caption.
const char* titleText()
{
    const char* t = P<const char>(Title);
    return t ? t : "My App";
}

// A warning only shows a box; the game goes on.
void hostWarning(const char* message) { win32::MessageBoxA(nullptr, message, titleText(), 0); }

// Failures shown so far: a start that failed says why once, in the
// message of the step that failed, not again in a general one after it.
int g_failuresShown = 0;

// A failure ends the game: the loop takes the quit message, and the
// program's status says that it failed.
void hostFailure(const char* message)
{
    // krHostInit compares this count before and after the start to know whether a step already
    // said why it failed.
    ++g_failuresShown;
    win32::MessageBoxA(nullptr, message, titleText(), 0);
    krTitleSetExitStatus(KrExitFailure);
    win32::PostQuitMessage(0);
}

// Installed by krHostInit; its failure entry is what counts g_failuresShown.
vx_diaghandler g_handler = {"Windows VxEngine Error Handler", hostWarning, hostFailure};

// Example: a word of 0x01E00010 gives 16 bits per pixel and a sized height of 0x01E0, that is 480.
int bitsPerPixel() { return static_cast<int>(W(BitsAndSizedHeight) & 0xFF); }
int sizedHeight() { return static_cast<int>((W(BitsAndSizedHeight) >> 16) & 0xFFFF); }
int sizedWidth() { return static_cast<int>(W(SizedWidth) & 0xFFFF); }

// Only byte 0 is replaced, so the sized height in the upper half survives; bits above 255 are cut
// to their low byte.
void setBitsPerPixel(int bits)
{
    W(BitsAndSizedHeight) = (W(BitsAndSizedHeight) & ~KrHostWord(0xFF)) | (static_cast<KrHostWord>(bits) & 0xFF);
}

// The low 16 bits (the bits per pixel) are kept; each size is cut to 16 bits, so a width of 70000
// is stored as 4464.
void setSizedSize(int width, int height)
{
    W(BitsAndSizedHeight) = (W(BitsAndSizedHeight) & 0xFFFF) | ((static_cast<KrHostWord>(height) & 0xFFFF) << 16);
    W(SizedWidth) = static_cast<KrHostWord>(width) & 0xFFFF;
}

// Null until krHostOpen stores the call, and again after krHostCloseWindow clears it.
KrDeviceCall* currentCall() { return P<KrDeviceCall>(DeviceCall); }

KrHostWord* deviceRecord()
{
    KrDeviceCall* call = currentCall();
    return call ? static_cast<KrHostWord*>(call->deviceData) : nullptr;
}

// A 640 x 480 buffer gets origin (320, 240); an odd width of 641 also gives 320.
void centre(vx_pixelmap* pm)
{
    if (!pm) return;
    pm->origin_x = static_cast<vx_int16>(pm->width / 2);
    pm->origin_y = static_cast<vx_int16>(pm->height / 2);
}

// The word is cleared even when it was already null, so no freed pixelmap stays reachable.
void freePixelmapWord(int index)
{
    if (vx_pixelmap* pm = P<vx_pixelmap>(index)) VxPixelmapFree(pm);
    W(index) = 0;
}

// Creates the game window for the owner of the current device call: its
// size widened for the window style, the title's class, the owner as the
// creation parameter. The handle goes to the owner and the host; the
// window's device context to the owner and the device record.
int createWindow()
{
    // Without a current call or owner there is no window to make; the same holds without platform
    // data.
    KrDeviceCall* call = currentCall();
    if (!call || !call->owner) return kFailed;
    KrWindowStage* owner = call->owner;
    const KrPlatformData* pd = theTitle ? theTitle->platformData : nullptr;
    if (!pd) return kFailed;
    int width = 0, height = 0;
    owner->getSize(width, height);
    // The size comes from the start-up map as written: one no window can
    // have is refused here, before any window arithmetic.
    win32::RECT r{0, 0, width, height};
    // AdjustWindowRect grows r from the client size to the outer size for the style, so the
    // window's drawing area is exactly width x height.
    if (width < 1 || height < 1 || width > win32::MaxWindowSize || height > win32::MaxWindowSize ||
        !win32::AdjustWindowRect(&r, pd->style, 0)) {
        VxFailure("Cannot open a window of %d x %d pixels: width and height must be 1 to %d.", width, height,
                  win32::MaxWindowSize);
        return kFailed;
    }
    // A window larger than the screen would be cut down by the window
    // manager while the game goes on drawing its whole frame, off-centre
    // and with its clicks astray: it is refused, saying why. Full screen
    // takes the screen's own mode instead.
    const bool fullScreen = g_haveRecord && std::strcmp(g_record.screenMode, "FULLSCREEN") == 0;
    const int screenWidth = win32::GetSystemMetrics(win32::SM_CXSCREEN);
    const int screenHeight = win32::GetSystemMetrics(win32::SM_CYSCREEN);
    // When the screen size reads as zero the check is skipped rather than refusing every window.
    if (!fullScreen && screenWidth > 0 && screenHeight > 0 && (width > screenWidth || height > screenHeight)) {
        VxFailure("Cannot open a window of %d x %d pixels on a screen of %d x %d: choose a smaller Resolution.", width,
                  height, screenWidth, screenHeight);
        return kFailed;
    }
    // The owner goes in as the creation parameter, so the window procedure can find its stage from
    // the first message.
    win32::HWND hwnd = win32::CreateWindowExA(0, pd->className, pd->title, win32::WS_OVERLAPPEDWINDOW,
                                              win32::CW_USEDEFAULT, win32::CW_USEDEFAULT, r.right - r.left,
                                              r.bottom - r.top, nullptr, nullptr, pd->instance, owner);
    if (!hwnd) return kFailed;
    owner->window = hwnd;
    W(Window) = Word(hwnd);
    // The menu hook runs after W(Window) is set, so it can read the new handle from the state.
    if (g_menu.build) g_menu.build(&g_state);
    win32::HDC dc = win32::GetDC(hwnd);
    owner->deviceContext = dc;
    // The device record is optional; when present it mirrors the window and its device context.
    if (KrHostWord* rec = deviceRecord()) {
        rec[DeviceContext] = Word(dc);
        rec[DeviceWindow] = Word(hwnd);
    }
    return 0;
}

const char* deviceName()
{
    // Only the low byte counts: a DeviceNumber of 0x105 reads entry 5, and an index past the table
    // gives an empty name.
    const int index = static_cast<int>(W(DeviceNumber) & 0xFF);
    const char* name = index < KrHostDeviceNames ? g_deviceNames[index] : "";
    // Until the device menu fills the table, the display record names it.
    if (!name[0] && g_haveRecord) return g_record.device;
    return name;
}

// Callback for VxMaterialEnum: each material whose colour map is 8-bit indexed is flagged lit and
// updated; others are left as they are.
vx_uint32 fixIndexedMap(vx_material* material, void*)
{
    if (material->colour_map && material->colour_map->type == VX_PMT_INDEX_8) {
        material->flags |= VX_MATF_LIGHT;
        VxMaterialUpdate(material, 0x7FFF);
    }
    return 0;
}

// After the device was started again the old buffers are gone: the open
// stage's surface takes the new ones at once, so that no frame is drawn
// into freed buffers.
void adoptNewBuffers()
{
    // Without a current call or owner there is no surface to hand buffers to, so nothing happens.
    KrDeviceCall* call = currentCall();
    if (!call || !call->owner) return;
    // The surface lets go of the engine device's buffers without freeing
    // them, and takes the new ones when the start made them.
    call->owner->surface.freeBuffers();
    call->owner->surface.createBuffers();
}

}  // namespace

// The copy's three strings are forced to end inside their arrays, so later strcmp and
// configuration calls cannot read past them; a null record only clears the flag.
void krHostSetDisplayRecord(const KrDisplayRecord* record)
{
    g_haveRecord = record != nullptr;
    if (record) {
        g_record = *record;
        g_record.path[sizeof g_record.path - 1] = '\0';
        g_record.device[sizeof g_record.device - 1] = '\0';
        g_record.screenMode[sizeof g_record.screenMode - 1] = '\0';
    }
}

const KrDisplayRecord* krHostDisplayRecord() { return g_haveRecord ? &g_record : nullptr; }

// ---- device functions of type 4 ----

int krHostSelectSize(KrDeviceCall* call)
{
    // Returns 1 whether or not it wrote a size. The record's size wins; otherwise the
    // configuration picks it, for example 9 gives 800 x 600 and 4 gives the default 320 x 240.
    if (!call || !call->screenRect) return 1;
    int width = 320, height = 240;
    if (g_haveRecord) {
        width = g_record.width;
        height = g_record.height;
    } else if (call->owner) {
        const int n = call->owner->configuration;
        if (n >= 5 && n <= 7)
            width = 640, height = 480;
        else if (n >= 8 && n <= 10)
            width = 800, height = 600;
        else if (n >= 11 && n <= 13)
            width = 1024, height = 768;
        else if (n >= 14 && n <= 16)
            width = 1280, height = 1024;
        else if (n == 17)
            width = 1600, height = 1200;
    }
    call->screenRect[0] = 0;
    call->screenRect[1] = 0;
    call->screenRect[2] = width;
    call->screenRect[3] = height;
    return 1;
}

int krHostOpen(KrDeviceCall* call)
{
    // The call must be stored first: createWindow and deviceRecord read it during krHostInit.
    W(DeviceCall) = Word(call);
    krHostInit();
    return 0;
}

int krHostCloseWindow(KrDeviceCall* call)
{
    // A null call still destroys the menu and leaves the rest untouched.
    KrWindowStage* owner = call ? call->owner : nullptr;
    KrHostWord* rec = call ? static_cast<KrHostWord*>(call->deviceData) : nullptr;
    if (g_menu.destroy) g_menu.destroy();
    if (owner && owner->window) {
        win32::DestroyWindow(owner->window);
        owner->window = nullptr;
        if (rec) rec[DeviceWindow] = 0;
        W(Window) = 0;
    }
    if (owner) owner->deviceContext = nullptr;
    if (rec) rec[DeviceContext] = 0;
    // The call record dies with the surface's operation that made it.
    if (currentCall() == call) W(DeviceCall) = 0;
    return 0;
}

int krHostCreateBuffers(KrDeviceCall* call)
{
    // The device reports no pixel memory of its own; the surface takes the host's buffers through
    // adoptNewBuffers.
    if (call && call->pixelMemory) *call->pixelMemory = nullptr;
    return 0;
}

int krHostPresent(KrDeviceCall* call)
{
    // The call's back buffer wins; otherwise the host's own.
    vx_pixelmap* back = call && call->backBuffer ? call->backBuffer : krHostBackBuffer();
    vx_pixelmap* screen = krHostScreen();
    if (!back) return 0;
    if (back->type != VX_PMT_INDEX_8 && back->type != VX_PMT_RGB_555 && back->type != VX_PMT_RGB_565) {
        VxPixelmapFill(back, 0);
        const vx_font* font = VxFontDefault();
        const vx_int32 width = VxPixelmapTextWidth(back, font, kUnsupported);
        // The text is placed around the buffer's origin, which centre() sets to the middle, so the
        // message is centred.
        VxPixelmapText(back, -width / 2, font->glyph_height / 2, 0xFF00, font, kUnsupported);
    }
    int x = 0, y = 0;
    if (!g_crosshairMode) {
        // The position is stored as 32-bit unsigned bits; casting back to int32 restores
        // negatives, so -5 stored as 0xFFFFFFFB reads as -5 again.
        x = static_cast<int>(static_cast<std::int32_t>(W(MouseX))) - back->origin_x;
        y = static_cast<int>(static_cast<std::int32_t>(W(MouseY))) - back->origin_y;
    }
    CrosshairQueue::Draw(x, y, back);
    // Without a screen the frame is drawn into the back buffer but never shown.
    if (screen) VxPixelmapDoubleBuffer(screen, back);
    return 0;
}

int krHostGetPalette(KrDevicePaletteCall* call)
{
    // Nothing is read without device data.
    if (!call || !call->deviceData) return 0;
    auto* table = static_cast<KrColorTable*>(call->argument);
    win32::PALETTEENTRY entries[256] = {};
    // No palette handle is ever made here, so the system palette is read.
    win32::HDC dc = win32::GetDC(nullptr);
    win32::GetSystemPaletteEntries(dc, 0, 256, entries);
    win32::ReleaseDC(nullptr, dc);
    KrColorData colours[256];
    // Each system entry becomes red, green, blue with a zero fourth component.
    for (int i = 0; i < 256; ++i)
        colours[i] = {entries[i].peRed, entries[i].peGreen, entries[i].peBlue, 0};
    // A null table still reads the system palette but stores nothing.
    if (table) {
        table->update(colours, 256);
        table->setBaseAndRange(0, 256);
    }
    return 0;
}

int krHostReleasePalette(KrDevicePaletteCall* call)
{
    // Only the DevicePalette slot is cleared; unlike the other entries this one returns 1.
    if (call && call->deviceData) static_cast<KrHostWord*>(call->deviceData)[DevicePalette] = 0;
    return 1;
}

int krHostReset(void* deviceData)
{
    // Defaults: not started, sized buffer off at 100 x 100, full screen on with no size, device 0;
    // the bits per pixel byte is kept.
    W(Started) = 0;
    setSizedSize(100, 100);
    W(Sized) = 0;
    W(FullScreenWidth) = 0;
    W(FullScreenHeight) = 0;
    W(FullScreen) = 1;
    W(DeviceNumber) = 0;
    // Clears words 0 to 3 of the device record, DevicePalette among them; DeviceContext at word 4
    // is kept.
    if (deviceData) std::memset(deviceData, 0, 4 * sizeof(KrHostWord));
    return 0;
}

// ---- host operations ----

int krHostInit()
{
    // The handler goes in before any engine call, so every failure from here on is shown.
    VxDiagHandlerSet(&g_handler);
    // The record's device and path must be in the engine configuration before the device starts.
    if (g_haveRecord) {
        if (VxSystemConfigSetString(VX_TOKEN_VXENGINE_DEVICES_STR, g_record.device) != VX_OK) {
            VxFailure("Could set VxEngine device. Cannot continue.");
            return kFailed;
        }
        if (VxSystemConfigSetString(VX_TOKEN_VXENGINE_PATH_STR, g_record.path) != VX_OK) {
            VxFailure("Could set VxEngine path. Cannot continue.");
            return kFailed;
        }
    }
    const int failuresBefore = g_failuresShown;
    if (krHostStart() != 0) {
        // The general message appears only when no step already showed its own.
        if (g_failuresShown == failuresBefore) VxFailure("Could not initialize application");
        win32::PostQuitMessage(0);
        return kFailed;
    }
    vx_pixelmap* back = krHostBackBuffer();
    // High-colour back buffers need 8-bit indexed materials lit; 8-bit screens leave them as they
    // are.
    if (back && (back->type == VX_PMT_RGB_555 || back->type == VX_PMT_RGB_565))
        VxMaterialEnum(nullptr, fixIndexedMap, nullptr);
    return 0;
}

int krHostStart()
{
    vx_pixelmap *screen = nullptr, *back = nullptr, *depth = nullptr, *palette = nullptr;
    // Every output is asked for, so the depth buffer and the palette file are always wanted here.
    const int status = krHostBeginApp("Message", &screen, &back, &depth, &palette, "winstd.pal");
    if (status != 0) return status;
    centre(back);
    centre(depth);
    // A renderer that cannot start is reported by the engine itself.
    VxZbBegin();
    // The heap is static and reused by each start; without a screen the type passed is 0.
    VxZsBegin(screen ? screen->type : 0, g_primitiveHeap, kPrimitiveHeapSize);
    return status;
}

int krHostBeginApp(const char* title, vx_pixelmap** screen, vx_pixelmap** back, vx_pixelmap** depth,
                   vx_pixelmap** palette, const char* paletteName)
{
    // The wanted flags follow whether the caller passed an output for that buffer.
    W(PaletteWanted) = palette != nullptr;
    W(DepthWanted) = depth != nullptr;
    // The title pointer is kept, not copied, so the caller's string must outlive the host.
    W(Title) = Word(title ? title : "My App");
    // The window is made once; again only when none is left.
    win32::HWND hwnd = P<win32::Window>(Window);
    if (!hwnd || !win32::IsWindow(hwnd)) {
        W(Window) = 0;
        if (const int e = createWindow()) return e;
    }
    // The old name is freed before the new engine-allocated copy replaces it.
    if (char* old = P<char>(PaletteName)) VxMemFree(old);
    W(PaletteName) = Word(paletteName ? VxMemStrDup(paletteName) : nullptr);
    if (const int e = krHostStartDevice(&g_state)) return e;
    if (palette) *palette = P<vx_pixelmap>(Palette);
    if (screen) *screen = krHostScreen();
    if (back) *back = krHostBackBuffer();
    if (depth) *depth = krHostDepthBuffer();
    // Set only after the device started; krHostStartDevice reads it to take the record's mode on
    // the first start only.
    W(Started) = 1;
    return 0;
}

int krHostStartDevice(KrHostState* state)
{
    krTraceCall("krHostStartDevice");
    // A null state means g_state; the bits-per-pixel and device-name reads always use g_state.
    KrHostWord* w = state ? state->word : g_state.word;
    if (g_haveRecord) {
        // The record's mode is taken when the host starts; a restart keeps
        // the flag as the window menu left it.
        if (!w[Started]) w[FullScreen] = std::strcmp(g_record.screenMode, "FULLSCREEN") == 0;
        setBitsPerPixel(g_record.bitDepth);
    }
    const char* name = deviceName();
    auto* window = reinterpret_cast<win32::HWND>(w[Window]);
    const int bits = bitsPerPixel();
    vx_pixelmap* screen = nullptr;
    vx_error e;
    // Full screen passes the stored width and height, which stay 0 until krHostSetFullScreen sets
    // them.
    if (w[FullScreen]) {
        const int fw = static_cast<int>(w[FullScreenWidth]);
        const int fh = static_cast<int>(w[FullScreenHeight]);
        e = VxDevBeginVar(&screen, name, VX_TOKEN_WINDOW_HANDLE_H, window, VX_TOKEN_WINDOW_FULLSCREEN_B, 1,
                          VX_TOKEN_WIDTH_I32, fw, VX_TOKEN_HEIGHT_I32, fh, VX_TOKEN_PIXEL_BITS_I32, bits, 0);
        if (e != VX_OK) {
            VxFailure("Could not start device '%s' full screen %dx%dx%d.", name, fw, fh, bits);
            return e;
        }
    } else {
        e = VxDevBeginVar(&screen, name, VX_TOKEN_WINDOW_HANDLE_H, window, VX_TOKEN_WINDOW_FULLSCREEN_B, 0,
                          VX_TOKEN_PIXEL_BITS_I32, bits, 0);
        if (e != VX_OK) {
            VxFailure("Could not start device '%s' windowed, %d bpp", name, bits);
            return e;
        }
    }
    w[Screen] = Word(screen);
    if (w[PaletteWanted]) {
        const char* file = reinterpret_cast<const char*>(w[PaletteName]);
        vx_pixelmap* pal = file ? VxPixelmapLoad(file) : nullptr;
        // A missing file name and a failed load give the same failure.
        if (!pal) {
            VxFailure("Could not load palette %s", file ? file : "");
            return kFailed;
        }
        VxPixelmapPaletteSet(screen, pal);
        // The previous host palette is freed only after the new one is set on the screen.
        if (g_loadedPalette) VxPixelmapFree(g_loadedPalette);
        g_loadedPalette = pal;
        w[Palette] = Word(pal);
    }
    // With Sized set, the back buffer takes the sized width and height instead of the screen's.
    vx_pixelmap* back = w[Sized] ? VxPixelmapMatchSized(screen, VX_PMMATCH_OFFSCREEN, sizedWidth(), sizedHeight())
                                 : VxPixelmapMatch(screen, VX_PMMATCH_OFFSCREEN);
    if (!back) {
        VxFailure("Could not allocate back buffer");
        return kFailed;
    }
    w[BackBuffer] = Word(back);
    // Cleared first, so a failed depth allocation leaves no stale pointer from an earlier start.
    w[DepthBuffer] = 0;
    if (w[DepthWanted]) {
        vx_pixelmap* depth = VxPixelmapMatch(back, VX_PMMATCH_DEPTH_16);
        if (!depth) {
            VxFailure("Could not allocate depth buffer");
            return kFailed;
        }
        w[DepthBuffer] = Word(depth);
    }
    return 0;
}

int krHostFreeRenderBuffers()
{
    // Depth first, as it was matched from the back buffer.
    freePixelmapWord(DepthBuffer);
    freePixelmapWord(BackBuffer);
    return 0;
}

int krHostFreeBuffers()
{
    krTraceCall("krHostFreeBuffers");
    krHostFreeRenderBuffers();
    // The screen is the device's last-begun pixelmap: end it through the
    // device code so that it is not remembered after it is gone.
    if (VxDevLastBeginQuery() == krHostScreen()) VxDevLastBeginSet(nullptr);
    freePixelmapWord(Screen);
    return 0;
}

int krHostStop()
{
    // The renderers end in the opposite order to their begin in krHostStart.
    krHostFreeBuffers();
    VxZsEnd();
    VxZbEnd();
    // A palette set through krHostSetPalette is not the host's and stays; the host's own is freed.
    if (P<vx_pixelmap>(Palette) == g_loadedPalette) W(Palette) = 0;
    if (g_loadedPalette) VxPixelmapFree(g_loadedPalette);
    g_loadedPalette = nullptr;
    if (char* name = P<char>(PaletteName)) VxMemFree(name);
    W(PaletteName) = 0;
    // After VxEnd no engine pixelmap or actor is valid, hence the words cleared next.
    VxEnd();
    W(Screen) = 0;
    // The 3D forum's root was an actor of the engine just ended.
    W(Root) = 0;
    return 0;
}

int krHostRestart()
{
    krHostStop();
    // User options are cleared before the new start, so it runs with defaults from the record.
    if (g_menu.clearUserOptions) g_menu.clearUserOptions();
    // The stop ended the engine; the new start needs it begun again.
    VxBegin();
    krHostInit();
    // The surface must take the new buffers before the next frame, or it would draw into freed
    // ones.
    adoptNewBuffers();
    return 0;
}

int krHostToggleFullScreen(KrHostState* state)
{
    KrHostWord* w = state ? state->word : g_state.word;
    // The toggle lands in g_state too, since the restart below always starts from g_state.
    w[FullScreen] = !w[FullScreen];
    if (state && state != &g_state) g_state.word[FullScreen] = w[FullScreen];
    // The window is kept; only buffers and the device start again.
    krHostFreeBuffers();
    if (const int e = krHostStartDevice(&g_state)) {
        // Even on failure the surface lets go of the freed buffers and takes what the failed start
        // left.
        adoptNewBuffers();
        return e;
    }
    centre(krHostBackBuffer());
    centre(krHostDepthBuffer());
    adoptNewBuffers();
    if (g_menu.updateWindowedChecks) g_menu.updateWindowedChecks(&g_state);
    return 0;
}

int krHostResizeBuffers(KrHostState* state, int width, int height)
{
    const KrHostWord* w = state ? state->word : g_state.word;
    // Back and depth get the same size so they stay matched; a missing buffer is skipped.
    if (auto* back = reinterpret_cast<vx_pixelmap*>(w[BackBuffer])) VxPixelmapResize(back, width, height);
    if (auto* depth = reinterpret_cast<vx_pixelmap*>(w[DepthBuffer])) VxPixelmapResize(depth, width, height);
    return 0;
}

void krHostSetPalette(vx_pixelmap* palette) { W(Palette) = Word(palette); }
void krHostSetRoot(vx_object* actor) { W(Root) = Word(actor); }
int krHostRefresh() { return 0; }
vx_pixelmap* krHostBackBuffer() { return P<vx_pixelmap>(BackBuffer); }
vx_pixelmap* krHostDepthBuffer() { return P<vx_pixelmap>(DepthBuffer); }
vx_pixelmap* krHostScreen() { return P<vx_pixelmap>(Screen); }
win32::HWND krHostWindow() { return reinterpret_cast<win32::HWND>(W(Window)); }
vx_actor* krHostRoot() { return P<vx_actor>(Root); }

// ClipCursor works in screen coordinates, so the client rectangle's corners are converted first;
// no window or a failed GetClientRect leaves the cursor free.
void krHostClipCursorToWindow()
{
    const win32::HWND window = krHostWindow();
    if (window == nullptr) return;
    win32::RECT client{};
    if (!win32::GetClientRect(window, &client)) return;
    win32::POINT topLeft{client.left, client.top};
    win32::POINT bottomRight{client.right, client.bottom};
    win32::ClientToScreen(window, &topLeft);
    win32::ClientToScreen(window, &bottomRight);
    const win32::RECT clip{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
    win32::ClipCursor(&clip);
}

vx_pixelmap* krHostPalette() { return P<vx_pixelmap>(Palette); }

KrHostState* krHostGetState(KrHostState* out)
{
    // A null out copies nothing and returns null.
    if (out) *out = g_state;
    return out;
}

// Names of both tables are found; a null or unknown name gives -1, and "DeviceWindow" gives the
// same 16 as "Window".
int krHostWordNumber(const char* name)
{
    static const struct {
        const char* name;
        int number;
    } kWords[] = {
        {"DeviceCall", DeviceCall},
        {"Title", Title},
        {"Started", Started},
        {"DeviceNumber", DeviceNumber},
        {"Screen", Screen},
        {"BackBuffer", BackBuffer},
        {"DepthBuffer", DepthBuffer},
        {"DepthWanted", DepthWanted},
        {"Palette", Palette},
        {"PaletteName", PaletteName},
        {"PaletteWanted", PaletteWanted},
        {"Window", Window},
        {"FullScreenWidth", FullScreenWidth},
        {"FullScreenHeight", FullScreenHeight},
        {"BitsAndSizedHeight", BitsAndSizedHeight},
        {"SizedWidth", SizedWidth},
        {"FullScreen", FullScreen},
        {"Sized", Sized},
        {"MouseX", MouseX},
        {"MouseY", MouseY},
        {"Root", Root},
        {"DevicePalette", DevicePalette},
        {"DeviceContext", DeviceContext},
        {"DeviceWindow", DeviceWindow},
    };
    for (const auto& word : kWords)
        if (name != nullptr && std::strcmp(word.name, name) == 0) return word.number;
    return -1;
}

KrHostWord* krHostNewDeviceRecord(win32::HWND window, win32::DeviceContext* context)
{
    // Count zeroed words with the window and context set; null when memory runs out.
    auto* record = new (std::nothrow) KrHostWord[Count]();
    if (record) {
        record[DeviceWindow] = Word(window);
        record[DeviceContext] = Word(context);
    }
    return record;
}

void krHostSetDeviceName(int index, const char* name)
{
    if (index < 0 || index >= KrHostDeviceNames) return;
    // Longer names are cut to KrHostDeviceNameSize - 1 characters and always end in a null.
    std::strncpy(g_deviceNames[index], name ? name : "", KrHostDeviceNameSize - 1);
    g_deviceNames[index][KrHostDeviceNameSize - 1] = '\0';
}

const char* krHostDeviceName(int index) { return index >= 0 && index < KrHostDeviceNames ? g_deviceNames[index] : ""; }

const char* krHostCurrentDeviceName() { return deviceName(); }

// Takes effect at the next device start.
void krHostSetFullScreen(int flag, int width, int height)
{
    W(FullScreen) = flag != 0;
    W(FullScreenWidth) = static_cast<KrHostWord>(width);
    W(FullScreenHeight) = static_cast<KrHostWord>(height);
}

void krHostSetSizedBackBuffer(int flag, int width, int height)
{
    W(Sized) = flag != 0;
    setSizedSize(width, height);
}

// Only the low byte picks the device name; higher bytes are stored but not read here.
void krHostSetDeviceNumber(int number) { W(DeviceNumber) = static_cast<KrHostWord>(number); }
void krHostSetBitsPerPixel(int bits) { setBitsPerPixel(bits); }
int krHostFullScreen() { return W(FullScreen) != 0 ? 1 : 0; }

void krHostGetFullScreenSize(int& width, int& height)
{
    width = static_cast<int>(W(FullScreenWidth));
    height = static_cast<int>(W(FullScreenHeight));
}

int krHostGetSizedBackBuffer(int& width, int& height)
{
    width = sizedWidth();
    height = sizedHeight();
    return W(Sized) != 0 ? 1 : 0;
}

int krHostDeviceIndex() { return static_cast<int>(W(DeviceNumber) & 0xFF); }
int krHostBitsPerPixel() { return bitsPerPixel(); }
void krHostSetMenuHooks(const KrHostMenuHooks* hooks) { g_menu = hooks ? *hooks : KrHostMenuHooks{}; }

// ---- mouse and timing ----

void krHostSetMousePos(int x, int y)
{
    W(MouseX) = static_cast<KrHostWord>(static_cast<std::uint32_t>(x));
    W(MouseY) = static_cast<KrHostWord>(static_cast<std::uint32_t>(y));
}

void krHostGetMousePos(int& x, int& y)
{
    x = static_cast<std::int32_t>(W(MouseX));
    y = static_cast<std::int32_t>(W(MouseY));
}

namespace {

// Any button other than 0 maps to the right flag; callers check ValidButton first.
int& ButtonFlag(int button) { return button == 0 ? g_leftButton : g_rightButton; }

bool ValidButton(int button) { return button == 0 || button == 1; }

}  // namespace

void krHostSetLeftButton(int flag)
{
    // Setting the flag directly cancels a release latched for the next pass.
    g_leftButton = flag;
    g_releaseLatched[0] = false;
}
int krHostLeftButton() { return g_leftButton; }
void krHostSetRightButton(int flag)
{
    g_rightButton = flag;
    g_releaseLatched[1] = false;
}
int krHostRightButton() { return g_rightButton; }

void krHostPressButton(int button)
{
    if (!ValidButton(button)) return;
    ButtonFlag(button) = 1;
    g_buttonHeld[button] = true;
    g_pressUnseen[button] = true;
    g_releaseLatched[button] = false;
}

// A press not yet seen by a pass keeps its flag and latches the release; for example, pressed and
// released within one frame, the flag stays 1 for that pass and krHostButtonsSeen clears it.
void krHostReleaseButton(int button)
{
    if (!ValidButton(button)) return;
    g_buttonHeld[button] = false;
    if (g_pressUnseen[button] && ButtonFlag(button) != 0)
        g_releaseLatched[button] = true;
    else
        ButtonFlag(button) = 0;
}

bool krHostButtonHeld(int button) { return ValidButton(button) && g_buttonHeld[button]; }

// Meant to run once each pass is done: clears unseen presses and applies latched releases.
void krHostButtonsSeen()
{
    for (int button = 0; button < 2; ++button) {
        g_pressUnseen[button] = false;
        if (g_releaseLatched[button]) ButtonFlag(button) = 0;
        g_releaseLatched[button] = false;
    }
}

void krHostGetMouseDelta(int& dx, int& dy, int& buttons)
{
    // Bit 0 is the left button, bit 1 the right.
    buttons = (g_leftButton ? 1 : 0) | (g_rightButton ? 2 : 0);
    int x = 0, y = 0;
    krHostGetMousePos(x, y);
    if (g_firstMousePoll) {
        dx = 0;
        dy = 0;
        g_firstMousePoll = false;
    } else {
        // The movement is added to what the caller holds: from (100, 50) to (103, 48) adds 3 to dx
        // and -2 to dy.
        dx += x - g_lastMouseX;
        dy += y - g_lastMouseY;
    }
    g_lastMouseX = x;
    g_lastMouseY = y;
}

// The next poll reports no movement, so a jump after the cursor was moved elsewhere is not taken
// as motion.
void krHostForgetMousePoll() { g_firstMousePoll = true; }

void krHostSetCrosshairMode(int flag) { g_crosshairMode = flag; }
int krHostCrosshairMode() { return g_crosshairMode; }

std::uint32_t krHostCounter()
{
    win32::LARGE_INTEGER c;
    win32::QueryPerformanceCounter(&c);
    // Cut to 32 bits, so it wraps; the difference of two readings by unsigned subtraction stays
    // right across one wrap.
    return static_cast<std::uint32_t>(c.QuadPart);
}

std::uint32_t krHostCounterFrequency()
{
    if (g_firstFrequencyQuery) {
        win32::LARGE_INTEGER f;
        win32::QueryPerformanceFrequency(&f);
        g_frequency = f.QuadPart;
        g_firstFrequencyQuery = false;
    }
    // Also cut to 32 bits, as the counter is.
    return static_cast<std::uint32_t>(g_frequency);
}
