/*
 * Reads a TGA file into a new memory pixelmap. VxFmtTGALoad reads the 18-byte header and picks a
 * pixelmap type from the image type and depth. It then skips the ID field, reads the colour map
 * (or skips it) through ReadColourMap, and reads each row, raw or through ReadRunRow, into a
 * scratch buffer. Each row is copied into the pixelmap, bottom row first unless the header marks
 * the image top-down, and mirrored when it marks it right-to-left. One RunState lives across all
 * rows, so a packet that crosses a row boundary carries on into the next row.
 */
#include "engine/datafile/VxTgaLoader.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/core/VxDiag.h"
#include "engine/datafile/VxImageFile.h"

namespace {

// Run-length packets may run on from one row into the next, so the
// packet in progress outlives the row.
struct RunState {
    int repeat = 0;   // pixels left of a run packet
    int literal = 0;  // pixels left of a raw packet
    // The pixel a run packet repeats, read once; 4 bytes is enough because depths above 32 are
    // rejected before any row is read.
    vx_uint8 value[4] = {};
};

// Fills width pixels of bpp bytes each. A packet header with the top bit set is a run of (low 7
// bits + 1) copies of one pixel; with it clear, that many raw pixels follow. For example, 0x83
// gives 4 copies and 0x02 gives 3 raw pixels. Returns false at end of file, leaving the buffer
// part-filled.
bool ReadRunRow(vx_image_file* in, RunState* run, vx_uint8* row, int width, int bpp)
{
    for (int x = 0; x < width; ++x) {
        // A header is read only once both counts are spent; what is left of a packet at the end of
        // a row is used by the next call.
        if (run->repeat == 0 && run->literal == 0) {
            const int h = VxImageFileByte(in);
            if (h < 0) return false;
            const int count = (h & 0x7F) + 1;
            if (h & 0x80) {
                if (!VxImageFileRead(in, run->value, static_cast<std::size_t>(bpp))) return false;
                run->repeat = count;
            } else {
                run->literal = count;
            }
        }
        vx_uint8* out = row + static_cast<std::size_t>(x) * bpp;
        if (run->repeat > 0) {
            std::memcpy(out, run->value, static_cast<std::size_t>(bpp));
            --run->repeat;
        } else {
            if (!VxImageFileRead(in, out, static_cast<std::size_t>(bpp))) return false;
            --run->literal;
        }
    }
    return true;
}

// Reads the colour map whole, so the rows start where they should; 8-bit
// images keep the entries that land on palette indices below 256.
void ReadColourMap(vx_image_file* in, const vx_uint8* header, vx_pixelmap* palette)
{
    // Header bytes 3-4 hold the first palette index, 5-6 the entry count and 7 the bits per entry;
    // 15 bits rounds up to 2 bytes.
    const int first = VxReadLe16(header + 3);
    const int length = VxReadLe16(header + 5);
    const int entry_bits = header[7];
    const int entry_bytes = (entry_bits + 7) / 8;
    const bool known = entry_bits == 15 || entry_bits == 16 || entry_bits == 24 || entry_bits == 32;
    // With no palette (the image is not 8-bit indexed) or an entry size not handled below, the map
    // is still skipped byte for byte so that the pixel data is read from its own offset.
    if (!palette || !known) {
        VxImageFileSkip(in, static_cast<std::uint64_t>(length) * static_cast<std::uint64_t>(entry_bytes));
        return;
    }
    for (int i = 0; i < length; ++i) {
        vx_uint8 e[4];
        if (!VxImageFileRead(in, e, static_cast<std::size_t>(entry_bytes))) {
            VxFailure("Unable to read palette from '%s'", in->name);
            return;
        }
        const int index = first + i;
        // Entries past 255 are still read, so the position stays right, but they are dropped:
        // first 250 with length 10 keeps 250 to 255 and drops 4.
        if (index >= 256) continue;
        // Each 5-bit field is scaled to 8 bits by a shift of 3 (0x1F becomes 0xF8) and passed
        // lowest field first, the same order as bytes e[0] to e[2] of 24- and 32-bit entries; a
        // fourth byte is not used.
        if (entry_bytes == 2) {
            const vx_uint16 v = VxReadLe16(e);
            VxImageFilePaletteEntry(palette, index, static_cast<vx_uint8>((v & 0x1F) << 3),
                                    static_cast<vx_uint8>(((v >> 5) & 0x1F) << 3),
                                    static_cast<vx_uint8>(((v >> 10) & 0x1F) << 3));
        } else {
            VxImageFilePaletteEntry(palette, index, e[0], e[1], e[2]);
        }
    }
}

}  // namespace

vx_pixelmap* VxFmtTGALoad(const char* name, vx_uint32 flags)
{
    vx_image_file in;
    if (!VxImageFileOpen(&in, name)) return nullptr;
    vx_uint8 h[18];
    if (!VxImageFileRead(&in, h, sizeof h)) {
        VxFailure("Unable to read header information from '%s'", in.name);
        VxImageFileClose(&in);
        return nullptr;
    }
    // Image type 1 is colour-mapped raw, 9 colour-mapped run-length, 2 true-colour raw and 10
    // true-colour run-length; any other type is refused.
    const int image_type = h[2];
    const int depth = h[16];
    const bool mapped = image_type == 1 || image_type == 9;
    const bool rle = image_type == 9 || image_type == 10;
    if (!mapped && image_type != 2 && image_type != 10) {
        VxFailure("TGA image type %d in file '%s' not supported", static_cast<signed char>(h[2]), in.name);
        VxImageFileClose(&in);
        return nullptr;
    }
    vx_uint8 type = 0;
    // Colour-mapped images must be 8 deep; true-colour depth 15, 16, 24 or 32 picks the type, and
    // 32 gives RGBA only with VX_FMT_TGA_ALPHA.
    if (mapped && depth == 8)
        type = VX_PMT_INDEX_8;
    else if (!mapped && depth == 15)
        type = VX_PMT_RGB_555;
    else if (!mapped && depth == 16)
        type = VX_PMT_RGB_565;
    else if (!mapped && depth == 24)
        type = VX_PMT_RGB_888;
    else if (!mapped && depth == 32)
        type = (flags & VX_FMT_TGA_ALPHA) ? VX_PMT_RGBA_8888 : VX_PMT_RGBX_888;
    else {
        VxFailure("%d bit TGA file '%s' not supported", depth, in.name);
        VxImageFileClose(&in);
        return nullptr;
    }
    // Bytes per pixel, rounded up: depth 15 gives 2.
    const int bpp = (depth + 7) / 8;
    const int width = VxReadLe16(h + 12);
    const int height = VxReadLe16(h + 14);
    // Descriptor bit 0x20 means the file's first row is the top; without it, row k goes to height
    // - 1 - k. Bit 0x10 means each row runs right to left.
    const bool top_down = (h[17] & 0x20) != 0;
    const bool right_to_left = (h[17] & 0x10) != 0;

    // Header byte 0 is the length of the ID field after the header.
    VxImageFileSkip(&in, h[0]);
    vx_pixelmap* pm = VxImageFilePixelmap(type, width, height, in.name);
    if (!pm) {
        VxImageFileClose(&in);
        return nullptr;
    }
    // Header byte 1 flags a colour map. It is read or skipped even for true-colour images, because
    // it sits between the header and the pixels.
    if (h[1] != 0) {
        vx_pixelmap* palette = nullptr;
        if (type == VX_PMT_INDEX_8) {
            palette = VxImageFilePalette(in.name);
            pm->map = palette;
        }
        ReadColourMap(&in, h, palette);
    }

    const std::size_t row_size = static_cast<std::size_t>(width) * bpp;
    std::vector<vx_uint8> buffer(row_size);
    RunState run;
    // A picture 0 pixels wide has no rows to read.
    for (int k = 0; width > 0 && k < height; ++k) {
        // Cleared for each row, so pixels a failed read leaves unwritten are zero rather than left
        // over from the row before.
        std::fill(buffer.begin(), buffer.end(), vx_uint8{0});
        const bool ok =
            rle ? ReadRunRow(&in, &run, buffer.data(), width, bpp) : VxImageFileRead(&in, buffer.data(), row_size);
        // A failed row is reported and the loop goes on, so the pixelmap is still returned.
        if (!ok) VxFailure("Unable to read image data from '%s'", in.name);
        vx_uint8* row = VxImageFileRow(pm, top_down ? k : height - 1 - k);
        if (!right_to_left) {
            std::memcpy(row, buffer.data(), row_size);
        } else {
            for (int x = 0; x < width; ++x)
                std::memcpy(row + static_cast<std::size_t>(x) * bpp,
                            buffer.data() + static_cast<std::size_t>(width - 1 - x) * bpp,
                            static_cast<std::size_t>(bpp));
        }
    }
    VxImageFileClose(&in);
    return pm;
}
