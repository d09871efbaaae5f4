/*
 * Tests of the file layer over a replaceable filesystem. Files open for reading with an identify
 * callback that picks text or binary mode from their first bytes, and bare names are looked up on
 * a search path. Other tests cover writing in text and binary mode, printf output cut to the
 * scratch string, advancing, and closing through the resource tree. Each test works in a fresh
 * temporary directory named by process id. It installs a copy of the default filesystem whose
 * close counts calls, a search path callback and a FILE resource class; TearDown removes all three
 * and the directory.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/VxFile.h"
#include "engine/core/VxResource.h"
#include "engine/tests/VxTestSupport.h"

namespace {

namespace fs = std::filesystem;

std::string g_searchPath;
// snprintf cuts the path to the buffer the file layer gives.
void SearchPath(char* buffer, vx_uint32 size) { std::snprintf(buffer, size, "%s", g_searchPath.c_str()); }

int g_closes = 0;
// Counts, then closes through the default so the real handle is still closed.
void CountingClose(void* handle)
{
    ++g_closes;
    VxFilesystemDefault()->close(handle);
}

class Files : public ::testing::Test {
protected:
    DiagRecorder rec;
    fs::path dir;
    vx_filesystem counting = *VxFilesystemDefault();
    vx_resource_class fileClass{0, "FILE", VX_RES_CLASS_FILE, VxFileFreeCallback, 0};

    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("vxfile-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "first");
        fs::create_directories(dir / "Second");
        counting.close = CountingClose;
        g_closes = 0;
        VxFilesystemSet(&counting);
        VxStdFileSearchPathSet(SearchPath);
        VxResClassIndexSet(VX_RES_CLASS_FILE, &fileClass);
    }
    void TearDown() override
    {
        VxResClassIndexSet(VX_RES_CLASS_FILE, nullptr);
        VxStdFileSearchPathSet(nullptr);
        VxFilesystemSet(nullptr);
        fs::remove_all(dir);
    }
    void Write(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }
};

// Text when the first byte is '*', binary otherwise, including on an empty read.
int IdentifyText(const vx_uint8* m, vx_uint32 n)
{
    return (n > 0 && m[0] == '*') ? VX_FILE_MODE_TEXT : VX_FILE_MODE_BINARY;
}

int IdentifyUnknown(const vx_uint8*, vx_uint32) { return VX_FILE_MODE_UNKNOWN; }

// 5 is none of the modes, so opening must refuse it.
int IdentifyBogus(const vx_uint8*, vx_uint32) { return 5; }

TEST_F(Files, IdentifyChoosesTextModeAndReportsIt)
{
    Write(dir / "model.dat", "*FILE_INFO\r\nline two\r\n");
    const std::string name = (dir / "MODEL.DAT").string();  // any letter case
    int mode = VX_FILE_MODE_BINARY;
    vx_file* f = VxFileOpenRead(name.c_str(), 8, IdentifyText, &mode);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(mode, VX_FILE_MODE_TEXT);
    EXPECT_EQ(f->mode, VX_FILE_MODE_TEXT);
    EXPECT_STREQ(f->name, name.c_str());
    char line[64];
    // GetLine returns the length without the line end: 10 for "*FILE_INFO", 8 for "line two", then
    // -1 at end of file.
    EXPECT_EQ(VxFileGetLine(line, sizeof line, f), 10);
    EXPECT_STREQ(line, "*FILE_INFO");  // text mode dropped the CR
    EXPECT_EQ(VxFileGetLine(line, sizeof line, f), 8);
    EXPECT_EQ(VxFileGetLine(line, sizeof line, f), -1);
    EXPECT_NE(VxFileEof(f), 0);
    VxFileClose(f);
    EXPECT_EQ(g_closes, 1);
}

TEST_F(Files, UnknownContentOpensNothing)
{
    Write(dir / "x.bin", "\x01\x02");
    int mode = VX_FILE_MODE_BINARY;
    EXPECT_EQ(VxFileOpenRead((dir / "x.bin").string().c_str(), 2, IdentifyUnknown, &mode), nullptr);
    EXPECT_EQ(mode, VX_FILE_MODE_UNKNOWN);
    EXPECT_EQ(VxFileOpenRead((dir / "x.bin").string().c_str(), 2, IdentifyBogus, nullptr), nullptr);
    ASSERT_EQ(DiagRecorder::failures.size(), 1u);
    EXPECT_EQ(DiagRecorder::failures[0], "Failure: VxStdFileOpenRead: invalid open_mode 5");
    EXPECT_EQ(VxFileOpenRead((dir / "missing.bin").string().c_str(), 0, nullptr, nullptr), nullptr);
}

TEST_F(Files, ShortFileGivesIdentifyOnlyWhatItHas)
{
    Write(dir / "short.dat", "*");
    // Static so the lambda captures nothing and converts to a plain function pointer.
    static vx_uint32 seen = 99;
    auto identify = [](const vx_uint8*, vx_uint32 n) {
        seen = n;
        return VX_FILE_MODE_BINARY;
    };
    vx_file* f = VxFileOpenRead((dir / "short.dat").string().c_str(), 8, identify, nullptr);
    ASSERT_NE(f, nullptr);
    // Eight bytes were asked for, but the file holds one, and identify is told one.
    EXPECT_EQ(seen, 1u);
    VxFileClose(f);
}

TEST_F(Files, BareNamesSearchThePathOthersDoNot)
{
    Write(dir / "Second" / "b.dat", "second");
    // The second entry ends with a slash and differs in case from the folder "Second", yet the
    // file is found there.
    g_searchPath = (dir / "first").string() + ";" + (dir / "second").string() + "/";
    vx_file* f = VxFileOpenRead("b.dat", 0, nullptr, nullptr);
    ASSERT_NE(f, nullptr);
    char buf[8] = {};
    EXPECT_EQ(VxFileRead(buf, 1, 6, f), 6u);
    EXPECT_STREQ(buf, "second");
    VxFileClose(f);
    // A name with a folder part is taken as it stands.
    EXPECT_EQ(VxFileOpenRead("second/b.dat", 0, nullptr, nullptr), nullptr);
    // A backslash counts as a folder part just as a slash does.
    EXPECT_EQ(VxFileOpenRead("Second\\b.dat", 0, nullptr, nullptr), nullptr);
    // The first directory that has it wins.
    Write(dir / "first" / "b.dat", "first!");
    // The name matches b.dat whatever its letter case.
    f = VxFileOpenRead("B.DAT", 0, nullptr, nullptr);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(VxFileRead(buf, 1, 6, f), 6u);
    EXPECT_STREQ(buf, "first!");
    VxFileClose(f);
}

TEST_F(Files, WriteTextAndBinaryAndPrintf)
{
    const std::string text = (dir / "out.txt").string();
    vx_file* f = VxFileOpenWrite(text.c_str(), 1);
    ASSERT_NE(f, nullptr);
    VxFilePutLine("one", f);
    VxFilePutChar('2', f);
    // Three characters are written, "=3\n"; in text mode each line end reaches the file as CR LF.
    EXPECT_EQ(VxFilePrintf(f, "=%d\n", 3), 3);
    VxFileClose(f);
    std::ifstream in(text, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, "one\r\n2=3\r\n");

    const std::string bin = (dir / "out.bin").string();
    f = VxFileOpenWrite(bin.c_str(), 0);
    ASSERT_NE(f, nullptr);
    const std::string longText(600, 'k');
    EXPECT_EQ(VxFilePrintf(f, "%s", longText.c_str()), 511);  // cut to the scratch string
    VxFileClose(f);
    // The file holds only the 511 characters printf returned.
    EXPECT_EQ(fs::file_size(bin), 511u);

    f = VxFileOpenRead(bin.c_str(), 0, nullptr, nullptr);
    ASSERT_NE(f, nullptr);
    // Onto the last of the 511 bytes, so one read gives 'k' and the next gives EOF.
    VxFileAdvance(510, f);
    EXPECT_EQ(VxFileGetChar(f), 'k');
    EXPECT_EQ(VxFileGetChar(f), EOF);
    VxFileClose(f);
    EXPECT_EQ(VxFileAttributes(), 31u);
}

TEST_F(Files, FreeingTheParentClosesTheFile)
{
    Write(dir / "p.bin", "abc");
    vx_file* f = VxFileOpenRead((dir / "p.bin").string().c_str(), 0, nullptr, nullptr);
    ASSERT_NE(f, nullptr);
    // Adding the file under another resource makes freeing that resource free the file, closing it
    // once.
    void* parent = VxResAllocate(nullptr, 4, VX_RES_CLASS_STRING);
    VxResAdd(parent, f);
    VxResFree(parent);
    EXPECT_EQ(g_closes, 1);
}

TEST_F(Files, AdvanceOnATextFileCountsFileBytes)
{
    Write(dir / "t.txt", "*a\r\nbc\r\nd");
    int mode = VX_FILE_MODE_BINARY;
    vx_file* f = VxFileOpenRead((dir / "t.txt").string().c_str(), 1, IdentifyText, &mode);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(mode, VX_FILE_MODE_TEXT);
    EXPECT_EQ(VxFileGetChar(f), '*');
    // After '*' the position is 1, so three file bytes land on 'b' at 4.
    VxFileAdvance(3, f);  // over "a", CR and LF
    EXPECT_EQ(VxFileGetChar(f), 'b');
    VxFileAdvance(1, f);
    // Advancing one byte lands on the CR at 6, and text mode reads CR LF as a single '\n', leaving
    // the position at 8.
    EXPECT_EQ(VxFileGetChar(f), '\n');
    // Back seven from 8 is 1, the 'a'.
    VxFileAdvance(-7, f);
    EXPECT_EQ(VxFileGetChar(f), 'a');
    VxFileClose(f);
}

}  // namespace
