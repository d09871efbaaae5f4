// The level's colours: its COLOR record and tables, the set-up of each
// material from the letters of its key word, the fog setters and getters,
// and the intro palette.
#include "game/base/GameLevel.h"
#include "game/world/effects/ColourTables.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/VxResource.h"
#include "engine/datafile/VxPixelmapDatafile.h"
#include "engine/objdb/VxMaterial.h"
#include "engine/objdb/VxObjRegistry.h"
#include "engine/pixelmap/VxPixelmap.h"
#include "framework/display/KrColorTable.h"
#include "framework/display/tests/KrDisplayTestSupport.h"
#include "framework/tests/KrTestSupport.h"
#include "game/base/QVCallJournal.h"
#include "game/base/QVstartMap.h"
#include "game/base/tests/MapFileTestSupport.h"
#include "platform/FileSystem.h"

namespace {

// The flags each letter stands for.
constexpr vx_uint32 Lit = 0x1, Smooth = 0x4, Environment = 0x10, Perspective = 0x20, TwoSided = 0x1000,
                    Antialiasing = 0x10000, Interpolation = 0x20000, Mip = 0x40000, Fog = 0x80000;

class ColourTablesTest : public krtest::DisplayTest {
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        ASSERT_EQ(openStage(), 0);
        StartMap.Release();
        GameLevel::Set(1);
        QVCallJournal::Clear();
    }
    void TearDown() override
    {
        for (vx_material* m : materials_)
            VxMaterialFree(m);
        ReleaseColourTables();
        GameLevel::Set(GameLevel::First);
        StartMap.Release();
        if (!previous_.empty()) platform::SetCurrentDirectory(previous_);
        DisplayTest::TearDown();
    }

    // Names the text's file as the map file of the next level; its number.
    int AddLevel(const std::string& text)
    {
        QVsUpSceneMgr* table = StartMap.GetStartupSceneMgr();
        const int level = table->numMapFiles + 1;
        const std::string path = folder_.write("level" + std::to_string(level) + ".map", text);
        std::strcpy(table->mapFiles[level - 1], path.c_str());
        table->numMapFiles = level;
        return level;
    }
    // Loads the level's colour tables as a level start does.
    int Load(int level)
    {
        GameLevel::Set(level);
        return LoadLevelColourTables();
    }

    // An 8-bit table file of that size in the scratch folder; its path.
    std::string WriteTable(const char* name, int width, int height)
    {
        vx_pixelmap* table = VxPixelmapAllocate(VX_PMT_INDEX_8, width, height, nullptr, 0);
        EXPECT_NE(table, nullptr);
        if (table == nullptr) return "";
        table->identifier = VxResStrDup(table, name);
        const std::string path = folder_.path() + "/" + name;
        EXPECT_EQ(VxPixelmapSave(path.c_str(), table), 1u);
        VxPixelmapFree(table);
        return path;
    }
    // A palette file: one column of rows colours, row i given by colour(i).
    template <class Colour>
    static void WritePalette(const std::string& path, int rows, Colour colour)
    {
        vx_pixelmap* palette = VxPixelmapAllocate(VX_PMT_RGBX_888, 1, rows, nullptr, 0);
        ASSERT_NE(palette, nullptr);
        palette->identifier = VxResStrDup(palette, "palette");
        for (int i = 0; i < rows; ++i)
            VxPixelmapPixelSet(palette, 0, i, colour(i));
        EXPECT_EQ(VxPixelmapSave(path.c_str(), palette), 1u);
        VxPixelmapFree(palette);
    }
    // The four tables of a level, named in a COLOR Scene line.
    std::string SceneLine()
    {
        const std::string palette = folder_.path() + "/level.pal";
        WritePalette(palette, 256, [](int i) { return static_cast<vx_uint32>(i * 0x010101); });
        return "Scene: " + WriteTable("level.fog", 256, 32) + ", " + WriteTable("level.bld", 256, 256) + ", " +
               WriteTable("level.tab", 256, 32) + ", " + palette + "\n";
    }

    // A material of that name as a file would give it: the flags and the
    // factors set-up replaces, no tables.
    vx_material* Material(const char* name)
    {
        vx_material* m = VxMaterialAllocate(name);
        EXPECT_NE(m, nullptr);
        m->flags = VX_MATF_DECAL | VX_MATF_FORCE_BACK | VX_MATF_LIGHT;
        materials_.push_back(m);
        return m;
    }

    // Goes into the game root's data folder as the game does; false when
    // the build has no such root.
    bool EnterRoot(const std::filesystem::path& root)
    {
        if (!std::filesystem::exists(root / "data")) return false;
        previous_ = platform::GetCurrentDirectory();
        return platform::SetCurrentDirectory((root / "data").string());
    }

    // The stage palette's entries.
    std::vector<KrColorData> StagePalette()
    {
        KrColorTable table(nullptr, 0, 0, KrColorTable::MaxEntries);
        EXPECT_EQ(stage->getColors(&table), 0);
        const KrColorData* data = table.getData();
        return data ? std::vector<KrColorData>(data, data + table.getEntryCount()) : std::vector<KrColorData>{};
    }

    maptest::ScratchFolder folder_;
    std::vector<vx_material*> materials_;
    std::string previous_;
};

const char* const FoggyLitLevel = "COLOR\nFog: 1\nFogColor: 16 32 48\nFogMax: 250\nFogMin: 20\nLights: 1\n";

struct SetUpCase {
    const char* name;
    vx_uint32 flags;
    bool blend;
};

// Only the key word's letters count: the word ends at the first blank or
// line feed, so "glass t" is not translucent and "glass\nwindow" (the
// material glass with the texture window) is not two-sided. A material
// without a name has no letters at all.
TEST_F(ColourTablesTest, MaterialsAreSetUpFromTheLettersOfTheirKeyWord)
{
    ASSERT_EQ(Load(AddLevel(FoggyLitLevel + SceneLine())), 1);
    ASSERT_NE(GetLevelFogTable(), nullptr);
    ASSERT_NE(GetLevelBlendTable(), nullptr);
    const SetUpCase cases[] = {
        {"glass t", Lit | Smooth | Fog, false},
        {"cufp", Perspective, false},
        {"glass\nwindow", Lit | Smooth | Fog, false},
        {"dept", TwoSided | Environment | Perspective | Smooth | Lit | Fog, true},
        {"cu floor", Smooth, false},
        {"p rock", Perspective | Smooth | Lit | Fog, false},
        {"flat", Lit | Fog, true},
        {"", Smooth | Lit | Fog, false},
        {nullptr, Smooth | Lit | Fog, false},
    };
    for (const SetUpCase& c : cases) {
        SCOPED_TRACE(c.name ? c.name : "(no name)");
        vx_material* m = Material(c.name);
        EXPECT_EQ(SetupMaterialFromName(m), 1);
        EXPECT_EQ(m->flags, c.flags);
        EXPECT_EQ(m->kd, 50.0f);
        EXPECT_EQ(m->ks, 6.0f);
        EXPECT_EQ(m->index_blend, c.blend ? GetLevelBlendTable() : nullptr);
        const bool fogged = (c.flags & Fog) != 0;
        EXPECT_EQ(m->index_fog, fogged ? GetLevelFogTable() : nullptr);
        EXPECT_EQ(m->fog_min, fogged ? 20.0f : 0.0f);
        EXPECT_EQ(m->fog_max, fogged ? 250.0f : 0.0f);
        EXPECT_EQ(m->fog_colour, fogged ? 0x102030u : 0u);
    }
}

// With a Fog value other than 1 no material gets fog, and with Lights 0
// none is lit, whatever its name.
TEST_F(ColourTablesTest, FogZeroAndLightsZeroReachNoMaterial)
{
    const std::string tables = SceneLine();
    const int noFog = AddLevel("COLOR\nFog: 0\nFogColor: 16 32 48\nLights: 1\n" + tables);
    const int noLights = AddLevel("COLOR\nFog: 1\nLights: 0\n" + tables);
    const int fogTwo = AddLevel("COLOR\nFog: 2\nLights: 2\n" + tables);
    const struct {
        int level;
        vx_uint32 glass, dept;
    } levels[] = {
        {noFog, Lit | Smooth, TwoSided | Environment | Perspective | Smooth | Lit},
        {noLights, Smooth | Fog, TwoSided | Environment | Perspective | Smooth | Fog},
        {fogTwo, Smooth, TwoSided | Environment | Perspective | Smooth},
    };
    for (const auto& l : levels) {
        SCOPED_TRACE(l.level);
        ASSERT_EQ(Load(l.level), 1);
        vx_material* glass = Material("glass");
        vx_material* dept = Material("dept");
        SetupMaterialFromName(glass);
        SetupMaterialFromName(dept);
        EXPECT_EQ(glass->flags, l.glass);
        EXPECT_EQ(dept->flags, l.dept);
        if ((l.glass & Fog) == 0) {
            EXPECT_EQ(glass->index_fog, nullptr);
            EXPECT_EQ(glass->fog_colour, 0u);
            EXPECT_EQ(glass->fog_max, 0.0f);
        }
    }
}

// The start-up map's texture filtering adds its flags after the letters,
// whatever they are.
TEST_F(ColourTablesTest, TheStartupMapsFilteringSwitchesAddTheirFlags)
{
    const int level = AddLevel("COLOR\nFog: 0\nLights: 0\n");
    const struct {
        std::uint8_t bilinear, mipMapping, triLinear;
        vx_uint32 flags;
    } cases[] = {
        {1, 0, 0, Interpolation},
        {0, 1, 0, Antialiasing},
        {0, 0, 1, Mip},
        {1, 1, 1, Interpolation | Antialiasing | Mip},
    };
    for (const auto& c : cases) {
        QVsUpColor* switches = StartMap.GetStartupColor();
        switches->Bilinear = c.bilinear;
        switches->MipMapping = c.mipMapping;
        switches->TriLinear = c.triLinear;
        ASSERT_EQ(Load(level), 1);
        vx_material* m = Material("cuf");
        SetupMaterialFromName(m);
        EXPECT_EQ(m->flags, c.flags);
    }
}

// kd 50 and ks 6 for every device but "ddraw" (letter case aside), which
// keeps the material's own.
TEST_F(ColourTablesTest, TheDDrawDeviceKeepsTheMaterialsLightingFactors)
{
    ASSERT_EQ(Load(AddLevel("COLOR\nLights: 1\n")), 1);
    for (const char* device : {"DDraw", "ddraw", "headless", "3dfx_win"}) {
        SCOPED_TRACE(device);
        krHostSetDeviceName(0, device);
        ASSERT_STREQ(krHostCurrentDeviceName(), device);
        vx_material* m = Material("rock");
        const float kd = m->kd, ks = m->ks;
        SetupMaterialFromName(m);
        EXPECT_EQ(m->flags, Lit | Smooth);
        const bool ddraw = device[0] == 'D' || device[0] == 'd';
        EXPECT_EQ(m->kd, ddraw ? kd : 50.0f);
        EXPECT_EQ(m->ks, ddraw ? ks : 6.0f);
    }
}

// The getters give the level's own values: the colour as 0xRRGGBB, the
// fog range cut toward zero and held in the int range.
TEST_F(ColourTablesTest, TheFogGettersGiveTheLevelsValues)
{
    EXPECT_EQ(GetLevelFogColour(), 0u);
    EXPECT_EQ(GetLevelFogMin(), 10);
    EXPECT_EQ(GetLevelFogMax(), 500);
    const struct {
        const char* text;
        std::uint32_t colour;
        int fogMin, fogMax;
    } cases[] = {
        {"FogColor: 16 32 48\nFogMin: 20.9\nFogMax: -3.7\n", 0x102030, 20, -3},
        {"FogColor: 255 0 1\nFogMin: 1e40\nFogMax: -1e40\n", 0xFF0001, INT_MAX, INT_MIN},
        {"FogColor: 0 0 0\nFogMin: nan\nFogMax: 3000000000\n", 0x000000, 0, INT_MAX},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_EQ(Load(AddLevel(std::string("COLOR\n") + c.text)), 1);
        EXPECT_EQ(GetLevelFogColour(), c.colour);
        EXPECT_EQ(GetLevelFogMin(), c.fogMin);
        EXPECT_EQ(GetLevelFogMax(), c.fogMax);
    }
}

// The setters reach every registered material and leave the level's own
// values to the getters.
TEST_F(ColourTablesTest, TheFogSettersChangeEveryMaterialAndNotTheLevel)
{
    ASSERT_EQ(Load(AddLevel("COLOR\nFog: 1\nFogColor: 16 32 48\nFogMax: 250\nFogMin: 20\n")), 1);
    vx_material* a = Material("a");
    vx_material* b = Material("b");
    vx_material* loose = Material("loose");  // not registered
    ASSERT_NE(VxMaterialAdd(a), nullptr);
    ASSERT_NE(VxMaterialAdd(b), nullptr);
    SetAllMaterialsFogColour(0x405060);
    SetAllMaterialsFogMin(5);
    SetAllMaterialsFogMax(70);
    for (vx_material* m : {a, b}) {
        EXPECT_EQ(m->fog_colour, 0x405060u);
        EXPECT_EQ(m->fog_min, 5.0f);
        EXPECT_EQ(m->fog_max, 70.0f);
    }
    EXPECT_EQ(loose->fog_colour, 0u);
    EXPECT_EQ(GetLevelFogColour(), 0x102030u);
    EXPECT_EQ(GetLevelFogMin(), 20);
    EXPECT_EQ(GetLevelFogMax(), 250);
}

// Before a display mode is set nothing is read; the call is journalled all
// the same, and at start-up through InitColourTables.
TEST_F(ColourTablesTest, WithoutABackBufferNothingIsRead)
{
    const int level = AddLevel("COLOR\nFog: 1\nFogColor: 1 2 3\n");
    closeStage();
    ASSERT_EQ(krHostBackBuffer(), nullptr);
    QVCallJournal::Clear();
    GameLevel::Set(level);
    InitColourTables();
    EXPECT_EQ(QVCallJournal::Lines(), (std::vector<std::string>{"InitColourTables", "LoadLevelColourTables"}));
    EXPECT_EQ(Load(level), 0);
    EXPECT_EQ(GetLevelColour().Fog, 0);
    EXPECT_EQ(GetLevelFogColour(), 0u);
}

// A table that does not load is traced and stays null; a missing palette
// leaves the display's as it was. A name too long for its field keeps the
// default name (the level map reader warns).
TEST_F(ColourTablesTest, MissingTablesAreTracedAndStayNull)
{
    vx_pixelmap* before = krHostPalette();
    const std::string tooLong = folder_.path() + "/" + std::string(80, 'f') + ".fog";
    const int level = AddLevel("COLOR\nFog: 1\nScene: none.pal none.tab " + tooLong + " none.bld\n");
    krtest::TraceCapture trace;
    ASSERT_EQ(Load(level), 1);
    EXPECT_STREQ(GetLevelColour().FogTable, "..\\media\\dummy.fog");
    EXPECT_STREQ(GetLevelColour().Palette, "none.pal");
    EXPECT_EQ(GetLevelPalette(), nullptr);
    EXPECT_EQ(GetLevelShadeTable(), nullptr);
    EXPECT_EQ(GetLevelFogTable(), nullptr);
    EXPECT_EQ(GetLevelBlendTable(), nullptr);
    EXPECT_EQ(krHostPalette(), before);
    const std::string all = trace.all();
    EXPECT_NE(all.find("Warning: Colour table name " + tooLong + " in Level 1 Map File is too long; it is ignored.\n"),
              std::string::npos);
    EXPECT_NE(all.find("Palette file not found"), std::string::npos);
    const std::size_t palette = all.find("Palette file not found"), shade = all.find("Shade Table not found"),
                      fog = all.find("Fog table not found.\n"), blend = all.find("Blend table not found.\n");
    ASSERT_NE(blend, std::string::npos);
    EXPECT_LT(palette, shade);
    EXPECT_LT(shade, fog);
    EXPECT_LT(fog, blend);
    vx_material* m = Material("t");
    SetupMaterialFromName(m);
    EXPECT_EQ(m->flags, Smooth | Lit | Fog);
    EXPECT_EQ(m->index_fog, nullptr);
    EXPECT_EQ(m->index_blend, nullptr);
}

// A level that names the tables an earlier level loaded gets the same
// ones, so a material set up before keeps a table that is still there;
// releasing frees them and takes them off the materials and the host.
TEST_F(ColourTablesTest, TablesAreLoadedOncePerNameAndReleasedFromEveryMaterial)
{
    const std::string tables = SceneLine();
    const int first = AddLevel(FoggyLitLevel + tables);
    const int second = AddLevel("COLOR\nFog: 1\nFogColor: 1 1 1\n" + tables);
    ASSERT_EQ(Load(first), 1);
    vx_pixelmap* fog = GetLevelFogTable();
    vx_pixelmap* palette = GetLevelPalette();
    ASSERT_NE(fog, nullptr);
    EXPECT_EQ(krHostPalette(), palette);
    EXPECT_STREQ(fog->identifier, "level.fog");
    vx_material* m = Material("tint");
    SetupMaterialFromName(m);
    ASSERT_NE(VxMaterialAdd(m), nullptr);
    ASSERT_EQ(Load(second), 1);
    EXPECT_EQ(GetLevelFogTable(), fog);
    EXPECT_EQ(GetLevelPalette(), palette);
    EXPECT_EQ(GetLevelFogColour(), 0x010101u);
    ReleaseColourTables();
    EXPECT_EQ(m->index_fog, nullptr);
    EXPECT_EQ(m->index_blend, nullptr);
    EXPECT_EQ(krHostPalette(), nullptr);
    EXPECT_EQ(GetLevelFogTable(), nullptr);
    EXPECT_EQ(GetLevelColour().Fog, 0);
}

// The demo's level 2: lit, no fog, fog colour 40 40 48, the dummy tables
// of the game root's media.
TEST_F(ColourTablesTest, TheDemosSecondLevelLoadsItsColourSection)
{
    if (!EnterRoot(std::filesystem::path(QEL_BINARY_DIR) / "demo-root")) GTEST_SKIP() << "no demo root";
    StartMap.Read("startup.map");
    krtest::TraceCapture trace;
    ASSERT_EQ(Load(2), 1);
    EXPECT_EQ(trace.all(), "");
    const QvLvlColor& colour = GetLevelColour();
    EXPECT_EQ(colour.Lights, 1);
    EXPECT_EQ(colour.Fog, 0);
    EXPECT_EQ(GetLevelFogColour(), 0x282830u);
    const struct {
        vx_pixelmap* table;
        const char* identifier;
        int width, height;
    } tables[] = {
        {GetLevelPalette(), "dummy", 1, 256},
        {GetLevelShadeTable(), "dummy_shade", 256, 32},
        {GetLevelFogTable(), "dummy_fog", 256, 32},
        {GetLevelBlendTable(), "dummy_blend", 256, 256},
    };
    for (const auto& t : tables) {
        ASSERT_NE(t.table, nullptr) << t.identifier;
        EXPECT_STREQ(t.table->identifier, t.identifier);
        EXPECT_EQ(t.table->width, t.width);
        EXPECT_EQ(t.table->height, t.height);
    }
    EXPECT_EQ(krHostPalette(), GetLevelPalette());
    // The level's materials: lit, smooth, perspective-correct, no fog.
    vx_material* rock = Material("p rock");
    SetupMaterialFromName(rock);
    EXPECT_EQ(rock->flags, Perspective | Smooth | Lit);
    EXPECT_EQ(rock->index_fog, nullptr);
}

// The intro palette fills display entries 10 to 245 from its rows.
TEST_F(ColourTablesTest, TheIntroPaletteFillsTheDisplaysEntriesTenTo245)
{
    if (!EnterRoot(std::filesystem::path(QEL_BINARY_DIR) / "demo-root")) GTEST_SKIP() << "no demo root";
    const std::vector<KrColorData> before = StagePalette();
    ASSERT_EQ(before.size(), 256u);
    LoadIntroPalette();
    EXPECT_EQ(QVCallJournal::Lines(), std::vector<std::string>{"LoadIntroPalette"});
    const std::vector<KrColorData> after = StagePalette();
    ASSERT_EQ(after.size(), 256u);
    for (int i = 0; i < 256; ++i) {
        SCOPED_TRACE(i);
        // The demo's intro palette: a warm ramp from black to pale gold.
        const bool filled = i >= 10 && i < 246;
        EXPECT_EQ(after[i].red, filled ? i : before[i].red);
        EXPECT_EQ(after[i].green, filled ? i * 220 / 255 : before[i].green);
        EXPECT_EQ(after[i].blue, filled ? i * 140 / 255 : before[i].blue);
    }
}

// A palette taller than 256 rows gives its first 256; the entries below a
// short one's height are black; without the file nothing changes.
TEST_F(ColourTablesTest, TheIntroPaletteTakesAtMost256RowsAndBlackBelowAShortOne)
{
    const std::filesystem::path root(folder_.path());
    std::filesystem::create_directories(root / "data");
    std::filesystem::create_directories(root / "media");
    ASSERT_TRUE(EnterRoot(root));
    const std::vector<KrColorData> before = StagePalette();
    {
        krtest::TraceCapture trace;
        LoadIntroPalette();
        EXPECT_EQ(trace.all(), "Palette file not found");
        const std::vector<KrColorData> unchanged = StagePalette();
        ASSERT_EQ(unchanged.size(), before.size());
        EXPECT_EQ(std::memcmp(unchanged.data(), before.data(), before.size() * sizeof(KrColorData)), 0);
    }
    const std::string file = (root / "media" / "intro.pal").string();
    const struct {
        int rows;
    } cases[] = {{2000}, {257}, {12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows);
        // Row i: red i, green 255 - i, blue 7 (past row 255: white).
        WritePalette(file, c.rows,
                     [](int i) { return i < 256 ? static_cast<vx_uint32>(i << 16 | (255 - i) << 8 | 7) : 0xFFFFFFu; });
        LoadIntroPalette();
        const std::vector<KrColorData> after = StagePalette();
        ASSERT_EQ(after.size(), 256u);
        for (int i = 10; i < 246; ++i) {
            const bool row = i < c.rows;
            EXPECT_EQ(after[i].red, row ? i : 0) << i;
            EXPECT_EQ(after[i].green, row ? 255 - i : 0) << i;
            EXPECT_EQ(after[i].blue, row ? 7 : 0) << i;
        }
    }
}

}  // namespace
