#include "game/base/QvLevelMap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/VxDiag.h"
#include "framework/tests/KrTestSupport.h"
#include "game/base/QVstartMap.h"
#include "game/base/tests/MapFileTestSupport.h"
#include "platform/Window.h"
#include "platform/backend/HeadlessBackend.h"

namespace {

std::string Fixture(const char* name) { return maptest::Fixture("levelmap", name); }

using maptest::WithCrLf;

// A stray CR before each CR LF, as a Windows file that went through a
// careless conversion has: "Key: value\r\r\n".
std::string WithStrayCr(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n') out += "\r\r";
        out.push_back(c);
    }
    return out;
}

// Everything of the text except the section that starts at the line
// holding name (up to the next blank line).
std::string Without(const std::string& text, const char* name)
{
    std::size_t start = text.find(std::string("\n") + name + "\n");
    if (start == std::string::npos) return text;
    std::size_t end = text.find("\n\n", start + 1);
    return text.substr(0, start) + (end == std::string::npos ? std::string("\n") : text.substr(end));
}

std::vector<std::string>& Failures()
{
    static std::vector<std::string> failures;
    return failures;
}

void NoteFailure(const char* message) { Failures().emplace_back(message); }

class QvLevelMapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::headless::Reset();
        Failures().clear();
        previous_ = VxDiagHandlerSet(&handler_);
        StartMap.Release();
    }
    void TearDown() override
    {
        StartMap.Release();
        VxDiagHandlerSet(previous_);
    }
    // Writes the text as the map file of the next level of the table.
    int AddLevel(const std::string& text)
    {
        QVsUpSceneMgr* table = StartMap.GetStartupSceneMgr();
        const int level = table->numMapFiles + 1;
        const std::string path = folder_.write("level" + std::to_string(level) + ".map", text);
        std::strcpy(table->mapFiles[level - 1], path.c_str());
        table->numMapFiles = level;
        return level;
    }
    static bool QuitPosted()
    {
        win32::MSG msg{};
        return win32::PeekMessageA(&msg, nullptr, win32::WM_QUIT, win32::WM_QUIT, win32::PM_REMOVE) != 0;
    }

    maptest::ScratchFolder folder_;
    vx_diaghandler handler_{"test", &NoteFailure, &NoteFailure};
    vx_diaghandler* previous_ = nullptr;
};

void ExpectFullFile(QvLevelMap& map)
{
    QvLvlFixElem fix = map.ReadFixElem();
    EXPECT_EQ(fix.RenderStyle, 2);
    EXPECT_EQ(fix.RenderFacesDoubleSided, 0);
    EXPECT_EQ(fix.Pickable, 1);
    EXPECT_STREQ(fix.Scene, "..\\media\\level1\\Room.gsg");

    QvLvlCntrlpan pan = map.ReadCntrlpan();
    EXPECT_FLOAT_EQ(pan.GravityStr, 0.35f);
    EXPECT_FLOAT_EQ(pan.MaxGameRegionY, 50.0f);
    EXPECT_FLOAT_EQ(pan.vMaxGameRegion.x, 100.0f);
    EXPECT_FLOAT_EQ(pan.vMaxGameRegion.z, 100.0f);
    EXPECT_FLOAT_EQ(pan.vMinGameRegion.y, -5.0f);
    EXPECT_FLOAT_EQ(pan.MinGameRegionX, -100.0f);

    QvLvlFollowCam cam = map.ReadFollowCam();
    EXPECT_FLOAT_EQ(cam.NearClippingPlane, 0.5f);
    EXPECT_FLOAT_EQ(cam.FarClippingPlane, 300.0f);
    EXPECT_FLOAT_EQ(cam.GravityStr, 0.25f);

    QvLvlCameraProp prop = map.ReadCameraProp();
    EXPECT_FLOAT_EQ(prop.Position.x, 1.5f);
    EXPECT_FLOAT_EQ(prop.Position.y, 2.0f);
    EXPECT_FLOAT_EQ(prop.PositionZ, -3.25f);
    EXPECT_FLOAT_EQ(prop.Orientation.y, 1.0f);
    EXPECT_FLOAT_EQ(prop.Orientation.w, 0.0f);
    EXPECT_STREQ(prop.StartCell, "cell_hall");

    QvLvlColor color = map.ReadColor();
    EXPECT_EQ(color.Fog, 1);
    EXPECT_FLOAT_EQ(color.FogMax, 250.0f);
    EXPECT_FLOAT_EQ(color.FogMin, 20.0f);
    EXPECT_EQ(color.FogColorRed, 10);
    EXPECT_EQ(color.FogColorGreen, 20);
    EXPECT_EQ(color.FogColorBlue, 30);
    EXPECT_EQ(color.Lights, 0);
    EXPECT_STREQ(color.Palette, "..\\media\\level1.pal");
    EXPECT_STREQ(color.ShadeTable, "..\\media\\level1.tab");
    EXPECT_STREQ(color.FogTable, "..\\media\\level1.fog");
    EXPECT_STREQ(color.BlendTable, "..\\media\\level1.bld");

    int count = -1;
    std::vector<QvLvlPowerUp> ups = map.ReadPowerUp(&count);
    ASSERT_EQ(count, 2);
    ASSERT_EQ(ups.size(), 2u);
    EXPECT_STREQ(ups[0].Type, "healthPowerUp");
    EXPECT_FLOAT_EQ(ups[0].Position.x, 1.0f);
    EXPECT_FLOAT_EQ(ups[0].Position.z, 2.0f);
    EXPECT_FLOAT_EQ(ups[0].minRad, 0.5f);
    EXPECT_FLOAT_EQ(ups[0].maxRad, 3.0f);
    EXPECT_STREQ(ups[0].String1, "small");
    EXPECT_STREQ(ups[0].String2, "flask");
    EXPECT_STREQ(ups[1].Type, "textPowerUp");
    EXPECT_FLOAT_EQ(ups[1].PositionY, 0.5f);
    EXPECT_FLOAT_EQ(ups[1].Position.z, -6.0f);
    EXPECT_FLOAT_EQ(ups[1].minRad, 0.0f);  // not in its section
    EXPECT_FLOAT_EQ(ups[1].maxRad, 5.0f);
    EXPECT_STREQ(ups[1].String1, "Read me, traveller: the door is north.");
    EXPECT_STREQ(ups[1].String2, "note:one,two");

    QvLvlDevice device = map.ReadDevice();
    EXPECT_EQ(device.RenderShading, 2);
    EXPECT_FLOAT_EQ(device.AmntDamage, 7.5f);
    EXPECT_FLOAT_EQ(device.animationSpeed, 0.5f);
    EXPECT_STREQ(device.Animation, "door.3da");
    EXPECT_FLOAT_EQ(device.Position.z, 3.0f);
}

TEST_F(QvLevelMapTest, ReadsEverySectionWhateverTheCaseOfNamesAndKeys)
{
    const int level = AddLevel(Fixture("full.map"));
    krtest::TraceCapture trace;
    QvLevelMap map(level);
    ASSERT_TRUE(map.IsOpen());
    EXPECT_EQ(map.GetLevel(), 1);
    ExpectFullFile(map);
    EXPECT_EQ(trace.all(), "");
    EXPECT_FALSE(QuitPosted());
}

// The same file as Windows writes it, and with stray CRs before each line
// end: text mode takes the CR of each CR LF, and a CR that is left over
// ends a token like a blank, so no name or number carries one.
TEST_F(QvLevelMapTest, WindowsLineEndsAndStrayCarriageReturnsReadTheSame)
{
    for (const auto& make : {&WithCrLf, &WithStrayCr}) {
        StartMap.Release();
        const int level = AddLevel(make(Fixture("full.map")));
        QvLevelMap map(level);
        ASSERT_TRUE(map.IsOpen());
        ExpectFullFile(map);
    }
}

// Each section missing in turn: its reader traces its text with the level
// number and answers the defaults, and the other sections still read.
TEST_F(QvLevelMapTest, AMissingSectionTracesItsTextAndGivesTheDefaults)
{
    struct Case {
        const char* section;
        const char* trace;
        std::function<void(QvLevelMap&)> expectDefaults;
    };
    const Case cases[] = {
        {"FixElem", "Error: No Fixelem section found in Level 1 Map File.\n",
         [](QvLevelMap& map) {
             QvLvlFixElem r = map.ReadFixElem();
             EXPECT_EQ(r.RenderStyle, 1);
             EXPECT_EQ(r.RenderFacesDoubleSided, 1);
             EXPECT_EQ(r.Pickable, 0);
             EXPECT_STREQ(r.Scene, "No Media");
         }},
        {"CntrlPan", "Error: No Cntrlpan section found in Level 1 Map File.\n",
         [](QvLevelMap& map) {
             QvLvlCntrlpan r = map.ReadCntrlpan();
             EXPECT_FLOAT_EQ(r.GravityStr, 0.1f);
             EXPECT_FLOAT_EQ(r.vMaxGameRegion.x, 2000.0f);
             EXPECT_FLOAT_EQ(r.vMaxGameRegion.y, 1000.0f);
             EXPECT_FLOAT_EQ(r.vMinGameRegion.y, -67.0f);
             EXPECT_FLOAT_EQ(r.vMinGameRegion.z, -2000.0f);
         }},
        {"FOLLOWCAM", "Error: No FollowCam section found in Level 1 Map File.\n",
         [](QvLevelMap& map) {
             QvLvlFollowCam r = map.ReadFollowCam();
             EXPECT_FLOAT_EQ(r.NearClippingPlane, 0.2f);
             EXPECT_FLOAT_EQ(r.FarClippingPlane, 1000.0f);
             EXPECT_FLOAT_EQ(r.GravityStr, 0.2f);
         }},
        {"CameraProp", "Error: No CameraProp section found in Level 1 Map File.\n",
         [](QvLevelMap& map) {
             QvLvlCameraProp r = map.ReadCameraProp();
             EXPECT_FLOAT_EQ(r.Position.x, 0.0f);
             EXPECT_FLOAT_EQ(r.Orientation.w, 1.0f);
             EXPECT_STREQ(r.StartCell, "");
         }},
        {"Color", "Error: No Color section found in Level 1 Map File.\n",
         [](QvLevelMap& map) {
             QvLvlColor r = map.ReadColor();
             EXPECT_EQ(r.Fog, 0);
             EXPECT_FLOAT_EQ(r.FogMax, 500.0f);
             EXPECT_FLOAT_EQ(r.FogMin, 10.0f);
             EXPECT_EQ(r.Lights, 1);
             EXPECT_STREQ(r.FogTable, "..\\media\\dummy.fog");
             EXPECT_STREQ(r.BlendTable, "..\\media\\dummy.bld");
             EXPECT_STREQ(r.ShadeTable, "..\\media\\dummy.tab");
             EXPECT_STREQ(r.Palette, "..\\media\\dummy.pal");
         }},
        {"Device", "Error: No Device section found in Level 1 Map File.\n",
         [](QvLevelMap& map) { EXPECT_STREQ(map.ReadDevice().Animation, ""); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        StartMap.Release();
        const int level = AddLevel(Without(Fixture("full.map"), c.section));
        QvLevelMap map(level);
        krtest::TraceCapture trace;
        c.expectDefaults(map);
        EXPECT_EQ(trace.all(), c.trace);
        // The sections after it still read.
        EXPECT_EQ(map.ReadPowerUp().size(), 2u);
    }
}

TEST_F(QvLevelMapTest, NoPowerUpSectionGivesNoRecords)
{
    std::string text = Fixture("full.map");
    text = Without(Without(text, "POWERUP"), "powerup");
    QvLevelMap map(AddLevel(text));
    krtest::TraceCapture trace;
    int count = -1;
    EXPECT_TRUE(map.ReadPowerUp(&count).empty());
    EXPECT_EQ(count, 0);
    EXPECT_EQ(trace.all(), "");
}

TEST_F(QvLevelMapTest, AFixElemSectionWithoutSceneTracesTheMissingSceneGraph)
{
    QvLevelMap map(AddLevel("FIXELEM\nRenderStyle 3\n"));
    krtest::TraceCapture trace;
    QvLvlFixElem r = map.ReadFixElem();
    EXPECT_EQ(r.RenderStyle, 3);
    EXPECT_EQ(trace.all(), "Error: No SceneGraph information was found in Level 1 Map File.\n");
}

TEST_F(QvLevelMapTest, ADeviceWithoutAnimationWarnsOfTheCrash)
{
    QvLevelMap map(AddLevel("DEVICE\nRenderStyle 2\n"));
    krtest::TraceCapture trace;
    EXPECT_EQ(map.ReadDevice().RenderStyle, 2);
    EXPECT_EQ(trace.all(), "Error: No Animation in Level 1 Map File.\nA crash is very likely to occur.\n");
}

// A section name is matched over its own length: a longer word that
// begins with it starts the section, a shorter one does not. Any key that
// begins with a section name ends the section.
TEST_F(QvLevelMapTest, SectionsStartAtTheirNameAndEndAtTheNextOne)
{
    QvLevelMap map(AddLevel("FOLLOW FollowCamera\nGravityStr 0.7\nColorTables x\nFarClippingPlane 9\n"));
    QvLvlFollowCam r = map.ReadFollowCam();
    EXPECT_FLOAT_EQ(r.GravityStr, 0.7f);
    EXPECT_FLOAT_EQ(r.FarClippingPlane, 1000.0f);
    for (const char* token : {"CAMERAPROPS", "device", "CntrlPan", "followcam", "FIXELEM", "Colors", "PowerUp7"})
        EXPECT_TRUE(QvLevelMap::IsSectionEnd(token)) << token;
    for (const char* token : {"Camera", "Dev", "Scene", "Fog", "Power", "BEAST", "PATH"})
        EXPECT_FALSE(QvLevelMap::IsSectionEnd(token)) << token;
}

// Flags are set only by the integer 1; lines that end early leave the
// numbers they do not reach at their defaults.
TEST_F(QvLevelMapTest, FlagsAreOneOnlyForOneAndShortLinesKeepDefaults)
{
    QvLevelMap map(
        AddLevel("COLOR\nFog 2\nLights 1\nFogColor 5\nFogMax\nCAMERAPROP\nPosition 4\n"
                 "Orientation\nStartCell\n"));
    QvLvlColor color = map.ReadColor();
    EXPECT_EQ(color.Fog, 0);
    EXPECT_EQ(color.Lights, 1);
    EXPECT_EQ(color.FogColorRed, 5);
    EXPECT_EQ(color.FogColorGreen, 0);
    EXPECT_FLOAT_EQ(color.FogMax, 500.0f);
    QvLvlCameraProp prop = map.ReadCameraProp();
    EXPECT_FLOAT_EQ(prop.Position.x, 4.0f);
    EXPECT_FLOAT_EQ(prop.Position.y, 0.0f);
    EXPECT_FLOAT_EQ(prop.Orientation.w, 1.0f);
    EXPECT_STREQ(prop.StartCell, "");
}

// A COLOR Scene line sets only the tables it names; a name that does not
// fit the 80-character field is skipped with a trace, the others still
// count; a name with no known extension is ignored.
TEST_F(QvLevelMapTest, ColorSceneSetsOnlyTheNamedTablesAndSkipsNamesThatDoNotFit)
{
    const std::string longName = "..\\media\\" + std::string(67, 'f') + ".fog";  // 80 characters
    const std::string fits = "..\\media\\" + std::string(66, 'b') + ".bld";      // 79 characters
    QvLevelMap map(AddLevel("COLOR\nScene: a.pal readme.txt " + longName + " " + fits + " c.tab\n"));
    krtest::TraceCapture trace;
    QvLvlColor color = map.ReadColor();
    EXPECT_STREQ(color.Palette, "a.pal");
    EXPECT_STREQ(color.ShadeTable, "c.tab");
    EXPECT_STREQ(color.FogTable, "..\\media\\dummy.fog");
    EXPECT_EQ(color.BlendTable, fits);
    EXPECT_EQ(trace.all(),
              "Warning: Colour table name " + longName + " in Level 1 Map File is too long; it is ignored.\n");
}

TEST_F(QvLevelMapTest, PowerUpScanStopsAt150Sections)
{
    std::string text;
    for (int i = 0; i < 151; ++i)
        text += "POWERUP\nPosition " + std::to_string(i) + " 0 0\nType t" + std::to_string(i) + "\n";
    for (const std::string& variant : {text, WithCrLf(text)}) {
        StartMap.Release();
        QvLevelMap map(AddLevel(variant));
        krtest::TraceCapture trace;
        int count = 0;
        std::vector<QvLvlPowerUp> ups = map.ReadPowerUp(&count);
        ASSERT_EQ(count, 150);
        ASSERT_EQ(ups.size(), 150u);
        EXPECT_FLOAT_EQ(ups[0].Position.x, 0.0f);
        EXPECT_FLOAT_EQ(ups[149].Position.x, 149.0f);
        EXPECT_STREQ(ups[149].Type, "t149");
        EXPECT_EQ(trace.all(), "Warning: Level 1 Map File has more than 150 POWERUP sections; the rest are ignored.\n");
    }
}

// Levels outside 1 .. the playable count open nothing (not the slot before
// the table, not a slot past the playable levels) and end the game; every
// reader then answers its defaults.
TEST_F(QvLevelMapTest, ALevelOutOfRangeOpensNothingAndQuits)
{
    AddLevel(Fixture("full.map"));
    // The table names 41 levels (all level 1's file); 40 are playable.
    QVsUpSceneMgr* table = StartMap.GetStartupSceneMgr();
    for (int slot = 1; slot <= QVsUpSceneMgr::MaxPlayableLevels; ++slot)
        std::strcpy(table->mapFiles[slot], table->mapFiles[0]);
    table->numMapFiles = QVsUpSceneMgr::MaxPlayableLevels + 1;
    for (int level : {0, -1, 41, 42, 256}) {
        SCOPED_TRACE(level);
        krtest::TraceCapture trace;
        QvLevelMap map(level);
        EXPECT_FALSE(map.IsOpen());
        EXPECT_EQ(map.GetLevel(), level);
        EXPECT_EQ(trace.all(), "Error: Level out of range in LevelMap.\n");
        EXPECT_TRUE(QuitPosted());
        EXPECT_EQ(map.ReadFixElem().RenderStyle, 1);
        EXPECT_STREQ(map.ReadColor().Palette, "..\\media\\dummy.pal");
        EXPECT_TRUE(map.ReadPowerUp().empty());
        EXPECT_EQ(trace.all(), "Error: Level out of range in LevelMap.\n");  // readers trace nothing more
    }
    QvLevelMap first(1);
    EXPECT_TRUE(first.IsOpen());
    QvLevelMap last(QVsUpSceneMgr::MaxPlayableLevels);
    EXPECT_TRUE(last.IsOpen());
}

// A file that does not open is only traced by the reader: several loaders
// open the level's file, and the level's load has said it once already
// (CheckOpens). The readers give their defaults.
TEST_F(QvLevelMapTest, AMissingFileIsTracedAndItsReadersGiveDefaults)
{
    QVsUpSceneMgr* table = StartMap.GetStartupSceneMgr();
    const std::string path = folder_.path() + "/nowhere.map";
    std::strcpy(table->mapFiles[0], path.c_str());
    table->numMapFiles = 1;
    krtest::TraceCapture trace;
    QvLevelMap map(1);
    EXPECT_FALSE(map.IsOpen());
    EXPECT_FALSE(QuitPosted());
    EXPECT_TRUE(Failures().empty());
    EXPECT_EQ(trace.all(), "Error opening Map file " + path + ".\n");
    QvLvlCntrlpan pan = map.ReadCntrlpan();
    EXPECT_FLOAT_EQ(pan.vMaxGameRegion.y, 1000.0f);
    QvLvlCameraProp prop = map.ReadCameraProp();
    EXPECT_FLOAT_EQ(prop.Orientation.w, 1.0f);
    int count = -1;
    EXPECT_TRUE(map.ReadPowerUp(&count).empty());
    EXPECT_EQ(count, 0);
    EXPECT_EQ(trace.all(), "Error opening Map file " + path + ".\n");
}

// The level's load asks first: a file that does not open is said once,
// naming it, as a failure that ends the game when there is no level to
// stay in, else as a warning; a file that opens, or a level without a
// file name, says nothing.
TEST_F(QvLevelMapTest, CheckOpensSaysOnceWhatDoesNotOpen)
{
    const int present = AddLevel("FIXELEM\nRenderStyle: 1\n");
    QVsUpSceneMgr* table = StartMap.GetStartupSceneMgr();
    const std::string path = folder_.path() + "/nowhere.map";
    std::strcpy(table->mapFiles[1], path.c_str());
    table->numMapFiles = 2;
    const int missing = 2;
    const struct {
        int level;
        bool fatal;
        bool opens;
        const char* message;  // null: none
        bool quits;
    } cases[] = {
        {present, true, true, nullptr, false},     {present, false, true, nullptr, false},
        {missing, true, false, "Failure: ", true}, {missing, false, false, "Warning: ", false},
        {3, true, false, nullptr, false},          {0, false, false, nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << (c.fatal ? " fatal" : ""));
        Failures().clear();
        EXPECT_EQ(QvLevelMap::CheckOpens(c.level, c.fatal), c.opens);
        std::vector<std::string> want;
        if (c.message) want.push_back(std::string(c.message) + "Error opening Map file " + path + ".");
        EXPECT_EQ(Failures(), want);
        EXPECT_EQ(QuitPosted(), c.quits);
    }
}

// The level's load checks its map file with one open: whether it opens
// (said once as a warning when not: the game stays in its level), and
// whether it was cut short (its last line has no line end), named with the
// section it ends in. A whole file and a level without a file name say
// nothing.
TEST_F(QvLevelMapTest, TheLoadsCheckSaysWhatDoesNotOpenAndWhatWasCutShort)
{
    const int whole = AddLevel("FIXELEM\nRenderStyle: 1\n");
    const int cut = AddLevel("FIXELEM\nRenderStyle: 1\nCNTRLPAN\nGravityStr: 0.");
    const int cutInALine = AddLevel("RenderStyle");
    QVsUpSceneMgr* table = StartMap.GetStartupSceneMgr();
    const std::string path = folder_.path() + "/nowhere.map";
    std::strcpy(table->mapFiles[3], path.c_str());
    table->numMapFiles = 4;
    const std::string file = table->mapFiles[cut - 1];
    const std::string lineFile = table->mapFiles[cutInALine - 1];
    const struct {
        int level;
        bool opens;
        bool cutShort;
        std::string message;  // empty: none
    } cases[] = {
        {whole, true, false, ""},
        {cut, true, true, "Warning: Map file " + file + " ends inside its CNTRLPAN section."},
        {cutInALine, true, true, "Warning: Map file " + lineFile + " ends inside a line: it was cut short."},
        {4, false, false, "Warning: Error opening Map file " + path + "."},
        {5, false, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level);
        Failures().clear();
        bool cutShort = !c.cutShort;
        EXPECT_EQ(QvLevelMap::CheckBeforeLoad(c.level, &cutShort), c.opens);
        EXPECT_EQ(cutShort, c.cutShort);
        std::vector<std::string> want;
        if (!c.message.empty()) want.push_back(c.message);
        EXPECT_EQ(Failures(), want);
        EXPECT_FALSE(QuitPosted());
    }
}

}  // namespace

// Numbers that are no place or rotation: a place or rotation key holding
// one that is not finite keeps all its fields, a rotation of four zeros
// keeps the default; each warns with the file's name. Other numbers are
// read as they always were. (Normalised, four zeros are
// NaN, and the player entering such a level died at once.)
struct NotANumberCase {
    const char* text;
    KrVector3 position;
    KrRotation orientation;
    float gravity;
    const char* warning;  // a part of the trace
};

TEST_F(QvLevelMapTest, NumbersThatAreNotFiniteAndZeroRotationsAreRefusedWithAWarningNamingTheFile)
{
    const KrRotation identity = KrRotation::identity();
    const KrRotation half{0.0f, 0.70710677f, 0.0f, 0.70710677f};
    const NotANumberCase cases[] = {
        {"CAMERAPROP\nOrientation: 0, 0, 0, 0\n", {0, 0, 0}, identity, 0.2f, "CAMERAPROP Orientation"},
        {"CAMERAPROP\nOrientation: 0, 0, 0, 0.0\nPosition: 1 2 3\n", {1, 2, 3}, identity, 0.2f, "is no rotation"},
        {"CAMERAPROP\nOrientation: 0, nan, 0, 1\n", {0, 0, 0}, identity, 0.2f, "holds nan"},
        {"CAMERAPROP\nOrientation: 0 1 0 1\nOrientation: inf 0 0 1\n", {0, 0, 0}, half, 0.2f, "holds inf"},
        {"CAMERAPROP\nPosition: 1 NAN 3\n", {0, 0, 0}, identity, 0.2f, "Position in map file"},
        {"CAMERAPROP\nPosition: 1 2 3\nPosition: 4 -inf 6\n", {1, 2, 3}, identity, 0.2f, "holds -inf"},
        {"CAMERAPROP\nPosition: 1e39 0 0\n", {0, 0, 0}, identity, 0.2f, "holds 1e39"},
        // The gravity is read as the places are: a player under NaN
        // gravity fell to his death at once.
        {"FOLLOWCAM\nGravityStr: nan\n", {0, 0, 0}, identity, 0.2f, "GravityStr in map file"},
        {"FOLLOWCAM\nGravityStr 0.5\nGravityStr: inf\n", {0, 0, 0}, identity, 0.5f, "holds inf"},
        {"FOLLOWCAM\nGravityStr 0.5\nCAMERAPROP\nPosition: 1 2 3\nOrientation: 0 2 0 2\n",
         {1, 2, 3},
         half,
         0.5f,
         nullptr},
    };
    for (const NotANumberCase& c : cases) {
        StartMap.Release();
        const int level = AddLevel(c.text);
        const std::string file = StartMap.GetStartupSceneMgr()->mapFiles[level - 1];
        QvLevelMap map(level);
        krtest::TraceCapture trace;
        const QvLvlFollowCam cam = map.ReadFollowCam();
        const QvLvlCameraProp prop = map.ReadCameraProp();
        EXPECT_EQ(cam.GravityStr, c.gravity) << c.text;
        EXPECT_EQ(prop.Position, c.position) << c.text;
        EXPECT_TRUE(prop.Orientation.equals(c.orientation, 1e-12f))
            << c.text << ": " << prop.Orientation.x << ' ' << prop.Orientation.y << ' ' << prop.Orientation.z << ' '
            << prop.Orientation.w;
        const std::string traced = trace.all();
        if (c.warning == nullptr) {
            EXPECT_EQ(traced.find("Warning"), std::string::npos) << c.text << traced;
            continue;
        }
        EXPECT_NE(traced.find(c.warning), std::string::npos) << c.text << traced;
        EXPECT_NE(traced.find("Warning: "), std::string::npos) << c.text << traced;
        EXPECT_NE(traced.find(file), std::string::npos) << c.text << traced;
    }
}

TEST_F(QvLevelMapTest, ADevicesZeroRotationKeepsTheDefaultWithAWarning)
{
    const int level = AddLevel("DEVICE\nAnimation door.3da\nOrientation 0 0 0 0\nPosition inf 1 2\n");
    const std::string file = StartMap.GetStartupSceneMgr()->mapFiles[level - 1];
    QvLevelMap map(level);
    krtest::TraceCapture trace;
    const QvLvlDevice device = map.ReadDevice();
    EXPECT_EQ(device.Orientation, KrRotation::identity());
    EXPECT_EQ(device.Position, KrVector3(0.0f, 0.0f, 0.0f));
    EXPECT_NE(trace.all().find("Warning: the DEVICE Orientation in map file " + file + " is no rotation"),
              std::string::npos)
        << trace.all();
    EXPECT_NE(trace.all().find("Warning: Position in map file " + file + " holds inf"), std::string::npos)
        << trace.all();
}
