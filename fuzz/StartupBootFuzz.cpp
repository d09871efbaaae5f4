// The start-up map as the real boot reads it: the input is written as
// "data/startup.map" of a small game root (one level's map file and
// script beside it) and the game's entry runs on the headless back-end,
// as qel does, for a few passes. Each "@DATA@" in the input becomes the
// folder of the test display's palette, so that a seed can name a display
// that starts. The boot must end cleanly whatever the map holds: with
// status 0 after no failure (the game played, or the table held no level
// and the title alone ran), or stopped with a message and a status of 1 to
// 3; and it leaves no title, stage or window class behind.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "framework/KrTitle.h"
#include "framework/display/KrStage.h"
#include "fuzz/FuzzSupport.h"
#include "game/shell/Main.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/Resources.h"
#include "platform/Window.h"
#include "platform/backend/HeadlessBackend.h"
#include "platform/backend/HeadlessMixer.h"

namespace {

int g_passes = 0;

// A few passes of the game are enough to see it play.
void CountPasses()
{
    if (++g_passes >= 3 && theTitle != nullptr) theTitle->quit = 1;
}

std::string Prepare()
{
    fuzz::PrivateSettings("startup_boot");
    fuzz::QuietDiagnostics();
    fuzz::FailedChecksAreBroken();
    const std::string root = fuzz::ScratchPath("root");
    const std::string data = root + "/data";
    std::filesystem::create_directories(data);
    const std::string level = "FIXELEM\nRenderStyle: 1\n";
    fuzz::WriteFile(data + "/level1.map", reinterpret_cast<const std::uint8_t*>(level.data()), level.size());
    const std::string script = "WHEN LOADING DEFINE InLevel 1\n";
    fuzz::WriteFile(data + "/level1.GEM", reinterpret_cast<const std::uint8_t*>(script.data()), script.size());
    static const std::uint8_t nothing = 0;
    fuzz::WriteFile(data + "/StartUp.GEM", &nothing, 0);
    return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string root = Prepare();
    std::string text(reinterpret_cast<const char*>(data), size);
    for (std::size_t at; (at = text.find("@DATA@")) != std::string::npos;)
        text.replace(at, 6, QEL_SOURCE_DIR "/framework/tests/data");
    fuzz::WriteFile(root + "/data/startup.map", reinterpret_cast<const std::uint8_t*>(text.data()), text.size());

    if (!platform::SetCurrentDirectory(root)) fuzz::Broken("cannot enter the game root");
    platform::headless::Reset();
    platform::headless::SetSoundDevicePresent(false);
    RegisterMainResources();
    g_passes = 0;
    KrTitleTestServices watch;
    watch.beforePass = CountPasses;
    krTitleSetTestServices(&watch);
    platform::headless::QueueCloseRequest(static_cast<std::int64_t>(win32::timeGetTime()) + 5000);
    const int status = WinMain(platform::ProgramInstance(), nullptr, nullptr, win32::SW_SHOW);
    krTitleSetTestServices(nullptr);

    if (status < KrExitClosed || status > KrExitFailure) fuzz::Broken("an exit status outside 0 to 3");
    if (status != KrExitClosed && platform::headless::MessageBoxes().empty())
        fuzz::Broken("the boot stopped without a message");
    // A failure said is never an end reported as success.
    if (status == KrExitClosed)
        for (const platform::headless::LoggedMessageBox& box : platform::headless::MessageBoxes())
            if (box.text.rfind("Failure: ", 0) == 0) fuzz::Broken("a failure ended the boot with status 0");
    if (theTitle != nullptr || theStage != nullptr) fuzz::Broken("the boot left its title or stage behind");
    win32::WNDCLASSA wc{};
    if (win32::GetClassInfoA(platform::ProgramInstance(), "Velmorro", &wc))
        fuzz::Broken("the boot left its window class behind");
    platform::headless::Reset();
    return 0;
}
