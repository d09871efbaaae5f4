#include "engine/datafile/VxBmpLoader.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "engine/core/VxDiag.h"
#include "engine/datafile/VxImageFile.h"

namespace {

constexpr std::int64_t kMaxSide = 0xFFFF;

struct Picture {
    vx_pixelmap* pm;
    int width;
    int height;
    bool top_down;
    // The pixelmap row of a file row (file rows count from the first one
    // stored, the bottom row unless the picture is top-down).
    vx_uint8* Row(int file_row) const { return VxImageFileRow(pm, top_down ? file_row : height - 1 - file_row); }
};

// Raw rows: each padded to a multiple of 4 bytes.
void ReadRawRows(vx_image_file* in, const Picture& pic, int bits)
{
    const std::size_t data = bits == 4   ? (static_cast<std::size_t>(pic.width) + 1) / 2
                             : bits == 8 ? static_cast<std::size_t>(pic.width)
                                         : static_cast<std::size_t>(pic.width) * 3;
    const std::size_t padded = (data + 3) & ~std::size_t{3};
    std::vector<vx_uint8> buffer(padded);
    for (int r = 0; r < pic.height; ++r) {
        std::fill(buffer.begin(), buffer.end(), vx_uint8{0});
        if (!VxImageFileRead(in, buffer.data(), padded)) VxFailure("Unable to read image data from '%s'", in->name);
        vx_uint8* row = pic.Row(r);
        if (bits == 4) {
            for (int x = 0; x < pic.width; ++x)
                row[x] = static_cast<vx_uint8>((x & 1) ? buffer[x / 2] & 0x0F : buffer[x / 2] >> 4);
        } else {
            std::copy(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(data), row);
        }
    }
}

// The RLE decoders' row in progress. Pixels past the end of the row and
// rows past the top of the picture are dropped.
struct RunRows {
    const Picture& pic;
    std::vector<vx_uint8> buffer;
    int row = 0;  // file rows from the first one stored
    int column = 0;
    std::uint64_t data_bytes = 0;  // read since the start of the pixel data

    explicit RunRows(const Picture& p) : pic(p), buffer(static_cast<std::size_t>(p.width), 0) {}
    void Put(vx_uint8 v)
    {
        if (column >= 0 && column < pic.width) buffer[static_cast<std::size_t>(column)] = v;
        ++column;
    }
    // Stores the row in progress; the next starts empty, so what a row
    // does not give stays 0.
    void Store()
    {
        if (row >= 0 && row < pic.height) std::copy(buffer.begin(), buffer.end(), pic.Row(row));
        std::fill(buffer.begin(), buffer.end(), vx_uint8{0});
    }
    bool Byte(vx_image_file* in, int* out)
    {
        *out = VxImageFileByte(in);
        if (*out < 0) return false;
        ++data_bytes;
        return true;
    }
};

// RLE8 (bits 8) and RLE4 (bits 4). Returns false when the data ends
// before the end of the picture.
bool DecodeRuns(vx_image_file* in, const Picture& pic, int bits)
{
    RunRows rows(pic);
    for (;;) {
        int count, value;
        if (!rows.Byte(in, &count) || !rows.Byte(in, &value)) {
            rows.Store();
            return false;
        }
        if (count > 0) {
            for (int i = 0; i < count; ++i)
                rows.Put(static_cast<vx_uint8>(bits == 8 ? value : (i & 1) ? value & 0x0F : value >> 4));
            continue;
        }
        switch (value) {
        case 0:  // end of line
            rows.Store();
            ++rows.row;
            rows.column = 0;
            if (bits == 4 && rows.row >= pic.height) return true;
            break;
        case 1:  // end of bitmap: the row in progress is kept
            rows.Store();
            return true;
        case 2: {  // delta: right and up; what is passed over stays 0
            int dx, dy;
            if (!rows.Byte(in, &dx) || !rows.Byte(in, &dy)) {
                rows.Store();
                return false;
            }
            if (dy > 0) {
                rows.Store();
                rows.row += dy;
            }
            rows.column += dx;
            break;
        }
        default: {  // absolute: value pixels
            int b = 0;
            for (int i = 0; i < value; ++i) {
                if (bits == 8 || (i & 1) == 0) {
                    if (!rows.Byte(in, &b)) {
                        rows.Store();
                        return false;
                    }
                }
                rows.Put(static_cast<vx_uint8>(bits == 8 ? b : (i & 1) ? b & 0x0F : b >> 4));
            }
            int pad;
            if ((rows.data_bytes & 1) && !rows.Byte(in, &pad)) {
                rows.Store();
                return false;
            }
            break;
        }
        }
    }
}

}  // namespace

vx_pixelmap* VxFmtBMPLoad(const char* name, vx_uint32)
{
    vx_image_file in;
    if (!VxImageFileOpen(&in, name)) return nullptr;
    vx_pixelmap* result = nullptr;
    vx_pixelmap* palette = nullptr;
    do {
        vx_uint8 fh[14];
        if (!VxImageFileRead(&in, fh, sizeof fh)) {
            VxFailure("Unable to read header information from '%s'", in.name);
            break;
        }
        if (fh[0] != 'B' || fh[1] != 'M') {
            VxFailure("'%s' is not a valid BMP file", in.name);
            break;
        }
        const vx_uint32 data_offset = VxReadLe32(fh + 10);
        // The information header is read as long as it says it is, so a
        // short OS/2 file is not refused for want of 40 bytes.
        vx_uint8 ih[40] = {};
        if (!VxImageFileRead(&in, ih, 4)) {
            VxFailure("Unable to read bitmap info header from '%s'", in.name);
            break;
        }
        const vx_uint32 header_size = VxReadLe32(ih);
        if (header_size != 12 && header_size != 40) {
            VxFailure("'%s' is not a valid BMP file", in.name);
            break;
        }
        if (!VxImageFileRead(&in, ih + 4, header_size - 4)) {
            VxFailure("Unable to read bitmap info header from '%s'", in.name);
            break;
        }
        const bool os2 = header_size == 12;
        std::int64_t width, height;
        int bits;
        vx_uint32 compression = 0, colours_used = 0;
        if (os2) {
            width = VxReadLe16(ih + 4);
            height = VxReadLe16(ih + 6);
            bits = VxReadLe16(ih + 10);
        } else {
            width = static_cast<std::int32_t>(VxReadLe32(ih + 4));
            height = static_cast<std::int32_t>(VxReadLe32(ih + 8));
            bits = VxReadLe16(ih + 14);
            compression = VxReadLe32(ih + 16);
            colours_used = VxReadLe32(ih + 32);
        }
        const bool top_down = height < 0;
        if (top_down) height = -height;
        if (width <= 0 || width > kMaxSide || height <= 0 || height > kMaxSide) {
            VxFailure("BMP size %lld x %lld in '%s' not supported", static_cast<long long>(width),
                      static_cast<long long>(top_down ? -height : height), in.name);
            break;
        }
        vx_uint32 entries = colours_used;
        if (entries == 0) entries = bits == 1 ? 2 : bits == 4 ? 16 : bits == 8 ? 256 : 0;
        const int entry_size = os2 ? 3 : 4;

        bool read_pixels = true;
        vx_uint8 type = VX_PMT_INDEX_8;
        if (bits == 4 || bits == 8) {
            if (compression == 3) VxFailure("BMP compression type BITFIELDS not supported in '%s'", in.name);
            read_pixels = compression <= 2;
            palette = VxImageFilePalette(in.name);
            if (!palette) break;
            // Entries past 256 have no place in the palette; they are read
            // past.
            for (vx_uint32 i = 0; i < entries; ++i) {
                vx_uint8 e[4];
                if (!VxImageFileRead(&in, e, static_cast<std::size_t>(entry_size))) {
                    VxFailure("Unable to read palette from '%s'", in.name);
                    break;
                }
                if (i < 256) {
                    VxImageFilePaletteEntry(palette, static_cast<int>(i), e[0], e[1], e[2]);
                    if (!os2) VxImageFileRow(palette, static_cast<int>(i))[3] = e[3];
                }
                if (i >= 256 && data_offset != 0) break;  // the seek below passes the rest
            }
        } else if (bits == 24) {
            if (compression != 0) {
                VxFailure("24 bit compressed file '%s' not supported", in.name);
                break;
            }
            type = VX_PMT_RGB_888;
        } else {
            VxFailure("%d bit BMP '%s' not supported", bits, in.name);
            break;
        }
        if (data_offset != 0) VxImageFileSeek(&in, data_offset);

        vx_pixelmap* pm = VxImageFilePixelmap(type, static_cast<int>(width), static_cast<int>(height), in.name);
        if (!pm) break;
        pm->map = palette;
        palette = nullptr;
        result = pm;
        if (!read_pixels) break;
        const Picture pic{pm, static_cast<int>(width), static_cast<int>(height), top_down};
        if (compression == 0) {
            ReadRawRows(&in, pic, bits);
        } else if (!DecodeRuns(&in, pic, compression == 1 ? 8 : 4)) {
            VxFailure("Unable to read compressed image data from '%s'", in.name);
        }
    } while (false);
    if (palette) VxPixelmapFree(palette);
    VxImageFileClose(&in);
    return result;
}
