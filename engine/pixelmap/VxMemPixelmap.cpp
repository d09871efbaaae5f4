/*
 * Pixelmaps whose pixels sit in ordinary memory, either allocated under the pixelmap record or
 * supplied by the caller, together with the dispatch table that carries out their drawing,
 * copying, querying and layout operations. Every pixel access goes through VxMemPixelmapAddress,
 * which applies the base offset of a sub-pixelmap and the signed row_bytes. A bottom-up map
 * therefore stores a negative row_bytes and points pixels at its last row, and the same code
 * serves both orientations. Fill and copy take a single block run when the rows touch end to end,
 * and go row by row otherwise. The query template is built lazily on first use and is forgotten by
 * VxMemPixelmapStateClear; the null functions at the end do nothing and report success.
 */
#include "engine/pixelmap/VxMemPixelmap.h"

#include <cstdint>
#include <cstring>

#include "engine/core/VxResource.h"
#include "engine/device/VxDevice.h"
#include "engine/device/VxHost.h"
#include "engine/pixelmap/VxFont.h"
#include "engine/pixelmap/VxPixelmapGeneric.h"

namespace {

// Token numbers the memory device reads and answers.

vx_tv_template* g_template = nullptr;

// Four query-only entries, each naming a vx_pixelmap field by offset and how its stored value is
// converted when answered. VxMemPixelmapTemplate turns this array into g_template on first use.
vx_tv_template_entry g_templateEntries[] = {
    {VX_TOKEN_IDENTIFIER_CSTR, nullptr, offsetof(vx_pixelmap, identifier), VX_TV_QUERY | VX_TV_ALL, VX_TV_CONV_COPY, 0,
     0},
    {VX_TOKEN_WIDTH_I32, nullptr, offsetof(vx_pixelmap, width), VX_TV_QUERY | VX_TV_ALL, VX_TV_CONV_U16, 0, 0},
    {VX_TOKEN_HEIGHT_I32, nullptr, offsetof(vx_pixelmap, height), VX_TV_QUERY | VX_TV_ALL, VX_TV_CONV_U16, 0, 0},
    {VX_TOKEN_PIXEL_TYPE_U8, nullptr, offsetof(vx_pixelmap, type), VX_TV_QUERY | VX_TV_ALL, VX_TV_CONV_U8, 0, 0},
};

// Whole bytes per pixel. This is 0 for an unknown type and for types under 8 bits (4 bits gives
// 0), and every caller treats 0 as nothing to draw.
vx_int32 Bpp(const vx_pixelmap* pm)
{
    const vx_pixelmap_type_info* info = VxPixelmapTypeInfo(pm->type);
    return info ? info->bits / 8 : 0;
}

// row_bytes is negative for bottom-up maps, so -640 and 640 both give a stride of 640.
vx_uint32 AbsRow(const vx_pixelmap* pm)
{
    return static_cast<vx_uint32>(pm->row_bytes < 0 ? -static_cast<vx_int32>(pm->row_bytes) : pm->row_bytes);
}

// Rows that follow each other without a gap and start at the block's
// first byte: an area of full rows is then one run.
bool Contiguous(const vx_pixelmap* pm, vx_int32 bpp)
{
    // Example: width 100 with 2-byte pixels needs a stride of exactly 200, no base_x offset, and
    // both layout flags set.
    return pm->base_x == 0 && static_cast<vx_int32>(AbsRow(pm)) == pm->width * bpp &&
           (pm->flags & (VX_PMF_LINEAR | VX_PMF_ROW_WHOLE_PIXELS)) == (VX_PMF_LINEAR | VX_PMF_ROW_WHOLE_PIXELS);
}

// Writes the first bpp bytes of colour's in-memory representation, so bpp must be 1 to 4.
inline void Store(vx_uint8* p, vx_int32 bpp, vx_uint32 colour)
{
    std::memcpy(p, &colour, static_cast<std::size_t>(bpp));
}

// Upper bytes stay zero, so a 2-byte pixel reads back as a value under 0x10000.
inline vx_uint32 Load(const vx_uint8* p, vx_int32 bpp)
{
    vx_uint32 v = 0;
    std::memcpy(&v, p, static_cast<std::size_t>(bpp));
    return v;
}

// A run of count pixels: the first is stored, then the filled part is
// doubled, so the work is a handful of block copies at any width.
void FillRun(vx_uint8* p, vx_int32 bpp, std::size_t count, vx_uint32 colour)
{
    // Single-byte pixels are a plain memset of the low colour byte.
    if (count == 0) return;
    if (bpp == 1) {
        std::memset(p, static_cast<int>(colour & 0xFF), count);
        return;
    }
    // Doubling example, count 5 with bpp 3: total 15, one store leaves done at 3, then copies of
    // 3, 6 and 3 bytes bring it to 6, 12 and 15. Each copy reads [0,n) and writes [done,done+n)
    // with n no larger than done, so memcpy never overlaps.
    const std::size_t total = count * static_cast<std::size_t>(bpp);
    Store(p, bpp, colour);
    std::size_t done = static_cast<std::size_t>(bpp);
    while (done < total) {
        const std::size_t n = done < total - done ? done : total - done;
        std::memcpy(p + done, p, n);
        done += n;
    }
}

// A source pixel whose value is 0 is skipped, which leaves the destination showing through. Any
// other value is written.
void KeyedRun(vx_uint8* d, const vx_uint8* s, vx_int32 bpp, vx_int32 count)
{
    switch (bpp) {
    case 1:
        for (vx_int32 i = 0; i < count; ++i)
            if (s[i]) d[i] = s[i];
        break;
    default:
        for (vx_int32 i = 0; i < count; ++i, d += bpp, s += bpp) {
            const vx_uint32 v = Load(s, bpp);
            if (v) Store(d, bpp, v);
        }
        break;
    }
}

// A map is drawable only if it has pixels and VX_PMF_NO_ACCESS is clear.
bool Reachable(const vx_pixelmap* pm) { return pm->pixels && !(pm->flags & VX_PMF_NO_ACCESS); }

// Fills an absolute, already clipped rectangle.
void FillArea(vx_pixelmap* pm, vx_int32 x, vx_int32 y, vx_int32 w, vx_int32 h, vx_uint32 colour)
{
    // An unknown or sub-byte type, or an empty size, writes nothing.
    const vx_int32 bpp = Bpp(pm);
    if (bpp == 0 || w <= 0 || h <= 0) return;
    if (x == 0 && w == pm->width && Contiguous(pm, bpp)) {
        // In a bottom-up map row y+h-1 sits at the lowest address, so the single run starts there
        // and climbs through the higher rows. Example: y 2 and h 3 start at row 4.
        const vx_int32 lowest = pm->row_bytes < 0 ? y + h - 1 : y;
        FillRun(VxMemPixelmapAddress(pm, 0, lowest), bpp, static_cast<std::size_t>(w) * static_cast<std::size_t>(h),
                colour);
        return;
    }
    for (vx_int32 r = 0; r < h; ++r)
        FillRun(VxMemPixelmapAddress(pm, x, y + r), bpp, static_cast<std::size_t>(w), colour);
}

// The keyed-copy rules shared by every copy of the memory device.
vx_error CopyCheck(const vx_pixelmap* dst, const vx_pixelmap* src)
{
    // Source keying is supported only with a zero key (see KeyedRun). Destination keying and any
    // nonzero key range are refused before any pixel is touched.
    if (!Reachable(dst) || !Reachable(src)) return VX_ERROR_INCOMPATIBLE;
    if (dst->copy_function & VX_PMCF_DEST_KEYED) return VX_ERROR_INCOMPATIBLE;
    if (src->src_key_low || src->src_key_high) return VX_ERROR_INCOMPATIBLE;
    // No pixel type conversion is offered.
    if (dst->type != src->type) return VX_ERROR_INCOMPATIBLE;
    return VX_OK;
}

// Copies an absolute, already clipped area of src at (sx, sy) to dst at
// (dx, dy). The two may share pixels: the row order and the per-row move
// keep an overlapping copy intact.
void CopyArea(vx_pixelmap* dst, vx_int32 dx, vx_int32 dy, vx_pixelmap* src, vx_int32 sx, vx_int32 sy, vx_int32 w,
              vx_int32 h)
{
    // bpp comes from dst alone because CopyCheck has already required equal types.
    const vx_int32 bpp = Bpp(dst);
    if (bpp == 0 || w <= 0 || h <= 0) return;
    const bool keyed = (src->copy_function & VX_PMCF_SOURCE_KEYED) != 0;
    // One memmove covers the whole area only when both maps are unkeyed, start at column 0, have
    // the same width and identical signed stride, and are contiguous.
    if (!keyed && dx == 0 && sx == 0 && w == dst->width && w == src->width && dst->row_bytes == src->row_bytes &&
        Contiguous(dst, bpp) && Contiguous(src, bpp)) {
        // As in FillArea, a bottom-up area begins in memory at its last row.
        const bool up = dst->row_bytes < 0;
        std::memmove(VxMemPixelmapAddress(dst, 0, up ? dy + h - 1 : dy),
                     VxMemPixelmapAddress(src, 0, up ? sy + h - 1 : sy),
                     static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * static_cast<std::size_t>(bpp));
        return;
    }
    const auto d0 = reinterpret_cast<std::uintptr_t>(VxMemPixelmapAddress(dst, dx, dy));
    const auto s0 = reinterpret_cast<std::uintptr_t>(VxMemPixelmapAddress(src, sx, sy));
    // Rows are processed so that no source row is overwritten before it is read. Example:
    // scrolling down one row in a top-down map gives dy = sy + 1 and d0 > s0 with a positive
    // stride, so the last row is copied first. In a bottom-up map the same test gives false and
    // the copy runs forward. Within a row, memmove handles horizontal overlap.
    const bool reverse = (d0 > s0) == (dst->row_bytes > 0);
    const std::size_t run = static_cast<std::size_t>(w) * static_cast<std::size_t>(bpp);
    for (vx_int32 i = 0; i < h; ++i) {
        const vx_int32 r = reverse ? h - 1 - i : i;
        vx_uint8* d = VxMemPixelmapAddress(dst, dx, dy + r);
        const vx_uint8* s = VxMemPixelmapAddress(src, sx, sy + r);
        if (keyed)
            KeyedRun(d, s, bpp, w);
        else
            std::memmove(d, s, run);
    }
}

// The selector HostSelectorDS reports, widened to 32 bits. It is stored as pixels_qualifier beside
// every pixel address this file allocates or accepts at creation.
vx_uint32 Qualifier()
{
    vx_uint16 selector = 0;
    HostSelectorDS(&selector);
    return selector;
}

// Both areas start at (0,0). Example: dst 100x50 and src 80x60 copy 80x50.
vx_error WholeCopy(vx_pixelmap* dst, vx_pixelmap* src)
{
    if (!dst || !src) return VX_ERROR_FAILED;
    if (vx_error e = CopyCheck(dst, src)) return e;
    // Only the part the two have in common is copied.
    const vx_int32 w = dst->width < src->width ? dst->width : src->width;
    const vx_int32 h = dst->height < src->height ? dst->height : src->height;
    CopyArea(dst, 0, 0, src, 0, 0, w, h);
    return VX_OK;
}

// PixelmapRectangleClipTwo gives the source rectangle in r and the destination point in p. An
// empty clip succeeds without copying anything.
vx_error RectCopy(vx_pixelmap* dst, const vx_point* point, vx_pixelmap* src, const vx_rectangle* rect)
{
    if (!dst || !src || !point || !rect) return VX_ERROR_FAILED;
    if (vx_error e = CopyCheck(dst, src)) return e;
    vx_rectangle r;
    vx_point p;
    if (!PixelmapRectangleClipTwo(&r, &p, rect, point, dst, src)) return VX_OK;
    CopyArea(dst, p.x, p.y, src, r.x, r.y, r.w, r.h);
    return VX_OK;
}

// Object slots of the memory table.
const char* MemIdentifier(vx_pixelmap* pm) { return pm ? pm->identifier : nullptr; }
// A memory pixelmap answers as a device pixelmap and as a generic object, and to no other type.
vx_token MemType(vx_pixelmap*) { return VX_TOKEN_DEVICE_PIXELMAP; }
vx_boolean MemIsType(vx_pixelmap*, vx_token type)
{
    return type == VX_TOKEN_DEVICE_PIXELMAP || type == VX_TOKEN_OBJECT;
}
void* MemDevice(vx_pixelmap*) { return nullptr; }
// Reports whatever VxResSizeTotal gives for the record, and 0 when there is no record.
vx_uint32 MemSpace(vx_pixelmap* pm) { return pm ? VxResSizeTotal(pm) : 0; }
vx_tv_template* MemTemplateQuery(vx_pixelmap*) { return VxMemPixelmapTemplate(); }
// Each query slot forwards to the generic token-value routine with this device's shared template.
vx_error MemQuery(vx_pixelmap* pm, vx_value* pvalue, vx_token token)
{
    return VxTokenValueQuery(pvalue, nullptr, nullptr, token, pm, VxMemPixelmapTemplate());
}
vx_error MemQueryBuffer(vx_pixelmap* pm, vx_value* pvalue, void* buffer, std::size_t size, vx_token token)
{
    return VxTokenValueQuery(pvalue, &buffer, &size, token, pm, VxMemPixelmapTemplate());
}
vx_error MemQueryMany(vx_pixelmap* pm, vx_token_value* list, void* buffer, std::size_t size, vx_int32* pcount)
{
    return VxTokenValueQueryMany(list, &buffer, &size, pcount, pm, VxMemPixelmapTemplate());
}
vx_error MemQueryManySize(vx_pixelmap* pm, std::size_t* psize, vx_token_value* list)
{
    return VxTokenValueQueryManySize(psize, list, pm, VxMemPixelmapTemplate());
}
vx_error MemQueryAll(vx_pixelmap* pm, vx_token_value* buffer, std::size_t size)
{
    return VxTokenValueQueryAll(buffer, size, pm, VxMemPixelmapTemplate());
}
vx_error MemQueryAllSize(vx_pixelmap* pm, std::size_t* psize)
{
    return VxTokenValueQueryAllSize(psize, pm, VxMemPixelmapTemplate());
}
// These row and source slots do no work and report success; the row slots leave their outputs
// untouched.
vx_error MemValidSource(vx_pixelmap*, void*) { return VX_OK; }
// Fills three slots of the table that the memory device does not offer, so calls through them
// fail.
vx_error NotOffered(vx_pixelmap*, const vx_rectangle*, vx_pixelmap*, const vx_rectangle*) { return VX_ERROR_FAILED; }
vx_error RowSize(vx_pixelmap*, vx_uint32*) { return VX_OK; }
vx_error RowQuery(vx_pixelmap*, void*, vx_uint32) { return VX_OK; }
vx_error RowSet(vx_pixelmap*, const void*, vx_uint32) { return VX_OK; }

// The entries are positional, so their order must follow the fields of vx_device_pixelmap. Paired
// slots such as copyTo and rectangleCopyTo point at the same function. Entries named gen come from
// the generic pixelmap code.
const vx_device_pixelmap kMemTable = {
    {nullptr, nullptr, nullptr, nullptr},
    _M_vx_device_pixelmap_mem_free,
    MemIdentifier,
    MemType,
    MemIsType,
    MemDevice,
    MemSpace,
    MemTemplateQuery,
    MemQuery,
    MemQueryBuffer,
    MemQueryMany,
    MemQueryManySize,
    MemQueryAll,
    MemQueryAllSize,
    MemValidSource,
    _M_vx_device_pixelmap_mem_resize,
    _M_vx_device_pixelmap_mem_match,
    _M_vx_device_pixelmap_mem_allocateSub,
    _M_vx_device_pixelmap_mem_copyTo,
    _M_vx_device_pixelmap_mem_copyTo,
    _M_vx_device_pixelmap_mem_copyFrom,
    _M_vx_device_pixelmap_mem_fill,
    _M_vx_device_pixelmap_gen_doubleBuffer,
    _M_vx_device_pixelmap_gen_copyDirty,
    _M_vx_device_pixelmap_gen_copyToDirty,
    _M_vx_device_pixelmap_gen_copyFromDirty,
    _M_vx_device_pixelmap_gen_fillDirty,
    _M_vx_device_pixelmap_gen_doubleBufferDirty,
    _M_vx_device_pixelmap_gen_rectangle,
    _M_vx_device_pixelmap_gen_rectangle2,
    _M_vx_device_pixelmap_mem_rectangleCopyTo,
    _M_vx_device_pixelmap_mem_rectangleCopyTo,
    _M_vx_device_pixelmap_mem_rectangleCopyFrom,
    NotOffered,
    NotOffered,
    NotOffered,
    _M_vx_device_pixelmap_mem_rectangleFill,
    _M_vx_device_pixelmap_mem_pixelSet,
    _M_vx_device_pixelmap_mem_line,
    _M_vx_device_pixelmap_mem_copyBits,
    _M_vx_device_pixelmap_gen_text,
    _M_vx_device_pixelmap_gen_textBounds,
    RowSize,
    RowQuery,
    RowSet,
    _M_vx_device_pixelmap_mem_pixelQuery,
    _M_vx_device_pixelmap_mem_pixelAddressQuery,
    _M_vx_device_pixelmap_mem_pixelAddressSet,
    _M_vx_device_pixelmap_mem_originSet,
    _M_vx_device_pixelmap_gen_flush,
    _M_vx_device_pixelmap_gen_synchronise,
    _M_vx_device_pixelmap_gen_directLock,
    _M_vx_device_pixelmap_gen_directUnlock,
};

// Pixelmap records are resources under the pixelmap root, of class VX_RES_CLASS_PIXELMAP.
vx_pixelmap* NewRecord()
{
    return static_cast<vx_pixelmap*>(VxResAllocate(VxPixelmapRoot(), sizeof(vx_pixelmap), VX_RES_CLASS_PIXELMAP));
}

// New pixels of height rows of abs_row bytes under pm; a bottom-up
// pixelmap points at its last row.
bool NewPixels(vx_pixelmap* pm, vx_int32 abs_row, bool bottom_up)
{
    // The size is computed in 64 bits because the allocator takes a 32-bit size and a product over
    // 4 GiB must be refused rather than wrapped.
    const std::uint64_t size = static_cast<std::uint64_t>(abs_row) * pm->height;
    if (size > 0xFFFFFFFFu) return false;
    auto* block = static_cast<vx_uint8*>(VxResAllocate(pm, static_cast<vx_uint32>(size), VX_RES_CLASS_PIXELS));
    if (!block) return false;
    // row_bytes is a 16-bit field, so abs_row must already be at most 0x7FFF; every caller checks
    // this before the call.
    pm->row_bytes = static_cast<vx_int16>(bottom_up ? -abs_row : abs_row);
    // A zero-height map keeps the block start, because there is no last row.
    pm->pixels = bottom_up && pm->height > 0 ? block + static_cast<std::size_t>(abs_row) * (pm->height - 1) : block;
    pm->pixels_qualifier = Qualifier();
    return true;
}

// The block that NewPixels allocated, from the pixels pointer.
void* PixelBlock(const vx_pixelmap* pm)
{
    // Reverses the offset NewPixels applies. Example: stride 40 and height 10 give pixels = block
    // + 360, so 360 is subtracted. It relies on height still being the height the block was made
    // for.
    auto* p = static_cast<vx_uint8*>(pm->pixels);
    if (p && pm->row_bytes < 0 && pm->height > 0) p -= static_cast<std::size_t>(AbsRow(pm)) * (pm->height - 1);
    return p;
}

// Width and height are stored in 16-bit unsigned fields.
bool FitsU16(vx_int32 v) { return v >= 0 && v <= 0xFFFF; }

}  // namespace

const vx_device_pixelmap* VxMemPixelmapDispatch() { return &kMemTable; }

// Allocated under the pixelmap root on first call and shared by every memory pixelmap after that.
vx_tv_template* VxMemPixelmapTemplate()
{
    if (!g_template)
        g_template =
            VxTVTemplateAllocate(VxPixelmapRoot(), g_templateEntries,
                                 static_cast<vx_int32>(sizeof g_templateEntries / sizeof g_templateEntries[0]));
    return g_template;
}

// Drops the pointer without freeing it, so the next VxMemPixelmapTemplate call allocates a fresh
// template.
void VxMemPixelmapStateClear() { g_template = nullptr; }

// No bounds check is made; callers clip first. Example: base (4,10), point (3,2), stride -320 and
// 2-byte pixels give pixels + 12*(-320) + 7*2, which is 3826 bytes below pixels.
vx_uint8* VxMemPixelmapAddress(const vx_pixelmap* pm, vx_int32 x, vx_int32 y)
{
    const std::ptrdiff_t row = static_cast<std::ptrdiff_t>(pm->base_y) + y;
    const std::ptrdiff_t col = static_cast<std::ptrdiff_t>(pm->base_x) + x;
    return static_cast<vx_uint8*>(pm->pixels) + row * pm->row_bytes + col * Bpp(pm);
}

// The width is rounded up to the type's alignment before converting bits to bytes. Example: width
// 10, align 4 and 4 bits give 12 pixels, or 6 bytes. Returns -1 for an unknown type, a width
// outside 0..65535, or a row that would not fit the 16-bit stride.
vx_int32 VxMemPixelmapRowBytes(vx_uint8 type, vx_int32 width)
{
    const vx_pixelmap_type_info* info = VxPixelmapTypeInfo(type);
    if (!info || !FitsU16(width)) return -1;
    const std::int64_t rounded = (static_cast<std::int64_t>(width) + info->align - 1) / info->align * info->align;
    const std::int64_t row = rounded * info->bits / 8;
    return row > 0x7FFF ? -1 : static_cast<vx_int32>(row);
}

// Every memory map is linear. Whole pixels are flagged only when the row's bit count divides
// evenly: with 24-bit pixels, 6 bytes (48 bits) qualify and 7 bytes (56 bits) do not.
vx_uint8 VxMemPixelmapLayoutFlags(vx_uint8 type, vx_int32 row_bytes)
{
    const vx_pixelmap_type_info* info = VxPixelmapTypeInfo(type);
    vx_uint8 flags = VX_PMF_LINEAR;
    if (info && (row_bytes * 8) % info->bits == 0) flags |= VX_PMF_ROW_WHOLE_PIXELS;
    return flags;
}

// A row_bytes of zero or less asks for the computed stride. With caller pixels the buffer is
// referenced, not copied, and it is never freed by resize. With VX_PMAF_NO_PIXELS only the layout
// is recorded.
vx_pixelmap* VxMemPixelmapCreate(vx_uint8 type, vx_int32 width, vx_int32 height, void* pixels, vx_uint32 flags,
                                 vx_int32 row_bytes)
{
    if (!VxPixelmapTypeInfo(type) || !FitsU16(width) || !FitsU16(height)) return nullptr;
    if (row_bytes <= 0) row_bytes = VxMemPixelmapRowBytes(type, width);
    // A negative value here means VxMemPixelmapRowBytes refused the type or width.
    if (row_bytes < 0 || row_bytes > 0x7FFF) return nullptr;
    vx_pixelmap* pm = NewRecord();
    if (!pm) return nullptr;
    pm->dispatch = &kMemTable;
    pm->type = type;
    pm->width = static_cast<vx_uint16>(width);
    pm->height = static_cast<vx_uint16>(height);
    pm->flags = VxMemPixelmapLayoutFlags(type, row_bytes);
    pm->row_bytes = static_cast<vx_int16>(row_bytes);
    const bool bottom_up = (flags & VX_PMAF_BOTTOM_UP) != 0;
    if (!(flags & VX_PMAF_NO_PIXELS)) {
        if (pixels) {
            pm->pixels = pixels;
            pm->pixels_qualifier = Qualifier();
            // The caller's buffer starts at its lowest address, so a bottom-up map moves pixels to
            // the start of the last row.
            if (bottom_up && height > 0)
                pm->pixels = static_cast<vx_uint8*>(pixels) + static_cast<std::size_t>(row_bytes) * (height - 1);
            if (bottom_up) pm->row_bytes = static_cast<vx_int16>(-row_bytes);
        } else if (!NewPixels(pm, row_bytes, bottom_up)) {
            VxResFree(pm);
            return nullptr;
        }
    } else if (bottom_up) {
        pm->row_bytes = static_cast<vx_int16>(-row_bytes);
    }
    return pm;
}

// Only the record is passed to VxResFree; pixels allocated by NewPixels are resources under that
// record.
vx_error _M_vx_device_pixelmap_mem_free(vx_pixelmap* pm)
{
    if (!pm) return VX_ERROR_FAILED;
    VxResFree(pm);
    return VX_OK;
}

// The old pixels are not carried over, and the new block is not filled here.
vx_error _M_vx_device_pixelmap_mem_resize(vx_pixelmap* pm, vx_int32 width, vx_int32 height)
{
    if (!pm) return VX_ERROR_FAILED;
    const vx_int32 row = VxMemPixelmapRowBytes(pm->type, width);
    if (row < 0 || !FitsU16(height)) return VX_ERROR_FAILED;
    const bool bottom_up = pm->row_bytes < 0;
    // This must run before width and height are overwritten, because PixelBlock uses the current
    // height to undo the bottom-up offset.
    void* old = PixelBlock(pm);
    // Only pixels the engine allocated under pm are its children; a
    // caller's are left alone (and are not read to find that out).
    if (old && VxResIsChild(pm, old)) VxResFree(old);
    pm->pixels = nullptr;
    pm->width = static_cast<vx_uint16>(width);
    pm->height = static_cast<vx_uint16>(height);
    // The new pixels are the pixelmap's own: whatever it shared before (a
    // parent's rows at an offset) is gone.
    pm->base_x = 0;
    pm->base_y = 0;
    // Only VX_PMF_NO_ACCESS survives from the old flags; the layout flags are recomputed for the
    // new stride.
    pm->flags = static_cast<vx_uint8>((pm->flags & VX_PMF_NO_ACCESS) | VxMemPixelmapLayoutFlags(pm->type, row));
    // On failure the map is left 0x0 with no pixels and a zero stride, and it can still be resized
    // again.
    if (!NewPixels(pm, row, bottom_up)) {
        pm->row_bytes = 0;
        pm->width = 0;
        pm->height = 0;
        return VX_ERROR_OUT_OF_MEMORY;
    }
    return VX_OK;
}

// The list ends at a zero token, and a later duplicate overrides an earlier one. Type, width and
// height default to pm's values, and the result always keeps pm's orientation and origin.
vx_error _M_vx_device_pixelmap_mem_match(vx_pixelmap* pm, vx_pixelmap** out, const vx_token_value* list)
{
    if (!pm || !out) return VX_ERROR_FAILED;
    *out = nullptr;
    vx_token use = VX_TOKEN_NONE;
    vx_int32 type = pm->type, bits = 0, width = pm->width, height = pm->height;
    for (const vx_token_value* tv = list; tv && tv->t; ++tv) {
        switch (tv->t) {
        case VX_TOKEN_USE_T: use = tv->v.t; break;
        case VX_TOKEN_PIXEL_TYPE_U8: type = static_cast<vx_int32>(tv->v.u32 & 0xFF); break;
        case VX_TOKEN_PIXEL_BITS_I32: bits = tv->v.i32; break;
        case VX_TOKEN_WIDTH_I32: width = tv->v.i32; break;
        case VX_TOKEN_HEIGHT_I32: height = tv->v.i32; break;
        default: break;
        }
    }
    const bool bottom_up = pm->row_bytes < 0;
    vx_pixelmap* made = nullptr;
    switch (use) {
    case VX_TOKEN_HIDDEN:
    case VX_TOKEN_OFFSCREEN:
    case VX_TOKEN_CLONE:
    case VX_TOKEN_HIDDEN_BUFFER:
    case VX_TOKEN_NO_RENDER:
        // For the buffer-like uses the result is an ordinary memory pixelmap with the computed
        // stride and no shared pixels.
        made = VxMemPixelmapCreate(static_cast<vx_uint8>(type), width, height, nullptr,
                                   bottom_up ? VX_PMAF_BOTTOM_UP : 0, 0);
        break;
    case VX_TOKEN_DEPTH: {
        vx_uint8 depth_type;
        // A bits value of 0 picks the 8-bit depth type, and any size other than 0, 8, 16 or 32 is
        // refused.
        if (bits == 0 || bits == 8)
            depth_type = VX_PMT_DEPTH_8;
        else if (bits == 16)
            depth_type = VX_PMT_DEPTH_16;
        else if (bits == 32)
            depth_type = VX_PMT_DEPTH_32;
        else
            return VX_ERROR_FAILED;
        const vx_int32 dbytes = VxPixelmapTypeInfo(depth_type)->bits / 8;
        // As many depth pixels per row as the matched row holds, so the two
        // buffers can be walked with one index; never fewer than the width.
        const vx_pixelmap_type_info* info = VxPixelmapTypeInfo(pm->type);
        const vx_int32 pm_bits = info ? info->bits : 8;
        // Example: pm with a 640-byte stride and 16-bit pixels holds 320 per row, so width 300
        // still gets 320 depth pixels. With 16-bit depth that makes a 640-byte depth row.
        std::int64_t per_row = (static_cast<std::int64_t>(AbsRow(pm)) * 8 + pm_bits - 1) / pm_bits;
        if (per_row < width) per_row = width;
        const std::int64_t row = per_row * dbytes;
        if (row > 0x7FFF || !FitsU16(width) || !FitsU16(height)) return VX_ERROR_FAILED;
        made = VxMemPixelmapCreate(depth_type, width, height, nullptr, VX_PMAF_NO_PIXELS, static_cast<vx_int32>(row));
        if (!made) return VX_ERROR_OUT_OF_MEMORY;
        // The flags replace what VxMemPixelmapCreate set: linear only when no padding follows the
        // width, and always whole pixels.
        made->flags = static_cast<vx_uint8>(VX_PMF_ROW_WHOLE_PIXELS |
                                            (row == static_cast<std::int64_t>(width) * dbytes ? VX_PMF_LINEAR : 0));
        if (!NewPixels(made, static_cast<vx_int32>(row), bottom_up)) {
            VxResFree(made);
            return VX_ERROR_OUT_OF_MEMORY;
        }
        break;
    }
    default: return VX_ERROR_FAILED;
    }
    if (!made) return VX_ERROR_FAILED;
    made->origin_x = pm->origin_x;
    made->origin_y = pm->origin_y;
    *out = made;
    return VX_OK;
}

// The sub-pixelmap shares pm's pixels and stride; only base offsets and size change. Offsets add
// up, so a nested sub still addresses from the shared pixels pointer. Freeing it does not free the
// pixels.
vx_error _M_vx_device_pixelmap_mem_allocateSub(vx_pixelmap* pm, vx_pixelmap** out, const vx_rectangle* rect)
{
    if (!pm || !out || !rect) return VX_ERROR_FAILED;
    *out = nullptr;
    vx_rectangle r;
    // A rectangle that clips to nothing fails here, unlike fills and copies, which succeed with no
    // work.
    if (!PixelmapRectangleClip(&r, rect, pm)) return VX_ERROR_FAILED;
    vx_pixelmap* sub = NewRecord();
    if (!sub) return VX_ERROR_OUT_OF_MEMORY;
    *sub = *pm;
    sub->dispatch = &kMemTable;
    sub->base_x = static_cast<vx_uint16>(pm->base_x + r.x);
    sub->base_y = static_cast<vx_uint16>(pm->base_y + r.y);
    sub->width = static_cast<vx_uint16>(r.w);
    sub->height = static_cast<vx_uint16>(r.h);
    sub->origin_x = 0;
    sub->origin_y = 0;
    sub->stored_buffer = nullptr;
    // A narrower view no longer spans whole rows, so it drops VX_PMF_LINEAR and is never treated
    // as one run.
    if (sub->width != pm->width) sub->flags = static_cast<vx_uint8>(sub->flags & ~VX_PMF_LINEAR);
    *out = sub;
    return VX_OK;
}

// Both directions reach WholeCopy with the destination first, so copyTo and copyFrom differ only
// in argument order.
vx_error _M_vx_device_pixelmap_mem_copyTo(vx_pixelmap* dst, vx_pixelmap* src) { return WholeCopy(dst, src); }

vx_error _M_vx_device_pixelmap_mem_copyFrom(vx_pixelmap* src, vx_pixelmap* dst) { return WholeCopy(dst, src); }

// Fills every pixel of the map's own area; for a sub-pixelmap that is just its window into the
// shared pixels.
vx_error _M_vx_device_pixelmap_mem_fill(vx_pixelmap* pm, vx_uint32 colour)
{
    if (!pm || !Reachable(pm)) return VX_ERROR_FAILED;
    FillArea(pm, 0, 0, pm->width, pm->height, colour);
    return VX_OK;
}

// Always incompatible; kMemTable uses the generic doubleBuffer instead.
vx_error _M_vx_device_pixelmap_mem_doubleBuffer(vx_pixelmap*, vx_pixelmap*) { return VX_ERROR_INCOMPATIBLE; }

vx_error _M_vx_device_pixelmap_mem_rectangleCopyTo(vx_pixelmap* dst, const vx_point* point, vx_pixelmap* src,
                                                   const vx_rectangle* rect)
{
    return RectCopy(dst, point, src, rect);
}

vx_error _M_vx_device_pixelmap_mem_rectangleCopyFrom(vx_pixelmap* src, const vx_point* point, vx_pixelmap* dst,
                                                     const vx_rectangle* rect)
{
    return RectCopy(dst, point, src, rect);
}

// A rectangle entirely outside the map succeeds without drawing.
vx_error _M_vx_device_pixelmap_mem_rectangleFill(vx_pixelmap* pm, const vx_rectangle* rect, vx_uint32 colour)
{
    if (!pm || !rect || !Reachable(pm)) return VX_ERROR_FAILED;
    vx_rectangle r;
    if (!PixelmapRectangleClip(&r, rect, pm)) return VX_OK;
    FillArea(pm, r.x, r.y, r.w, r.h, colour);
    return VX_OK;
}

// A point outside the map, or a sub-byte pixel type, succeeds without writing.
vx_error _M_vx_device_pixelmap_mem_pixelSet(vx_pixelmap* pm, const vx_point* point, vx_uint32 colour)
{
    if (!pm || !point || !Reachable(pm)) return VX_ERROR_FAILED;
    vx_point p;
    const vx_int32 bpp = Bpp(pm);
    if (!PixelmapPointClip(&p, point, pm) || bpp == 0) return VX_OK;
    Store(VxMemPixelmapAddress(pm, p.x, p.y), bpp, colour);
    return VX_OK;
}

// After clipping, VxPixelmapLineWalk visits each point between the two ends and each one is
// stored.
vx_error _M_vx_device_pixelmap_mem_line(vx_pixelmap* pm, const vx_point* start, const vx_point* end, vx_uint32 colour)
{
    if (!pm || !start || !end || !Reachable(pm)) return VX_ERROR_FAILED;
    vx_point a, b;
    const vx_int32 bpp = Bpp(pm);
    if (!PixelmapLineClip(&a, &b, start, end, pm) || bpp == 0) return VX_OK;
    VxPixelmapLineWalk(a.x, a.y, b.x, b.y,
                       [&](vx_int32 x, vx_int32 y) { Store(VxMemPixelmapAddress(pm, x, y), bpp, colour); });
    return VX_OK;
}

// bits is a 1-bit mask with stride bytes per row and the most significant bit leftmost. A set bit
// draws colour and a clear bit leaves the pixel alone. After clipping, r is in mask coordinates
// and p is the destination.
vx_error _M_vx_device_pixelmap_mem_copyBits(vx_pixelmap* pm, const vx_point* point, const vx_uint8* bits,
                                            vx_int32 stride, const vx_rectangle* rect, vx_uint32 colour)
{
    if (!pm || !point || !rect || !Reachable(pm)) return VX_ERROR_FAILED;
    vx_rectangle r;
    vx_point p;
    const vx_int32 bpp = Bpp(pm);
    if (!PixelmapCopyBitsClip(&r, &p, rect, point, pm) || bpp == 0) return VX_OK;
    // Tested after the clip, so an empty clip succeeds even with no mask.
    if (!bits || stride <= 0) return VX_ERROR_FAILED;
    for (vx_int32 y = 0; y < r.h; ++y) {
        const vx_uint8* row = bits + static_cast<std::ptrdiff_t>(r.y + y) * stride;
        vx_uint8* d = VxMemPixelmapAddress(pm, p.x, p.y + y);
        for (vx_int32 x = 0; x < r.w; ++x, d += bpp) {
            const vx_int32 bx = r.x + x;
            // Example: column 10 reads byte 1 with mask 0x80 >> 2, which is 0x20.
            if (row[bx >> 3] & (0x80 >> (bx & 7))) Store(d, bpp, colour);
        }
    }
    return VX_OK;
}

// Unlike pixelSet, a point outside the map is an error. pvalue may be null.
vx_error _M_vx_device_pixelmap_mem_pixelQuery(vx_pixelmap* pm, vx_uint32* pvalue, const vx_point* point)
{
    if (!pm || !point || !Reachable(pm)) return VX_ERROR_FAILED;
    vx_point p;
    const vx_int32 bpp = Bpp(pm);
    if (!PixelmapPointClip(&p, point, pm) || bpp == 0) return VX_ERROR_FAILED;
    if (pvalue) *pvalue = Load(VxMemPixelmapAddress(pm, p.x, p.y), bpp);
    return VX_OK;
}

// Reachable is not checked, so a map flagged VX_PMF_NO_ACCESS still reports its pixel address and
// qualifier.
vx_error _M_vx_device_pixelmap_mem_pixelAddressQuery(vx_pixelmap* pm, void** paddress, vx_uint32* pqualifier,
                                                     const vx_point* point)
{
    if (!pm || !point) return VX_ERROR_FAILED;
    vx_point p;
    if (!PixelmapPointClip(&p, point, pm)) return VX_ERROR_FAILED;
    if (paddress) *paddress = VxMemPixelmapAddress(pm, p.x, p.y);
    if (pqualifier) *pqualifier = pm->pixels_qualifier;
    return VX_OK;
}

// A null argument leaves its field unchanged. The pointer is stored as given, so for a bottom-up
// map it must be the address of the last row.
vx_error _M_vx_device_pixelmap_mem_pixelAddressSet(vx_pixelmap* pm, void* pixels, const vx_uint32* pqualifier)
{
    if (!pm) return VX_ERROR_FAILED;
    if (pixels) pm->pixels = pixels;
    if (pqualifier) pm->pixels_qualifier = *pqualifier;
    return VX_OK;
}

// Coordinates are truncated to the 16-bit origin fields.
vx_error _M_vx_device_pixelmap_mem_originSet(vx_pixelmap* pm, const vx_point* point)
{
    if (!pm || !point) return VX_ERROR_FAILED;
    pm->origin_x = static_cast<vx_int16>(point->x);
    pm->origin_y = static_cast<vx_int16>(point->y);
    return VX_OK;
}

// The null device functions ignore every argument, change nothing and report success; pixelQuery
// and pixelAddressQuery leave their outputs unwritten.
vx_error _M_vx_device_pixelmap_null_resize(vx_pixelmap*, vx_int32, vx_int32) { return VX_OK; }
vx_error _M_vx_device_pixelmap_null_copy(vx_pixelmap*, vx_pixelmap*) { return VX_OK; }
vx_error _M_vx_device_pixelmap_null_fill(vx_pixelmap*, vx_uint32) { return VX_OK; }
vx_error _M_vx_device_pixelmap_null_dirty(vx_pixelmap*, vx_pixelmap*, const vx_rectangle*, vx_int32) { return VX_OK; }
vx_error _M_vx_device_pixelmap_null_fillDirty(vx_pixelmap*, vx_uint32, const vx_rectangle*, vx_int32) { return VX_OK; }
vx_error _M_vx_device_pixelmap_null_rectangleCopy(vx_pixelmap*, const vx_point*, vx_pixelmap*, const vx_rectangle*)
{
    return VX_OK;
}
vx_error _M_vx_device_pixelmap_null_rectangleStretchCopy(vx_pixelmap*, const vx_rectangle*, vx_pixelmap*,
                                                         const vx_rectangle*)
{
    return VX_OK;
}
vx_error _M_vx_device_pixelmap_null_rectangleFill(vx_pixelmap*, const vx_rectangle*, vx_uint32) { return VX_OK; }
vx_error _M_vx_device_pixelmap_null_pixelSet(vx_pixelmap*, const vx_point*, vx_uint32) { return VX_OK; }
vx_error _M_vx_device_pixelmap_null_copyBits(vx_pixelmap*, const vx_point*, const vx_uint8*, vx_int32,
                                             const vx_rectangle*, vx_uint32)
{
    return VX_OK;
}
vx_error _M_vx_device_pixelmap_null_pixelQuery(vx_pixelmap*, vx_uint32*, const vx_point*) { return VX_OK; }
vx_error _M_vx_device_pixelmap_null_pixelAddressQuery(vx_pixelmap*, void**, vx_uint32*, const vx_point*)
{
    return VX_OK;
}
vx_error _M_vx_device_pixelmap_null_pixelAddressSet(vx_pixelmap*, void*, const vx_uint32*) { return VX_OK; }
