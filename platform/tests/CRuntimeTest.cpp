#include <gtest/gtest.h>

#include <fcntl.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Backend.h"
#include "platform/CRuntime.h"
#include "platform/tests/PlatformTestSupport.h"

namespace {

std::string ReadRaw(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A text file built piece by piece together with what a text-mode reader
// must see in it: each character and the raw offset it is read from.
struct TextFile {
    std::string raw;
    std::string text;
    std::vector<long> at;
    long end = -1;  // where the text ends; the raw size unless a Ctrl-Z ends it first

    TextFile& Plain(const std::string& s)
    {
        for (char c : s) {
            at.push_back(long(raw.size()));
            text += c;
            raw += c;
        }
        return *this;
    }
    TextFile& LineEnd()
    {
        at.push_back(long(raw.size()));
        text += '\n';
        raw += "\r\n";
        return *this;
    }
    TextFile& CtrlZ(const std::string& after)
    {
        end = long(raw.size());
        raw += '\x1A' + after;
        return *this;
    }
    long End() const { return end >= 0 ? end : long(raw.size()); }
};

// `records` blocks of 16 bytes after a one-byte head, each ending in a CR
// at offset 16k + 15, so that a CR sits at the last byte of every block of
// every stdio buffer size; an LF follows each CR, or else a 'z'.
TextFile Blocks(int records, bool lineEnds)
{
    TextFile f;
    f.Plain("#");
    char digits[16];
    for (int i = 0; i < records; ++i) {
        std::snprintf(digits, sizeof digits, "%014d", i);
        f.Plain(digits);
        if (lineEnds)
            f.LineEnd();
        else
            f.Plain("\rz");
    }
    return f;
}

TEST_F(FileTest, TextModeTurnsLineEndsAroundAndBinaryModeDoesNot)
{
    // Six little-endian words, one holding the byte 0x0A, as a settings
    // file is written in text mode.
    const unsigned char words[8] = {0x0A, 0, 0, 0, 1, 0x0D, 0x0A, 0};
    std::string path = root_ + "/settings.dat";
    std::FILE* out = crt::fopen(path.c_str(), "w");
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(std::fwrite(words, 1, sizeof words, out), sizeof words);
    std::fclose(out);
    EXPECT_EQ(ReadRaw(path), std::string("\r\n\0\0\0\x01\r\r\n\0", 10));

    unsigned char back[8] = {};
    std::FILE* in = crt::fopen(path.c_str(), "r");
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(std::fread(back, 1, sizeof back, in), sizeof back);
    EXPECT_EQ(std::fgetc(in), EOF);
    std::fclose(in);
    // CR CR LF reads as CR LF: only the pair next to the LF folds.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(back), 8), std::string(reinterpret_cast<const char*>(words), 8));

    std::FILE* raw = crt::fopen(path.c_str(), "rb");
    ASSERT_NE(raw, nullptr);
    char first[2];
    ASSERT_EQ(std::fread(first, 1, 2, raw), 2u);
    EXPECT_EQ(first[0], '\r');
    std::fclose(raw);
}

TEST_F(FileTest, TextModeReadsLinesStopsAtCtrlZAndRewinds)
{
    std::string path = root_ + "/script.gem";
    WriteRaw(path,
             "ONE\r\nTWO\rX\r\n\x1A"
             "after");
    std::FILE* f = crt::fopen(path.c_str(), "rt");
    ASSERT_NE(f, nullptr);
    char line[32];
    ASSERT_NE(std::fgets(line, sizeof line, f), nullptr);
    EXPECT_STREQ(line, "ONE\n");
    ASSERT_NE(std::fgets(line, sizeof line, f), nullptr);
    EXPECT_STREQ(line, "TWO\rX\n");  // a lone CR stays
    EXPECT_EQ(std::fgets(line, sizeof line, f), nullptr);
    std::rewind(f);
    ASSERT_NE(std::fgets(line, sizeof line, f), nullptr);
    EXPECT_STREQ(line, "ONE\n");
    std::fclose(f);
    EXPECT_EQ(crt::fopen(path.c_str(), "q"), nullptr);
    EXPECT_EQ(crt::fopen((root_ + "/none.txt").c_str(), "r"), nullptr);
}

// A position told on a text stream is the raw offset of the next character,
// and seeking to it reads that character again, whatever was read before.
TEST_F(FileTest, TextModePositionsComeBackToTheSameCharacter)
{
    struct Case {
        const char* name;
        TextFile file;
    } cases[] = {
        {"line ends", TextFile().Plain("ab").LineEnd().Plain("cd").LineEnd().Plain("ef").LineEnd()},
        {"lone CRs", TextFile().Plain("a\rb\r").LineEnd().Plain("c\r")},
        {"Ctrl-Z end", TextFile().Plain("x").LineEnd().CtrlZ("tail\r\n")},
        {"empty", TextFile()},
        {"CR LF across buffer edges", Blocks(10000, true)},
        {"lone CR at buffer edges", Blocks(10000, false).CtrlZ("")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TextFile& t = c.file;
        const std::string path = root_ + "/text.txt";
        WriteRaw(path, t.raw);
        std::FILE* f = crt::fopen(path.c_str(), "r");
        ASSERT_NE(f, nullptr);

        for (std::size_t i = 0; i < t.text.size(); ++i) {
            const long told = std::ftell(f);
            const int got = std::fgetc(f);
            if (told != t.at[i] || got != (unsigned char)t.text[i]) {
                ADD_FAILURE() << "character " << i << ": told " << told << ", read " << got;
                break;
            }
        }
        EXPECT_EQ(std::ftell(f), t.End());
        EXPECT_EQ(std::fgetc(f), EOF);
        EXPECT_EQ(std::ftell(f), t.End());

        // Back to every position, last first (every 13th in the long files).
        const std::size_t step = t.text.size() > 100 ? 13 : 1;
        for (std::size_t i = t.text.size(); i-- > 0;) {
            if (i % step != 0) continue;
            const long next = i + 1 < t.text.size() ? t.at[i + 1] : t.End();
            ASSERT_EQ(std::fseek(f, t.at[i], SEEK_SET), 0);
            const long told = std::ftell(f);
            const int got = std::fgetc(f);
            if (told != t.at[i] || got != (unsigned char)t.text[i] || std::ftell(f) != next) {
                ADD_FAILURE() << "position " << t.at[i] << ": told " << told << ", read " << got;
                break;
            }
        }
        ASSERT_EQ(std::fseek(f, t.End(), SEEK_SET), 0);
        EXPECT_EQ(std::fgetc(f), EOF);

        std::rewind(f);
        std::string all(t.text.size() + 16, '\0');
        EXPECT_EQ(std::fread(all.data(), 1, all.size(), f), t.text.size());
        all.resize(t.text.size());
        EXPECT_TRUE(all == t.text);
        std::fclose(f);
    }

    // A number scanned, its position told, and scanned again from there.
    const std::string path = root_ + "/numbers.txt";
    WriteRaw(path, "12\r\n345\r\n6");
    std::FILE* f = crt::fopen(path.c_str(), "r");
    ASSERT_NE(f, nullptr);
    int first = 0, second = 0, again = 0;
    ASSERT_EQ(std::fscanf(f, "%d", &first), 1);
    const long told = std::ftell(f);
    ASSERT_EQ(std::fscanf(f, "%d", &second), 1);
    ASSERT_EQ(std::fseek(f, told, SEEK_SET), 0);
    ASSERT_EQ(std::fscanf(f, "%d", &again), 1);
    EXPECT_EQ(first, 12);
    EXPECT_EQ(second, 345);
    EXPECT_EQ(again, 345);
    std::fclose(f);
}

TEST_F(FileTest, TextModeRelativeSeeksCountRawBytes)
{
    const std::string path = root_ + "/text.txt";
    WriteRaw(path, "ab\r\ncd\r\nef\r\n");
    std::FILE* f = crt::fopen(path.c_str(), "r");
    ASSERT_NE(f, nullptr);
    struct Step {
        int whence;
        long offset;
        long told;  // after the seek
        int read;   // the character read there
    } steps[] = {
        {SEEK_SET, 0, 0, 'a'},  {SEEK_CUR, 3, 4, 'c'},   {SEEK_CUR, -5, 0, 'a'},
        {SEEK_CUR, 1, 2, '\n'}, {SEEK_CUR, 0, 4, 'c'},   {SEEK_END, -3, 9, 'f'},
        {SEEK_CUR, -2, 8, 'e'}, {SEEK_CUR, 2, 11, '\n'}, {SEEK_END, 0, 12, EOF},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "whence " << s.whence << ", offset " << s.offset);
        ASSERT_EQ(std::fseek(f, s.offset, s.whence), 0);
        EXPECT_EQ(std::ftell(f), s.told);
        EXPECT_EQ(std::fgetc(f), s.read);
    }
    std::fclose(f);
}

TEST_F(FileTest, TextModeWritesTellRawOffsets)
{
    const std::string path = root_ + "/out.txt";
    std::FILE* f = crt::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("ab\n", f);
    EXPECT_EQ(std::ftell(f), 4);
    std::fprintf(f, "%d\n", 7);
    std::fputc('\n', f);
    EXPECT_EQ(std::ftell(f), 9);
    std::fclose(f);
    EXPECT_EQ(ReadRaw(path), "ab\r\n7\r\n\r\n");

    f = crt::fopen(path.c_str(), "a");
    ASSERT_NE(f, nullptr);
    std::fputs("z\n", f);
    EXPECT_EQ(std::ftell(f), 12);
    std::fclose(f);

    f = crt::fopen(path.c_str(), "r+");
    ASSERT_NE(f, nullptr);
    char line[8];
    ASSERT_NE(std::fgets(line, sizeof line, f), nullptr);
    EXPECT_EQ(std::ftell(f), 4);
    ASSERT_EQ(std::fseek(f, 0, SEEK_CUR), 0);  // from reading to writing
    std::fputc('8', f);
    EXPECT_EQ(std::ftell(f), 5);
    ASSERT_EQ(std::fseek(f, 0, SEEK_CUR), 0);  // and back
    EXPECT_EQ(std::fgetc(f), '\n');
    EXPECT_EQ(std::ftell(f), 7);
    std::fclose(f);
    EXPECT_EQ(ReadRaw(path), "ab\r\n8\r\n\r\nz\r\n");
}

TEST_F(FileTest, LowLevelTextDescriptorsTranslateToo)
{
    std::string path = root_ + "/qel.dat";
    int fd = crt::open(path.c_str(), O_CREAT | O_TRUNC | O_RDWR | crt::OText, 0644);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(crt::write(fd, "a\nb", 3), 3);
    crt::close(fd);
    EXPECT_EQ(ReadRaw(path), "a\r\nb");
    fd = crt::open(path.c_str(), O_RDONLY | crt::OText);
    char buf[8] = {};
    EXPECT_EQ(crt::read(fd, buf, sizeof buf), 3);
    EXPECT_STREQ(buf, "a\nb");
    crt::close(fd);
}

TEST_F(FileTest, ReplaceFileSwapsWholeContentsAndLeavesNothingBeside)
{
    std::string path = root_ + "/Data/qel.dat";
    WriteRaw(path, "old contents");
    // Through the resolver: another letter case names the same file.
    EXPECT_EQ(crt::replaceFile((root_ + "/data/QEL.DAT").c_str(), "a\nb\x1a", 4, true), 0);
    EXPECT_EQ(ReadRaw(path), "a\r\nb\x1a");
    EXPECT_EQ(crt::replaceFile(path.c_str(), "x\ny", 3, false), 0);
    EXPECT_EQ(ReadRaw(path), "x\ny");
    EXPECT_EQ(crt::replaceFile((root_ + "/Data/new.dat").c_str(), nullptr, 0, false), 0);
    EXPECT_EQ(ReadRaw(root_ + "/Data/new.dat"), "");

    // A target that cannot be replaced (a folder) stays, and no temporary
    // file is left behind.
    EXPECT_EQ(crt::replaceFile((root_ + "/Data/Levels").c_str(), "zz", 2, false), -1);
    EXPECT_NE(errno, 0);
    EXPECT_EQ(crt::replaceFile((root_ + "/missing/qel.dat").c_str(), "zz", 2, false), -1);
    std::string list = root_ + "/list.txt";
    std::string cmd = "LC_ALL=C ls -A '" + root_ + "/Data' > '" + list + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_EQ(ReadRaw(list), "Levels\nStartUp.GEM\nnew.dat\nqel.dat\n");
}

TEST(CRuntime, RandFollowsTheWindowsGenerator)
{
    crt::srand(1);
    const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};
    for (int value : expected)
        EXPECT_EQ(crt::rand(), value);
    crt::srand(12345);
    int first = crt::rand();
    crt::srand(12345);
    EXPECT_EQ(crt::rand(), first);
    for (int i = 0; i < 1000; ++i) {
        int r = crt::rand();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, crt::RandMax);
    }
}

// Headless, time() counts whole seconds of the virtual clock from the
// fixed start: 2500 ms from a whole second on are 2 seconds, 500 more a
// third, and reads in between that do not move the clock agree.
TEST(CRuntime, TimeFollowsTheVirtualClockHeadless)
{
    ASSERT_TRUE(platform::IsHeadless());
    platform::headless::SetClockStep(0);
    const std::uint64_t ms = platform::headless::ClockMicroseconds() / 1000;
    platform::headless::AdvanceClock(static_cast<std::uint32_t>(1000 - ms % 1000));
    const long long start = crt::time();
    EXPECT_EQ(start, crt::HeadlessTimeStart + static_cast<long long>((ms / 1000) + 1));
    EXPECT_EQ(crt::time(), start);
    platform::headless::AdvanceClock(999);
    EXPECT_EQ(crt::time(), start);
    platform::headless::AdvanceClock(1501);
    EXPECT_EQ(crt::time(), start + 2);
    platform::headless::AdvanceClock(500);
    EXPECT_EQ(crt::time(), start + 3);
    platform::headless::SetClockStep(1000);
}

// Every headless run starts at the same time: a fresh copy of this program
// (the death test's own process, started anew) reads the fixed start, twice
// over.
TEST(CRuntime, EveryHeadlessRunStartsAtTheFixedStart)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (int run = 0; run < 2; ++run)
        EXPECT_EXIT(std::exit(static_cast<int>(crt::time() - crt::HeadlessTimeStart)), ::testing::ExitedWithCode(0), "")
            << "run " << run;
}

}  // namespace
