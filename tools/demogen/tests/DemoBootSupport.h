// What the in-process boots of the game on a game root of the build share,
// for either root the generator writes: the demo's (build/demo-root) or
// the test level kit's (build/kit-root), each test program playing on a
// copy of its own (build/test-roots/<root>-<pid>, made at its first boot and
// removed at its exit), so that tests run side by side never read each
// other's saves or settings written into the root. The game root as working folder
// (the entry moves into its data/), a table of windows of its own (so that
// a game running beside the test, another test's, is not taken for a
// running copy), the headless platform reset and its clock at 0, no sound device (unless the
// test offers the simulated one), the entry's
// resources, and the test's eye on every pass (the title's test hook). The
// destructor puts it all back; message boxes and frames stay readable
// until then.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "framework/KrTitle.h"
#include "framework/display/KrDisplayHost.h"
#include "game/base/SaveNumber.h"
#include "game/media/DirectSound.h"
#include "game/shell/Main.h"
#include "game/shell/RenderTickTask.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/Input.h"
#include "platform/Window.h"
#include "platform/backend/HeadlessBackend.h"
#include "platform/backend/HeadlessMixer.h"
#include "platform/mm/SoundMixer.h"

namespace demotest {

// The game roots the build writes, by their folders under the build tree.
enum class GameRoot { Demo, Kit };
inline const char* GameRootFolder(GameRoot root) { return root == GameRoot::Kit ? "kit-root" : "demo-root"; }

class DemoRootBoot {
public:
    explicit DemoRootBoot(const char* tag, GameRoot root = GameRoot::Demo) : DemoRootBoot(tag, PrivateCopy(root)) {}
    // A game root elsewhere (a damaged copy of one of the build's): its
    // start-up map finds the driver modules at ../../bin, so it stands two
    // folders below a link to the build's bin/.
    DemoRootBoot(const char* tag, const std::filesystem::path& root)
        : root_(root),
          windows_(std::filesystem::temp_directory_path() /
                   (std::string(tag) + "-windows-" + std::to_string(::getpid())))
    {
        if (!std::filesystem::exists(root_ / "data" / "startup.map")) return;
        std::filesystem::create_directories(windows_);
        ::setenv("XDG_RUNTIME_DIR", windows_.c_str(), 1);
        previous_ = platform::GetCurrentDirectory();
        if (!platform::SetCurrentDirectory(root_.string())) return;
        platform::headless::Reset();
        // No key or button down from a game that ended before its release
        // came: the queued input is forgotten, and with it the release.
        platform::input::Reset();
        // The clock too starts again: the game seeds its random numbers
        // from it, and a boot plays the same whatever booted before it.
        platform::headless::RestartClock();
        platform::headless::SetSoundDevicePresent(false);
        RegisterMainResources();
        DirectSound::ForgetReported();
        // Each game starts as a new qel does: its frames counted from its
        // start, the host's pointer at the corner with no button down and
        // in crosshair mode.
        processRenderTick.Reset();
        krHostSetMousePos(0, 0);
        krHostSetLeftButton(0);
        krHostSetRightButton(0);
        krHostSetCrosshairMode(1);
        ready_ = true;
    }
    ~DemoRootBoot()
    {
        krTitleSetTestServices(nullptr);
        if (soundOffered_) platform::SetSoundOutput(platform::SoundOutput::Auto);
        if (!previous_.empty()) platform::SetCurrentDirectory(previous_);
        platform::headless::SetSoundDevicePresent(true);
        platform::headless::Reset();
        std::error_code ignored;
        std::filesystem::remove_all(windows_, ignored);
    }
    DemoRootBoot(const DemoRootBoot&) = delete;
    DemoRootBoot& operator=(const DemoRootBoot&) = delete;

    // False when the build has no such root (or its folder could not be
    // entered): the test skips.
    bool Ready() const { return ready_; }
    const std::filesystem::path& Root() const { return root_; }

    // Runs the game's entry as qel does, with the window's close queued
    // boundMs of virtual time from now in case the play does not end the
    // game sooner; WinMain's result.
    int Run(std::int64_t boundMs)
    {
        platform::headless::QueueCloseRequest(static_cast<std::int64_t>(win32::timeGetTime()) + boundMs);
        return WinMain(platform::ProgramInstance(), nullptr, nullptr, win32::SW_SHOW);
    }

    // Offers the game the simulated mixer's device, whose journal
    // (HeadlessMixer.h) then notes every sound the game plays; without
    // this the game boots with no sound device.
    void OfferSoundDevice()
    {
        platform::headless::SetSoundDevicePresent(true);
        platform::SetSoundOutput(platform::SoundOutput::Simulated);
        soundOffered_ = true;
    }

    // Calls watch at the start of every scheduler pass of the game booted
    // after this, before the pass's game logic (KrTitleTestServices).
    void EachPass(void (*watch)())
    {
        KrTitleTestServices hook;
        hook.beforePass = watch;
        krTitleSetTestServices(&hook);
    }

private:
    // This process's copy of the root the build wrote, made once; empty
    // when the build has none or it could not be copied.
    static std::filesystem::path PrivateCopy(GameRoot root)
    {
        namespace fs = std::filesystem;
        static fs::path copies[2];
        fs::path& copy = copies[root == GameRoot::Kit ? 1 : 0];
        if (!copy.empty()) return copy;
        const fs::path built = fs::path(QEL_BINARY_DIR) / GameRootFolder(root);
        if (!fs::exists(built / "data" / "startup.map")) return built;
        const fs::path target = fs::path(QEL_BINARY_DIR) / "test-roots" /
                                (std::string(GameRootFolder(root)) + "-" + std::to_string(::getpid()));
        std::error_code failed;
        fs::remove_all(target, failed);
        fs::create_directories(target.parent_path(), failed);
        // The start-up map finds the driver modules at ../../bin from data/.
        const fs::path bin = target.parent_path() / "bin";
        if (!fs::exists(bin)) fs::create_directory_symlink(fs::path(QEL_BINARY_DIR) / "bin", bin, failed);
        failed.clear();
        fs::copy(built, target, fs::copy_options::recursive, failed);
        if (failed) return built;
        copy = target;
        static bool cleanup = (std::atexit(RemoveCopies), true);
        (void)cleanup;
        return copy;
    }
    static void RemoveCopies()
    {
        std::error_code ignored;
        const std::filesystem::path roots = std::filesystem::path(QEL_BINARY_DIR) / "test-roots";
        for (GameRoot root : {GameRoot::Demo, GameRoot::Kit})
            std::filesystem::remove_all(roots / (std::string(GameRootFolder(root)) + "-" + std::to_string(::getpid())),
                                        ignored);
    }

    std::filesystem::path root_;
    std::filesystem::path windows_;
    std::string previous_;
    bool ready_ = false;
    bool soundOffered_ = false;
};

// Runs the game on the boot's root with watch on every pass and no save
// file before or after (the play's own saves are removed again); notes in
// saved whether the play left one. WinMain's result.
inline int RunWithoutASave(DemoRootBoot& boot, void (*watch)(), std::int64_t boundMs, bool* saved = nullptr)
{
    const std::filesystem::path saveFile = boot.Root() / "data" / SaveGameFileName;
    std::error_code ignored;
    std::filesystem::remove(saveFile, ignored);
    boot.EachPass(watch);
    const int result = boot.Run(boundMs);
    if (saved != nullptr) *saved = std::filesystem::exists(saveFile);
    std::filesystem::remove(saveFile, ignored);
    return result;
}

// The texts of the message boxes the headless back-end logged since the
// boot's start, in order.
inline std::vector<std::string> BoxTexts()
{
    std::vector<std::string> texts;
    for (const platform::headless::LoggedMessageBox& box : platform::headless::MessageBoxes())
        texts.push_back(box.text);
    return texts;
}

// A copy of one of the build's roots under a scratch folder of its own,
// with the link to the build's modules its start-up map expects at
// ../../bin, for a test that changes or damages its files; removed with
// the object.
class RootCopy {
public:
    explicit RootCopy(const char* tag, GameRoot root = GameRoot::Demo)
        : top_(std::filesystem::temp_directory_path() / (std::string(tag) + "-" + std::to_string(::getpid()))),
          folder_(GameRootFolder(root))
    {
        namespace fs = std::filesystem;
        const fs::path built = fs::path(QEL_BINARY_DIR) / folder_;
        if (!fs::exists(built / "data" / "startup.map")) return;
        fs::remove_all(top_);
        fs::create_directories(top_ / "build");
        fs::create_directory_symlink(fs::path(QEL_BINARY_DIR) / "bin", top_ / "build" / "bin");
        fs::copy(built, Root(), fs::copy_options::recursive);
        ready_ = true;
    }
    ~RootCopy()
    {
        std::error_code ignored;
        std::filesystem::remove_all(top_, ignored);
    }
    RootCopy(const RootCopy&) = delete;
    RootCopy& operator=(const RootCopy&) = delete;

    bool Ready() const { return ready_; }
    std::filesystem::path Root() const { return top_ / "build" / folder_; }
    std::filesystem::path Data(const char* name) const { return Root() / "data" / name; }

    // Replaces the first line that reads `line` in the file.
    void ReplaceLine(const std::filesystem::path& file, const std::string& line, const std::string& with) const
    {
        std::string text = Read(file);
        const std::size_t at = text.find("\n" + line + "\n");
        ASSERT_NE(at, std::string::npos) << line;
        text.replace(at + 1, line.size(), with);
        std::ofstream(file, std::ios::trunc) << text;
    }
    // Adds the text at the end of the file.
    void Append(const std::filesystem::path& file, const std::string& text) const
    {
        std::ofstream(file, std::ios::app) << text;
    }
    static std::string Read(const std::filesystem::path& file)
    {
        std::ifstream in(file);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

private:
    std::filesystem::path top_;
    std::string folder_;
    bool ready_ = false;
};

}  // namespace demotest
