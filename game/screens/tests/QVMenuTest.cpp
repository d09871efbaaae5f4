#include "game/screens/QVMenu.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/datafile/VxPixelmapDatafile.h"
#include "engine/pixelmap/VxPixelmap.h"
#include "framework/KrSched.h"
#include "framework/KrTitle.h"
#include "framework/display/KrDisplayHost.h"
#include "game/base/GameLevel.h"
#include "game/base/QVCallJournal.h"
#include "game/base/QVstartMap.h"
#include "game/creatures/FollowCam.h"
#include "game/gem/Gem.h"
#include "game/gem/GemGrammar.h"
#include "game/ui/QVImageManager.h"
#include "game/ui/QVSelector.h"
#include "game/ui/tests/RorivireTestSupport.h"
#include "platform/FileSystem.h"

namespace {

using namespace rorivire_test;

int Tasks(KrSchedPhase* phase, const void* tag)
{
    int n = 0;
    for (KrSchedItem* item = phase->next; item != nullptr; item = item->next)
        if (item->tag == tag) ++n;
    return n;
}

std::vector<std::string> Journal(const char* prefix)
{
    std::vector<std::string> out;
    for (const std::string& line : QVCallJournal::Lines())
        if (line.rfind(prefix, 0) == 0) out.push_back(line);
    return out;
}

// The levels a new game or a script starts, as the scene manager would be
// asked.
std::vector<int> startedLevels;
void StartLevel(int level) { startedLevels.push_back(level); }

int loads = 0;
bool loadResult = false;
std::string loadedFile;
bool Loader(const char* file)
{
    ++loads;
    loadedFile = file;
    return loadResult;
}
const QVMenuServices kLoader{&Loader};

class QVMenuTest : public PanelTest {
protected:
    std::unique_ptr<FollowCam> hero;
    std::filesystem::path base;  // the install folder, with "data" and "Media"
    std::filesystem::path dir;   // the working directory
    std::string previousDir;

    void SetUp() override
    {
        PanelTest::SetUp();
        RorivireTestServices links = FakeLinks();
        Rorivire::SetTestServices(&links);
        hero.reset(new FollowCam({0, 0, 0}, {0, 0, 0, 1}, 0, 3, 1000, 1, 10, 0.5f, 0, 0.9f, 0.1f, 0, 2, 4, 2, 3,
                                 {0, 1, 0}, 2, 1, 0, 1.5f, 3, 1.1f, 1, 0));
        QVCallJournal::Clear();
        QVMenu::SetServices(&kLoader);
        loads = 0;
        loadResult = false;
        loadedFile.clear();
        startedLevels.clear();
        title.quit = 0;

        // Two levels with their scripts for a new game.
        base = std::filesystem::temp_directory_path() / ("qvmenu-" + std::to_string(::getpid()));
        dir = base / "data";
        std::filesystem::create_directories(dir);
        previousDir = platform::GetCurrentDirectory();
        ASSERT_TRUE(platform::SetCurrentDirectory(dir.string()));
        std::ofstream(dir / "StartUp.GEM") << "WHEN LOADING DEFINE Boot 1\n";
        std::ofstream(dir / "cave.GEM") << "WHEN LOADING DEFINE InCave 1\n";
        std::ofstream(dir / "hall.GEM") << "WHEN LOADING DEFINE InHall 1\n";
        std::ofstream(dir / "cave.map");
        std::ofstream(dir / "hall.map");
        QVsUpSceneMgr* table = StartMap.GetStartupSceneMgr();
        std::strcpy(table->mapFiles[0], "cave.map");
        std::strcpy(table->mapFiles[1], "hall.map");
        table->numMapFiles = 2;
        services.startGameLevel = &StartLevel;
        GEM::SetGameServices(&services);
    }

    void TearDown() override
    {
        processMenu.Close();
        GEM::SetGameServices(nullptr);
        GameEngine.Destroy();
        StartMap.Release();
        QVMenu::SetServices(nullptr);
        hero.reset();
        platform::SetCurrentDirectory(previousDir);
        std::filesystem::remove_all(base);
        PanelTest::TearDown();
    }

    // One pass of the game-logic phase (the menu's update), then drawing.
    void pass()
    {
        title.scheduler->runPhase(krTheActorPhase);
        present();
    }

    // The visible pictures (file names) in the order they were made.
    static std::vector<std::string> pictures()
    {
        std::vector<std::string> out;
        for (const auto& image : images)
            if (image->kind == "picture" && image->visible) out.push_back(image->file);
        return out;
    }

    // Chooses the option by a click on its item, as the player does.
    bool click(char option)
    {
        Rorivire* panel = processMenu.GetPanel();
        EXPECT_NE(panel, nullptr);
        if (panel == nullptr) return false;
        for (const Rorivire::Item* item : items(*panel)) {
            if (item->GetOptionIdentifier() == nullptr || item->GetOptionIdentifier()[0] != option) continue;
            pointAt(item);
            present();  // the panel learns what is under the mouse
            krHostSetLeftButton(1);
            pass();
            krHostSetLeftButton(0);
            return !processMenu.IsOpen();
        }
        ADD_FAILURE() << "no option " << option << " on page " << processMenu.GetPage();
        return false;
    }

    GEM::GameServices services;
};

// The page texts, character for character.
TEST_F(QVMenuTest, PageTextsAreExact)
{
    const struct {
        std::int32_t id;
        const char* text;
    } pages[] = {
        {0,
         "&rollsndSND_rollover &clicksndSND_click\n\n&center&pict..\\Media\\Menus\\mainm.pix \n&option<a> "
         "&center&pict..\\Media\\Menus\\new1.pix &center&altpict..\\Media\\Menus\\new2.pix\n&option<b> "
         "&center&pict..\\Media\\Menus\\load1.pix &center&altpict..\\Media\\Menus\\load2.pix\n&option<c> "
         "&center&pict..\\Media\\Menus\\options1.pix &center&altpict..\\Media\\Menus\\options2.pix\n&option<d> "
         "&center&pict..\\Media\\Menus\\quit1.pix &center&altpict..\\Media\\Menus\\quit2.pix"},
        {1,
         "\n\n&center&pict..\\Media\\Menus\\optionsm.pix \n&option<a> &center&pict..\\Media\\Menus\\control1.pix "
         "&center&altpict..\\Media\\Menus\\control2.pix\n&option<b> &center&pict..\\Media\\Menus\\audio1.pix "
         "&center&altpict..\\Media\\Menus\\audio2.pix\n&option<c> &center&pict..\\Media\\Menus\\video1.pix "
         "&center&altpict..\\Media\\Menus\\video2.pix\n&option<d> &center&pict..\\Media\\Menus\\done1.pix "
         "&center&altpict..\\Media\\Menus\\done2.pix"},
        {2, nullptr},
        {3,
         "\n\n\n\n\n&center&pict..\\Media\\Menus\\quitm.pix \n&option<a> &center&pict..\\Media\\Menus\\yes1.pix "
         "&center&altpict..\\Media\\Menus\\yes2.pix\n&option<b> &center&pict..\\Media\\Menus\\no1.pix "
         "&center&altpict..\\Media\\Menus\\no2.pix\n"},
        {4,
         "\n\n\n\n&center&pict..\\Media\\Menus\\cntrlsm.pix \n&option<a> &center&pict..\\Media\\Menus\\keybrd1.pix "
         "&center&altpict..\\Media\\Menus\\keybrd2.pix\n&option<b> &center&pict..\\Media\\Menus\\mouse1.pix "
         "&center&altpict..\\Media\\Menus\\mouse2.pix\n&option<c> &center&pict..\\Media\\Menus\\done1.pix "
         "&center&altpict..\\Media\\Menus\\done2.pix"},
        {5,
         "\n\n&center&pict..\\Media\\Menus\\audiom.pix \n&option<a> &center&pict..\\Media\\Menus\\quality1.pix "
         "&center&altpict..\\Media\\Menus\\quality2.pix\n&option<b> &center&pict..\\Media\\Menus\\volume1.pix "
         "&center&altpict..\\Media\\Menus\\volume2.pix\n&option<c> &center&pict..\\Media\\Menus\\cdmusic1.pix "
         "&center&altpict..\\Media\\Menus\\cdmusic2.pix\n&option<d> &center&pict..\\Media\\Menus\\done1.pix "
         "&center&altpict..\\Media\\Menus\\done2.pix"},
        {6,
         "\n\n\n\n&center&pict..\\Media\\Menus\\videom.pix \n&option<a> &center&pict..\\Media\\Menus\\vidopts1.pix "
         "&center&altpict..\\Media\\Menus\\vidopts2.pix\n&option<b> &center&pict..\\Media\\Menus\\vidmode1.pix "
         "&center&altpict..\\Media\\Menus\\vidmode2.pix\n&option<c> &center&pict..\\Media\\Menus\\done1.pix "
         "&center&altpict..\\Media\\Menus\\done2.pix"},
    };
    for (const auto& page : pages) {
        if (page.text == nullptr)
            EXPECT_EQ(QVMenu::PageText(page.id), nullptr);
        else
            EXPECT_STREQ(QVMenu::PageText(page.id), page.text) << "page " << page.id;
    }
}

TEST_F(QVMenuTest, OpeningTwiceKeepsOnePanelAndOneTaskAndHidesTheStatusImages)
{
    // A menu as built (the game's own has had its pages chosen by the tests
    // run before this one in the process).
    QVMenu menu;
    EXPECT_EQ(menu.GetPage(), QVMenu::ClosedPage);
    menu.Open();
    Rorivire* panel = menu.GetPanel();
    ASSERT_NE(panel, nullptr);
    menu.Open();
    EXPECT_EQ(menu.GetPanel(), panel);
    EXPECT_EQ(Rorivire::OpenCount(), 1);
    EXPECT_EQ(Tasks(krTheActorPhase, &menu), 1);
    // The box over (0.25, 0.2) to (0.75, 0.8) of the 320 by 240 screen.
    const Image* box = Of(panel->GetWindow());
    EXPECT_EQ(box->x, 80);
    EXPECT_EQ(box->y, 48);
    EXPECT_EQ(box->right, 240);
    EXPECT_EQ(box->bottom, 192);
    EXPECT_EQ(Journal("PlayerStats::"), std::vector<std::string>{"PlayerStats::HideStatusImages"});

    menu.Close();
    EXPECT_FALSE(menu.IsOpen());
    EXPECT_EQ(Tasks(krTheActorPhase, &menu), 0);
    EXPECT_EQ(Rorivire::OpenCount(), 0);
    EXPECT_TRUE(images.empty());
    EXPECT_EQ(Journal("PlayerStats::"),
              (std::vector<std::string>{"PlayerStats::HideStatusImages", "PlayerStats::ShowStatusImages"}));
    menu.Close();  // closed: nothing
    EXPECT_EQ(Journal("PlayerStats::").size(), 2u);
    EXPECT_EQ(journal.back(), "clip to client") << "the last panel to close returns to crosshair mode";
}

TEST_F(QVMenuTest, PagesShowTheirPicturesAndKeepTheMainPagesSounds)
{
    processMenu.Open();
    processMenu.SelectPage(QVMenu::MainPage);
    pass();
    const std::vector<std::string> main = pictures();
    ASSERT_EQ(main.size(), 5u);
    EXPECT_EQ(main[0], "..\\Media\\Menus\\mainm.pix");
    EXPECT_EQ(main[1], "..\\Media\\Menus\\new1.pix");
    EXPECT_EQ(main[4], "..\\Media\\Menus\\quit1.pix");
    EXPECT_STREQ(processMenu.GetPanel()->GetRolloverSound(), "SND_rollover");
    EXPECT_STREQ(processMenu.GetPanel()->GetClickSound(), "SND_click");

    processMenu.SelectPage(QVMenu::QuitPage);
    pass();
    EXPECT_EQ(pictures(), (std::vector<std::string>{"..\\Media\\Menus\\quitm.pix", "..\\Media\\Menus\\yes1.pix",
                                                    "..\\Media\\Menus\\no1.pix"}));
    EXPECT_STREQ(processMenu.GetPanel()->GetClickSound(), "SND_click");

    processMenu.SelectPage(QVMenu::NoPage);
    pass();
    EXPECT_TRUE(pictures().empty());
    EXPECT_EQ(processMenu.GetPage(), QVMenu::NoPage);
    EXPECT_FALSE(processMenu.Choice('a'));

    processMenu.SelectPage(9);  // above 6: the main page's text
    pass();
    EXPECT_EQ(processMenu.GetPage(), 9);
    EXPECT_EQ(pictures().size(), 5u);
    EXPECT_FALSE(processMenu.Choice('a')) << "no page chooses nothing";
    EXPECT_TRUE(startedLevels.empty());
}

TEST_F(QVMenuTest, NavigationTables)
{
    const struct {
        const char* name;
        const char* letters;
        std::vector<std::int32_t> pages;  // after each letter
        bool finished;                    // after the last
    } cases[] = {
        {"main, options, controls, done, done", "cacd", {1, 4, 1, 0}, false},
        {"options to audio and video and back", "cbdcc", {1, 5, 1, 6, 1}, false},
        {"quit, no", "db", {3, 0}, false},
        {"quit, yes", "da", {3, 3}, true},
        {"quit, any other letter is yes", "dz", {3, 3}, true},
        {"on options any other letter is a", "cx", {1, 4}, false},
        {"controls: keyboard and mouse do nothing", "caab", {1, 4, 4, 4}, false},
        {"audio: quality, volume, CD music do nothing", "cbabc", {1, 5, 5, 5, 5}, false},
        {"video: options and mode do nothing", "ccab", {1, 6, 6, 6}, false},
        {"main: other letters do nothing", "xe", {0, 0}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        processMenu.Open();
        processMenu.SelectPage(QVMenu::MainPage);
        pass();
        title.quit = 0;
        bool finished = false;
        const std::size_t n = std::strlen(c.letters);
        ASSERT_EQ(n, c.pages.size());
        for (std::size_t i = 0; i < n; ++i) {
            const char id[] = {c.letters[i], '\0'};
            finished = NotifyMenuOfObjectPicked(id);
            EXPECT_EQ(processMenu.GetPage(), c.pages[i]) << "after " << c.letters[i];
            if (!finished) pass();
        }
        EXPECT_EQ(finished, c.finished);
        EXPECT_EQ(title.quit, c.finished ? 1 : 0);
        EXPECT_EQ(loads, 0);
        EXPECT_TRUE(startedLevels.empty());
        processMenu.Close();
    }
    // The "d" on the controls page chooses nothing (it has three options).
    processMenu.Open();
    processMenu.SelectPage(QVMenu::ControlsPage);
    EXPECT_FALSE(processMenu.Choice('d'));
    EXPECT_EQ(processMenu.GetPage(), QVMenu::ControlsPage);
}

// Clicked as the player does: the quit page's "yes" sets the quit flag and
// the menu closes itself in its update.
TEST_F(QVMenuTest, ClickingQuitAndYesQuitsAndCloses)
{
    processMenu.Open();
    processMenu.SelectPage(QVMenu::MainPage);
    pass();
    EXPECT_FALSE(click('d'));
    pass();
    EXPECT_EQ(processMenu.GetPage(), QVMenu::QuitPage);
    EXPECT_TRUE(click('a'));
    EXPECT_EQ(title.quit, 1);
    EXPECT_EQ(Tasks(krTheActorPhase, &processMenu), 0);
    EXPECT_EQ(Journal("PlayerStats::").back(), "PlayerStats::ShowStatusImages");
}

// The menu acts on presses made while it is up: a click still set from the
// screen before it (the last screen of a won game, whose key opened the
// menu) chose "Load Game" under the pointer as the menu came up.
TEST_F(QVMenuTest, APressMadeBeforeTheMenuOpensChoosesNothing)
{
    loadResult = true;
    for (int button = 0; button < 2; ++button) {
        SCOPED_TRACE(button == 0 ? "the left button" : "the right button");
        loads = 0;
        if (button == 0)
            krHostSetLeftButton(1);
        else
            krHostSetRightButton(1);
        processMenu.Open();
        processMenu.SelectPage(QVMenu::MainPage);
        EXPECT_EQ(krHostLeftButton(), 0);
        EXPECT_EQ(krHostRightButton(), 0);
        Rorivire* panel = processMenu.GetPanel();
        ASSERT_NE(panel, nullptr);
        for (const Rorivire::Item* item : items(*panel))
            if (item->GetOptionIdentifier() != nullptr && item->GetOptionIdentifier()[0] == 'b') pointAt(item);
        present();
        pass();
        pass();
        EXPECT_TRUE(processMenu.IsOpen());
        EXPECT_EQ(loads, 0);
        // A click made on it chooses.
        EXPECT_TRUE(click('b'));
        EXPECT_EQ(loads, 1);
        processMenu.Close();
    }
}

TEST_F(QVMenuTest, AFailedLoadKeepsTheMenuOnTheMainPage)
{
    for (bool installed : {true, false}) {
        SCOPED_TRACE(installed ? "the loader fails" : "no loader");
        QVMenu::SetServices(installed ? &kLoader : nullptr);
        loads = 0;
        processMenu.Open();
        processMenu.SelectPage(QVMenu::MainPage);
        pass();
        EXPECT_FALSE(click('b'));
        EXPECT_TRUE(processMenu.IsOpen());
        EXPECT_EQ(processMenu.GetPage(), QVMenu::MainPage);
        EXPECT_EQ(loads, installed ? 1 : 0);
        if (installed) {
            EXPECT_EQ(loadedFile, "SaveGame.txt");
        }
        processMenu.Close();
    }
    QVMenu::SetServices(&kLoader);
    loadResult = true;
    processMenu.Open();
    processMenu.SelectPage(QVMenu::MainPage);
    pass();
    EXPECT_TRUE(click('b'));
    EXPECT_EQ(loads, 1);
}

// "new game" loads level 2 as a new game: the script state starts again
// from StartUp.GEM and the second level's script.
TEST_F(QVMenuTest, NewGameStartsLevelTwo)
{
    ASSERT_TRUE(GameEngine.Load_Level_By_Number(1, GEM::LoadNew));
    ASSERT_EQ(startedLevels, std::vector<int>{1});
    GameEngine.SetVariable(GEM::Global, "Old", 5.0f);
    processMenu.Open();
    processMenu.SelectPage(QVMenu::MainPage);
    pass();
    EXPECT_TRUE(click('a'));
    EXPECT_EQ(startedLevels, (std::vector<int>{1, 2}));
    using Letters = GEM::Grammar::Letters;
    EXPECT_EQ(GameEngine.GetVariable(Letters("Old")), nullptr) << "a new game forgets the old state";
    EXPECT_NE(GameEngine.GetVariable(Letters("InHall")), nullptr);
    EXPECT_EQ(GameEngine.GetVariable(Letters("InCave")), nullptr);
    EXPECT_FALSE(processMenu.IsOpen());
}

// The player's start into each level the script engine starts, with the
// shell's menu behind the player's services: up in the menu level (1),
// closed in any other.
void StartPlayerIntoLevel(int level)
{
    startedLevels.push_back(level);
    if (theHero != nullptr) theHero->StartIntoLevel(level);
}
void OpenMenu(int page)
{
    processMenu.Open();
    processMenu.SelectPage(page);
}
void CloseMenu() { processMenu.Close(); }

// Whatever level a load ends in when a LOADING loads another, the menu is
// as that level's start leaves it: a new game whose level loads the menu
// level leaves the menu up there, at its main page, and a load of the menu
// level from a level whose LOADING loads a game level leaves it closed.
TEST_F(QVMenuTest, TheMenuIsUpInTheLevelALoadEndsInAndOnlyThere)
{
    FollowCamServices player;
    player.openMenu = &OpenMenu;
    player.closeMenu = &CloseMenu;
    FollowCam::SetServices(&player);
    services.startGameLevel = &StartPlayerIntoLevel;
    GEM::SetGameServices(&services);
    const struct Case {
        const char* name;
        const char* cave;  // the menu level's LOADING (its second in the second load)
        const char* hall;  // the game level's
        bool newGame;      // chosen in the menu; else a script's load of the menu level, from level 2
        std::vector<int> started;
        int level;
        bool menu;
    } cases[] = {
        {"a new game", "DEFINE InCave 1", "DEFINE InHall 1", true, {1, 2}, 2, false},
        {"a new game into the menu level", "DEFINE InCave 1", "LOADLEVEL cave", true, {1, 2, 1}, 1, true},
        {"the menu level", "DEFINE InCave 1", "DEFINE InHall 1", false, {1, 2, 1}, 1, true},
        {"the menu level into a game level",
         "BEGIN DEFINE Visits Visits+1 IF Visits = 2 LOADLEVEL hall END",
         "DEFINE InHall 1",
         false,
         {1, 2, 1, 2},
         2,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(dir / "cave.GEM") << "WHEN LOADING " << c.cave << "\n";
        std::ofstream(dir / "hall.GEM") << "WHEN LOADING " << c.hall << "\n";
        startedLevels.clear();
        ASSERT_TRUE(GameEngine.Load_Level_By_Number(1, GEM::LoadNew));
        ASSERT_TRUE(processMenu.IsOpen());
        pass();
        if (c.newGame) {
            click('a');
        } else {
            processMenu.Close();
            ASSERT_TRUE(GameEngine.Load_Level_By_Number(2, GEM::LoadContinue));
            ASSERT_FALSE(processMenu.IsOpen());
            ASSERT_TRUE(GameEngine.Load_Level_By_Number(1, GEM::LoadContinue));
        }
        pass();
        EXPECT_EQ(startedLevels, c.started);
        EXPECT_EQ(GameLevel::Current(), c.level);
        EXPECT_EQ(processMenu.IsOpen(), c.menu);
        if (c.menu) {
            EXPECT_EQ(processMenu.GetPage(), QVMenu::MainPage);
        }
        processMenu.Close();
    }
    FollowCam::SetServices(nullptr);
}

// The menu's pictures are named by Windows paths relative to the data
// folder; they load through the platform's path resolver and are drawn.
TEST_F(QVMenuTest, PicturesNamedByWindowsPathsAreLoadedAndDrawn)
{
    RorivireTestServices links = WithRealImages(FakeLinks());
    Rorivire::SetTestServices(&links);
    vx_pixelmap* back = krHostBackBuffer();
    ASSERT_EQ(back->type, VX_PMT_RGB_565);
    std::filesystem::create_directories(base / "Media" / "Menus");
    vx_pixelmap* pm = VxPixelmapAllocate(VX_PMT_RGB_565, 30, 12, nullptr, 0);
    ASSERT_NE(pm, nullptr);
    VxPixelmapFill(pm, 0xF800);
    ASSERT_EQ(VxPixelmapSave((base / "Media" / "Menus" / "mainm.pix").string().c_str(), pm), 1u);
    VxPixelmapFree(pm);
    QVImageManagerOpen(nullptr);

    processMenu.Open();
    processMenu.SelectPage(QVMenu::MainPage);
    pass();
    VxPixelmapFill(back, 0);
    processImageManager.DrawAll();
    int red = 0;
    for (int y = 0; y < back->height; ++y)
        for (int x = 0; x < back->width; ++x)
            if (VxPixelmapPixelQuery(back, x - back->origin_x, y - back->origin_y) == 0xF800) ++red;
    EXPECT_EQ(red, 30 * 12);
    processMenu.Close();
    QVImageManagerClose();
}

}  // namespace
