// A level played in the real game, saved, loaded and saved again. The
// game runs from its entry on the headless platform over a copy of the
// build's demo root (its demo-root folder beside bin/), made once in the
// scratch folder; the input replaces files of the demo's level 2 (its map
// file, its script and its media) and says how long and how to play it:
//   byte 0   the passes of level 2 played before the save;
//   byte 1   the keys held through them, one bit each: forward, run,
//            jump, look up, look down, turn left, turn right, and the
//            mouse's left button (a click on what is ahead);
//   the rest the level's files, in the order of LevelFiles below,
//            separated by the line "====" (a file's text ends at the line
//            end before it); the files the input does not reach keep the
//            demo's own.
// The map file, the input's or the demo's, gets a power-up of every kind
// after its own records: two proximity power-ups showing the level's
// object models (the key's and the gem's, which the level's master
// objects load too), an animation, an up-draft, a gravity, a text, a
// render and a generic one, round the start.
// The menu that opens over level 1 is closed and level 2 started as a new
// game; after the passes the game is saved to "SaveGame.txt", loaded from
// it and saved again. The load must succeed and the two saves be equal
// (the scheduled entries come back in reverse order, so with two or more
// of them the save after a second round must equal the first); then the
// loaded level plays a few passes more and the game is closed. After
// every pass nothing placed may be non-finite (FuzzPlaces.h). A game that
// does not reach level 2 (a map file the level load gives up on) ends with
// nothing checked.
#include <dlfcn.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "framework/KrTitle.h"
#include "fuzz/FuzzPlaces.h"
#include "fuzz/FuzzSupport.h"
#include "game/base/GameLevel.h"
#include "game/gem/Gem.h"
#include "game/screens/QVMenu.h"
#include "game/shell/Main.h"
#include "game/shell/SaveGame.h"
#include "game/shell/SceneManager.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/Window.h"
#include "platform/backend/HeadlessBackend.h"
#include "platform/backend/HeadlessMixer.h"

namespace fs = std::filesystem;

namespace {

// Level 2's files, relative to the game root, in the input's order.
const char* const LevelFiles[] = {
    "data/demo2.map", "data/demo2.GEM", "media/door_slide.3da", "media/lift_rise.3da", "data/sparkle.pef",
};
constexpr std::size_t LevelFileCount = sizeof LevelFiles / sizeof LevelFiles[0];

const char Separator[] = "\n====\n";

// The power-ups added to every map file, one of each kind.
const char PowerUps[] =
    "\nPOWERUP\nType: proximityPowerUp\nPosition: -6, 2, 2\nminRad: 0\nmaxRad: 4\n"
    "String1: ..\\media\\Objects\\key.mod\n\n"
    "POWERUP\nType: proximityPowerUp\nPosition: 6, 2, -2\nminRad: 0\nmaxRad: 4\n"
    "String1: ..\\media\\Objects\\gem.mod\n\n"
    "POWERUP\nType: animationPowerUp\nPosition: 0, 2, 0\nminRad: 0\nmaxRad: 3\nString1: PING,door,slide\n\n"
    "POWERUP\nType: upDraftPowerUp\nPosition: -3, 0, -3\nminRad: 0\nmaxRad: 2\nString1: 4\n\n"
    "POWERUP\nType: gravityPowerUp\nPosition: 3, 2, 3\nminRad: 0\nmaxRad: 2\nString1: 0.5\n\n"
    "POWERUP\nType: textPowerUp\nPosition: 0, 2, 3\nminRad: 1\nmaxRad: 5\nString1: A power-up.\n\n"
    "POWERUP\nType: renderPowerUp\nPosition: 0, 2, -3\nminRad: 0\nmaxRad: 6\nString1: key\nString2: gem\n\n"
    "POWERUP\nType: genericPowerUp\nPosition: 1, 2, 1\nminRad: 0\nmaxRad: 1\n\n";

// Passes the loaded game plays before the game is closed.
constexpr int PassesAfterLoad = 4;

// The keys of byte 1's bits 0 to 6 (bit 7 is the left mouse button).
const int HeldKeys[] = {'W', win32::VK_SHIFT, win32::VK_SPACE, 33, 34, win32::VK_LEFT, win32::VK_RIGHT};

fs::path root;
std::vector<std::string> demoFiles;

// The scheduled entries, for their count.
struct Schedule : GEM {
    using GEM::ScheduleList;
};

std::size_t ScheduledCount() { return (GameEngine.*(&Schedule::ScheduleList)).GetSize(); }

std::string ReadFile(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) fuzz::Broken("a file of the game root cannot be read");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void PutFile(const fs::path& file, const std::string& bytes)
{
    fuzz::WriteFile(file.string(), reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

// One play: what the eye on every pass does and saw.
struct Play {
    int passes = 0;
    std::uint8_t keys = 0;
    bool levelStarted = false;
    int played = 0;
    int afterLoad = -1;  // passes played since the load; -1 before it
    bool done = false;
} play;

std::int64_t Now() { return static_cast<std::int64_t>(win32::timeGetTime()); }

void HoldKeys(bool down)
{
    for (std::size_t bit = 0; bit < sizeof HeldKeys / sizeof HeldKeys[0]; ++bit)
        if (play.keys & (1u << bit)) platform::headless::QueueKey(HeldKeys[bit], down, Now());
    if (play.keys & 0x80) platform::headless::QueueMouseButton(0, down, Now());
}

// Saves to the file and gives its text.
std::string Save(const std::string& file)
{
    if (!SaveGameToFile(file.c_str())) fuzz::Broken("a game cannot be saved");
    return ReadFile(file);
}

void SaveLoadAndSaveAgain()
{
    const std::string file = (root / "data" / SaveGameFileName).string();
    const std::string first = Save(file);
    const bool reversible = ScheduledCount() < 2;
    if (!LoadGameFromFile(file.c_str())) fuzz::Broken("a game saved does not load");
    const std::string second = Save(file);
    if (reversible) {
        if (second != first) fuzz::Broken("a game loaded is saved otherwise");
        return;
    }
    if (!LoadGameFromFile(file.c_str())) fuzz::Broken("a game saved and loaded does not load again");
    if (Save(file) != first) fuzz::Broken("a game loaded twice is saved otherwise");
}

void WatchThePlay()
{
    Play& p = play;
    // Only the newest frames are kept; none is looked at.
    platform::headless::ClearFrames();
    if (p.done) return;
    fuzz::CheckPlacesFinite();
    const int level = SceneManager::current != nullptr ? GameLevel::Current() : -1;
    if (!p.levelStarted) {
        if (level != 1 || !processMenu.IsOpen()) return;
        processMenu.Close();
        p.levelStarted = true;
        if (!GameEngine.Load_Level_By_Number(2, GEM::LoadNew)) p.done = true;
        return;
    }
    if (level != 2) {
        // The level gave up (or the game quits): nothing to check.
        p.done = true;
        if (theTitle != nullptr) theTitle->quit = 1;
        return;
    }
    if (p.afterLoad >= 0) {
        if (++p.afterLoad < PassesAfterLoad) return;
        p.done = true;
        if (theTitle != nullptr) theTitle->quit = 1;
        return;
    }
    if (p.played == 0) HoldKeys(true);
    if (p.played++ < p.passes) return;
    HoldKeys(false);
    SaveLoadAndSaveAgain();
    p.afterLoad = 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::PrivateSettings("level_play");
    const fs::path scratch = fuzz::ScratchFolder("level_play");
    // The harness sits in the build's bin/, beside the driver modules; the
    // demo root the build writes is beside bin/. Its start-up map finds the
    // drivers at "../../bin" from data/: the copy goes one folder down in
    // the scratch folder, beside a link to bin/.
    std::error_code error;
    const fs::path bin = fs::read_symlink("/proc/self/exe", error).parent_path();
    const fs::path demo = bin.parent_path() / "demo-root";
    if (error || !fs::exists(demo / "data" / "startup.map")) fuzz::Broken("no demo root beside the harness's bin/");
    root = scratch / "root";
    fs::create_directories(root);
    fs::copy(demo, root, fs::copy_options::recursive, error);
    if (error) fuzz::Broken("the demo root cannot be copied");
    fs::create_directory_symlink(bin, scratch / "bin", error);
    if (error) fuzz::Broken("the link to bin/ cannot be made");
    // The driver modules the game loads (the device its start-up map
    // names, and those the device loads) carry the fuzzer's counters:
    // unloaded at the end of a play, they would be written to after. Each
    // is held loaded here for the whole run.
    for (const auto& entry : fs::directory_iterator(bin, error)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() != ".so" || name.rfind("lib", 0) == 0) continue;
        if (::dlopen((scratch / "bin" / name).c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE) == nullptr)
            fuzz::Broken("a driver module cannot be loaded");
    }
    // A quarter of the demo's window: the frames are drawn and presented
    // in software, and most of a play's time goes there.
    const fs::path startup = root / "data" / "startup.map";
    std::string map = ReadFile(startup);
    const std::size_t resolution = map.find("Resolution: 640, 480");
    if (resolution == std::string::npos) fuzz::Broken("the demo's start-up map has no 640x480 resolution");
    map.replace(resolution, std::strlen("Resolution: 640, 480"), "Resolution: 320, 240");
    PutFile(startup, map);
    for (const char* file : LevelFiles)
        demoFiles.push_back(ReadFile(root / file));
    const fs::path windows = scratch / "windows";
    fs::create_directories(windows);
    ::setenv("XDG_RUNTIME_DIR", windows.c_str(), 1);
    ::setenv("QEL_PLATFORM", "headless", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input in(data, size);
    play = Play{};
    play.passes = in.Byte();
    play.keys = in.Byte();

    // The level's files: the input's, then the demo's own.
    const std::string rest = in.Rest();
    std::size_t at = rest.empty() ? std::string::npos : 0;
    for (std::size_t i = 0; i < LevelFileCount; ++i) {
        std::string bytes = demoFiles[i];
        if (at <= rest.size()) {
            const std::size_t end = rest.find(Separator, at);
            bytes = rest.substr(at, end == std::string::npos ? std::string::npos : end - at);
            at = end == std::string::npos ? rest.size() + 1 : end + sizeof Separator - 1;
        }
        if (i == 0) bytes += PowerUps;
        PutFile(root / LevelFiles[i], bytes);
    }
    std::error_code ignored;
    fs::remove(root / "data" / SaveGameFileName, ignored);

    // The game moves into its data folder; whoever runs the harness finds
    // its own folder again afterwards.
    const std::string previous = platform::GetCurrentDirectory();
    platform::SetCurrentDirectory(root.string());
    platform::headless::Reset();
    platform::headless::SetSoundDevicePresent(false);
    RegisterMainResources();
    KrTitleTestServices hook;
    hook.beforePass = WatchThePlay;
    krTitleSetTestServices(&hook);
    // A bound on the play: the passes take well under a minute of the
    // virtual clock.
    platform::headless::QueueCloseRequest(Now() + 120000);
    WinMain(platform::ProgramInstance(), nullptr, nullptr, win32::SW_SHOW);
    krTitleSetTestServices(nullptr);
    platform::headless::Reset();
    platform::SetCurrentDirectory(previous);
    return 0;
}
