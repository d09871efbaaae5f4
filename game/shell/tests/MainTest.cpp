#include "game/base/GameLevel.h"
#include "game/shell/Main.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "engine/VxEngine.h"
#include "engine/datafile/VxPixelmapDatafile.h"
#include "engine/pixelmap/VxPixelmap.h"
#include "framework/KrForum.h"
#include "framework/KrMemory.h"
#include "framework/KrTitle.h"
#include "framework/display/KrDisplayHost.h"
#include "framework/display/KrStage.h"
#include "framework/tests/KrTestSupport.h"
#include "game/base/QVCallJournal.h"
#include "game/base/QVScreenSpec.h"
#include "game/creatures/FollowCam.h"
#include "game/gem/Gem.h"
#include "game/gem/GemGrammar.h"
#include "game/gem/GemVariables.h"
#include "game/media/CDMusic.h"
#include "game/screens/MenuCommands.h"
#include "game/screens/QVMenu.h"
#include "game/shell/RenderTickTask.h"
#include "game/shell/SceneManager.h"
#include "game/ui/DeviceMenu.h"
#include "game/ui/QVImageManager.h"
#include "platform/Clock.h"
#include "platform/Debug.h"
#include "platform/FileSystem.h"
#include "platform/Input.h"
#include "platform/Resources.h"
#include "platform/Window.h"
#include "platform/backend/HeadlessBackend.h"
#include "platform/backend/HeadlessMixer.h"

static_assert(sizeof(KrEventEntry::handler) == sizeof(void*));
static_assert(sizeof(KrEventEntry::object) == sizeof(void*));
static_assert(sizeof(KrEventEntry::message) == 4 && sizeof(KrEventEntry::flags) == 4);
static_assert(sizeof(MainMessageCount) == 4);

namespace {

using namespace win32;

// The entry's status lines, as the debugger output has them.
std::vector<std::string> StatusLines()
{
    std::vector<std::string> lines;
    for (const std::string& text : platform::TraceLog())
        if (text == "Reading Startup.Map") lines.push_back(text);
    return lines;
}

KrEventHandlerFunc handlerOf(UINT message)
{
    for (const KrEventEntry& e : MainMessageTable)
        if (e.message == message) return e.handler;
    return nullptr;
}

int call(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    KrEventRecord record{hwnd, message, wParam, lParam};
    return handlerOf(message)(message, &record, nullptr);
}

// A plain window the handlers can act on, destroyed by the default
// procedure when it is closed.
class MainHandlers : public ::testing::Test {
protected:
    HWND window = nullptr;

    void SetUp() override
    {
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "MainTest";
        RegisterClassA(&wc);
        window = CreateWindowExA(0, "MainTest", "t", WS_POPUP, 0, 0, 64, 48, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override
    {
        if (IsWindow(window)) DestroyWindow(window);
        ReleaseCapture();
        krHostReleaseButton(0);
        krHostReleaseButton(1);
        krHostButtonsSeen();
        krHostSetLeftButton(0);
        krHostSetRightButton(0);
        UnregisterClassA("MainTest", nullptr);
    }
};

TEST(MainMessageTable, HoldsTheNineteenMessagesInOrder)
{
    const UINT want[] = {1, 2, 6, 28, 273, 274, 785, 783, 513, 516, 514, 517, 512, 949, 950, 951, 952, 928, 953};
    ASSERT_EQ(MainMessageCount, 19);
    for (int i = 0; i < 19; ++i) {
        EXPECT_EQ(MainMessageTable[i].message, want[i]) << i;
        EXPECT_NE(MainMessageTable[i].handler, nullptr) << i;
        EXPECT_EQ(MainMessageTable[i].object, nullptr) << i;
        EXPECT_EQ(MainMessageTable[i].flags, 2u) << i;
    }
}

TEST_F(MainHandlers, MousePositionsAreSignedSoCapturedMovesOutsideTheWindowStayNegative)
{
    const struct {
        int x, y;
    } cases[] = {{0, 0}, {12, 34}, {-5, -7}, {-32768, 32767}, {640, -1}};
    for (const auto& c : cases) {
        call(window, WM_MOUSEMOVE, 0, MAKELPARAM(static_cast<WORD>(c.x), static_cast<WORD>(c.y)));
        int x = 99, y = 99;
        krHostGetMousePos(x, y);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
}

TEST_F(MainHandlers, TheMouseStaysCapturedUntilBothButtonsAreUp)
{
    call(window, WM_LBUTTONDOWN, 0, 0);
    call(window, WM_RBUTTONDOWN, 0, 0);
    EXPECT_EQ(GetCapture(), window);
    EXPECT_EQ(krHostLeftButton(), 1);
    EXPECT_EQ(krHostRightButton(), 1);
    krHostButtonsSeen();  // a pass saw both presses
    call(window, WM_LBUTTONUP, 0, 0);
    EXPECT_EQ(krHostLeftButton(), 0);
    EXPECT_EQ(GetCapture(), window);
    call(window, WM_RBUTTONUP, 0, 0);
    EXPECT_EQ(krHostRightButton(), 0);
    EXPECT_EQ(GetCapture(), nullptr);
}

// A quick click: press and release both before the next pass. The pass
// still sees the button down, and it is up once that pass is done; the
// capture ends with the release all the same.
TEST_F(MainHandlers, AClickReleasedBeforeThePassIsSeenByThatPass)
{
    const std::pair<UINT, UINT> clicks[] = {{WM_LBUTTONDOWN, WM_LBUTTONUP}, {WM_RBUTTONDOWN, WM_RBUTTONUP}};
    for (const auto& [down, up] : clicks) {
        call(window, down, 0, 0);
        call(window, up, 0, 0);
        EXPECT_EQ(GetCapture(), nullptr) << down;
        EXPECT_EQ(krHostLeftButton() + krHostRightButton(), 1) << down;
        krHostButtonsSeen();
        EXPECT_EQ(krHostLeftButton() + krHostRightButton(), 0) << down;
    }
    // Both pressed, both released before a pass: the capture ends with
    // the second release although both flags still wait for the pass.
    call(window, WM_LBUTTONDOWN, 0, 0);
    call(window, WM_RBUTTONDOWN, 0, 0);
    call(window, WM_RBUTTONUP, 0, 0);
    EXPECT_EQ(GetCapture(), window);
    call(window, WM_LBUTTONUP, 0, 0);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(krHostLeftButton(), 1);
    EXPECT_EQ(krHostRightButton(), 1);
    krHostButtonsSeen();
    EXPECT_EQ(krHostLeftButton(), 0);
    EXPECT_EQ(krHostRightButton(), 0);
}

TEST_F(MainHandlers, OnlyTheListedSystemCommandsReachTheDefaultProcedure)
{
    // SC_CLOSE is the one whose default processing shows: the window goes.
    for (WPARAM command : {SC_SIZE, SC_KEYMENU, SC_SCREENSAVE, SC_KEYMENU | 0x0F}) {
        EXPECT_EQ(call(window, WM_SYSCOMMAND, command, 0), 0);
        EXPECT_TRUE(IsWindow(window)) << command;
    }
    call(window, WM_SYSCOMMAND, SC_CLOSE | 0x3, 0);
    EXPECT_FALSE(IsWindow(window));
}

TEST_F(MainHandlers, OnlyASuccessfulCdNotificationResumesTheMusic)
{
    CDMusicPause(window);
    ASSERT_EQ(CDMusicPaused(), 1);
    for (WPARAM code : {WPARAM(2), WPARAM(4), WPARAM(8)}) {
        call(window, MM_MCINOTIFY, code, 0);
        EXPECT_EQ(CDMusicPaused(), 1) << code;
    }
    call(window, MM_MCINOTIFY, WPARAM(1), 0);
    EXPECT_EQ(CDMusicPaused(), 0);
    // A menu command (its id in the low word) goes to the menu's handler.
    ResetMenuTexturing();
    call(window, WM_COMMAND, WPARAM(MenuTextureMapping | (1 << 16)), 0);
    EXPECT_EQ(MenuTexturingIsOn(), 0);
    ResetMenuTexturing();
}

TEST_F(MainHandlers, DestroySetsTheQuitFlag)
{
    KrTitleEnv title{};
    theTitle = &title;
    call(window, WM_DESTROY, 0, 0);
    EXPECT_EQ(title.quit, 1);
    theTitle = nullptr;
    call(window, WM_DESTROY, 0, 0);  // no title: nothing to set
}

// The entry, run in a folder of its own with a private table of windows,
// so that no other program's window is taken for a running copy.
class MainEntry : public ::testing::Test {
protected:
    std::filesystem::path folder;
    std::string previousDirectory;

    void SetUp() override
    {
        folder = std::filesystem::temp_directory_path() / ("qel-main-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder / "data");
        std::filesystem::create_directories(folder / "windows");
        ::setenv("XDG_RUNTIME_DIR", (folder / "windows").c_str(), 1);
        std::ofstream(folder / "data" / "startup.map")
            << "FollowCamStartup\nFieldOfView 1.1\n\nDisplayMode\nResolution 64, 48\nBitDepth 16\nPath "
            << QEL_SOURCE_DIR "/framework/tests/data\nDevice headless\nScreenMode WINDOWED\n\nCDMUSIC 0\n";
        std::ofstream(folder / "data" / "StartUp.GEM");
        previousDirectory = platform::GetCurrentDirectory();
        platform::SetCurrentDirectory(folder.string());
        platform::headless::Reset();
        RegisterMainResources();
        platform::ClearTraceLog();
    }
    void TearDown() override
    {
        krTitleSetServices(nullptr);
        krTitleSetTestServices(nullptr);
        krHostSetDisplayRecord(nullptr);
        platform::SetCurrentDirectory(previousDirectory);
        UnregisterClassA("Velmorro", platform::ProgramInstance());
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {}
        platform::headless::Reset();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

TEST_F(MainEntry, RunsTheTitleInTheDataFolderAndEndsWithZeroWhenTheWindowCloses)
{
    platform::headless::QueueCloseRequest(static_cast<std::int64_t>(timeGetTime()) + 50);
    EXPECT_EQ(WinMain(platform::ProgramInstance(), nullptr, nullptr, SW_SHOW), 0);
    EXPECT_EQ(StatusLines(), (std::vector<std::string>{"Reading Startup.Map"}));
    EXPECT_EQ(theTitle, nullptr);
    EXPECT_EQ(theStage, nullptr);
    // The overlay images close with the window, and the screen spec no
    // longer points at the back buffer that went with it.
    EXPECT_FALSE(processImageManager.IsInitialised());
    EXPECT_EQ(processScreenSpec.GetPixelMap(), nullptr);
    EXPECT_EQ(std::filesystem::path(platform::GetCurrentDirectory()).filename(), "data");
    EXPECT_EQ(FindWindowA("Velmorro", nullptr), nullptr);
    // The host started the display the start-up map describes.
    const KrDisplayRecord* record = krHostDisplayRecord();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->width, 64);
    EXPECT_STREQ(record->device, "headless");
}

TEST_F(MainEntry, ASecondCopyRaisesTheFirstAndLeavesAtOnce)
{
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "Velmorro";
    ASSERT_TRUE(RegisterClassA(&wc));
    HWND first = CreateWindowExA(0, "Velmorro", "first", WS_POPUP, 0, 0, 64, 48, nullptr, nullptr, nullptr, nullptr);
    ShowWindow(first, SW_MINIMIZE);
    ASSERT_TRUE(IsIconic(first));
    EXPECT_EQ(WinMain(platform::ProgramInstance(), nullptr, nullptr, SW_SHOW), 0);
    EXPECT_FALSE(IsIconic(first));
    EXPECT_TRUE(StatusLines().empty());
    EXPECT_EQ(theTitle, nullptr);
    EXPECT_NE(std::filesystem::path(platform::GetCurrentDirectory()).filename(), "data");
    DestroyWindow(first);
}

TEST_F(MainEntry, NoMemoryForTheTitleIsAnAssertion)
{
    krtest::TraceCapture trace;
    kr::setAllocFailAfter(0);
    const int code = WinMain(platform::ProgramInstance(), nullptr, nullptr, SW_SHOW);
    kr::setAllocFailAfter(-1);
    EXPECT_EQ(code, KrExitNoDisplay);
    EXPECT_EQ(krtest::stopCount(), 1);
    EXPECT_NE(trace.all().find("Assert Failure: c:\\qel\\src\\main: "), std::string::npos);
    EXPECT_NE(trace.all().find(": theTitle failed!\n"), std::string::npos);
    EXPECT_EQ(theTitle, nullptr);
}

// A two-level game tree, booted headless: level 1 as a new game, level 2
// by the script's LOADLEVEL and back, then a pause that a key ends. A task
// of the game-logic phase, which runs only while the game logic does, is
// the test's eye inside the running game; the title's hook before each
// pass schedules it once the scheduler is there.
struct BootWatch {
    std::vector<int> levels;     // the current level, each time it changes
    std::vector<float> inLevel;  // the script's InLevel, at each change
    int logicPasses = 0;
    int pausedAtPass = -1;
    std::uint32_t framesAtPause = 0;
    std::uint32_t framesAtResume = 0;
    int logicPassesWhilePaused = 0;
    bool resumed = false;
    // The display released and taken back while playing.
    bool backBufferReleased = false;
    bool backBufferRetaken = false;
    bool stillPlaying = false;
};
BootWatch g_boot;

float ScriptNumber(const char* name)
{
    const GEM::Variable* v = GameEngine.GetVariable(GEM::Grammar::Letters(name));
    return v ? v->Float : -1.0f;
}

void WatchTheBoot(void*)
{
    BootWatch& w = g_boot;
    ++w.logicPasses;
    const int level = SceneManager::current ? GameLevel::Current() : -1;
    if (w.levels.empty() || w.levels.back() != level) {
        w.levels.push_back(level);
        w.inLevel.push_back(ScriptNumber("InLevel"));
    }
    // Back in level 1 after level 2: pause, and press a key a little later.
    if (w.pausedAtPass < 0 && w.levels == std::vector<int>{1, 2, 1}) {
        w.pausedAtPass = w.logicPasses;
        w.framesAtPause = processRenderTick.FrameCount();
        SceneManager::suspendGame();
        SceneManager::clickToResume([] {
            g_boot.resumed = true;
            g_boot.framesAtResume = processRenderTick.FrameCount();
        });
        const auto now = static_cast<std::int64_t>(timeGetTime());
        platform::headless::QueueKey('K', true, now + 400);
        platform::headless::QueueKey('K', false, now + 500);
    } else if (w.pausedAtPass >= 0 && !w.resumed) {
        ++w.logicPassesWhilePaused;
    } else if (w.resumed && w.logicPasses == w.pausedAtPass + 2) {
        SceneManager::dominateTheSubversiveParadigm();
        w.backBufferReleased = krHostBackBuffer() == nullptr && processGamePaused == 1;
        SceneManager::restoreTheEvilHegemony();
        w.backBufferRetaken = krHostBackBuffer() != nullptr && processGamePaused == 0;
    } else if (w.resumed && w.logicPasses > w.pausedAtPass + 4) {
        w.stillPlaying = true;
        theTitle->quit = 1;
    }
}

void ScheduleTheBootWatch()
{
    if (theTitle == nullptr || theTitle->scheduler == nullptr || krTheActorPhase == nullptr) return;
    for (KrSchedItem* item = krTheActorPhase->next; item != nullptr; item = item->next)
        if (item->tag == &g_boot) return;
    theTitle->scheduler->insertFunc(krTheActorPhase, &WatchTheBoot, nullptr, &g_boot, 1, 1, nullptr);
}

// The pictures of the player's heads-up displays, which the player loads
// when it is made: Media/ beside data/, plain grey.
void WritePlayerPictures(const std::filesystem::path& folder)
{
    std::filesystem::create_directories(folder / "Media");
    ASSERT_EQ(VxFwBegin(), VX_OK);
    const struct {
        const char* name;
        int width, height;
    } pictures[] = {{"ministat.pix", 90, 21}, {"purse.pix", 58, 32}};
    for (const auto& p : pictures) {
        vx_pixelmap* pm = VxPixelmapAllocate(VX_PMT_RGB_565, p.width, p.height, nullptr, 0);
        ASSERT_NE(pm, nullptr);
        VxPixelmapFill(pm, 0x8410);
        EXPECT_EQ(VxPixelmapSave((folder / "Media" / p.name).string().c_str(), pm), 1u);
        VxPixelmapFree(pm);
    }
    VxFwEnd();
}

// The message boxes the boot showed but the media loader's warning about
// the trees' levels, whose FIXELEM sections name no scene.
std::string OtherWarnings()
{
    std::string texts;
    for (const platform::headless::LoggedMessageBox& box : platform::headless::MessageBoxes())
        if (box.text != "Warning: No media files found for scene.\n") texts += box.text + "\n";
    return texts;
}

// True when `want` appears in `lines` in this order (other lines between).
// The trees here have no menu pictures: level 1 opens no menu. The game's
// wiring keeps an opener installed before the entry.
void OpenNoMenu(int) {}

FollowCamServices OpenNoMenuOnBoot()
{
    const FollowCamServices saved = FollowCam::Services();
    FollowCamServices quiet = saved;
    quiet.openMenu = &OpenNoMenu;
    FollowCam::SetServices(&quiet);
    return saved;
}

bool InOrder(const std::vector<std::string>& lines, const std::vector<std::string>& want)
{
    auto at = lines.begin();
    for (const std::string& line : want) {
        at = std::find(at, lines.end(), line);
        if (at == lines.end()) return false;
        ++at;
    }
    return true;
}

TEST_F(MainEntry, BootsATwoLevelTreeIntoLevelOneGoesToLevelTwoAndBackAndPauses)
{
    const auto data = folder / "data";
    std::ofstream(data / "startup.map") << "ColorStartup\nBilinear 0\n\nFollowCamStartup\nFieldOfView "
                                           "1.1\n\nSceneManager\nlevel1.map\nlevel2.map\n\nDisplayMode\n"
                                           "Resolution 64, 48\nBitDepth 16\nPath "
                                        << QEL_SOURCE_DIR
        "/framework/tests/data\nDevice headless\nScreenMode WINDOWED\n\nCDMUSIC 0\n";
    for (const char* map : {"level1.map", "level2.map"})
        std::ofstream(data / map) << "FIXELEM\nRenderStyle: 1\n";
    std::ofstream(data / "StartUp.GEM") << "WHEN LOADING SCHEDULE \"go\" 2\n";
    std::ofstream(data / "level1.GEM") << "WHEN LOADING DEFINE InLevel 1\n"
                                          "WHEN SCHEDULED \"go\" LOADLEVEL level2\n";
    std::ofstream(data / "level2.GEM") << "WHEN LOADING BEGIN DEFINE InLevel 2 SCHEDULE \"back\" 1 END\n"
                                          "WHEN SCHEDULED \"back\" LOADLEVEL level1\n";
    WritePlayerPictures(folder);
    // No sound device: the game's sounds are the sound layer's business.
    platform::headless::SetSoundDevicePresent(false);
    g_boot = BootWatch{};
    KrTitleTestServices watch;
    watch.beforePass = ScheduleTheBootWatch;
    krTitleSetTestServices(&watch);
    QVCallJournal::Clear();
    // A bound in case the game never quits by itself.
    platform::headless::QueueCloseRequest(static_cast<std::int64_t>(timeGetTime()) + 120000);

    const FollowCamServices saved = OpenNoMenuOnBoot();

    EXPECT_EQ(WinMain(platform::ProgramInstance(), nullptr, nullptr, SW_SHOW), 0);
    FollowCam::SetServices(&saved);
    GEM::SetGameServices(nullptr);
    platform::headless::SetSoundDevicePresent(true);

    // Level 1, level 2 by script, level 1 again; the script saw each.
    EXPECT_EQ(g_boot.levels, (std::vector<int>{1, 2, 1}));
    EXPECT_EQ(g_boot.inLevel, (std::vector<float>{1.0f, 2.0f, 1.0f}));
    // The pause held the game logic while frames went on; the key ended it.
    EXPECT_GE(g_boot.pausedAtPass, 0);
    EXPECT_TRUE(g_boot.resumed);
    EXPECT_EQ(g_boot.logicPassesWhilePaused, 0);
    EXPECT_GT(g_boot.framesAtResume, g_boot.framesAtPause + 2);
    EXPECT_GT(g_boot.logicPasses, g_boot.pausedAtPass);
    EXPECT_TRUE(g_boot.backBufferReleased);
    EXPECT_TRUE(g_boot.backBufferRetaken);
    EXPECT_TRUE(g_boot.stillPlaying);
    EXPECT_EQ(SceneManager::current, nullptr);

    // The level-load road: a new game, the world of level 1 with its scene,
    // then the script's trips to level 2 and back.
    const std::vector<std::string> lines = QVCallJournal::Lines();
    EXPECT_TRUE(
        InOrder(lines, {"FollowCam::FollowCam", "GEM::Loading", "QVGameObjs::ClearGameObjects", "QVBackpack::Reset",
                        "GEM::Loading", "SceneManager::startGameLevel 1", "CameraProp::GetPosition 1",
                        "FollowCam::setStartPos 0 0 0", "QvLevelMap::QvLevelMap 1", "kr3dPurgeLevelMedia",
                        "LoadLevelColourTables", "LoadLevelFixelem", "QvLevelMap::~QvLevelMap", "KrScene::load 8",
                        "FollowCam::StartIntoLevel", "UpdateMaterialFlagChecks", "UpdateKeyboardPoller"}));
    EXPECT_TRUE(InOrder(
        lines, {"SceneManager::startGameLevel 1", "SceneManager::startGameLevel 2", "QvLevelMap::QvLevelMap 2",
                "KrScene::load 9", "SceneManager::startGameLevel 1", "QvLevelMap::QvLevelMap 1", "KrScene::load 8"}));
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "QVGameObjs::ClearGameObjects"), 1);
    // The colour tables read the COLOR section of the level being started
    // (and of level 1 at start-up): at start-up from a map file of their
    // own, in a level load from the one map file the load opens for its
    // colours and its world.
    auto isMap = [](const std::string& line) { return line.rfind("QvLevelMap::QvLevelMap ", 0) == 0; };
    std::vector<std::string> colourMaps;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i] != "LoadLevelColourTables") continue;
        if (isMap(lines[i + 1])) {
            colourMaps.push_back(lines[i + 1]);
            continue;
        }
        const auto before =
            std::find_if(lines.rbegin() + static_cast<std::ptrdiff_t>(lines.size() - i), lines.rend(), isMap);
        colourMaps.push_back(before != lines.rend() ? *before : "");
    }
    EXPECT_EQ(colourMaps, (std::vector<std::string>{"QvLevelMap::QvLevelMap 1", "QvLevelMap::QvLevelMap 1",
                                                    "QvLevelMap::QvLevelMap 2", "QvLevelMap::QvLevelMap 1"}));
    // A level load opens its map file once, from its start to its scene.
    std::vector<int> opensPerLoad;
    for (auto start = lines.begin();
         (start = std::find_if(start, lines.end(),
                               [](const std::string& line) {
                                   return line.rfind("SceneManager::startGameLevel ", 0) == 0;
                               })) != lines.end();
         ++start) {
        const auto scene = std::find_if(start, lines.end(),
                                        [](const std::string& line) { return line.rfind("KrScene::load ", 0) == 0; });
        opensPerLoad.push_back(static_cast<int>(std::count_if(start, scene, isMap)));
    }
    EXPECT_EQ(opensPerLoad, (std::vector<int>{1, 1, 1}));
    // The shutdown ran through GlobalProps.
    EXPECT_TRUE(InOrder(lines, {"KrScene::load 8", "krHostFreeBuffers", "krHostStartDevice", "QVstartMap::Release"}));
    EXPECT_EQ(OtherWarnings(), "");
    QVCallJournal::Clear();
}

// A one-level game tree: the start-up map with all its sections, level 1's
// map file and script.
void WriteOneLevelTree(const std::filesystem::path& data)
{
    std::ofstream(data / "startup.map") << "ColorStartup\nBilinear 0\n\nFollowCamStartup\nFieldOfView "
                                           "1.1\n\nSceneManager\nlevel1.map\n\nDisplayMode\n"
                                           "Resolution 64, 48\nBitDepth 16\nPath "
                                        << QEL_SOURCE_DIR
        "/framework/tests/data\nDevice headless\nScreenMode "
        "WINDOWED\n\nCDMUSIC 0\n";
    std::ofstream(data / "level1.map") << "FIXELEM\nRenderStyle: 1\n";
    std::ofstream(data / "level1.GEM") << "WHEN LOADING DEFINE InLevel 1\n";
}

// Ends the game once level 1 has run a few passes (the title's test hook,
// at the start of every pass).
int g_passesInLevelOne = 0;
void QuitInLevelOne()
{
    if (SceneManager::current != nullptr && GameLevel::Current() == 1 && ++g_passesInLevelOne == 3) theTitle->quit = 1;
}

// Tests, harnesses and tools boot the game more than once in one process:
// each boot plays its level and finds nothing of the boot before it - no
// window class in the way, no title record, no forum or forum root left in
// the display host.
TEST_F(MainEntry, BootsTwiceInOneProcessAndEachBootLeavesNothingBehind)
{
    WriteOneLevelTree(folder / "data");
    WritePlayerPictures(folder);
    platform::headless::SetSoundDevicePresent(false);
    const FollowCamServices saved = OpenNoMenuOnBoot();
    KrTitleTestServices watch;
    watch.beforePass = QuitInLevelOne;
    krTitleSetTestServices(&watch);
    for (int boot = 1; boot <= 2; ++boot) {
        SCOPED_TRACE("boot " + std::to_string(boot));
        platform::SetCurrentDirectory(folder.string());
        QVCallJournal::Clear();
        g_passesInLevelOne = 0;
        // A bound in case the game never quits by itself.
        platform::headless::QueueCloseRequest(static_cast<std::int64_t>(timeGetTime()) + 60000);
        EXPECT_EQ(WinMain(platform::ProgramInstance(), nullptr, nullptr, SW_SHOW), 0);
        EXPECT_EQ(OtherWarnings(), "");
        EXPECT_EQ(g_passesInLevelOne, 3);
        EXPECT_TRUE(InOrder(QVCallJournal::Lines(), {"status Initializing Game Engine ",
                                                     "SceneManager::startGameLevel 1", "FollowCam::~FollowCam"}));
        EXPECT_EQ(theTitle, nullptr);
        EXPECT_EQ(theStage, nullptr);
        WNDCLASSA wc{};
        EXPECT_FALSE(GetClassInfoA(platform::ProgramInstance(), "Velmorro", &wc));
        EXPECT_EQ(krRTForumTable[krRT3dForumId].instance, nullptr);
        EXPECT_EQ(krHostRoot(), nullptr);
    }
    krTitleSetTestServices(nullptr);
    FollowCam::SetServices(&saved);
    platform::headless::SetSoundDevicePresent(true);
    QVCallJournal::Clear();
}

// A class of the game's name that another part of the process registered
// fails the boot with the title's message; what the title had made by then
// is freed, and the class stays its owner's.
TEST_F(MainEntry, AWindowClassRegisteredByAnotherFailsTheBootAndFreesTheTitle)
{
    WriteOneLevelTree(folder / "data");
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "Velmorro";
    ASSERT_TRUE(RegisterClassA(&wc));
    EXPECT_EQ(WinMain(platform::ProgramInstance(), nullptr, nullptr, SW_SHOW), KrExitNoDisplay);
    std::string texts;
    for (const platform::headless::LoggedMessageBox& box : platform::headless::MessageBoxes())
        texts += box.text + "\n";
    EXPECT_EQ(texts, "Could not register window class\n");
    EXPECT_EQ(theTitle, nullptr);
    WNDCLASSA kept{};
    ASSERT_TRUE(GetClassInfoA(platform::ProgramInstance(), "Velmorro", &kept));
    EXPECT_EQ(kept.lpfnWndProc, DefWindowProcA);
}

// Every start-up failure ends the program with its message and a status
// other than 0, and leaves no title, stage or window class behind.
struct StartupFailure {
    const char* name;
    void (*damage)(const std::filesystem::path& data);
    int status;
    const char* boxes;  // each box's text, one a line
};

void RewriteStartupMap(const std::filesystem::path& data, const std::string& from, const std::string& to)
{
    std::ifstream in(data / "startup.map");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
    std::ofstream(data / "startup.map", std::ios::trunc) << text;
}

const StartupFailure kStartupFailures[] = {
    {"NoStartupMap", [](const std::filesystem::path& data) { std::filesystem::remove(data / "startup.map"); },
     KrExitNoStartupMap, "Error opening startup.map file\n"},
    {"StartupMapIsAFolder",
     [](const std::filesystem::path& data) {
         std::filesystem::remove(data / "startup.map");
         std::filesystem::create_directory(data / "startup.map");
     },
     KrExitNoStartupMap, "Error opening startup.map file\n"},
    {"NoSuchDisplayDevice",
     [](const std::filesystem::path& data) { RewriteStartupMap(data, "Device headless", "Device nosuchdevice"); },
     KrExitNoDisplay, "Failure: Could not start device 'nosuchdevice' windowed, 16 bpp\n"},
    {"AWindowNoDisplayCanHold",
     [](const std::filesystem::path& data) { RewriteStartupMap(data, "Resolution 64, 48", "Resolution 64, 99999"); },
     KrExitNoDisplay, "Failure: Cannot open a window of 64 x 99999 pixels: width and height must be 1 to 16384.\n"},
    {"AWindowLargerThanTheScreen",
     [](const std::filesystem::path& data) { RewriteStartupMap(data, "Resolution 64, 48", "Resolution 2000, 1500"); },
     KrExitNoDisplay,
     "Failure: Cannot open a window of 2000 x 1500 pixels on a screen of 1024 x 768: choose a smaller Resolution.\n"},
    {"FirstLevelsMapFileMissing",
     [](const std::filesystem::path& data) { std::filesystem::remove(data / "level1.map"); }, KrExitFailure,
     "Failure: Error opening Map file level1.map.\n"},
};

class MainEntryFailure : public MainEntry, public ::testing::WithParamInterface<StartupFailure> {};

TEST_P(MainEntryFailure, EndsWithItsMessageAndItsStatus)
{
    WriteOneLevelTree(folder / "data");
    WritePlayerPictures(folder);
    GetParam().damage(folder / "data");
    platform::headless::SetSoundDevicePresent(false);
    const FollowCamServices saved = OpenNoMenuOnBoot();
    EXPECT_EQ(WinMain(platform::ProgramInstance(), nullptr, nullptr, SW_SHOW), GetParam().status);
    FollowCam::SetServices(&saved);
    platform::headless::SetSoundDevicePresent(true);
    EXPECT_EQ(OtherWarnings(), GetParam().boxes);
    EXPECT_EQ(theTitle, nullptr);
    EXPECT_EQ(theStage, nullptr);
    WNDCLASSA wc{};
    EXPECT_FALSE(GetClassInfoA(platform::ProgramInstance(), "Velmorro", &wc));
}

INSTANTIATE_TEST_SUITE_P(StartUp, MainEntryFailure, ::testing::ValuesIn(kStartupFailures),
                         [](const ::testing::TestParamInfo<StartupFailure>& info) { return info.param.name; });

// The game's menu opened, then the process leaves from inside a pass (as an
// engine failure makes it leave): the statics' destructors must not reach
// what was destroyed before them. The sanitizers see such a reach.
void OpenTheMenuAndLeave()
{
    ::processMenu.Open();
    std::exit(::processMenu.IsOpen() ? 0 : 3);
}

TEST_F(MainEntry, LeavingTheProcessWithTheMenuOpenTouchesNothingFreed)
{
    WriteOneLevelTree(folder / "data");
    EXPECT_EXIT(
        {
            platform::headless::SetSoundDevicePresent(false);
            OpenNoMenuOnBoot();
            KrTitleTestServices leave;
            leave.beforePass = OpenTheMenuAndLeave;
            krTitleSetTestServices(&leave);
            platform::headless::QueueCloseRequest(static_cast<std::int64_t>(timeGetTime()) + 5000);
            WinMain(platform::ProgramInstance(), nullptr, nullptr, SW_SHOW);
            std::exit(2);  // the game ended without a pass
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
