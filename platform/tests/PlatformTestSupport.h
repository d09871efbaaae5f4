// Fixtures that the tests of more than one platform component use: a
// fresh file tree, a private registry and Windows folder, an empty
// resource table, and PCM sound formats.
#pragma once

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/FileSystem.h"
#include "platform/Registry.h"
#include "platform/Resources.h"
#include "platform/backend/HeadlessBackend.h"
#include "platform/mm/DSound.h"

// The format of plain PCM sound of that many channels, bits a sample and
// samples a second.
inline win32::WAVEFORMATEX Pcm(win32::WORD channels, win32::WORD bits, win32::DWORD rate)
{
    win32::WAVEFORMATEX f;
    f.wFormatTag = win32::WAVE_FORMAT_PCM;
    f.nChannels = channels;
    f.wBitsPerSample = bits;
    f.nSamplesPerSec = rate;
    f.nBlockAlign = static_cast<win32::WORD>(channels * bits / 8);
    f.nAvgBytesPerSec = rate * f.nBlockAlign;
    return f;
}

inline void WriteRaw(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// A small tree with mixed-case names, made fresh for each test.
class FileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/qelfsXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        ::mkdir((root_ + "/Data").c_str(), 0755);
        ::mkdir((root_ + "/Data/Levels").c_str(), 0755);
        WriteRaw(root_ + "/Data/Levels/Level01.MAP", "map");
        WriteRaw(root_ + "/Data/StartUp.GEM", "gem");
        platform::ClearDriveMappings();
    }
    void TearDown() override
    {
        platform::ClearDriveMappings();
        std::string cmd = "rm -rf '" + root_ + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    std::string root_;
};

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/qelsetXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        setenv("QEL_REGISTRY_FILE", (dir_ + "/registry.txt").c_str(), 1);
        setenv("QEL_WINDOWS_DIR", dir_.c_str(), 1);
        platform::ReloadRegistry();
    }
    void TearDown() override
    {
        unsetenv("QEL_REGISTRY_FILE");
        unsetenv("QEL_WINDOWS_DIR");
        platform::ReloadRegistry();
        std::string cmd = "rm -rf '" + dir_ + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    std::string dir_;
};

class ResourceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::ClearResources();
        platform::headless::Reset();
    }
    void TearDown() override { platform::ClearResources(); }
};
