/*
 * Loads and saves materials in binary and text form, checking every field and the colour map,
 * shade and fog references, which resolve by name against pixelmaps added to the object database.
 * Each file is built by hand from Chunk or TextChunk headers and typed value writers, then written
 * into the fixture's directory and loaded. Where saves_alike holds, the material is saved back and
 * compared with the input. Further cases cover the older record layout, several materials per
 * file, truncated files and a reference chunk with no material before it, with diagnostics checked
 * through DiagRecorder.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/datafile/VxDatafile.h"
#include "engine/datafile/VxMaterialDatafile.h"
#include "engine/objdb/VxMaterial.h"
#include "engine/objdb/VxObjDb.h"
#include "engine/objdb/VxObjRegistry.h"
#include "engine/tests/VxDatafileFixture.h"
#include "engine/tests/VxTestSupport.h"

namespace {

using namespace vxdf;

// Chunk's second argument is the payload length in bytes; here two 32-bit words make 8.
const std::string kBinaryInfo = Chunk(18, 8) + B32(5) + B32(2);
// TextChunk's second argument counts the lines that follow: the struct line and two fields make 3.
const std::string kTextInfo = TextChunk("FILE_INFO", 3) + "  struct    file_info\n" +
                              Line("enum_32", "FILE_TYPE_MATERIAL_OLD", "type") + Line("uint_32", "2", "version");

// The colour, surface, flags, map transform and index range shared by
// both records of "shiny".
const std::string kBinarySurface = B8(255) + B8(128) + B8(0) + B8(200) + F(0.25f) + F(0.5f) + F(0.75f) + F(16);
// Six floats for the three map_transform rows, then index_base and index_range: 26 bytes in all.
const std::string kBinaryTransform = F(1) + F(0) + F(0) + F(1) + F(0.5f) + F(0.25f) + B8(10) + B8(31);

std::string TextMaterial(const char* name)
{
    // The struct line plus 17 fields gives the 18 lines the material chunk declares. 69637 is the
    // decimal form of the binary fixture's flags 0x11005 (65536 + 4096 + 5).
    return std::string("  struct    ") + name + "\n" + Line("colour", "255,128,0", "colour") +
           Line("uint_8", "200", "opacity") + Line("ufraction", "0.25", "ka") + Line("ufraction", "0.5", "kd") +
           Line("ufraction", "0.75", "ks") + Line("scalar", "16", "power") + Line("uint_32", "69637", "flags") +
           Line("vector2", "1,0", "map_transform.m[0]") + Line("vector2", "0,1", "map_transform.m[1]") +
           Line("vector2", "0.5,0.25", "map_transform.m[2]") + Line("uint_8", "10", "index_base") +
           Line("uint_8", "31", "index_range") + Line("scalar", "2", "fog_min") + Line("scalar", "100", "fog_max") +
           Line("colour", "1,2,3", "fog_colour") + Line("int_32", "-5", "subdivide_tolerance") +
           Line("asciz", "\"shiny\"", "identifier");
}

struct Fixture {
    const char* label;
    // Write mode handed to DfWriteModeSet before the round-trip save.
    int mode;
    std::string file;
    bool saves_alike;  // the writer produces this very file
};

// The binary material chunk's 71 bytes are surface 20, flags 4, transform 26, fog range 8, fog
// colour 3, subdivide tolerance 4 and "shiny" with its terminator 6. Each reference chunk's length
// is its name plus terminator. The text fixture gives the material chunk as the bare number 0x3c,
// the binary id 60, with 18 lines.
const Fixture kFixtures[] = {
    {"binary", VX_DF_MODE_BINARY,
     kBinaryInfo + Chunk(60, 71) + kBinarySurface + B32(0x11005) + kBinaryTransform + F(2) + F(100) + B8(1) + B8(2) +
         B8(3) + B32(vx_uint32(-5)) + Z("shiny") + Chunk(28, 4) + Z("tex") + Chunk(31, 6) + Z("shade") + Chunk(59, 4) +
         Z("fog") + Chunk(0, 0),
     true},
    {"text", VX_DF_MODE_TEXT,
     kTextInfo + "*0x0000003c 18\n" + TextMaterial("vx_material") + TextChunk("COLOUR_MAP_REF", 1) +
         "  name \"tex\"\n" + TextChunk("INDEX_SHADE_REF", 1) + "  name \"shade\"\n" + TextChunk("INDEX_FOG_REF", 1) +
         "  name \"fog\"\n" + TextChunk("END", 0),
     true},
    // Other writers name the current record's chunk MATERIAL_OLD in text.
    {"text_named_material_old", VX_DF_MODE_TEXT,
     kTextInfo + TextChunk("MATERIAL_OLD", 18) + TextMaterial("vx_material") + TextChunk("COLOUR_MAP_REF", 1) +
         "  name \"tex\"\n" + TextChunk("INDEX_SHADE_REF", 1) + "  name \"shade\"\n" + TextChunk("INDEX_FOG_REF", 1) +
         "  name \"fog\"\n" + TextChunk("END", 0),
     false},
};

// Lets gtest name a fixture by its label in failure output.
void PrintTo(const Fixture& f, std::ostream* os) { *os << f.label; }

// Only the identifier is set, since references are matched by name; the pixelmap points at the
// caller's string.
vx_pixelmap Pixelmap(const char* name)
{
    vx_pixelmap pm{};
    pm.identifier = const_cast<char*>(name);
    return pm;
}

class MaterialFiles : public Datafiles {
protected:
    // Kept as members so their addresses stay fixed for the whole test, letting expectations
    // compare loaded reference pointers against them.
    vx_pixelmap tex = Pixelmap("tex"), shade = Pixelmap("shade"), fog = Pixelmap("fog");
    void SetUp() override
    {
        Datafiles::SetUp();
        // Started before the pixelmaps are added: tex as a map, shade and fog as tables.
        ASSERT_EQ(VxObjDbBegin(), VX_OK);
        VxMapAdd(&tex);
        VxTableAdd(&shade);
        VxTableAdd(&fog);
    }
    void TearDown() override
    {
        // Shut down in reverse order of SetUp.
        VxObjDbEnd();
        Datafiles::TearDown();
    }
};

class MaterialFixtures : public MaterialFiles, public ::testing::WithParamInterface<Fixture> {};

TEST_P(MaterialFixtures, HandWrittenFileLoadsWithItsReferences)
{
    const Fixture& f = GetParam();
    Write("in.mat", f.file);
    vx_material* m = VxMaterialLoad(Path("in.mat").c_str());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(DiagRecorder::failures, std::vector<std::string>{});
    EXPECT_STREQ(m->identifier, "shiny");
    EXPECT_EQ(m->colour, 0xFF8000u);
    EXPECT_EQ(m->opacity, 200);
    EXPECT_EQ(m->ka, 0.25f);
    EXPECT_EQ(m->kd, 0.5f);
    EXPECT_EQ(m->ks, 0.75f);
    EXPECT_EQ(m->power, 16.0f);
    EXPECT_EQ(m->flags, 0x11005u);
    EXPECT_EQ(m->map_transform.m[2][0], 0.5f);
    EXPECT_EQ(m->map_transform.m[2][1], 0.25f);
    EXPECT_EQ(m->map_transform.m[1][1], 1.0f);
    EXPECT_EQ(m->index_base, 10);
    EXPECT_EQ(m->index_range, 31);
    EXPECT_EQ(m->fog_min, 2.0f);
    EXPECT_EQ(m->fog_max, 100.0f);
    EXPECT_EQ(m->fog_colour, 0x010203u);
    EXPECT_EQ(m->subdivide_tolerance, -5);
    EXPECT_EQ(m->colour_map, &tex);
    EXPECT_EQ(m->index_shade, &shade);
    EXPECT_EQ(m->index_fog, &fog);
    EXPECT_EQ(m->index_blend, nullptr);
    EXPECT_EQ(m->screendoor, nullptr);
    EXPECT_EQ(VxMaterialFind("shiny"), nullptr);  // not registered

    // Only fixtures that match the writer's own output are saved back; the MATERIAL_OLD spelling
    // loads but is not what the writer produces.
    if (f.saves_alike) {
        DfWriteModeSet(f.mode);
        // Save returns the number of materials written, here 1.
        EXPECT_EQ(VxMaterialSave(Path("out.mat").c_str(), m), 1u);
        EXPECT_EQ(ReadText("out.mat"), f.file);
    }
    VxMaterialFree(m);
}

INSTANTIATE_TEST_SUITE_P(MaterialDatafile, MaterialFixtures, ::testing::ValuesIn(kFixtures),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(MaterialFiles, OlderRecordKeepsSixteenFlagBitsAndUnknownNamesGiveNull)
{
    // Two materials. The first is an older 54-byte record (surface 20, 16-bit flags 2, transform
    // 26, "older" 6) with three references. The second is a current 66-byte record of 65 zero
    // bytes and an empty name. Each is closed by its own end chunk.
    Write("old.mat", kBinaryInfo + Chunk(4, 54) + kBinarySurface + B16(0x1005) + kBinaryTransform + Z("older") +
                         Chunk(30, 8) + Z("missing") + Chunk(32, 6) + Z("shade") + Chunk(29, 4) + Z("tex") +
                         Chunk(0, 0) + Chunk(60, 66) + std::string(65, '\0') + Z("") + Chunk(0, 0));
    vx_material* ms[3] = {};
    // Room for three, but the file holds two, so the count is 2 and ms[2] stays null.
    ASSERT_EQ(VxMaterialLoadMany(Path("old.mat").c_str(), ms, 3), 2u);
    EXPECT_STREQ(ms[0]->identifier, "older");
    // 0x1005 fits the 16-bit flags field the older record carries.
    EXPECT_EQ(ms[0]->flags, 0x1005u);
    EXPECT_EQ(ms[0]->colour, 0xFF8000u);
    EXPECT_EQ(ms[0]->index_range, 31);
    // Nothing added in SetUp is named "missing"; the unknown name leaves its field null and
    // records no failure, as checked below.
    EXPECT_EQ(ms[0]->index_blend, nullptr);
    EXPECT_EQ(ms[0]->screendoor, &shade);
    EXPECT_EQ(ms[0]->colour_map, nullptr);  // OPACITY_MAP_REF is passed over
    EXPECT_STREQ(ms[1]->identifier, "");
    // The all-zero record yields zero fields and an empty, non-null identifier.
    EXPECT_EQ(ms[1]->opacity, 0);
    EXPECT_TRUE(DiagRecorder::failures.empty());
    VxMaterialFree(ms[0]);
    VxMaterialFree(ms[1]);
    // A single load reads the first material and leaves the other unread;
    // a file without a material, or none at all, gives null.
    vx_material* first = VxMaterialLoad(Path("old.mat").c_str());
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->identifier, "older");
    VxMaterialFree(first);
    Write("empty.mat", kBinaryInfo);
    EXPECT_EQ(VxMaterialLoad(Path("empty.mat").c_str()), nullptr);
    EXPECT_EQ(VxMaterialLoad(Path("none.mat").c_str()), nullptr);
}

// In text, MATERIAL_OLD of the older record's length reads the older record.
TEST_F(MaterialFiles, TextOlderRecordByItsLength)
{
    Write("old.mat", kTextInfo + TextChunk("MATERIAL_OLD", 14) + "  struct    vx_material_old\n" +
                         Line("colour", "1,2,3", "colour") + Line("uint_8", "7", "opacity") +
                         Line("ufraction", "0.5", "ka") + Line("ufraction", "0.5", "kd") +
                         Line("ufraction", "0", "ks") + Line("scalar", "2", "power") +
                         Line("uint_16", "65535", "flags") + Line("vector2", "1,0", "map_transform.m[0]") +
                         Line("vector2", "0,1", "map_transform.m[1]") + Line("vector2", "0,0", "map_transform.m[2]") +
                         Line("uint_8", "1", "index_base") + Line("uint_8", "2", "index_range") +
                         Line("asciz", "\"old\"", "identifier") + TextChunk("END", 0));
    vx_material* m = VxMaterialLoad(Path("old.mat").c_str());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(DiagRecorder::failures, std::vector<std::string>{});
    EXPECT_STREQ(m->identifier, "old");
    EXPECT_EQ(m->colour, 0x010203u);
    EXPECT_EQ(m->flags, 0xFFFFu);
    EXPECT_EQ(m->index_range, 2);
    VxMaterialFree(m);
}

// Several materials written into one file come back in order with their
// own fields and references; null entries are passed over.
TEST_F(MaterialFiles, SaveManyWritesEveryMaterialIntoOneFile)
{
    vx_material* materials[3] = {VxMaterialAllocate("stone"), nullptr, VxMaterialAllocate("metal")};
    materials[0]->colour = 0x112233;
    materials[0]->colour_map = &tex;
    materials[2]->colour = 0x445566;
    materials[2]->index_fog = &fog;
    EXPECT_EQ(VxMaterialSaveMany(Path("many.mat").c_str(), materials, 3), 2u);
    vx_material* back[3] = {};
    ASSERT_EQ(VxMaterialLoadMany(Path("many.mat").c_str(), back, 3), 2u);
    EXPECT_STREQ(back[0]->identifier, "stone");
    EXPECT_EQ(back[0]->colour, 0x112233u);
    EXPECT_EQ(back[0]->colour_map, &tex);
    EXPECT_STREQ(back[1]->identifier, "metal");
    EXPECT_EQ(back[1]->colour, 0x445566u);
    EXPECT_EQ(back[1]->colour_map, nullptr);
    EXPECT_EQ(back[1]->index_fog, &fog);
    EXPECT_EQ(VxMaterialSaveMany(Path("no/such/dir/x.mat").c_str(), materials, 3), 0u);
    for (vx_material* m : back)
        if (m) VxMaterialFree(m);
    VxMaterialFree(materials[0]);
    VxMaterialFree(materials[2]);
}

// The binary fixture cut before its end chunk, or inside its last
// reference: one failure names the material and the file, and the
// material is not handed out.
TEST_F(MaterialFiles, AFileEndingInsideAMaterialHandsItNotOut)
{
    const std::string& whole = kFixtures[0].file;
    for (const std::size_t cut : {std::size_t{8}, std::size_t{10}}) {
        SCOPED_TRACE(cut);
        // Failures accumulate across iterations, so each cut starts from an empty record to
        // compare against a single message.
        DiagRecorder::failures.clear();
        Write("cut.mat", whole.substr(0, whole.size() - cut));
        EXPECT_EQ(VxMaterialLoad(Path("cut.mat").c_str()), nullptr);
        EXPECT_EQ(DiagRecorder::failures,
                  std::vector<std::string>{"Failure: VxMaterialLoadMany: the file ends inside material shiny" +
                                           Reading(Path("cut.mat"))});
        // The datafile stack must be unwound even when the load gives up mid-material.
        EXPECT_EQ(DfStackDepth(), 0u);
    }
}

TEST_F(MaterialFiles, ReferenceWithoutAMaterialIsPassedOver)
{
    Write("bad.mat", kTextInfo + TextChunk("COLOUR_MAP_REF", 1) + "  name \"tex\"\n" + TextChunk("END", 0));
    EXPECT_EQ(VxMaterialLoad(Path("bad.mat").c_str()), nullptr);
    EXPECT_EQ(
        DiagRecorder::failures,
        std::vector<std::string>{"Failure: DatafileStack type mismatch, wanted 3, got 21" + Reading(Path("bad.mat"))});
    // Even after that failure nothing is left on the datafile stack.
    EXPECT_EQ(DfStackDepth(), 0u);
}

}  // namespace
