// The camera props: each playable level's start and start cell read from
// the CAMERAPROP section of its map file once, when the map is made, into
// one prop per level; forgotten when the map goes.
#include "game/world/scene/CameraProp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/VxDiag.h"
#include "game/base/QVCallJournal.h"
#include "game/base/QVstartMap.h"
#include "game/base/tests/MapFileTestSupport.h"
#include "platform/Window.h"
#include "platform/backend/HeadlessBackend.h"

namespace {

std::vector<std::string>& Failures()
{
    static std::vector<std::string> failures;
    return failures;
}

void NoteFailure(const char* message) { Failures().emplace_back(message); }

class CameraPropTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::headless::Reset();
        Failures().clear();
        previous_ = VxDiagHandlerSet(&handler_);
        StartMap.Release();
        CameraProp::ClearStarts();
        QVCallJournal::Clear();
    }
    void TearDown() override
    {
        CameraProp::ClearStarts();
        StartMap.Release();
        VxDiagHandlerSet(previous_);
        QuitPosted();
    }
    // Names the file as the map file of the next level of the table (the
    // file is written only when text is given).
    void AddLevel(const char* text)
    {
        QVsUpSceneMgr* table = StartMap.GetStartupSceneMgr();
        const int level = table->numMapFiles + 1;
        const std::string name = "level" + std::to_string(level) + ".map";
        const std::string path = text ? folder_.write(name, text) : folder_.path() + "/" + name;
        std::strcpy(table->mapFiles[level - 1], path.c_str());
        table->numMapFiles = level;
    }
    static bool QuitPosted()
    {
        win32::MSG msg{};
        return win32::PeekMessageA(&msg, nullptr, win32::WM_QUIT, win32::WM_QUIT, win32::PM_REMOVE) != 0;
    }
    static void ExpectStart(int level, KrVector3 position, KrRotation orientation)
    {
        const KrVector3 p = CameraProp::GetPosition(level);
        const KrRotation o = CameraProp::GetOrientation(level);
        EXPECT_FLOAT_EQ(p.x, position.x) << "level " << level;
        EXPECT_FLOAT_EQ(p.y, position.y) << "level " << level;
        EXPECT_FLOAT_EQ(p.z, position.z) << "level " << level;
        EXPECT_FLOAT_EQ(o.x, orientation.x) << "level " << level;
        EXPECT_FLOAT_EQ(o.y, orientation.y) << "level " << level;
        EXPECT_FLOAT_EQ(o.z, orientation.z) << "level " << level;
        EXPECT_FLOAT_EQ(o.w, orientation.w) << "level " << level;
    }

    maptest::ScratchFolder folder_;
    vx_diaghandler handler_{"test", &NoteFailure, &NoteFailure};
    vx_diaghandler* previous_ = nullptr;
};

const KrVector3 kOrigin{0.0f, 0.0f, 0.0f};
const KrRotation kIdentity{0.0f, 0.0f, 0.0f, 1.0f};

// Every level gets its own section's start; the sections around it, the
// letter case of names and keys and a CR LF file change nothing; a level
// without the section starts at the origin.
TEST_F(CameraPropTest, EachLevelStartsWhereItsMapFileSays)
{
    AddLevel("FIXELEM\nScene: a.pp\n\nCAMERAPROP\nPosition: 0, 1.5, -6\nStartCell: hall\n\nCOLOR\nFog 0\n");
    AddLevel(
        "FIXELEM\nScene: b.pp\n\ncameraprop\nposition -5 1.5 0\nORIENTATION 0, 0.7071068, 0, 0.7071068\n"
        "FollowCam\nNearClippingPlane 0.5\n");
    AddLevel("FIXELEM\r\nScene: c.pp\r\n\r\nCAMERAPROP\r\nOrientation: 0 1 0 0\r\nPosition: 2 3 4\r\n");
    AddLevel("FIXELEM\nScene: d.pp\n");

    std::vector<std::string> journal;
    {
        CameraPropMap map;
        ExpectStart(1, {0.0f, 1.5f, -6.0f}, kIdentity);
        ExpectStart(2, {-5.0f, 1.5f, 0.0f}, {0.0f, 0.7071068f, 0.0f, 0.7071068f});
        ExpectStart(3, {2.0f, 3.0f, 4.0f}, {0.0f, 1.0f, 0.0f, 0.0f});
        ExpectStart(4, kOrigin, kIdentity);
        // Outside the playable levels: the origin.
        ExpectStart(0, kOrigin, kIdentity);
        ExpectStart(5, kOrigin, kIdentity);
        journal = QVCallJournal::Lines();
    }
    // The map gone, its starts go with it.
    ExpectStart(2, kOrigin, kIdentity);
    EXPECT_TRUE(Failures().empty());
    EXPECT_FALSE(QuitPosted());
    ASSERT_FALSE(journal.empty());
    EXPECT_EQ(journal.front(), "CameraPropMap::CameraPropMap");
    const std::vector<std::string> all = QVCallJournal::Lines();
    ASSERT_GT(all.size(), journal.size());
    EXPECT_EQ(all[journal.size()], "CameraPropMap::~CameraPropMap");
    EXPECT_NE(std::find(journal.begin(), journal.end(), "CameraProp::GetPosition 3"), journal.end());
    EXPECT_NE(std::find(journal.begin(), journal.end(), "CameraProp::GetOrientation 3"), journal.end());
}

// A start given beforehand is replaced by the level's map file; one given
// afterwards (the tests' seam) stands until the map goes.
TEST_F(CameraPropTest, TheMapFileReplacesAGivenStartAndALaterOneStands)
{
    AddLevel("CAMERAPROP\nPosition 1 2 3\n");
    CameraProp::SetStart(1, {9.0f, 9.0f, 9.0f}, {0.0f, 1.0f, 0.0f, 0.0f});
    CameraProp::SetStart(7, {7.0f, 7.0f, 7.0f}, kIdentity);
    auto* map = new CameraPropMap;
    ExpectStart(1, {1.0f, 2.0f, 3.0f}, kIdentity);
    CameraProp::SetStart(1, {-1.0f, 0.0f, 1.0f}, kIdentity);
    ExpectStart(1, {-1.0f, 0.0f, 1.0f}, kIdentity);
    delete map;
    ExpectStart(1, kOrigin, kIdentity);
    ExpectStart(7, kOrigin, kIdentity);
}

// A missing file gives that level the origin, quietly: the level's load
// says it when the level is asked for (QvLevelMap::CheckOpens), and a
// level nobody plays does not end the game. The levels before and after it
// still get their starts.
TEST_F(CameraPropTest, AMissingMapFileGivesThatLevelTheOriginQuietly)
{
    AddLevel("CAMERAPROP\nPosition 1 0 0\n");
    AddLevel(nullptr);
    AddLevel("CAMERAPROP\nPosition 3 0 0\n");
    CameraProp::SetStart(2, {5.0f, 5.0f, 5.0f}, kIdentity);
    CameraPropMap map;
    ExpectStart(1, {1.0f, 0.0f, 0.0f}, kIdentity);
    ExpectStart(2, kOrigin, kIdentity);
    ExpectStart(3, {3.0f, 0.0f, 0.0f}, kIdentity);
    EXPECT_TRUE(Failures().empty());
    EXPECT_FALSE(QuitPosted());
}

// Only playable levels are read: no level files, nothing opened, no failure.
TEST_F(CameraPropTest, NoLevelsGiveNoStarts)
{
    StartMap.GetStartupSceneMgr()->numMapFiles = 0;
    CameraPropMap map;
    ExpectStart(1, kOrigin, kIdentity);
    EXPECT_TRUE(Failures().empty());
    EXPECT_FALSE(QuitPosted());
}

// The start cell by level number: the record's name, an empty name when
// the record names none (no StartCell key, a StartCell key without a name,
// no section) and null where there is no prop: outside the table (0, 41,
// negative) and past the playable levels.
TEST_F(CameraPropTest, TheStartCellIsTheRecordsNameAndNullWithoutAProp)
{
    AddLevel("CAMERAPROP\nPosition 1 2 3\nStartCell: cell_hall\n");
    AddLevel("CAMERAPROP\nPosition 1 2 3\n");
    AddLevel("CAMERAPROP\nStartCell\nPosition 1 2 3\n");
    AddLevel("FIXELEM\nScene: d.pp\n");
    CameraPropMap map;
    EXPECT_EQ(map.Count(), 4);
    struct Case {
        int level;
        const char* cell;  // null: no prop
    };
    const Case cases[] = {{1, "cell_hall"}, {2, ""},       {3, ""},       {4, ""},       {0, nullptr},
                          {5, nullptr},     {40, nullptr}, {41, nullptr}, {-1, nullptr}, {1000000, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        const char* cell = CameraProp::GetStartCell(c.level);
        if (c.cell == nullptr) {
            EXPECT_EQ(cell, nullptr);
        } else {
            ASSERT_NE(cell, nullptr);
            EXPECT_STREQ(cell, c.cell);
        }
    }
    EXPECT_TRUE(Failures().empty());
}

// A record without Position keeps the origin and one without Orientation
// the identity rotation (the reader's defaults); a level number outside
// the table reads no prop and answers the origin and the identity.
TEST_F(CameraPropTest, AMissingPositionOrOrientationKeepsTheReadersDefault)
{
    AddLevel("CAMERAPROP\nOrientation 0 1 0 0\n");
    AddLevel("CAMERAPROP\nPosition 4 5 6\n");
    AddLevel("CAMERAPROP\nStartCell: c\n");
    CameraPropMap map;
    ExpectStart(1, kOrigin, {0.0f, 1.0f, 0.0f, 0.0f});
    ExpectStart(2, {4.0f, 5.0f, 6.0f}, kIdentity);
    ExpectStart(3, kOrigin, kIdentity);
    // A given start on every level of the table: outside it none is read.
    for (int level = 1; level <= CameraProp::MaxLevels; ++level)
        CameraProp::SetStart(level, {9.0f, 9.0f, 9.0f}, {0.0f, 0.0f, 1.0f, 0.0f}, "given");
    for (int level : {0, -1, 41, 1000000}) {
        ExpectStart(level, kOrigin, kIdentity);
        EXPECT_EQ(CameraProp::Find(level), nullptr) << level;
    }
    ExpectStart(40, {9.0f, 9.0f, 9.0f}, {0.0f, 0.0f, 1.0f, 0.0f});
    EXPECT_STREQ(CameraProp::GetStartCell(40), "given");
}

// Each prop is an actor of its own level, entered in the table by its init;
// a prop not yet inited is not in the table, and a prop deleted leaves it.
TEST_F(CameraPropTest, APropEntersTheTableAtInitAndLeavesItWhenDeleted)
{
    auto* prop = new CameraProp(7, {1.0f, 2.0f, 3.0f}, kIdentity, "cell_seven");
    KrActor* actor = prop;
    EXPECT_EQ(CameraProp::GetStartCell(7), nullptr);
    actor->init();
    EXPECT_EQ(CameraProp::Find(7), prop);
    EXPECT_EQ(prop->Level(), 7);
    EXPECT_STREQ(CameraProp::GetStartCell(7), "cell_seven");
    ExpectStart(7, {1.0f, 2.0f, 3.0f}, kIdentity);
    delete actor;
    EXPECT_EQ(CameraProp::Find(7), nullptr);
    EXPECT_EQ(CameraProp::GetStartCell(7), nullptr);

    // Outside the table: not entered, nothing else disturbed.
    CameraProp outside(41, {1.0f, 1.0f, 1.0f}, kIdentity, "far");
    outside.init();
    EXPECT_EQ(CameraProp::GetStartCell(41), nullptr);
    for (int level = 0; level <= CameraProp::MaxLevels + 1; ++level)
        EXPECT_EQ(CameraProp::Find(level), nullptr) << level;
}

// The start cell is the prop's own copy: the record it came from may go.
TEST_F(CameraPropTest, ThePropKeepsItsOwnCopyOfTheStartCell)
{
    char name[] = "cell_a";
    CameraProp prop(2, kOrigin, kIdentity, name);
    prop.init();
    name[5] = 'b';
    EXPECT_STREQ(CameraProp::GetStartCell(2), "cell_a");
    CameraProp unnamed(3, kOrigin, kIdentity, nullptr);
    unnamed.init();
    EXPECT_STREQ(CameraProp::GetStartCell(3), "");
}

// With more level files than the game plays, only the first 40 are read,
// each once, and the table holds one prop per level, each of its level.
TEST_F(CameraPropTest, TheTableHoldsOnePropPerPlayableLevelAtMostForty)
{
    for (int level = 1; level <= CameraProp::MaxLevels; ++level) {
        const std::string text =
            "CAMERAPROP\nPosition " + std::to_string(level) + " 0 0\nStartCell: cell_" + std::to_string(level) + "\n";
        AddLevel(text.c_str());
    }
    AddLevel(nullptr);  // a 41st file that is not there: never opened
    CameraPropMap map;
    EXPECT_EQ(map.Count(), CameraProp::MaxLevels);
    const std::vector<std::string> journal = QVCallJournal::Lines();
    for (int level = 1; level <= CameraProp::MaxLevels; ++level) {
        SCOPED_TRACE(level);
        EXPECT_EQ(std::count(journal.begin(), journal.end(), "QvLevelMap::QvLevelMap " + std::to_string(level)), 1);
        const CameraProp* prop = CameraProp::Find(level);
        ASSERT_NE(prop, nullptr);
        EXPECT_EQ(prop->Level(), level);
        EXPECT_FLOAT_EQ(prop->Position().x, static_cast<float>(level));
        EXPECT_EQ(std::string(CameraProp::GetStartCell(level)), "cell_" + std::to_string(level));
    }
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "QvLevelMap::QvLevelMap 41"), 0);
    EXPECT_EQ(CameraProp::GetStartCell(41), nullptr);
    EXPECT_TRUE(Failures().empty());
    EXPECT_FALSE(QuitPosted());
}

}  // namespace
