// The display devices of the platform's windows. One implementation
// serves three modules, which differ only in where the frame goes:
//  - "headless": a screen without a display; each frame goes to a hidden
//    window of the device's own class, where the headless back-end records
//    it;
//  - "3dfx_win" and "DDRAW": each frame goes to the window the setup names
//    (WINDOW_HANDLE_H), shown in it or, with WINDOW_FULLSCREEN_B, full
//    screen; without a window they show one of their own.
// Each output facility opens a screen pixelmap of the requested size and
// pixel type (8-bit indexed with a palette, 15- or 16-bit RGB; no other
// depth is offered). Double buffering into the screen hands the screen's
// own pixels, in their own format (8-bit with the palette), to the
// platform's PresentFrame, which updates the window's texture from them:
// presenting does no work per pixel here and makes no copy. The module's
// name, its title and whether it presents into a given window come from
// its build (QEL_SCREEN_NAME, QEL_SCREEN_TITLE, QEL_SCREEN_WINDOWED).
// "DDRAW" also exports DirectDrawCreate (QEL_SCREEN_DIRECTDRAW), the entry
// by which the framework's DirectDraw back-ends make the platform's
// DirectDraw objects.
//
// The module imports the engine rather than copying it. Its records are
// engine resource blocks; its objects answer their properties from the
// token-value templates below through the engine's generic query bodies;
// its screen's pixels are plain memory, so the screen's table is the
// memory device's with the few methods a screen does differently, and the
// back and depth buffers matched to the screen are memory pixelmaps.
#include <cstddef>
#include <cstdint>

#include "engine/core/VxRegistry.h"
#include "engine/core/VxResource.h"
#include "engine/device/VxDevice.h"
#include "engine/device/VxObject.h"
#include "engine/pixelmap/VxMemPixelmap.h"
#include "engine/pixelmap/VxPixelmap.h"
#include "engine/pixelmap/VxPixelmapGeneric.h"
#include "platform/Backend.h"
#include "platform/Window.h"
#if QEL_SCREEN_DIRECTDRAW
#include "platform/DDraw.h"
#endif

namespace {

constexpr char kName[] = QEL_SCREEN_NAME;
constexpr char kTitle[] = QEL_SCREEN_TITLE;
constexpr char kCreator[] = "Velmorrow";
constexpr char kWindowClass[] = QEL_SCREEN_CLASS;
// Whether frames go to the window the setup gives (and its own windows
// are shown), or to a hidden window of the device's own.
constexpr bool kWindowed = QEL_SCREEN_WINDOWED != 0;
constexpr vx_int32 kMaxSize = 4096;
constexpr vx_uint32 kVersion = 0x00010000;

struct Device;
struct Screen;

// The palette object of an 8-bit screen.
struct Clut {
    vx_clut head;
    Screen* owner;
};

// A screen: the pixelmap record, then the device's own data. A resource
// block under its device, with its pixels as a child block.
struct Screen {
    vx_pixelmap pm;
    Device* device;
    Screen* next;   // the device's other open screens
    vx_int32 bits;  // 8, 15 or 16
    vx_boolean indexed;
    win32::HWND window;
    vx_boolean own_window;   // made by the device, destroyed with the screen
    vx_boolean full_screen;  // the given window was put full screen
    Clut clut;
    vx_clut* clut_object;  // &clut.head, answered as CLUT_O by 8-bit screens
    vx_uint32 palette[256];
};

// The output facility, a part of the device.
struct Facility {
    vx_object head;
    Device* device;
};

// The device: a resource block (null parent) holding the facility, the
// templates of its objects and its open screens.
struct Device {
    vx_object head;
    Facility facility;
    vx_object* facility_object;  // &facility.head, answered as OUTPUT_FACILITY_O
    vx_tv_template* device_template;
    vx_tv_template* facility_template;
    vx_tv_template* screen_template;
    vx_tv_template* indexed_screen_template;
    Screen* screens;
};

Device* g_device = nullptr;  // the one device this module has begun
vx_uint32 g_windowClassUsers = 0;

// ---- property templates ----

std::uintptr_t Word(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

vx_tv_template_entry g_deviceEntries[] = {
    {VX_TOKEN_IDENTIFIER_CSTR, nullptr, Word(kName), VX_TV_QUERY_LISTED_CONSTANT, VX_TV_CONV_COPY, 0, 0},
    {VX_TOKEN_VERSION_U32, nullptr, kVersion, VX_TV_QUERY_LISTED_CONSTANT, VX_TV_CONV_COPY, 0, 0},
    {VX_TOKEN_CREATOR_CSTR, nullptr, Word(kCreator), VX_TV_QUERY_LISTED_CONSTANT, VX_TV_CONV_COPY, 0, 0},
    {VX_TOKEN_TITLE_CSTR, nullptr, Word(kTitle), VX_TV_QUERY_LISTED_CONSTANT, VX_TV_CONV_COPY, 0, 0},
    {VX_TOKEN_PRODUCT_CSTR, nullptr, Word(kTitle), VX_TV_QUERY_LISTED_CONSTANT, VX_TV_CONV_COPY, 0, 0},
    {VX_TOKEN_OUTPUT_FACILITY_O, nullptr, offsetof(Device, facility_object), VX_TV_QUERY, VX_TV_CONV_COPY, 0, 0},
};

// The facility describes its usual mode and its limits.
vx_tv_template_entry g_facilityEntries[] = {
    {VX_TOKEN_IDENTIFIER_CSTR, nullptr, Word(kName), VX_TV_QUERY_LISTED_CONSTANT, VX_TV_CONV_COPY, 0, 0},
    {VX_TOKEN_TITLE_CSTR, nullptr, Word(kTitle), VX_TV_QUERY_CONSTANT, VX_TV_CONV_COPY, 0, 0},
    {VX_TOKEN_WIDTH_I32, nullptr, 640, VX_TV_QUERY_LISTED_CONSTANT, VX_TV_CONV_COPY, 0, 0},
    {VX_TOKEN_WIDTH_MIN_I32, nullptr, 1, VX_TV_QUERY_LISTED_CONSTANT, VX_TV_CONV_COPY, 0, 0},
    {VX_TOKEN_WIDTH_MAX_I32, nullptr, kMaxSize, VX_TV_QUERY_LISTED_CONSTANT, VX_TV_CONV_COPY, 0, 0},
    {VX_TOKEN_HEIGHT_I32, nullptr, 480, VX_TV_QUERY_LISTED_CONSTANT, VX_TV_CONV_COPY, 0, 0},
    {VX_TOKEN_HEIGHT_MIN_I32, nullptr, 1, VX_TV_QUERY_LISTED_CONSTANT, VX_TV_CONV_COPY, 0, 0},
    {VX_TOKEN_HEIGHT_MAX_I32, nullptr, kMaxSize, VX_TV_QUERY_LISTED_CONSTANT, VX_TV_CONV_COPY, 0, 0},
    {VX_TOKEN_PIXEL_TYPE_U8, nullptr, VX_PMT_RGB_565, VX_TV_QUERY_LISTED_CONSTANT, VX_TV_CONV_COPY, 0, 0},
    {VX_TOKEN_PIXEL_BITS_I32, nullptr, 16, VX_TV_QUERY_LISTED_CONSTANT, VX_TV_CONV_COPY, 0, 0},
    {VX_TOKEN_INDEXED_B, nullptr, 0, VX_TV_QUERY_LISTED_CONSTANT, VX_TV_CONV_COPY, 0, 0},
    {VX_TOKEN_WINDOW_FULLSCREEN_B, nullptr, 0, VX_TV_QUERY_LISTED_CONSTANT, VX_TV_CONV_COPY, 0, 0},
};

#define SCREEN_ENTRIES                                                                                                 \
    {VX_TOKEN_IDENTIFIER_CSTR, nullptr, offsetof(vx_pixelmap, identifier), VX_TV_QUERY_LISTED, VX_TV_CONV_COPY, 0, 0}, \
        {VX_TOKEN_WIDTH_I32, nullptr, offsetof(vx_pixelmap, width), VX_TV_QUERY_LISTED, VX_TV_CONV_U16, 0, 0},         \
        {VX_TOKEN_HEIGHT_I32, nullptr, offsetof(vx_pixelmap, height), VX_TV_QUERY_LISTED, VX_TV_CONV_U16, 0, 0},       \
        {VX_TOKEN_PIXEL_TYPE_U8, nullptr, offsetof(vx_pixelmap, type), VX_TV_QUERY_LISTED, VX_TV_CONV_U8, 0, 0},       \
        {VX_TOKEN_PIXEL_BITS_I32, nullptr, offsetof(Screen, bits), VX_TV_QUERY, VX_TV_CONV_COPY, 0, 0},                \
        {VX_TOKEN_INDEXED_B, nullptr, offsetof(Screen, indexed), VX_TV_QUERY, VX_TV_CONV_COPY, 0, 0},                  \
    {                                                                                                                  \
        VX_TOKEN_WINDOW_HANDLE_H, nullptr, offsetof(Screen, window), VX_TV_QUERY, VX_TV_CONV_COPY, 0, 0                \
    }
vx_tv_template_entry g_screenEntries[] = {SCREEN_ENTRIES};
// An 8-bit screen also answers its palette object.
vx_tv_template_entry g_indexedScreenEntries[] = {
    SCREEN_ENTRIES,
    {VX_TOKEN_CLUT_O, nullptr, offsetof(Screen, clut_object), VX_TV_QUERY, VX_TV_CONV_COPY, 0, 0},
};
#undef SCREEN_ENTRIES

template <std::size_t N>
vx_tv_template* TemplateOver(Device* device, vx_tv_template_entry (&entries)[N])
{
    return VxTVTemplateAllocate(device, entries, static_cast<vx_int32>(N));
}

// ---- the screen ----

Screen* AsScreen(vx_pixelmap* pm) { return reinterpret_cast<Screen*>(pm); }

void ReleaseWindowClass()
{
    if (g_windowClassUsers && --g_windowClassUsers == 0)
        win32::UnregisterClassA(kWindowClass, platform::ProgramInstance());
}

win32::HWND NewWindow(int width, int height)
{
    win32::RECT r{0, 0, width, height};
    const win32::DWORD style = kWindowed ? win32::WS_OVERLAPPEDWINDOW : win32::WS_POPUP;
    if (kWindowed) win32::AdjustWindowRect(&r, style, 0);
    if (g_windowClassUsers++ == 0) {
        win32::WNDCLASSA wc;
        wc.lpfnWndProc = win32::DefWindowProcA;
        wc.hInstance = platform::ProgramInstance();
        wc.lpszClassName = kWindowClass;
        win32::RegisterClassA(&wc);
    }
    // Headless, never shown: the back-end records what is presented in it.
    win32::HWND hwnd = win32::CreateWindowExA(0, kWindowClass, kTitle, style, kWindowed ? win32::CW_USEDEFAULT : 0,
                                              kWindowed ? win32::CW_USEDEFAULT : 0, r.right - r.left, r.bottom - r.top,
                                              nullptr, nullptr, platform::ProgramInstance(), nullptr);
    if (hwnd && kWindowed) win32::ShowWindow(hwnd, win32::SW_SHOW);
    return hwnd;
}

// Presents the screen's pixels as they are in the screen's window.
void Present(Screen* s)
{
    platform::FrameView frame;
    frame.width = s->pm.width;
    frame.height = s->pm.height;
    frame.format = s->pm.type == VX_PMT_INDEX_8   ? platform::FrameFormat::Index8
                   : s->pm.type == VX_PMT_RGB_555 ? platform::FrameFormat::Rgb555
                                                  : platform::FrameFormat::Rgb565;
    frame.pixels = VxMemPixelmapAddress(&s->pm, 0, 0);
    frame.pitchBytes = s->pm.row_bytes;
    frame.palette = s->palette;
    platform::PresentFrame(s->window, frame);
}

vx_error ScreenFree(vx_pixelmap* pm)
{
    if (!pm) return VX_ERROR_FAILED;
    Screen* s = AsScreen(pm);
    for (Screen** p = &s->device->screens; *p; p = &(*p)->next)
        if (*p == s) {
            *p = s->next;
            break;
        }
    if (s->window && s->own_window) {
        win32::DestroyWindow(s->window);
        ReleaseWindowClass();
    } else if (s->window && s->full_screen) {
        platform::SetFullScreen(s->window, false);
    }
    VxResFree(s);
    return VX_OK;
}
void* ScreenDevice(vx_pixelmap* pm) { return AsScreen(pm)->device; }
vx_tv_template* ScreenTemplate(vx_pixelmap* pm)
{
    Screen* s = AsScreen(pm);
    return s->indexed ? s->device->indexed_screen_template : s->device->screen_template;
}
// The screen keeps the size its mode was opened with, and its own pixels.
vx_error ScreenResize(vx_pixelmap*, vx_int32, vx_int32) { return VX_ERROR_FAILED; }
vx_error ScreenAllocateSub(vx_pixelmap*, vx_pixelmap** out, const vx_rectangle*)
{
    if (out) *out = nullptr;
    return VX_ERROR_FAILED;
}
vx_error ScreenPixelAddressSet(vx_pixelmap*, void*, const vx_uint32*) { return VX_ERROR_FAILED; }
// Double buffering copies the whole back buffer (no stretching) or its
// dirty rectangles into the screen, then presents the screen.
vx_error ScreenDoubleBuffer(vx_pixelmap* dst, vx_pixelmap* src)
{
    if (!dst || !src) return VX_ERROR_FAILED;
    if (dst->width != src->width || dst->height != src->height) return VX_ERROR_FAILED;
    if (vx_error e = VxPixelmapDispatch(dst)->copyTo(dst, src)) return e;
    Present(AsScreen(dst));
    return VX_OK;
}
vx_error ScreenDoubleBufferDirty(vx_pixelmap* dst, vx_pixelmap* src, const vx_rectangle* rects, vx_int32 n)
{
    if (vx_error e = _M_vx_device_pixelmap_gen_copyDirty(dst, src, rects, n)) return e;
    Present(AsScreen(dst));
    return VX_OK;
}

vx_device_pixelmap g_screenTable;

// ---- the palette object of an 8-bit screen ----

vx_error ClutEntrySet(vx_clut* self, vx_int32 index, vx_uint32 colour)
{
    Clut* c = reinterpret_cast<Clut*>(self);
    if (index < 0 || index > 255) return VX_ERROR_FAILED;
    c->owner->palette[index] = colour & 0xFFFFFF;
    return VX_OK;
}
vx_error ClutEntrySetMany(vx_clut* self, vx_int32 index, vx_int32 count, const vx_uint32* colours)
{
    if (count > 0 && !colours) return VX_ERROR_FAILED;
    for (vx_int32 i = 0; i < count; ++i)
        if (vx_error e = ClutEntrySet(self, index + i, colours[i])) return e;
    return VX_OK;
}
const vx_clut_dispatch kClutTable = {{}, ClutEntrySet, nullptr, ClutEntrySetMany};

// ---- the output facility and the device ----

Device* AsDevice(vx_object* self) { return reinterpret_cast<Device*>(self); }

// A requested mode: the size and the pixel type, from the setup's pairs,
// and the window to present in.
struct Mode {
    vx_int32 width = 640, height = 480;
    vx_uint8 type = VX_PMT_RGB_565;
    win32::HWND window = nullptr;
    bool full_screen = false;
    bool ok = true;
};

// The size a screen takes when the setup gives none (for the window
// devices, also when it gives 0): the desktop's for a window device full
// screen, else the given window's client area.
void SizeFromWindow(Mode& m, bool width_given, bool height_given)
{
    vx_int32 w = 0, h = 0;
    if (kWindowed && m.full_screen) {
        w = win32::GetSystemMetrics(win32::SM_CXSCREEN);
        h = win32::GetSystemMetrics(win32::SM_CYSCREEN);
    } else if (m.window && win32::IsWindow(m.window)) {
        win32::RECT r{};
        win32::GetClientRect(m.window, &r);
        w = r.right - r.left;
        h = r.bottom - r.top;
    }
    if (w <= 0 || h <= 0) return;
    if (!width_given) m.width = w;
    if (!height_given) m.height = h;
}

Mode ModeOf(const vx_token_value* tvl)
{
    Mode m;
    vx_int32 bits = 0;
    int indexed = -1;
    bool typed = false;
    bool width_given = false, height_given = false;
    for (const vx_token_value* tv = tvl; tv && tv->t; ++tv) {
        switch (tv->t) {
        case VX_TOKEN_WIDTH_I32:
            m.width = tv->v.i32;
            width_given = !kWindowed || m.width != 0;
            break;
        case VX_TOKEN_HEIGHT_I32:
            m.height = tv->v.i32;
            height_given = !kWindowed || m.height != 0;
            break;
        case VX_TOKEN_WINDOW_HANDLE_H: m.window = static_cast<win32::HWND>(tv->v.p); break;
        case VX_TOKEN_WINDOW_FULLSCREEN_B: m.full_screen = tv->v.b != 0; break;
        case VX_TOKEN_PIXEL_BITS_I32: bits = tv->v.i32; break;
        case VX_TOKEN_INDEXED_B: indexed = tv->v.b ? 1 : 0; break;
        case VX_TOKEN_PIXEL_TYPE_U8:
            m.type = static_cast<vx_uint8>(tv->v.u32);
            typed = true;
            break;
        default: break;
        }
    }
    if (!width_given || !height_given) SizeFromWindow(m, width_given, height_given);
    if (bits && !typed) {
        m.type = VX_PMT_COUNT;
        if (bits == 8)
            m.type = VX_PMT_INDEX_8;
        else if (bits == 15)
            m.type = VX_PMT_RGB_555;
        else if (bits == 16)
            m.type = VX_PMT_RGB_565;
    } else if (!bits && !typed && indexed == 1) {
        m.type = VX_PMT_INDEX_8;
    }
    const vx_int32 type_bits = m.type == VX_PMT_INDEX_8 ? 8 : m.type == VX_PMT_RGB_555 ? 15 : 16;
    m.ok = (m.type == VX_PMT_INDEX_8 || m.type == VX_PMT_RGB_555 || m.type == VX_PMT_RGB_565) && m.width >= 1 &&
           m.width <= kMaxSize && m.height >= 1 && m.height <= kMaxSize && (!bits || bits == type_bits) &&
           (indexed < 0 || indexed == (m.type == VX_PMT_INDEX_8 ? 1 : 0));
    return m;
}

void FacilityFree(vx_object*) {}  // a part of the device
const char* Identifier(vx_object*) { return kName; }
vx_token FacilityType(vx_object*) { return VX_TOKEN_OUTPUT_FACILITY; }
vx_boolean FacilityIsType(vx_object*, vx_token t)
{
    return t == VX_TOKEN_OUTPUT_FACILITY || t == VX_TOKEN_FACILITY || t == VX_TOKEN_OBJECT;
}
vx_tv_template* FacilityTemplate(vx_object* self)
{
    return reinterpret_cast<Facility*>(self)->device->facility_template;
}
vx_object* ObjectDevice(vx_object*) { return g_device ? &g_device->head : nullptr; }
vx_int32 ObjectSpace(vx_object*) { return g_device ? static_cast<vx_int32>(VxResSizeTotal(g_device)) : 0; }
// The facility holds no objects of its own.
void* NoList(vx_object*) { return nullptr; }
vx_error ValidDestination(vx_object*, vx_boolean* pvalid, vx_object*)
{
    if (pvalid) *pvalid = 0;
    return VX_OK;
}

vx_error PixelmapNew(vx_object* self, vx_pixelmap** pp, vx_token_value* tvl)
{
    if (!pp) return VX_ERROR_FAILED;
    *pp = nullptr;
    const Mode m = ModeOf(tvl);
    if (!m.ok) return VX_ERROR_FAILED;
    Device* device = reinterpret_cast<Facility*>(self)->device;
    auto* s = static_cast<Screen*>(VxResAllocate(device, sizeof(Screen), VX_RES_CLASS_PIXELMAP));
    if (!s) return VX_ERROR_OUT_OF_MEMORY;
    const vx_int32 row = VxPixelmapRowBytes(m.type, m.width);
    auto* pixels = static_cast<vx_uint8*>(
        VxResAllocate(s, static_cast<vx_uint32>(row) * static_cast<vx_uint32>(m.height), VX_RES_CLASS_PIXELS));
    if (!pixels) {
        VxResFree(s);
        return VX_ERROR_OUT_OF_MEMORY;
    }
    s->pm.dispatch = &g_screenTable;
    s->pm.identifier = kName;
    s->pm.pixels = pixels;
    s->pm.type = m.type;
    s->pm.width = static_cast<vx_uint16>(m.width);
    s->pm.height = static_cast<vx_uint16>(m.height);
    s->pm.row_bytes = static_cast<vx_int16>(row);
    s->pm.flags = VxMemPixelmapLayoutFlags(m.type, row);
    s->device = device;
    s->bits = m.type == VX_PMT_INDEX_8 ? 8 : m.type == VX_PMT_RGB_555 ? 15 : 16;
    s->indexed = m.type == VX_PMT_INDEX_8;
    s->clut.head.dispatch = &kClutTable;
    s->clut.owner = s;
    s->clut_object = &s->clut.head;
    // A grey ramp until the game sets its palette.
    for (int i = 0; i < 256; ++i)
        s->palette[i] = static_cast<vx_uint32>(i * 0x010101);
    if (kWindowed && m.window && win32::IsWindow(m.window)) {
        s->window = m.window;
        if (m.full_screen) s->full_screen = platform::SetFullScreen(s->window, true);
    } else {
        s->window = NewWindow(m.width, m.height);
        s->own_window = 1;
    }
    if (!s->window) {
        ReleaseWindowClass();
        VxResFree(s);
        return VX_ERROR_FAILED;
    }
    s->next = device->screens;
    device->screens = s;
    *pp = &s->pm;
    return VX_OK;
}

vx_error ClutNew(vx_object*, vx_object** p, vx_token_value*)
{
    if (p) *p = nullptr;
    return VX_ERROR_FAILED;
}

vx_error QueryCapability(vx_object*, vx_token_value*, vx_token_value*, std::size_t)
{
    return VX_ERROR_TOKEN_NOT_HANDLED;
}

vx_token DeviceType(vx_object*) { return VX_TOKEN_DEVICE; }
vx_boolean DeviceIsType(vx_object*, vx_token t) { return t == VX_TOKEN_DEVICE || t == VX_TOKEN_OBJECT; }
vx_tv_template* DeviceTemplate(vx_object* self) { return AsDevice(self)->device_template; }

// The screens run on this module's code, so they go with the device.
void DeviceFree(vx_object* self)
{
    Device* d = AsDevice(self);
    if (d == g_device) g_device = nullptr;
    while (d->screens)
        ScreenFree(&d->screens->pm);
    VxResFree(d);
}

// The device holds one output facility, which accepts any mode it can
// open: the requested size and an 8-, 15- or 16-bit pixel type.
bool FacilityMatches(vx_token type, const char* pattern, vx_token_value* tvl)
{
    if (type && type != VX_TOKEN_OUTPUT_FACILITY && type != VX_TOKEN_FACILITY) return false;
    if (!VxNamePatternMatch(pattern, kName)) return false;
    return ModeOf(tvl).ok;
}
vx_error DeviceFind(vx_object* self, vx_object** p, vx_token type, const char* pattern, vx_token_value* tvl)
{
    if (!p) return VX_ERROR_FAILED;
    *p = FacilityMatches(type, pattern, tvl) ? &AsDevice(self)->facility.head : nullptr;
    return *p ? VX_OK : VX_ERROR_FAILED;
}
vx_error DeviceFindMany(vx_object* self, vx_object** objects, vx_int32 max, vx_int32* pcount, vx_token type,
                        const char* pattern, vx_token_value* tvl)
{
    const vx_int32 n = FacilityMatches(type, pattern, tvl) ? 1 : 0;
    if (pcount) *pcount = n;
    if (n && max >= 1 && objects) objects[0] = &AsDevice(self)->facility.head;
    return n > max ? VX_ERROR_BUFFER_TOO_SMALL : VX_OK;
}
vx_error DeviceCount(vx_object*, vx_int32* pcount, vx_token type, const char* pattern, vx_token_value* tvl)
{
    if (pcount) *pcount = FacilityMatches(type, pattern, tvl) ? 1 : 0;
    return VX_OK;
}

// The container slots other than the device's searches are the engine's
// generic ones, over no list: the facility adds nothing, finds nothing.
template <typename Table>
void FillObject(Table& t)
{
    t.identifier = Identifier;
    t.device = ObjectDevice;
    t.space = ObjectSpace;
    VxObjectQuerySlotsFill(t);
    t.listQuery = NoList;
    t.tokensMatchBegin = _M_vx_object_container_tokensMatchBegin;
    t.tokensMatch = _M_vx_object_container_tokensMatch;
    t.tokensMatchEnd = _M_vx_object_container_tokensMatchEnd;
    t.addFront = _M_vx_object_container_addFront;
    t.removeFront = _M_vx_object_container_removeFront;
    t.remove = _M_vx_object_container_remove;
    t.find = _M_vx_object_container_find;
    t.findMany = _M_vx_object_container_findMany;
    t.count = _M_vx_object_container_count;
}

vx_output_facility_dispatch g_facilityTable;
vx_object_container_dispatch g_deviceTable;

// The tables, built once: the screen's starts from the memory device's.
void BuildTables()
{
    static bool built = false;
    if (built) return;
    built = true;

    g_screenTable = *VxMemPixelmapDispatch();
    g_screenTable.free = ScreenFree;
    g_screenTable.device = ScreenDevice;
    g_screenTable.templateQuery = ScreenTemplate;
    VxDevicePixelmapQuerySlotsFill(g_screenTable);
    g_screenTable.resize = ScreenResize;
    g_screenTable.allocateSub = ScreenAllocateSub;
    g_screenTable.pixelAddressSet = ScreenPixelAddressSet;
    g_screenTable.doubleBuffer = ScreenDoubleBuffer;
    g_screenTable.doubleBufferDirty = ScreenDoubleBufferDirty;

    FillObject(g_facilityTable);
    g_facilityTable.free = FacilityFree;
    g_facilityTable.type = FacilityType;
    g_facilityTable.isType = FacilityIsType;
    g_facilityTable.templateQuery = FacilityTemplate;
    g_facilityTable.validDestination = ValidDestination;
    g_facilityTable.pixelmapNew = PixelmapNew;
    g_facilityTable.clutNew = ClutNew;
    g_facilityTable.queryCapability = QueryCapability;

    FillObject(g_deviceTable);
    g_deviceTable.free = DeviceFree;
    g_deviceTable.type = DeviceType;
    g_deviceTable.isType = DeviceIsType;
    g_deviceTable.templateQuery = DeviceTemplate;
    g_deviceTable.find = DeviceFind;
    g_deviceTable.findMany = DeviceFindMany;
    g_deviceTable.count = DeviceCount;
}

}  // namespace

// The module's one entry. The argument text is not used. The module keeps
// one device; beginning it again while it lives gives null.
extern "C" __attribute__((visibility("default"))) vx_object* VxDrv1Begin(const char*)
{
    if (g_device) return nullptr;
    BuildTables();
    auto* d = static_cast<Device*>(VxResAllocate(nullptr, sizeof(Device), VX_RES_CLASS_OBJECT_DATA));
    if (!d) return nullptr;
    d->head.dispatch = &g_deviceTable;
    d->facility.head.dispatch = &g_facilityTable;
    d->facility.device = d;
    d->facility_object = &d->facility.head;
    d->device_template = TemplateOver(d, g_deviceEntries);
    d->facility_template = TemplateOver(d, g_facilityEntries);
    d->screen_template = TemplateOver(d, g_screenEntries);
    d->indexed_screen_template = TemplateOver(d, g_indexedScreenEntries);
    if (!d->device_template || !d->facility_template || !d->screen_template || !d->indexed_screen_template) {
        VxResFree(d);
        return nullptr;
    }
    g_device = d;
    return &d->head;
}

#if QEL_SCREEN_DIRECTDRAW
extern "C" __attribute__((visibility("default"))) win32::HRESULT DirectDrawCreate(win32::GUID* driver,
                                                                                  win32::IDirectDraw** out,
                                                                                  win32::IUnknown* outer)
{
    return win32::DirectDrawCreate(driver, out, outer);
}
#endif
