// Prelighting: the level map's "PreLighting:" record, the two Lit file
// versions (colours, shade index, progress, line ends), the material step,
// and the faults of bad files (a missing model, a bad line end, a model
// without faces, a file that ends early, an overlong name).
#include "game/world/effects/QVPreLight.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/VxDiag.h"
#include "engine/objdb/VxMaterial.h"
#include "engine/objdb/VxModel.h"
#include "engine/objdb/VxObjDb.h"
#include "engine/objdb/VxObjRegistry.h"
#include "framework/tests/KrTestSupport.h"
#include "game/base/QVCallJournal.h"
#include "game/base/QVStatus.h"
#include "game/base/QVstartMap.h"
#include "game/base/QvLevelMap.h"
#include "game/base/tests/MapFileTestSupport.h"
#include "game/base/tests/StatusLineRecording.h"
#include "platform/FileSystem.h"
#include "platform/backend/HeadlessBackend.h"

namespace {

using Lines = std::vector<std::string>;

using statustest::StatusLines;
Lines& Reports()
{
    static Lines lines;
    return lines;
}
void RecordReport(const char* text) { Reports().emplace_back(text); }

// The material flags the step sets and clears.
constexpr vx_uint32 Lit = 0x1, Prelit = 0x2, Smooth = 0x4;

// Version 1.01 records.
struct Colour {
    int red, green, blue, index;
};
std::string Record(const Colour& c)
{
    std::string out;
    for (int v : {c.red, c.green, c.blue, c.index})
        for (int b = 0; b < 4; ++b)
            out.push_back(static_cast<char>(static_cast<std::uint32_t>(v) >> (8 * b)));
    return out;
}
std::string Model101(const std::string& name, const std::vector<Colour>& colours, const char* end = "\n")
{
    std::string out = name + "\nvertcount: " + std::to_string(colours.size()) + end;
    for (const Colour& c : colours)
        out += Record(c);
    return out;
}
std::string Vertex100(int n, int r, int g, int b)
{
    return "Vertex #" + std::to_string(n) + "\nred: " + std::to_string(r) + "\ngreen: " + std::to_string(g) +
           "\nblue: " + std::to_string(b) + "\n";
}

class QVPreLightTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::headless::Reset();
        ASSERT_EQ(VxBegin(), VX_OK);
        Reports().clear();
        previous_ = VxDiagHandlerSet(&handler_);
        statustest::RecordStatusLines();
        StartMap.Release();
        QVCallJournal::Clear();
        material_ = VxMaterialAllocate("stone");
        material_->flags = Lit;
        material_->index_base = 10;
        material_->index_range = 31;
        VxMaterialAdd(material_);
    }
    void TearDown() override
    {
        statustest::StopRecordingStatusLines();
        StartMap.Release();
        if (!previousDir_.empty()) platform::SetCurrentDirectory(previousDir_);
        VxDiagHandlerSet(previous_);
        VxEnd();
        platform::headless::Reset();
    }

    // A registered model of that many vertices and faces, its faces all of
    // the test's material.
    vx_model* Model(const char* name, int vertices, int faces = 1)
    {
        vx_model* model = VxModelAllocate(name, vertices, faces);
        // Kept whole in the registry, as the level's scene loaders keep theirs.
        model->flags |= VX_MODF_UPDATEABLE;
        for (int f = 0; f < faces; ++f) {
            model->faces[f].material = material_;
            for (int c = 0; c < 3; ++c)
                model->faces[f].vertices[c] = static_cast<vx_uint16>(vertices > 0 ? (f + c) % vertices : 0);
        }
        VxModelAdd(model);
        return model;
    }
    void Apply(const std::string& bytes)
    {
        const std::string path = folder_.write("level.lit", bytes);
        QVPreLight prelight;
        prelight.ApplyLitFile(path.c_str());
    }
    std::string ReadError() const { return "ERROR: Error reading Lit file " + folder_.path() + "/level.lit."; }
    std::string ReadWarning() const { return "Warning: Error reading Lit file " + folder_.path() + "/level.lit."; }

    maptest::ScratchFolder folder_;
    vx_diaghandler handler_{"test", &RecordReport, &RecordReport};
    vx_diaghandler* previous_ = nullptr;
    vx_material* material_ = nullptr;
    std::string previousDir_;
};

// The shade index: low 8 bits of trunc(64 x ((46 r + 80 g + 25 b) / 3 /
// 256)) in single precision; far out-of-range colours keep the low bits.
TEST_F(QVPreLightTest, TheShadeIndexOfAColour)
{
    const struct {
        int r, g, b;
        int index;
    } cases[] = {
        {255, 255, 255, 136},                    // 3208
        {0, 0, 0, 0},         {255, 0, 0, 209},  // 977.5
        {0, 255, 0, 164},                        // 1700
        {0, 0, 255, 19},                         // 531.25
        {1, 1, 1, 12},                           // 12.58
        {-3, 0, 0, 245},                         // -11.5 -> -11
        {100000, 0, 0, 0x65},                    // 383333.34 -> 383333 = 0x5D965
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.r << " " << c.g << " " << c.b);
        EXPECT_EQ(QVPreLight::ShadeIndex(c.r, c.g, c.b), c.index);
    }
    // Extreme values give a byte, without an integer overflow.
    QVPreLight::ShadeIndex(2147483647, 2147483647, 2147483647);
    QVPreLight::ShadeIndex(-2147483647 - 1, 0, 0);
}

// Version 1.00: each record sets its vertex's colour bytes and shade
// index; a number equal to the vertex count is ignored; the materials
// become prelit, smooth, unlit over 0..62.
TEST_F(QVPreLightTest, Version100SetsColoursAndShadeIndices)
{
    vx_model* model = Model("hall", 3);
    Apply("QVLITV100\nnodecount: 1\nhall\n4\n" + Vertex100(0, 255, 255, 255) + Vertex100(2, 256 + 10, 20, 30) +
          Vertex100(3, 1, 2, 3) + Vertex100(-1, 1, 2, 3));
    EXPECT_EQ(StatusLines(), Lines{});
    EXPECT_EQ(Reports(), Lines{});
    EXPECT_EQ(model->vertices[0].red, 255);
    EXPECT_EQ(model->vertices[0].index, 136);
    EXPECT_EQ(model->vertices[1].red, 0);
    EXPECT_EQ(model->vertices[1].index, 0);
    EXPECT_EQ(model->vertices[2].red, 10);
    EXPECT_EQ(model->vertices[2].grn, 20);
    EXPECT_EQ(model->vertices[2].blu, 30);
    EXPECT_EQ(model->vertices[2].index, QVPreLight::ShadeIndex(266, 20, 30));
    EXPECT_EQ(material_->flags, Prelit | Smooth);
    EXPECT_EQ(material_->index_base, 0);
    EXPECT_EQ(material_->index_range, 62);
}

// A 1.00 model that is not found is the failure, and its four-line records
// are passed over: the next model is read where it stands. Before, its
// records were read as the next name and the rest of the file was lost.
TEST_F(QVPreLightTest, Version100SkipsTheRecordsOfAMissingModel)
{
    vx_model* model = Model("hall", 1);
    Apply("QVLITV100\nnodecount: 2\nghost\n2\n" + Vertex100(0, 1, 1, 1) + Vertex100(1, 2, 2, 2) + "hall\n1\n" +
          Vertex100(0, 255, 255, 255));
    EXPECT_EQ(StatusLines(), Lines{"ERROR: Couldn't find model ghost for prelighting."});
    EXPECT_EQ(Reports(),
              Lines{"Failure: Couldn't find model ghost for prelighting. (reading " + folder_.path() + "/level.lit)"});
    EXPECT_EQ(model->vertices[0].index, 136);
}

// Version 1.01: progress in whole percent (never 0), the colour bytes as
// stored, "Done" at the end; LF and CR LF after the vertex count.
TEST_F(QVPreLightTest, Version101ShowsProgressAndTakesLfOrCrLf)
{
    for (const char* end : {"\n", "\r\n"}) {
        SCOPED_TRACE(end[0] == '\r' ? "CR LF" : "LF");
        StatusLines().clear();
        vx_model* a = Model("a", 2);
        vx_model* b = Model("b", 1);
        vx_model* c = Model("c", 1);
        Apply(std::string("QVLITV101\n3\n") + Model101("a", {{1, 2, 3, 4}, {0x1FF, 0x102, 0x103, 0x1FE}}, end) +
              Model101("b", {{10, 20, 30, 40}}, end) + Model101("c", {{255, 255, 255, 7}}, end));
        EXPECT_EQ(StatusLines(),
                  (Lines{"Prelighting Level: 33%", "Prelighting Level: 66%", "Prelighting Level: Done"}));
        EXPECT_EQ(Reports(), Lines{});
        EXPECT_EQ(a->vertices[0].red, 1);
        EXPECT_EQ(a->vertices[0].index, 4);
        EXPECT_EQ(a->vertices[1].red, 0xFF);
        EXPECT_EQ(a->vertices[1].grn, 2);
        EXPECT_EQ(a->vertices[1].blu, 3);
        EXPECT_EQ(a->vertices[1].index, 0xFE);
        EXPECT_EQ(b->vertices[0].blu, 30);
        EXPECT_EQ(c->vertices[0].index, 7);  // stored, not derived
        EXPECT_EQ(material_->flags, Prelit | Smooth);
        for (vx_model* m : {a, b, c})
            VxModelFree(m);
    }
}

// A 1.01 model that is not found is reported (the status line and a trace)
// and its 16-byte records are passed over; before, they were read as the
// next name. A count that differs from the model's is the failure; records
// past its vertices are dropped.
TEST_F(QVPreLightTest, Version101SkipsAMissingModelAndReportsABadCount)
{
    vx_model* hall = Model("hall", 1);
    krtest::TraceCapture trace;
    Apply("QVLITV101\n2\n" + Model101("ghost", {{65, 66, 67, 10}, {10, 10, 10, 10}}) +
          Model101("hall", {{9, 8, 7, 6}, {1, 1, 1, 1}}));
    EXPECT_EQ(StatusLines(), (Lines{"ERROR: Couldn't find model ghost for prelighting.", "Prelighting Level: 50%",
                                    "PRELIGHT: Bad number of vertices in model hall.\n", "Prelighting Level: Done"}));
    EXPECT_EQ(Reports(), Lines{"Failure: PRELIGHT: Bad number of vertices in model hall. (reading " + folder_.path() +
                               "/level.lit)\n"});
    EXPECT_NE(trace.all().find("Couldn't find model ghost for prelighting.\n"), std::string::npos);
    EXPECT_EQ(hall->vertices[0].red, 9);
    EXPECT_EQ(hall->vertices[0].index, 6);
}

// A bad line end, a listed model without faces and a file that ends inside
// its data stop the reading there with the read error; what came before
// stays. Before, a bad line end was taken as the first byte of the
// records, a faceless model was updated, and the records a short file
// lacks were taken as read.
TEST_F(QVPreLightTest, BadFilesStopWithTheReadError)
{
    const struct {
        const char* label;
        std::string bytes;
        int hallBlue = 0;  // what the file set before it went wrong
    } cases[] = {
        {"bad line end", "QVLITV101\n2\n" + Model101("first", {{5, 5, 5, 5}}) + Model101("hall", {{1, 2, 3, 4}}, "\r")},
        {"CR then not LF",
         "QVLITV101\n2\n" + Model101("first", {{5, 5, 5, 5}}) + Model101("hall", {{1, 2, 3, 4}}, "\r\r")},
        {"blank after the count",
         "QVLITV101\n2\n" + Model101("first", {{5, 5, 5, 5}}) + Model101("hall", {{1, 2, 3, 4}}, " ")},
        {"faceless 1.01", "QVLITV101\n2\n" + Model101("first", {{5, 5, 5, 5}}) + Model101("bare", {{1, 2, 3, 4}})},
        {"short 1.01",
         "QVLITV101\n2\n" + Model101("first", {{5, 5, 5, 5}}) + "hall\nvertcount: 1\n" + std::string("\1\0\0\0\2", 5)},
        {"no count 1.01", "QVLITV101\n2\n" + Model101("first", {{5, 5, 5, 5}}) + "hall\nvertcount: \n"},
        {"faceless 1.00",
         "QVLITV100\nnodecount: 2\nfirst\n1\n" + Vertex100(0, 5, 5, 5) + "bare\n1\n" + Vertex100(0, 1, 2, 3)},
        {"short 1.00",
         "QVLITV100\nnodecount: 2\nfirst\n1\n" + Vertex100(0, 5, 5, 5) + "hall\n2\n" + Vertex100(0, 1, 2, 3) +
             "Vertex #1\nred: 4\n",
         3},
        {"ends before a name", "QVLITV100\nnodecount: 3\nfirst\n1\n" + Vertex100(0, 5, 5, 5)},
    };
    vx_model* first = Model("first", 1);
    vx_model* hall = Model("hall", 1);
    vx_model* bare = Model("bare", 1, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        StatusLines().clear();
        Reports().clear();
        first->vertices[0].red = 0;
        hall->vertices[0] = vx_vertex{};
        Apply(c.bytes);
        ASSERT_FALSE(StatusLines().empty());
        EXPECT_EQ(StatusLines().back(), ReadError());
        EXPECT_EQ(Reports(), Lines{ReadWarning()});
        EXPECT_EQ(first->vertices[0].red, 5);
        EXPECT_EQ(hall->vertices[0].blu, c.hallBlue);
        EXPECT_EQ(bare->vertices[0].red, 0);
    }
}

// A name longer than 127 characters keeps its first 127 and the rest is
// dropped; the reading goes on. Before, the name ran past its buffer.
TEST_F(QVPreLightTest, AnOverlongNameKeeps127Characters)
{
    const std::string kept(127, 'n');
    vx_model* model = Model(kept.c_str(), 1);
    vx_model* next = Model("next", 1);
    Apply("QVLITV101\n2\n" + Model101(kept + std::string(300, 'x'), {{3, 3, 3, 3}}) + Model101("next", {{4, 4, 4, 4}}));
    EXPECT_EQ(Reports(), Lines{});
    EXPECT_EQ(model->vertices[0].red, 3);
    EXPECT_EQ(next->vertices[0].red, 4);
}

// A file that does not open is the warning; any other magic the failure,
// which names the file.
TEST_F(QVPreLightTest, AMissingFileAndAnUnknownVersion)
{
    QVPreLight prelight;
    const std::string missing = folder_.path() + "/none.lit";
    prelight.ApplyLitFile(missing.c_str());
    EXPECT_EQ(StatusLines(), Lines{"WARNING: Error opening Lit file " + missing + "."});
    EXPECT_EQ(Reports(), Lines{"Warning: Error opening Lit file " + missing + "."});
    for (const char* bytes : {"QVLITV102\n1\n", "", "qvlitv100\n"}) {
        StatusLines().clear();
        Reports().clear();
        Apply(bytes);
        EXPECT_EQ(StatusLines(), Lines{"Invalid Lit file version number, expecting v1.00"});
        EXPECT_EQ(Reports(), Lines{"Failure: Invalid Lit file version number, expecting v1.00 (reading " +
                                   folder_.path() + "/level.lit)"});
    }
}

// The level map's record: found anywhere, letter case aside; the first
// one wins; without it nothing is read and nothing shown. The journal
// keeps the entry's line.
TEST_F(QVPreLightTest, TheLevelMapNamesTheLitFile)
{
    vx_model* model = Model("hall", 1);
    folder_.write("a.lit", "QVLITV100\nnodecount: 1\nhall\n1\n" + Vertex100(0, 255, 255, 255));
    folder_.write("b.lit", "QVLITV100\nnodecount: 1\nhall\n1\n" + Vertex100(0, 1, 1, 1));
    const struct {
        std::string text;
        int red;
    } cases[] = {
        {"FIXELEM\nScene: x\n", 0},
        {"FIXELEM\n  prelighting:   " + folder_.path() + "/a.lit\nPreLighting: " + folder_.path() + "/b.lit\n", 255},
        {"PreLighting:\n" + folder_.path() + "/b.lit\n", 1},
    };
    QVsUpSceneMgr* table = StartMap.GetStartupSceneMgr();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        StatusLines().clear();
        QVCallJournal::Clear();
        model->vertices[0] = vx_vertex{};
        const std::string path = folder_.write("level.map", c.text);
        std::strcpy(table->mapFiles[0], path.c_str());
        table->numMapFiles = 1;
        QvLevelMap map(1);
        QVCallJournal::Clear();
        QVPreLight::PrelightLevel(&map);
        EXPECT_EQ(QVCallJournal::Lines(), Lines{"QVPreLight::PrelightLevel"});
        EXPECT_EQ(StatusLines(), Lines{});
        EXPECT_EQ(Reports(), Lines{});
        EXPECT_EQ(model->vertices[0].red, c.red);
    }
    QVCallJournal::Clear();
    QVPreLight::PrelightLevel(nullptr);
    EXPECT_EQ(QVCallJournal::Lines(), Lines{"QVPreLight::PrelightLevel (no map)"});
}

// The helpers: every material prepared, models collected by pattern, one
// model updated by name (not one without faces).
TEST_F(QVPreLightTest, TheHelpers)
{
    vx_material* other = VxMaterialAllocate("other");
    other->flags = Lit;
    VxMaterialAdd(other);
    QVPreLight::PrepareAllMaterials();
    EXPECT_EQ(other->flags, Prelit | Smooth);
    EXPECT_EQ(other->index_range, 62);
    Model("room1", 3);
    Model("room2", 3);
    Model("door", 3);
    Model("bare", 1, 0);
    QVPreLight prelight;
    EXPECT_EQ(prelight.CollectModels("room*"), 2);
    EXPECT_EQ(prelight.ModelCount(), 2);
    EXPECT_TRUE(QVPreLight::UpdateModelByName("door"));
    EXPECT_FALSE(QVPreLight::UpdateModelByName("bare"));
    EXPECT_FALSE(QVPreLight::UpdateModelByName("none"));
    QVPreLight::PrepareAndUpdateModel(VxModelFind("bare"));
}

// The demo's level 2 names its version 1.01 Lit file: with the level's
// six lit models (the rooms, the door, the lift's deck, the ledge and its
// ladder) registered under their names and vertex counts, every
// vertex takes its record and the shade indices are the colours' own.
TEST_F(QVPreLightTest, TheDemosSecondLevelIsPrelitFromItsLitFile)
{
    const std::filesystem::path root = std::filesystem::path(QEL_BINARY_DIR) / "demo-root";
    if (!std::filesystem::exists(root / "data")) GTEST_SKIP() << "no demo root";
    previousDir_ = platform::GetCurrentDirectory();
    ASSERT_TRUE(platform::SetCurrentDirectory((root / "data").string()));
    StartMap.Read("startup.map");
    // The file's own headers name the models.
    std::FILE* lit = std::fopen((root / "media" / "demo2.lit").string().c_str(), "rb");
    ASSERT_NE(lit, nullptr);
    char magic[16];
    int count = 0;
    ASSERT_EQ(std::fscanf(lit, "%15s\n%d\n", magic, &count), 2);
    ASSERT_EQ(count, 6);
    std::vector<vx_model*> models;
    std::vector<std::vector<std::uint8_t>> records;
    for (int i = 0; i < count; ++i) {
        char name[128];
        int vertices = 0;
        ASSERT_EQ(std::fscanf(lit, "%127[a-zA-Z 0123456789_']\nvertcount: %d", name, &vertices), 2);
        ASSERT_EQ(std::fgetc(lit), '\n');
        models.push_back(Model(name, vertices, 2));
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(vertices) * 16);
        ASSERT_EQ(std::fread(bytes.data(), 1, bytes.size(), lit), bytes.size());
        records.push_back(bytes);
    }
    std::fclose(lit);
    QvLevelMap map(2);
    ASSERT_TRUE(map.IsOpen());
    QVPreLight::PrelightLevel(&map);
    EXPECT_EQ(StatusLines(), (Lines{"Prelighting Level: 16%", "Prelighting Level: 33%", "Prelighting Level: 50%",
                                    "Prelighting Level: 66%", "Prelighting Level: 83%", "Prelighting Level: Done"}));
    EXPECT_EQ(Reports(), Lines{});
    bool anyLight = false;
    for (std::size_t i = 0; i < models.size(); ++i) {
        for (int v = 0; v < models[i]->nvertices; ++v) {
            const vx_vertex& vertex = models[i]->vertices[v];
            const std::uint8_t* r = &records[i][static_cast<std::size_t>(v) * 16];
            ASSERT_EQ(vertex.red, r[0]);
            ASSERT_EQ(vertex.grn, r[4]);
            ASSERT_EQ(vertex.blu, r[8]);
            ASSERT_EQ(vertex.index, QVPreLight::ShadeIndex(vertex.red, vertex.grn, vertex.blu));
            anyLight = anyLight || vertex.red > 0;
        }
    }
    EXPECT_TRUE(anyLight);
    EXPECT_EQ(material_->flags, Prelit | Smooth);
}

}  // namespace
