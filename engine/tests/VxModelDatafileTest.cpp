#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/VxLevelBudget.h"
#include "engine/core/VxResource.h"
#include "engine/datafile/VxDatafile.h"
#include "engine/datafile/VxModelDatafile.h"
#include "engine/objdb/VxMaterial.h"
#include "engine/objdb/VxModel.h"
#include "engine/objdb/VxObjDb.h"
#include "engine/objdb/VxObjRegistry.h"
#include "engine/tests/VxDatafileFixture.h"
#include "engine/tests/VxTestSupport.h"

namespace {

using namespace vxdf;

const std::string kBinaryInfo = Chunk(18, 8) + B32(0xFACE) + B32(2);
const std::string kTextInfo = TextChunk("FILE_INFO", 3) + Struct("file_info") +
                              Line("enum_32", "FILE_TYPE_MODEL", "type") + Line("uint_32", "2", "version");

// The object database begun on top of the engine, with two registered
// materials.
class ModelFiles : public Datafiles {
protected:
    vx_material* red = nullptr;
    vx_material* blue = nullptr;
    void SetUp() override
    {
        Datafiles::SetUp();
        ASSERT_EQ(VxObjDbBegin(), VX_OK);
        red = VxMaterialAdd(VxMaterialAllocate("red"));
        blue = VxMaterialAdd(VxMaterialAllocate("blue"));
    }
    void TearDown() override
    {
        VxObjDbEnd();
        Datafiles::TearDown();
    }
};

// A triangle "tri" with flags 1, texture coordinates and the material
// "red" on its one face, as the writer must produce it in each encoding.
struct Fixture {
    const char* label;
    int mode;
    std::string file;
};

std::string TextVertex(const char* x, const char* y, const char* z)
{
    return Struct("vx_vertex") + Line("scalar", x, "p.v[X]") + Line("scalar", y, "p.v[Y]") +
           Line("scalar", z, "p.v[Z]");
}
std::string TextUv(const char* u, const char* v)
{
    return Struct("vx_vertex_uv") + Line("scalar", u, "map.v[0]") + Line("scalar", v, "map.v[1]");
}

const Fixture kFixtures[] = {
    {"binary", VX_DF_MODE_BINARY,
     kBinaryInfo + Chunk(54, 6) + B16(1) + Z("tri") +                                                 // MODEL
         Chunk(23, 40) + B32(3) + F(0) + F(0) + F(0) + F(1) + F(0) + F(0) + F(0) + F(2.5f) + F(-1) +  // VERTICES
         Chunk(24, 28) + B32(3) + F(0) + F(0) + F(1) + F(0) + F(0) + F(0.5f) +                        // VERTEX_UV
         Chunk(53, 13) + B32(1) + B16(0) + B16(1) + B16(2) + B16(0x8001) + B8(3) +                    // FACES
         Chunk(22, 8) + B32(1) + Z("red") +                                                           // MATERIAL_INDEX
         Chunk(26, 10) + B32(1) + B32(2) + B16(1) +                                                   // FACE_MATERIAL
         Chunk(0, 0)},
    {"text", VX_DF_MODE_TEXT,
     kTextInfo + TextChunk("MODEL", 3) + Struct("vx_model") + Line("uint_16", "1", "flags") +
         Line("asciz", "\"tri\"", "identifier") + TextChunk("VERTICES", 13) + " count 3\n" + TextVertex("0", "0", "0") +
         TextVertex("1", "0", "0") + TextVertex("0", "2.5", "-1") + TextChunk("VERTEX_UV", 10) + " count 3\n" +
         TextUv("0", "0") + TextUv("1", "0") + TextUv("0", "0.5") + TextChunk("FACES", 7) + " count 1\n" +
         Struct("vx_face") + Line("uint_16", "0", "vertices[0]") + Line("uint_16", "1", "vertices[1]") +
         Line("uint_16", "2", "vertices[2]") + Line("uint_16", "32769", "smoothing") + Line("uint_8", "3", "flags") +
         TextChunk("MATERIAL_INDEX", 2) + " count 1\n" + "  name \"red\"\n" + TextChunk("FACE_MATERIAL", 3) +
         "  block 1\n  size 2\n    00000000: 0001\n" + TextChunk("END", 0)},
};

void PrintTo(const Fixture& f, std::ostream* os) { *os << f.label; }

class ModelFixtures : public ModelFiles, public ::testing::WithParamInterface<Fixture> {};

TEST_P(ModelFixtures, HandWrittenFileLoadsAndSavesAlike)
{
    const Fixture& f = GetParam();
    Write("in.dat", f.file);
    vx_model* m = VxModelLoad(Path("in.dat").c_str());
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(m->identifier, "tri");
    EXPECT_EQ(m->flags, 1);
    ASSERT_EQ(m->nvertices, 3);
    ASSERT_EQ(m->nfaces, 1);
    EXPECT_TRUE(VxResIsChild(m, m->vertices));
    EXPECT_TRUE(VxResIsChild(m, m->faces));
    ExpectNear3(m->vertices[2].p, 0, 2.5f, -1);
    EXPECT_EQ(m->vertices[1].map.v[0], 1.0f);
    EXPECT_EQ(m->vertices[2].map.v[1], 0.5f);
    const vx_face& face = m->faces[0];
    EXPECT_EQ(face.vertices[0], 0);
    EXPECT_EQ(face.vertices[2], 2);
    EXPECT_EQ(face.smoothing, 0x8001);
    EXPECT_EQ(face.flags, 3);
    EXPECT_EQ(face.material, red);
    EXPECT_EQ(DiagRecorder::failures, std::vector<std::string>{});
    EXPECT_EQ(VxModelFind("tri"), nullptr);  // not registered

    DfWriteModeSet(f.mode);
    EXPECT_EQ(VxModelSave(Path("out.dat").c_str(), m), 1u);
    EXPECT_EQ(ReadText("out.dat"), f.file);
    VxModelFree(m);
}

// Materials are numbered from 1 in the index, 0 is no material, and a
// number at or beyond the index's end gives no material either.
TEST_P(ModelFixtures, FaceMaterialNumbersRoundTrip)
{
    vx_model* m = VxModelAllocate("quad", 4, 4);
    ASSERT_NE(m, nullptr);
    m->flags = 0xFFFF;
    for (int i = 0; i < 4; ++i) {
        m->vertices[i].p = V3(float(i), float(i * i), -float(i));
        m->faces[i] = vx_face{};
        m->faces[i].vertices[0] = vx_uint16(i);
        m->faces[i].vertices[1] = vx_uint16((i + 1) % 4);
        m->faces[i].vertices[2] = vx_uint16((i + 2) % 4);
    }
    m->vertices[3].map.v[1] = -0.0f;  // counts as zero
    m->faces[0].material = blue;
    m->faces[1].material = red;
    m->faces[3].material = blue;
    DfWriteModeSet(GetParam().mode);
    ASSERT_EQ(VxModelSave(Path("quad.dat").c_str(), m), 1u);
    if (GetParam().mode == VX_DF_MODE_BINARY) {
        // No texture coordinates, so no VERTEX_UV.
        EXPECT_EQ(ChunkIds(Read("quad.dat")), (std::vector<vx_uint32>{18, 54, 23, 53, 22, 26, 0}));
    } else {
        EXPECT_EQ(ReadText("quad.dat").find("VERTEX_UV"), std::string::npos);
    }
    // The index lists the materials in the order the faces first use them
    // (blue, then red), not in the order they lie in memory, so a model is
    // written as the same bytes in every run.
    const std::string written = Read("quad.dat");
    ASSERT_NE(written.find("blue"), std::string::npos);
    EXPECT_LT(written.find("blue"), written.find("red"));
    vx_model* back = VxModelLoad(Path("quad.dat").c_str());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->flags, 0x17);  // only the file's flags survive
    ASSERT_EQ(back->nfaces, 4);
    EXPECT_EQ(back->faces[0].material, blue);
    EXPECT_EQ(back->faces[1].material, red);
    EXPECT_EQ(back->faces[2].material, nullptr);
    EXPECT_EQ(back->faces[3].material, blue);
    for (int i = 0; i < 4; ++i) {
        ExpectNear3(back->vertices[i].p, float(i), float(i * i), -float(i));
        EXPECT_EQ(back->faces[i].vertices[1], (i + 1) % 4);
    }
    VxModelFree(back);

    // Faces without materials: no index and no face materials.
    for (int i = 0; i < 4; ++i)
        m->faces[i].material = nullptr;
    ASSERT_EQ(VxModelSave(Path("plain.dat").c_str(), m), 1u);
    if (GetParam().mode == VX_DF_MODE_BINARY)
        EXPECT_EQ(ChunkIds(Read("plain.dat")), (std::vector<vx_uint32>{18, 54, 23, 53, 0}));
    else
        EXPECT_EQ(ReadText("plain.dat").find("MATERIAL_INDEX"), std::string::npos);
    VxModelFree(m);
    EXPECT_TRUE(DiagRecorder::failures.empty());
}

INSTANTIATE_TEST_SUITE_P(ModelDatafile, ModelFixtures, ::testing::ValuesIn(kFixtures),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(ModelFiles, FaceMaterialBeyondTheIndexIsNoMaterial)
{
    Write("m.dat", kBinaryInfo + Chunk(54, 4) + B16(0) + Z("m") + Chunk(53, 4 + 27) + B32(3) + std::string(27, '\0') +
                       Chunk(22, 13) + B32(2) + Z("red") + Z("blue") + Chunk(26, 14) + B32(3) + B32(2) + B16(2) +
                       B16(3) + B16(0xFFFF) + Chunk(0, 0));
    vx_model* m = VxModelLoad(Path("m.dat").c_str());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->faces[0].material, blue);
    EXPECT_EQ(m->faces[1].material, nullptr);
    EXPECT_EQ(m->faces[2].material, nullptr);
    VxModelFree(m);
    EXPECT_TRUE(DiagRecorder::failures.empty());
}

// The oldest chunk set builds a model bottom-up: names, vertices with
// texture coordinates, faces numbering the names from 0, then the model.
TEST_F(ModelFiles, OldestChunkSetBuildsTheModelBottomUp)
{
    std::string vertices;
    for (int i = 0; i < 3; ++i)
        vertices += F(float(i)) + F(0) + F(1) + F(0.25f * float(i)) + F(0.5f);
    Write("old.dat", kBinaryInfo + Chunk(9, 9) + std::string("red\0blue\0", 9) + Chunk(11, 60) + vertices +
                         Chunk(12, 24) + B16(0) + B16(1) + B16(2) + B16(1) + B32(0x10000) + B16(2) + B16(1) + B16(0) +
                         B16(7) + B32(0x30005) + Chunk(13, 7) + B16(0xFF) + Z("ship") + Chunk(21, 12) + F(1) + F(2) +
                         F(3) + Chunk(0, 0));
    vx_model* m = VxModelLoad(Path("old.dat").c_str());
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(m->identifier, "ship");
    EXPECT_EQ(m->flags, 0x17);
    ASSERT_EQ(m->nvertices, 3);
    ASSERT_EQ(m->nfaces, 2);
    EXPECT_TRUE(VxResIsChild(m, m->vertices));
    EXPECT_TRUE(VxResIsChild(m, m->faces));
    ExpectNear3(m->vertices[2].p, 2, 0, 1);
    EXPECT_EQ(m->vertices[2].map.v[0], 0.5f);
    EXPECT_EQ(m->faces[0].material, blue);
    EXPECT_EQ(m->faces[0].smoothing, 0xFFFF);  // low 16 bits 0
    EXPECT_EQ(m->faces[1].material, nullptr);  // 7 is beyond the two names
    EXPECT_EQ(m->faces[1].smoothing, 5);
    ExpectNear3(m->pivot, 1, 2, 3);
    VxModelFree(m);
    EXPECT_TRUE(DiagRecorder::failures.empty());
}

TEST_F(ModelFiles, OldFacesConvertByteSmoothingGroups)
{
    std::string faces;
    for (vx_uint8 s : {1, 16, 17, 0})
        faces += B16(0) + B16(0) + B16(0) + B8(s) + B8(1);
    Write("old1.dat", kBinaryInfo + Chunk(27, 5) + Z("old1") + Chunk(25, 4 + 32) + B32(4) + faces + Chunk(0, 0));
    vx_model* m = VxModelLoad(Path("old1.dat").c_str());
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(m->identifier, "old1");
    EXPECT_EQ(m->flags, 0);
    ASSERT_EQ(m->nfaces, 4);
    EXPECT_EQ(m->faces[0].smoothing, 0x0001);
    EXPECT_EQ(m->faces[1].smoothing, 0x8000);
    EXPECT_EQ(m->faces[2].smoothing, 0x0001);
    EXPECT_EQ(m->faces[3].smoothing, 0xFFFF);
    EXPECT_EQ(m->faces[3].flags, 1);
    VxModelFree(m);
}

TEST_F(ModelFiles, LoadTakesTheFirstOfSeveralAndCountFreesWhatItCounts)
{
    std::string file = kBinaryInfo;
    for (const char* name : {"a", "b", "c"})
        file += Chunk(54, 4) + B16(0) + Z(name) + Chunk(0, 0);
    Write("three.dat", file);
    vx_model* m = VxModelLoad(Path("three.dat").c_str());
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(m->identifier, "a");
    VxModelFree(m);
    vx_model* two[3] = {};
    EXPECT_EQ(VxModelLoadMany(Path("three.dat").c_str(), two, 2), 2u);
    EXPECT_STREQ(two[1]->identifier, "b");
    EXPECT_EQ(two[2], nullptr);
    VxModelFree(two[0]);
    VxModelFree(two[1]);

    const vx_uint32 held = VxResSizeTotal(VxObjDbRoot());
    vx_uint16 count = 99;
    EXPECT_EQ(VxModelFileCount(Path("three.dat").c_str(), &count), VX_OK);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(VxResSizeTotal(VxObjDbRoot()), held);
    EXPECT_EQ(VxModelFileCount(Path("three.dat").c_str(), nullptr), VX_OK);
    EXPECT_EQ(VxModelFileCount(Path("none.dat").c_str(), &count), VX_ERROR_FAILED);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(VxModelLoad(Path("none.dat").c_str()), nullptr);
}

// A file that ends before a model's end chunk (inside its vertices, after
// them, inside its faces): the model is not handed out, one failure names
// it and the file, and the models before it come back whole.
TEST_F(ModelFiles, AModelTheFileEndsInsideIsAFailureAndIsNotHandedOut)
{
    const std::string arrays = Chunk(23, 40) + B32(3) + std::string(36, '\0') +                     // VERTICES
                               Chunk(53, 13) + B32(1) + B16(0) + B16(1) + B16(2) + B16(1) + B8(0);  // FACES
    const std::string whole = Chunk(54, 5) + B16(0) + Z("ok") + arrays + Chunk(0, 0);
    // From the model chunk's 14 bytes on, the vertices' count ends at 26,
    // the vertices at 62 and the faces' count at 74: cut after one vertex,
    // after the vertices, and inside the face.
    const std::string cut = Chunk(54, 6) + B16(0) + Z("cut") + arrays + Chunk(0, 0);
    for (const std::size_t keep : {std::size_t{38}, std::size_t{62}, std::size_t{79}}) {
        SCOPED_TRACE(keep);
        DiagRecorder::failures.clear();
        Write("cut.dat", kBinaryInfo + whole + cut.substr(0, keep));
        const vx_uint32 held = VxResSizeTotal(VxObjDbRoot());
        vx_model* models[2] = {};
        ASSERT_EQ(VxModelLoadMany(Path("cut.dat").c_str(), models, 2), 1u);
        EXPECT_STREQ(models[0]->identifier, "ok");
        EXPECT_EQ(models[0]->nvertices, 3);
        EXPECT_EQ(models[1], nullptr);
        EXPECT_EQ(DiagRecorder::failures, std::vector<std::string>{"Failure: VxModelLoadMany: the file ends inside "
                                                                   "model cut" +
                                                                   Reading(Path("cut.dat"))});
        EXPECT_EQ(DfStackDepth(), 0u);
        VxModelFree(models[0]);
        EXPECT_EQ(VxResSizeTotal(VxObjDbRoot()), held);
    }
}

// A level whose memory budget has no room left for a model: the model is
// not handed out, and one warning names the file and the model; the next
// level's account has the room again, and the model freed gives its charge
// back.
TEST_F(ModelFiles, AModelThatWouldPassTheLevelsMemoryBudgetIsLeftOutNamingTheFile)
{
    const std::string arrays = Chunk(23, 40) + B32(3) + std::string(36, '\0') +                     // VERTICES
                               Chunk(53, 13) + B32(1) + B16(0) + B16(1) + B16(2) + B16(1) + B8(0);  // FACES
    Write("big.dat", kBinaryInfo + Chunk(54, 6) + B16(0) + Z("big") + arrays + Chunk(0, 0));
    VxLevelBudgetNewLevel();
    ASSERT_TRUE(VxLevelBudgetTake(VX_LEVEL_BUDGET_BYTES - 64, "other.dat", "the rest"));
    const vx_uint32 held = VxResSizeTotal(VxObjDbRoot());
    vx_model* models[1] = {};
    EXPECT_EQ(VxModelLoadMany(Path("big.dat").c_str(), models, 1), 0u);
    EXPECT_EQ(VxResSizeTotal(VxObjDbRoot()), held);
    ASSERT_EQ(DiagRecorder::warnings.size(), 1u);
    // (Cut to the message's size: the test's folder is long.)
    EXPECT_EQ(DiagRecorder::warnings[0],
              ("Warning: " + Path("big.dat") + ": model big (1 KB) would pass the level's memory budget; left out")
                  .substr(0, VX_DIAG_MESSAGE_SIZE - 1));
    EXPECT_EQ(DiagRecorder::failures, std::vector<std::string>{});
    VxLevelBudgetNewLevel();
    vx_model* m = VxModelLoad(Path("big.dat").c_str());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(VxLevelBudgetCharged(), 3 * sizeof(vx_vertex) + sizeof(vx_face));
    VxModelFree(m);
    EXPECT_EQ(VxLevelBudgetCharged(), 0u);
    VxLevelBudgetNewLevel();
}

TEST_F(ModelFiles, SaveRefusesAModelWithoutFacesAndSaysSo)
{
    vx_model* m = VxModelAllocate("bare", 3, 0);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(VxModelSave(Path("bare.dat").c_str(), m), 0u);
    EXPECT_EQ(
        DiagRecorder::warnings,
        (std::vector<std::string>{"Warning: bare", "Warning: Model must have vertex and face information to save.",
                                  "Warning: This information may have neem stripped on addition to",
                                  "Warning: the registry. To prevent this, set the VX_MODF_UPDATEABLE"}));
    EXPECT_EQ(DiagRecorder::failures,
              std::vector<std::string>{"Failure: flag before adding the model to the registry."});
    EXPECT_EQ(ChunkIds(Read("bare.dat")), std::vector<vx_uint32>{18});
    EXPECT_EQ(VxModelSave(Path("no/such/dir/x.dat").c_str(), m), 0u);
    VxModelFree(m);
}

// Several models written into one file come back in order, each with its
// own arrays; null entries and a model without faces are not written.
TEST_F(ModelFiles, SaveManyWritesEveryModelIntoOneFile)
{
    vx_model* models[4] = {VxModelAllocate("first", 3, 1), nullptr, VxModelAllocate("bare", 3, 0),
                           VxModelAllocate("second", 4, 2)};
    for (vx_model* m : {models[0], models[3]}) {
        ASSERT_NE(m, nullptr);
        for (int i = 0; i < m->nvertices; ++i)
            m->vertices[i].p = V3(float(i), float(m->nvertices), 0.0f);
        for (int f = 0; f < m->nfaces; ++f) {
            m->faces[f] = vx_face{};
            m->faces[f].vertices[0] = 0;
            m->faces[f].vertices[1] = vx_uint16(f + 1);
            m->faces[f].vertices[2] = vx_uint16(f + 2);
            m->faces[f].material = f ? blue : red;
        }
    }
    EXPECT_EQ(VxModelSaveMany(Path("many.dat").c_str(), models, 4), 2u);
    EXPECT_EQ(DiagRecorder::failures.size(), 1u);  // the model without faces
    vx_model* back[4] = {};
    ASSERT_EQ(VxModelLoadMany(Path("many.dat").c_str(), back, 4), 2u);
    EXPECT_STREQ(back[0]->identifier, "first");
    EXPECT_STREQ(back[1]->identifier, "second");
    EXPECT_EQ(back[0]->nfaces, 1);
    ASSERT_EQ(back[1]->nfaces, 2);
    EXPECT_EQ(back[1]->faces[1].material, blue);
    ExpectNear3(back[1]->vertices[3].p, 3.0f, 4.0f, 0.0f);
    EXPECT_EQ(VxModelSaveMany(Path("no/such/dir/x.dat").c_str(), models, 4), 0u);
    for (vx_model* m : back)
        if (m) VxModelFree(m);
    for (vx_model* m : models)
        if (m) VxModelFree(m);
}

// Files a chunk of which must be refused: the report, and the model whose
// chunk it was is not handed out (the failure named its file). Every file
// ends with a good model "ok" that must still load after the bad chunk,
// unless the bad chunk runs to the end of the file.
struct BadFile {
    const char* label;
    std::string body;
    const char* failure;
    bool toTheEnd;  // the bad chunk runs to the end of the file
};

const std::string kModel = Chunk(54, 4) + B16(0) + Z("m");

const BadFile kBadFiles[] = {
    {"vertices_without_a_model", Chunk(23, 16) + B32(1) + F(1) + F(2) + F(3),
     "Failure: DatafileStack type mismatch, wanted 8, got 21", false},
    {"vertex_count_beyond_16_bits", kModel + Chunk(23, 16) + B32(0x10000) + F(1) + F(2) + F(3),
     "Failure: Vertices: too many entries: 65536", false},
    {"vertex_count_beyond_the_chunk", kModel + Chunk(23, 16) + B32(5) + F(1) + F(2) + F(3),
     "Failure: Vertices: 5 entries longer than their chunk", false},
    {"face_count_beyond_16_bits", kModel + Chunk(53, 13) + B32(70000) + std::string(9, '\0'),
     "Failure: Faces: too many entries: 70000", false},
    {"old_face_count_beyond_16_bits", kModel + Chunk(25, 12) + B32(0xFFFFFFFF) + std::string(8, '\0'),
     "Failure: Faces: too many entries: 4294967295", false},
    {"material_index_count_wraps", kModel + Chunk(22, 8) + B32(0xFFFFFFFF) + Z("red"),
     "Failure: Material Index: too many entries: 4294967295", false},
    {"material_index_beyond_the_chunk", kModel + Chunk(22, 8) + B32(9) + Z("red"),
     "Failure: Material Index: 9 entries longer than their chunk", false},
    {"face_materials_without_an_index", kModel + Chunk(26, 10) + B32(1) + B32(2) + B16(1),
     "Failure: DatafileStack type mismatch, wanted 5, got 8", false},
    {"face_materials_without_a_model", Chunk(22, 8) + B32(1) + Z("red") + Chunk(26, 10) + B32(1) + B32(2) + B16(1),
     "Failure: DatafileStack type mismatch, wanted 8, got 21", false},
    {"more_face_materials_than_faces",
     kModel + Chunk(53, 13) + B32(1) + std::string(9, '\0') + Chunk(22, 8) + B32(1) + Z("red") + Chunk(26, 12) +
         B32(2) + B32(2) + B16(1) + B16(1),
     "Failure: Face Materials: too many entries", false},
    {"more_uvs_than_vertices",
     kModel + Chunk(23, 16) + B32(1) + F(1) + F(2) + F(3) + Chunk(24, 20) + B32(2) + F(0.5f) + F(0.25f) + F(9) + F(9),
     "Failure: Vertex UV: too many entries", false},
    {"uvs_without_a_model", Chunk(24, 12) + B32(1) + F(0.5f) + F(0.25f),
     "Failure: DatafileStack type mismatch, wanted 8, got 21", false},
    {"pivot_without_a_model", Chunk(21, 12) + F(1) + F(2) + F(3),
     "Failure: DatafileStack type mismatch, wanted 8, got 21", false},
    {"old_faces_without_vertices", Chunk(12, 12) + std::string(12, '\0'),
     "Failure: DatafileStack type mismatch, wanted 6, got 21", false},
    {"old_model_without_faces", Chunk(13, 4) + B16(0) + Z("m"),
     "Failure: DatafileStack type mismatch, wanted 7, got 21", false},
    {"old_material_index_cut_short", Chunk(9, 100) + "red", "Failure: could not read material index", true},
    {"old_material_index_of_65536_names", Chunk(9, 65536) + std::string(65536, '\0'),
     "Failure: Material Index: too many entries: 65536", false},
    // Chunks whose length runs past the end of the file: inside the model
    // (read whole by their handler, or passed over unknown) the file ends
    // inside it; the model's end chunk swallows the model after it.
    {"pivot_running_past_the_end", kModel + Chunk(21, 1000) + F(1) + F(2) + F(3),
     "Failure: VxModelLoadMany: the file ends inside model m", true},
    {"unknown_chunk_running_past_the_end", kModel + Chunk(99, 1000) + F(1),
     "Failure: VxModelLoadMany: the file ends inside model m", true},
    {"end_running_past_the_end", kModel + Chunk(0, 1000) + Chunk(54, 5) + B16(0) + Z("ok") + Chunk(0, 0),
     "Failure: DfChunksInterpret: chunk END runs past the end of the file", true},
};

class BadModelFiles : public ModelFiles, public ::testing::WithParamInterface<BadFile> {};

TEST_P(BadModelFiles, AreReportedAndTheModelIsNotHandedOut)
{
    const BadFile& f = GetParam();
    Write("bad.dat",
          kBinaryInfo + f.body + (f.toTheEnd ? "" : Chunk(0, 0) + Chunk(54, 5) + B16(0) + Z("ok") + Chunk(0, 0)));
    const vx_uint32 held = VxResSizeTotal(VxObjDbRoot());
    vx_model* models[2] = {};
    const vx_uint32 n = VxModelLoadMany(Path("bad.dat").c_str(), models, 2);
    EXPECT_EQ(DiagRecorder::failures, std::vector<std::string>{f.failure + Reading(Path("bad.dat"))});
    EXPECT_EQ(DfStackDepth(), 0u);
    if (f.toTheEnd) {
        EXPECT_EQ(n, 0u);
    } else {
        ASSERT_EQ(n, 1u);
        EXPECT_STREQ(models[0]->identifier, "ok");
    }
    for (vx_uint32 i = 0; i < n; ++i)
        VxModelFree(models[i]);
    // Nothing the refused chunks made is left behind.
    EXPECT_EQ(VxResSizeTotal(VxObjDbRoot()), held);
}

INSTANTIATE_TEST_SUITE_P(ModelDatafile, BadModelFiles, ::testing::ValuesIn(kBadFiles),
                         [](const auto& info) { return std::string(info.param.label); });

// In text a refused chunk's lines are passed over, not read as chunks.
TEST_F(ModelFiles, TextChunkWithoutItsModelIsPassedOver)
{
    Write("bad.txt", kTextInfo + TextChunk("VERTICES", 5) + " count 1\n" + TextVertex("1", "2", "3") +
                         TextChunk("MODEL", 3) + Struct("vx_model") + Line("uint_16", "0", "flags") +
                         Line("asciz", "\"ok\"", "identifier") + TextChunk("END", 0));
    vx_model* m = VxModelLoad(Path("bad.txt").c_str());
    EXPECT_EQ(
        DiagRecorder::failures,
        std::vector<std::string>{"Failure: DatafileStack type mismatch, wanted 8, got 21" + Reading(Path("bad.txt"))});
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(m->identifier, "ok");
    VxModelFree(m);
}

}  // namespace
