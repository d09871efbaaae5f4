// Script files for the reader and engine tests: a private folder that is the
// working directory while a test runs (include names are found there), and a
// recorder of the engine's warnings.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/VxDiag.h"
#include "platform/FileSystem.h"

class ScriptFiles : public ::testing::Test {
protected:
    // Every warning in full; a test may also act when one is given.
    static inline std::vector<std::string> warnings;
    static inline std::function<void(const std::string&)> onWarning;

    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "-" + info->name();
        for (char& c : name)
            if (c == '/') c = '_';
        dir = std::filesystem::temp_directory_path() / ("qel-gem-" + std::to_string(::getpid()) + "-" + name);
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        previousFolder = platform::GetCurrentDirectory();
        ASSERT_TRUE(platform::SetCurrentDirectory(dir.string()));
        warnings.clear();
        onWarning = nullptr;
        previousHandler = VxDiagHandlerSet(&recorder);
    }

    void TearDown() override
    {
        VxDiagHandlerSet(previousHandler);
        onWarning = nullptr;
        platform::SetCurrentDirectory(previousFolder);
        std::filesystem::remove_all(dir);
    }

public:
    void Write(const char* name, const std::string& text) const { std::ofstream(dir / name, std::ios::binary) << text; }
    void Remove(const char* name) const { std::filesystem::remove(dir / name); }

protected:
    std::filesystem::path dir;

private:
    static void Warning(const char* message)
    {
        warnings.emplace_back(message);
        if (onWarning) onWarning(message);
    }
    static void Failure(const char* message) { ADD_FAILURE() << "failure reported: " << message; }

    vx_diaghandler recorder{"Script file test", &ScriptFiles::Warning, &ScriptFiles::Failure};
    vx_diaghandler* previousHandler = nullptr;
    std::string previousFolder;
};
