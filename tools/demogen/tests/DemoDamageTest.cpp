// The demo started on damaged copies of its game root, as a user who broke
// a file would start it: each damage gives one message that names what is
// wrong, and the game either ends with a status other than 0 or plays on
// in a state it can be played in.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/VxLevelBudget.h"
#include "framework/KrTitle.h"
#include "framework/KrTrace.h"
#include "framework/math/KrRotation.h"
#include "framework/math/KrVector.h"
#include "game/base/GameLevel.h"
#include "game/base/QVStatus.h"
#include "game/base/QvText.h"
#include "game/creatures/FollowCam.h"
#include "game/gem/Gem.h"
#include "game/screens/QVMenu.h"
#include "game/shell/SceneManager.h"
#include "game/ui/QVBackpack.h"
#include "game/world/logic/QVGameObjs.h"
#include "platform/Clock.h"
#include "platform/backend/HeadlessBackend.h"
#include "tools/demogen/KitLevels.h"
#include "tools/demogen/tests/DemoBootSupport.h"
#include "tools/demogen/tests/DemoPlaySupport.h"

namespace {

namespace fs = std::filesystem;

using DamagedDemo = demotest::RootCopy;

using demotest::BoxTexts;

// A garbage line in place of the first level's map file: one failure names
// it, nothing of the level is loaded, and the program ends with status 3.
TEST(DemoDamage, AFirstLevelWhoseMapFileDoesNotOpenEndsTheGameWithOneFailure)
{
    DamagedDemo demo("qel-damage-level1");
    if (!demo.Ready()) GTEST_SKIP() << "no demo root in the build";
    demo.ReplaceLine(demo.Data("startup.map"), "menu.map", "zq#!garbage~~");
    demotest::DemoRootBoot boot("qel-damage-level1", demo.Root());
    ASSERT_TRUE(boot.Ready());
    EXPECT_EQ(boot.Run(60000), KrExitFailure);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Failure: Error opening Map file zq#!garbage~~."});
}

// A level table's line that a terminal would take for commands (an escape
// sequence that turns it red, a byte over 127): the failure names it in a
// printable form, on standard error and in the box alike.
TEST(DemoDamage, ALevelNameThatCannotBePrintedIsNamedInAPrintableForm)
{
    DamagedDemo demo("qel-damage-unprintable");
    if (!demo.Ready()) GTEST_SKIP() << "no demo root in the build";
    demo.ReplaceLine(demo.Data("startup.map"), "menu.map", "zq\x1b[31mred\xe9");
    demotest::DemoRootBoot boot("qel-damage-unprintable", demo.Root());
    ASSERT_TRUE(boot.Ready());
    testing::internal::CaptureStderr();
    EXPECT_EQ(boot.Run(60000), KrExitFailure);
    const std::string written = testing::internal::GetCapturedStderr();
    const std::string named = "Failure: Error opening Map file zq\\x1B[31mred\\xE9.";
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{named});
    EXPECT_NE(written.find(named), std::string::npos) << written;
    EXPECT_EQ(written.find('\x1b'), std::string::npos) << written;
}

// Level 2's map file gone: "New Game" says so once and the game stays in
// the menu's level with the menu up, playing on, until the window is
// closed.
struct StayWatch {
    bool clickQueued = false;
    std::int64_t clickAt = 0;
    int passesAfterClick = 0;
    bool menuOpenAtTheEnd = false;
    std::vector<int> levels;
};
StayWatch g_stay;

void WatchTheStay()
{
    StayWatch& w = g_stay;
    const int level = demotest::CurrentLevel();
    if (w.levels.empty() || w.levels.back() != level) w.levels.push_back(level);
    const auto now = static_cast<std::int64_t>(win32::timeGetTime());
    if (!w.clickQueued) {
        w.clickQueued = demotest::ClickNewGameOnceTheMenuIsUp(now, &w.clickAt);
    } else if (now > w.clickAt + 1000 && ++w.passesAfterClick == 20) {
        w.menuOpenAtTheEnd = processMenu.IsOpen();
        theTitle->quit = 1;
    }
}

TEST(DemoDamage, ALevelWhoseMapFileIsMissingIsNotLoadedAndTheGameStaysWhereItWas)
{
    DamagedDemo demo("qel-damage-level2");
    if (!demo.Ready()) GTEST_SKIP() << "no demo root in the build";
    fs::remove(demo.Data("demo2.map"));
    demotest::DemoRootBoot boot("qel-damage-level2", demo.Root());
    ASSERT_TRUE(boot.Ready());
    g_stay = StayWatch{};
    boot.EachPass(WatchTheStay);
    EXPECT_EQ(boot.Run(60000), KrExitClosed);
    EXPECT_TRUE(g_stay.clickQueued);
    EXPECT_EQ(g_stay.passesAfterClick, 20) << "the game played on after the click";
    EXPECT_EQ(g_stay.levels, std::vector<int>{1});
    EXPECT_TRUE(g_stay.menuOpenAtTheEnd);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Warning: Error opening Map file demo2.map."});
}

// "New Game"'s picture made of random bytes: a warning names the file, and
// the option keeps its place and its click area, a plain text standing in
// for the picture, so that a game can still be started.
struct NewGameWatch {
    bool clickQueued = false;
    std::int64_t clickAt = 0;
    std::vector<int> levels;
};
NewGameWatch g_newGame;

void StartANewGame()
{
    NewGameWatch& w = g_newGame;
    const int level = demotest::CurrentLevel();
    if (w.levels.empty() || w.levels.back() != level) w.levels.push_back(level);
    const auto now = static_cast<std::int64_t>(win32::timeGetTime());
    if (level == 1 && !w.clickQueued) w.clickQueued = demotest::ClickNewGameOnceTheMenuIsUp(now, &w.clickAt);
    if (level == 2) theTitle->quit = 1;
}

TEST(DemoDamage, AMenuPictureThatDoesNotLoadIsNamedAndItsOptionStillStartsTheGame)
{
    DamagedDemo demo("qel-damage-menu");
    if (!demo.Ready()) GTEST_SKIP() << "no demo root in the build";
    {
        // 12,354 bytes of a fixed random sequence.
        std::ofstream out(demo.Root() / "media" / "Menus" / "new1.pix", std::ios::binary | std::ios::trunc);
        std::uint32_t x = 2463534242u;
        for (int i = 0; i < 12354; ++i) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            out.put(static_cast<char>(x & 0xFF));
        }
    }
    demotest::DemoRootBoot boot("qel-damage-menu", demo.Root());
    ASSERT_TRUE(boot.Ready());
    g_newGame = NewGameWatch{};
    boot.EachPass(StartANewGame);
    EXPECT_EQ(boot.Run(60000), KrExitClosed);
    EXPECT_EQ(g_newGame.levels, (std::vector<int>{1, 2}));
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Warning: Could not load picture ..\\Media\\Menus\\new1.pix."});
}

// A menu picture cut short (to 3,000 bytes, inside its pixels): named in
// the same warning as a picture of random bytes, and the game goes on: the
// menu shows without it and "New Game" starts the game. Cut, the main
// page's title picture or "New Game"'s own picture ended the game with the
// engine's failure. Without the title picture the options stand elsewhere:
// "New Game" is clicked where it is.
void StartANewGameWhereItsOptionIs()
{
    NewGameWatch& w = g_newGame;
    const int level = demotest::CurrentLevel();
    if (w.levels.empty() || w.levels.back() != level) w.levels.push_back(level);
    if (level == 1 && !w.clickQueued && processMenu.IsOpen() && RenderTickTask::FrameCount() >= 3)
        w.clickQueued = demotest::ChooseOption('a', processMenu.GetPanel());
    if (level == 2) theTitle->quit = 1;
}

TEST(DemoDamage, AMenuPictureCutShortIsNamedAsAPictureThatDoesNotLoadAndTheGameGoesOn)
{
    for (const char* picture : {"new1.pix", "mainm.pix"}) {
        SCOPED_TRACE(picture);
        DamagedDemo demo("qel-damage-menu-cut");
        if (!demo.Ready()) GTEST_SKIP() << "no demo root in the build";
        const fs::path file = demo.Root() / "media" / "Menus" / picture;
        ASSERT_GT(fs::file_size(file), 3000u);
        fs::resize_file(file, 3000);
        demotest::DemoRootBoot boot("qel-damage-menu-cut", demo.Root());
        ASSERT_TRUE(boot.Ready());
        g_newGame = NewGameWatch{};
        boot.EachPass(StartANewGameWhereItsOptionIs);
        EXPECT_EQ(boot.Run(60000), KrExitClosed);
        EXPECT_EQ(g_newGame.levels, (std::vector<int>{1, 2}));
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{
                                  std::string("Warning: Could not load picture ..\\Media\\Menus\\") + picture + "."});
    }
}

// Level 2's map file cut in half, inside its COLOR section: the level
// still loads with what the file holds, and one warning names the file and
// the section it ends in.
TEST(DemoDamage, AMapFileCutShortIsNamedWithTheSectionItEndsIn)
{
    DamagedDemo demo("qel-damage-cut");
    if (!demo.Ready()) GTEST_SKIP() << "no demo root in the build";
    fs::resize_file(demo.Data("demo2.map"), 467);
    demotest::DemoRootBoot boot("qel-damage-cut", demo.Root());
    ASSERT_TRUE(boot.Ready());
    g_newGame = NewGameWatch{};
    boot.EachPass(StartANewGame);
    EXPECT_EQ(boot.Run(60000), KrExitClosed);
    EXPECT_EQ(g_newGame.levels, (std::vector<int>{1, 2}));
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Warning: Map file demo2.map ends inside its COLOR section."});
}

// A binary model file's chunks: an id and a length (big-endian words),
// then the body. A model chunk's body begins with 16 bits of flags, then
// the model's name and its zero; the vertex chunk's with their count, then
// 12 bytes a vertex.
constexpr std::uint32_t EndChunk = 0, ModelChunk = 54, VerticesChunk = 0x17, VertexUvChunk = 0x18;

std::uint32_t ChunkWord(const std::string& bytes, std::size_t at)
{
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i)
        v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
    return v;
}

void PutChunkWord(std::string& bytes, std::size_t at, std::uint32_t v)
{
    for (std::size_t i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>(v >> (24 - 8 * i));
}

// Calls visit(id, at, end, named) for each chunk of the bytes in order (at
// its start, end past its body), named telling whether it follows the
// model chunk naming `model`, until visit returns false. False when a
// chunk runs past the end of the bytes.
template <class Visit>
bool VisitModelChunks(const std::string& bytes, const std::string& model, Visit visit)
{
    bool named = false;
    for (std::size_t at = 0; at + 8 <= bytes.size();) {
        const std::uint32_t id = ChunkWord(bytes, at);
        const std::size_t end = at + 8 + ChunkWord(bytes, at + 4);
        if (end > bytes.size()) return false;
        if (id == ModelChunk) named = bytes.compare(at + 10, model.size() + 1, model + '\0') == 0;
        if (!visit(id, at, end, named)) return true;
        at = end;
    }
    return true;
}

// Level 2's files damaged so that the engine's failure report ends the
// game: the failure's box keeps its words and names the file it was
// reading, and the program ends with status 3 (warnings may come before
// and after it as the load goes on).
struct FileFailureCase {
    const char* name;
    void (*damage)(const DamagedDemo& demo);
    std::vector<std::string> failures;
};

// New Game started on a copy of the demo that damage changed, the game run
// until level 2 loads (or it ends); check reads the program's status and
// the boxes while the boot still holds them. False when the build has no
// demo root (the caller skips).
bool NewGameOnADamagedDemo(const char* tag, void (*damage)(const DamagedDemo& demo),
                           const std::function<void(int status)>& check)
{
    DamagedDemo demo(tag);
    if (!demo.Ready()) return false;
    damage(demo);
    demotest::DemoRootBoot boot(tag, demo.Root());
    EXPECT_TRUE(boot.Ready());
    if (!boot.Ready()) return true;
    g_newGame = NewGameWatch{};
    boot.EachPass(StartANewGame);
    check(boot.Run(60000));
    return true;
}

std::vector<std::string> FailureBoxTexts()
{
    std::vector<std::string> failures;
    for (const std::string& text : BoxTexts())
        if (text.rfind("Failure: ", 0) == 0) failures.push_back(text);
    return failures;
}

TEST(DemoDamage, AFailureFromALevelsFileNamesTheFile)
{
    const FileFailureCase cases[] = {
        {"a light file of an unknown version",
         [](const DamagedDemo& demo) {
             const fs::path lit = demo.Root() / "media" / "demo2.lit";
             std::string text = DamagedDemo::Read(lit);
             ASSERT_EQ(text.rfind("QVLITV101\n", 0), 0u);
             text.replace(0, 9, "QVLITV109");
             std::ofstream(lit, std::ios::binary | std::ios::trunc) << text;
         },
         {"Failure: Invalid Lit file version number, expecting v1.00 (reading ..\\media\\demo2.lit)"}},
        {"a model file cut in half",
         [](const DamagedDemo& demo) {
             const fs::path mod = demo.Root() / "media" / "demo2.mod";
             fs::resize_file(mod, fs::file_size(mod) / 2);
         },
         {"Failure: VxModelLoadMany: the file ends inside model door_panel (reading ..\\media\\demo2.mod)"}},
        {"a model file whose end chunk before the door's model runs past its end",
         [](const DamagedDemo& demo) {
             // The length swallows the door's model and the four after it.
             const fs::path mod = demo.Root() / "media" / "demo2.mod";
             std::string bytes = DamagedDemo::Read(mod);
             std::size_t end = std::string::npos, before = std::string::npos;
             ASSERT_TRUE(
                 VisitModelChunks(bytes, "door_panel", [&](std::uint32_t id, std::size_t at, std::size_t, bool named) {
                     if (id == ModelChunk && named) before = end;
                     if (id == EndChunk) end = at;
                     return before == std::string::npos;
                 }));
             ASSERT_NE(before, std::string::npos);
             PutChunkWord(bytes, before + 4, 0x7FFFFFF0u);
             std::ofstream(mod, std::ios::binary | std::ios::trunc) << bytes;
         },
         {"Failure: DfChunksInterpret: chunk END runs past the end of the file (reading ..\\media\\demo2.mod)"}},
    };
    for (const FileFailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (!NewGameOnADamagedDemo("qel-damage-failure", c.damage, [&c](int status) {
                EXPECT_EQ(status, KrExitFailure);
                EXPECT_EQ(FailureBoxTexts(), c.failures);
            }))
            GTEST_SKIP() << "no demo root in the build";
    }
}

// The model file without the chunks of the ids given that follow the
// model chunk naming `model`.
void LeaveOutModelChunks(const fs::path& file, const std::string& model, const std::vector<std::uint32_t>& ids)
{
    const std::string bytes = DamagedDemo::Read(file);
    std::string out;
    bool left = false;
    ASSERT_TRUE(VisitModelChunks(bytes, model,
                                 [&](std::uint32_t id, std::size_t at, std::size_t end, bool named) {
                                     if (named && std::find(ids.begin(), ids.end(), id) != ids.end())
                                         left = true;
                                     else
                                         out.append(bytes, at, end - at);
                                     return true;
                                 }))
        << file << " runs past its end";
    ASSERT_TRUE(left) << "no such chunk of model " << model;
    std::ofstream(file, std::ios::binary | std::ios::trunc) << out;
}

// Level 2's portal into the metal room whose model lost its vertices and
// their map coordinates (its faces kept): the engine's failure names the
// model and its file, the
// portal is not connected through the model the engine refused, and New
// Game ends with that failure and status 3.
TEST(DemoDamage, APortalModelWithoutVerticesEndsTheGameWithItsFailure)
{
    DamagedDemo demo("qel-damage-portal");
    if (!demo.Ready()) GTEST_SKIP() << "no demo root in the build";
    LeaveOutModelChunks(demo.Root() / "media" / "demo2.mod", "portal_a_cell_b", {VerticesChunk, VertexUvChunk});
    demotest::DemoRootBoot boot("qel-damage-portal", demo.Root());
    ASSERT_TRUE(boot.Ready());
    g_newGame = NewGameWatch{};
    boot.EachPass(StartANewGame);
    EXPECT_EQ(boot.Run(60000), KrExitFailure);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{
                              "Warning: Model portal_a_cell_b in ..\\media\\demo2.mod has no vertices.",
                              "Failure: VxModelUpdate: model has no faces or vertices (portal_a_cell_b) (reading "
                              "..\\media\\demo2.mod)"}));
}

// Level 2's model file cut in half: the one failure names it, the load
// reads nothing more through what failed (no box blames the intact light
// file, which names models the cut file lost), and a warning about a model
// names the model's file.
TEST(DemoDamage, AModelFileCutInHalfIsTheOneFileNamed)
{
    DamagedDemo demo("qel-damage-halfmod");
    if (!demo.Ready()) GTEST_SKIP() << "no demo root in the build";
    const fs::path mod = demo.Root() / "media" / "demo2.mod";
    fs::resize_file(mod, fs::file_size(mod) / 2);
    demotest::DemoRootBoot boot("qel-damage-halfmod", demo.Root());
    ASSERT_TRUE(boot.Ready());
    g_newGame = NewGameWatch{};
    boot.EachPass(StartANewGame);
    EXPECT_EQ(boot.Run(60000), KrExitFailure);
    EXPECT_EQ(FailureBoxTexts(), std::vector<std::string>{"Failure: VxModelLoadMany: the file ends inside model "
                                                          "door_panel (reading ..\\media\\demo2.mod)"});
    for (const std::string& text : BoxTexts()) {
        EXPECT_EQ(text.find("demo2.lit"), std::string::npos) << text;
        if (text.find("Model ") != std::string::npos) {
            EXPECT_NE(text.find("demo2.mod"), std::string::npos) << text;
        }
    }
}

// Level 2's door given 25 texture coordinates for its vertices: the read
// of its model reports the failure, and the model is dropped where it was
// read: the door's actor is left without it (its animation says so, naming
// the actor), so nothing shows, lights or collides with it, and New Game
// ends with that one failure and status 3.
TEST(DemoDamage, AModelWhoseReadFailedIsDroppedWhereItWasRead)
{
    DamagedDemo demo("qel-damage-uv");
    if (!demo.Ready()) GTEST_SKIP() << "no demo root in the build";
    const fs::path mod = demo.Root() / "media" / "demo2.mod";
    std::string bytes = DamagedDemo::Read(mod);
    bool given = false;
    VisitModelChunks(bytes, "door_panel", [&](std::uint32_t id, std::size_t at, std::size_t, bool named) {
        if (id != VertexUvChunk || !named) return true;
        EXPECT_LT(ChunkWord(bytes, at + 8), 25u);
        PutChunkWord(bytes, at + 8, 25);
        given = true;
        return false;
    });
    ASSERT_TRUE(given);
    std::ofstream(mod, std::ios::binary | std::ios::trunc) << bytes;
    demotest::DemoRootBoot boot("qel-damage-uv", demo.Root());
    ASSERT_TRUE(boot.Ready());
    g_newGame = NewGameWatch{};
    boot.EachPass(StartANewGame);
    EXPECT_EQ(boot.Run(60000), KrExitFailure);
    EXPECT_EQ(BoxTexts(),
              (std::vector<std::string>{"Failure: Vertex UV: too many entries (reading ..\\media\\demo2.mod)",
                                        "Warning: There is no model attached to actor: door_panel"}));
}

// Level 2's actor file cut at 400 bytes, inside the portal's actor: the
// first box is the one failure, naming the actor file (not the animation
// files read after it, which find no door or lift), the level is handed
// nothing of the tree, and no other box says again that the file gave
// nothing.
TEST(DemoDamage, AnActorFileCutInsideAnActorIsAFailureNamingIt)
{
    DamagedDemo demo("qel-damage-act");
    if (!demo.Ready()) GTEST_SKIP() << "no demo root in the build";
    fs::resize_file(demo.Root() / "media" / "demo2.act", 400);
    demotest::DemoRootBoot boot("qel-damage-act", demo.Root());
    ASSERT_TRUE(boot.Ready());
    g_newGame = NewGameWatch{};
    boot.EachPass(StartANewGame);
    EXPECT_EQ(boot.Run(60000), KrExitFailure);
    const std::string named =
        "Failure: VxActorLoadMany: the file ends inside actor portal_a_cell_b (reading ..\\media\\demo2.act)";
    EXPECT_EQ(FailureBoxTexts(), std::vector<std::string>{named});
    const std::vector<std::string> boxes = BoxTexts();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes[0], named);
    for (const std::string& text : boxes)
        EXPECT_EQ(text.find("Could not load actor registry"), std::string::npos) << text;
}

// The key's model file cut in half: New Game, which brings the master
// objects in, ends with a failure naming the file; the key is not drawn
// with what half a file holds.
TEST(DemoDamage, TheKeysModelFileCutInHalfIsAFailureNamingIt)
{
    DamagedDemo demo("qel-damage-key");
    if (!demo.Ready()) GTEST_SKIP() << "no demo root in the build";
    const fs::path mod = demo.Root() / "media" / "Objects" / "key.mod";
    ASSERT_TRUE(fs::exists(mod));
    fs::resize_file(mod, fs::file_size(mod) / 2);
    demotest::DemoRootBoot boot("qel-damage-key", demo.Root());
    ASSERT_TRUE(boot.Ready());
    g_newGame = NewGameWatch{};
    boot.EachPass(StartANewGame);
    EXPECT_EQ(boot.Run(60000), KrExitFailure);
    const std::vector<std::string> failures = FailureBoxTexts();
    ASSERT_EQ(failures.size(), 1u) << (failures.empty() ? "" : failures.back());
    EXPECT_NE(failures[0].find("key.mod)"), std::string::npos) << failures[0];
}

// The kit's files damaged, the level that reads them entered: each
// failure names the damaged file, not the file it was read for (the
// level's map, a creature's clip list). The flare's model cut in half (its
// lights room), a frame of the guard's first clip without its vertices
// (the guards' room: the engine refuses the frame as the clip list is
// bound to the guard, after the clip's file was read).
struct KitDamage {
    const char* name;
    int level;
    const char* file;  // under media
    void (*damage)(const fs::path& file);
};
int g_kitLevel = 0;

void EnterTheKitLevel()
{
    const int level = SceneManager::current != nullptr ? GameLevel::Current() : -1;
    if (level == KitPlainLevel && !g_newGame.clickQueued) {
        g_newGame.clickQueued = true;
        processMenu.Close();
        GameEngine.Load_Level_By_Number(g_kitLevel, GEM::LoadNew);
    } else if (level == g_kitLevel) {
        theTitle->quit = 1;
    }
}

TEST(DemoDamage, AKitFileDamagedIsNamedByItsOwnFile)
{
    const KitDamage cases[] = {
        {"the flare's model cut in half", KitLightsLevel, "flare.brg",
         [](const fs::path& file) { fs::resize_file(file, fs::file_size(file) / 2); }},
        {"a guard clip's second frame without its vertices", KitGuardsLevel, "creatures\\guard_s0.mod",
         [](const fs::path& file) {
             LeaveOutModelChunks(file, "guard_body_s0_0001", {VerticesChunk, VertexUvChunk});
         }},
    };
    for (const KitDamage& c : cases) {
        SCOPED_TRACE(c.name);
        DamagedDemo kit("qel-damage-kit", demotest::GameRoot::Kit);
        if (!kit.Ready()) GTEST_SKIP() << "no kit root in the build";
        std::string under = c.file;
        std::replace(under.begin(), under.end(), '\\', '/');
        const fs::path file = kit.Root() / "media" / under;
        ASSERT_TRUE(fs::exists(file));
        c.damage(file);
        demotest::DemoRootBoot boot("qel-damage-kit", kit.Root());
        ASSERT_TRUE(boot.Ready());
        g_newGame = NewGameWatch{};
        g_kitLevel = c.level;
        boot.EachPass(EnterTheKitLevel);
        EXPECT_EQ(boot.Run(60000), KrExitFailure);
        const std::vector<std::string> failures = FailureBoxTexts();
        ASSERT_FALSE(failures.empty());
        for (const std::string& failure : failures)
            EXPECT_NE(failure.find(std::string("(reading ..\\media\\") + c.file + ")"), std::string::npos) << failure;
    }
}

// The first model of that name in a binary model file given `count`
// vertices: its vertex chunk is lengthened with copies of its first
// vertex. False when the file holds no such model.
bool GiveModelVertices(const fs::path& file, const std::string& model, std::uint32_t count)
{
    std::string bytes = DamagedDemo::Read(file);
    bool given = false;
    VisitModelChunks(bytes, model, [&](std::uint32_t id, std::size_t at, std::size_t end, bool named) {
        if (id != VerticesChunk || !named) return true;
        const std::size_t body = at + 8;
        const std::string first = bytes.substr(body + 4, 12);
        std::string more;
        for (std::uint32_t i = ChunkWord(bytes, body); i < count; ++i)
            more += first;
        bytes.insert(end, more);
        PutChunkWord(bytes, at + 4, static_cast<std::uint32_t>(end - body + more.size()));
        PutChunkWord(bytes, body, count);
        given = true;
        return false;
    });
    if (given) std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    return given;
}

// The light file's record of that model given `count` vertices as well
// (after "name\nvertcount: n\n", 16 bytes a vertex): copies of its first
// vertex's light are added. False when the file holds no such record.
bool GiveLitVertices(const fs::path& file, const std::string& model, std::uint32_t count)
{
    std::string bytes = DamagedDemo::Read(file);
    const std::string head = model + "\nvertcount: ";
    const std::size_t at = bytes.find(head);
    if (at == std::string::npos) return false;
    const std::size_t digits = at + head.size();
    const std::size_t end = bytes.find('\n', digits);
    const std::uint32_t had = static_cast<std::uint32_t>(std::stoul(bytes.substr(digits, end - digits)));
    const std::string first = bytes.substr(end + 1, 16);
    std::string more;
    for (std::uint32_t i = had; i < count; ++i)
        more += first;
    bytes.insert(end + 1 + std::size_t(had) * 16, more);
    bytes.replace(digits, end - digits, std::to_string(count));
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    return true;
}

// Level 2's door animation given 20,000 frames in 20 KB (frames 0 and 1
// written, the rest comment lines) and the door's model 65,000 vertices
// (its light records too):
// the door's collision tables would take 15.6 GB. A warning names the
// animation file, the door is left out of it and level 2 plays on.
TEST(DemoDamage, AnAnimationWhoseTablesWouldTakeGigabytesLeavesItsNodeOut)
{
    DamagedDemo demo("qel-damage-tables");
    if (!demo.Ready()) GTEST_SKIP() << "no demo root in the build";
    const fs::path anim = demo.Root() / "media" / "door_slide.3da";
    const std::string text = DamagedDemo::Read(anim);
    const std::size_t first = text.find("\nframe 0\n");
    const std::size_t third = text.find("\nframe 2\n");
    const std::string counts = "PELORA_3DA_A_001\nframecount 16\nnodecount 1\n";
    ASSERT_EQ(text.rfind(counts, 0), 0u) << text;
    ASSERT_NE(third, std::string::npos);
    ASSERT_LT(first, third);
    std::string damaged = "PELORA_3DA_A_001\nframecount 20000\nnodecount 1\n" + text.substr(first + 1, third - first);
    while (damaged.size() < 20480)
        damaged += "; the frames after frame 1 are not written\n";
    std::ofstream(anim, std::ios::binary | std::ios::trunc) << damaged;
    ASSERT_TRUE(GiveModelVertices(demo.Root() / "media" / "demo2.mod", "door_panel", 65000));
    ASSERT_TRUE(GiveLitVertices(demo.Root() / "media" / "demo2.lit", "door_panel", 65000));

    demotest::DemoRootBoot boot("qel-damage-tables", demo.Root());
    ASSERT_TRUE(boot.Ready());
    g_newGame = NewGameWatch{};
    boot.EachPass(StartANewGame);
    EXPECT_EQ(boot.Run(60000), KrExitClosed);
    EXPECT_EQ(g_newGame.levels, (std::vector<int>{1, 2}));
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Warning: 3DA file ..\\media\\door_slide.3da: 20000 frames of "
                                                   "door_panel's 65000 vertices are too many; it is left out"});
}

// A binary actor file's actor chunk opens an actor (its body: 16 bits of
// type and render style, then the actor's name and its zero) and the pop
// chunk closes the actor opened last.
constexpr std::uint32_t ActorChunk = 0x23, PopChunk = 0x2A;

// The actor file with `copies` copies of the record of the actor named
// `actor` (its chunks from its actor chunk to the pop that closes it) after
// it. False when the file holds no such actor.
bool CopyActorRecord(const fs::path& file, const std::string& actor, int copies)
{
    std::string bytes = DamagedDemo::Read(file);
    std::size_t start = std::string::npos;
    int depth = 0;
    std::string record;
    VisitModelChunks(bytes, "", [&](std::uint32_t id, std::size_t at, std::size_t end, bool) {
        if (start == std::string::npos) {
            if (id != ActorChunk || bytes.compare(at + 10, actor.size() + 1, actor + '\0') != 0) return true;
            start = at;
        }
        if (id == ActorChunk) ++depth;
        if (id == PopChunk && --depth == 0) {
            record = bytes.substr(start, end - start);
            std::string more;
            for (int i = 0; i < copies; ++i)
                more += record;
            bytes.insert(end, more);
            return false;
        }
        return true;
    });
    if (record.empty()) return false;
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    return true;
}

// A text 3DA file of `frames` frames animating the pieces named, of which
// frames 0 and 1 are written (the others keep the identity), padded with
// comment lines to `size` bytes.
std::string AnimationText(int frames, const std::vector<std::string>& pieces, std::size_t size)
{
    std::string text = "PELORA_3DA_A_001\nframecount " + std::to_string(frames) + "\nnodecount " +
                       std::to_string(pieces.size()) + "\n";
    for (int f = 0; f < 2; ++f) {
        text += "frame " + std::to_string(f) + "\n";
        for (const std::string& piece : pieces)
            text += "transform \"" + piece + "\" 1 0 0 0 1 0 0 0 1 0 0 " + std::to_string(f) + "\n";
    }
    while (text.size() < size)
        text += "; the frames after frame 1 are not written\n";
    return text;
}

// The boxes that name the file and say that the level's memory budget left
// something of it out.
std::vector<std::string> BudgetBoxTexts(const std::string& file)
{
    std::vector<std::string> found;
    for (const std::string& text : BoxTexts())
        if (text.find(file) != std::string::npos && text.find("level's memory budget") != std::string::npos)
            found.push_back(text);
    return found;
}

// Level 2's door animation asking for more than the level's memory budget,
// in two ways: 40 pieces sharing the ledge's model given 65,000 vertices
// (the actor file with 40 copies of the ledge's record) over 80 frames, so
// 40 tables of 62.4 MB, each under what one node may take (a 3.4 KB file);
// and six of the demo's own pieces over 80,000 frames (a 480 KB file), six
// tables of about 36 MB. The level is charged what fits, one warning names
// the animation file and the first piece left out, and level 2 plays on.
struct BudgetCase {
    const char* name;
    void (*damage)(const DamagedDemo& demo);
};

TEST(DemoDamage, AnAnimationAskingBeyondTheLevelsMemoryBudgetIsNamedAndLevelTwoPlaysOn)
{
    const BudgetCase cases[] = {
        {"forty pieces sharing a model of 65,000 vertices",
         [](const DamagedDemo& demo) {
             ASSERT_TRUE(CopyActorRecord(demo.Root() / "media" / "demo2.act", "ledge_a", 39));
             ASSERT_TRUE(GiveModelVertices(demo.Root() / "media" / "demo2.mod", "ledge_a", 65000));
             ASSERT_TRUE(GiveLitVertices(demo.Root() / "media" / "demo2.lit", "ledge_a", 65000));
             const std::vector<std::string> pieces(40, "ledge_a");
             const std::string text = AnimationText(80, pieces, 3400);
             ASSERT_LT(text.size(), 4200u);
             std::ofstream(demo.Root() / "media" / "door_slide.3da", std::ios::binary | std::ios::trunc) << text;
         }},
        {"six of the demo's pieces over 80,000 frames",
         [](const DamagedDemo& demo) {
             const std::vector<std::string> pieces{"door_panel",   "ledge_a",      "ladder_a",
                                                   "stone_room_a", "metal_room_b", "lift_deck"};
             std::ofstream(demo.Root() / "media" / "door_slide.3da", std::ios::binary | std::ios::trunc)
                 << AnimationText(80000, pieces, 480000);
         }},
    };
    for (const BudgetCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (!NewGameOnADamagedDemo("qel-damage-budget", c.damage, [](int status) {
                EXPECT_EQ(status, KrExitClosed);
                EXPECT_EQ(g_newGame.levels, (std::vector<int>{1, 2}));
                const std::vector<std::string> budget = BudgetBoxTexts("..\\media\\door_slide.3da");
                ASSERT_EQ(budget.size(), 1u) << ::testing::PrintToString(BoxTexts());
                EXPECT_EQ(budget[0].rfind("Warning: ..\\media\\door_slide.3da: ", 0), 0u) << budget[0];
                EXPECT_EQ(FailureBoxTexts(), std::vector<std::string>{});
            }))
            GTEST_SKIP() << "no demo root in the build";
    }
}

// The levels as the demo and the test kit ship them: each charges a small
// part of the level's memory budget (what the README gives as the figures
// the budget was chosen from), and nothing is left out.
struct LevelTour {
    std::vector<int> levels;  // the levels to visit, in turn
    std::size_t next = 0;
    int passes = 0;
    std::vector<std::pair<int, std::uint64_t>> charged;  // level, the most it charged
};
LevelTour g_tour;

void TourTheLevels()
{
    LevelTour& t = g_tour;
    ++t.passes;
    const int level = demotest::CurrentLevel();
    if (level < 1 || t.passes < 5) return;
    if (t.charged.empty() || t.charged.back().first != level) t.charged.emplace_back(level, 0);
    t.charged.back().second = std::max(t.charged.back().second, VxLevelBudgetMost());
    if (t.passes < 10) return;
    if (t.next == t.levels.size()) {
        theTitle->quit = 1;
        return;
    }
    processMenu.Close();
    GameEngine.Load_Level_By_Number(t.levels[t.next++], GEM::LoadNew);
    t.passes = 0;
}

TEST(DemoDamage, TheDemosAndTheKitsLevelsChargeASixteenthOfTheirBudgetAtMost)
{
    const struct {
        demotest::GameRoot root;
        std::vector<int> levels;
    } roots[] = {{demotest::GameRoot::Demo, {2}}, {demotest::GameRoot::Kit, {2, 3, 4, 5}}};
    for (const auto& r : roots) {
        SCOPED_TRACE(demotest::GameRootFolder(r.root));
        DamagedDemo root("qel-damage-tour", r.root);
        if (!root.Ready()) GTEST_SKIP() << "no game root in the build";
        demotest::DemoRootBoot boot("qel-damage-tour", root.Root());
        ASSERT_TRUE(boot.Ready());
        g_tour = LevelTour{};
        g_tour.levels = r.levels;
        boot.EachPass(TourTheLevels);
        EXPECT_EQ(boot.Run(120000), KrExitClosed);
        EXPECT_EQ(g_tour.next, r.levels.size());
        for (const auto& [level, bytes] : g_tour.charged) {
            std::printf("%s level %d charged %llu KB of the level's memory budget\n", demotest::GameRootFolder(r.root),
                        level, static_cast<unsigned long long>(bytes / 1024));
            EXPECT_LE(bytes, VX_LEVEL_BUDGET_BYTES / 16) << "level " << level;
        }
        EXPECT_EQ(BudgetBoxTexts(""), std::vector<std::string>{});
    }
}

// The gem's clip gone: taking the gem (as a click takes it) shows the
// clip's box with its caption and its reason, and the clip's name after
// them; the game plays on.
struct ClipWatch {
    int passes = 0;
    bool loaded = false;
    int takenAt = -1;
};
ClipWatch g_clip;

void TakeTheGem()
{
    ClipWatch& w = g_clip;
    ++w.passes;
    if (!w.loaded) {
        if (demotest::CurrentLevel() != 1 || w.passes < 3) return;
        processMenu.Close();
        GameEngine.Load_Level_By_Number(2, GEM::LoadNew);
        w.loaded = true;
        w.passes = 0;
        return;
    }
    if (w.takenAt >= 0) {
        if (w.passes - w.takenAt >= 5) theTitle->quit = 1;
        return;
    }
    if (demotest::CurrentLevel() != 2 || w.passes < 5) return;
    for (int i = 0; i < GameObjs.GameObjectCount(); ++i) {
        QVGameObject* o = GameObjs.GameObjectAt(i);
        if (o->type != enOBJ_OBJECT || o->Name == nullptr || std::string(o->Name) != "gem") continue;
        if (!gameBackpack.AddItem(o->Name, o->InventorySize)) break;
        GameEngine.Pickup("gem");
        GameObjs.PickUp(o);
        w.takenAt = w.passes;
        return;
    }
    theTitle->quit = 1;
}

TEST(DemoDamage, AMissingClipIsNamedInItsBox)
{
    DamagedDemo demo("qel-damage-clip");
    if (!demo.Ready()) GTEST_SKIP() << "no demo root in the build";
    fs::remove(demo.Root() / "media" / "avi" / "gem.avi");
    demotest::DemoRootBoot boot("qel-damage-clip", demo.Root());
    ASSERT_TRUE(boot.Ready());
    g_clip = ClipWatch{};
    boot.EachPass(TakeTheGem);
    EXPECT_EQ(boot.Run(60000), KrExitClosed);
    ASSERT_GE(g_clip.takenAt, 0) << "the gem was not taken";
    const auto boxes = platform::headless::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Kono Bakayaro!");
    EXPECT_EQ(boxes[0].text,
              "The specified file was not found. Make sure the path and filename are correct. (reading "
              "..\\Media\\AVI\\gem.avi)");
}

// A failed check (planted as passes begin) ends the game as a failure
// does, never with an abort: one box naming the check, however often it
// fails before the loop takes the quit message, and status 3.
int g_checksFailed = 0;

void FailACheck()
{
    if (demotest::CurrentLevel() != 1) return;
    ++g_checksFailed;
    krAssertFailed("c:\\qel\\src\\planted", 12, "cell");
}

TEST(DemoDamage, AFailedCheckEndsTheGameWithItsBoxAndStatusThree)
{
    demotest::DemoRootBoot boot("qel-damage-check");
    ASSERT_TRUE(boot.Ready());
    g_checksFailed = 0;
    boot.EachPass(FailACheck);
    EXPECT_EQ(boot.Run(60000), KrExitFailure);
    EXPECT_GE(g_checksFailed, 1);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Failure: planted: 12: cell failed!"});
}

// Level 2's map file cut at the end of a record's last line, whose section
// line names the record (DEVICE door, PATH 4, BEAST dog ...): the warning
// names that section, not the last section whose line holds its name
// alone.
struct CutRecord {
    const char* name;
    std::uintmax_t size;  // the bytes of demo2.map kept
    const char* section;
};

class DemoDamageCutRecord : public ::testing::TestWithParam<CutRecord> {};

TEST_P(DemoDamageCutRecord, AMapFileCutInsideARecordIsNamedWithTheRecordsSection)
{
    const CutRecord& c = GetParam();
    DamagedDemo demo("qel-damage-cut-record");
    if (!demo.Ready()) GTEST_SKIP() << "no demo root in the build";
    ASSERT_GT(fs::file_size(demo.Data("demo2.map")), c.size);
    fs::resize_file(demo.Data("demo2.map"), c.size);
    demotest::DemoRootBoot boot("qel-damage-cut-record", demo.Root());
    ASSERT_TRUE(boot.Ready());
    g_newGame = NewGameWatch{};
    boot.EachPass(StartANewGame);
    EXPECT_EQ(boot.Run(60000), KrExitClosed);
    EXPECT_EQ(g_newGame.levels, (std::vector<int>{1, 2}));
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{std::string("Warning: Map file demo2.map ends inside its ") +
                                                   c.section + " section."});
}

// Each cut ends the file just before the line feed of the record's last
// line ("action rise LOOP ..\media\lift_rise.3da", "-Npatrol_b -W4",
// "-Irex -Mcreatures\dog -3null -Npatrol_b"), so that the record is read
// whole and nothing but the cut is to be named.
const CutRecord CutRecords[] = {
    {"TheLiftsDevice", 792, "DEVICE"},
    {"TheDogsPath", 843, "PATH"},
    {"TheDogsBeast", 900, "BEAST"},
};

INSTANTIATE_TEST_SUITE_P(Records, DemoDamageCutRecord, ::testing::ValuesIn(CutRecords),
                         [](const ::testing::TestParamInfo<CutRecord>& info) { return info.param.name; });

// The door's sound file gone: level 2's load says so once, naming the
// file, and the game plays on without that sound.
TEST(DemoDamage, AMissingSoundFileIsNamedOnce)
{
    DamagedDemo demo("qel-damage-sound");
    if (!demo.Ready()) GTEST_SKIP() << "no demo root in the build";
    fs::remove(demo.Root() / "media" / "sounds" / "door.wav");
    demotest::DemoRootBoot boot("qel-damage-sound", demo.Root());
    ASSERT_TRUE(boot.Ready());
    boot.OfferSoundDevice();
    g_newGame = NewGameWatch{};
    boot.EachPass(StartANewGame);
    EXPECT_EQ(boot.Run(60000), KrExitClosed);
    EXPECT_EQ(g_newGame.levels, (std::vector<int>{1, 2}));
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Warning: Error opening file ..\\media\\sounds\\door.wav."});
}

// Level 2's door animation emptied: the door's sound has no place to play
// from, which the status line says as the door starts. The hint, said on
// the status line's rows a moment before, moves off them: no script line
// is drawn over the status line while it shows its message.
struct DoorWatch {
    int passes = 0;
    int at = 0;
    int step = 0;
    int withStatus = 0;                // passes that ended with the status line shown
    int hintWithStatus = 0;            // ... and the hint shown with it
    std::string status;                // its message
    std::vector<std::string> covered;  // the lines found on its rows
};
DoorWatch g_door;

void WalkToTheDoor()
{
    DoorWatch& w = g_door;
    if (theHero == nullptr) return;
    ++w.passes;
    if (w.step == 0) {
        if (demotest::CurrentLevel() != 1 || w.passes < 3) return;
        processMenu.Close();
        GameEngine.Load_Level_By_Number(2, GEM::LoadNew);
        w.step = 1;
        return;
    }
    const std::string hint = "Find the key and the gem.";
    if (w.step == 1) {
        if (demotest::TextsShown(hint) == 0) return;
        // Within 2.5 of the doorway (0, 2, 0): the door starts.
        KrVector3 where{-1.0f, 2.0f, 0.0f};
        KrRotation how = theHero->orientation;
        theHero->SetWhere(where, how);
        w.step = 2;
        w.at = w.passes;
        return;
    }
    float top = 0.0f;
    float bottom = 0.0f;
    if (Status.ShownRows(&top, &bottom)) {
        ++w.withStatus;
        if (demotest::TextsShown(hint) == 1) ++w.hintWithStatus;
        w.status = Status.GetTextItem()->GetText();
        for (auto* cell = demotest::LiveTexts().Text.GetHead(); cell != nullptr; cell = cell->GetCellTailwise()) {
            const QvText* line = cell->GetItem()->Text;
            if (line->GetBottom() >= top && line->GetY() <= bottom) w.covered.emplace_back(line->GetText());
        }
    }
    if (w.passes - w.at >= 20) theTitle->quit = 1;
}

TEST(DemoDamage, ADoorWithoutItsAnimationIsNamedOnAStatusLineNoLineCovers)
{
    DamagedDemo demo("qel-damage-door");
    if (!demo.Ready()) GTEST_SKIP() << "no demo root in the build";
    std::ofstream(demo.Root() / "media" / "door_slide.3da", std::ios::trunc).flush();
    demotest::DemoRootBoot boot("qel-damage-door", demo.Root());
    ASSERT_TRUE(boot.Ready());
    g_door = DoorWatch{};
    boot.EachPass(WalkToTheDoor);
    EXPECT_EQ(boot.Run(60000), KrExitClosed);
    ASSERT_EQ(g_door.step, 2) << "the hint never showed";
    EXPECT_EQ(g_door.status, "No position defined for attached sound SND_door");
    EXPECT_GT(g_door.withStatus, 10);
    EXPECT_GT(g_door.hintWithStatus, 10) << "the hint went";
    EXPECT_EQ(g_door.covered, std::vector<std::string>{});
}

}  // namespace
