/*
 * Tests the pixelmap datafile loader and saver against hand-built files in both the binary and the
 * text encoding. Small helpers assemble the expected bytes: big-endian integers, zero-terminated
 * names, binary pixelmap records, and text field lines and chunk headers. The parameterised suite
 * loads each fixture and checks the pixelmap and its palette. It then saves with the fixture's
 * write mode and requires identical bytes back; its other tests round-trip pixelmaps made in
 * memory. Plain tests cover old records, the level memory budget, load limits, truncated files and
 * files the loader must reject, reading failures and warnings through DiagRecorder.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/VxLevelBudget.h"
#include "engine/core/VxResource.h"
#include "engine/datafile/VxDatafile.h"
#include "engine/datafile/VxPixelmapDatafile.h"
#include "engine/pixelmap/VxMemPixelmap.h"
#include "engine/tests/VxTestSupport.h"

namespace {

// Most significant byte first: B32(18) gives 00 00 00 12, since char() keeps only the low eight
// bits of each shift.
std::string B32(vx_uint32 v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }
std::string B16(vx_uint16 v) { return {char(v >> 8), char(v)}; }
// Appends the zero byte that ends a binary identifier; std::string(s) alone would stop before it.
std::string Z(const char* s) { return std::string(s) + std::string(1, '\0'); }

// A binary pixelmap record is a type byte, then row bytes, width, height, two zero origin fields
// and, unless old, the mip offset, each two bytes, then the name. Its length is 13 bytes plus the
// name and its zero, or 11 for an old record. So "pix" gives the 17 in the chunk headers below,
// and "old" the 15.
std::string BinaryRecord(vx_uint8 type, vx_uint16 row, vx_uint16 w, vx_uint16 h, const char* name, bool old = false,
                         vx_uint16 mip = 0)
{
    return std::string(1, char(type)) + B16(row) + B16(w) + B16(h) + B16(0) + B16(0) + (old ? "" : B16(mip)) + Z(name);
}

std::string Line(const char* type, const char* value, const char* name)
{
    char line[200];
    // Pads the type to 10 columns and the value to 40, then the field name after '#', so the
    // expected text matches the writer column for column.
    std::snprintf(line, sizeof line, "    %-10s%-40s # %s\n", type, value, name);
    return line;
}

std::string Chunk(const char* name, int length)
{
    char line[64];
    // The number after the chunk name is the count of lines that follow: 3 for FILE_INFO (struct
    // line and two fields), 9 for a pixelmap record (struct line and eight fields), 0 for ADD_MAP
    // and END.
    std::snprintf(line, sizeof line, "*%-16s %d\n", name, length);
    return line;
}

std::string TextRecord(const char* type, int row, int w, int h, const char* name)
{
    auto n = [](int v) { return std::to_string(v); };
    // Eight fields in record order; origin and mip offset are always written as 0 here.
    return "  struct    vx_pixelmap\n" + Line("enum_8", type, "type") + Line("uint_16", n(row).c_str(), "row_bytes") +
           Line("uint_16", n(w).c_str(), "width") + Line("uint_16", n(h).c_str(), "height") +
           Line("uint_16", "0", "origin_x") + Line("uint_16", "0", "origin_y") + Line("uint_16", "0", "mip_offset") +
           Line("asciz", ("\"" + std::string(name) + "\"").c_str(), "identifier");
}

// A 2 x 2 indexed pixelmap "pix" with a 1 x 2 RGBX palette "pal", byte by
// byte in each encoding, as the writer must produce it.
struct Fixture {
    // Also names the test case, through PrintTo and the instantiation's name generator.
    const char* label;
    // Passed to DfWriteModeSet before saving, so the saved file is compared with the fixture in
    // its own encoding.
    int mode;
    std::string file;
};

// Both encodings hold the same content in the same order: file info, the owner record, the palette
// record and its pixels, ADD_MAP, the owner's pixels, end. In binary each chunk is an id and a
// byte length. A PIXELS chunk is 4 + 4 bytes for block count and element size, plus the data. So
// the palette gives 16 = 8 + 2 × 4 and the owner 12 = 8 + 4 × 1.
const Fixture kFixtures[] = {
    {"binary", VX_DF_MODE_BINARY,
     B32(18) + B32(8) + B32(2) + B32(2) +                                            // FILE_INFO
         B32(61) + B32(17) + BinaryRecord(3, 2, 2, 2, "pix") +                       // owner
         B32(61) + B32(17) + BinaryRecord(7, 4, 1, 2, "pal") +                       // palette
         B32(33) + B32(16) + B32(2) + B32(4) + B32(0xFF0000) + B32(0x00FF00) +       // its pixels
         B32(34) + B32(0) +                                                          // ADD_MAP
         B32(33) + B32(12) + B32(4) + B32(1) + std::string("\x00\x01\x01\x00", 4) +  // owner's pixels
         B32(0) + B32(0)},
    {"text", VX_DF_MODE_TEXT,
     Chunk("FILE_INFO", 3) + "  struct    file_info\n" + Line("enum_32", "FILE_TYPE_PIXELMAP", "type") +
         Line("uint_32", "2", "version") + "*0x0000003d 9\n" + TextRecord("VX_PMT_INDEX_8", 2, 2, 2, "pix") +
         "*0x0000003d 9\n" + TextRecord("VX_PMT_RGBX_888", 4, 1, 2, "pal") + Chunk("PIXELS", 3) +
         "  block 2\n  size 4\n    00000000: 00ff00000000ff00\n" + Chunk("ADD_MAP", 0) + Chunk("PIXELS", 3) +
         "  block 4\n  size 1\n    00000000: 00010100\n" + Chunk("END", 0)},
};

// Lets gtest print a failing parameter by its label instead of its contents.
void PrintTo(const Fixture& f, std::ostream* os) { *os << f.label; }

class PixelmapFiles : public Datafiles, public ::testing::WithParamInterface<Fixture> {};

TEST_P(PixelmapFiles, HandWrittenFileLoadsWithItsPaletteAndSavesAlike)
{
    const Fixture& f = GetParam();
    Write("in.pix", f.file);
    vx_pixelmap* pm = VxPixelmapLoad(Path("in.pix").c_str());
    ASSERT_NE(pm, nullptr);
    EXPECT_EQ(pm->type, VX_PMT_INDEX_8);
    EXPECT_EQ(pm->width, 2);
    EXPECT_EQ(pm->height, 2);
    EXPECT_EQ(pm->row_bytes, 2);
    EXPECT_STREQ(pm->identifier, "pix");
    ASSERT_NE(pm->pixels, nullptr);
    EXPECT_EQ(std::memcmp(pm->pixels, "\x00\x01\x01\x00", 4), 0);
    ASSERT_NE(pm->map, nullptr);
    // ADD_MAP attaches the palette read just before it to the owner, as a resource child of it.
    EXPECT_TRUE(VxResIsChild(pm, pm->map));
    EXPECT_EQ(pm->map->type, VX_PMT_RGBX_888);
    EXPECT_STREQ(pm->map->identifier, "pal");
    const auto* colours = static_cast<const vx_uint32*>(pm->map->pixels);
    EXPECT_EQ(colours[0], 0xFF0000u);
    EXPECT_EQ(colours[1], 0x00FF00u);
    // (1, 0) with row_bytes 2 is byte 1 of 00 01 01 00, so index 1.
    EXPECT_EQ(VxPixelmapPixelQuery(pm, 1, 0), 1u);
    EXPECT_EQ(DiagRecorder::failures, std::vector<std::string>{});

    DfWriteModeSet(f.mode);
    EXPECT_EQ(VxPixelmapSave(Path("out.pix").c_str(), pm), 1u);
    // Saving must reproduce the hand-written file byte for byte, so any change to field order,
    // padding or chunk order in the writer fails here.
    EXPECT_EQ(ReadText("out.pix"), f.file);
    VxPixelmapFree(pm);
}

// A bottom-up 16-bit pixelmap with padded rows: saved packed, most
// significant byte first, and read back with the same pixels.
TEST_P(PixelmapFiles, PaddedBottomUpRowsRoundTripPacked)
{
    // Rows of 10 bytes for 3 pixels of 2 bytes leave 4 bytes of padding; the bottom-up flag shows
    // as a negative row_bytes.
    vx_pixelmap* pm = VxMemPixelmapCreate(VX_PMT_RGB_565, 3, 2, nullptr, VX_PMAF_BOTTOM_UP, 10);
    ASSERT_NE(pm, nullptr);
    ASSERT_EQ(pm->row_bytes, -10);
    // Pixel (x, y) gets 0x1234 + 0x101 × (y × 3 + x): (0, 0) is 0x1234, (1, 0) is 0x1335.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            VxPixelmapPixelSet(pm, x, y, vx_uint32(0x1234 + 0x101 * (y * 3 + x)));
    DfWriteModeSet(GetParam().mode);
    ASSERT_EQ(VxPixelmapSave(Path("rgb.pix").c_str(), pm), 1u);
    if (GetParam().mode == VX_DF_MODE_BINARY) {
        // A block of 6 two-byte elements, that is 3 × 2 pixels packed without padding, starting
        // with row 0, high byte first: 12 34 13 35.
        EXPECT_NE(Read("rgb.pix").find(B32(6) + B32(2) + "\x12\x34\x13\x35"), std::string::npos);
    }
    vx_pixelmap* back = VxPixelmapLoad(Path("rgb.pix").c_str());
    ASSERT_NE(back, nullptr);
    // Read back top-down with packed rows of 3 × 2 = 6 bytes.
    EXPECT_EQ(back->row_bytes, 6);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(VxPixelmapPixelQuery(back, x, y), VxPixelmapPixelQuery(pm, x, y)) << x << "," << y;
    VxPixelmapFree(back);
    VxPixelmapFree(pm);
    EXPECT_TRUE(DiagRecorder::failures.empty());
}

// Several pixelmaps in one file come back in order, in either encoding;
// null entries are passed over.
TEST_P(PixelmapFiles, SeveralPixelmapsShareOneFile)
{
    vx_pixelmap* pms[4] = {};
    const char* names[3] = {"first", "second", "third"};
    for (int i = 0; i < 3; ++i) {
        // Fills slots 0, 1 and 3 and leaves slot 2 null, so a save count of 3 and names coming
        // back in order show the null was passed over.
        pms[i == 2 ? 3 : i] = VxMemPixelmapCreate(VX_PMT_INDEX_8, 2, 1, nullptr, 0, 2);
        vx_pixelmap* pm = pms[i == 2 ? 3 : i];
        ASSERT_NE(pm, nullptr);
        pm->identifier = VxResStrDup(pm, names[i]);
        VxPixelmapPixelSet(pm, 1, 0, vx_uint32(10 + i));
    }
    DfWriteModeSet(GetParam().mode);
    ASSERT_EQ(VxPixelmapSaveMany(Path("many.pix").c_str(), pms, 4), 3u);
    vx_pixelmap* back[5] = {};
    // The array has room for 5, so the count of 3 comes from the file, not the capacity.
    ASSERT_EQ(VxPixelmapLoadMany(Path("many.pix").c_str(), back, 5), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_STREQ(back[i]->identifier, names[i]);
        EXPECT_EQ(VxPixelmapPixelQuery(back[i], 1, 0), vx_uint32(10 + i));
        VxPixelmapFree(back[i]);
    }
    for (vx_pixelmap* pm : pms)
        if (pm) VxPixelmapFree(pm);
    // A null array saves nothing and returns 0.
    EXPECT_EQ(VxPixelmapSaveMany(Path("none.pix").c_str(), nullptr, 1), 0u);
    EXPECT_TRUE(DiagRecorder::failures.empty());
}

// Square mip levels are one block: 4 x 4, 2 x 2 and 1 x 1 bytes.
TEST_P(PixelmapFiles, MipLevelsTravelAsOneBlock)
{
    // Allocated 4 × 6 so the 24 bytes hold the 16-byte top level and the 4- and 1-byte smaller
    // levels. Height is then cut back to 4, with the levels starting at offset 16.
    vx_pixelmap* pm = VxMemPixelmapCreate(VX_PMT_INDEX_8, 4, 6, nullptr, 0, 4);
    ASSERT_NE(pm, nullptr);
    auto* bytes = static_cast<vx_uint8*>(pm->pixels);
    for (int i = 0; i < 24; ++i)
        bytes[i] = vx_uint8(i + 1);
    pm->height = 4;
    pm->mip_offset = 16;
    DfWriteModeSet(GetParam().mode);
    ASSERT_EQ(VxPixelmapSave(Path("mip.pix").c_str(), pm), 1u);
    vx_pixelmap* back = VxPixelmapLoad(Path("mip.pix").c_str());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->mip_offset, 16);
    ASSERT_NE(back->pixels, nullptr);
    EXPECT_EQ(VxResSize(back->pixels) >= 21u, true);
    // 16 + 4 + 1 = 21 bytes must survive; the remaining 3 allocated bytes belong to no level.
    EXPECT_EQ(std::memcmp(back->pixels, bytes, 21), 0);
    VxPixelmapFree(back);
    VxPixelmapFree(pm);
    EXPECT_TRUE(DiagRecorder::failures.empty());
}

// Each case is named by its fixture label, binary or text.
INSTANTIATE_TEST_SUITE_P(PixelmapDatafile, PixelmapFiles, ::testing::ValuesIn(kFixtures),
                         [](const auto& info) { return std::string(info.param.label); });

// Binary file info chunk: id 18, 8 bytes, holding type 2 and version 2, as in the fixture.
const std::string kInfo = B32(18) + B32(8) + B32(2) + B32(2);

TEST_F(Datafiles, OldPixelmapChunkHasNoMipLevels)
{
    // Chunk 3 carries an old record with no mip field, hence length 15; the PIXELS length is 10 =
    // 8 + 2 one-byte elements.
    Write("old.pix", kInfo + B32(3) + B32(15) + BinaryRecord(3, 0, 2, 1, "old", true) + B32(33) + B32(10) + B32(2) +
                         B32(1) + "\x07\x08" + B32(0) + B32(0));
    vx_pixelmap* pm = VxPixelmapLoad(Path("old.pix").c_str());
    ASSERT_NE(pm, nullptr);
    EXPECT_EQ(pm->mip_offset, 0);
    EXPECT_STREQ(pm->identifier, "old");
    // (1, 0) is the second pixel byte, 0x08.
    EXPECT_EQ(VxPixelmapPixelQuery(pm, 1, 0), 8u);
    VxPixelmapFree(pm);
}

// A picture the level's memory budget has no room left for is not handed
// out, and one warning names the file and the picture; one handed out
// gives its charge back as it is freed.
TEST_F(Datafiles, APictureThatWouldPassTheLevelsMemoryBudgetIsLeftOutNamingTheFile)
{
    // One 1 × 1 picture with the single pixel byte 05; the PIXELS length is 9 = 8 + 1.
    const std::string one = B32(61) + B32(15) + BinaryRecord(3, 1, 1, 1, "a") + B32(33) + B32(9) + B32(1) + B32(1) +
                            "\x05" + B32(0) + B32(0);
    Write("one.pix", kInfo + one);
    VxLevelBudgetNewLevel();
    // Takes the whole budget for another file, so nothing is left for this one.
    ASSERT_TRUE(VxLevelBudgetTake(VX_LEVEL_BUDGET_BYTES, "other.pix", "the rest"));
    EXPECT_EQ(VxPixelmapLoad(Path("one.pix").c_str()), nullptr);
    ASSERT_EQ(DiagRecorder::warnings.size(), 1u);
    // (Cut to the message's size: the test's folder is long.)
    EXPECT_EQ(DiagRecorder::warnings[0],
              ("Warning: " + Path("one.pix") + ": picture a (1 KB) would pass the level's memory budget; left out")
                  .substr(0, VX_DIAG_MESSAGE_SIZE - 1));
    // A new level empties the budget, so the same file now loads and is charged, and freeing it
    // gives the charge back.
    VxLevelBudgetNewLevel();
    vx_pixelmap* pm = VxPixelmapLoad(Path("one.pix").c_str());
    ASSERT_NE(pm, nullptr);
    EXPECT_EQ(VxLevelBudgetCharged(), 1u);
    VxPixelmapFree(pm);
    EXPECT_EQ(VxLevelBudgetCharged(), 0u);
    // Leaves a fresh level so later tests start with an empty budget.
    VxLevelBudgetNewLevel();
}

TEST_F(Datafiles, LoadManyStopsAtItsMaximum)
{
    const std::string one = B32(61) + B32(15) + BinaryRecord(3, 1, 1, 1, "a") + B32(33) + B32(9) + B32(1) + B32(1) +
                            "\x05" + B32(0) + B32(0);
    // Three identical records against a capacity of 2.
    Write("two.pix", kInfo + one + one + one);
    vx_pixelmap* pms[3] = {};
    EXPECT_EQ(VxPixelmapLoadMany(Path("two.pix").c_str(), pms, 2), 2u);
    ASSERT_NE(pms[1], nullptr);
    // The slot past the maximum stays untouched.
    EXPECT_EQ(pms[2], nullptr);
    EXPECT_EQ(static_cast<vx_uint8*>(pms[1]->pixels)[0], 5);
    VxPixelmapFree(pms[0]);
    VxPixelmapFree(pms[1]);
    // A missing file gives null.
    EXPECT_EQ(VxPixelmapLoad(Path("none.pix").c_str()), nullptr);
}

// The binary fixture cut before its end chunk, or inside the owner's
// pixels: one failure (the pixelmap the file ends inside, or the block cut
// short) names the file, and neither the owner nor its palette is handed
// out.
TEST_F(Datafiles, AFileEndingInsideAPixelmapHandsNothingOut)
{
    // Cutting 8 bytes removes just the END chunk; cutting 10 also removes the last 2 of the
    // owner's 4 pixel bytes.
    const std::string& whole = kFixtures[0].file;
    const struct {
        std::size_t cut;
        const char* failure;
    } cases[] = {
        {8, "Failure: VxPixelmapLoadMany: the file ends inside pixelmap pix"},
        {10, "Failure: DfBlockReadBinary: block cut short by the end of the file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cut);
        DiagRecorder::failures.clear();
        Write("cut.pix", whole.substr(0, whole.size() - c.cut));
        EXPECT_EQ(VxPixelmapLoad(Path("cut.pix").c_str()), nullptr);
        // The expected message is the failure text followed by Reading(...) for the cut file.
        EXPECT_EQ(DiagRecorder::failures, std::vector<std::string>{c.failure + Reading(Path("cut.pix"))});
        // The loader must unwind its stack on either failure.
        EXPECT_EQ(DfStackDepth(), 0u);
    }
}

// Files the loader must refuse part of, and what is left.
struct BadFile {
    const char* label;
    std::string body;
    // The first failure recorded, before Reading(...) is appended.
    const char* failure;
    bool loaded;  // a pixelmap still comes out (without pixels)
};

// Worked sizes: 2 × 2 needs 4 bytes but the block has 3. With mip offset 16, 2-byte rows over
// height 4 need 8 bytes but get 5. Width 60000 of type 8 makes 240000 row bytes, beyond 16 bits.
// Only the first three cases leave a pixelmap, and it has no pixels.
const BadFile kBadFiles[] = {
    {"pixels_short_of_width_times_height",
     B32(61) + B32(15) + BinaryRecord(3, 2, 2, 2, "a") + B32(33) + B32(11) + B32(3) + B32(1) + "\x01\x02\x03",
     "Failure: PIXELS block too small: 3 of 4 bytes", true},
    {"mip_block_short_of_the_rows",
     B32(61) + B32(15) + BinaryRecord(3, 2, 2, 4, "a", false, 16) + B32(33) + B32(13) + B32(5) + B32(1) + "abcde",
     "Failure: PIXELS block too small: 5 of 8 bytes", true},
    {"pixels_of_the_wrong_element_size",
     B32(61) + B32(15) + BinaryRecord(5, 2, 1, 1, "a") + B32(33) + B32(9) + B32(1) + B32(1) + "\x01",
     "Failure: block size mismatch", true},
    {"pixels_without_a_pixelmap", B32(33) + B32(9) + B32(1) + B32(1) + "\x01",
     "Failure: DatafileStack type mismatch, wanted 2, got 21", false},
    {"add_map_without_a_palette", B32(34) + B32(0), "Failure: DatafileStack type mismatch, wanted 2, got 21", false},
    {"unknown_pixel_type", B32(61) + B32(15) + BinaryRecord(200, 2, 1, 1, "a"), "Failure: Unknown pixelmap type 200",
     false},
    {"row_beyond_16_bits", B32(61) + B32(15) + BinaryRecord(8, 0, 60000, 1, "a"),
     "Failure: Pixelmap row too long: 240000", false},
};

class BadFiles : public Datafiles, public ::testing::WithParamInterface<BadFile> {};

TEST_P(BadFiles, AreReportedAndPassedOver)
{
    // Wraps each body between the file info and END chunks.
    Write("bad.pix", kInfo + GetParam().body + B32(0) + B32(0));
    vx_pixelmap* pm = VxPixelmapLoad(Path("bad.pix").c_str());
    ASSERT_FALSE(DiagRecorder::failures.empty());
    EXPECT_EQ(DiagRecorder::failures[0], GetParam().failure + Reading(Path("bad.pix")));
    // Rejected pixels still leave the record's pixelmap; a rejected record leaves nothing.
    EXPECT_EQ(pm != nullptr, GetParam().loaded);
    if (pm) {
        EXPECT_EQ(pm->pixels, nullptr);
        VxPixelmapFree(pm);
    }
}

INSTANTIATE_TEST_SUITE_P(PixelmapDatafile, BadFiles, ::testing::ValuesIn(kBadFiles),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
