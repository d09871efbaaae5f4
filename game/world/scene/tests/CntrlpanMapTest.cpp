// The control panel: the game region test, its set-up at init (the
// no-region mark, the ordering of each axis), the gravity every panel
// sets, and the level's panel made from the CNTRLPAN section and deleted
// again.
#include "game/world/scene/CntrlpanMap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/base/QVCallJournal.h"
#include "game/base/QVstartMap.h"
#include "game/base/QvLevelMap.h"
#include "game/base/tests/MapFileTestSupport.h"
#include "platform/Window.h"
#include "platform/backend/HeadlessBackend.h"

namespace {

void ExpectVector(const KrVector3& v, float x, float y, float z)
{
    EXPECT_FLOAT_EQ(v.x, x);
    EXPECT_FLOAT_EQ(v.y, y);
    EXPECT_FLOAT_EQ(v.z, z);
}

// A region from -20 to 20 across, -50 to 16 up.
Cntrlpan* MakeRoom() { return new Cntrlpan(0.1f, {20.0f, 16.0f, 20.0f}, {-20.0f, -50.0f, -20.0f}); }

TEST(CntrlpanTest, TheRegionTestKeepsOnlyTheFloorAndTheFarBounds)
{
    Cntrlpan* panel = MakeRoom();
    panel->init();
    ASSERT_TRUE(panel->RegionTestEnabled());
    struct Case {
        KrVector3 p;
        bool inside;
    };
    const Case cases[] = {
        {{0.0f, 0.0f, 0.0f}, true},
        {{0.0f, -50.0f, 0.0f}, true},     // on the floor
        {{0.0f, -50.5f, 0.0f}, false},    // half below it
        {{0.0f, 100000.0f, 0.0f}, true},  // the ceiling is far above the region's top
        {{0.0f, 100000.5f, 0.0f}, false},
        {{0.0f, 17.0f, 0.0f}, true},  // above the region's maximum y
        // The region's x and z extents do not matter within a million.
        {{21.0f, 0.0f, 0.0f}, true},
        {{-999999.0f, 0.0f, 0.0f}, true},
        {{1000000.0f, 0.0f, 0.0f}, true},
        {{-1000000.0f, 0.0f, 0.0f}, true},
        {{1000000.5f, 0.0f, 0.0f}, false},
        {{-1000000.5f, 0.0f, 0.0f}, false},
        {{0.0f, 0.0f, 999999.0f}, true},
        {{0.0f, 0.0f, -5000000.0f}, true},  // z is never tested
    };
    for (const Case& c : cases)
        EXPECT_EQ(panel->IsInGameRegion(c.p), c.inside) << c.p.x << " " << c.p.y << " " << c.p.z;
    delete panel;
}

// The argument-less panel has no region: everything is inside. So is a
// panel whose record puts the no-region mark in the minimum's x; such a
// region is left as it is.
TEST(CntrlpanTest, TheNoRegionMarkTurnsTheTestOff)
{
    Cntrlpan bare;
    EXPECT_FLOAT_EQ(bare.RegionMin().x, 77.42734f);
    bare.init();
    EXPECT_FALSE(bare.RegionTestEnabled());
    Cntrlpan marked(0.1f, {-5.0f, -5.0f, -5.0f}, {77.42734f, 5.0f, 5.0f});
    marked.init();
    EXPECT_FALSE(marked.RegionTestEnabled());
    ExpectVector(marked.RegionMin(), 77.42734f, 5.0f, 5.0f);
    ExpectVector(marked.RegionMax(), -5.0f, -5.0f, -5.0f);
    for (const KrVector3& p :
         {KrVector3{0.0f, -1.0e9f, 0.0f}, KrVector3{0.0f, 1.0e9f, 0.0f}, KrVector3{1.0e9f, 0.0f, -1.0e9f}}) {
        EXPECT_TRUE(bare.IsInGameRegion(p));
        EXPECT_TRUE(marked.IsInGameRegion(p));
    }
    // A minimum x next to the mark is a region like any other.
    Cntrlpan near(0.1f, {100.0f, 10.0f, 10.0f}, {77.4273f, 0.0f, 0.0f});
    near.init();
    EXPECT_TRUE(near.RegionTestEnabled());
    EXPECT_FALSE(near.IsInGameRegion({0.0f, -1.0f, 0.0f}));
}

// Init orders each axis on its own so that the minimum is not above the
// maximum; the floor of the test is then the smaller y.
TEST(CntrlpanTest, InitOrdersEachAxis)
{
    struct Case {
        KrVector3 max, min, wantMin, wantMax;
    };
    const Case cases[] = {
        {{1.0f, 2.0f, 3.0f}, {-1.0f, -2.0f, -3.0f}, {-1.0f, -2.0f, -3.0f}, {1.0f, 2.0f, 3.0f}},
        {{-1.0f, 2.0f, 3.0f}, {1.0f, -2.0f, -3.0f}, {-1.0f, -2.0f, -3.0f}, {1.0f, 2.0f, 3.0f}},
        {{1.0f, -2.0f, 3.0f}, {-1.0f, 2.0f, -3.0f}, {-1.0f, -2.0f, -3.0f}, {1.0f, 2.0f, 3.0f}},
        {{1.0f, 2.0f, -3.0f}, {-1.0f, -2.0f, 3.0f}, {-1.0f, -2.0f, -3.0f}, {1.0f, 2.0f, 3.0f}},
        {{-1.0f, -2.0f, -3.0f}, {1.0f, 2.0f, 3.0f}, {-1.0f, -2.0f, -3.0f}, {1.0f, 2.0f, 3.0f}},
        {{4.0f, 4.0f, 4.0f}, {4.0f, 4.0f, 4.0f}, {4.0f, 4.0f, 4.0f}, {4.0f, 4.0f, 4.0f}},
    };
    for (const Case& c : cases) {
        Cntrlpan panel(0.3f, c.max, c.min);
        panel.init();
        SCOPED_TRACE(std::to_string(c.min.x) + " " + std::to_string(c.min.y) + " " + std::to_string(c.min.z));
        ExpectVector(panel.RegionMin(), c.wantMin.x, c.wantMin.y, c.wantMin.z);
        ExpectVector(panel.RegionMax(), c.wantMax.x, c.wantMax.y, c.wantMax.z);
        EXPECT_FLOAT_EQ(panel.GravityStrength(), 0.3f);
    }
    // With the y axis upside down in the record, the floor is the lower y.
    Cntrlpan flipped(0.1f, {20.0f, -50.0f, 20.0f}, {-20.0f, 16.0f, -20.0f});
    flipped.init();
    EXPECT_TRUE(flipped.IsInGameRegion({0.0f, -49.5f, 0.0f}));
    EXPECT_FALSE(flipped.IsInGameRegion({0.0f, -50.5f, 0.0f}));
}

// Every panel made sets the game's gravity to -0.2 up, whatever its own
// strength; only the panel the level loads is the level's.
TEST(CntrlpanTest, EveryPanelSetsTheGravity)
{
    ExpectVector(theUpVector, 0.0f, 1.0f, 0.0f);
    levelGravity = {1.0f, 2.0f, 3.0f};
    auto* first = new Cntrlpan;
    ExpectVector(levelGravity, 0.0f, -0.2f, 0.0f);
    levelGravity = {1.0f, 2.0f, 3.0f};
    auto* second = new Cntrlpan(5.0f, {1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f});
    ExpectVector(levelGravity, 0.0f, -0.2f, 0.0f);
    EXPECT_EQ(CntrlpanMap::Current(), nullptr);
    delete first;
    delete second;
}

class CntrlpanMapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::headless::Reset();
        StartMap.Release();
        QVCallJournal::Clear();
    }
    void TearDown() override
    {
        CntrlpanMap::Clear();
        StartMap.Release();
        win32::MSG msg{};
        while (win32::PeekMessageA(&msg, nullptr, 0, 0, win32::PM_REMOVE)) {}
    }
    // Names the file as the map file of the next level of the table.
    int AddLevel(const char* text)
    {
        QVsUpSceneMgr* table = StartMap.GetStartupSceneMgr();
        const int level = table->numMapFiles + 1;
        const std::string path = folder_.write("level" + std::to_string(level) + ".map", text);
        std::strcpy(table->mapFiles[level - 1], path.c_str());
        table->numMapFiles = level;
        return level;
    }
    // Loads the level's panel from its map file.
    static Cntrlpan* LoadLevel(int level)
    {
        QvLevelMap map(level);
        CntrlpanMap::Load(&map);
        return CntrlpanMap::Current();
    }

    maptest::ScratchFolder folder_;
};

// The level's panel comes from its CNTRLPAN record, ordered at init; the
// next load replaces it and Clear deletes it.
TEST_F(CntrlpanMapTest, LoadMakesTheLevelsPanelAndClearDeletesIt)
{
    const int room = AddLevel(
        "FIXELEM\nScene: a.pp\n\nCNTRLPAN\nGravityStr: 0.5\nvMaxGameRegion: 20, -50, 20\n"
        "vMinGameRegion: -20, 16, -20\n\nCOLOR\nFog 0\n");
    const int open = AddLevel("cntrlpan\nvMinGameRegion 77.42734 0 0\n");
    Cntrlpan* panel = LoadLevel(room);
    ASSERT_NE(panel, nullptr);
    EXPECT_FLOAT_EQ(panel->GravityStrength(), 0.5f);
    EXPECT_TRUE(panel->RegionTestEnabled());
    ExpectVector(panel->RegionMin(), -20.0f, -50.0f, -20.0f);
    ExpectVector(panel->RegionMax(), 20.0f, 16.0f, 20.0f);
    EXPECT_FALSE(panel->IsInGameRegion({0.0f, -51.0f, 0.0f}));

    Cntrlpan* next = LoadLevel(open);
    ASSERT_NE(next, nullptr);
    EXPECT_FALSE(next->RegionTestEnabled());
    EXPECT_TRUE(next->IsInGameRegion({0.0f, -1.0e6f, 0.0f}));

    CntrlpanMap::Clear();
    EXPECT_EQ(CntrlpanMap::Current(), nullptr);
    const std::vector<std::string> lines = QVCallJournal::Lines();
    const std::vector<std::string> expected = {
        "QvLevelMap::QvLevelMap 1", "CntrlpanMap::Load",       "QvLevelMap::~QvLevelMap", "QvLevelMap::QvLevelMap 2",
        "CntrlpanMap::Load",        "QvLevelMap::~QvLevelMap", "CntrlpanMap::Clear"};
    EXPECT_EQ(lines, expected);
}

// A record without a region, a level without the section and a load
// without a map keep the reader's defaults.
TEST_F(CntrlpanMapTest, AMissingRegionKeepsTheReadersDefaults)
{
    const QvLvlCntrlpan defaults;
    const int noRegion = AddLevel("CNTRLPAN\nGravityStr 0.3\n");
    const int onlyMax = AddLevel("CNTRLPAN\nvMaxGameRegion 5 6 7\n");
    const int noSection = AddLevel("FIXELEM\nScene: a.pp\n");
    struct Case {
        int level;  // 0: no map
        float gravity;
        KrVector3 max;
    };
    const Case cases[] = {{noRegion, 0.3f, defaults.vMaxGameRegion},
                          {onlyMax, defaults.GravityStr, {5.0f, 6.0f, 7.0f}},
                          {noSection, defaults.GravityStr, defaults.vMaxGameRegion},
                          {0, defaults.GravityStr, defaults.vMaxGameRegion}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        Cntrlpan* panel = nullptr;
        if (c.level == 0) {
            CntrlpanMap::Load(nullptr);
            panel = CntrlpanMap::Current();
        } else {
            panel = LoadLevel(c.level);
        }
        ASSERT_NE(panel, nullptr);
        EXPECT_FLOAT_EQ(panel->GravityStrength(), c.gravity);
        EXPECT_TRUE(panel->RegionTestEnabled());
        ExpectVector(panel->RegionMin(), -2000.0f, -67.0f, -2000.0f);
        ExpectVector(panel->RegionMax(), c.max.x, c.max.y, c.max.z);
        EXPECT_TRUE(panel->IsInGameRegion({0.0f, -67.0f, 0.0f}));
        EXPECT_FALSE(panel->IsInGameRegion({0.0f, -67.5f, 0.0f}));
    }
    const std::vector<std::string> lines = QVCallJournal::Lines();
    EXPECT_EQ(lines.back(), "CntrlpanMap::Load (no map)");
}

}  // namespace
