// The demo saved and loaded: the script engine runs the build's demo root
// (build/demo-root) headless in-process, without the window and the world.
// Level 2 is started as a new game; each of 300 text lines that its
// scripts show puts the removal of that line among the scheduled entries
// ("WILDDESTTEXT" and the line's identifier, which runs 1 to 255 over the
// whole game, leaving out the quote, the line feed and the carriage
// return), and a save taken while the line is on screen must load and
// give the same save text again, whatever byte the identifier is.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/objdb/VxObjDb.h"
#include "framework/KrTitle.h"
#include "game/base/GameLevel.h"
#include "game/base/LevelStateStore.h"
#include "game/base/QVstartMap.h"
#include "game/creatures/CreatureManager.h"
#include "game/creatures/FollowCam.h"
#include "game/creatures/kinds/QVDog.h"
#include "game/gem/Gem.h"
#include "game/screens/QVMenu.h"
#include "game/shell/SaveGame.h"
#include "game/shell/tests/SaveGameTestSupport.h"
#include "game/ui/QVBackpack.h"
#include "game/world/anim/QV3DAnimAction.h"
#include "game/world/anim/QV3DAnimDevice.h"
#include "game/world/anim/QV3DAnimDispatch.h"
#include "game/world/logic/QVGameObjs.h"
#include "platform/FileSystem.h"
#include "platform/backend/HeadlessBackend.h"
#include "tools/demogen/tests/DemoBootSupport.h"
#include "tools/demogen/tests/DemoPlaySupport.h"

namespace fs = std::filesystem;

namespace {

using Game = savetest::StandInGame;

class DemoSave : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!boot.Ready()) GTEST_SKIP() << "no demo root at " << boot.Root();
        // The game reads its files in the data folder, as qel does.
        ASSERT_TRUE(platform::SetCurrentDirectory((boot.Root() / "data").string()));
        ASSERT_EQ(VxBegin(), VX_OK);
        begun = true;
        StartMap.Read();
        ASSERT_EQ(StartMap.GetStartupSceneMgr()->numMapFiles, 2);
        Game::Install();
        folder = fs::temp_directory_path() / ("qel-demosave-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        file = (folder / SaveGameFileName).string();
    }

    void TearDown() override
    {
        if (!begun) return;
        GameEngine.Destroy();
        gameBackpack.Reset();
        GameObjs.Destroy();
        Game::devices.Clear();
        Game::creatures.Clear();
        GameLevel::Set(GameLevel::First);
        GEM::SetGameServices(nullptr);
        StartMap.Release();
        std::error_code ignored;
        fs::remove_all(folder, ignored);
        VxEnd();
    }

    static void Passes(int count)
    {
        for (int i = 0; i < count; ++i)
            GEM::Update(&GameEngine);
    }

    static std::string Written()
    {
        std::ostringstream out;
        EXPECT_TRUE(WriteSaveGame(out));
        return out.str();
    }

    demotest::DemoRootBoot boot{"demosave"};
    bool begun = false;
    fs::path folder;
    std::string file;
};

TEST_F(DemoSave, EverySaveTakenWhileATextLineIsShownLoadsBack)
{
    ASSERT_TRUE(GameEngine.Load_Level_By_Number(2, GEM::LoadNew));
    // The level's hint comes after 3 seconds and stays 4.
    Passes(8 * GEM::TicksPerSecond);
    ASSERT_EQ(Written().find("WILDDESTTEXT"), std::string::npos);

    static const char removal[] = "WILDDESTTEXT";
    std::set<int> identifiers;
    for (int line = 1; line <= 300; ++line) {
        // The global USE trap says one line.
        GameEngine.Use("key");
        const std::string before = Written();
        const std::size_t at = before.find(removal);
        ASSERT_NE(at, std::string::npos) << "line " << line;
        ASSERT_EQ(before.find(removal, at + 1), std::string::npos) << "line " << line;
        const int identifier = static_cast<unsigned char>(before[at + sizeof removal - 1]);
        identifiers.insert(identifier);

        ASSERT_TRUE(SaveGameToFile(file.c_str())) << "line " << line;
        ASSERT_TRUE(LoadGameFromFile(file.c_str())) << "line " << line << ", identifier " << identifier;
        ASSERT_EQ(Game::level, 2);
        EXPECT_EQ(Written(), before) << "line " << line << ", identifier " << identifier;
        // Each round shows two lines (the save says one), and the
        // identifiers run an even cycle: one line more half way gives the
        // lines the other half of them.
        if (line == 150) GameEngine.SlipSay("A line more.\n");
        // The lines and the save's own message go away.
        Passes(5 * GEM::TicksPerSecond);
    }
    EXPECT_EQ(identifiers.size(), 252u);
}

}  // namespace

// ---- The whole game saved, loaded and saved again. ----

namespace {

// Level 2 played in the game: the door opened to its end and then
// closing (PONG), the dog walking its round. Mid-slide and mid-walk the
// game is saved, loaded and saved again.
struct MidMoveSave {
    int step = 0;
    int passes = 0;
    int closingFor = 0;
    bool doorKeptShut = false;
    KrVector3 dogStart{0.0f, 0.0f, 0.0f};
    std::string first, second;
    bool loaded = false;
    int frameSaved = -1, frameLoaded = -1, endFrame = -1;
    int directionSaved = 0, directionLoaded = 0;
    enACTION loopSaved = enACTION_NULL, loopLoaded = enACTION_NULL;
    KrVector3 dogSavedAt{0.0f, 0.0f, 0.0f}, dogLoadedAt{0.0f, 0.0f, 0.0f};
    KrRotation dogSavedFacing = KrRotation::identity(), dogLoadedFacing = KrRotation::identity();
    std::vector<int> levels;
    bool done = false;
};
MidMoveSave g_midMove;

std::string SaveText(const fs::path& file)
{
    if (!SaveGameToFile(file.c_str())) return {};
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WatchTheMidMoveSave()
{
    MidMoveSave& m = g_midMove;
    const int level = demotest::CurrentLevel();
    if (m.levels.empty() || m.levels.back() != level) m.levels.push_back(level);
    platform::headless::ClearFrames();
    if (m.done) return;
    if (m.step == 0) {
        if (level != 1 || !processMenu.IsOpen()) return;
        processMenu.Close();
        GameEngine.Load_Level_By_Number(2, GEM::LoadNew);
        m.step = 1;
        return;
    }
    QV3DAnimDevice* door = levelAnimDispatch.FindDevice("door");
    QV3DAnimAction* slide = demotest::DoorSlide();
    QVDog* dog = demotest::TheDog();
    if (level != 2 || door == nullptr || slide == nullptr || dog == nullptr) return;
    ++m.passes;
    if (m.step == 1) {
        // The doorway's traps would open and close the door as the
        // player comes and goes: the coordinate is moved out of reach.
        m.doorKeptShut = GameObjs.CreateCoord(0.0f, 1000.0f, 0.0f, "doorway", "cell_a");
        m.dogStart = dog->position;
        door->SetActionState("slide", PING);
        m.step = 2;
    } else if (m.step == 2 && slide->stopped) {
        // Open: now it closes.
        door->SetActionState("slide", PONG);
        m.step = 3;
    } else if (m.step == 3 && ++m.closingFor == 4) {
        const fs::path file =
            fs::temp_directory_path() / ("qel-midmove-" + std::to_string(::getpid()) + "-" + SaveGameFileName);
        m.frameSaved = slide->currentFrame;
        m.endFrame = slide->endFrame;
        m.directionSaved = slide->direction;
        m.loopSaved = slide->loopType;
        m.dogSavedAt = dog->position;
        m.dogSavedFacing = dog->orientation;
        m.first = SaveText(file);
        m.loaded = LoadGameFromFile(file.c_str());
        slide = demotest::DoorSlide();
        dog = demotest::TheDog();
        if (slide != nullptr) {
            m.frameLoaded = slide->currentFrame;
            m.directionLoaded = slide->direction;
            m.loopLoaded = slide->loopType;
        }
        if (dog != nullptr) {
            m.dogLoadedAt = dog->position;
            m.dogLoadedFacing = dog->orientation;
        }
        m.second = SaveText(file);
        std::error_code ignored;
        fs::remove(file, ignored);
        m.done = true;
        if (theTitle != nullptr) theTitle->quit = 1;
    } else if (m.passes > 2000) {
        m.done = true;
        if (theTitle != nullptr) theTitle->quit = 1;
    }
}

TEST(DemoSaveGame, AGameSavedMidSlideAndMidWalkIsSavedAgainAsItWasAfterItsLoad)
{
    demotest::DemoRootBoot boot("demomidmove");
    if (!boot.Ready()) GTEST_SKIP() << "no demo root at " << boot.Root();
    g_midMove = MidMoveSave{};
    boot.EachPass(WatchTheMidMoveSave);
    EXPECT_EQ(boot.Run(120000), 0);
    const MidMoveSave& m = g_midMove;
    ASSERT_TRUE(m.done);
    ASSERT_EQ(m.step, 3) << "the door never opened to its end (" << m.passes << " passes of level 2)";
    EXPECT_TRUE(m.doorKeptShut);
    // Mid-slide, closing; the dog on its way.
    EXPECT_GT(m.frameSaved, 0);
    EXPECT_LT(m.frameSaved, m.endFrame);
    EXPECT_EQ(m.directionSaved, -1);
    EXPECT_EQ(m.loopSaved, PONG);
    EXPECT_NE(m.dogSavedAt, m.dogStart) << "the dog walks";

    ASSERT_FALSE(m.first.empty());
    ASSERT_TRUE(m.loaded);
    EXPECT_EQ(m.frameLoaded, m.frameSaved) << "the door comes back where it stood";
    EXPECT_EQ(m.directionLoaded, -1);
    EXPECT_EQ(m.loopLoaded, PONG);
    EXPECT_EQ(m.dogLoadedAt, m.dogSavedAt);
    EXPECT_EQ(m.dogLoadedFacing, m.dogSavedFacing) << "the dog's facing as saved, not normalised again";
    EXPECT_EQ(m.second, m.first);
    EXPECT_EQ(m.levels, (std::vector<int>{1, 2}));
}

}  // namespace

// ---- Saves holding what the game never writes. ----

namespace {

// Level 2 started as a new game and saved after a few passes; then the
// save with one value changed to one the game never writes (a device's
// direction, loop type or flag, a creature's or the player's place that
// is no place) is loaded: each load fails as a damaged save does ("Error
// Loading Game.") and leaves the game as it was.
struct DamagedSaves {
    int step = 0;
    int passes = 0;
    std::string saved;
    std::string before;
    struct Result {
        std::string name;
        bool changedTheText = false;
        bool loaded = true;
        std::string shown;
        bool changedTheGame = true;
    };
    std::vector<Result> results;
    bool wholeLoaded = false;
    bool done = false;
};
DamagedSaves g_damaged;

std::string Replaced(const std::string& text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    if (at == std::string::npos) return text;
    return text.substr(0, at) + to + text.substr(at + from.size());
}

void LoadTheDamagedSaves(DamagedSaves& d)
{
    const fs::path file =
        fs::temp_directory_path() / ("qel-damaged-" + std::to_string(::getpid()) + "-" + SaveGameFileName);
    d.saved = SaveText(file);
    // The door waits shut: its record as saved.
    const std::string door = "\"slide\" 1 1 0 1 0";
    // The dog's place as the save holds it, and the player's.
    std::ostringstream dog;
    WriteState(dog, *levelCreatureManager);
    const std::string dogPlace = dog.str();
    std::istringstream numbers(dogPlace);
    std::string x, y, z;
    numbers >> x >> y >> z;
    std::ostringstream player;
    player.precision(9);
    player << theHero->orientation;

    const struct {
        const char* name;
        std::string from, to;
    } damages[] = {
        {"direction 2147483647", door, "\"slide\" 1 1 0 2147483647 0"},
        {"direction -2147483648", door, "\"slide\" 1 1 0 -2147483648 0"},
        {"direction 2", door, "\"slide\" 1 1 0 2 0"},
        {"direction 0", door, "\"slide\" 1 1 0 0 0"},
        {"loop type STOP", door, "\"slide\" 7 1 0 1 0"},
        {"stopped 2", door, "\"slide\" 1 2 0 1 0"},
        {"hidden -1", door, "\"slide\" 1 1 -1 1 0"},
        {"frame -1", door, "\"slide\" 1 1 0 1 -1"},
        {"a field missing", door, "\"slide\" 1 1 0 1"},
        {"dog facing 0 0 0 0", dogPlace, x + " " + y + " " + z + " 0 0 0 0 "},
        {"dog facing nan", dogPlace, x + " " + y + " " + z + " 0 nan 0 1 "},
        {"dog at inf", dogPlace, "inf " + y + " " + z + " 0 0 0 1 "},
        {"player facing 0 0 0 0", " " + player.str() + " ", " 0 0 0 0 "},
    };
    // The game goes on a little: the failed loads must leave this.
    GEM::Update(&GameEngine);
    d.before = savetest::GameState();
    for (const auto& damage : damages) {
        DamagedSaves::Result r;
        r.name = damage.name;
        const std::string text = Replaced(d.saved, damage.from, damage.to);
        r.changedTheText = text != d.saved;
        std::ofstream(file, std::ios::binary) << text;
        r.loaded = LoadGameFromFile(file.c_str());
        r.shown = demotest::ShownLast();
        r.changedTheGame = savetest::GameState() != d.before;
        d.results.push_back(r);
    }
    std::ofstream(file, std::ios::binary) << d.saved;
    d.wholeLoaded = LoadGameFromFile(file.c_str());
    std::error_code ignored;
    fs::remove(file, ignored);
}

void WatchTheDamagedSaves()
{
    DamagedSaves& d = g_damaged;
    const int level = demotest::CurrentLevel();
    platform::headless::ClearFrames();
    if (d.done) return;
    if (d.step == 0) {
        if (level != 1 || !processMenu.IsOpen()) return;
        processMenu.Close();
        GameEngine.Load_Level_By_Number(2, GEM::LoadNew);
        d.step = 1;
        return;
    }
    if (level != 2 || theHero == nullptr || demotest::TheDog() == nullptr || ++d.passes < 10) return;
    LoadTheDamagedSaves(d);
    d.done = true;
    if (theTitle != nullptr) theTitle->quit = 1;
}

TEST(DemoSaveGame, ASaveHoldingWhatTheGameNeverWritesIsDamagedAndChangesNothing)
{
    demotest::DemoRootBoot boot("demodamaged");
    if (!boot.Ready()) GTEST_SKIP() << "no demo root at " << boot.Root();
    g_damaged = DamagedSaves{};
    boot.EachPass(WatchTheDamagedSaves);
    EXPECT_EQ(boot.Run(60000), 0);
    const DamagedSaves& d = g_damaged;
    ASSERT_TRUE(d.done);
    ASSERT_EQ(d.results.size(), 13u);
    for (const DamagedSaves::Result& r : d.results) {
        ASSERT_TRUE(r.changedTheText) << r.name << ": not found in " << d.saved;
        EXPECT_FALSE(r.loaded) << r.name;
        EXPECT_EQ(r.shown, "Error Loading Game.") << r.name;
        EXPECT_FALSE(r.changedTheGame) << r.name;
    }
    EXPECT_TRUE(d.wholeLoaded);
}

}  // namespace
