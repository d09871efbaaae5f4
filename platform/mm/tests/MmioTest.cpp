// RIFF reading through mmio: descending into forms and chunks, skipping
// others (with their pad bytes), the parent's end, ascending.
#include "platform/mm/Mmio.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace win32;

namespace {

// Each test writes its RIFF bytes to a temp file named with the process id and removes it in
// TearDown.
class Mmio : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = (std::filesystem::temp_directory_path() / ("mmio-" + std::to_string(::getpid()) + ".riff")).string();
    }
    void TearDown() override { std::remove(path.c_str()); }

    void write(const std::string& bytes) { std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes; }
    // Builds a chunk: 4-byte id, body size as 32-bit little-endian, body, then a zero pad when the
    // size is odd; the size leaves the pad out. chunk("junk", "abc") is 12 bytes with size 3.
    static std::string chunk(const char* id, const std::string& body)
    {
        std::string out(id, 4);
        const auto n = static_cast<std::uint32_t>(body.size());
        for (int i = 0; i < 4; ++i)
            out += static_cast<char>((n >> (8 * i)) & 0xFF);
        out += body;
        if (body.size() & 1) out += '\0';
        return out;
    }

    std::string path;
};

TEST_F(Mmio, DescendsFindsSkipsAndAscends)
{
    // "WAVE" 4, junk 12, fmt 26, data 14 (8 + 5 + pad): inner is 56 bytes, so the form ends at 64
    // and the 10-byte "tail" takes the file to 74.
    const std::string inner =
        "WAVE" + chunk("junk", "abc") + chunk("fmt ", std::string(18, 'f')) + chunk("data", "12345");
    write(chunk("RIFF", inner) + chunk("tail", "zz"));
    HMMIO f = mmioOpen(path.data(), nullptr, MMIO_READ | MMIO_ALLOCBUF);
    ASSERT_NE(f, nullptr);
    MMCKINFO riff;
    riff.fccType = mmioFOURCC('A', 'V', 'I', ' ');
    // A FINDRIFF that fails leaves the position moved, hence the seek back to 0.
    EXPECT_EQ(mmioDescend(f, &riff, nullptr, MMIO_FINDRIFF), MMIOERR_CHUNKNOTFOUND);
    ASSERT_EQ(mmioSeek(f, 0, 0), 0);
    riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
    ASSERT_EQ(mmioDescend(f, &riff, nullptr, MMIO_FINDRIFF), 0u);
    EXPECT_EQ(riff.ckid, FOURCC_RIFF);
    EXPECT_EQ(riff.cksize, inner.size());
    // The form's data starts after the 8-byte header; the position is 12 because the form type is
    // read as well.
    EXPECT_EQ(riff.dwDataOffset, 8u);
    EXPECT_EQ(mmioSeek(f, 0, 1), 12);

    MMCKINFO c;
    c.ckid = mmioFOURCC('d', 'a', 't', 'a');
    ASSERT_EQ(mmioDescend(f, &c, &riff, MMIO_FINDCHUNK), 0u);  // past "junk" and its pad, and "fmt "
    EXPECT_EQ(c.cksize, 5u);
    char buffer[8] = {};
    // The data starts at 58, so the 8 bytes are "12345", the pad and the first two bytes of
    // "tail".
    EXPECT_EQ(mmioRead(f, buffer, 8), 8);  // a read is not held to the chunk
    EXPECT_EQ(std::string(buffer, 5), "12345");
    // Ascend goes past the data and its pad to 64, the end of the form.
    ASSERT_EQ(mmioAscend(f, &c, 0), 0u);
    // Nothing more inside the form, though the file goes on.
    c.ckid = mmioFOURCC('t', 'a', 'i', 'l');
    // With the form as parent, the search stops at 64 and never reaches "tail".
    EXPECT_EQ(mmioDescend(f, &c, &riff, MMIO_FINDCHUNK), MMIOERR_CHUNKNOTFOUND);
    // 8 + 56 = 64, back at the start of "tail".
    ASSERT_EQ(mmioSeek(f, static_cast<LONG>(riff.dwDataOffset + riff.cksize), 0), 8 + static_cast<LONG>(inner.size()));
    // Without a parent the search runs to the file end and finds it.
    EXPECT_EQ(mmioDescend(f, &c, nullptr, MMIO_FINDCHUNK), 0u);
    EXPECT_EQ(mmioSeek(f, -1, 0), -1);
    // SEEK_END from 0 tells the 74-byte file size.
    EXPECT_EQ(mmioSeek(f, 0, 2), static_cast<LONG>(8 + inner.size() + 10));
    EXPECT_EQ(mmioClose(f, 0), 0u);
}

TEST_F(Mmio, ChunksThatRunPastTheEndAreNotFound)
{
    // A "junk" chunk claiming more bytes than there are hides what follows.
    std::string bad = "WAVE" + chunk("junk", "abcd");
    // Bytes 8 and 11 are the low and high bytes of the junk size (after "WAVE" and "junk"), making
    // it far larger than the file.
    bad[8] = '\x7F';
    bad[11] = '\x7F';
    write(chunk("RIFF", bad + chunk("fmt ", "x")));
    HMMIO f = mmioOpen(path.data(), nullptr, MMIO_READ);
    ASSERT_NE(f, nullptr);
    MMCKINFO riff;
    riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
    ASSERT_EQ(mmioDescend(f, &riff, nullptr, MMIO_FINDRIFF), 0u);
    MMCKINFO c;
    c.ckid = mmioFOURCC('f', 'm', 't', ' ');
    // The search stops at a chunk that runs past the end instead of skipping it, so "fmt " is
    // never reached.
    EXPECT_EQ(mmioDescend(f, &c, &riff, MMIO_FINDCHUNK), MMIOERR_CHUNKNOTFOUND);
    mmioClose(f, 0);
    // Truncated headers and missing files.
    write("RIF");
    f = mmioOpen(path.data(), nullptr, MMIO_READ);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(mmioDescend(f, &riff, nullptr, MMIO_FINDRIFF), MMIOERR_CHUNKNOTFOUND);
    mmioClose(f, 0);
    char missing[] = "no-such-file.riff";
    EXPECT_EQ(mmioOpen(missing, nullptr, MMIO_READ), nullptr);
}

}  // namespace
