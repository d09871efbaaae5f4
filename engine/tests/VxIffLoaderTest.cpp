/*
 * Tests the IFF loader on files built here from chunks: ILBM with planar rows, PBM with chunky
 * rows, ByteRun1 compression, padding, long or partial chunks, LIST groups, and the palette built
 * from CMAP. Chunk, Bmhd and Form build the bytes inside out, Bmhd and other chunks going into
 * Form's body. Each parameterised case writes the file, loads it with VxFmtIFFLoad, and compares
 * pixel indices or the first recorded failure message; the cases with short or overrunning image
 * data still expect a pixelmap.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/datafile/VxIffLoader.h"
#include "engine/tests/VxTestSupport.h"

namespace {

class IffLoader : public VxImageFiles {};

using Data = std::vector<vx_uint8>;

// A chunk: id, big-endian length, data, a pad byte when the length is odd.
Data Chunk(const char* id, const Data& data)
{
    Data b;
    PutText(b, id);
    PutBe32(b, static_cast<unsigned>(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    // The pad byte is 0xAA rather than 0, so a reader counting it as data gets wrong values.
    if (data.size() & 1) b.push_back(0xAA);
    return b;
}

Data Bmhd(int width, int height, int planes, int compression, Data extra = {})
{
    Data b;
    PutBe16(b, static_cast<unsigned>(width));
    PutBe16(b, static_cast<unsigned>(height));
    PutBe32(b, 0);
    // Field order follows the IFF ILBM bitmap header: width, height, x, y, planes, masking,
    // compression, pad, transparent colour, aspect ratio and page size, 20 bytes, with extra
    // appended to make a longer header.
    b.insert(b.end(), {static_cast<vx_uint8>(planes), 0, static_cast<vx_uint8>(compression), 0});
    PutBe16(b, 0);
    b.insert(b.end(), {1, 1});
    PutBe32(b, 0);
    b.insert(b.end(), extra.begin(), extra.end());
    return Chunk("BMHD", b);
}

Data Form(const char* type, std::vector<Data> chunks, const char* group = "FORM")
{
    Data body;
    PutText(body, type);
    for (const Data& c : chunks)
        body.insert(body.end(), c.begin(), c.end());
    Data b;
    PutText(b, group);
    // The group length counts the 4-byte form type and every chunk, padding included, but not the
    // group id and length.
    PutBe32(b, static_cast<unsigned>(body.size()));
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

// n CMAP entries, entry i being red i, green 1, blue 2.
Data Reds(int n)
{
    Data d;
    for (int i = 0; i < n; ++i)
        d.insert(d.end(), {static_cast<vx_uint8>(i), 1, 2});
    return d;
}

struct HandCase {
    const char* name;
    Data file;
    std::vector<int> indices;  // every pixel, top row first
};

class IffHand : public IffLoader, public ::testing::WithParamInterface<HandCase> {};

TEST_P(IffHand, StoresTheIndices)
{
    const std::string path = Write("hand.iff", GetParam().file);
    vx_pixelmap* pm = VxFmtIFFLoad(path.c_str(), 0);
    ASSERT_NE(pm, nullptr);
    EXPECT_TRUE(rec.failures.empty()) << rec.failures[0];
    EXPECT_EQ(pm->type, VX_PMT_INDEX_8);
    EXPECT_EQ(std::string(pm->identifier), path);
    EXPECT_EQ(Indices(pm), GetParam().indices);
}

std::vector<int> Pixels(std::vector<int> head, int total, int fill = 0)
{
    head.resize(static_cast<std::size_t>(total), fill);
    return head;
}

// Each plane row is two bytes here. Pixel 0 has bits in planes 0 and 2, 1 + 4 = 5, and pixel 15
// only in plane 3's last bit, giving 8.
const HandCase kHandCases[] = {
    {"ilbm_planes_make_bits",
     Form("ILBM", {Bmhd(16, 1, 4, 0), Chunk("BODY", {0x80, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x01})}),
     [] {
         auto p = Pixels({5}, 16);
         p[15] = 8;
         return p;
     }()},
    {"ilbm_plane_rows_are_whole_words",
     Form("ILBM", {Bmhd(20, 2, 1, 0), Chunk("BODY", {0x80, 0, 0, 0, 0, 0, 0x10, 0})}),
     [] {
         // A 20-pixel row takes two 16-bit words, 4 bytes, so the second row starts at byte 4 and
         // its 0x10 in byte 6 sets pixel 19, index 39 overall.
         auto p = Pixels({1}, 40);
         p[39] = 1;
         return p;
     }()},
    {"ilbm_byterun1",
     Form("ILBM", {Bmhd(16, 1, 1, 1), Chunk("BODY", {128, 0, 0xC0, 0, 0x03})}),
     [] {
         // ByteRun1: 128 does nothing, a count of 0 to 127 copies that many plus one bytes, and
         // 129 to 255 repeats the next byte 257 minus count times; here two 1-byte literals give
         // 0xC0 and 0x03. The later cases check that 255 gives 2 copies and 129 gives 128, and
         // that PBM rows are padded to even lengths.
         auto p = Pixels({1, 1}, 16);
         p[14] = p[15] = 1;
         return p;
     }()},
    {"pbm_8_planes_straight", Form("PBM ", {Bmhd(3, 2, 8, 0), Chunk("BODY", {1, 2, 3, 0, 4, 5, 6, 0})}),
     {1, 2, 3, 4, 5, 6}},
    {"pbm_fewer_planes_converted", Form("PBM ", {Bmhd(8, 1, 2, 0), Chunk("BODY", {0x80, 0, 0x80, 0, 9, 9, 9, 9})}),
     Pixels({3}, 8)},
    {"byterun1_255_gives_two", Form("PBM ", {Bmhd(2, 1, 8, 1), Chunk("BODY", {255, 7})}), {7, 7}},
    {"byterun1_129_gives_128", Form("PBM ", {Bmhd(128, 1, 8, 1), Chunk("BODY", {129, 7})}), Pixels({}, 128, 7)},
    {"byterun1_literal", Form("PBM ", {Bmhd(2, 1, 8, 1), Chunk("BODY", {1, 3, 4})}), {3, 4}},
    {"odd_chunk_padded", Form("PBM ", {Chunk("ANNO", {1, 2, 3}), Bmhd(2, 1, 8, 0), Chunk("BODY", {5, 6})}), {5, 6}},
    {"long_bmhd_read_past", Form("PBM ", {Bmhd(2, 1, 8, 0, {9, 9, 9}), Chunk("BODY", {5, 6})}), {5, 6}},
    {"long_cmap_read_past", Form("PBM ", {Chunk("CMAP", Reds(300)), Bmhd(2, 1, 8, 0), Chunk("BODY", {5, 6})}),
     {5, 6}},
    {"cmap_of_part_entries_read_past",
     Form("PBM ", {Chunk("CMAP", {1, 2, 3, 4}), Bmhd(2, 1, 8, 0), Chunk("BODY", {5, 6})}), {5, 6}},
    {"group_list", Form("PBM ", {Bmhd(2, 1, 8, 0), Chunk("BODY", {5, 6})}, "LIST"), {5, 6}},
};

INSTANTIATE_TEST_SUITE_P(Files, IffHand, ::testing::ValuesIn(kHandCases),
                         [](const auto& info) { return std::string(info.param.name); });

// CMAP entries are stored red, green, blue in the low three bytes of each 4-byte entry, with the
// fourth byte 0; entries past the chunk stay 0.
TEST_F(IffLoader, CmapFillsItsEntriesAndLeavesTheRest0)
{
    vx_pixelmap* pm = VxFmtIFFLoad(
        Write("cmap.iff", Form("PBM ", {Chunk("CMAP", Reds(16)), Bmhd(1, 1, 8, 0), Chunk("BODY", {0, 0})})).c_str(), 0);
    ASSERT_NE(pm, nullptr);
    ASSERT_NE(pm->map, nullptr);
    EXPECT_EQ(pm->map->type, VX_PMT_RGBX_888);
    EXPECT_EQ(Entry(pm->map, 0), 0x000102u);
    EXPECT_EQ(Entry(pm->map, 15), 0x0F0102u);
    EXPECT_EQ(Entry(pm->map, 16), 0u);
    EXPECT_EQ(At(pm->map, 0, 15)[3], 0);
}

TEST_F(IffLoader, LongCmapKeeps256Entries)
{
    // 300 entries arrive, but only the first 256 are kept, entry 255 being red 255.
    vx_pixelmap* pm = VxFmtIFFLoad(
        Write("cmap.iff", Form("PBM ", {Chunk("CMAP", Reds(300)), Bmhd(1, 1, 8, 0), Chunk("BODY", {0, 0})})).c_str(),
        0);
    ASSERT_NE(pm, nullptr);
    EXPECT_EQ(Entry(pm->map, 255), 0xFF0102u);
}

struct RefusedCase {
    const char* name;
    Data bytes;  // empty: no file at all
    bool pixelmap;
    const char* message;  // with %s for the file name
};

class IffRefused : public IffLoader, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(IffRefused, ReportsTheProblem)
{
    const RefusedCase& c = GetParam();
    const std::string path = c.bytes.empty() ? dir + "/missing.iff" : Write("bad.iff", c.bytes);
    vx_pixelmap* pm = VxFmtIFFLoad(path.c_str(), 0);
    EXPECT_EQ(pm != nullptr, c.pixelmap);
    char want[256];
    std::snprintf(want, sizeof want, c.message, path.c_str());
    ASSERT_FALSE(rec.failures.empty());
    EXPECT_EQ(rec.failures[0], std::string("Failure: ") + want);
}

Data Cut(Data b, std::size_t less)
{
    // Unlike a cut to a size, this removes less bytes from the end of the file.
    b.resize(b.size() - less);
    return b;
}

// The BMHD form is 40 bytes, a 12-byte group header and a 28-byte chunk, so cutting 22 bytes ends
// 2 bytes into the chunk length and cutting 1 leaves the header a byte short. A 2x2 PBM needs 4
// body bytes and gets 2, and 253 asks for 4 repeats in a 2-pixel row; both still give a pixelmap.
const RefusedCase kRefused[] = {
    {"missing", {}, false, "Could not open '%s' for reading"},
    {"short_header", {'F', 'O', 'R', 'M', 0}, false, "Unable to read header information from '%s'"},
    {"not_iff", Form("WAVE", {}, "RIFF"), false, "'%s' is not a valid IFF file"},
    {"no_body", Form("PBM ", {Bmhd(2, 1, 8, 0)}), false, "Unable to read block descriptor from '%s'"},
    {"short_block_length", Cut(Form("PBM ", {Bmhd(2, 1, 8, 0)}), 22), false, "Unable to read block length from '%s'"},
    {"short_bmhd", Cut(Form("PBM ", {Bmhd(2, 1, 8, 0)}), 1), false, "Unable to read bitmap header in '%s'"},
    {"body_before_bmhd", Form("PBM ", {Chunk("BODY", {1, 2}), Bmhd(2, 1, 8, 0)}), false,
     "Image data before the bitmap header in '%s'"},
    {"short_body", Form("PBM ", {Bmhd(2, 2, 8, 0), Chunk("BODY", {1, 2})}), true,
     "Unable to read image data from '%s'"},
    {"byterun1_past_the_row", Form("PBM ", {Bmhd(2, 1, 8, 1), Chunk("BODY", {253, 7})}), true,
     "Unable to read image data from '%s'"},
    {"short_cmap", Cut(Form("PBM ", {Chunk("CMAP", Reds(2))}), 1), false, "Unable to read palette from '%s'"},
};

INSTANTIATE_TEST_SUITE_P(Files, IffRefused, ::testing::ValuesIn(kRefused),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
