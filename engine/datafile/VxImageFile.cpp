/*
 * Implements the loaders' shared file and pixelmap helpers. Reads add the bytes they actually got
 * to position, and seeks are made as relative advances worked out from that count. Pixelmaps are
 * charged to the level's memory budget before they are allocated; the charge is returned on
 * failure and otherwise tied to the pixelmap.
 */
#include "engine/datafile/VxImageFile.h"

#include <cstdint>

#include "engine/core/VxDiag.h"
#include "engine/core/VxLevelBudget.h"
#include "engine/core/VxResource.h"
#include "engine/pixelmap/VxMemPixelmap.h"
#include "engine/pixelmap/VxPixelmap.h"

bool VxImageFileOpen(vx_image_file* in, const char* name)
{
    // A null name becomes an empty string so the failure messages can print it.
    in->name = name ? name : "";
    in->position = 0;
    int mode = VX_FILE_MODE_BINARY;
    in->file = VxFileOpenRead(name, 0, nullptr, &mode);
    if (!in->file) {
        VxFailure("Could not open '%s' for reading", in->name);
        return false;
    }
    return true;
}

void VxImageFileClose(vx_image_file* in)
{
    VxFileClose(in->file);
    in->file = nullptr;
}

bool VxImageFileRead(vx_image_file* in, void* buffer, std::size_t size)
{
    // A zero-size read succeeds without touching the file.
    if (size == 0) return true;
    const std::size_t got = VxFileRead(buffer, 1, size, in->file);
    in->position += got;
    return got == size;
}

int VxImageFileByte(vx_image_file* in)
{
    vx_uint8 b;
    return VxImageFileRead(in, &b, 1) ? b : -1;
}

void VxImageFileSeek(vx_image_file* in, std::uint64_t position)
{
    // Steps of at most 1 GiB each way, so every distance fits a long.
    constexpr std::int64_t kStep = 1 << 30;
    // Position is advanced by each step as if the step succeeded, so it follows the request rather
    // than the file.
    while (in->position != position) {
        std::int64_t d = position > in->position ? static_cast<std::int64_t>(position - in->position)
                                                 : -static_cast<std::int64_t>(in->position - position);
        if (d > kStep) d = kStep;
        if (d < -kStep) d = -kStep;
        VxFileAdvance(static_cast<long>(d), in->file);
        in->position = static_cast<std::uint64_t>(static_cast<std::int64_t>(in->position) + d);
    }
}

void VxImageFileSkip(vx_image_file* in, std::uint64_t count) { VxImageFileSeek(in, in->position + count); }

vx_pixelmap* VxImageFilePixelmap(vx_uint8 type, vx_int32 width, vx_int32 height, const char* name)
{
    // The picture is charged to the level's memory budget until it is freed:
    // one it has no room for is warned about, naming the file, and not made.
    const vx_pixelmap_type_info* info = VxPixelmapTypeInfo(type);
    // Row bytes rounded up, times height; e.g. 10 pixels at 4 bits give (40 + 7) / 8 = 5 bytes a
    // row. An unknown type counts as 32 bits, and negative sizes count as 0.
    const std::uint64_t bytes = (std::uint64_t(width > 0 ? width : 0) * (info != nullptr ? info->bits : 32) + 7) / 8 *
                                std::uint64_t(height > 0 ? height : 0);
    if (!VxLevelBudgetTake(bytes, name, "a %d x %d picture", width, height)) return nullptr;
    vx_pixelmap* pm = VxPixelmapAllocate(type, width, height, nullptr, 0);
    if (!pm) {
        // Returned at once so a failed allocation leaves nothing charged.
        VxLevelBudgetGiveBack(bytes, VxLevelBudgetLevel());
        VxFailure("Unable to allocate a %d x %d image for '%s'", width, height, name);
        return nullptr;
    }
    VxLevelBudgetTie(pm, bytes);
    pm->identifier = VxResStrDup(pm, name);
    return pm;
}

vx_pixelmap* VxImageFilePalette(const char* name) { return VxImageFilePixelmap(VX_PMT_RGBX_888, 1, 256, name); }

void VxImageFilePaletteEntry(vx_pixelmap* palette, int index, vx_uint8 blue, vx_uint8 green, vx_uint8 red)
{
    // Each entry is one 4-byte row of the 1-wide palette pixelmap.
    vx_uint8* p = VxImageFileRow(palette, index);
    p[0] = blue;
    p[1] = green;
    p[2] = red;
    p[3] = 0;
}

vx_uint8* VxImageFileRow(vx_pixelmap* pm, vx_int32 y) { return VxMemPixelmapAddress(pm, 0, y); }
