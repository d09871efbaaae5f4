/*
 * Exercises the file layer and the C runtime shims on a fresh temporary tree. The tree holds
 * mixed-case names that each test can reach through drive mappings, the working directory, stdio
 * or low-level descriptors. The tests show text-mode streams and descriptors turning LF into CR LF
 * on write and folding it back on read, while binary mode leaves bytes alone. The last test pins
 * crt::rand to a fixed sequence and range.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/CRuntime.h"
#include "platform/FileSystem.h"

namespace {

// The file's bytes exactly as stored, read in binary so no line ends are changed; a file that
// cannot be opened gives an empty string.
std::string ReadRaw(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteRaw(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A small tree with mixed-case names, made fresh for each test.
class FileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp fills the six X's in place, so the pattern must be a writable array.
        char pattern[] = "/tmp/qelfsXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        ::mkdir((root_ + "/Data").c_str(), 0755);
        ::mkdir((root_ + "/Data/Levels").c_str(), 0755);
        WriteRaw(root_ + "/Data/Levels/Level01.MAP", "map");
        WriteRaw(root_ + "/Data/StartUp.GEM", "gem");
        // Drive mappings are global, so they are cleared on both setup and teardown to keep one
        // test's mapping from reaching the next.
        platform::ClearDriveMappings();
    }
    void TearDown() override {
        platform::ClearDriveMappings();
        // The root is quoted for the shell; the tree is removed even if the test failed.
        std::string cmd = "rm -rf '" + root_ + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    std::string root_;
};

TEST_F(FileTest, ResolvesWindowsPaths) {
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
    for (const Case& c : cases) EXPECT_EQ(platform::ResolvePath(c.in), root_ + c.out) << c.in;
}

TEST_F(FileTest, RelativePathsStartInTheWorkingDirectory) {
    std::string before = platform::GetCurrentDirectory();
    // The working directory is set with a backslash and the wrong case; relative names then
    // resolve against it and stay relative.
    ASSERT_TRUE(platform::SetCurrentDirectory(root_ + "\\DATA"));
    EXPECT_EQ(platform::ResolvePath("levels\\LEVEL01.map"), "Levels/Level01.MAP");
    EXPECT_TRUE(crt::exists("Levels\\level01.map"));
    EXPECT_FALSE(crt::exists("Levels\\level02.map"));
    EXPECT_FALSE(platform::SetCurrentDirectory("no such folder"));
    ASSERT_TRUE(platform::SetCurrentDirectory(before));
}

TEST_F(FileTest, TextModeTurnsLineEndsAroundAndBinaryModeDoesNot) {
    // Six little-endian words, one holding the byte 0x0A, as a settings
    // file is written in text mode.
    const unsigned char words[8] = {0x0A, 0, 0, 0, 1, 0x0D, 0x0A, 0};
    std::string path = root_ + "/settings.dat";
    // Plain "w" opens in text mode, so each 0x0A written becomes CR LF on disk. The 8 bytes become
    // 10: the first byte gives CR LF, and the 0x0D 0x0A pair gives CR CR LF.
    std::FILE* out = crt::fopen(path.c_str(), "w");
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(std::fwrite(words, 1, sizeof words, out), sizeof words);
    std::fclose(out);
    EXPECT_EQ(ReadRaw(path), std::string("\r\n\0\0\0\x01\r\r\n\0", 10));

    unsigned char back[8] = {};
    std::FILE* in = crt::fopen(path.c_str(), "r");
    ASSERT_NE(in, nullptr);
    // Text-mode reading folds the two CR LF pairs back, giving exactly 8 bytes, and the stream is
    // then at its end.
    EXPECT_EQ(std::fread(back, 1, sizeof back, in), sizeof back);
    EXPECT_EQ(std::fgetc(in), EOF);
    std::fclose(in);
    // CR CR LF reads as CR LF: only the pair next to the LF folds.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(back), 8), std::string(reinterpret_cast<const char*>(words), 8));

    // "rb" skips translation, so the first raw byte is the CR written in text mode.
    std::FILE* raw = crt::fopen(path.c_str(), "rb");
    ASSERT_NE(raw, nullptr);
    char first[2];
    ASSERT_EQ(std::fread(first, 1, 2, raw), 2u);
    EXPECT_EQ(first[0], '\r');
    std::fclose(raw);
}

TEST_F(FileTest, TextModeReadsLinesStopsAtCtrlZAndRewinds) {
    std::string path = root_ + "/script.gem";
    // The line ends in this file are CR LF, then a lone CR inside the second line, then Ctrl-Z
    // followed by more bytes.
    WriteRaw(path, "ONE\r\nTWO\rX\r\n\x1A" "after");
    std::FILE* f = crt::fopen(path.c_str(), "rt");
    ASSERT_NE(f, nullptr);
    char line[32];
    ASSERT_NE(std::fgets(line, sizeof line, f), nullptr);
    EXPECT_STREQ(line, "ONE\n");
    ASSERT_NE(std::fgets(line, sizeof line, f), nullptr);
    EXPECT_STREQ(line, "TWO\rX\n");  // a lone CR stays
    // The read stops at Ctrl-Z, so "after" is never returned.
    EXPECT_EQ(std::fgets(line, sizeof line, f), nullptr);
    // rewind resets the end state, so reading starts again from the first line.
    std::rewind(f);
    ASSERT_NE(std::fgets(line, sizeof line, f), nullptr);
    EXPECT_STREQ(line, "ONE\n");
    std::fclose(f);
    // A mode without a valid letter is refused, as is opening a missing file for reading.
    EXPECT_EQ(crt::fopen(path.c_str(), "q"), nullptr);
    EXPECT_EQ(crt::fopen((root_ + "/none.txt").c_str(), "r"), nullptr);
}

TEST_F(FileTest, LowLevelTextDescriptorsTranslateToo) {
    std::string path = root_ + "/qel.dat";
    // crt::OText puts the descriptor in text mode, so read and write translate line ends like a
    // text stream.
    int fd = crt::open(path.c_str(), O_CREAT | O_TRUNC | O_RDWR | crt::OText, 0644);
    ASSERT_GE(fd, 0);
    // write answers the 3 bytes the caller gave even though 4 reach the disk.
    EXPECT_EQ(crt::write(fd, "a\nb", 3), 3);
    crt::close(fd);
    EXPECT_EQ(ReadRaw(path), "a\r\nb");
    fd = crt::open(path.c_str(), O_RDONLY | crt::OText);
    char buf[8] = {};
    // The 4 stored bytes read back as 3, with CR LF folded to LF.
    EXPECT_EQ(crt::read(fd, buf, sizeof buf), 3);
    EXPECT_STREQ(buf, "a\nb");
    crt::close(fd);
}

TEST_F(FileTest, MappedFilesMapWholeFiles) {
    platform::MappedFile map;
    // The name is resolved case-insensitively, so the on-disk StartUp.GEM is found; the whole
    // 3-byte file is mapped.
    ASSERT_TRUE(map.Open(root_ + "\\data\\STARTUP.gem"));
    ASSERT_EQ(map.size(), 3u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(map.data()), 3), "gem");
    platform::MappedFile moved(std::move(map));
    EXPECT_FALSE(map.isOpen());
    EXPECT_TRUE(moved.isOpen());
    WriteRaw(root_ + "/empty", "");
    platform::MappedFile empty;
    EXPECT_TRUE(empty.Open(root_ + "/empty"));
    EXPECT_EQ(empty.size(), 0u);
    // After a successful Open, a failed Open on a missing file or a directory answers false.
    EXPECT_FALSE(empty.Open(root_ + "/missing"));
    EXPECT_FALSE(empty.Open(root_ + "/Data"));
}

TEST(CRuntime, RandFollowsTheWindowsGenerator) {
    // Seeding with 1 must give this exact sequence, so callers that rely on repeatable random
    // numbers get the same values.
    crt::srand(1);
    const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};
    for (int value : expected) EXPECT_EQ(crt::rand(), value);
    crt::srand(12345);
    int first = crt::rand();
    crt::srand(12345);
    EXPECT_EQ(crt::rand(), first);
    // Every value stays within 0..crt::RandMax.
    for (int i = 0; i < 1000; ++i) {
        int r = crt::rand();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, crt::RandMax);
    }
}

}  // namespace
