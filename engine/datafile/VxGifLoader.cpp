/*
 * Loads the first image of a GIF file as an 8-bit indexed pixelmap. VxFmtGIFLoad reads the 13-byte
 * screen header and any global colour table, passes over extension blocks up to the image
 * descriptor, and reads any local table. It then makes the pixelmap, hands it the palette, and
 * lets Decode fill it. Decode takes variable-width codes from CodeReader, expands them through a
 * prefix/suffix string table and feeds each pixel to RowSink, which stores whole rows in file or
 * interlaced order. When the image data is broken the failure is only reported, and the pixelmap
 * is still returned with the rows decoded so far.
 */
#include "engine/datafile/VxGifLoader.h"

#include <cstring>
#include <vector>

#include "engine/core/VxDiag.h"
#include "engine/datafile/VxImageFile.h"

namespace {

// 4096 entries is the most a 12-bit code can name, and codes never grow wider than 12 bits.
constexpr int kTableSize = 4096;

bool ReadColourTable(vx_image_file* in, vx_pixelmap* palette, int entries)
{
    for (int i = 0; i < entries; ++i) {
        vx_uint8 rgb[3];
        if (!VxImageFileRead(in, rgb, 3)) return false;
        // The file stores each entry as red, green, blue, and VxImageFilePaletteEntry takes blue
        // first, hence the reversed indices.
        VxImageFilePaletteEntry(palette, i, rgb[2], rgb[1], rgb[0]);
    }
    return true;
}

// Codes of the image data, least significant bit first, across the data
// sub-blocks.
class CodeReader {
public:
    explicit CodeReader(vx_image_file* in) : in_(in) {}
    // False at a terminating block, the end of the file or a short block.
    bool Next(int width, int* code)
    {
        // New bytes go above the bits already held; since width is at most 12, at most two bytes
        // are added and the accumulator stays under 20 bits.
        while (bits_ < width) {
            if (left_ == 0) {
                const int size = VxImageFileByte(in_);
                // A size of 0 is the terminating block and -1 is the end of the file; both stop
                // the codes.
                if (size <= 0) return false;
                left_ = size;
            }
            const int b = VxImageFileByte(in_);
            if (b < 0) return false;
            --left_;
            accumulator_ |= static_cast<vx_uint32>(b) << bits_;
            bits_ += 8;
        }
        *code = static_cast<int>(accumulator_ & ((1u << width) - 1));
        accumulator_ >>= width;
        bits_ -= width;
        return true;
    }

private:
    vx_image_file* in_;
    vx_uint32 accumulator_ = 0;
    int bits_ = 0;
    int left_ = 0;
};

// Where decoded pixels go: rows in file order, or in the four passes of
// an interlaced image.
class RowSink {
public:
    // The buffer holds one row; a zero width still gets one byte so the vector is never empty.
    RowSink(vx_pixelmap* pm, bool interlaced) : pm_(pm), interlaced_(interlaced), buffer_(pm->width ? pm->width : 1u) {}
    void Put(vx_uint8 v)
    {
        // Pixels after the last row are dropped, so surplus codes never write past the pixelmap.
        if (pm_->width == 0 || done_) return;
        buffer_[fill_++] = v;
        if (fill_ < pm_->width) return;
        fill_ = 0;
        std::memcpy(VxImageFileRow(pm_, row_), buffer_.data(), pm_->width);
        if (!interlaced_) {
            if (++row_ >= pm_->height) done_ = true;
            return;
        }
        // Passes start at rows 0, 4, 2, 1 and step 8, 8, 4, 2. Example, height 5: rows 0, then 4,
        // then 2, then 1 and 3, then done. The loop also skips passes whose first row is past a
        // short image.
        static const int kStep[4] = {8, 8, 4, 2};
        static const int kFirst[4] = {0, 4, 2, 1};
        row_ += kStep[pass_];
        while (row_ >= pm_->height) {
            if (++pass_ == 4) {
                done_ = true;
                return;
            }
            row_ = kFirst[pass_];
        }
    }

private:
    vx_pixelmap* pm_;
    bool interlaced_;
    std::vector<vx_uint8> buffer_;
    std::size_t fill_ = 0;
    int row_ = 0;
    int pass_ = 0;
    bool done_ = false;
};

// Decodes the image data; false when it is broken or ends early.
bool Decode(vx_image_file* in, vx_pixelmap* pm, bool interlaced, int min_size)
{
    // A zero-height image returns success without reading any codes.
    if (pm->height == 0) return true;
    std::vector<vx_uint16> prefix(kTableSize);
    std::vector<vx_uint8> suffix(kTableSize);
    std::vector<vx_uint8> stack(kTableSize + 1);
    CodeReader codes(in);
    RowSink sink(pm, interlaced);
    // Clear and end come right after the literal pixel values. Example: min_size 8 gives clear
    // 256, end 257, first new entry 258 and 9-bit codes.
    const int clear = 1 << min_size;
    const int end = clear + 1;
    int next = clear + 2;
    int width = min_size + 1;
    int limit = 1 << width;
    int previous = -1;
    for (;;) {
        int code;
        if (!codes.Next(width, &code)) return false;
        if (code == end) return true;
        // A code above next names an entry that does not exist yet.
        if (code > next) return false;
        if (code == clear) {
            next = clear + 2;
            width = min_size + 1;
            limit = 1 << width;
            previous = -1;
            continue;
        }
        // A code one past the table is the previous string followed by
        // its own first character.
        const bool one_past = code == next;
        if (one_past && previous < 0) return false;
        // Expanded backwards onto the stack, the last character first.
        std::size_t depth = 0;
        int c = one_past ? previous : code;
        // Codes below clear are literal pixels; the depth check bounds the walk to the stack's
        // size.
        while (c >= clear) {
            if (depth + 1 >= stack.size()) return false;
            stack[depth++] = suffix[static_cast<std::size_t>(c)];
            c = prefix[static_cast<std::size_t>(c)];
        }
        const vx_uint8 first = static_cast<vx_uint8>(c);
        stack[depth++] = first;
        while (depth > 0)
            sink.Put(stack[--depth]);
        // The one-past string is the previous string plus that string's first character, which is
        // also the first of the new one.
        if (one_past) sink.Put(first);
        // No entry is added right after a clear. Once all 4096 entries are in use, the table stays
        // as it is until the next clear.
        if (next < kTableSize && previous >= 0) {
            prefix[static_cast<std::size_t>(next)] = static_cast<vx_uint16>(previous);
            suffix[static_cast<std::size_t>(next)] = first;
            ++next;
            // Example: min_size 2 starts at width 3, limit 8; when next reaches 8, codes become 4
            // bits wide.
            if (next >= limit && width < 12) {
                ++width;
                limit = 1 << width;
            }
        }
        previous = code;
    }
}

}  // namespace

// The do/while(false) lets every failure break to one exit that frees an unowned palette and
// closes the file.
vx_pixelmap* VxFmtGIFLoad(const char* name, vx_uint32)
{
    vx_image_file in;
    if (!VxImageFileOpen(&in, name)) return nullptr;
    vx_pixelmap* palette = nullptr;
    vx_pixelmap* pm = nullptr;
    do {
        vx_uint8 h[13];
        if (!VxImageFileRead(&in, h, sizeof h)) {
            VxFailure("Unable to read header information from '%s'", in.name);
            break;
        }
        if (std::memcmp(h, "GIF", 3) != 0) {
            VxFailure("'%s' is not a valid GIF file", in.name);
            break;
        }
        int global_entries = 0;
        // Bit 7 of the packed byte flags a global table, whose low three bits n give 2^(n+1)
        // entries, e.g. 7 gives 256.
        if (h[10] & 0x80) {
            global_entries = 2 << (h[10] & 7);
            palette = VxImageFilePalette(in.name);
            if (!palette) break;
            // A short read is reported, but the partly filled palette is kept.
            if (!ReadColourTable(&in, palette, global_entries))
                VxFailure("Unable to read global palette data from '%s'", in.name);
        }
        // Extension blocks (graphic control, comments, application data)
        // are passed over to the first image.
        int introducer = VxImageFileByte(&in);
        // 0x21 starts an extension: a label byte, then sub-blocks each led by a size byte, ending
        // with a zero size.
        while (introducer == 0x21) {
            if (VxImageFileByte(&in) < 0) break;
            int size;
            while ((size = VxImageFileByte(&in)) > 0)
                VxImageFileSkip(&in, static_cast<std::uint64_t>(size));
            if (size < 0) break;
            introducer = VxImageFileByte(&in);
        }
        // Anything but the image separator 0x2C, such as the trailer or the end of the file, ends
        // with no pixelmap.
        if (introducer != 0x2C) break;
        vx_uint8 d[9];
        if (!VxImageFileRead(&in, d, sizeof d)) {
            VxFailure("Unable to read image data from '%s'", in.name);
            break;
        }
        // The descriptor holds left, top, width and height as little-endian 16-bit fields, then a
        // packed byte with the local-table and interlace bits.
        if (d[8] & 0x80) {
            const int local_entries = 2 << (d[8] & 7);
            // The global palette is reused when the local table fits in it; entries past
            // local_entries then keep their global colours.
            if (!palette || local_entries > global_entries) {
                if (palette) VxPixelmapFree(palette);
                palette = VxImageFilePalette(in.name);
                if (!palette) break;
            }
            if (!ReadColourTable(&in, palette, local_entries))
                VxFailure("Unable to read local palette data from '%s'", in.name);
        }
        const int min_size = VxImageFileByte(&in);
        if (min_size < 0) {
            VxFailure("Unable to read image data from '%s'", in.name);
            break;
        }
        pm = VxImageFilePixelmap(VX_PMT_INDEX_8, VxReadLe16(d + 4), VxReadLe16(d + 6), in.name);
        if (!pm) break;
        // The pixelmap takes the palette; clearing the pointer keeps the exit from freeing it.
        pm->map = palette;
        palette = nullptr;
        // A code size outside 2..8 is reported without decoding, and the zeroed pixelmap is still
        // returned.
        if (min_size < 2 || min_size > 8 || !Decode(&in, pm, (d[8] & 0x40) != 0, min_size))
            VxFailure("Unable to read image data from '%s'", in.name);
    } while (false);
    if (palette) VxPixelmapFree(palette);
    VxImageFileClose(&in);
    return pm;
}
