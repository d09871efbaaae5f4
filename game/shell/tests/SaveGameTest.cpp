// The save game: a small game written to its exact text and read back into
// a changed game, the version check, saves cut at every byte or damaged
// that leave the game as it was, and saves that fail while the old file
// stays.
#include "game/shell/SaveGame.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/VxResource.h"
#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxObjDb.h"
#include "engine/tests/VxTestCaseName.h"
#include "engine/tests/VxTestSupport.h"
#include "framework/KrSched.h"
#include "framework/KrTitle.h"
#include "framework/display/KrDisplayHost.h"
#include "framework/display/tests/KrDisplayTestSupport.h"
#include "game/base/GameLevel.h"
#include "game/base/LevelStateStore.h"
#include "game/base/QVstartMap.h"
#include "game/base/QvText.h"
#include "game/creatures/FollowCam.h"
#include "game/gem/Gem.h"
#include "game/gem/GemGrammar.h"
#include "game/gem/GemVariables.h"
#include "game/shell/tests/SaveGameTestSupport.h"
#include "game/ui/QVBackpack.h"
#include "game/world/logic/QVGameObjs.h"
#include "game/world/render/QVPortalRenderer.h"
#include "game/world/scene/CameraProp.h"
#include "platform/FileSystem.h"

namespace {

using savetest::GameState;

// The script engine's texts on screen, newest first.
struct EngineTexts : GEM {
    using GEM::TextData;
};

std::vector<std::string> Shown()
{
    std::vector<std::string> lines;
    const GEM::TextDataSTRUCT& data = GameEngine.*(&EngineTexts::TextData);
    for (const auto* cell = data.Text.GetHead(); cell != nullptr; cell = cell->GetCellTailwise())
        lines.emplace_back(cell->GetItem()->Text->GetText());
    return lines;
}

std::string LastShown()
{
    std::vector<std::string> lines = Shown();
    return lines.empty() ? "(nothing)" : lines.front();
}

// What the script engine asks of the game, as the scene manager, the world
// and the creatures would answer: the shared stand-in (its level and the two
// per-level stores in the engine's piece of the save), with levels started
// as the scene manager starts them when asked, and a reset that also drops
// the masters.
struct Game : savetest::StandInGame {
    static inline std::vector<int> started;
    // Starts levels as the scene manager does: the player at the level's
    // camera prop, the fixed elements' start cell current.
    static inline bool asSceneManager = false;

    static void Start(int n)
    {
        SetLevel(n);
        started.push_back(n);
        if (!asSceneManager) return;
        theHero->setStartPos(CameraProp::GetPosition(n), CameraProp::GetOrientation(n));
        theHero->GoToStart();
        QVPortalRenderer::SetCurrentCell(n == 1 ? "cell_1" : "cell_2");
        theHero->StartIntoLevel(n);
    }
    static void Reset()
    {
        gameBackpack.Reset();
        GameObjs.Destroy();
    }
};

class SaveGame : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(VxBegin(), VX_OK);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = std::filesystem::temp_directory_path() / ("qel-save-" + std::to_string(::getpid()) + "-" + info->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        previousFolder = platform::GetCurrentDirectory();
        ASSERT_TRUE(platform::SetCurrentDirectory(dir.string()));

        QVsUpSceneMgr* table = StartMap.GetStartupSceneMgr();
        std::strcpy(table->mapFiles[0], "cave.map");
        std::strcpy(table->mapFiles[1], "hall.map");
        table->numMapFiles = 2;
        Write("cave.map", "");
        Write("hall.map", "");
        Write("StartUp.GEM", "WHEN LOADING DEFINE Boot 1\n");
        Write("cave.GEM", "WHEN LOADING BEGIN TEMPDEFINE InCave 1 PASSDOWN END\n");
        Write("hall.GEM", "WHEN LOADING TEMPDEFINE InHall 1\n");

        Game::SetLevel(0);
        Game::started.clear();
        Game::asSceneManager = false;
        GEM::GameServices services;
        services.startGameLevel = &Game::Start;
        services.resetGameObjects = &Game::Reset;
        services.writeLevelStores = &Game::WriteStores;
        services.readLevelStores = &Game::ReadStores;
        GEM::SetGameServices(&services);

        sched.createStandardPhases();
        title.scheduler = &sched;
        theTitle = &title;
        hero = new FollowCam({0, 0, 0}, {0, 0, 0, 1}, 0, 3, 1000, 1, 10, 0.5f, 0, 0.9f, 0.1f, 0, 2, 4, 2, 3, {0, 1, 0},
                             2, 1, 0, 1.5f, 3, 1.1f, 1, 0);

        // Two portal cells under the host's root.
        root = VxActorAllocate(VX_ACTOR_NONE, nullptr);
        for (const char* name : {"cell_1", "cell_2"}) {
            vx_actor* cell = VxActorAllocate(VX_ACTOR_NONE, nullptr);
            cell->identifier = VxResStrDup(cell, name);
            VxActorAdd(root, cell);
        }
        krHostSetRoot(reinterpret_cast<vx_object*>(root));
    }

    void TearDown() override
    {
        QVPortalRenderer::SetCurrentCell(nullptr);
        CameraProp::ClearStarts();
        krHostSetRoot(nullptr);
        VxActorFree(root);
        delete hero;
        theTitle = nullptr;
        GameEngine.Destroy();
        gameBackpack.Reset();
        GameObjs.Destroy();
        Game::devices.Clear();
        Game::creatures.Clear();
        GameLevel::Set(GameLevel::First);
        GEM::SetGameServices(nullptr);
        StartMap.Release();
        platform::SetCurrentDirectory(previousFolder);
        std::filesystem::remove_all(dir);
        // The player made the 3D forum; it goes before the engine that
        // holds its camera.
        krtest::Remove3dForums();
        VxEnd();
    }

    void Write(const char* name, const std::string& text) const { std::ofstream(dir / name, std::ios::binary) << text; }
    std::string Read(const char* name) const
    {
        std::ifstream in(dir / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::vector<std::string> Files() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Level 1 with something in every piece.
    void PlaySmallGame()
    {
        GameEngine.Load_Level_By_Number(1, GEM::LoadNew);
        GameEngine.SetVariable(GEM::Global, "DOORSTATE", "open");
        GameEngine.SlipSchedule("DOORTIMER", 3);
        Game::devices.Put("door open");
        Game::creatures.Put("rat 2");
        gameBackpack.AddItem("rope", 1);
        gameBackpack.AddItem("gem", 2);
        gameBackpack.AddItem("gem", 2);
        GameEngine.ShowPictureAt("map.pix", 64, 48);
        QVPortalRenderer::SetCurrentCell("cell_1");
        KrVector3 where{1.5f, -2.25f, 30.0f};
        KrRotation how{0.0f, 0.6f, 0.0f, 0.8f};
        hero->SetWhere(where, how);
        hero->ActualUpLooking = 0.25f;
        std::istringstream objects("O 1 1 4 5 6 lamp cell_1 X");
        GameObjs.SerializeFrom(objects);
    }

    // Another game altogether: level 2, elsewhere, other things carried.
    void PlayOtherGame()
    {
        GameEngine.Load_Level_By_Number(2, GEM::LoadNew);
        Game::devices.Put("hall lit");
        gameBackpack.AddItem("coin", 1);
        QVPortalRenderer::SetCurrentCell("cell_2");
        KrVector3 where{-7, 8, -9};
        KrRotation how{0, 0, 0, 1};
        hero->SetWhere(where, how);
        hero->ActualUpLooking = -0.5f;
        std::istringstream objects("O 0 2 1 1 1 mark <NULL> X");
        GameObjs.SerializeFrom(objects);
    }

    static inline const std::string SmallGame =
        "\"version1.3\" "
        "cave O InCave # 1 X O Boot # 1 O DOORSTATE W \"open\" X O 45 \"DOORTIMER\" X O 1 'door open' XO 1 'rat 2' X "
        "50 45 2 O \"gem\" 2 2 O \"rope\" 1 1 X "
        "\"cell_1\" "
        "1.5 -2.25 30 "
        "0 0.600000024 0 0.800000012 "
        "O 1 1 4 5 6 \"lamp\" \"cell_1\" X "
        "look 0.25 X "
        "pictures O 64 48 \"map.pix\" X";
    // Where the objects end: a save written before the look was saved ends
    // there; one written before the pictures were saved ends with the look.
    static std::size_t ObjectsEnd() { return SmallGame.find(" look"); }
    static std::size_t LookEnd() { return SmallGame.find(" pictures"); }

    std::filesystem::path dir;
    std::string previousFolder;
    DiagRecorder diag;
    KrSched sched{6, 16};
    KrTitleEnv title{};
    FollowCam* hero = nullptr;
    vx_actor* root = nullptr;
};

TEST_F(SaveGame, WritesThePiecesInOrderAndReadsThemBack)
{
    PlaySmallGame();
    ASSERT_TRUE(SaveGameToFile("SaveGame.txt"));
    EXPECT_EQ(LastShown(), "Game Saved");
    EXPECT_EQ(Read("SaveGame.txt"), SmallGame);
    EXPECT_EQ(Files(), (std::vector<std::string>{"SaveGame.txt", "StartUp.GEM", "cave.GEM", "cave.map", "hall.GEM",
                                                 "hall.map"}));

    PlayOtherGame();
    ASSERT_EQ(Game::level, 2);
    Game::started.clear();
    ASSERT_TRUE(LoadGameFromFile("savegame.TXT"));
    EXPECT_EQ(Game::started, std::vector<int>{1});
    EXPECT_STREQ(QVPortalRenderer::GetCurrentCellName(), "cell_1");
    EXPECT_EQ(hero->position.x, 1.5f);
    EXPECT_EQ(hero->position.y, -2.25f);
    EXPECT_EQ(hero->position.z, 30.0f);
    EXPECT_EQ(hero->orientation.y, 0.6f);
    EXPECT_EQ(hero->orientation.w, 0.8f);
    EXPECT_EQ(hero->ActualUpLooking, 0.25f) << "the look up or down as saved";
    EXPECT_EQ(gameBackpack.GetCount("gem"), 2);
    EXPECT_EQ(gameBackpack.GetCount("rope"), 1);
    EXPECT_FALSE(gameBackpack.HasItem("coin"));
    EXPECT_EQ(gameBackpack.GetFreeSpace(), 45);
    ASSERT_EQ(GameObjs.GameObjectCount(), 1);
    EXPECT_STREQ(GameObjs.GameObjectAt(0)->Name, "lamp");
    std::unique_ptr<Word> devices(Game::devices.Get());
    ASSERT_NE(devices, nullptr);
    EXPECT_STREQ(*devices, "door open");

    // Everything else, the script state among it, shows in the text of the
    // game saved again.
    std::ostringstream again;
    ASSERT_TRUE(WriteSaveGame(again));
    EXPECT_EQ(again.str(), SmallGame);
}

TEST_F(SaveGame, ANullCellLeavesTheCurrentCell)
{
    PlaySmallGame();
    QVPortalRenderer::SetCurrentCell(nullptr);
    std::ostringstream out;
    ASSERT_TRUE(WriteSaveGame(out));
    EXPECT_NE(out.str().find(" X \"<NULL>\" 1.5 "), std::string::npos);
    Write("SaveGame.txt", out.str());
    QVPortalRenderer::SetCurrentCell("cell_2");
    ASSERT_TRUE(LoadGameFromFile("SaveGame.txt"));
    EXPECT_STREQ(QVPortalRenderer::GetCurrentCellName(), "cell_2");
}

// A cell named with a quote (either kind, right after "cell_", inside, with
// blanks, or a Ctrl-Z) is saved so that the file loads and names it again.
TEST_F(SaveGame, CellNamesHoldingQuotesLoadBack)
{
    // Only cells become current, so every name begins "cell_".
    const char* names[] = {"cell_ \"1\"", "cell_\"2",         "cell_Hall\"", "cell_it's",
                           "cell_'",      "cell_it's \"so\"", "cell_\x1a\"", "cell_<NULL>"};
    for (const char* name : names) {
        vx_actor* cell = VxActorAllocate(VX_ACTOR_NONE, nullptr);
        cell->identifier = VxResStrDup(cell, name);
        VxActorAdd(root, cell);
    }
    for (const char* name : names) {
        SCOPED_TRACE(CaseName(name));
        PlaySmallGame();
        QVPortalRenderer::SetCurrentCell(name);
        ASSERT_STREQ(QVPortalRenderer::GetCurrentCellName(), name);
        std::ostringstream written;
        ASSERT_TRUE(WriteSaveGame(written));
        ASSERT_TRUE(SaveGameToFile("SaveGame.txt"));
        QVPortalRenderer::SetCurrentCell("cell_2");
        ASSERT_TRUE(LoadGameFromFile("SaveGame.txt"));
        EXPECT_STREQ(QVPortalRenderer::GetCurrentCellName(), name);
        std::ostringstream again;
        ASSERT_TRUE(WriteSaveGame(again));
        EXPECT_EQ(again.str(), written.str());
    }
}

TEST_F(SaveGame, RefusesAnotherVersionAndTouchesNothing)
{
    for (const char* text :
         {"", " ", "\"version1.2\" cave X X X X 50 50 0 X \"<NULL>\" 0 0 0 0 0 0 1 X", "\"Version1.3\" cave",
          "\"version1.3 \" cave", "version1.3x cave", "\"<NULL>\" cave", "'version1.3' cave", "\"version1.3"}) {
        SCOPED_TRACE(text);
        PlayOtherGame();
        Game::started.clear();
        Write("SaveGame.txt", text);
        EXPECT_FALSE(LoadGameFromFile("SaveGame.txt"));
        EXPECT_EQ(LastShown(), "Invalid Save file version");
        EXPECT_TRUE(Game::started.empty());
        EXPECT_TRUE(gameBackpack.HasItem("coin"));
        EXPECT_STREQ(QVPortalRenderer::GetCurrentCellName(), "cell_2");
    }
    // The bare word is the version too: words are read with or without
    // their quotes.
    Write("SaveGame.txt", SmallGame.substr(1, 10) + SmallGame.substr(12));
    EXPECT_TRUE(LoadGameFromFile("SaveGame.txt"));
}

// A save written before the look up or down was saved ends with the
// objects: it loads whole, the player looking straight ahead.
TEST_F(SaveGame, ASaveWithoutTheLookLoadsLookingStraightAhead)
{
    PlayOtherGame();
    Write("SaveGame.txt", SmallGame.substr(0, ObjectsEnd()));
    ASSERT_TRUE(LoadGameFromFile("SaveGame.txt"));
    EXPECT_EQ(hero->ActualUpLooking, 0.0f);
    EXPECT_EQ(hero->position.z, 30.0f);
    EXPECT_EQ(gameBackpack.GetCount("gem"), 2);
    ASSERT_EQ(GameObjs.GameObjectCount(), 1);
    EXPECT_STREQ(GameObjs.GameObjectAt(0)->Name, "lamp");
    // A look beyond the limits is held to them.
    std::string far = SmallGame;
    far.replace(far.find("look 0.25"), 9, "look -7");
    Write("SaveGame.txt", far);
    ASSERT_TRUE(LoadGameFromFile("SaveGame.txt"));
    EXPECT_EQ(hero->ActualUpLooking, -FollowCam::MaxUpLooking);
}

// A save taken in the pass a trap scheduled an entry for the next (as the
// last screen comes) holds the entry past due and the trap's picture, and
// loads both back. An older build's save of that moment ends with the look,
// holding no pictures: it loads without the entry past due, which would
// follow a screen the save does not hold, and with the pictures its
// level's LOADING shows (none here).
TEST_F(SaveGame, AnEntryPastDueAndThePicturesComeBackWithTheirSave)
{
    Write("cave.GEM",
          "WHEN LOADING BEGIN TEMPDEFINE InCave 1 PASSDOWN END\n"
          "WHEN SCHEDULED \"won\" SCHEDULE \"over\" 0\n");
    PlaySmallGame();
    GameEngine.SlipSchedule("won", 0);
    GEM::Update(&GameEngine);
    ASSERT_TRUE(SaveGameToFile("SaveGame.txt"));
    const std::string saved = Read("SaveGame.txt");
    ASSERT_NE(saved.find("O -1 \"over\""), std::string::npos) << saved;
    const std::string older = saved.substr(0, saved.find(" pictures"));
    for (const bool fromAnOlderBuild : {false, true}) {
        SCOPED_TRACE(fromAnOlderBuild ? "an older build's save" : "this build's save");
        PlayOtherGame();
        Write("SaveGame.txt", fromAnOlderBuild ? older : saved);
        ASSERT_TRUE(LoadGameFromFile("SaveGame.txt"));
        std::ostringstream again;
        ASSERT_TRUE(WriteSaveGame(again));
        EXPECT_EQ(again.str().find("O -1 \"over\"") != std::string::npos, !fromAnOlderBuild) << again.str();
        EXPECT_EQ(again.str().find("pictures O 64 48 \"map.pix\" X") != std::string::npos, !fromAnOlderBuild)
            << again.str();
    }
}

// A save asked while a trap runs (here by the game's answer to the trap's
// SHOWPICT) is refused with its line: the save would hold the trap half
// run. The old file stays; the game saves again once the trap is done.
TEST_F(SaveGame, ASaveAskedWhileATrapRunsIsRefused)
{
    Write("cave.GEM",
          "WHEN LOADING BEGIN TEMPDEFINE InCave 1 PASSDOWN END\n"
          "WHEN PICKUP map SHOWPICT \"map.pix\" 0 0\n");
    PlaySmallGame();
    ASSERT_TRUE(SaveGameToFile("SaveGame.txt"));
    const std::string before = Read("SaveGame.txt");
    static bool savedInTheTrap = true;
    GEM::GameServices services = GEM::Services();
    services.createPicture = [](int, const char*, int, int) -> QVImageTicket* {
        savedInTheTrap = SaveGameToFile("SaveGame.txt");
        return nullptr;
    };
    GEM::SetGameServices(&services);
    GameEngine.Pickup("map");
    EXPECT_FALSE(savedInTheTrap);
    EXPECT_EQ(LastShown(), "The game cannot be saved now.");
    EXPECT_EQ(Read("SaveGame.txt"), before);
    EXPECT_TRUE(SaveGameToFile("SaveGame.txt"));
    EXPECT_NE(Read("SaveGame.txt"), before) << "the map the trap showed is saved";
}

TEST_F(SaveGame, AMissingFileIsAnError)
{
    std::filesystem::create_directory(dir / "Folder.txt");
    for (const char* name :
         {static_cast<const char*>(nullptr), "", "NoSuchSave.txt", "nowhere/SaveGame.txt", "Folder.txt"}) {
        SCOPED_TRACE(name ? name : "(null)");
        GameEngine.Destroy();
        EXPECT_FALSE(LoadGameFromFile(name));
        EXPECT_EQ(Shown(), std::vector<std::string>{"Error Loading Game."});
    }
}

// A save cut anywhere loads with an error and ends, and the game stays as
// it was: no level started, nothing of the save put in place.
TEST_F(SaveGame, ASaveCutAtEveryByteFailsAndChangesNothing)
{
    PlayOtherGame();
    const std::string before = GameState();
    const std::string versionWord = "\"version1.3\"";
    for (std::size_t cut = 0; cut < SmallGame.size(); ++cut) {
        // Cut after the objects or the look, it is a whole save of an
        // older form.
        if (cut == ObjectsEnd() || cut == ObjectsEnd() + 1 || cut == LookEnd() || cut == LookEnd() + 1) continue;
        SCOPED_TRACE(cut);
        Write("SaveGame.txt", SmallGame.substr(0, cut));
        Game::started.clear();
        EXPECT_FALSE(LoadGameFromFile("SaveGame.txt"));
        EXPECT_EQ(LastShown(), cut < versionWord.size() ? "Invalid Save file version" : "Error Loading Game.");
        EXPECT_TRUE(Game::started.empty());
        EXPECT_EQ(GameState(), before);
    }
    // A cut in the player's orientation: the player,
    // the cell, the backpack and the objects are the other game's.
    Write("SaveGame.txt", SmallGame.substr(0, SmallGame.find(" 0.800000012")));
    EXPECT_FALSE(LoadGameFromFile("SaveGame.txt"));
    EXPECT_EQ(hero->position.x, -7.0f);
    EXPECT_TRUE(gameBackpack.HasItem("coin"));
    EXPECT_FALSE(gameBackpack.HasItem("gem"));
    EXPECT_STREQ(QVPortalRenderer::GetCurrentCellName(), "cell_2");
    ASSERT_EQ(GameObjs.GameObjectCount(), 1);
    EXPECT_STREQ(GameObjs.GameObjectAt(0)->Name, "mark");
    std::unique_ptr<Word> devices(Game::devices.Get());
    ASSERT_NE(devices, nullptr);
    EXPECT_STREQ(*devices, "hall lit");
}

TEST_F(SaveGame, DamagedPiecesFailAndChangeNothing)
{
    struct Case {
        const char* what;
        const char* from;
        const char* to;
    };
    const Case cases[] = {
        {"a script value of no kind", "# 1 X O Boot", "? 1 X O Boot"},
        {"a store without its text", "O 1 'door open'", "O 1"},
        {"a backpack count that is no number", "50 45 2", "50 many 2"},
        {"a backpack of negative free space", "50 45 2", "50 -2000000000 2"},
        {"a backpack item without a unit", "\"rope\" 1 1", "\"rope\" 1 0"},
        {"a backpack of another capacity", "50 45 2", "60 45 2"},
        {"a cell name never closed", "\"cell_1\"", "\"cell_1"},
        {"a position that is no number", "1.5 -2.25", "1.5 far"},
        {"an object of no type", "O 1 1 4 5 6", "O 7 1 4 5 6"},
        {"an object line cut short", "\"lamp\" \"cell_1\" X", "\"lamp\""},
        {"objects without their end", "\"lamp\" \"cell_1\" X", "\"lamp\" \"cell_1\""},
        {"a look that is no number", "look 0.25", "look up"},
        {"a look without its end", "look 0.25 X", "look 0.25"},
        {"another word after the objects", "look 0.25", "pitch 0.25"},
        {"another word after the look", "X pictures", "X paintings"},
        {"a picture place that is no number", "O 64 48", "O 64 high"},
        {"a picture name never closed", "\"map.pix\" X", "\"map.pix X"},
        {"pictures without their end", "\"map.pix\" X", "\"map.pix\""},
        {"more after the pictures", "\"map.pix\" X", "\"map.pix\" X X"},
    };
    PlayOtherGame();
    const std::string before = GameState();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = SmallGame;
        std::size_t at = text.find(c.from);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, std::strlen(c.from), c.to);
        Write("SaveGame.txt", text);
        Game::started.clear();
        EXPECT_FALSE(LoadGameFromFile("SaveGame.txt"));
        EXPECT_EQ(LastShown(), "Error Loading Game.");
        EXPECT_TRUE(Game::started.empty());
        EXPECT_EQ(GameState(), before);
    }
    EXPECT_EQ(Game::level, 2);
}

// A save of nothing but a level and a variable cut short: the level is
// not started, and neither the backpack nor the script variables go.
TEST_F(SaveGame, ASaveOfALevelAloneLeavesTheGame)
{
    PlaySmallGame();
    const std::string before = GameState();
    Game::started.clear();
    Write("SaveGame.txt", "\"version1.3\" hall X O HSMARK");
    EXPECT_FALSE(LoadGameFromFile("SaveGame.txt"));
    EXPECT_EQ(LastShown(), "Error Loading Game.");
    EXPECT_TRUE(Game::started.empty());
    EXPECT_EQ(gameBackpack.GetCount("gem"), 2);
    EXPECT_NE(GameEngine.GetVariable(GEM::Grammar::Letters("DOORSTATE")), nullptr);
    EXPECT_EQ(GameState(), before);
}

// CR LF line ends (a save copied through a Windows editor) read as blanks.
TEST_F(SaveGame, ReadsASaveWithLineEnds)
{
    std::string text = SmallGame;
    for (std::size_t at = text.find(" X "); at != std::string::npos; at = text.find(" X ", at + 4))
        text.replace(at, 3, " X\r\n");
    Write("SaveGame.txt", text);
    ASSERT_TRUE(LoadGameFromFile("SaveGame.txt"));
    std::ostringstream again;
    ASSERT_TRUE(WriteSaveGame(again));
    EXPECT_EQ(again.str(), SmallGame);
}

// A save that cannot be written whole shows the error and leaves the old
// save as it was, with nothing beside it.
TEST_F(SaveGame, AFailedSaveKeepsTheOldFile)
{
    PlaySmallGame();
    ASSERT_TRUE(SaveGameToFile("SaveGame.txt"));
    PlayOtherGame();

    // The disk takes no more than 20 bytes of any file (as a full disk
    // would); the write fails halfway.
    struct rlimit previous {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    struct rlimit small = previous;
    small.rlim_cur = 20;
    auto* previousSignal = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool saved = SaveGameToFile("SaveGame.txt");
    setrlimit(RLIMIT_FSIZE, &previous);
    signal(SIGXFSZ, previousSignal);
    EXPECT_FALSE(saved);
    EXPECT_EQ(LastShown(), "Error Saving Game.");
    EXPECT_EQ(Read("SaveGame.txt"), SmallGame);
    EXPECT_EQ(Files(), (std::vector<std::string>{"SaveGame.txt", "StartUp.GEM", "cave.GEM", "cave.map", "hall.GEM",
                                                 "hall.map"}));

    // A folder that is not there, a folder where the file should be, and no
    // name at all.
    std::filesystem::create_directory(dir / "Taken.txt");
    for (const char* name : {"nowhere/SaveGame.txt", "Taken.txt", "", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(name ? name : "(null)");
        GameEngine.Destroy();
        EXPECT_FALSE(SaveGameToFile(name));
        EXPECT_EQ(Shown(), std::vector<std::string>{"Error Saving Game."});
    }
    EXPECT_TRUE(std::filesystem::is_directory(dir / "Taken.txt"));
    EXPECT_EQ(Read("SaveGame.txt"), SmallGame);

    // And the next save that can be written replaces the old one.
    ASSERT_TRUE(SaveGameToFile("SaveGame.txt"));
    EXPECT_NE(Read("SaveGame.txt"), SmallGame);
    EXPECT_TRUE(LoadGameFromFile("SaveGame.txt"));
    EXPECT_TRUE(gameBackpack.HasItem("coin"));
}

// A level started as the scene manager starts one and run on the scheduler
// for a while, saved, left for a new game and loaded back: the same level,
// the player where he stood, what he carried, and the script's pending
// entry counting on from where it was.
TEST_F(SaveGame, ALevelRunSavedAndLoadedBackGoesOnWhereItWas)
{
    Write("cave.GEM",
          "WHEN LOADING BEGIN TEMPDEFINE InCave 1 SCHEDULE \"drip\" 2 PASSDOWN END\n"
          "WHEN SCHEDULED \"drip\" DEFINE Dripped 1\n");
    Game::asSceneManager = true;
    CameraProp::SetStart(1, {10, 0, 20}, {0, 0, 0, 1});
    CameraProp::SetStart(2, {-50, 5, 0}, {0, 1, 0, 0});
    sched.insertFunc(krTheActorPhase, &GEM::Update, &GameEngine, &GameEngine, 1, 1, nullptr);
    auto run = [this](int passes) {
        for (int i = 0; i < passes; ++i)
            sched.runAllPhases();
    };
    auto dripped = [] { return GameEngine.GetVariable(GEM::Grammar::Letters("Dripped")) != nullptr; };

    GameEngine.Load_Level_By_Number(1, GEM::LoadNew);
    EXPECT_EQ(hero->position.x, 10.0f);
    EXPECT_STREQ(QVPortalRenderer::GetCurrentCellName(), "cell_1");
    run(10);
    // The player walks into the next cell and picks things up.
    KrVector3 where{12.5f, 0.1f, 23.7f};
    KrRotation how{0.0f, 0.6f, 0.0f, 0.8f};
    hero->SetWhere(where, how);
    QVPortalRenderer::SetCurrentCell("cell_2");
    gameBackpack.AddItem("key", 1);
    gameBackpack.AddItem("torch", 3);
    ASSERT_TRUE(SaveGameToFile(SaveGameFileName));
    const std::string saved = Read(SaveGameFileName);
    const std::size_t drip = saved.find(" \"drip\"");
    ASSERT_NE(drip, std::string::npos);
    const int due = std::stoi(saved.substr(saved.rfind("O ", drip) + 2));
    EXPECT_EQ(due, 30 - 10);

    // A new game of level 2, played past the time the drip was due.
    GameEngine.Load_Level_By_Number(2, GEM::LoadNew);
    run(40);
    EXPECT_EQ(hero->position.x, -50.0f);
    EXPECT_FALSE(gameBackpack.HasItem("key"));

    ASSERT_TRUE(LoadGameFromFile(SaveGameFileName));
    EXPECT_EQ(Game::level, 1);
    EXPECT_EQ(hero->position.x, where.x);
    EXPECT_EQ(hero->position.y, where.y);
    EXPECT_EQ(hero->position.z, where.z);
    EXPECT_EQ(hero->orientation.y, how.y);
    EXPECT_EQ(hero->orientation.w, how.w);
    EXPECT_STREQ(QVPortalRenderer::GetCurrentCellName(), "cell_2");
    EXPECT_EQ(gameBackpack.GetNewestName(), std::string("torch"));
    EXPECT_EQ(gameBackpack.GetOldestName(), std::string("key"));
    EXPECT_EQ(gameBackpack.GetFreeSpace(), 46);
    // The drip falls when the saved count runs out, not the fresh one of the
    // level's LOADING trap.
    run(due - 1);
    EXPECT_FALSE(dripped());
    run(2);
    EXPECT_TRUE(dripped());
    EXPECT_EQ(Read(SaveGameFileName), saved);
}

}  // namespace
