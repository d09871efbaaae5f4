/*
 * Checks the Windows-style path layer on the FileTest tree from PlatformTestSupport.h: mapping a
 * drive letter to the temporary root, resolving names case-insensitively to the case on disk,
 * resolving relative names against the working directory, and mapping whole files into memory.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/CRuntime.h"
#include "platform/FileSystem.h"
#include "platform/tests/PlatformTestSupport.h"

namespace {

TEST_F(FileTest, ResolvesWindowsPaths)
{
    // Only after this mapping does a path starting with C: reach root_.
    platform::SetDriveMapping('c', root_);
    struct Case {
        std::string in;
        std::string out;  // relative to root_
    } cases[] = {
        {root_ + "/data/levels/level01.map", "/Data/Levels/Level01.MAP"},
        {root_ + "\\DATA\\LEVELS\\LEVEL01.map", "/Data/Levels/Level01.MAP"},
        {"C:\\data\\startup.gem", "/Data/StartUp.GEM"},
        {"c:/Data/./Levels/../StartUp.gem", "/Data/Levels/../StartUp.GEM"},
        {"C:\\data\\missing\\New.txt", "/Data/missing/New.txt"},  // kept as written for creating
        {"C:\\Data\\newfile.TXT", "/Data/newfile.TXT"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::ResolvePath(c.in), root_ + c.out) << c.in;
}

TEST_F(FileTest, RelativePathsStartInTheWorkingDirectory)
{
    std::string before = platform::GetCurrentDirectory();
    ASSERT_TRUE(platform::SetCurrentDirectory(root_ + "\\DATA"));
    // The working directory is set with a backslash and the wrong case, and a relative name
    // resolves to a relative result in the on-disk case.
    EXPECT_EQ(platform::ResolvePath("levels\\LEVEL01.map"), "Levels/Level01.MAP");
    EXPECT_TRUE(crt::exists("Levels\\level01.map"));
    EXPECT_FALSE(crt::exists("Levels\\level02.map"));
    // A directory that does not exist is refused.
    EXPECT_FALSE(platform::SetCurrentDirectory("no such folder"));
    ASSERT_TRUE(platform::SetCurrentDirectory(before));
}

TEST_F(FileTest, MappedFilesMapWholeFiles)
{
    platform::MappedFile map;
    ASSERT_TRUE(map.Open(root_ + "\\data\\STARTUP.gem"));
    ASSERT_EQ(map.size(), 3u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(map.data()), 3), "gem");
    // After the move, the source reports closed and the new object owns the mapping.
    platform::MappedFile moved(std::move(map));
    EXPECT_FALSE(map.isOpen());
    EXPECT_TRUE(moved.isOpen());
    WriteRaw(root_ + "/empty", "");
    platform::MappedFile empty;
    // An empty file still opens, with size 0.
    EXPECT_TRUE(empty.Open(root_ + "/empty"));
    EXPECT_EQ(empty.size(), 0u);
    // Open fails for a missing file and for a directory.
    EXPECT_FALSE(empty.Open(root_ + "/missing"));
    EXPECT_FALSE(empty.Open(root_ + "/Data"));
}

}  // namespace
