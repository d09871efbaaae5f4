/*
 * Tests the chunk layer through its public calls: four-character codes built from text, byte
 * swapping, descending into and ascending out of chunks of fixtures in both byte orders, creating
 * chunks that get their size and pad when ascended, and the assert stops on a null stream. The
 * Layer fixture writes a byte vector to a temporary file, sets both swap flags for the wanted
 * order and opens the file for reading and writing. Its TearDown closes what is still open and
 * clears the flags, so each test starts from the unswapped default. Tests that close a file
 * themselves clear fp so it is not closed twice.
 */
#include "framework/pp/KrPP.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "framework/pp/tests/KrPPFixtures.h"
#include "framework/tests/KrTestSupport.h"

namespace {

// Opens a fixture for the layer with the swap flags of its byte order.
class Layer : public ::testing::Test {
protected:
    // Writes the bytes first, then sets both flags, then opens; the stream is kept in fp so
    // TearDown closes it even when an ASSERT ends the test early.
    std::FILE* open(const std::vector<std::uint8_t>& bytes, bool bigEndian)
    {
        file.write(bytes);
        krPPSetSwapOnRead(bigEndian);
        krPPSetSwapOnWrite(bigEndian);
        fp = std::fopen(file.path(), "rb+");
        return fp;
    }
    void TearDown() override
    {
        if (fp) std::fclose(fp);
        // Clearing the flags keeps a big-endian test from leaving swapped reads and writes on for
        // the tests that run after it.
        krPPSetSwapOnRead(false);
        krPPSetSwapOnWrite(false);
    }
    krtest::TempFile file{"layer.pp"};
    std::FILE* fp = nullptr;
};

// The first two cases share one value, so a three-character text is padded with a space; the third
// shows that only the first four characters count, and the empty text gives the blank id. With
// KR_PPTOUPPER letters are upper-cased before packing, while digits stay as they are.
TEST(KrPPFourCC, CharactersPaddedAndFirstIsMostSignificant)
{
    struct Case {
        const char* text;
        std::uint32_t flags;
        std::uint32_t expected;
    } cases[] = {
        {"hdr", 0, 0x68647220},
        {"hdr ", 0, 0x68647220},
        {"abcdef", 0, krPPFourCC('a', 'b', 'c', 'd')},
        {"", 0, KR_PPID_BLANK},
        {"mrfl", KR_PPTOUPPER, krPPFourCC('M', 'R', 'F', 'L')},
        {"Pp1", KR_PPTOUPPER, krPPFourCC('P', 'P', '1', ' ')},
    };
    // The text is streamed into each failure so a failing case names itself.
    for (const Case& c : cases)
        EXPECT_EQ(krPPStringToFourCC(c.text, c.flags), c.expected) << c.text;
}

TEST(KrPPSwap, ReversesBytes)
{
    EXPECT_EQ(krPPSwap32(0x11223344u), 0x44332211u);
    EXPECT_EQ(krPPSwap16(0x1122), 0x2211);
}

TEST_F(Layer, HeadersOfBothByteOrdersReadAlike)
{
    // The two fixtures hold the same title in opposite byte orders, and each is opened with the
    // swap flags of its order, so every offset and value checked below must come out the same.
    for (bool bigEndian : {true, false}) {
        SCOPED_TRACE(bigEndian);
        std::FILE* f = open(bigEndian ? krtest::ppBigEndianTitle() : krtest::ppLittleEndianTitle(), bigEndian);
        ASSERT_NE(f, nullptr);
        KrPPChunkInfo form{};
        form.type = krPPStringToFourCC("KRRT", 0);
        // The form is searched by its type; its data starts at 12, after the 8-byte id and size
        // and the 4-byte type, and 12 plus its size of 102 puts its end at 114.
        ASSERT_EQ(krPPDescend(f, &form, nullptr, bigEndian ? KR_PPFINDBEFORM : KR_PPFINDLEFORM), 1);
        EXPECT_EQ(form.id, bigEndian ? KR_PPID_PPBE : KR_PPID_PPLE);
        EXPECT_EQ(form.size, 102u);
        EXPECT_EQ(form.dataOffset, 12u);
        EXPECT_EQ(form.flags, 0u);

        KrPPChunkInfo hdr{};
        // With no parent and no flags the next chunk is taken as it comes: a plain chunk with no
        // type, whose data starts right after its 8-byte header at 20 and holds two 32-bit values.
        ASSERT_EQ(krPPDescend(f, &hdr, nullptr, 0), 1);
        EXPECT_EQ(hdr.id, 0x68647220u);
        EXPECT_EQ(hdr.size, 8u);
        EXPECT_EQ(hdr.type, KR_PPID_BLANK);
        EXPECT_EQ(hdr.dataOffset, 20u);
        std::uint32_t first = 0, second = 0;
        ASSERT_EQ(krPPRead32(f, &first), 1);
        ASSERT_EQ(krPPRead32(f, &second), 1);
        EXPECT_EQ(first, 1u);
        EXPECT_EQ(second, 2u);

        // The list is found by its type; inside it, the odd "mref" is
        // left past its pad byte.
        KrPPChunkInfo list{};
        list.type = krPPStringToFourCC("MRFL", 0);
        ASSERT_EQ(krPPDescend(f, &list, &form, KR_PPFINDLIST), 1);
        EXPECT_EQ(list.dataOffset, 72u);
        EXPECT_EQ(list.size, 42u);
        KrPPChunkInfo mref{};
        mref.id = krPPStringToFourCC("mref", 0);
        ASSERT_EQ(krPPDescend(f, &mref, &list, KR_PPFINDCHUNK), 1);
        EXPECT_EQ(mref.size, 13u);
        // Ascending past the odd-sized mref skips its pad byte and lands at 114, which is the end
        // of the list (72 plus 42) and of the form (12 plus 102).
        ASSERT_EQ(krPPAscend(f, &mref, 0), 1);
        EXPECT_EQ(std::ftell(f), 114);
        // Closed here so the next pass of the loop can reopen the file; fp is cleared so TearDown
        // does not close it again.
        std::fclose(f);
        fp = nullptr;
    }
}

// Each failed search below answers 0, and where checked, a search that finds nothing sets
// krPPError to KR_PPERR_READ rather than to a separate code.
TEST_F(Layer, SearchesFailWithReadError)
{
    std::FILE* f = open(krtest::ppBigEndianTitle(), true);
    ASSERT_NE(f, nullptr);
    KrPPChunkInfo form{};
    form.type = krPPStringToFourCC("KRRT", 0);
    // The form is big-endian: asking for a little-endian one fails at once.
    krPPError = 0;
    EXPECT_EQ(krPPDescend(f, &form, nullptr, KR_PPFINDLEFORM), 0);
    EXPECT_EQ(krPPError, KR_PPERR_READ);
    // A form of the right byte order but another type is not taken either.
    form.type = krPPStringToFourCC("XXXX", 0);
    EXPECT_EQ(krPPDescend(f, &form, nullptr, KR_PPFINDBEFORM), 0);
    form.type = krPPStringToFourCC("KRRT", 0);
    ASSERT_EQ(krPPDescend(f, &form, nullptr, KR_PPFINDBEFORM), 1);

    KrPPChunkInfo missing{};
    missing.id = krPPStringToFourCC("nope", 0);
    krPPError = 0;
    EXPECT_EQ(krPPDescend(f, &missing, &form, KR_PPFINDCHUNK), 0);
    EXPECT_EQ(krPPError, KR_PPERR_READ);

    // "grp " lies in the form but not in the media list: a search inside
    // the list stops at the list's end instead of running on.
    KrPPChunkInfo list{};
    list.type = krPPStringToFourCC("MRFL", 0);
    ASSERT_EQ(krPPDescend(f, &list, &form, KR_PPFINDLIST), 1);
    KrPPChunkInfo info{};
    info.id = krPPStringToFourCC("info", 0);
    // info sits inside the list, so a search among the form's chunks misses it while a search in
    // the list finds it; grp is the other way round and is found at 56, before the list's data at
    // 72.
    ASSERT_EQ(krPPDescend(f, &info, &form, KR_PPFINDCHUNK), 0);
    KrPPChunkInfo inList{};
    inList.id = krPPStringToFourCC("info", 0);
    EXPECT_EQ(krPPDescend(f, &inList, &list, KR_PPFINDCHUNK), 1);
    KrPPChunkInfo group{};
    group.id = krPPStringToFourCC("grp", 0);
    EXPECT_EQ(krPPDescend(f, &group, &list, KR_PPFINDCHUNK), 0);
    EXPECT_EQ(krPPDescend(f, &group, &form, KR_PPFINDCHUNK), 1);
    EXPECT_EQ(group.dataOffset, 56u);
}

TEST_F(Layer, ShortHeaderIsAReadError)
{
    // Ten bytes are two short of the 12 that an id, a size and a form type take.
    std::vector<std::uint8_t> bytes(krtest::ppBigEndianTitle().begin(), krtest::ppBigEndianTitle().begin() + 10);
    std::FILE* f = open(bytes, true);
    ASSERT_NE(f, nullptr);
    KrPPChunkInfo form{};
    form.type = krPPStringToFourCC("KRRT", 0);
    krPPError = 0;
    EXPECT_EQ(krPPDescend(f, &form, nullptr, KR_PPFINDBEFORM), 0);
    EXPECT_EQ(krPPError, KR_PPERR_READ);
}

TEST_F(Layer, WrittenChunksGetTheirSizeAndPad)
{
    for (bool bigEndian : {true, false}) {
        SCOPED_TRACE(bigEndian);
        // An empty file: every byte read back at the end was written by the chunk calls.
        std::FILE* f = open({}, bigEndian);
        ASSERT_NE(f, nullptr);
        KrPPChunkInfo list{};
        list.type = krPPStringToFourCC("MRFL", 0);
        // Creating a list writes its id, a size to be filled in later and its type, so its data
        // starts at 12.
        ASSERT_EQ(krPPCreateChunk(f, &list, KR_PPFINDLIST), 1);
        EXPECT_EQ(list.id, KR_PPID_LIST);
        EXPECT_EQ(list.flags, KR_PPCHUNKWRITTEN);
        EXPECT_EQ(list.dataOffset, 12u);
        KrPPChunkInfo chunk{};
        chunk.id = krPPStringToFourCC("abc", 0);
        ASSERT_EQ(krPPCreateChunk(f, &chunk, 0), 1);
        EXPECT_EQ(chunk.type, KR_PPID_BLANK);
        ASSERT_EQ(std::fwrite("xyz", 1, 3, f), 3u);
        // Ascending writes the chunk's size, 3, and a zero pad byte after the odd data; the list's
        // size then counts the 12 bytes after its type: the child's 8-byte header, 3 data bytes
        // and the pad.
        ASSERT_EQ(krPPAscend(f, &chunk, 0), 1);
        EXPECT_EQ(chunk.size, 3u);
        ASSERT_EQ(krPPAscend(f, &list, 0), 1);
        EXPECT_EQ(list.size, 12u);
        std::fclose(f);
        fp = nullptr;
        // In little-endian order the ids come out reversed too, since each four-character code is
        // one 32-bit word with its first character most significant.
        std::vector<std::uint8_t> expected =
            bigEndian ? std::vector<std::uint8_t>{'L', 'I', 'S', 'T', 0, 0, 0, 12, 'M', 'R', 'F', 'L',
                                                  'a', 'b', 'c', ' ', 0, 0, 0, 3,  'x', 'y', 'z', 0}
                      : std::vector<std::uint8_t>{'T', 'S', 'I', 'L', 12, 0, 0, 0, 'L', 'F', 'R', 'M',
                                                  ' ', 'c', 'b', 'a', 3,  0, 0, 0, 'x', 'y', 'z', 0};
        EXPECT_EQ(file.read(), expected);
    }
}

TEST(KrPPAsserts, NullStreamIsRefused)
{
    // The capture collects the trace output so the failed-assert text can be checked.
    krtest::TraceCapture capture;
    KrPPChunkInfo info{};
    EXPECT_EQ(krPPReadChunkHeader(nullptr, &info), 0);
    EXPECT_EQ(krPPAscend(nullptr, &info, 0), 0);
    EXPECT_EQ(krPPCreateChunk(nullptr, &info, 0), 0);
    // Each of the three calls stops once on its null stream check.
    EXPECT_EQ(krtest::stopCount(), 3);
    EXPECT_NE(capture.all().find("fp != 0 failed!"), std::string::npos);
}

}  // namespace
