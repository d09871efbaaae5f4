/*
 * Tests the GIF loader against fixture files and against files built byte by byte here. Gif
 * assembles a GIF89a file from its fields, Codes and Literals produce LZW image data, and Table
 * and SizeBits produce colour tables. Each parameterised case writes its bytes to a file, loads it
 * with VxFmtGIFLoad, and compares pixel indices, palette entries or the first recorded failure
 * message. The refused cases with broken image data still expect a pixelmap back along with the
 * failure.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "engine/datafile/VxGifLoader.h"
#include "engine/tests/VxTestSupport.h"

namespace {

class GifLoader : public VxImageFiles {};

using Data = std::vector<vx_uint8>;

class GifFixture : public GifLoader, public ::testing::WithParamInterface<const char*> {};

TEST_P(GifFixture, ReadsThePicture)
{
    vx_pixelmap* pm = VxFmtGIFLoad(Fixture(GetParam()).c_str(), 0);
    ASSERT_NE(pm, nullptr);
    // The streamed message is only evaluated when the expectation fails, that is when failures is
    // non-empty, so indexing element 0 does not run on an empty list.
    EXPECT_TRUE(rec.failures.empty()) << rec.failures[0];
    EXPECT_EQ(pm->type, VX_PMT_INDEX_8);
    EXPECT_EQ(std::string(pm->identifier), Fixture(GetParam()));
    ASSERT_NE(pm->map, nullptr);
    EXPECT_EQ(std::string(pm->map->identifier), Fixture(GetParam()));
    // The interlaced file holds each row of the picture four times.
    const int repeat = pm->height / 3;
    ASSERT_EQ(pm->height, 3 * repeat);
    std::vector<vx_uint32> want;
    for (int y = 0; y < pm->height; ++y) {
        const std::vector<vx_uint32> picture = FixturePicture();
        // Output row y takes picture row y / repeat, five pixels wide; with repeat 4, rows 4 to 7
        // all take picture elements 5 to 9.
        want.insert(want.end(), picture.begin() + y / repeat * 5, picture.begin() + y / repeat * 5 + 5);
    }
    EXPECT_EQ(Colours(pm), want);
}

INSTANTIATE_TEST_SUITE_P(Files, GifFixture, ::testing::Values("plain87.gif", "control89.gif", "interlaced.gif"),
                         [](const auto& info) { return CaseName(info.param); });

// Image data: the codes packed least significant bit first, with the code
// width growing as a decoder's table does, cut into sub-blocks and closed
// by a block of size 0.
Data Codes(int m, const std::vector<int>& codes)
{
    // Codes are written at the current width and the width updated afterwards, so a change applies
    // from the following code. Example: Codes(2, {4, 1, 6, 5}) packs 4 and 1 into bits 0 to 5,
    // emits 0x8C once 6 fills nine bits, and the leftover bits plus 5 give 0x0B, so the result is
    // {2, 2, 0x8C, 0x0B, 0}.
    const int clear = 1 << m;
    int next = clear + 2, width = m + 1;
    bool previous = false;
    Data bytes;
    unsigned long accumulator = 0;
    int bits = 0;
    for (int code : codes) {
        accumulator |= static_cast<unsigned long>(code) << bits;
        bits += width;
        while (bits >= 8) {
            bytes.push_back(static_cast<vx_uint8>(accumulator));
            accumulator >>= 8;
            bits -= 8;
        }
        // A clear code restarts the table at clear + 2 with width m + 1, and the code after it
        // adds no entry.
        if (code == clear) {
            next = clear + 2, width = m + 1, previous = false;
        } else if (code != clear + 1) {
            // Each code after the first following a clear adds a table entry; the width grows when
            // the next free code reaches 1 << width, and the table stops at 4096 entries with
            // width held at 12.
            if (previous && next < 4096 && ++next >= (1 << width) && width < 12) ++width;
            previous = true;
        }
    }
    // Flush the remaining partial byte; its unused high bits are zero.
    if (bits > 0) bytes.push_back(static_cast<vx_uint8>(accumulator));
    Data out{static_cast<vx_uint8>(m)};
    // Sub-blocks carry at most 255 bytes each, each preceded by its length, after the leading
    // minimum code size byte m.
    for (std::size_t at = 0; at < bytes.size(); at += 255) {
        const std::size_t n = std::min<std::size_t>(255, bytes.size() - at);
        out.push_back(static_cast<vx_uint8>(n));
        out.insert(out.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
                   bytes.begin() + static_cast<std::ptrdiff_t>(at + n));
    }
    out.push_back(0);
    return out;
}

// Each pixel as a literal code, between a clear and an end code.
Data Literals(int m, const std::vector<int>& pixels)
{
    // The clear code is 1 << m and the end code is one more; for m = 2 that is 4 and 5.
    std::vector<int> codes{1 << m};
    codes.insert(codes.end(), pixels.begin(), pixels.end());
    codes.push_back((1 << m) + 1);
    return Codes(m, codes);
}

// n colour table entries, entry i being red i and blue b.
Data Table(int n, vx_uint8 b)
{
    Data d;
    for (int i = 0; i < n; ++i)
        d.insert(d.end(), {static_cast<vx_uint8>(i), 0, b});
    return d;
}

// A table's size bits: 2 << bits entries.
vx_uint8 SizeBits(std::size_t table_bytes)
{
    vx_uint8 bits = 0;
    // Smallest size field whose table, 2 << bits entries of 3 bytes, holds table_bytes; 12 bytes
    // (4 entries) gives 1, 768 bytes (256 entries) gives 7.
    while ((2u << bits) * 3 < table_bytes)
        ++bits;
    return bits;
}

struct Gif {
    int width = 1, height = 1;
    Data global, extensions, local;
    bool interlaced = false;
    Data data = Literals(2, {0});
    Data Bytes() const
    {
        Data b;
        PutText(b, "GIF89a");
        Put16(b, static_cast<unsigned>(width));
        Put16(b, static_cast<unsigned>(height));
        // Logical screen packed byte: the global table flag 0x80 with the size bits, then
        // background index and aspect ratio both 0, making a 13-byte header.
        b.push_back(global.empty() ? 0 : static_cast<vx_uint8>(0x80 | SizeBits(global.size())));
        b.insert(b.end(), {0, 0});
        b.insert(b.end(), global.begin(), global.end());
        b.insert(b.end(), extensions.begin(), extensions.end());
        b.push_back(',');
        // Image left and top, both 0, as two 16-bit fields in one 32-bit write.
        Put32(b, 0);
        Put16(b, static_cast<unsigned>(width));
        Put16(b, static_cast<unsigned>(height));
        // Image packed byte: the local table flag 0x80 with its size bits, and 0x40 when the rows
        // are interlaced.
        b.push_back(
            static_cast<vx_uint8>((local.empty() ? 0 : 0x80 | SizeBits(local.size())) | (interlaced ? 0x40 : 0)));
        b.insert(b.end(), local.begin(), local.end());
        b.insert(b.end(), data.begin(), data.end());
        b.push_back(';');
        return b;
    }
};

// Builds a default Gif, a 1x1 picture of index 0 with no tables, then lets change adjust it, so
// each case states only what differs.
Gif With(void (*change)(Gif&))
{
    Gif g;
    change(g);
    return g;
}

std::vector<int> Count(int n, int modulo)
{
    std::vector<int> v;
    for (int i = 0; i < n; ++i)
        v.push_back(i % modulo);
    return v;
}

struct HandCase {
    const char* name;
    Gif gif;
    std::vector<int> indices;  // every pixel, top row first
};

class GifHand : public GifLoader, public ::testing::WithParamInterface<HandCase> {};

TEST_P(GifHand, StoresTheIndices)
{
    vx_pixelmap* pm = VxFmtGIFLoad(Write("hand.gif", GetParam().gif.Bytes()).c_str(), 0);
    ASSERT_NE(pm, nullptr);
    EXPECT_TRUE(rec.failures.empty()) << rec.failures[0];
    EXPECT_EQ(Indices(pm), GetParam().indices);
}

const HandCase kHandCases[] = {
    {"repeat_of_the_code_being_made",
     With([](Gif& g) {
         // Code 6 is the entry still being made when it is read, so it stands for the previous
         // string plus that string's first pixel: 1 then 1, giving three pixels.
         g.width = 3, g.data = Codes(2, {4, 1, 6, 5});
     }),
     {1, 1, 1}},
    {"strings_from_the_table",
     With([](Gif& g) {
         // After 1 and 2, code 6 is "1 2"; reading 6 then adds 7 as "2 1", and reading 7 gives 2,
         // 1.
         g.width = 6, g.data = Codes(2, {4, 1, 2, 6, 7, 5});
     }),
     {1, 2, 1, 2, 2, 1}},
    {"nine_bit_codes_with_high_bits", With([](Gif& g) { g.width = 400, g.data = Literals(8, Count(400, 256)); }),
     Count(400, 256)},
    {"codes_grow_to_12_bits_and_stay", With([](Gif& g) {
         std::vector<int> codes{4};
         const std::vector<int> p = Count(5000, 4);
         codes.insert(codes.end(), p.begin(), p.end());
         codes.insert(codes.end(), {4, 3, 2, 5});
         // The 5000 literals push the table to 4096 entries and 12-bit codes; the clear code after
         // them, written at 12 bits, must bring the width back to 3 for the final 3 and 2.
         g.width = 5002, g.data = Codes(2, codes);
     }),
     [] {
         auto v = Count(5000, 4);
         v.insert(v.end(), {3, 2});
         return v;
     }()},
    {"interlaced_passes",
     With([](Gif& g) { g.height = 10, g.interlaced = true, g.data = Literals(4, Count(10, 16)); }),
     {0, 5, 3, 6, 2, 7, 4, 8, 1, 9}},
    {"extensions_before_the_image",
     With([](Gif& g) {
         // Three extension blocks, each an introducer and label followed by length-prefixed
         // sub-blocks and a zero-length terminator; the second label's data spans two sub-blocks.
         // All must be passed over to reach the image.
         g.extensions = {0x21, 0xF9, 4,   0,   0,   0,   0,   0,   0x21, 0xFE, 2,   'h', 'i', 3, 'y', 'o', 'u', 0, 0x21,
                         0xFF, 11,   'N', 'E', 'T', 'S', 'C', 'A', 'P',  'E',  '2', '.', '0', 3, 1,   0,   0,   0};
         g.data = Literals(2, {3});
     }),
     {3}},
    {"data_past_the_image_dropped",
     With([](Gif& g) {
         // A 2x1 image given four pixels: only the first two are stored.
         g.width = 2, g.data = Literals(2, {1, 2, 3, 3});
     }),
     {1, 2}},
};

INSTANTIATE_TEST_SUITE_P(Files, GifHand, ::testing::ValuesIn(kHandCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct PaletteCase {
    const char* name;
    int global, local;
    std::vector<std::pair<int, vx_uint32>> entries;  // index, colour
};

class GifPalette : public GifLoader, public ::testing::WithParamInterface<PaletteCase> {};

// Global entries are red i with blue 1, local ones red i with blue 2.
TEST_P(GifPalette, LocalTableOverGlobal)
{
    const PaletteCase& c = GetParam();
    Gif g;
    // Tables are left empty when a count is 0, so the file then carries no table of that kind.
    if (c.global) g.global = Table(c.global, 1);
    if (c.local) g.local = Table(c.local, 2);
    vx_pixelmap* pm = VxFmtGIFLoad(Write("palette.gif", g.Bytes()).c_str(), 0);
    ASSERT_NE(pm, nullptr);
    EXPECT_TRUE(rec.failures.empty()) << rec.failures[0];
    ASSERT_NE(pm->map, nullptr);
    for (const auto& [index, colour] : c.entries)
        EXPECT_EQ(Entry(pm->map, index), colour) << "entry " << index;
}

const PaletteCase kPaletteCases[] = {
    {"local_16_over_global_256", 256, 16, {{0, 0x000002}, {15, 0x0F0002}, {16, 0x100001}, {255, 0xFF0001}}},
    {"local_without_global", 0, 4, {{0, 0x000002}, {3, 0x030002}, {4, 0}}},
    {"local_larger_than_global", 4, 8, {{0, 0x000002}, {7, 0x070002}, {8, 0}}},
    {"global_only", 4, 0, {{0, 0x000001}, {3, 0x030001}, {4, 0}}},
};

INSTANTIATE_TEST_SUITE_P(Files, GifPalette, ::testing::ValuesIn(kPaletteCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GifLoader, FileWithoutAnImageGivesNothingQuietly)
{
    Data b = Gif{}.Bytes();
    // Keeps only the 13-byte header and screen descriptor, then ends the file with the trailer, so
    // the loader finds no image descriptor.
    b.resize(13);
    b.push_back(';');
    EXPECT_EQ(VxFmtGIFLoad(Write("empty.gif", b).c_str(), 0), nullptr);
    EXPECT_TRUE(rec.failures.empty());
}

struct RefusedCase {
    const char* name;
    Data bytes;  // empty: no file at all
    bool pixelmap;
    const char* message;  // with %s for the file name
};

class GifRefused : public GifLoader, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(GifRefused, ReportsTheProblem)
{
    const RefusedCase& c = GetParam();
    // An empty byte list stands for a path that has no file at all.
    const std::string path = c.bytes.empty() ? dir + "/missing.gif" : Write("bad.gif", c.bytes);
    vx_pixelmap* pm = VxFmtGIFLoad(path.c_str(), 0);
    EXPECT_EQ(pm != nullptr, c.pixelmap);
    char want[256];
    // The expected message has the file path put in place of %s.
    std::snprintf(want, sizeof want, c.message, path.c_str());
    ASSERT_FALSE(rec.failures.empty());
    EXPECT_EQ(rec.failures[0], std::string("Failure: ") + want);
}

Data Cut(Data b, std::size_t size)
{
    b.resize(size);
    return b;
}

// The cut lengths land inside the part named: 20 bytes stops 7 bytes into a 12-byte global table,
// 17 bytes stops inside the descriptor that starts after the 13-byte header and ',', and 30 bytes
// stops 7 bytes into the local table after the 10-byte descriptor.
const RefusedCase kRefused[] = {
    {"missing", {}, false, "Could not open '%s' for reading"},
    {"short_header", {'G', 'I', 'F'}, false, "Unable to read header information from '%s'"},
    {"not_gif", Data(20, 'X'), false, "'%s' is not a valid GIF file"},
    {"short_global_table", Cut(With([](Gif& g) { g.global = Table(4, 0); }).Bytes(), 20), false,
     "Unable to read global palette data from '%s'"},
    {"short_descriptor", Cut(Gif{}.Bytes(), 17), false, "Unable to read image data from '%s'"},
    {"short_local_table", Cut(With([](Gif& g) { g.local = Table(4, 0); }).Bytes(), 30), false,
     "Unable to read local palette data from '%s'"},
    {"code_size_1", With([](Gif& g) {
                        // A minimum code size of 1 and one data byte, which the loader refuses.
                        g.data = {1, 1, 0x0D, 0};
                    }).Bytes(),
     true, "Unable to read image data from '%s'"},
    {"code_size_9", With([](Gif& g) {
                        g.data = {9, 0};
                    }).Bytes(),
     true, "Unable to read image data from '%s'"},
    {"code_past_the_table", With([](Gif& g) {
                                // Right after a clear the next free code is 6, so 7 lies beyond
                                // the table.
                                g.data = Codes(2, {4, 7, 5});
                            }).Bytes(),
     true, "Unable to read image data from '%s'"},
    {"repeat_without_a_previous_code", With([](Gif& g) {
                                           // Code 6 is the entry being made, but right after a
                                           // clear there is no previous string to build it from.
                                           g.data = Codes(2, {4, 6, 5});
                                       }).Bytes(),
     true, "Unable to read image data from '%s'"},
    {"data_ends_before_the_end_code", With([](Gif& g) {
                                          // The single byte 0x0C holds a clear code and pixel 1,
                                          // then the data ends without an end code.
                                          g.data = {2, 1, 0x0C, 0};
                                      }).Bytes(),
     true, "Unable to read image data from '%s'"},
};

INSTANTIATE_TEST_SUITE_P(Files, GifRefused, ::testing::ValuesIn(kRefused),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
