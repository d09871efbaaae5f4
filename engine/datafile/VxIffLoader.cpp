/*
 * Loads an IFF "ILBM" or "PBM " picture as an 8-bit indexed pixelmap. After the 12-byte group
 * header it walks the chunks. BMHD sets the size and row layout, CMAP makes the palette, and BODY
 * decodes the rows and ends the walk. Any other chunk is skipped by seeking to its padded end.
 * Each BODY row is read raw or unpacked with ByteRun1 into a zeroed buffer, then either assembled
 * from bitplanes or copied as chunky bytes. The palette goes to the pixelmap at the end, and the
 * pixelmap is returned even when rows failed to read.
 */
#include "engine/datafile/VxIffLoader.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/core/VxDiag.h"
#include "engine/datafile/VxImageFile.h"

namespace {

// Filled from the BMHD fields at byte offsets 0 (width), 2 (height), 8 (planes) and 10
// (compression).
struct BitmapHeader {
    int width = 0;
    int height = 0;
    int planes = 0;
    int compression = 0;
};

// ByteRun1 into a row of size bytes; false when the row does not come out
// exactly that long.
bool ReadPackedRow(vx_image_file* in, vx_uint8* row, std::size_t size)
{
    std::size_t at = 0;
    while (at < size) {
        const int n = VxImageFileByte(in);
        if (n < 0) return false;
        // Control bytes 0..127 copy the next n+1 bytes, 129..255 repeat the next byte 257-n times,
        // and 128 does nothing.
        if (n < 128) {
            const std::size_t count = static_cast<std::size_t>(n) + 1;
            // An overlong literal run fills the rest of the row and skips its remaining bytes, so
            // the stream stays aligned. Example: size 4, at 2, n 4 gives count 5: 2 bytes are read
            // and 3 skipped.
            if (count > size - at) {
                VxImageFileRead(in, row + at, size - at);
                VxImageFileSkip(in, count - (size - at));
                return false;
            }
            if (!VxImageFileRead(in, row + at, count)) return false;
            at += count;
        } else if (n > 128) {
            const int v = VxImageFileByte(in);
            if (v < 0) return false;
            // Example: n 253 gives 4 copies of v.
            const std::size_t count = static_cast<std::size_t>(257 - n);
            const std::size_t fits = std::min(count, size - at);
            std::memset(row + at, v, fits);
            at += fits;
            // The overlong run's byte is consumed and the copies that fit are written before
            // failing.
            if (fits != count) return false;
        }
    }
    return true;
}

}  // namespace

vx_pixelmap* VxFmtIFFLoad(const char* name, vx_uint32)
{
    vx_image_file in;
    if (!VxImageFileOpen(&in, name)) return nullptr;
    vx_uint8 group[12];
    if (!VxImageFileRead(&in, group, sizeof group)) {
        VxFailure("Unable to read header information from '%s'", in.name);
        VxImageFileClose(&in);
        return nullptr;
    }
    if (std::memcmp(group, "FORM", 4) != 0 && std::memcmp(group, "LIST", 4) != 0 &&
        std::memcmp(group, "CAT ", 4) != 0) {
        VxFailure("'%s' is not a valid IFF file", in.name);
        VxImageFileClose(&in);
        return nullptr;
    }
    // The form type follows the group ID and its 32-bit length.
    const bool ilbm = std::memcmp(group + 8, "ILBM", 4) == 0;
    const bool pbm = std::memcmp(group + 8, "PBM ", 4) == 0;

    BitmapHeader bmhd;
    bool have_bmhd = false;
    std::size_t plane_bytes = 0;  // of one plane's row
    std::size_t row_size = 0;
    vx_pixelmap* palette = nullptr;
    vx_pixelmap* pm = nullptr;
    for (;;) {
        vx_uint8 id[4], size[4];
        if (!VxImageFileRead(&in, id, 4)) {
            VxFailure("Unable to read block descriptor from '%s'", in.name);
            break;
        }
        if (!VxImageFileRead(&in, size, 4)) {
            VxFailure("Unable to read block length from '%s'", in.name);
            break;
        }
        // Every chunk ends at its padded length, whatever was read of it.
        const std::uint64_t length = VxReadBe32(size);
        // Example: a 5-byte chunk whose data starts at position 20 ends at 20 + 5 + 1 = 26.
        const std::uint64_t end = in.position + length + (length & 1);
        if (std::memcmp(id, "BMHD", 4) == 0) {
            vx_uint8 b[20];
            if (!VxImageFileRead(&in, b, sizeof b)) {
                VxFailure("Unable to read bitmap header in '%s'", in.name);
                break;
            }
            bmhd.width = VxReadBe16(b);
            bmhd.height = VxReadBe16(b + 2);
            bmhd.planes = b[8];
            bmhd.compression = b[10];
            have_bmhd = true;
            // Plane rows are padded to whole 16-bit words, and so are the
            // chunky rows of a "PBM ".
            plane_bytes = (static_cast<std::size_t>(bmhd.width) + 15) / 16 * 2;
            row_size = ilbm ? plane_bytes * static_cast<std::size_t>(bmhd.planes)
                            : (static_cast<std::size_t>(bmhd.width) + 1) & ~std::size_t{1};
        } else if (std::memcmp(id, "CMAP", 4) == 0) {
            if (palette) VxPixelmapFree(palette);
            palette = VxImageFilePalette(in.name);
            if (!palette) break;
            // At most 256 entries are read; the rest of the chunk is passed over by the seek after
            // the chunk.
            const std::uint64_t entries = std::min<std::uint64_t>(length / 3, 256);
            for (std::uint64_t k = 0; k < entries; ++k) {
                vx_uint8 rgb[3];
                if (!VxImageFileRead(&in, rgb, 3)) {
                    VxFailure("Unable to read palette from '%s'", in.name);
                    break;
                }
                VxImageFilePaletteEntry(palette, static_cast<int>(k), rgb[2], rgb[1], rgb[0]);
            }
        } else if (std::memcmp(id, "BODY", 4) == 0) {
            if (!have_bmhd) {
                VxFailure("Image data before the bitmap header in '%s'", in.name);
                break;
            }
            pm = VxImageFilePixelmap(VX_PMT_INDEX_8, bmhd.width, bmhd.height, in.name);
            if (!pm) break;
            // Pixels are 8 bits, so only the first 8 planes are used.
            const int planes = std::min(bmhd.planes, 8);
            // A PBM with fewer than 8 planes also goes through the bitplane path; an 8-plane PBM's
            // bytes are copied straight as pixels.
            const bool convert = ilbm || (pbm && bmhd.planes < 8);
            // Large enough for the planes the conversion reads, whatever
            // the row size.
            const std::size_t buffer_size = std::max(row_size, plane_bytes * static_cast<std::size_t>(planes));
            // At least width bytes, for the straight copy into the row.
            std::vector<vx_uint8> buffer(std::max(buffer_size, static_cast<std::size_t>(bmhd.width)));
            // A zero width reads no rows at all.
            for (int y = 0; bmhd.width > 0 && y < bmhd.height; ++y) {
                // Zeroing means a short or failed row leaves zeros rather than the previous row's
                // data.
                std::fill(buffer.begin(), buffer.end(), vx_uint8{0});
                const bool ok = bmhd.compression != 0 ? ReadPackedRow(&in, buffer.data(), row_size)
                                                      : VxImageFileRead(&in, buffer.data(), row_size);
                if (!ok) VxFailure("Unable to read image data from '%s'", in.name);
                vx_uint8* row = VxImageFileRow(pm, y);
                if (convert) {
                    for (int x = 0; x < bmhd.width; ++x) {
                        vx_uint8 v = 0;
                        // Bit k of pixel x is bit 7 - x%8 of byte x/8 in plane k. Example: x 10
                        // reads byte 1, bit 5 of each plane.
                        const std::size_t at = static_cast<std::size_t>(x) / 8;
                        const int bit = 7 - x % 8;
                        for (int k = 0; k < planes; ++k)
                            if (buffer[static_cast<std::size_t>(k) * plane_bytes + at] >> bit & 1)
                                v = static_cast<vx_uint8>(v | 1 << k);
                        row[x] = v;
                    }
                } else {
                    std::copy(buffer.begin(), buffer.begin() + bmhd.width, row);
                }
            }
            // Any chunks after BODY are not read.
            break;
        }
        VxImageFileSeek(&in, end);
        // Reaching the end of the file without a BODY ends with no pixelmap.
        if (VxFileEof(in.file)) break;
    }
    if (pm) {
        // The palette is null when the file had no CMAP.
        pm->map = palette;
    } else if (palette) {
        VxPixelmapFree(palette);
    }
    VxImageFileClose(&in);
    return pm;
}
