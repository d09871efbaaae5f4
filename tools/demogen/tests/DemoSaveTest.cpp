// The demo saved and loaded: the script engine runs the build's demo root
// (build/demo-root) headless in-process, without the window and the world.
// Level 2 is started as a new game; each of 300 text lines that its
// scripts show puts the removal of that line among the scheduled entries
// ("WILDDESTTEXT" and the line's identifier, which runs 1 to 255 over the
// whole game), and a save taken while the line is on screen must load and
// give the same save text again, whatever byte the identifier is.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "engine/objdb/VxObjDb.h"
#include "game/base/LevelStateStore.h"
#include "game/base/QVstartMap.h"
#include "game/gem/Gem.h"
#include "game/shell/SaveGame.h"
#include "game/shell/tests/SaveGameTestSupport.h"
#include "game/ui/QVBackpack.h"
#include "game/world/QVGameObjs.h"
#include "platform/FileSystem.h"
#include "tools/demogen/tests/DemoBootSupport.h"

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
        Backpack.Reset();
        GameObjs.Destroy();
        Game::devices.Clear();
        Game::creatures.Clear();
        LevelStateStore::SetServices(nullptr);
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
        // The line and the save's own message go away.
        Passes(5 * GEM::TicksPerSecond);
    }
    EXPECT_EQ(identifiers.size(), 255u);
}

}  // namespace
