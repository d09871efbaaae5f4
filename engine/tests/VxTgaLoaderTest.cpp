/*
 * Checks that VxFmtTGALoad turns TGA files into pixelmaps and reports bad ones. Three
 * parameterised suites share the TgaLoader fixture. The first loads stored files in each storage
 * variant. The second builds files byte by byte with Tga, each pinning down one rule. The third
 * uses broken files, whose first recorded failure must match a message exactly. A load passes only
 * when it returns a pixelmap and rec.failures stays empty.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/datafile/VxTgaLoader.h"
#include "engine/tests/VxTestSupport.h"

namespace {

class TgaLoader : public VxImageFiles {};

// Files written by ImageMagick: the fixture picture in every variant.
struct FixtureCase {
    const char* file;
    // Type expected with flags 0; tc32.tga loads as RGBX_888 here because its alpha byte is kept
    // only with VX_FMT_TGA_ALPHA.
    vx_uint8 type;
};

class TgaFixture : public TgaLoader, public ::testing::WithParamInterface<FixtureCase> {};

TEST_P(TgaFixture, ReadsThePicture)
{
    vx_pixelmap* pm = VxFmtTGALoad(Fixture(GetParam().file).c_str(), 0);
    ASSERT_NE(pm, nullptr);
    // The streamed rec.failures[0] is evaluated only when the expectation fails, so it never
    // indexes an empty list.
    EXPECT_TRUE(rec.failures.empty()) << rec.failures[0];
    EXPECT_EQ(pm->type, GetParam().type);
    EXPECT_EQ(pm->width, 5);
    EXPECT_EQ(pm->height, 3);
    EXPECT_EQ(Colours(pm), FixturePicture());
    EXPECT_EQ(std::string(pm->identifier), Fixture(GetParam().file));
    // Only the colour-mapped files get a map, a 256-row RGBX_888 palette named like the image.
    if (pm->map) {
        EXPECT_EQ(pm->map->type, VX_PMT_RGBX_888);
        EXPECT_EQ(pm->map->height, 256);
        EXPECT_EQ(std::string(pm->map->identifier), Fixture(GetParam().file));
    }
}

// The mapped variants load as 8-bit indices, the 32-bit one as RGBX_888 with its alpha dropped.
INSTANTIATE_TEST_SUITE_P(
    Files, TgaFixture,
    ::testing::Values(FixtureCase{"tc24.tga", VX_PMT_RGB_888}, FixtureCase{"tc24rle.tga", VX_PMT_RGB_888},
                      FixtureCase{"tc24top.tga", VX_PMT_RGB_888}, FixtureCase{"tc32.tga", VX_PMT_RGBX_888},
                      FixtureCase{"mapped.tga", VX_PMT_INDEX_8}, FixtureCase{"mappedrle.tga", VX_PMT_INDEX_8}),
    [](const auto& info) { return CaseName(info.param.file); });

TEST_F(TgaLoader, AlphaFlagKeepsTheAlphaChannel)
{
    vx_pixelmap* pm = VxFmtTGALoad(Fixture("tc32.tga").c_str(), VX_FMT_TGA_ALPHA);
    ASSERT_NE(pm, nullptr);
    EXPECT_EQ(pm->type, VX_PMT_RGBA_8888);
    EXPECT_EQ(At(pm, 4, 2)[3], 0x7F);
    EXPECT_EQ(Colour(pm, 4, 2), 0x0000FFu);
}

// A hand-made file: header, id field, colour map, pixel data.
struct Tga {
    // Defaults make a 2 by 1 uncompressed 24-bit image. Descriptor 0x20 sets the top-first bit, so
    // rows are stored top row first unless a case clears it.
    int type = 2, depth = 24, width = 2, height = 1, descriptor = 0x20;
    int map_type = 0, map_first = 0, map_length = 0, map_bits = 0;
    std::vector<vx_uint8> id, map, data;
    // Writes the header fields in file order, with a zero x and y origin, then the id, map and
    // pixel bytes as given. Nothing checks them against the header, which is how the refused cases
    // build short files. The id length is one byte, so id must stay under 256 bytes.
    std::vector<vx_uint8> Bytes() const
    {
        std::vector<vx_uint8> b;
        b.push_back(static_cast<vx_uint8>(id.size()));
        b.push_back(static_cast<vx_uint8>(map_type));
        b.push_back(static_cast<vx_uint8>(type));
        Put16(b, map_first);
        Put16(b, map_length);
        b.push_back(static_cast<vx_uint8>(map_bits));
        Put32(b, 0);
        Put16(b, width);
        Put16(b, height);
        b.push_back(static_cast<vx_uint8>(depth));
        b.push_back(static_cast<vx_uint8>(descriptor));
        b.insert(b.end(), id.begin(), id.end());
        b.insert(b.end(), map.begin(), map.end());
        b.insert(b.end(), data.begin(), data.end());
        return b;
    }
};

struct HandCase {
    const char* name;
    Tga tga;
    vx_uint8 type;
    std::vector<vx_uint8> pixels;    // the pixelmap's rows, top first, each width * bytes long
    std::vector<vx_uint32> palette;  // entries 0 up, when given
};

class TgaHand : public TgaLoader, public ::testing::WithParamInterface<HandCase> {};

TEST_P(TgaHand, StoresPixelsAndPalette)
{
    const HandCase& c = GetParam();
    vx_pixelmap* pm = VxFmtTGALoad(Write("hand.tga", c.tga.Bytes()).c_str(), 0);
    ASSERT_NE(pm, nullptr);
    EXPECT_TRUE(rec.failures.empty()) << rec.failures[0];
    EXPECT_EQ(pm->type, c.type);
    std::vector<vx_uint8> got;
    // Only each row's first width * bpp bytes are compared, so any row padding is ignored.
    const int bpp = VxPixelmapPixelBytes(pm);
    for (int y = 0; y < pm->height; ++y)
        got.insert(got.end(), At(pm, 0, y), At(pm, 0, y) + pm->width * bpp);
    EXPECT_EQ(got, c.pixels);
    for (std::size_t i = 0; i < c.palette.size(); ++i)
        EXPECT_EQ(Entry(pm->map, static_cast<int>(i)), c.palette[i]) << "entry " << i;
}

// Copies the defaults, applies a captureless lambda converted to a function pointer and returns
// the copy, so each static case starts from the default file.
Tga With(Tga t, void (*change)(Tga&))
{
    change(t);
    return t;
}

// In the two cross-rows cases, width 2 and height 2, run packet 0x82 repeats 7, 8, 9 three times
// past the row end before raw packet 0x00 adds 1, 2, 3. Raw packet 0x02 carries three 16-bit
// pixels into row 1 and run 0x80 gives the fourth. Packets must continue across rows.
const HandCase kHandCases[] = {
    {"bottom_up_rows_swap",
     With({},
          [](Tga& t) {
              // Descriptor 0 stores rows bottom first, so the stored row 1, 2, 3 is the bottom one
              // and the rows load as 4, 5, 6 then 1, 2, 3.
              t = {2, 8 * 3, 1, 2, 0, 0, 0, 0, 0, {}, {}, {1, 2, 3, 4, 5, 6}};
          }),
     VX_PMT_RGB_888,
     {4, 5, 6, 1, 2, 3},
     {}},
    {"right_to_left_keeps_pixel_bytes",
     With({}, [](Tga& t) { t.descriptor = 0x30, t.data = {1, 2, 3, 4, 5, 6}; }),
     VX_PMT_RGB_888,
     {4, 5, 6, 1, 2, 3},
     {}},
    {"depth_15",
     With({},
          [](Tga& t) {
              t.depth = 15, t.data = {0x00, 0x7C, 0x1F, 0x00};
          }),
     VX_PMT_RGB_555,
     {0x00, 0x7C, 0x1F, 0x00},
     {}},
    {"depth_16_unchanged",
     With({},
          [](Tga& t) {
              t.depth = 16, t.data = {0x34, 0x12, 0xFF, 0xFF};
          }),
     VX_PMT_RGB_565,
     {0x34, 0x12, 0xFF, 0xFF},
     {}},
    {"id_field_skipped",
     With({},
          [](Tga& t) {
              t.id = {9, 9, 9}, t.data = {1, 2, 3, 4, 5, 6};
          }),
     VX_PMT_RGB_888,
     {1, 2, 3, 4, 5, 6},
     {}},
    {"true_colour_colour_map_skipped",
     With({},
          [](Tga& t) {
              // The map's 2 * 3 bytes are skipped, and a true-colour file gets no palette.
              t.map_type = 1, t.map_length = 2, t.map_bits = 24, t.map = {9, 9, 9, 9, 9, 9},
              t.data = {1, 2, 3, 4, 5, 6};
          }),
     VX_PMT_RGB_888,
     {1, 2, 3, 4, 5, 6},
     {}},
    {"run_packet_repeats_alpha",
     With({},
          [](Tga& t) {
              // Run header 0x81 has the run bit set and a count of 1 + 1 = 2, so the four bytes,
              // 0x80 included, fill both pixels.
              t.type = 10, t.depth = 32, t.data = {0x81, 1, 2, 3, 0x80};
          }),
     VX_PMT_RGBX_888,
     {1, 2, 3, 0x80, 1, 2, 3, 0x80},
     {}},
    {"run_packets_cross_rows",
     With({}, [](Tga& t) { t.type = 10, t.depth = 24, t.height = 2, t.data = {0x82, 7, 8, 9, 0x00, 1, 2, 3}; }),
     VX_PMT_RGB_888,
     {7, 8, 9, 7, 8, 9, 7, 8, 9, 1, 2, 3},
     {}},
    {"raw_packet_crosses_rows",
     With({}, [](Tga& t) { t.type = 10, t.depth = 16, t.height = 2, t.data = {0x02, 1, 1, 2, 2, 3, 3, 0x80, 4, 4}; }),
     VX_PMT_RGB_565,
     {1, 1, 2, 2, 3, 3, 4, 4},
     {}},
    {"map_16_bit_entries",
     With({},
          [](Tga& t) {
              // Entry bytes 0x00, 0x7C read low byte first give 0x7C00. Its top five-bit field
              // 0x1F is expected as 0xF8 in the highest byte, and 0x1F, 0x00 gives 0xF8 in the
              // lowest.
              t.type = 1, t.depth = 8, t.map_type = 1, t.map_length = 2, t.map_bits = 16,
              t.map = {0x00, 0x7C, 0x1F, 0x00}, t.data = {1, 0};
          }),
     VX_PMT_INDEX_8,
     {1, 0},
     {0xF80000, 0x0000F8}},
    {"map_first_index_offsets_entries",
     With({},
          [](Tga& t) {
              // map_first 2 puts the entries at palette indices 2 and 3, leaving 0 and 1 zero;
              // bytes 1, 2, 3 read as 0x030201, first byte lowest.
              t.type = 1, t.depth = 8, t.map_type = 1, t.map_first = 2, t.map_length = 2, t.map_bits = 24,
              t.map = {1, 2, 3, 4, 5, 6}, t.data = {2, 3};
          }),
     VX_PMT_INDEX_8,
     {2, 3},
     {0, 0, 0x030201, 0x060504}},
    {"map_32_bit_entries",
     With({},
          [](Tga& t) {
              // The 32-bit entry keeps only its first three bytes, and run 0x81 gives two pixels
              // of index 0.
              t.type = 9, t.depth = 8, t.map_type = 1, t.map_length = 1, t.map_bits = 32, t.map = {1, 2, 3, 4},
              t.data = {0x81, 0};
          }),
     VX_PMT_INDEX_8,
     {0, 0},
     {0x030201}},
};

INSTANTIATE_TEST_SUITE_P(Files, TgaHand, ::testing::ValuesIn(kHandCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A colour map longer than the palette is read whole: the rows start after
// it.
TEST_F(TgaLoader, LongColourMapIsReadPastItsPaletteEntries)
{
    Tga t;
    t.type = 1, t.depth = 8, t.map_type = 1, t.map_first = 250, t.map_length = 300, t.map_bits = 24;
    // Entry i holds bytes i, 0, 0, so palette index 250 gets entry 0's value 0 and index 255 gets
    // entry 5's value 5.
    for (int i = 0; i < 300; ++i)
        t.map.insert(t.map.end(), {static_cast<vx_uint8>(i), 0, 0});
    // Indices 255 and 250 come back only if all 900 map bytes were consumed before the pixels.
    t.data = {255, 250};
    vx_pixelmap* pm = VxFmtTGALoad(Write("long.tga", t.Bytes()).c_str(), 0);
    ASSERT_NE(pm, nullptr);
    EXPECT_TRUE(rec.failures.empty());
    EXPECT_EQ(Indices(pm), (std::vector<int>{255, 250}));
    EXPECT_EQ(Entry(pm->map, 250), 0u);
    EXPECT_EQ(Entry(pm->map, 255), 5u);
}

struct RefusedCase {
    const char* name;
    std::vector<vx_uint8> bytes;  // empty: no file at all
    bool pixelmap;
    const char* message;  // with %s for the file name
};

class TgaRefused : public TgaLoader, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(TgaRefused, ReportsTheProblem)
{
    const RefusedCase& c = GetParam();
    const std::string path = c.bytes.empty() ? dir + "/missing.tga" : Write("bad.tga", c.bytes);
    vx_pixelmap* pm = VxFmtTGALoad(path.c_str(), 0);
    EXPECT_EQ(pm != nullptr, c.pixelmap);
    char want[256];
    std::snprintf(want, sizeof want, c.message, path.c_str());
    ASSERT_FALSE(rec.failures.empty());
    // The first recorded failure must equal the formatted message after a "Failure: " prefix.
    EXPECT_EQ(rec.failures[0], std::string("Failure: ") + want);
}

// Type 0xF0 is reported as -16, so the image type is printed as a signed byte; every header
// problem here returns no pixelmap.
const RefusedCase kRefused[] = {
    {"missing", {}, false, "Could not open '%s' for reading"},
    {"short_header", {0, 0, 2, 0}, false, "Unable to read header information from '%s'"},
    {"grey", With({}, [](Tga& t) { t.type = 3, t.depth = 8; }).Bytes(), false,
     "TGA image type 3 in file '%s' not supported"},
    {"type_as_signed_byte", With({}, [](Tga& t) { t.type = 0xF0; }).Bytes(), false,
     "TGA image type -16 in file '%s' not supported"},
    {"true_colour_8_bit", With({}, [](Tga& t) { t.depth = 8; }).Bytes(), false, "8 bit TGA file '%s' not supported"},
    {"mapped_24_bit", With({}, [](Tga& t) { t.type = 1; }).Bytes(), false, "24 bit TGA file '%s' not supported"},
    {"short_rows",
     With({},
          [](Tga& t) {
              // Only one of the two 24-bit pixels is present; a pixelmap is still returned along
              // with the failure.
              t.data = {1, 2, 3};
          })
         .Bytes(),
     true, "Unable to read image data from '%s'"},
    {"short_palette",
     With({},
          [](Tga& t) {
              // Two 24-bit entries need 6 bytes but only 3 follow, and there is no pixel data.
              t.type = 1, t.depth = 8, t.map_type = 1, t.map_length = 2, t.map_bits = 24, t.map = {1, 2, 3};
          })
         .Bytes(),
     true, "Unable to read palette from '%s'"},
};

INSTANTIATE_TEST_SUITE_P(Files, TgaRefused, ::testing::ValuesIn(kRefused),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
