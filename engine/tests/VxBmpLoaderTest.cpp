/*
 * Exercises VxFmtBMPLoad through three parameterised suites and a few single tests, all on the
 * image-file fixture, which writes scratch files and collects reported failures in rec.
 * ImageMagick fixture files check whole pictures and pixelmap types. Bmp files built byte by byte
 * check row order, padding, palettes, data offsets and RLE decoding as palette indices. Broken or
 * unsupported files check the first failure text and whether a pixelmap still comes back. The
 * budget test resets the shared level budget before and after its checks.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/VxLevelBudget.h"
#include "engine/datafile/VxBmpLoader.h"
#include "engine/tests/VxTestSupport.h"

namespace {

class BmpLoader : public VxImageFiles {};

constexpr vx_uint32 kRed = 0xFF0000, kBlue = 0x0000FF;

// Files written by ImageMagick: the fixture picture, or the 21 x 2 red to
// blue shades.
struct FixtureCase {
    const char* file;
    vx_uint8 type;
};

class BmpFixture : public BmpLoader, public ::testing::WithParamInterface<FixtureCase> {};

TEST_P(BmpFixture, ReadsThePicture)
{
    vx_pixelmap* pm = VxFmtBMPLoad(Fixture(GetParam().file).c_str(), 0);
    ASSERT_NE(pm, nullptr);
    // The streamed message is evaluated only when the check fails, which is when failures has an
    // element 0.
    EXPECT_TRUE(rec.failures.empty()) << rec.failures[0];
    EXPECT_EQ(pm->type, GetParam().type);
    EXPECT_EQ(std::string(pm->identifier), Fixture(GetParam().file));
    EXPECT_EQ(pm->map != nullptr, pm->type == VX_PMT_INDEX_8);
    // Width 21 picks out the shade files; any other width is compared against the shared fixture
    // picture.
    if (pm->width == 21) {
        ASSERT_EQ(pm->height, 2);
        for (int y = 0; y < 2; ++y) {
            EXPECT_EQ(Colour(pm, 0, y), kRed);
            // A 20-step linear ramp: column 1 has red 255 x 19/20 = 242.25, giving 242 (0xF2), and
            // blue 255/20 = 12.75, rounded to 13 (0x0D); column 10 is the 127.5 midpoint, rounded
            // to 128 (0x80).
            EXPECT_EQ(Colour(pm, 1, y), 0xF2000Du);
            EXPECT_EQ(Colour(pm, 10, y), 0x800080u);
            EXPECT_EQ(Colour(pm, 20, y), kBlue);
        }
    } else {
        EXPECT_EQ(Colours(pm), FixturePicture());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, BmpFixture,
    ::testing::Values(FixtureCase{"pal4.bmp", VX_PMT_INDEX_8}, FixtureCase{"pal8.bmp", VX_PMT_INDEX_8},
                      FixtureCase{"pal8rle.bmp", VX_PMT_INDEX_8}, FixtureCase{"tc24.bmp", VX_PMT_RGB_888},
                      FixtureCase{"os2pal4.bmp", VX_PMT_INDEX_8}, FixtureCase{"os2pal8.bmp", VX_PMT_INDEX_8},
                      FixtureCase{"os2tc24.bmp", VX_PMT_RGB_888}),
    [](const auto& info) { return CaseName(info.param.file); });

// A hand-made file with the 40-byte header. The data offset is computed
// unless given.
struct Bmp {
    int width = 2, height = 1, bits = 8, compression = 0;
    unsigned colours_used = 1, data_offset = ~0u;
    std::vector<vx_uint8> palette = {0, 0, 0, 0}, data;
    std::vector<vx_uint8> Bytes() const
    {
        std::vector<vx_uint8> b;
        PutText(b, "BM");
        Put32(b, 0);
        Put32(b, 0);
        // Default data offset is the 14-byte file header plus the 40-byte info header plus the
        // palette, so 58 with the one default entry.
        Put32(b, data_offset != ~0u ? data_offset : static_cast<unsigned>(54 + palette.size()));
        Put32(b, 40);
        Put32(b, static_cast<unsigned>(width));
        Put32(b, static_cast<unsigned>(height));
        Put16(b, 1);
        Put16(b, static_cast<unsigned>(bits));
        Put32(b, static_cast<unsigned>(compression));
        Put32(b, 0);
        Put32(b, 0);
        Put32(b, 0);
        Put32(b, colours_used);
        Put32(b, 0);
        b.insert(b.end(), palette.begin(), palette.end());
        b.insert(b.end(), data.begin(), data.end());
        return b;
    }
};

// Builds a default Bmp and lets a captureless lambda change only the fields a case needs, so each
// table entry stays one expression.
Bmp With(void (*change)(Bmp&))
{
    Bmp b;
    change(b);
    return b;
}

// n palette entries (4 bytes each), entry i being blue i.
std::vector<vx_uint8> Blues(int n)
{
    std::vector<vx_uint8> p;
    for (int i = 0; i < n; ++i)
        p.insert(p.end(), {static_cast<vx_uint8>(i), 0, 0, 0});
    return p;
}

struct HandCase {
    const char* name;
    Bmp bmp;
    std::vector<int> indices;  // every pixel, top row first
};

class BmpHand : public BmpLoader, public ::testing::WithParamInterface<HandCase> {};

TEST_P(BmpHand, StoresTheIndices)
{
    const HandCase& c = GetParam();
    vx_pixelmap* pm = VxFmtBMPLoad(Write("hand.bmp", c.bmp.Bytes()).c_str(), 0);
    ASSERT_NE(pm, nullptr);
    EXPECT_TRUE(rec.failures.empty()) << rec.failures[0];
    EXPECT_EQ(Indices(pm), c.indices);
}

// Indices are listed top row first while rows are stored bottom up, so in the raw cases the second
// stored row, 6 to 10, comes first; raw rows pad to 4 bytes, 8 for five 8-bit pixels and 4 for
// five nibbles. In RLE8 a count repeats the next byte, clipped at the row end, and once a row is
// full the next code starts the row above; 0 0 ends a line, 0 1 ends the picture, 0 2 dx dy moves
// the pen and 0 n copies n bytes padded to an even length; untouched pixels stay 0 and rows past
// the top are dropped.
const HandCase kHandCases[] = {
    {"raw_8_bit_width_5_skips_3",
     With([](Bmp& b) { b.width = 5, b.height = 2, b.data = {1, 2, 3, 4, 5, 0, 0, 0, 6, 7, 8, 9, 10, 0, 0, 0}; }),
     {6, 7, 8, 9, 10, 1, 2, 3, 4, 5}},
    {"raw_4_bit_width_5_skips_1",
     With([](Bmp& b) { b.bits = 4, b.width = 5, b.height = 2, b.data = {0x12, 0x34, 0x50, 0, 0x67, 0x89, 0xA0, 0}; }),
     {6, 7, 8, 9, 10, 1, 2, 3, 4, 5}},
    {"negative_height_is_top_down",
     With([](Bmp& b) { b.height = -2, b.data = {1, 2, 0, 0, 3, 4, 0, 0}; }),
     {1, 2, 3, 4}},
    {"palette_past_256_skipped_without_offset",
     With([](Bmp& b) {
         // With a data offset of 0 the loader must itself read past all 300 entries, skipping
         // those past 256, for the pixels 7 and 9 to follow.
         b.colours_used = 300, b.palette = Blues(300), b.data_offset = 0, b.data = {7, 9, 0, 0};
     }),
     {7, 9}},
    {"seeks_to_the_data_offset",
     With([](Bmp& b) {
         // The two-entry palette ends at byte 62, so offset 67 jumps five 0xEE filler bytes to the
         // row 5, 6.
         b.palette = Blues(2), b.data_offset = 54 + 8 + 5, b.data = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 5, 6, 0, 0};
     }),
     {5, 6}},
    {"data_offset_inside_the_palette",
     With([](Bmp& b) { b.colours_used = 2, b.palette = {3, 4, 0, 0, 0, 0, 0, 0}, b.data_offset = 54; }),
     {3, 4}},
    {"rle8_run_and_padded_absolute",
     With([](Bmp& b) { b.width = 5, b.compression = 1, b.data = {2, 7, 0, 3, 1, 2, 3, 0, 0, 1}; }),
     {7, 7, 1, 2, 3}},
    {"rle8_long_run_stays_in_its_row",
     With([](Bmp& b) { b.width = 4, b.height = 2, b.compression = 1, b.data = {200, 7, 0, 0, 1, 9, 0, 1}; }),
     {9, 0, 0, 0, 7, 7, 7, 7}},
    {"rle8_row_without_end_of_line_kept",
     With([](Bmp& b) { b.height = 2, b.compression = 1, b.data = {2, 1, 0, 0, 2, 2, 0, 1}; }),
     {2, 2, 1, 1}},
    {"rle8_row_before_a_delta_kept",
     With([](Bmp& b) { b.width = 3, b.height = 2, b.compression = 1, b.data = {2, 1, 0, 2, 0, 1, 1, 4, 0, 1}; }),
     {0, 0, 4, 1, 1, 0}},
    {"rle8_delta_passes_rows_and_columns",
     With([](Bmp& b) { b.width = 3, b.height = 3, b.compression = 1, b.data = {3, 1, 0, 0, 0, 2, 1, 1, 1, 4, 0, 1}; }),
     {0, 4, 0, 0, 0, 0, 1, 1, 1}},
    {"rle8_short_row_leaves_the_rest_0",
     With([](Bmp& b) { b.width = 3, b.height = 2, b.compression = 1, b.data = {3, 1, 0, 0, 1, 2, 0, 0, 0, 1}; }),
     {2, 0, 0, 1, 1, 1}},
    {"rle8_rows_past_the_top_dropped",
     With([](Bmp& b) { b.compression = 1, b.data = {2, 1, 0, 0, 2, 2, 0, 0, 2, 3, 0, 1}; }),
     {1, 1}},
    {"rle4_three_rows",
     With([](Bmp& b) {
         // Compression 2 is RLE4: a run alternates its byte's two nibbles, so 3 of 0x12 gives 1 2
         // 1, and 0 3 copies three nibbles from 0x34 0x50.
         b.bits = 4, b.width = 3, b.height = 3, b.compression = 2,
         b.data = {3, 0x12, 0, 0, 0, 3, 0x34, 0x50, 0, 0, 3, 0x66, 0, 0};
     }),
     {6, 6, 6, 3, 4, 5, 1, 2, 1}},
};

INSTANTIATE_TEST_SUITE_P(Files, BmpHand, ::testing::ValuesIn(kHandCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BmpLoader, PaletteKeepsAllFourBytesOfTheWindowsForm)
{
    Bmp b;
    b.palette = {1, 2, 3, 4}, b.data = {0, 0, 0, 0};
    vx_pixelmap* pm = VxFmtBMPLoad(Write("pal.bmp", b.Bytes()).c_str(), 0);
    ASSERT_NE(pm, nullptr);
    // With the 40-byte header, palette entries are 4 bytes, and the map keeps the fourth, reserved
    // byte as read.
    EXPECT_EQ(std::vector<vx_uint8>(At(pm->map, 0, 0), At(pm->map, 0, 0) + 4), (std::vector<vx_uint8>{1, 2, 3, 4}));
    // Entries past colours_used stay 0; the budget test shows the map is 1 x 256 entries of 4
    // bytes.
    EXPECT_EQ(Entry(pm->map, 1), 0u);
}

// A picture the level's memory budget has no room left for is not made:
// one warning names the file and the first picture it would make (here the
// palette), by its size.
TEST_F(BmpLoader, APictureThatWouldPassTheLevelsMemoryBudgetIsNotMade)
{
    Bmp b;
    b.palette = {1, 2, 3, 4}, b.data = {0, 0, 0, 0};
    const std::string path = Write("budget.bmp", b.Bytes());
    // Starts a fresh budget, then takes all of it so nothing is left for this file.
    VxLevelBudgetNewLevel();
    ASSERT_TRUE(VxLevelBudgetTake(VX_LEVEL_BUDGET_BYTES, "other.bmp", "the rest"));
    EXPECT_EQ(VxFmtBMPLoad(path.c_str(), 0), nullptr);
    EXPECT_EQ(DiagRecorder::warnings,
              std::vector<std::string>{"Warning: " + path +
                                       ": a 1 x 256 picture (1 KB) would pass the level's memory budget; left out"});
    // With room, the picture and its palette are each charged until freed.
    VxLevelBudgetNewLevel();
    vx_pixelmap* pm = VxFmtBMPLoad(path.c_str(), 0);
    ASSERT_NE(pm, nullptr);
    // 2 bytes for the 2 x 1 8-bit pixels plus 1024 for the 256-entry palette.
    EXPECT_EQ(VxLevelBudgetCharged(), 2u + 1024u);
    vx_pixelmap* palette = pm->map;
    // Freeing the picture releases only its own 2 bytes; the palette stays charged until it is
    // freed itself.
    VxPixelmapFree(pm);
    EXPECT_EQ(VxLevelBudgetCharged(), 1024u);
    VxPixelmapFree(palette);
    EXPECT_EQ(VxLevelBudgetCharged(), 0u);
    VxLevelBudgetNewLevel();
}

TEST_F(BmpLoader, BitfieldsKeepsThePaletteAndReadsNoPixels)
{
    Bmp b;
    b.compression = 3, b.palette = {1, 2, 3, 0}, b.data = {5, 5, 0, 0};
    vx_pixelmap* pm = VxFmtBMPLoad(Write("bitfields.bmp", b.Bytes()).c_str(), 0);
    ASSERT_NE(pm, nullptr);
    // Compression 3 is BITFIELDS: the stored 5, 5 are not read, so both pixels stay 0.
    EXPECT_EQ(Indices(pm), (std::vector<int>{0, 0}));
    // Bytes 1, 2, 3 are blue, green, red, so the entry reads 0x030201.
    EXPECT_EQ(Entry(pm->map, 0), 0x030201u);
}

struct RefusedCase {
    const char* name;
    std::vector<vx_uint8> bytes;  // empty: no file at all
    bool pixelmap;
    const char* message;  // with %s for the file name
};

class BmpRefused : public BmpLoader, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(BmpRefused, ReportsTheProblem)
{
    const RefusedCase& c = GetParam();
    // An empty byte list names a file that was never written.
    const std::string path = c.bytes.empty() ? dir + "/missing.bmp" : Write("bad.bmp", c.bytes);
    vx_pixelmap* pm = VxFmtBMPLoad(path.c_str(), 0);
    EXPECT_EQ(pm != nullptr, c.pixelmap);
    char want[256];
    std::snprintf(want, sizeof want, c.message, path.c_str());
    ASSERT_FALSE(rec.failures.empty());
    EXPECT_EQ(rec.failures[0], std::string("Failure: ") + want);
}

// Takes a copy and shortens it to size bytes, to end a file partway through a header.
std::vector<vx_uint8> Cut(std::vector<vx_uint8> b, std::size_t size)
{
    b.resize(size);
    return b;
}

// Under 14 bytes there is no full file header, and 30 bytes stop inside the info header, which
// ends at byte 54; a width or height of 0 or of magnitude 65536 is refused, as are the bit depths
// 1, 7, 16 and 32 and 24 bits with compression. The last four cases still return a pixelmap
// alongside the failure.
const RefusedCase kRefused[] = {
    {"missing", {}, false, "Could not open '%s' for reading"},
    {"short_header", {'B', 'M', 0}, false, "Unable to read header information from '%s'"},
    {"not_bm", std::vector<vx_uint8>(60, 'X'), false, "'%s' is not a valid BMP file"},
    {"short_info_header", Cut(Bmp{}.Bytes(), 30), false, "Unable to read bitmap info header from '%s'"},
    {"unknown_info_header_size",
     [] {
         auto b = Bmp{}.Bytes();
         // Byte 14 is the low byte of the info header size, turning 40 into 64.
         b[14] = 64;
         return b;
     }(),
     false, "'%s' is not a valid BMP file"},
    {"width_0", With([](Bmp& b) { b.width = 0; }).Bytes(), false, "BMP size 0 x 1 in '%s' not supported"},
    {"height_0", With([](Bmp& b) { b.height = 0; }).Bytes(), false, "BMP size 2 x 0 in '%s' not supported"},
    {"width_65536", With([](Bmp& b) { b.width = 65536; }).Bytes(), false, "BMP size 65536 x 1 in '%s' not supported"},
    {"height_minus_65536", With([](Bmp& b) { b.height = -65536; }).Bytes(), false,
     "BMP size 2 x -65536 in '%s' not supported"},
    {"bits_1", With([](Bmp& b) { b.bits = 1; }).Bytes(), false, "1 bit BMP '%s' not supported"},
    {"bits_16", With([](Bmp& b) { b.bits = 16; }).Bytes(), false, "16 bit BMP '%s' not supported"},
    {"bits_32", With([](Bmp& b) { b.bits = 32; }).Bytes(), false, "32 bit BMP '%s' not supported"},
    {"bits_7", With([](Bmp& b) { b.bits = 7; }).Bytes(), false, "7 bit BMP '%s' not supported"},
    {"compressed_24_bit", With([](Bmp& b) { b.bits = 24, b.compression = 1; }).Bytes(), false,
     "24 bit compressed file '%s' not supported"},
    {"bitfields_gives_zeroed_pixels", With([](Bmp& b) {
                                          // The failure is reported, yet a pixelmap with every
                                          // index 0 is returned.
                                          b.compression = 3, b.data = {5, 5, 0, 0};
                                      }).Bytes(),
     true, "BMP compression type BITFIELDS not supported in '%s'"},
    {"short_palette", With([](Bmp& b) {
                          // Two colours need 8 palette bytes but only 5 follow the header.
                          b.colours_used = 2, b.palette = {1, 2, 3, 4, 5};
                      }).Bytes(),
     true, "Unable to read palette from '%s'"},
    {"short_rows", With([](Bmp& b) {
                       // A 2-pixel 8-bit row pads to 4 bytes; only 2 are present.
                       b.data = {1, 2};
                   }).Bytes(),
     true, "Unable to read image data from '%s'"},
    {"rle_without_end", With([](Bmp& b) {
                            // One run, then the data stops with no end-of-picture code.
                            b.compression = 1, b.data = {2, 1};
                        }).Bytes(),
     true, "Unable to read compressed image data from '%s'"},
};

INSTANTIATE_TEST_SUITE_P(Files, BmpRefused, ::testing::ValuesIn(kRefused),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
