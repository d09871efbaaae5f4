// The headless display device: a screen without a display. Its output
// facility opens a screen pixelmap of the requested size and pixel type
// (8-bit indexed with a palette, 15- or 16-bit RGB); double buffering into
// the screen hands the frame, turned into 0x00RRGGBB, to the platform's
// PresentFrame on a hidden window of the device's own class, where the
// headless back-end records it.
//
// The module reaches the engine only through the records and tables it is
// given, so the pixel work on its own pixelmaps (the screen and the back
// and depth buffers matched to it) is done here.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "engine/device/VxDevice.h"
#include "engine/pixelmap/VxFont.h"
#include "engine/device/VxObject.h"
#include "engine/pixelmap/VxPixelmap.h"
#include "platform/Window.h"

namespace {

using i64 = std::int64_t;

// Tokens (numbers shared with the engine).

constexpr char kName[] = "headless";
constexpr char kTitle[] = "Headless Display";
constexpr char kCreator[] = "Velmorrow";
constexpr char kWindowClass[] = "VxHeadlessScreen";
// Upper bound for both sides of a screen mode: ModeOf rejects anything larger, and FacilityQuery
// reports it as the width and height maximum.
constexpr vx_int32 kMaxSize = 4096;
constexpr vx_uint32 kVersion = 0x00010000;

// Bits and row alignment (pixels) of every pixel type.
constexpr vx_uint8 kBits[VX_PMT_COUNT] = {1, 2, 4, 8, 16, 16, 24, 32, 32, 16, 32, 16, 16, 8, 16,
                                          16, 16, 16, 16, 16, 16, 8, 8, 32, 4, 8, 16, 32, 16, 16};
// Both tables are indexed by pixel type and hold VX_PMT_COUNT entries. RowBytes rounds a width up
// to a multiple of the type's alignment before turning pixels into bytes with the bit count.
constexpr vx_uint8 kAlign[VX_PMT_COUNT] = {32, 16, 8, 4, 2, 2, 4, 1, 1, 2, 1, 4, 4, 4, 2,
                                           2,  2,  2, 2, 2, 2, 4, 4, 1, 8, 4, 2, 1, 2, 2};

// Whole bytes per pixel. Sub-byte types and out-of-range types give 0, and every pixel routine
// treats 0 as "nothing to draw" rather than failing.
vx_int32 Bpp(const vx_pixelmap* pm)
{
    return pm->type < VX_PMT_COUNT ? kBits[pm->type] / 8 : 0;
}

// Drawing and copying need a pixel buffer that the caller has not marked as inaccessible. Address
// queries skip this check.
bool Reachable(const vx_pixelmap* pm)
{
    return pm && pm->pixels && !(pm->flags & VX_PMF_NO_ACCESS);
}

// Address of pixel (x, y) relative to the pixelmap's base offset. The arithmetic is 64-bit, and
// row_bytes may be negative for bottom-up storage, so rows then step downward in memory.
vx_uint8* At(const vx_pixelmap* pm, i64 x, i64 y)
{
    return static_cast<vx_uint8*>(pm->pixels) + (pm->base_y + y) * pm->row_bytes + (pm->base_x + x) * Bpp(pm);
}

// Writes the first bpp bytes of the value's in-memory representation through memcpy, so the target
// needs no alignment.
void Store(vx_uint8* p, vx_int32 bpp, vx_uint32 v)
{
    std::memcpy(p, &v, static_cast<std::size_t>(bpp));
}

// Counterpart of Store: reads bpp bytes into a zeroed word, so any bytes not read stay zero.
vx_uint32 Load(const vx_uint8* p, vx_int32 bpp)
{
    vx_uint32 v = 0;
    std::memcpy(&v, p, static_cast<std::size_t>(bpp));
    return v;
}

// Case-insensitive ASCII glob: '*' matches any run, '?' any one character, and a '/' in the
// pattern ends it just as NUL does. A null pattern matches every name, a null name matches no
// non-null pattern. For example "HEAD*" matches "headless".
bool NameMatch(const char* pattern, const char* name)
{
    if (!pattern) return true;
    if (!name) return false;
    for (;;) {
        const char p = *pattern;
        if (p == 0 || p == '/') return *name == 0;
        if (p == '*') {
            // Tries the rest of the pattern at every suffix of the name, including the empty one,
            // before giving up.
            for (const char* n = name;; ++n) {
                if (NameMatch(pattern + 1, n)) return true;
                if (!*n) return false;
            }
        }
        if (!*name) return false;
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (p != '?' && lower(p) != lower(*name)) return false;
        ++pattern;
        ++name;
    }
}

// ---- the device's pixelmaps --------------------------------------------

struct Clut {
    // The palette object handed out for an 8-bit screen. ClutEntrySet casts the vx_clut pointer
    // back to this struct, so head must stay the first member.
    vx_clut head;
    // Back-pointer to the pixelmap whose palette the entries go into. NewPixelmap sets it.
    struct HeadlessPixelmap* owner;
};

// Every pixelmap this module creates has this type. The engine only sees the vx_pixelmap base, and
// the dispatch table's functions downcast through Own.
struct HeadlessPixelmap : vx_pixelmap {
    // Owns the pixel bytes. The base pointer in vx_pixelmap points into it, 32-byte aligned, so
    // reassigning it (Layout) moves the pixels.
    std::vector<vx_uint8> storage;
    // Set only by PixelmapNew. It gates presenting, the CLUT query and the refusal to resize.
    bool screen = false;
    // Hidden window the frames are presented on. Non-null only for screens, and PmFree destroys
    // it.
    win32::HWND window = nullptr;
    // 0x00RRGGBB entries used by Present for 8-bit screens. ClutEntrySet masks each entry to 24
    // bits.
    vx_uint32 palette[256] = {};
    Clut clut{};
    // Scratch 0x00RRGGBB frame rebuilt on each present. It is kept between presents so its
    // allocation is reused.
    std::vector<vx_uint32> frame;
};

// Valid only for pixelmaps made by NewPixelmap; every kPixelmapTable slot relies on the engine
// calling it with those.
HeadlessPixelmap* Own(vx_pixelmap* pm)
{
    return static_cast<HeadlessPixelmap*>(pm);
}

extern const vx_device_pixelmap kPixelmapTable;

// Every pixelmap the module has handed out and not yet freed: they go
// with the device, whose code they run on.
std::vector<HeadlessPixelmap*> g_live;

// Removes every occurrence from the live list. It must run before a pixelmap is deleted, or
// DeviceFree would free it a second time.
void Forget(HeadlessPixelmap* pm)
{
    g_live.erase(std::remove(g_live.begin(), g_live.end(), pm), g_live.end());
}

// Row size in bytes for a type and width, or -1 when the type is unknown, the width is outside
// 0..65535, or the row would not fit vx_int16 row_bytes. For example, a 4-pixel alignment at 8
// bits turns width 5 into 8 pixels, which is 8 bytes.
vx_int32 RowBytes(vx_uint8 type, vx_int32 width)
{
    if (type >= VX_PMT_COUNT || width < 0 || width > 0xFFFF) return -1;
    const i64 row = (static_cast<i64>(width) + kAlign[type] - 1) / kAlign[type] * kAlign[type] * kBits[type] / 8;
    return row > 0x7FFF ? -1 : static_cast<vx_int32>(row);
}

// (Re)allocates zeroed storage and fills in the geometry fields. On failure it returns false and
// leaves the earlier fields untouched. The storage is replaced, though, only when the allocation
// succeeds.
bool Layout(HeadlessPixelmap* pm, vx_uint8 type, vx_int32 width, vx_int32 height, vx_int32 row, bool bottom_up)
{
    if (row < 0 || row > 0x7FFF || width < 0 || width > 0xFFFF || height < 0 || height > 0xFFFF) return false;
    try {
        // The 32 spare bytes leave room to move the base up to the next 32-byte boundary.
        pm->storage.assign(static_cast<std::size_t>(row) * static_cast<std::size_t>(height) + 32, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    auto* base = pm->storage.data();
    // Advances by 0 to 31 bytes. For example, an address ending in 0x...08 moves 24 bytes, to
    // 0x...20.
    base += (32 - reinterpret_cast<std::uintptr_t>(base) % 32) % 32;
    pm->type = type;
    pm->width = static_cast<vx_uint16>(width);
    pm->height = static_cast<vx_uint16>(height);
    pm->base_x = pm->base_y = 0;
    // Bottom-up pixelmaps store rows in reverse: negative row_bytes, and pixels pointing at the
    // last row in memory, so At still counts y from the top.
    pm->row_bytes = static_cast<vx_int16>(bottom_up ? -row : row);
    pm->pixels = bottom_up && height > 0 ? base + static_cast<std::size_t>(row) * (height - 1) : base;
    pm->flags = VX_PMF_LINEAR;
    // Marks rows whose byte length is a whole number of pixels. For example, a 1280-byte row at 16
    // bits qualifies.
    if (kBits[type] && (row * 8) % kBits[type] == 0) pm->flags |= VX_PMF_ROW_WHOLE_PIXELS;
    return true;
}

// Makes and registers a pixelmap. It returns null, with nothing left allocated or registered, if
// the object, its storage or the live-list entry cannot be allocated.
HeadlessPixelmap* NewPixelmap(vx_uint8 type, vx_int32 width, vx_int32 height, vx_int32 row, bool bottom_up)
{
    auto* pm = new (std::nothrow) HeadlessPixelmap();
    if (!pm) return nullptr;
    // Zeroes the engine-visible base, including origins, flags and copy settings, before the
    // module's own fields are filled in.
    static_cast<vx_pixelmap&>(*pm) = vx_pixelmap{};
    pm->dispatch = &kPixelmapTable;
    pm->identifier = kName;
    pm->clut.owner = pm;
    if (!Layout(pm, type, width, height, row, bottom_up)) {
        delete pm;
        return nullptr;
    }
    try {
        g_live.push_back(pm);
    } catch (const std::bad_alloc&) {
        delete pm;
        return nullptr;
    }
    return pm;
}

// Clipping, in absolute pixel coordinates (the origin added).
bool ClipRect(const vx_pixelmap* pm, const vx_rectangle& r, i64& x, i64& y, i64& w, i64& h)
{
    // Turns r into absolute coordinates and intersects it with the pixelmap. A negative start
    // shortens the length by the overhang. For example, x = -3, w = 10 on a 5-wide map gives x =
    // 0, w = 5.
    x = static_cast<i64>(r.x) + pm->origin_x;
    y = static_cast<i64>(r.y) + pm->origin_y;
    w = r.w;
    h = r.h;
    if (x < 0) w += x, x = 0;
    if (y < 0) h += y, y = 0;
    w = std::min<i64>(w, pm->width - x);
    h = std::min<i64>(h, pm->height - y);
    return w > 0 && h > 0;
}

// Clips a copy against both pixelmaps at once. Whenever one side's start is moved, the other
// side's start moves by the same amount, so source and destination pixels stay paired.
bool ClipTwo(const vx_pixelmap* dst, const vx_point& p, const vx_pixelmap* src, const vx_rectangle& r, i64& dx,
             i64& dy, i64& sx, i64& sy, i64& w, i64& h)
{
    dx = static_cast<i64>(p.x) + dst->origin_x;
    dy = static_cast<i64>(p.y) + dst->origin_y;
    sx = static_cast<i64>(r.x) + src->origin_x;
    sy = static_cast<i64>(r.y) + src->origin_y;
    w = r.w;
    h = r.h;
    // Clips one axis: a negative start a moves to 0 and shifts the paired coordinate forward by
    // the same amount, and then the length is capped at what fits before limit.
    auto cut = [](i64& a, i64& len, i64& other, i64 limit) {
        if (a < 0) other -= a, len += a, a = 0;
        len = std::min(len, limit - a);
    };
    cut(dx, w, sx, dst->width);
    cut(dy, h, sy, dst->height);
    cut(sx, w, dx, src->width);
    cut(sy, h, dy, src->height);
    return w > 0 && h > 0;
}

// Fills an already clipped area. Callers pass absolute coordinates inside the map.
void FillArea(vx_pixelmap* pm, i64 x, i64 y, i64 w, i64 h, vx_uint32 colour)
{
    const vx_int32 bpp = Bpp(pm);
    if (!bpp) return;
    for (i64 r = 0; r < h; ++r) {
        vx_uint8* p = At(pm, x, y + r);
        if (bpp == 1) {
            // One-byte pixels take only the colour's low byte.
            std::memset(p, static_cast<int>(colour & 0xFF), static_cast<std::size_t>(w));
            continue;
        }
        Store(p, bpp, colour);
        const std::size_t total = static_cast<std::size_t>(w) * static_cast<std::size_t>(bpp);
        // Doubles the filled prefix on each pass. For example, bpp 2 and w 5 (10 bytes) copies 2,
        // then 4, then the remaining 2 bytes.
        for (std::size_t done = static_cast<std::size_t>(bpp); done < total;) {
            const std::size_t n = std::min(done, total - done);
            std::memcpy(p + done, p, n);
            done += n;
        }
    }
}

// Copies r of src to p on dst. Both must be accessible, of the same pixel type and without
// destination keying or a source key range, otherwise the result is VX_ERROR_INCOMPATIBLE. A copy
// clipped away to nothing succeeds.
vx_error CopyRect(vx_pixelmap* dst, const vx_point& p, vx_pixelmap* src, const vx_rectangle& r)
{
    if (!Reachable(dst) || !Reachable(src)) return VX_ERROR_INCOMPATIBLE;
    if ((dst->copy_function & VX_PMCF_DEST_KEYED) || src->src_key_low || src->src_key_high) return VX_ERROR_INCOMPATIBLE;
    if (dst->type != src->type) return VX_ERROR_INCOMPATIBLE;
    i64 dx, dy, sx, sy, w, h;
    // Nothing inside either map: a successful no-op.
    if (!ClipTwo(dst, p, src, r, dx, dy, sx, sy, w, h)) return VX_OK;
    const vx_int32 bpp = Bpp(dst);
    if (!bpp) return VX_OK;
    const bool keyed = (src->copy_function & VX_PMCF_SOURCE_KEYED) != 0;
    // Chooses the row order so that copies within one pixelmap never overwrite source rows before
    // they are read. memmove covers overlap within a row.
    const bool reverse = (At(dst, dx, dy) > At(src, sx, sy)) == (dst->row_bytes > 0);
    for (i64 i = 0; i < h; ++i) {
        const i64 row = reverse ? h - 1 - i : i;
        vx_uint8* d = At(dst, dx, dy + row);
        const vx_uint8* s = At(src, sx, sy + row);
        if (!keyed) {
            std::memmove(d, s, static_cast<std::size_t>(w * bpp));
            continue;
        }
        // With source keying, zero-valued pixels are skipped and leave the destination as it was.
        for (i64 x = 0; x < w; ++x, d += bpp, s += bpp)
            if (vx_uint32 v = Load(s, bpp)) Store(d, bpp, v);
    }
    return VX_OK;
}

// Copies all of src onto dst at their absolute (0, 0). The origins are negated so that ClipTwo's
// addition cancels them.
vx_error CopyWhole(vx_pixelmap* dst, vx_pixelmap* src)
{
    if (!dst || !src) return VX_ERROR_FAILED;
    const vx_point p = {-dst->origin_x, -dst->origin_y};
    const vx_rectangle r = {-src->origin_x, -src->origin_y, src->width, src->height};
    return CopyRect(dst, p, src, r);
}

// Converts the screen to 0x00RRGGBB and hands it to the platform. Non-screens and screens without
// a window return at once, so double-buffering into them only copies.
void Present(HeadlessPixelmap* pm)
{
    if (!pm->screen || !pm->window) return;
    const int w = pm->width, h = pm->height;
    pm->frame.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y) {
        const vx_uint8* row = At(pm, 0, y);
        vx_uint32* out = pm->frame.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
        for (int x = 0; x < w; ++x) {
            if (pm->type == VX_PMT_INDEX_8) {
                // Indexed pixels look up the palette. The mask keeps the top byte clear even for
                // entries set without ClutEntrySet.
                out[x] = pm->palette[row[x]] & 0xFFFFFF;
                continue;
            }
            // Any type other than 8-bit indexed is read as a 16-bit word and decoded as 555 when
            // so typed, otherwise as 565.
            const vx_uint32 v = Load(row + 2 * x, 2);
            vx_uint32 r, g, b;
            if (pm->type == VX_PMT_RGB_555) {
                r = (v >> 10) & 31;
                g = (v >> 5) & 31;
                // Widens the channel by repeating its top bits in the low ones, so full scale maps
                // to 255. For example, 31 becomes 248 | 7 = 255.
                g = (g << 3) | (g >> 2);
            } else {
                r = (v >> 11) & 31;
                g = (v >> 5) & 63;
                g = (g << 2) | (g >> 4);
            }
            b = v & 31;
            // For example, the 565 value 0xF800 gives r = 255, g = 0 and b = 0, which is 0xFF0000.
            r = (r << 3) | (r >> 2);
            b = (b << 3) | (b >> 2);
            out[x] = (r << 16) | (g << 8) | b;
        }
    }
    // The frame is tightly packed, so the stride passed is the width in pixels.
    platform::PresentFrame(pm->window, w, h, pm->frame.data(), w);
}

// ---- pixelmap slots -----------------------------------------------------

vx_uint32 g_windowClassUsers = 0;

// Undoes one NewWindow. The class is unregistered when the last user goes, and the zero check
// keeps the count from wrapping.
void ReleaseWindowClass()
{
    if (g_windowClassUsers && --g_windowClassUsers == 0)
        win32::UnregisterClassA(kWindowClass, platform::ProgramInstance());
}

// Destroys the window (and drops its class use) before deleting, and removes the pixelmap from the
// live list so DeviceFree does not free it again.
vx_error PmFree(vx_pixelmap* pm)
{
    if (!pm) return VX_ERROR_FAILED;
    HeadlessPixelmap* own = Own(pm);
    if (own->window) {
        win32::DestroyWindow(own->window);
        ReleaseWindowClass();
    }
    Forget(own);
    delete own;
    return VX_OK;
}
const char* PmIdentifier(vx_pixelmap* pm)
{
    return pm->identifier;
}
vx_token PmType(vx_pixelmap*)
{
    return VX_TOKEN_DEVICE_PIXELMAP;
}
vx_boolean PmIsType(vx_pixelmap*, vx_token t)
{
    return t == VX_TOKEN_DEVICE_PIXELMAP || t == VX_TOKEN_OBJECT;
}
void* PmDevice(vx_pixelmap*);
vx_uint32 PmSpace(vx_pixelmap* pm)
{
    // The object plus its pixel storage, including the 32 alignment bytes.
    return static_cast<vx_uint32>(sizeof(HeadlessPixelmap) + Own(pm)->storage.size());
}
vx_tv_template* PmTemplate(vx_pixelmap*)
{
    return nullptr;
}
// Answers one token. Unknown tokens return VX_ERROR_TOKEN_NOT_HANDLED without touching *pv, and a
// null pv only reports whether the token is handled.
vx_error PmQuery(vx_pixelmap* pm, vx_value* pv, vx_token token)
{
    vx_value v{};
    switch (token) {
    case VX_TOKEN_IDENTIFIER_CSTR: v.s = pm->identifier; break;
    case VX_TOKEN_WIDTH_I32: v.i32 = pm->width; break;
    case VX_TOKEN_HEIGHT_I32: v.i32 = pm->height; break;
    case VX_TOKEN_PIXEL_TYPE_U8: v.u32 = pm->type; break;
    // 555 occupies 16 bits but reports 15. Other types report whole bytes times 8, so sub-byte
    // types report 0.
    case VX_TOKEN_PIXEL_BITS_I32: v.i32 = pm->type == VX_PMT_RGB_555 ? 15 : Bpp(pm) * 8; break;
    case VX_TOKEN_INDEXED_B: v.b = pm->type == VX_PMT_INDEX_8; break;
    case VX_TOKEN_WINDOW_HANDLE_H: v.p = Own(pm)->window; break;
    case VX_TOKEN_CLUT_O:
        // Only an 8-bit screen exposes its palette object.
        if (!Own(pm)->screen || pm->type != VX_PMT_INDEX_8) return VX_ERROR_TOKEN_NOT_HANDLED;
        v.p = &Own(pm)->clut.head;
        break;
    default: return VX_ERROR_TOKEN_NOT_HANDLED;
    }
    if (pv) *pv = v;
    return VX_OK;
}
vx_error PmQueryBuffer(vx_pixelmap* pm, vx_value* pv, void*, std::size_t, vx_token token)
{
    return PmQuery(pm, pv, token);
}
// Fills the values of a token list ended by a zero token. It counts the answered tokens and leaves
// the values of unhandled ones as they were. It always succeeds.
vx_error PmQueryMany(vx_pixelmap* pm, vx_token_value* list, void*, std::size_t, vx_int32* pcount)
{
    vx_int32 n = 0;
    for (vx_token_value* tv = list; tv && tv->t; ++tv)
        if (PmQuery(pm, &tv->v, tv->t) == VX_OK) ++n;
    if (pcount) *pcount = n;
    return VX_OK;
}
vx_error PmQueryManySize(vx_pixelmap*, std::size_t* psize, vx_token_value*)
{
    if (psize) *psize = 0;
    return VX_OK;
}
// Writes the four tokens listed here plus a zeroed terminator, which is why five entries of space
// are required, matching PmQueryAllSize.
vx_error PmQueryAll(vx_pixelmap* pm, vx_token_value* buffer, std::size_t size)
{
    const vx_token tokens[] = {VX_TOKEN_IDENTIFIER_CSTR, VX_TOKEN_WIDTH_I32, VX_TOKEN_HEIGHT_I32, VX_TOKEN_PIXEL_TYPE_U8};
    constexpr std::size_t n = sizeof tokens / sizeof tokens[0];
    if (!buffer || size < (n + 1) * sizeof(vx_token_value)) return VX_ERROR_BUFFER_TOO_SMALL;
    for (std::size_t i = 0; i < n; ++i) {
        buffer[i].t = tokens[i];
        PmQuery(pm, &buffer[i].v, tokens[i]);
    }
    buffer[n] = vx_token_value{};
    return VX_OK;
}
vx_error PmQueryAllSize(vx_pixelmap*, std::size_t* psize)
{
    if (psize) *psize = 5 * sizeof(vx_token_value);
    return VX_OK;
}
vx_error PmValidSource(vx_pixelmap*, void*)
{
    return VX_OK;
}
// Re-lays out a non-screen pixelmap at a new size in its own type and row direction. The old
// pixels are discarded and the new ones are zero. An invalid size gives VX_ERROR_FAILED and an
// allocation failure VX_ERROR_OUT_OF_MEMORY.
vx_error PmResize(vx_pixelmap* pm, vx_int32 width, vx_int32 height)
{
    HeadlessPixelmap* own = Own(pm);
    // The screen keeps the size its mode was opened with.
    if (own->screen) return VX_ERROR_FAILED;
    const vx_int32 row = RowBytes(pm->type, width);
    if (row < 0 || height < 0 || height > 0xFFFF) return VX_ERROR_FAILED;
    return Layout(own, pm->type, width, height, row, pm->row_bytes < 0) ? VX_OK : VX_ERROR_OUT_OF_MEMORY;
}
// Makes a new pixelmap compatible with pm for the requested use. Type, width and height default to
// pm's, and the result shares pm's row direction and origin.
vx_error PmMatch(vx_pixelmap* pm, vx_pixelmap** out, const vx_token_value* list)
{
    if (!out) return VX_ERROR_FAILED;
    *out = nullptr;
    vx_token use = VX_TOKEN_NONE;
    vx_int32 type = pm->type, bits = 0, width = pm->width, height = pm->height;
    for (const vx_token_value* tv = list; tv && tv->t; ++tv) {
        if (tv->t == VX_TOKEN_USE_T) use = tv->v.t;
        else if (tv->t == VX_TOKEN_PIXEL_TYPE_U8) type = static_cast<vx_int32>(tv->v.u32 & 0xFF);
        else if (tv->t == VX_TOKEN_PIXEL_BITS_I32) bits = tv->v.i32;
        else if (tv->t == VX_TOKEN_WIDTH_I32) width = tv->v.i32;
        else if (tv->t == VX_TOKEN_HEIGHT_I32) height = tv->v.i32;
    }
    const bool bottom_up = pm->row_bytes < 0;
    HeadlessPixelmap* made = nullptr;
    // Every buffer-like use gets a plain pixelmap of the requested (or pm's) type with a freshly
    // computed row.
    if (use == VX_TOKEN_HIDDEN || use == VX_TOKEN_OFFSCREEN || use == VX_TOKEN_CLONE || use == VX_TOKEN_HIDDEN_BUFFER || use == VX_TOKEN_NO_RENDER) {
        if (type >= VX_PMT_COUNT) return VX_ERROR_FAILED;
        made = NewPixelmap(static_cast<vx_uint8>(type), width, height, RowBytes(static_cast<vx_uint8>(type), width),
                           bottom_up);
    } else if (use == VX_TOKEN_DEPTH) {
        // Depth buffers take 8, 16 or 32 bits, and 0 means 8. Any other bit count fails.
        vx_uint8 depth = VX_PMT_COUNT;
        if (bits == 0 || bits == 8) depth = VX_PMT_DEPTH_8;
        else if (bits == 16) depth = VX_PMT_DEPTH_16;
        else if (bits == 32) depth = VX_PMT_DEPTH_32;
        if (depth == VX_PMT_COUNT) return VX_ERROR_FAILED;
        const i64 abs_row = pm->row_bytes < 0 ? -static_cast<i64>(pm->row_bytes) : pm->row_bytes;
        // The depth rows cover at least as many pixels as pm's rows hold, so both step in the same
        // pixel units. For example, a 16-bit source with 1280-byte rows holds 640 pixels, and at
        // 16 bits of depth that gives a 1280-byte row.
        const i64 per_row = std::max<i64>((abs_row * 8 + kBits[pm->type] - 1) / kBits[pm->type], width);
        const i64 row = per_row * (kBits[depth] / 8);
        if (row > 0x7FFF) return VX_ERROR_FAILED;
        made = NewPixelmap(depth, width, height, static_cast<vx_int32>(row), bottom_up);
        // When that row is longer than the width needs, the depth buffer is no longer linear.
        if (made && row != static_cast<i64>(width) * (kBits[depth] / 8)) made->flags &= static_cast<vx_uint8>(~VX_PMF_LINEAR);
    } else {
        return VX_ERROR_FAILED;
    }
    if (!made) return VX_ERROR_FAILED;
    made->origin_x = pm->origin_x;
    made->origin_y = pm->origin_y;
    *out = made;
    return VX_OK;
}
// Sub-pixelmaps are not offered. *out is cleared so the caller never sees a stale pointer.
vx_error PmAllocateSub(vx_pixelmap*, vx_pixelmap** out, const vx_rectangle*)
{
    if (out) *out = nullptr;
    return VX_ERROR_FAILED;
}
vx_error PmCopy(vx_pixelmap* dst, vx_pixelmap* src)
{
    return CopyWhole(dst, src);
}
// Same copy with the arguments in the other order: src is the object this slot is called on.
vx_error PmCopyFrom(vx_pixelmap* src, vx_pixelmap* dst)
{
    return CopyWhole(dst, src);
}
vx_error PmFill(vx_pixelmap* pm, vx_uint32 colour)
{
    if (!Reachable(pm)) return VX_ERROR_FAILED;
    FillArea(pm, 0, 0, pm->width, pm->height, colour);
    return VX_OK;
}
// Copies the back buffer into dst and presents it when dst is a screen. Different sizes fail
// instead of being scaled.
vx_error PmDoubleBuffer(vx_pixelmap* dst, vx_pixelmap* src)
{
    if (!dst || !src) return VX_ERROR_FAILED;
    if (dst->width != src->width || dst->height != src->height) return VX_ERROR_FAILED;  // no stretching
    if (vx_error e = CopyWhole(dst, src)) return e;
    Present(Own(dst));
    return VX_OK;
}
// Copies each rectangle to the same place in dst and stops at the first error. Maps of different
// sizes fall back to a whole copy, and n <= 0 copies nothing.
vx_error PmCopyDirty(vx_pixelmap* dst, vx_pixelmap* src, const vx_rectangle* rects, vx_int32 n)
{
    if (!dst || !src || (n > 0 && !rects)) return VX_ERROR_FAILED;
    if (dst->width != src->width || dst->height != src->height) return CopyWhole(dst, src);
    for (vx_int32 i = 0; i < n; ++i)
        if (vx_error e = CopyRect(dst, vx_point{rects[i].x, rects[i].y}, src, rects[i])) return e;
    return VX_OK;
}
vx_error PmCopyFromDirty(vx_pixelmap* src, vx_pixelmap* dst, const vx_rectangle* rects, vx_int32 n)
{
    return PmCopyDirty(dst, src, rects, n);
}
vx_error PmRectangleFill(vx_pixelmap* pm, const vx_rectangle* rect, vx_uint32 colour);
// Fills each rectangle in turn and stops at the first error.
vx_error PmFillDirty(vx_pixelmap* pm, vx_uint32 colour, const vx_rectangle* rects, vx_int32 n)
{
    if (n > 0 && !rects) return VX_ERROR_FAILED;
    for (vx_int32 i = 0; i < n; ++i)
        if (vx_error e = PmRectangleFill(pm, &rects[i], colour)) return e;
    return VX_OK;
}
// Presents only after every dirty rectangle has been copied, and does not present when a copy
// fails.
vx_error PmDoubleBufferDirty(vx_pixelmap* dst, vx_pixelmap* src, const vx_rectangle* rects, vx_int32 n)
{
    if (vx_error e = PmCopyDirty(dst, src, rects, n)) return e;
    Present(Own(dst));
    return VX_OK;
}
// Draws a line including both endpoints, in absolute pixel coordinates. An inaccessible map or
// missing point fails, while a zero-sized map or a sub-byte type succeeds without drawing.
vx_error PmLine(vx_pixelmap* pm, const vx_point* a, const vx_point* b, vx_uint32 colour)
{
    if (!Reachable(pm) || !a || !b) return VX_ERROR_FAILED;
    const vx_int32 bpp = Bpp(pm);
    if (!bpp || !pm->width || !pm->height) return VX_OK;
    // Cut to the pixelmap (Liang-Barsky), then step only over what is left.
    double x0 = static_cast<double>(a->x) + pm->origin_x, y0 = static_cast<double>(a->y) + pm->origin_y;
    double x1 = static_cast<double>(b->x) + pm->origin_x, y1 = static_cast<double>(b->y) + pm->origin_y;
    double t0 = 0, t1 = 1;
    const double dx = x1 - x0, dy = y1 - y0;
    const double p[4] = {-dx, dx, -dy, dy};
    // The four edges of the visible area, inclusive: x from 0 to width - 1 and y from 0 to height
    // - 1.
    const double q[4] = {x0, pm->width - 1 - x0, y0, pm->height - 1 - y0};
    for (int i = 0; i < 4; ++i) {
        // A line parallel to an edge is either wholly outside it, which means nothing to draw, or
        // never crosses it.
        if (p[i] == 0) {
            if (q[i] < 0) return VX_OK;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0) t0 = std::max(t0, t);
        else t1 = std::min(t1, t);
    }
    // The parameter range left empty means the line misses the map.
    if (t0 > t1) return VX_OK;
    // The clipped ends are rounded to pixels, so they may sit just outside by rounding. The bounds
    // test in the loop drops those pixels.
    i64 ax = std::llround(x0 + t0 * dx), ay = std::llround(y0 + t0 * dy);
    const i64 bx = std::llround(x0 + t1 * dx), by = std::llround(y0 + t1 * dy);
    // Integer Bresenham stepping from the clipped start to the clipped end. ady is kept negative
    // so one error term serves both axes.
    const i64 adx = std::abs(bx - ax), ady = -std::abs(by - ay);
    const i64 sx = ax < bx ? 1 : -1, sy = ay < by ? 1 : -1;
    i64 err = adx + ady;
    for (;;) {
        if (ax >= 0 && ay >= 0 && ax < pm->width && ay < pm->height) Store(At(pm, ax, ay), bpp, colour);
        if (ax == bx && ay == by) break;
        const i64 e2 = 2 * err;
        if (e2 >= ady) err += ady, ax += sx;
        if (e2 <= adx) err += adx, ay += sy;
    }
    return VX_OK;
}
// Outlines r in absolute-inclusive corners: top and left edges in c1, right and bottom in c2. An
// empty rectangle draws nothing, and corners are drawn twice.
vx_error PmRectangle2(vx_pixelmap* pm, const vx_rectangle* r, vx_uint32 c1, vx_uint32 c2)
{
    if (!r) return VX_ERROR_FAILED;
    if (r->w <= 0 || r->h <= 0) return VX_OK;
    const vx_int32 right = static_cast<vx_int32>(static_cast<i64>(r->x) + r->w - 1);
    const vx_int32 bottom = static_cast<vx_int32>(static_cast<i64>(r->y) + r->h - 1);
    const vx_point tl = {r->x, r->y}, tr = {right, r->y}, br = {right, bottom}, bl = {r->x, bottom};
    if (vx_error e = PmLine(pm, &tl, &tr, c1)) return e;
    if (vx_error e = PmLine(pm, &bl, &tl, c1)) return e;
    if (vx_error e = PmLine(pm, &tr, &br, c2)) return e;
    return PmLine(pm, &br, &bl, c2);
}
vx_error PmRectangle(vx_pixelmap* pm, const vx_rectangle* r, vx_uint32 c)
{
    return PmRectangle2(pm, r, c, c);
}
vx_error PmRectangleCopy(vx_pixelmap* dst, const vx_point* p, vx_pixelmap* src, const vx_rectangle* r)
{
    if (!dst || !src || !p || !r) return VX_ERROR_FAILED;
    return CopyRect(dst, *p, src, *r);
}
vx_error PmRectangleCopyFrom(vx_pixelmap* src, const vx_point* p, vx_pixelmap* dst, const vx_rectangle* r)
{
    return PmRectangleCopy(dst, p, src, r);
}
// Every stretch slot shares this and reports failure.
vx_error PmStretch(vx_pixelmap*, const vx_rectangle*, vx_pixelmap*, const vx_rectangle*)
{
    return VX_ERROR_FAILED;
}
// Fills the rectangle after clipping it to the map. A rectangle wholly outside succeeds without
// drawing.
vx_error PmRectangleFill(vx_pixelmap* pm, const vx_rectangle* rect, vx_uint32 colour)
{
    if (!Reachable(pm) || !rect) return VX_ERROR_FAILED;
    i64 x, y, w, h;
    if (ClipRect(pm, *rect, x, y, w, h)) FillArea(pm, x, y, w, h, colour);
    return VX_OK;
}
// Out-of-range points and sub-byte types are ignored, not reported.
vx_error PmPixelSet(vx_pixelmap* pm, const vx_point* p, vx_uint32 colour)
{
    if (!Reachable(pm) || !p) return VX_ERROR_FAILED;
    const i64 x = static_cast<i64>(p->x) + pm->origin_x, y = static_cast<i64>(p->y) + pm->origin_y;
    if (x >= 0 && y >= 0 && x < pm->width && y < pm->height && Bpp(pm)) Store(At(pm, x, y), Bpp(pm), colour);
    return VX_OK;
}
// Draws colour wherever a bit of the 1-bit pattern is set, within rectangle r of the pattern,
// placed with r's corner at p. Each row is stride bytes.
vx_error PmCopyBits(vx_pixelmap* pm, const vx_point* p, const vx_uint8* bits, vx_int32 stride, const vx_rectangle* r,
                    vx_uint32 colour)
{
    if (!Reachable(pm) || !p || !r) return VX_ERROR_FAILED;
    const vx_int32 bpp = Bpp(pm);
    const i64 px = static_cast<i64>(p->x) + pm->origin_x, py = static_cast<i64>(p->y) + pm->origin_y;
    // Bits (bx, by) of the pattern land at (px + bx - r.x, py + by - r.y).
    const i64 x_from = std::max<i64>({0, r->x, r->x - px}), x_to = std::min<i64>(static_cast<i64>(r->x) + r->w, r->x - px + pm->width);
    const i64 y_from = std::max<i64>({0, r->y, r->y - py}), y_to = std::min<i64>(static_cast<i64>(r->y) + r->h, r->y - py + pm->height);
    // Nothing visible succeeds before the pattern pointer is checked, so an empty or clipped-away
    // draw may pass null bits.
    if (!bpp || x_from >= x_to || y_from >= y_to) return VX_OK;
    if (!bits || stride <= 0) return VX_ERROR_FAILED;
    for (i64 by = y_from; by < y_to; ++by) {
        const vx_uint8* row = bits + by * stride;
        for (i64 bx = x_from; bx < x_to; ++bx)
            if (row[bx >> 3] & (0x80 >> (bx & 7))) Store(At(pm, px + bx - r->x, py + by - r->y), bpp, colour);
    }
    return VX_OK;
}
// Per-character widths are used only for proportional fonts that supply a table, otherwise the
// fixed glyph width applies.
vx_int32 GlyphWidth(const vx_font* f, unsigned char c)
{
    return (f->flags & VX_FONT_PROPORTIONAL) && f->widths ? f->widths[c] : f->glyph_width;
}
// Draws text left to right from p with one blank column between glyphs, stopping at the end of the
// string or at the right edge. A null string draws nothing.
vx_error PmText(vx_pixelmap* pm, const vx_point* p, const vx_font* font, const char* text, vx_uint32 colour)
{
    if (!pm || !p || !font) return VX_ERROR_FAILED;
    if (!text) return VX_OK;
    i64 X = static_cast<i64>(p->x) + pm->origin_x;
    const i64 Y = static_cast<i64>(p->y) + pm->origin_y;
    // Nothing is drawn when the whole line of text lies above, below or right of the map.
    if (Y <= -static_cast<i64>(font->glyph_height) || Y >= pm->height || X >= pm->width) return VX_OK;
    vx_point at = *p;
    for (auto* c = reinterpret_cast<const unsigned char*>(text); *c && X < pm->width; ++c) {
        const vx_int32 w = GlyphWidth(font, *c);
        // Glyphs wholly left of the map are skipped, though they still advance the pen.
        if (X + w > 0) {
            const vx_rectangle r = {0, 0, w, font->glyph_height};
            // The glyph's bits start at its encoding offset, with rows of whole bytes. For
            // example, a 10-pixel glyph has 2-byte rows.
            if (vx_error e = PmCopyBits(pm, &at, font->glyphs + font->encoding[*c], (w + 7) / 8, &r, colour)) return e;
        }
        // X tracks the absolute pen for the stopping tests, and at.x the same pen in the caller's
        // coordinates for PmCopyBits.
        X += w + 1;
        at.x += w + 1;
    }
    return VX_OK;
}
// Width is the sum of glyph widths plus one gap between neighbours. For example, two 5-wide glyphs
// give 5 + 1 + 5 = 11, and empty or null text gives -1.
vx_error PmTextBounds(vx_pixelmap*, vx_rectangle* out, const vx_font* font, const char* text)
{
    if (!out || !font) return VX_ERROR_FAILED;
    vx_int32 w = -1;
    for (auto* c = reinterpret_cast<const unsigned char*>(text); c && *c; ++c) w += GlyphWidth(font, *c) + 1;
    *out = {0, 0, w, font->glyph_height};
    return VX_OK;
}
vx_error PmRowSize(vx_pixelmap*, vx_uint32*)
{
    return VX_OK;
}
vx_error PmRowQuery(vx_pixelmap*, void*, vx_uint32)
{
    return VX_OK;
}
vx_error PmRowSet(vx_pixelmap*, const void*, vx_uint32)
{
    return VX_OK;
}
// Reads the raw pixel value. Points outside the map and sub-byte types fail.
vx_error PmPixelQuery(vx_pixelmap* pm, vx_uint32* pv, const vx_point* p)
{
    if (!Reachable(pm) || !p) return VX_ERROR_FAILED;
    const i64 x = static_cast<i64>(p->x) + pm->origin_x, y = static_cast<i64>(p->y) + pm->origin_y;
    if (x < 0 || y < 0 || x >= pm->width || y >= pm->height || !Bpp(pm)) return VX_ERROR_FAILED;
    if (pv) *pv = Load(At(pm, x, y), Bpp(pm));
    return VX_OK;
}
// Returns where the pixel lives without checking access flags. The address is only valid until the
// storage is laid out again.
vx_error PmPixelAddressQuery(vx_pixelmap* pm, void** pa, vx_uint32* pq, const vx_point* p)
{
    if (!pm || !p) return VX_ERROR_FAILED;
    const i64 x = static_cast<i64>(p->x) + pm->origin_x, y = static_cast<i64>(p->y) + pm->origin_y;
    if (x < 0 || y < 0 || x >= pm->width || y >= pm->height) return VX_ERROR_FAILED;
    if (pa) *pa = At(pm, x, y);
    if (pq) *pq = pm->pixels_qualifier;
    return VX_OK;
}
vx_error PmPixelAddressSet(vx_pixelmap*, void*, const vx_uint32*)
{
    // The device owns its pixels.
    return VX_ERROR_FAILED;
}
// Origins are stored as vx_int16, so coordinates outside that range are truncated.
vx_error PmOriginSet(vx_pixelmap* pm, const vx_point* p)
{
    if (!pm || !p) return VX_ERROR_FAILED;
    pm->origin_x = static_cast<vx_int16>(p->x);
    pm->origin_y = static_cast<vx_int16>(p->y);
    return VX_OK;
}
vx_error PmNothing(vx_pixelmap*)
{
    return VX_OK;
}
vx_error PmLock(vx_pixelmap*, vx_boolean)
{
    return VX_OK;
}

// Aggregate initialization fills the dispatch structure in declaration order, so the entries must
// stay in the order of vx_device_pixelmap's members. Several slots share one function.
const vx_device_pixelmap kPixelmapTable = {
    {nullptr, nullptr, nullptr, nullptr},
    PmFree, PmIdentifier, PmType, PmIsType, PmDevice, PmSpace, PmTemplate,
    PmQuery, PmQueryBuffer, PmQueryMany, PmQueryManySize, PmQueryAll, PmQueryAllSize,
    PmValidSource, PmResize, PmMatch, PmAllocateSub,
    PmCopy, PmCopy, PmCopyFrom, PmFill, PmDoubleBuffer,
    PmCopyDirty, PmCopyDirty, PmCopyFromDirty, PmFillDirty, PmDoubleBufferDirty,
    PmRectangle, PmRectangle2,
    PmRectangleCopy, PmRectangleCopy, PmRectangleCopyFrom,
    PmStretch, PmStretch, PmStretch,
    PmRectangleFill, PmPixelSet, PmLine, PmCopyBits, PmText, PmTextBounds,
    PmRowSize, PmRowQuery, PmRowSet,
    PmPixelQuery, PmPixelAddressQuery, PmPixelAddressSet, PmOriginSet,
    PmNothing, PmNothing, PmLock, PmNothing,
};

// ---- the palette object of an 8-bit screen ------------------------------

vx_error ClutEntrySet(vx_clut* self, vx_int32 index, vx_uint32 colour)
{
    // Takes the palette slot through the owning pixelmap. Indices outside 0..255 fail.
    Clut* c = reinterpret_cast<Clut*>(self);
    if (index < 0 || index > 255) return VX_ERROR_FAILED;
    c->owner->palette[index] = colour & 0xFFFFFF;
    return VX_OK;
}
// Sets consecutive entries from index and stops at the first index out of range. The entries
// before it stay set.
vx_error ClutEntrySetMany(vx_clut* self, vx_int32 index, vx_int32 count, const vx_uint32* colours)
{
    if (count > 0 && !colours) return VX_ERROR_FAILED;
    for (vx_int32 i = 0; i < count; ++i)
        if (vx_error e = ClutEntrySet(self, index + i, colours[i])) return e;
    return VX_OK;
}
// One slot is left null; only the single and run setters are provided.
const vx_clut_dispatch kClutTable = {{}, ClutEntrySet, nullptr, ClutEntrySetMany};

// ---- the output facility and the device ---------------------------------

struct Facility {
    // Engine-visible object of the output facility. It lives inside Device and is never allocated
    // on its own.
    vx_object head;
    struct Device* device;
};

// Both heads sit first so that vx_object pointers cast back to Device, as DeviceFind and
// DeviceFree do.
struct Device {
    vx_object head;
    Facility facility;
};

Device* g_device = nullptr;  // the one device this module has begun

// Every pixelmap reports the current device, or null once it has been freed.
void* PmDevice(vx_pixelmap*)
{
    return g_device;
}

// A requested mode: the size and the pixel type, from the setup's pairs.
struct Mode {
    vx_int32 width = 640, height = 480;
    vx_uint8 type = VX_PMT_RGB_565;
    bool ok = true;
};

// Reads the requested mode from a token list ended by a zero token. A bit count chooses the type
// only when no type is given, and ok is cleared for unsupported types, sizes outside 1..kMaxSize,
// or a bit count or indexed flag that disagrees with the type.
Mode ModeOf(const vx_token_value* tvl)
{
    Mode m;
    vx_int32 bits = 0;
    int indexed = -1;
    bool typed = false;
    for (const vx_token_value* tv = tvl; tv && tv->t; ++tv) {
        switch (tv->t) {
        case VX_TOKEN_WIDTH_I32: m.width = tv->v.i32; break;
        case VX_TOKEN_HEIGHT_I32: m.height = tv->v.i32; break;
        case VX_TOKEN_PIXEL_BITS_I32: bits = tv->v.i32; break;
        case VX_TOKEN_INDEXED_B: indexed = tv->v.b ? 1 : 0; break;
        case VX_TOKEN_PIXEL_TYPE_U8:
            m.type = static_cast<vx_uint8>(tv->v.u32);
            typed = true;
            break;
        case VX_TOKEN_WINDOW_FULLSCREEN_B: break;
        default: break;
        }
    }
    // An unsupported bit count leaves VX_PMT_COUNT, which fails the check below.
    if (bits && !typed) {
        m.type = VX_PMT_COUNT;
        if (bits == 8) m.type = VX_PMT_INDEX_8;
        else if (bits == 15) m.type = VX_PMT_RGB_555;
        else if (bits == 16) m.type = VX_PMT_RGB_565;
    } else if (!bits && !typed && indexed == 1) {
        // Indexed with no bits or type asked for chooses 8-bit.
        m.type = VX_PMT_INDEX_8;
    }
    const vx_int32 type_bits = m.type == VX_PMT_INDEX_8 ? 8 : m.type == VX_PMT_RGB_555 ? 15 : 16;
    // For example, bits 8 with indexed false picks 8-bit indexed but fails, because the indexed
    // flag disagrees, and bits 15 gives 555 and passes.
    m.ok = (m.type == VX_PMT_INDEX_8 || m.type == VX_PMT_RGB_555 || m.type == VX_PMT_RGB_565) &&
           m.width >= 1 && m.width <= kMaxSize && m.height >= 1 && m.height <= kMaxSize &&
           (!bits || bits == type_bits) && (indexed < 0 || indexed == (m.type == VX_PMT_INDEX_8 ? 1 : 0));
    return m;
}

vx_object* AsObject(Facility* f)
{
    return &f->head;
}

// The facility is part of the device, so freeing it alone does nothing.
void ObjFree(vx_object*) {}
const char* ObjIdentifier(vx_object*)
{
    return kName;
}
vx_token FacilityType(vx_object*)
{
    return VX_TOKEN_OUTPUT_FACILITY;
}
vx_token DeviceType(vx_object*)
{
    return VX_TOKEN_DEVICE;
}
vx_boolean FacilityIsType(vx_object*, vx_token t)
{
    return t == VX_TOKEN_OUTPUT_FACILITY || t == VX_TOKEN_FACILITY || t == VX_TOKEN_OBJECT;
}
vx_boolean DeviceIsType(vx_object*, vx_token t)
{
    return t == VX_TOKEN_DEVICE || t == VX_TOKEN_OBJECT;
}
vx_object* ObjDevice(vx_object*)
{
    return g_device ? &g_device->head : nullptr;
}
vx_int32 ObjSpace(vx_object*)
{
    // Facility and device both report the device's size, since they share one allocation.
    return static_cast<vx_int32>(sizeof(Device));
}
vx_tv_template* ObjTemplate(vx_object*)
{
    return nullptr;
}

// Facility defaults: a 640x480 16-bit RGB window. These match Mode's defaults, not the size of any
// open screen.
vx_error FacilityQuery(vx_object*, vx_value* pv, vx_token token)
{
    vx_value v{};
    switch (token) {
    case VX_TOKEN_IDENTIFIER_CSTR: v.s = kName; break;
    case VX_TOKEN_TITLE_CSTR: v.s = kTitle; break;
    case VX_TOKEN_WIDTH_I32: v.i32 = 640; break;
    case VX_TOKEN_HEIGHT_I32: v.i32 = 480; break;
    case VX_TOKEN_WIDTH_MIN_I32:
    case VX_TOKEN_HEIGHT_MIN_I32: v.i32 = 1; break;
    case VX_TOKEN_WIDTH_MAX_I32:
    case VX_TOKEN_HEIGHT_MAX_I32: v.i32 = kMaxSize; break;
    case VX_TOKEN_PIXEL_TYPE_U8: v.u32 = VX_PMT_RGB_565; break;
    case VX_TOKEN_PIXEL_BITS_I32: v.i32 = 16; break;
    case VX_TOKEN_INDEXED_B: v.b = 0; break;
    case VX_TOKEN_WINDOW_FULLSCREEN_B: v.b = 0; break;
    default: return VX_ERROR_TOKEN_NOT_HANDLED;
    }
    if (pv) *pv = v;
    return VX_OK;
}

vx_error DeviceQuery(vx_object*, vx_value* pv, vx_token token)
{
    vx_value v{};
    switch (token) {
    case VX_TOKEN_IDENTIFIER_CSTR: v.s = kName; break;
    case VX_TOKEN_TITLE_CSTR: v.s = kTitle; break;
    case VX_TOKEN_PRODUCT_CSTR: v.s = kTitle; break;
    case VX_TOKEN_CREATOR_CSTR: v.s = kCreator; break;
    case VX_TOKEN_VERSION_U32: v.u32 = kVersion; break;
    // The device's one facility, or null once the device is gone.
    case VX_TOKEN_OUTPUT_FACILITY_O: v.p = g_device ? AsObject(&g_device->facility) : nullptr; break;
    default: return VX_ERROR_TOKEN_NOT_HANDLED;
    }
    if (pv) *pv = v;
    return VX_OK;
}

// Buffered queries need no buffer here, so they forward to the plain query.
template <vx_error (*Q)(vx_object*, vx_value*, vx_token)>
vx_error QueryBuffer(vx_object* self, vx_value* pv, void*, std::size_t, vx_token token)
{
    return Q(self, pv, token);
}

// Same walk as PmQueryMany, for either object's query function.
template <vx_error (*Q)(vx_object*, vx_value*, vx_token)>
vx_error QueryMany(vx_object* self, vx_token_value* list, void*, std::size_t, vx_int32* pcount)
{
    vx_int32 n = 0;
    for (vx_token_value* tv = list; tv && tv->t; ++tv)
        if (Q(self, &tv->v, tv->t) == VX_OK) ++n;
    if (pcount) *pcount = n;
    return VX_OK;
}

vx_error QueryManySize(vx_object*, std::size_t* psize, vx_token_value*)
{
    if (psize) *psize = 0;
    return VX_OK;
}

// Writes the N listed tokens and a zeroed terminator. Space for N + 1 entries is required, which
// is what QueryAllSize reports.
template <vx_error (*Q)(vx_object*, vx_value*, vx_token), const vx_token* Tokens, std::size_t N>
vx_error QueryAll(vx_object* self, vx_token_value* buffer, std::size_t size)
{
    if (!buffer || size < (N + 1) * sizeof(vx_token_value)) return VX_ERROR_BUFFER_TOO_SMALL;
    for (std::size_t i = 0; i < N; ++i) {
        buffer[i].t = Tokens[i];
        Q(self, &buffer[i].v, Tokens[i]);
    }
    buffer[N] = vx_token_value{};
    return VX_OK;
}

template <std::size_t N>
vx_error QueryAllSize(vx_object*, std::size_t* psize)
{
    if (psize) *psize = (N + 1) * sizeof(vx_token_value);
    return VX_OK;
}

constexpr vx_token kDeviceAll[] = {VX_TOKEN_IDENTIFIER_CSTR, VX_TOKEN_VERSION_U32, VX_TOKEN_CREATOR_CSTR,
                                   VX_TOKEN_TITLE_CSTR, VX_TOKEN_PRODUCT_CSTR};
constexpr vx_token kFacilityAll[] = {VX_TOKEN_IDENTIFIER_CSTR, VX_TOKEN_WIDTH_I32, VX_TOKEN_WIDTH_MIN_I32,
                                     VX_TOKEN_WIDTH_MAX_I32, VX_TOKEN_HEIGHT_I32, VX_TOKEN_HEIGHT_MIN_I32,
                                     VX_TOKEN_HEIGHT_MAX_I32, VX_TOKEN_PIXEL_TYPE_U8, VX_TOKEN_PIXEL_BITS_I32,
                                     VX_TOKEN_INDEXED_B, VX_TOKEN_WINDOW_FULLSCREEN_B};
constexpr std::size_t kDeviceAllN = sizeof kDeviceAll / sizeof kDeviceAll[0];
constexpr std::size_t kFacilityAllN = sizeof kFacilityAll / sizeof kFacilityAll[0];

void* NoList(vx_object*)
{
    return nullptr;
}
void* NoMatchBegin(vx_object*, vx_token, vx_token_value*)
{
    return nullptr;
}
// Token matching always accepts; the begin and end calls have no state to keep.
vx_boolean AlwaysMatch(vx_object*, vx_object*, void*)
{
    return 1;
}
void NoMatchEnd(vx_object*, void*) {}
vx_error NoAdd(vx_object*, vx_object*)
{
    return VX_ERROR_FAILED;
}
vx_error NoRemoveFront(vx_object*, vx_object** p)
{
    if (p) *p = nullptr;
    return VX_ERROR_FAILED;
}

// A container of nothing: the facility holds no objects of its own.
vx_error NoneFind(vx_object*, vx_object** p, vx_token, const char*, vx_token_value*)
{
    if (p) *p = nullptr;
    return VX_ERROR_FAILED;
}
vx_error NoneFindMany(vx_object*, vx_object**, vx_int32, vx_int32* pcount, vx_token, const char*, vx_token_value*)
{
    if (pcount) *pcount = 0;
    return VX_OK;
}
vx_error NoneCount(vx_object*, vx_int32* pcount, vx_token, const char*, vx_token_value*)
{
    if (pcount) *pcount = 0;
    return VX_OK;
}

// The device holds one output facility, which accepts any mode it can
// open: the requested size and an 8-, 15- or 16-bit pixel type.
bool FacilityMatches(vx_token type, const char* pattern, vx_token_value* tvl)
{
    // A type of 0 matches any type. For example, FacilityMatches(0, "head*", empty list) succeeds
    // with the default mode.
    if (type && type != VX_TOKEN_OUTPUT_FACILITY && type != VX_TOKEN_FACILITY) return false;
    if (!NameMatch(pattern, kName)) return false;
    return ModeOf(tvl).ok;
}
// Finds the facility when it matches, otherwise clears *p and fails.
vx_error DeviceFind(vx_object* self, vx_object** p, vx_token type, const char* pattern, vx_token_value* tvl)
{
    Device* d = reinterpret_cast<Device*>(self);
    if (!p) return VX_ERROR_FAILED;
    *p = FacilityMatches(type, pattern, tvl) ? AsObject(&d->facility) : nullptr;
    return *p ? VX_OK : VX_ERROR_FAILED;
}
vx_error DeviceFindMany(vx_object* self, vx_object** objects, vx_int32 max, vx_int32* pcount, vx_token type,
                        const char* pattern, vx_token_value* tvl)
{
    Device* d = reinterpret_cast<Device*>(self);
    const vx_int32 n = FacilityMatches(type, pattern, tvl) ? 1 : 0;
    if (pcount) *pcount = n;
    if (n && max >= 1 && objects) objects[0] = AsObject(&d->facility);
    // A match with no room (max < 1) still reports the count of 1 but returns
    // VX_ERROR_BUFFER_TOO_SMALL.
    return n > max ? VX_ERROR_BUFFER_TOO_SMALL : VX_OK;
}
vx_error DeviceCount(vx_object*, vx_int32* pcount, vx_token type, const char* pattern, vx_token_value* tvl)
{
    if (pcount) *pcount = FacilityMatches(type, pattern, tvl) ? 1 : 0;
    return VX_OK;
}

// Reports that no destination is valid, while still succeeding.
vx_error ValidDestination(vx_object*, vx_boolean* pvalid, vx_object*)
{
    if (pvalid) *pvalid = 0;
    return VX_OK;
}

// The class is registered on the first use only. Every call counts as a use, even one whose window
// is not created, so each needs a matching ReleaseWindowClass.
win32::HWND NewWindow(int width, int height)
{
    if (g_windowClassUsers++ == 0) {
        win32::WNDCLASSA wc;
        wc.lpfnWndProc = win32::DefWindowProcA;
        wc.hInstance = platform::ProgramInstance();
        wc.lpszClassName = kWindowClass;
        win32::RegisterClassA(&wc);
    }
    // Never shown: the back-end records what is presented in it.
    return win32::CreateWindowExA(0, kWindowClass, kTitle, win32::WS_POPUP, 0, 0, width, height, nullptr, nullptr,
                                  platform::ProgramInstance(), nullptr);
}

// Opens a screen for the mode in the token list: it lays out top-down storage, sets up the palette
// object and creates the window. On any failure *pp stays null.
vx_error PixelmapNew(vx_object*, vx_pixelmap** pp, vx_token_value* tvl)
{
    if (!pp) return VX_ERROR_FAILED;
    *pp = nullptr;
    const Mode m = ModeOf(tvl);
    if (!m.ok) return VX_ERROR_FAILED;
    // An allocation failure here has already released nothing else, because the window class is
    // not yet in use.
    HeadlessPixelmap* screen = NewPixelmap(m.type, m.width, m.height, RowBytes(m.type, m.width), false);
    if (!screen) return VX_ERROR_OUT_OF_MEMORY;
    screen->screen = true;
    screen->clut.head.dispatch = &kClutTable;
    // A grey ramp until the game sets its palette.
    for (int i = 0; i < 256; ++i) screen->palette[i] = static_cast<vx_uint32>(i * 0x010101);
    screen->window = NewWindow(m.width, m.height);
    if (!screen->window) {
        // NewWindow counted a class use even though it failed, so it is released here together
        // with the screen.
        ReleaseWindowClass();
        Forget(screen);
        delete screen;
        return VX_ERROR_FAILED;
    }
    *pp = screen;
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

// Frees the device together with every pixelmap still alive, which destroys their windows and
// releases the window class.
void DeviceFree(vx_object* self)
{
    Device* d = reinterpret_cast<Device*>(self);
    // g_device is cleared first so that VxDrv1Begin can start a new device afterwards. The loop
    // that follows ends because PmFree removes each pixelmap from the live list.
    if (d == g_device) g_device = nullptr;
    while (!g_live.empty()) PmFree(g_live.back());
    delete d;
}

// Built by field name, starting from an all-null table, so any slot not named here stays null.
vx_output_facility_dispatch MakeFacilityTable()
{
    vx_output_facility_dispatch t{};
    t.free = ObjFree;
    t.identifier = ObjIdentifier;
    t.type = FacilityType;
    t.isType = FacilityIsType;
    t.device = ObjDevice;
    t.space = ObjSpace;
    t.templateQuery = ObjTemplate;
    t.query = FacilityQuery;
    t.queryBuffer = QueryBuffer<FacilityQuery>;
    t.queryMany = QueryMany<FacilityQuery>;
    t.queryManySize = QueryManySize;
    t.queryAll = QueryAll<FacilityQuery, kFacilityAll, kFacilityAllN>;
    t.queryAllSize = QueryAllSize<kFacilityAllN>;
    t.listQuery = NoList;
    t.tokensMatchBegin = NoMatchBegin;
    t.tokensMatch = AlwaysMatch;
    t.tokensMatchEnd = NoMatchEnd;
    t.addFront = NoAdd;
    t.removeFront = NoRemoveFront;
    t.remove = NoAdd;
    t.find = NoneFind;
    t.findMany = NoneFindMany;
    t.count = NoneCount;
    t.validDestination = ValidDestination;
    t.pixelmapNew = PixelmapNew;
    t.clutNew = ClutNew;
    t.queryCapability = QueryCapability;
    return t;
}

// Like the facility table, but with a free that tears everything down and with find, findMany and
// count answering for the facility.
vx_object_container_dispatch MakeDeviceTable()
{
    vx_object_container_dispatch t{};
    t.free = DeviceFree;
    t.identifier = ObjIdentifier;
    t.type = DeviceType;
    t.isType = DeviceIsType;
    t.device = ObjDevice;
    t.space = ObjSpace;
    t.templateQuery = ObjTemplate;
    t.query = DeviceQuery;
    t.queryBuffer = QueryBuffer<DeviceQuery>;
    t.queryMany = QueryMany<DeviceQuery>;
    t.queryManySize = QueryManySize;
    t.queryAll = QueryAll<DeviceQuery, kDeviceAll, kDeviceAllN>;
    t.queryAllSize = QueryAllSize<kDeviceAllN>;
    t.listQuery = NoList;
    t.tokensMatchBegin = NoMatchBegin;
    t.tokensMatch = AlwaysMatch;
    t.tokensMatchEnd = NoMatchEnd;
    t.addFront = NoAdd;
    t.removeFront = NoRemoveFront;
    t.remove = NoAdd;
    t.find = DeviceFind;
    t.findMany = DeviceFindMany;
    t.count = DeviceCount;
    return t;
}

// Both tables are filled at static initialization, before the engine can call VxDrv1Begin.
const vx_output_facility_dispatch kFacilityTable = MakeFacilityTable();
const vx_object_container_dispatch kDeviceTable = MakeDeviceTable();

}  // namespace

// The module's one entry. The argument text is not used. The module keeps
// one device; beginning it again while it lives gives null.
extern "C" __attribute__((visibility("default"))) vx_object* VxDrv1Begin(const char*)
{
    // A second begin while a device is alive returns null rather than a second device.
    if (g_device) return nullptr;
    auto* d = new (std::nothrow) Device();
    if (!d) return nullptr;
    d->head.dispatch = &kDeviceTable;
    d->facility.head.dispatch = &kFacilityTable;
    d->facility.device = d;
    g_device = d;
    return &d->head;
}
