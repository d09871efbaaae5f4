/*
 * Tests QVstartMap, which reads the startup map file into colour, follow-camera, display, CD-music
 * and level-table records. Each test writes text into a scratch folder through Read, then checks
 * the getters and the error boxes the headless backend collected. SetUp resets that backend so
 * boxes from one test never reach the next. Fixture texts come from the startup set, and WithCrLf
 * turns the same text into Windows line ends. The last test builds QVsUpSceneMgr tables by hand to
 * check PlayableLevels and MapFileName without reading any file.
 */
#include "game/base/QVstartMap.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "framework/tests/KrTestSupport.h"
#include "game/base/tests/MapFileTestSupport.h"
#include "platform/backend/HeadlessBackend.h"

namespace {

// Returns the text of a named startup fixture; Read writes it out again, so a test can alter the
// text first.
std::string Fixture(const char* name) { return maptest::Fixture("startup", name); }

using maptest::WithCrLf;

class QVstartMapTest : public ::testing::Test {
protected:
    // Clears the backend's collected message boxes so each test sees only the boxes its own Read
    // raised.
    void SetUp() override { platform::headless::Reset(); }
    // Writes the text as the map file and reads it into map_.
    void Read(const std::string& text) { map_.Read(folder_.write("startup.map", text).c_str()); }
    // Gathers the text of every box raised so far and fails the test if any caption is not Error,
    // so callers can compare the texts in the order they were raised.
    std::vector<std::string> Boxes()
    {
        std::vector<std::string> texts;
        for (const auto& box : platform::headless::MessageBoxes()) {
            EXPECT_EQ(box.caption, "Error");
            texts.push_back(box.text);
        }
        return texts;
    }
    // map_ is reused by every Read within a test, so later reads must replace what earlier reads
    // left behind.
    maptest::ScratchFolder folder_;
    QVstartMap map_;
};

// Checks every value full.map sets; the LF and CR LF passes both call it, so both line-end forms
// must give identical records.
void ExpectFullFile(QVstartMap& map)
{
    const QVsUpColor* color = map.GetStartupColor();
    EXPECT_EQ(color->Bilinear, 0);  // cleared by MipMapping
    EXPECT_EQ(color->MipMapping, 1);
    EXPECT_EQ(color->TriLinear, 1);

    const QVsUpFollowCam* cam = map.GetStartupFollowCam();
    EXPECT_FLOAT_EQ(cam->vehicleMaxForce, 0.25f);
    EXPECT_FLOAT_EQ(cam->vehicleMaxTurning, 2.5f);
    EXPECT_FLOAT_EQ(cam->vehicleMaxFalling, 900.0f);
    EXPECT_FLOAT_EQ(cam->vehicleMaxPitching, 0.75f);
    EXPECT_FLOAT_EQ(cam->vehicleMaxRising, 12.5f);
    EXPECT_FLOAT_EQ(cam->vehicleFriction, 0.4f);
    EXPECT_FLOAT_EQ(cam->vehicleMaxFlowFieldEffect, 0.3f);
    EXPECT_FLOAT_EQ(cam->vehicleCameraJerkDampning, 0.8f);
    EXPECT_FLOAT_EQ(cam->vehicleCameraJerkSpringConst, 0.2f);
    EXPECT_FLOAT_EQ(cam->vehicleBankerHowMuchTilting, 0.05f);
    EXPECT_FLOAT_EQ(cam->walkSpeed, 2.5f);  // key in capitals
    EXPECT_FLOAT_EQ(cam->runSpeed, 5.0f);
    EXPECT_FLOAT_EQ(cam->walkJump, 2.25f);
    EXPECT_FLOAT_EQ(cam->runJump, 3.5f);
    EXPECT_FLOAT_EQ(cam->doubleThrustStrength, 1.75f);
    EXPECT_FLOAT_EQ(cam->brakeStrength, 1.25f);
    EXPECT_FLOAT_EQ(cam->pitchSpeed, 0.5f);
    EXPECT_FLOAT_EQ(cam->turnSpeed, 1.25f);
    EXPECT_FLOAT_EQ(cam->reboundSpeed, 2.75f);
    EXPECT_EQ(cam->oneIfItsAJumperZeroIfItsAThruster, 0);
    EXPECT_FLOAT_EQ(cam->ForceFieldStrength, 0.6f);
    EXPECT_FLOAT_EQ(cam->FieldOfView, 0.9f);
    EXPECT_FLOAT_EQ(cam->StartPosition.x, -22.7f);
    EXPECT_FLOAT_EQ(cam->StartPosition.z, -24.7f);
    EXPECT_FLOAT_EQ(cam->UpVector.y, 1.0f);

    const QVsUpDisplay* display = map.GetStartupDisplay();
    EXPECT_EQ(display->Width, 800);
    EXPECT_EQ(display->Height, 600);
    EXPECT_EQ(display->BitDepth, 16);
    EXPECT_STREQ(display->Path, "c:\\qel\\dll;c:\\qel\\dat");
    EXPECT_STREQ(display->Device, "headless");
    EXPECT_STREQ(display->ScreenMode, "WINDOWED");

    EXPECT_TRUE(map.CDMusicSwitch());

    const QVsUpSceneMgr* levels = map.GetStartupSceneMgr();
    ASSERT_EQ(levels->numMapFiles, 4);  // the empty line is no level
    EXPECT_STREQ(levels->mapFiles[0], "menu.map");
    EXPECT_STREQ(levels->mapFiles[1], "Level01.map");
    EXPECT_STREQ(levels->mapFiles[2], "Level02.map");
    EXPECT_STREQ(levels->mapFiles[3], "Level03.map");
    // The slot past the last counted level holds a single space; LevelNumberFromName treats such a
    // slot as empty.
    EXPECT_STREQ(levels->mapFiles[4], " ");
}

TEST_F(QVstartMapTest, FullFileWithLfOrCrLfLineEnds)
{
    // Reads the same text twice, the second time with CR LF ends, into the same map_; boxes are
    // cleared first so each pass sees only its own.
    for (bool crlf : {false, true}) {
        SCOPED_TRACE(crlf ? "CR LF" : "LF");
        platform::headless::ClearMessageBoxes();
        std::string text = Fixture("full.map");
        Read(crlf ? WithCrLf(text) : text);
        EXPECT_TRUE(Boxes().empty());
        ExpectFullFile(map_);
    }
}

// missing.map lacks the FollowCamStartup and DisplayMode sections: each raises a box, reading goes
// on, and those records keep their defaults, e.g. 640 by 480 at 8 bits.
TEST_F(QVstartMapTest, MissingSectionsKeepDefaultsAfterMessages)
{
    Read(Fixture("missing.map"));
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"No FollowCamStartup section found in Start Map File.",
                                                 "No DisplayMode section found in Start Map File."}));
    // TriLinear without MipMapping is cleared; Bilinear stays.
    EXPECT_EQ(map_.GetStartupColor()->Bilinear, 1);
    EXPECT_EQ(map_.GetStartupColor()->TriLinear, 0);

    const QVsUpDisplay* display = map_.GetStartupDisplay();
    EXPECT_EQ(display->Width, 640);
    EXPECT_EQ(display->Height, 480);
    EXPECT_EQ(display->BitDepth, 8);
    EXPECT_STREQ(display->Path, "c:\\vxengine\\dll;c:\\vxengine\\dat");
    EXPECT_STREQ(display->Device, "3dfx_win");
    EXPECT_STREQ(display->ScreenMode, "FULLSCREEN");

    const QVsUpFollowCam* cam = map_.GetStartupFollowCam();
    // With no FollowCamStartup section these are the record's default values, not values from the
    // file.
    EXPECT_FLOAT_EQ(cam->vehicleMaxTurning, 3.0f);
    EXPECT_FLOAT_EQ(cam->FieldOfView, 1.1f);
    EXPECT_EQ(cam->oneIfItsAJumperZeroIfItsAThruster, 1);
    EXPECT_FALSE(map_.CDMusicSwitch());
    EXPECT_EQ(map_.GetStartupSceneMgr()->numMapFiles, 1);
}

// An empty text raises one box per section, in the order Color, FollowCamStartup, SceneMgrStartup,
// DisplayMode, and leaves the level table empty.
TEST_F(QVstartMapTest, EmptyFileNamesEveryMissingSection)
{
    Read("");
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"No Color section found in Start Map File.",
                                                 "No FollowCamStartup section found in Start Map File.",
                                                 "No SceneMgrStartup section found in Start Map File.",
                                                 "No DisplayMode section found in Start Map File."}));
    EXPECT_EQ(map_.GetStartupSceneMgr()->numMapFiles, 0);
}

// A path inside a folder that does not exist cannot open; the one error box is the only message,
// and every getter still returns a default record rather than null.
TEST_F(QVstartMapTest, UnopenableFileGivesDefaultRecordsAfterTheMessage)
{
    map_.Read((folder_.path() + "/none/startup.map").c_str());
    ASSERT_EQ(Boxes(), std::vector<std::string>{"Error opening startup.map file"});
    // Win32 keeps the icon bits in the 0xF0 part of the box type, so masking separates them from
    // the button bits.
    EXPECT_EQ(platform::headless::MessageBoxes()[0].type & 0xF0u, win32::MB_ICONERROR);
    ASSERT_NE(map_.GetStartupSceneMgr(), nullptr);
    EXPECT_EQ(map_.GetStartupSceneMgr()->numMapFiles, 0);
    EXPECT_EQ(map_.GetStartupDisplay()->Width, 640);
    EXPECT_FLOAT_EQ(map_.GetStartupFollowCam()->walkSpeed, 2.0f);
    EXPECT_EQ(map_.GetStartupColor()->MipMapping, 0);

    // After Release the getters still answer with default records.
    map_.Release();
    EXPECT_NE(map_.GetStartupSceneMgr(), nullptr);
    EXPECT_EQ(map_.GetStartupDisplay()->Height, 480);
}

// Three hundred level lines overflow the table: the first 255 are kept, the rest are dropped with
// a trace, and the DisplayMode section after them is still read.
TEST_F(QVstartMapTest, LevelTableStopsAt255)
{
    krtest::TraceCapture trace;
    std::string text = "SCENEMANAGER\n";
    for (int i = 1; i <= 300; ++i)
        text += "level" + std::to_string(i) + ".map\n";
    text += "DisplayMode\nBitDepth 15\n";
    Read(text);
    const QVsUpSceneMgr* levels = map_.GetStartupSceneMgr();
    EXPECT_EQ(levels->numMapFiles, QVsUpSceneMgr::MaxMapFiles);
    // Slot 254 holds the 255th level, named level255.map because the generated names count from 1.
    EXPECT_STREQ(levels->mapFiles[254], "level255.map");
    EXPECT_EQ(map_.GetStartupDisplay()->BitDepth, 15);
    EXPECT_NE(trace.all().find("more than 255 levels"), std::string::npos);
}

// A final line with no line feed must still be read whole; the two texts swap the section order so
// that first a level name and then a key's value comes last.
TEST_F(QVstartMapTest, LastLineWithoutLineFeedKeepsItsLastCharacter)
{
    Read("DISPLAYMODE\nDevice softrend\nScreenMode WINDOW\nSCENEMANAGER\nmenu.map\nLevel01.map");
    ASSERT_EQ(map_.GetStartupSceneMgr()->numMapFiles, 2);
    EXPECT_STREQ(map_.GetStartupSceneMgr()->mapFiles[1], "Level01.map");

    Read("SCENEMANAGER\nmenu.map\nDISPLAYMODE\nDevice softrend\nScreenMode WINDOW");
    EXPECT_STREQ(map_.GetStartupDisplay()->ScreenMode, "WINDOW");
    EXPECT_STREQ(map_.GetStartupDisplay()->Device, "softrend");
    EXPECT_EQ(map_.GetStartupSceneMgr()->numMapFiles, 1);
}

TEST_F(QVstartMapTest, SectionNamesAndTerminators)
{
    struct Case {
        const char* text;
        int levels;
        // cd is the expected switch as 0 or 1: only the value 1 turns it on, while 2 or a key with
        // no value leaves it off.
        std::uint8_t cd;
    } cases[] = {
        // SCENEMANAGER must be the whole word; the others may be longer.
        {"SceneManagers\na.map\n", 0, 0},
        {"scenemanager\na.map\nb.map\n", 2, 0},
        {"cdmusic 1\nCDMUSICX 0\n", 0, 1},
        {"CDMUSIC 2\n", 0, 0},
        {"CDMUSIC\n", 0, 0},
        // A section header ends the level table; CDMUSIC does not.
        {"SCENEMANAGER\na.map\nDisplayModeX\nb.map\n", 1, 0},
        {"SCENEMANAGER\na.map\nCDMUSIC 1\n", 2, 1},
    };
    // Every case reads into the same map_, so passing also shows Read resets the level count and
    // CD switch the case before left, e.g. after cd 1 comes a case expecting 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Read(c.text);
        EXPECT_EQ(map_.GetStartupSceneMgr()->numMapFiles, c.levels);
        EXPECT_EQ(map_.CDMusicSwitch(), c.cd != 0);
    }
}

// Keys with no value keep their defaults, a second value after runSpeed is ignored, Resolution
// sets only the width, and lines longer than the reader's line are cut rather than overrunning a
// field.
TEST_F(QVstartMapTest, KeysWithoutValuesAndOverlongLinesAreHarmless)
{
    std::string longName(400, 'n');
    Read(
        "FollowCamStartup\nwalkSpeed\nrunSpeed 7 8\nDisplayMode\nResolution 1024\nPath\nDevice:\nBitDepth\n"
        "ScreenMode " +
        std::string(300, 'm') + "\nSCENEMANAGER\n" + longName + "\nnext.map\n");
    EXPECT_FLOAT_EQ(map_.GetStartupFollowCam()->walkSpeed, 2.0f);
    EXPECT_FLOAT_EQ(map_.GetStartupFollowCam()->runSpeed, 7.0f);
    EXPECT_EQ(map_.GetStartupDisplay()->Width, 1024);
    EXPECT_EQ(map_.GetStartupDisplay()->Height, 480);
    EXPECT_EQ(map_.GetStartupDisplay()->BitDepth, 8);
    EXPECT_STREQ(map_.GetStartupDisplay()->Device, "3dfx_win");
    // The line is cut at 254 characters counting the key and its blank, so ScreenMode keeps 254 -
    // 11 = 243 characters.
    EXPECT_EQ(std::strlen(map_.GetStartupDisplay()->ScreenMode), 254u - std::strlen("ScreenMode "));
    ASSERT_EQ(map_.GetStartupSceneMgr()->numMapFiles, 2);
    // The 400-character name is cut to 254, and its remaining 146 characters are not taken as a
    // level: next.map is the second entry.
    EXPECT_EQ(std::strlen(map_.GetStartupSceneMgr()->mapFiles[0]), 254u);
    EXPECT_STREQ(map_.GetStartupSceneMgr()->mapFiles[1], "next.map");
}

// Names match regardless of case and without the .map extension; the result is one-based, so menu,
// the first file, gives 1 and Level02 gives 3, while a partial name, a blank slot or null gives
// -1.
TEST_F(QVstartMapTest, LevelNumberFromName)
{
    Read(Fixture("full.map"));
    const QVsUpSceneMgr* levels = map_.GetStartupSceneMgr();
    EXPECT_EQ(levels->LevelNumberFromName("menu"), 1);
    EXPECT_EQ(levels->LevelNumberFromName("LEVEL02"), 3);
    EXPECT_EQ(levels->LevelNumberFromName("Level02.map"), -1);
    EXPECT_EQ(levels->LevelNumberFromName("Level0"), -1);
    EXPECT_EQ(levels->LevelNumberFromName(" "), -1);  // empty slots do not count
    EXPECT_EQ(levels->LevelNumberFromName(nullptr), -1);
}

// The table owns the playable levels: the filled slots, at most 40; a map
// file name is given only for those, and only when its slot ends within
// its bytes.
TEST(QVsUpSceneMgrTest, PlayableLevelsAndTheirMapFileNames)
{
    const struct {
        int files, playable;
    } counts[] = {{-3, 0}, {0, 0}, {1, 1}, {39, 39}, {40, 40}, {41, 40}, {255, 40}};
    for (const auto& c : counts) {
        QVsUpSceneMgr table;
        table.numMapFiles = c.files;
        EXPECT_EQ(table.PlayableLevels(), c.playable) << c.files;
    }

    QVsUpSceneMgr table;
    // Fills every slot with level<n>.map, one-based, so level 40's name sits in slot 39.
    for (int slot = 0; slot < QVsUpSceneMgr::MaxMapFiles; ++slot)
        std::snprintf(table.mapFiles[slot], QVsUpSceneMgr::NameSize, "level%d.map", slot + 1);
    table.numMapFiles = 41;
    std::memset(table.mapFiles[2], 'x', QVsUpSceneMgr::NameSize);  // level 3: no NUL in its slot
    const struct {
        int level;
        const char* name;
    } names[] = {{-1, nullptr}, {0, nullptr},        {1, "level1.map"}, {2, "level2.map"},
                 {3, nullptr},  {40, "level40.map"}, {41, nullptr},     {256, nullptr}};
    for (const auto& c : names) {
        const char* name = table.MapFileName(c.level);
        if (c.name == nullptr)
            EXPECT_EQ(name, nullptr) << c.level;
        else
            EXPECT_STREQ(name, c.name) << c.level;
    }
}

}  // namespace
