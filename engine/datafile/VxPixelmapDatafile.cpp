#include "engine/datafile/VxPixelmapDatafile.h"

#include <cstddef>
#include <cstdint>

#include "engine/core/VxDiag.h"
#include "engine/core/VxLevelBudget.h"
#include "engine/core/VxResource.h"
#include "engine/datafile/VxDatafile.h"
#include "engine/datafile/VxDfStruct.h"
#include "engine/pixelmap/VxMemPixelmap.h"
#include "engine/token/VxToken.h"

namespace {

constexpr vx_uint32 kChunkAddMap = 34;
// Types 0 to 14 have a datafile form.
constexpr vx_uint8 kFileTypes = 15;
const vx_uint8 kElementSize[kFileTypes] = {1, 1, 1, 1, 2, 2, 3, 4, 4, 1, 1, 2, 4, 1, 2};

const vx_df_enum_entry kTypeNames[kFileTypes] = {
    {0, "VX_PMT_INDEX_1"},   {1, "VX_PMT_INDEX_2"},   {2, "VX_PMT_INDEX_4"},    {3, "VX_PMT_INDEX_8"},
    {4, "VX_PMT_RGB_555"},   {5, "VX_PMT_RGB_565"},   {6, "VX_PMT_RGB_888"},    {7, "VX_PMT_RGBX_888"},
    {8, "VX_PMT_RGBA_8888"}, {9, "VX_PMT_YUYV_8888"}, {10, "VX_PMT_YUV_888"},   {11, "VX_PMT_DEPTH_16"},
    {12, "VX_PMT_DEPTH_32"}, {13, "VX_PMT_ALPHA_8"},  {14, "VX_PMT_INDEXA_88"},
};
const vx_df_enum kTypeEnum = {kFileTypes, kTypeNames};

#define AT(field) static_cast<vx_uint32>(offsetof(vx_pixelmap, field))
const vx_df_member kPixelmapMembers[] = {
    {VX_DF_TYPE_ENUM_8, AT(type), "type", &kTypeEnum},
    {VX_DF_TYPE_UINT_16, AT(row_bytes), "row_bytes", nullptr},
    {VX_DF_TYPE_UINT_16, AT(width), "width", nullptr},
    {VX_DF_TYPE_UINT_16, AT(height), "height", nullptr},
    {VX_DF_TYPE_UINT_16, AT(origin_x), "origin_x", nullptr},
    {VX_DF_TYPE_UINT_16, AT(origin_y), "origin_y", nullptr},
    {VX_DF_TYPE_UINT_16, AT(mip_offset), "mip_offset", nullptr},
    {VX_DF_TYPE_ASCIZ, AT(identifier), "identifier", nullptr},
};
const vx_df_member kOldPixelmapMembers[] = {
    {VX_DF_TYPE_ENUM_8, AT(type), "type", &kTypeEnum},
    {VX_DF_TYPE_UINT_16, AT(row_bytes), "row_bytes", nullptr},
    {VX_DF_TYPE_UINT_16, AT(width), "width", nullptr},
    {VX_DF_TYPE_UINT_16, AT(height), "height", nullptr},
    {VX_DF_TYPE_UINT_16, AT(origin_x), "origin_x", nullptr},
    {VX_DF_TYPE_UINT_16, AT(origin_y), "origin_y", nullptr},
    {VX_DF_TYPE_ASCIZ, AT(identifier), "identifier", nullptr},
};
#undef AT
const vx_df_template kPixelmapTemplate = {"vx_pixelmap", 8, kPixelmapMembers, sizeof(vx_pixelmap)};
const vx_df_template kOldPixelmapTemplate = {"vx_old_pixelmap", 7, kOldPixelmapMembers, sizeof(vx_pixelmap)};

// The bytes of the pixels a file holds: packed rows, or the square mip
// levels one after another.
std::uint64_t PixelBytes(const vx_pixelmap* pm)
{
    if (pm->mip_offset == 0) return std::uint64_t(VxPixelmapFileRowBytes(pm->type, pm->width)) * pm->height;
    std::uint64_t total = 0;
    for (vx_uint32 w = pm->width; w > 0; w /= 2)
        total += std::uint64_t(VxPixelmapFileRowBytes(pm->type, w)) * w;
    return total;
}

// What a PIXELS block must hold: the file's pixels, and never less than
// the rows the record claims, which is what drawing will read.
std::uint64_t PixelBytesNeeded(const vx_pixelmap* pm)
{
    const std::uint64_t rows = std::uint64_t(VxPixelmapFileRowBytes(pm->type, pm->width)) * pm->height;
    const std::uint64_t file = PixelBytes(pm);
    return file > rows ? file : rows;
}

int PixelmapChunk(vx_datafile* df, vx_uint32 id, vx_uint32, vx_uint32)
{
    vx_pixelmap* pm = VxPixelmapAllocate(VX_PMT_INDEX_8, 0, 0, nullptr, VX_PMAF_NO_PIXELS);
    if (!pm) {
        DfChunkSkipRest(df);
        return 0;
    }
    // Read into a copy, so that nothing from the file reaches the record
    // before it is checked.
    vx_pixelmap read = *pm;
    df->res_parent = pm;
    df->prims->struct_read(df, id == VX_DF_CHUNK_PIXELMAP ? &kPixelmapTemplate : &kOldPixelmapTemplate, &read);
    df->res_parent = nullptr;
    const vx_uint32 row = VxPixelmapFileRowBytes(read.type, read.width);
    if (read.type >= kFileTypes || row > 0x7FFF) {
        VxFailure(read.type >= kFileTypes ? "Unknown pixelmap type %d" : "Pixelmap row too long: %d",
                  read.type >= kFileTypes ? read.type : static_cast<int>(row));
        VxPixelmapFree(pm);
        DfChunkSkipRest(df);
        return 0;
    }
    pm->type = read.type;
    pm->width = read.width;
    pm->height = read.height;
    pm->origin_x = read.origin_x;
    pm->origin_y = read.origin_y;
    pm->mip_offset = id == VX_DF_CHUNK_PIXELMAP ? read.mip_offset : 0;
    pm->identifier = read.identifier;
    // The file's row size is not used: rows in a file are packed.
    pm->row_bytes = static_cast<vx_int16>(row);
    pm->flags = VxMemPixelmapLayoutFlags(pm->type, static_cast<vx_int32>(row));
    if (!DfPush(VX_DF_STACK_PIXELMAP, pm, 1)) VxPixelmapFree(pm);
    return 0;
}

int PixelsChunk(vx_datafile* df, vx_uint32, vx_uint32, vx_uint32)
{
    auto* pm = static_cast<vx_pixelmap*>(DfTop(VX_DF_STACK_PIXELMAP, nullptr));
    if (!pm) {
        DfChunkSkipRest(df);
        return 0;
    }
    const vx_uint32 size = VxPixelmapFileElementSize(pm->type);
    vx_uint32 n = 0;
    df->res_parent = pm;
    void* pixels = df->prims->block_read(df, nullptr, &n, size, VX_RES_CLASS_PIXELS);
    df->res_parent = nullptr;
    if (!pixels) return 0;
    const std::uint64_t want = PixelBytesNeeded(pm);
    if (std::uint64_t(n) * size < want) {
        VxFailure("PIXELS block too small: %u of %u bytes", n * size, static_cast<vx_uint32>(want));
        VxResFree(pixels);
        return 0;
    }
    if (pm->pixels && VxResIsChild(pm, pm->pixels)) VxResFree(pm->pixels);
    pm->pixels = pixels;
    pm->base_x = pm->base_y = 0;
    pm->flags |= VX_PMF_LINEAR;
    return 0;
}

int AddMapChunk(vx_datafile* df, vx_uint32, vx_uint32, vx_uint32)
{
    auto* palette = static_cast<vx_pixelmap*>(DfPop(VX_DF_STACK_PIXELMAP, nullptr));
    if (!palette) {
        DfChunkSkipRest(df);
        return 0;
    }
    auto* owner = static_cast<vx_pixelmap*>(DfTop(VX_DF_STACK_PIXELMAP, nullptr));
    if (!owner) {
        // Nothing to hang it on: it stays a pixelmap of its own.
        DfPush(VX_DF_STACK_PIXELMAP, palette, 1);
        return 0;
    }
    if (owner->map && VxResIsChild(owner, owner->map)) VxPixelmapFree(owner->map);
    owner->map = palette;
    VxResAdd(owner, palette);
    return 0;
}

const vx_df_chunk_info kChunkInfo[] = {
    {VX_DF_CHUNK_END, 0, DfEndChunkRead},         {VX_DF_CHUNK_PIXELMAP, 0, PixelmapChunk},
    {VX_DF_CHUNK_PIXELS, 0, PixelsChunk},         {kChunkAddMap, 0, AddMapChunk},
    {VX_DF_CHUNK_PIXELMAP_OLD, 0, PixelmapChunk},
};
const vx_df_chunks kChunks = {5, kChunkInfo};

// Palettes of palettes are written; a map that leads back round is not
// followed further than this.
constexpr int kMaxMapDepth = 8;

int WritePixelmap(vx_datafile* df, vx_pixelmap* pm, int depth)
{
    const vx_uint32 size = VxPixelmapFileElementSize(pm->type);
    if (size == 0) {
        VxFailure("Pixelmap type %d cannot be saved", pm->type);
        return 0;
    }
    vx_pixelmap* locked = VxPixelmapDirectLock(pm, 1);
    const vx_uint32 row = VxPixelmapFileRowBytes(pm->type, pm->width);
    vx_pixelmap copy = *pm;
    copy.row_bytes = static_cast<vx_int16>(row);
    df->prims->chunk_write(df, VX_DF_CHUNK_PIXELMAP, df->prims->struct_size(df, &kPixelmapTemplate, &copy));
    df->prims->struct_write(df, &kPixelmapTemplate, &copy);
    int ok = 1;
    if (pm->map && depth < kMaxMapDepth) {
        ok = WritePixelmap(df, pm->map, depth + 1);
        df->prims->chunk_write(df, kChunkAddMap, 0);
    }
    if (locked && pm->pixels) {
        const vx_pixelmap_type_info* info = VxPixelmapTypeInfo(pm->type);
        const auto* first = static_cast<const vx_uint8*>(pm->pixels) + std::int64_t(pm->base_y) * pm->row_bytes +
                            std::int64_t(pm->base_x) * info->bits / 8;
        vx_uint32 elements = 0, count = 1;
        vx_int32 stride = 0;
        if (pm->mip_offset != 0) {
            elements = static_cast<vx_uint32>(PixelBytes(pm) / size);
            stride = static_cast<vx_int32>(elements * size);
        } else {
            elements = row / size;
            stride = pm->row_bytes;  // negative for bottom-up rows
            count = pm->height;
        }
        df->prims->chunk_write(df, VX_DF_CHUNK_PIXELS, df->prims->block_size(df, first, elements, stride, count, size));
        df->prims->block_write(df, first, elements, stride, count, size);
    }
    if (locked) VxPixelmapDirectUnlock(pm);
    return ok;
}

}  // namespace

vx_uint32 VxPixelmapFileElementSize(vx_uint8 type) { return type < kFileTypes ? kElementSize[type] : 0; }

vx_uint32 VxPixelmapFileRowBytes(vx_uint8 type, vx_uint32 width)
{
    const vx_pixelmap_type_info* info = type < kFileTypes ? VxPixelmapTypeInfo(type) : nullptr;
    if (!info) return 0;
    // Types below a byte a pixel keep their pixels packed.
    if (info->bits < 8) return (width * info->bits + 7) / 8;
    return info->bits / 8 * width;
}

namespace {

// A picture read whole is charged to the level's memory budget with its
// palette until it is freed (VxPixelmapFree gives the charge back); one the
// budget has no room for is warned about (naming the file
// being read and the picture) and not handed out.
bool Charged(const vx_pixelmap* pm)
{
    std::uint64_t bytes = 0;
    const vx_pixelmap* map = pm;
    for (int depth = 0; map != nullptr && depth <= kMaxMapDepth; map = map->map, ++depth)
        if (map->pixels != nullptr) bytes += PixelBytesNeeded(map);
    return VxLevelBudgetTakeFor(pm, bytes, nullptr, "picture %s", pm->identifier != nullptr ? pm->identifier : "");
}

}  // namespace

vx_uint32 VxPixelmapLoadMany(const char* name, vx_pixelmap** pixelmaps, vx_uint16 max)
{
    vx_datafile* df = DfOpen(name, 0, VX_TOKEN_FIXED);
    if (!df) return 0;
    vx_uint32 stored = 0;
    while (stored < max) {
        const vx_uint32 failures = VxDiagFailureCount();
        const int r = DfChunksInterpret(df, &kChunks);
        if (r == 0 && DfTopType() == VX_DF_STACK_PIXELMAP) {
            // The file ended before the pixelmap's end chunk (a block cut
            // short said so already): none of what is open is handed out.
            const auto* cut = static_cast<const vx_pixelmap*>(DfTop(VX_DF_STACK_PIXELMAP, nullptr));
            if (VxDiagFailureCount() == failures)
                VxFailure("VxPixelmapLoadMany: the file ends inside pixelmap %s",
                          cut->identifier != nullptr ? cut->identifier : "<NULL>");
            break;
        }
        if (DfTopType() == VX_DF_STACK_PIXELMAP) {
            auto* pm = static_cast<vx_pixelmap*>(DfPop(VX_DF_STACK_PIXELMAP, nullptr));
            if (Charged(pm))
                pixelmaps[stored++] = pm;
            else
                VxPixelmapFree(pm);
        }
        if (r == 0) break;
    }
    // Pixelmaps the file left unfinished (a palette without its owner, or
    // more than were asked for) are not handed out, so they go now.
    while (DfTopType() == VX_DF_STACK_PIXELMAP)
        VxPixelmapFree(static_cast<vx_pixelmap*>(DfPop(VX_DF_STACK_PIXELMAP, nullptr)));
    DfClose(df);
    return stored;
}

vx_pixelmap* VxPixelmapLoad(const char* name)
{
    vx_pixelmap* pm = nullptr;
    return VxPixelmapLoadMany(name, &pm, 1) == 1 ? pm : nullptr;
}

vx_uint32 VxPixelmapSave(const char* name, vx_pixelmap* pm)
{
    if (!pm) return 0;
    vx_datafile* df = DfOpen(name, 1, VX_TOKEN_FIXED);
    if (!df) return 0;
    DfFileInfoWrite(df, VX_DF_FILE_TYPE_PIXELMAP);
    const int ok = WritePixelmap(df, pm, 0);
    DfEndWrite(df);
    DfClose(df);
    return ok ? 1 : 0;
}

vx_uint32 VxPixelmapSaveMany(const char* name, vx_pixelmap** pixelmaps, vx_uint16 n)
{
    if (!pixelmaps) return 0;
    vx_datafile* df = DfOpen(name, 1, VX_TOKEN_FIXED);
    if (!df) return 0;
    DfFileInfoWrite(df, VX_DF_FILE_TYPE_PIXELMAP);
    vx_uint32 written = 0;
    // Each pixelmap ends with an end chunk: the reader hands out one
    // pixelmap at each.
    for (vx_uint16 i = 0; i < n; ++i) {
        if (!pixelmaps[i] || !WritePixelmap(df, pixelmaps[i], 0)) continue;
        DfEndWrite(df);
        ++written;
    }
    DfClose(df);
    return written;
}
