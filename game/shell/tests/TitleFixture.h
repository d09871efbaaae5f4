// What the GlobalProps and scene manager tests share: a title on a
// scheduler of the six standard phases, the headless platform with a
// stopped clock and no sound device, diagnostics gathered as failures, and
// four levels, each with a small map file, in a scratch folder made the
// current one. The call journal starts empty.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/VxDiag.h"
#include "framework/KrSched.h"
#include "framework/KrTitle.h"
#include "framework/display/tests/KrDisplayTestSupport.h"
#include "game/base/QVCallJournal.h"
#include "game/base/QVstartMap.h"
#include "game/shell/GlobalProps.h"
#include "game/shell/RenderTickTask.h"
#include "platform/DInput.h"
#include "platform/Debug.h"
#include "platform/FileSystem.h"
#include "platform/Input.h"
#include "platform/backend/HeadlessBackend.h"
#include "platform/backend/HeadlessMixer.h"

namespace shelltest {

class TitleFixture : public ::testing::Test {
public:
    using Lines = std::vector<std::string>;
    static constexpr int kLevels = 4;

protected:
    // The diagnostics' identifier and the text of every level's map file.
    TitleFixture(const char* identifier, const char* mapText) : identifier_(identifier), mapText_(mapText) {}

    void SetUp() override
    {
        namespace hl = platform::headless;
        hl::Reset();
        hl::SetClockStep(0);
        // A title booted by an earlier test leaves its forums' and media's
        // creators installed: these tests start without them, as a new
        // process does (no forum is made without an engine).
        krtest::Remove3dForums();
        platform::input::Reset();
        platform::dinput::SetAvailable(true);
        // No sound device: the level's sounds are the sound layer's own
        // business and load nothing here.
        hl::SetSoundDevicePresent(false);
        platform::ClearTraceLog();
        failures().clear();
        diag_.identifier = identifier_;
        diag_.warning = [](const char*) {};
        diag_.failure = [](const char* m) { failures().emplace_back(m); };
        previousDiag_ = VxDiagHandlerSet(&diag_);
        sched_.createStandardPhases();
        title_.scheduler = &sched_;
        theTitle = &title_;
        StartMap.Release();
        char pattern[] = "/tmp/qeltitleXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        previousDir_ = platform::GetCurrentDirectory();
        ASSERT_TRUE(platform::SetCurrentDirectory(root_));
        QVsUpSceneMgr* table = StartMap.GetStartupSceneMgr();
        for (int level = 1; level <= kLevels; ++level) {
            const std::string name = "level" + std::to_string(level) + ".map";
            std::snprintf(table->mapFiles[level - 1], QVsUpSceneMgr::NameSize, "%s", name.c_str());
            std::FILE* file = std::fopen((root_ + "/" + name).c_str(), "w");
            ASSERT_NE(file, nullptr);
            std::fputs(mapText_, file);
            std::fclose(file);
        }
        table->numMapFiles = kLevels;
        GlobalProps::updateSceneCount = 0;
        processRenderTick.Reset();
        QVCallJournal::Clear();
    }
    void TearDown() override
    {
        processRenderTick.Reset();
        theTitle = nullptr;
        StartMap.Release();
        platform::SetCurrentDirectory(previousDir_);
        std::filesystem::remove_all(root_);
        VxDiagHandlerSet(previousDiag_);
        EXPECT_TRUE(failures().empty()) << failures().front();
        platform::headless::SetSoundDevicePresent(true);
        platform::headless::Reset();
    }
    static Lines& failures()
    {
        static Lines lines;
        return lines;
    }
    // The journal since the last call, cleared.
    static Lines Take()
    {
        Lines lines = QVCallJournal::Lines();
        QVCallJournal::Clear();
        return lines;
    }

    KrSched sched_{6, 16};
    KrTitleEnv title_{};

private:
    const char* identifier_;
    const char* mapText_;
    std::string root_;
    std::string previousDir_;
    vx_diaghandler diag_{};
    vx_diaghandler* previousDiag_ = nullptr;
};

}  // namespace shelltest
