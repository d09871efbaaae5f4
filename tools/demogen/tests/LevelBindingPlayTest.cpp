// Level 2 of the demo started on copies whose animation or actor file binds
// what the level's files did not make: an animation node naming the
// camera, a cell's group or a piece outside every cell, a portal showing a
// wall's model, an ANIMMESH record's flip-book naming the camera, a cell's
// group or the objects' group. Each gives one warning per level load naming the file and
// the node, which is left out; the level plays on, through a quick save
// and a quick load (whose teardown and load run again), until the window
// is closed.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/VxEngine.h"
#include "engine/datafile/VxModelDatafile.h"
#include "engine/objdb/VxModel.h"
#include "engine/objdb/VxObjDb.h"
#include "framework/KrTitle.h"
#include "game/gem/Gem.h"
#include "game/screens/QVMenu.h"
#include "game/world/render/QVPortalRenderer.h"
#include "platform/backend/HeadlessBackend.h"
#include "tools/demogen/tests/DemoBootSupport.h"
#include "tools/demogen/tests/DemoPlaySupport.h"

namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& file, const std::string& bytes)
{
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// The first occurrence of what in the file becomes with; false when the
// file does not hold it.
bool ReplaceFirst(const fs::path& file, const std::string& what, const std::string& with)
{
    std::string bytes = ReadBytes(file);
    const std::size_t at = bytes.find(what);
    if (at == std::string::npos) return false;
    bytes.replace(at, what.size(), with);
    WriteBytes(file, bytes);
    return true;
}

// In the binary actor file names end with a zero byte; the cell's own name
// is the one not ending a portal's ("portal_b_cell_a").
bool RenameCell(const fs::path& file, const std::string& cell, const std::string& with)
{
    std::string bytes = ReadBytes(file);
    const std::string name = cell + '\0';
    for (std::size_t at = bytes.find(name); at != std::string::npos; at = bytes.find(name, at + 1)) {
        if (at > 0 && bytes[at - 1] == '_') continue;
        bytes.replace(at, cell.size(), with);
        WriteBytes(file, bytes);
        return true;
    }
    return false;
}

// An actor's model reference is a chunk of its own: its id (36) and its
// length, big-endian, then the model's name and a zero byte.
std::string ModelChunk(const std::string& model)
{
    const auto length = static_cast<unsigned char>(model.size() + 1);
    return std::string("\0\0\0\x24\0\0\0", 7) + static_cast<char>(length) + model + '\0';
}

using demotest::BoxTexts;

// New Game, passes in level 2, F6, passes, F7 (unless the play is without
// them), passes, then the window closed.
struct BindingPlay : demotest::Steps {
    bool saveAndLoad = true;
    bool clickQueued = false;
    std::int64_t clickAt = 0;
    std::vector<int> levels;
    bool cellCurrentAtTheEnd = false;
};
BindingPlay g_play;

void PlayThroughASaveAndALoad()
{
    BindingPlay& p = g_play;
    ++p.passes;
    const int level = demotest::CurrentLevel();
    if (p.levels.empty() || p.levels.back() != level) p.levels.push_back(level);
    const int since = p.Since();
    switch (p.step) {
    case 0:
        if (!p.clickQueued) {
            const auto now = static_cast<std::int64_t>(win32::timeGetTime());
            p.clickQueued = demotest::ClickNewGameOnceTheMenuIsUp(now, &p.clickAt);
        }
        if (level == 2 && theHero != nullptr) p.Next();
        return;
    case 1:
        if (since < 10) return;
        demotest::Key(demotest::KeyForward, true);
        if (p.saveAndLoad) demotest::Key(demotest::KeyQuickSave, true);
        p.Next();
        return;
    case 2:
        if (since == 2 && p.saveAndLoad) demotest::Key(demotest::KeyQuickSave, false);
        if (since < 6) return;
        if (p.saveAndLoad) demotest::Key(demotest::KeyQuickLoad, true);
        p.Next();
        return;
    case 3:
        if (since == 2 && p.saveAndLoad) demotest::Key(demotest::KeyQuickLoad, false);
        if (since < 20) return;
        demotest::Key(demotest::KeyForward, false);
        p.cellCurrentAtTheEnd = QVPortalRenderer::GetCurrentCell() != nullptr;
        theTitle->quit = 1;
        p.Next();
        return;
    default: return;
    }
}

struct BindingCase {
    const char* name;
    // The damage done to the copy; false when the copy does not hold what
    // it changes.
    bool (*damage)(const demotest::RootCopy& demo);
    // The warnings of one load of level 2.
    std::vector<std::string> warnings;
    // The level is loaded again by a quick save and a quick load. A room
    // that is no cell is neither drawn nor stood on, and the player falls
    // through it: that play goes without them.
    bool saveAndLoad = true;
};

fs::path Media(const demotest::RootCopy& demo, const char* file) { return demo.Root() / "media" / file; }

std::string LeftOut(const char* file, const char* node)
{
    return std::string("Warning: 3DA file ..\\media\\") + file + " names " + node +
           ", not an actor of the level; it is left out";
}

// A flip-book of two frames named after the actor ("camera" gives
// "camera_frm0000", "camera_frm0001") and an ANIMMESH record naming it
// added to level 2's map.
bool AddFlipBookNaming(const demotest::RootCopy& demo, const std::string& actor)
{
    return demotest::WriteFlipBook(Media(demo, "made.mod"), actor, "_frm", 2) &&
           ReplaceFirst(demo.Data("demo2.map"), "PreLighting:", "ANIMMESH sign ..\\media\\made.mod\n\nPreLighting:");
}

std::string FlipBookLeftOut(const char* actor)
{
    return std::string("Warning: Flip-book ..\\media\\made.mod names ") + actor +
           ", not an actor it may animate; it is left out";
}

const BindingCase Cases[] = {
    {"AFlipBookNamingTheCamera",
     [](const demotest::RootCopy& demo) { return AddFlipBookNaming(demo, "camera"); },
     {FlipBookLeftOut("camera")}},
    {"AFlipBookNamingACellsStaticGroup",
     [](const demotest::RootCopy& demo) { return AddFlipBookNaming(demo, "static"); },
     {FlipBookLeftOut("static")}},
    {"AFlipBookNamingTheObjectsGroup",
     [](const demotest::RootCopy& demo) { return AddFlipBookNaming(demo, "Objects"); },
     {FlipBookLeftOut("Objects")}},
    {"TheDoorsNodeNamingTheCamera",
     [](const demotest::RootCopy& demo) {
         return ReplaceFirst(Media(demo, "door_slide.3da"), "\"door_panel\"", "\"camera\"");
     },
     {LeftOut("door_slide.3da", "camera")}},
    {"TheLiftsNodeNamingACellsPortalsGroup",
     [](const demotest::RootCopy& demo) {
         return ReplaceFirst(Media(demo, "lift_rise.3da"), "\"lift_deck\"", "\"portals\"");
     },
     {LeftOut("lift_rise.3da", "portals")}},
    {"TheDoorsNodeNamingACellsGhostGroup",
     [](const demotest::RootCopy& demo) {
         return ReplaceFirst(Media(demo, "door_slide.3da"), "\"door_panel\"", "\"ghost\"");
     },
     {LeftOut("door_slide.3da", "ghost")}},
    {"TheDoorsNodeNamingACell",
     [](const demotest::RootCopy& demo) {
         return ReplaceFirst(Media(demo, "door_slide.3da"), "\"door_panel\"", "\"cell_b\"");
     },
     {LeftOut("door_slide.3da", "cell_b")}},
    {"TheDoorOutsideEveryCell",
     [](const demotest::RootCopy& demo) { return RenameCell(Media(demo, "demo2.act"), "cell_a", "room_a"); },
     {LeftOut("door_slide.3da", "door_panel"), LeftOut("lift_rise.3da", "lift_deck")},
     false},
    {"TheDoorOutsideEveryCellWithAMisspeltStartCell",
     [](const demotest::RootCopy& demo) {
         demo.ReplaceLine(demo.Data("demo2.map"), "StartCell: cell_a", "StartCell: cell_q");
         return RenameCell(Media(demo, "demo2.act"), "cell_a", "room_a");
     },
     {LeftOut("door_slide.3da", "door_panel"), LeftOut("lift_rise.3da", "lift_deck")},
     false},
    {"TheDoorOutsideEveryCellWithAStartCellNamingItsRoom",
     [](const demotest::RootCopy& demo) {
         demo.ReplaceLine(demo.Data("demo2.map"), "StartCell: cell_a", "StartCell: room_a");
         return RenameCell(Media(demo, "demo2.act"), "cell_a", "room_a");
     },
     {LeftOut("door_slide.3da", "door_panel"), LeftOut("lift_rise.3da", "lift_deck")},
     false},
    {"APortalShowingAWallsModel",
     [](const demotest::RootCopy& demo) {
         return ReplaceFirst(Media(demo, "demo2.act"), ModelChunk("portal_a_cell_b"), ModelChunk("stone_room_a"));
     },
     {"Warning: Portal portal_a_cell_b in actor file ..\\media\\demo2.act shares its model with stone_room_a; it is "
      "left out"}},
};

class LevelBindingPlay : public ::testing::TestWithParam<BindingCase> {};

TEST_P(LevelBindingPlay, TheLevelPlaysOnWithOneWarningPerLoadNamingTheFileAndTheNode)
{
    const BindingCase& c = GetParam();
    demotest::RootCopy demo("qel-binding");
    if (!demo.Ready()) GTEST_SKIP() << "no demo root in the build";
    ASSERT_TRUE(c.damage(demo)) << "the demo's files no longer hold what the damage changes";
    demotest::DemoRootBoot boot("qel-binding", demo.Root());
    ASSERT_TRUE(boot.Ready());
    g_play = BindingPlay{};
    g_play.saveAndLoad = c.saveAndLoad;
    boot.EachPass(PlayThroughASaveAndALoad);
    EXPECT_EQ(boot.Run(120000), KrExitClosed);
    EXPECT_EQ(g_play.step, 4) << "the play did not reach its end";
    EXPECT_EQ(g_play.levels, (std::vector<int>{1, 2}));
    EXPECT_TRUE(g_play.cellCurrentAtTheEnd);
    // Level 2 was loaded by New Game and again by the quick load.
    std::vector<std::string> expected = c.warnings;
    if (c.saveAndLoad) expected.insert(expected.end(), c.warnings.begin(), c.warnings.end());
    EXPECT_EQ(BoxTexts(), expected);
}

INSTANTIATE_TEST_SUITE_P(Damages, LevelBindingPlay, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<BindingCase>& info) { return info.param.name; });

}  // namespace
