/*
 * Tests the file object with the chunk layer doing whatever the object does not write itself. It
 * writes the fixture title in both byte orders and compares bytes, and it reads the form and
 * header back. It also covers table-of-contents bookkeeping in each mode, an overlong header
 * chunk, and the fatal reports for a missing file and for a form of the wrong byte order.
 * writeTitle follows the fixture layout chunk by chunk, so its calls must stay in the order of the
 * offsets listed in KrPPFixtures.h.
 */
#include "framework/pp/KrPPFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "framework/pp/tests/KrPPFixtures.h"
#include "framework/tests/KrTestSupport.h"

namespace {

// Writes the fixture's title through the file object and the chunk layer.
void writeTitle(const char* path, bool bigEndian)
{
    KrPPFile file(path, KrPPFile::Write);
    file.setByteOrder(bigEndian);
    ASSERT_TRUE(file.openForm(bigEndian ? KR_PPFINDBEFORM : KR_PPFINDLEFORM));
    file.writeHeader(KrPPPair{1, 2});
    // Reserving one entry writes a 12-byte zeroed "toc " chunk (8 × 1 + 4) right away, so the
    // group after it starts at offset 48; the next line records that as key 10's offset.
    file.reserveTOC(1);

    std::FILE* fp = file.getFp();
    EXPECT_EQ(file.addTOCEntry(10, static_cast<std::uint32_t>(std::ftell(fp))), 1);
    EXPECT_EQ(file.addTOCEntry(11, 0), 0);  // only one was reserved
    KrPPChunkInfo group{};
    // The chunk is created with size 0; the byte comparison with the fixture shows the ascend
    // below writes the real size, 3, and a pad byte.
    group.id = krPPStringToFourCC("grp", 0);
    ASSERT_EQ(krPPCreateChunk(fp, &group, 0), 1);
    std::fwrite("abc", 1, 3, fp);
    ASSERT_EQ(krPPAscend(fp, &group, 0), 1);

    KrPPChunkInfo list{};
    list.type = krPPStringToFourCC("MRFL", 0);
    ASSERT_EQ(krPPCreateChunk(fp, &list, KR_PPFINDLIST), 1);
    KrPPChunkInfo info{};
    info.id = krPPStringToFourCC("info", 0);
    // Unlike the group, this size is set before creation, to the 12 bytes of three 32-bit numbers.
    info.size = 12;
    ASSERT_EQ(krPPCreateChunk(fp, &info, 0), 1);
    for (std::uint32_t v : {1u, 2u, 3u})
        krPPWrite32(fp, v);
    ASSERT_EQ(krPPAscend(fp, &info, 0), 1);
    KrPPChunkInfo mref{};
    mref.id = krPPStringToFourCC("mref", 0);
    ASSERT_EQ(krPPCreateChunk(fp, &mref, 0), 1);
    // Kind 0 and length 5 plus five bytes of text make the 13-byte "mref" chunk, which the ascend
    // pads to an even length.
    krPPWrite32(fp, 0);
    krPPWrite32(fp, 5);
    std::fwrite("hello", 1, 5, fp);
    ASSERT_EQ(krPPAscend(fp, &mref, 0), 1);
    ASSERT_EQ(krPPAscend(fp, &list, 0), 1);

    // Fills the reserved table with count 1 and the entry {10, 48} and closes the form; closeForm
    // afterwards still returns true.
    EXPECT_EQ(file.writeTOC(), 1);
    EXPECT_TRUE(file.closeForm());
}

TEST(KrPPFile, WriterProducesTheHandWrittenFileInEachByteOrder)
{
    for (bool bigEndian : {true, false}) {
        SCOPED_TRACE(bigEndian);
        krtest::TempFile out("written.pp");
        writeTitle(out.path(), bigEndian);
        EXPECT_EQ(out.read(), bigEndian ? krtest::ppBigEndianTitle() : krtest::ppLittleEndianTitle());
        // The destructor leaves the layer's flags clear.
        EXPECT_FALSE(krPPGetSwapOnRead());
        EXPECT_FALSE(krPPGetSwapOnWrite());
    }
}

TEST(KrPPFile, ReadsHeaderAndTheFormOfItsByteOrder)
{
    for (bool bigEndian : {true, false}) {
        SCOPED_TRACE(bigEndian);
        krtest::TempFile in("read.pp");
        in.write(bigEndian ? krtest::ppBigEndianTitle() : krtest::ppLittleEndianTitle());
        KrPPFile file(in.path(), KrPPFile::Read);
        file.setByteOrder(bigEndian);
        ASSERT_TRUE(file.openForm(bigEndian ? KR_PPFINDBEFORM : KR_PPFINDLEFORM));
        // 102 is the fixture's form size field: the 114-byte file less its 12-byte form header.
        EXPECT_EQ(file.getFormInfo().size, 102u);
        KrPPPair pair{};
        ASSERT_TRUE(file.readHeader(&pair));
        EXPECT_EQ(pair.first, 1u);
        EXPECT_EQ(pair.second, 2u);
        // Reading, the TOC is only recorded; writing it does nothing.
        file.reserveTOC(2);
        EXPECT_EQ(file.getTOCEntry(0), -1);
        EXPECT_EQ(file.addTOCEntry(5, 50), 1);
        EXPECT_EQ(file.addTOCEntry(6, 60), 1);
        EXPECT_EQ(file.addTOCEntry(7, 70), 0);
        // Entries are numbered from 0 in the order they were added.
        EXPECT_EQ(file.getTOCEntry(1), 60);
        EXPECT_EQ(file.writeTOC(), 0);
        EXPECT_TRUE(file.closeForm());
        // After closing, the position is 114, the end of the form, although only the header had
        // been read.
        EXPECT_EQ(std::ftell(file.getFp()), 114);
    }
}

TEST(KrPPFile, OverlongHeaderChunkFillsOnlyThePair)
{
    // "hdr " claims 12 bytes; only its two numbers reach the pair and the
    // reader lands after the whole chunk.
    std::vector<std::uint8_t> bytes = {'P', 'P', 'B', 'E', 0, 0, 0, 24, 'K', 'R', 'R', 'T', 'h',  'd',  'r',  ' ',
                                       0,   0,   0,   12,  0, 0, 0, 7,  0,   0,   0,   9,   0xEE, 0xEE, 0xEE, 0xEE};
    krtest::TempFile in("longhdr.pp");
    in.write(bytes);
    KrPPFile file(in.path(), KrPPFile::Read);
    file.setByteOrder(true);
    ASSERT_TRUE(file.openForm(KR_PPFINDBEFORM));
    struct {
        KrPPPair pair;
        std::uint32_t guard;
    } out{{0, 0}, 0x12345678};
    ASSERT_TRUE(file.readHeader(&out.pair));
    EXPECT_EQ(out.pair.first, 7u);
    EXPECT_EQ(out.pair.second, 9u);
    // The guard just after the pair shows readHeader writes only the pair's 8 bytes, even though
    // the chunk holds 12.
    EXPECT_EQ(out.guard, 0x12345678u);
    // 32 = 12-byte form header + 8-byte chunk header + 12 data bytes, so the trailing 0xEE word is
    // skipped rather than left to be read next.
    EXPECT_EQ(std::ftell(file.getFp()), 32);
}

TEST(KrPPFile, FailuresAreReportedAndStop)
{
    krtest::TraceCapture capture;
    {
        // Opening a missing path traces the ACK text and the failed fp != 0 assertion; openForm on
        // the null file then returns false.
        KrPPFile missing("/nonexistent-folder/none.pp", KrPPFile::Read);
        EXPECT_EQ(missing.getFp(), nullptr);
        EXPECT_FALSE(missing.openForm(KR_PPFINDBEFORM));
    }
    // One stop in total for the missing file.
    EXPECT_EQ(krtest::stopCount(), 1);
    EXPECT_NE(capture.all().find("ACK!!!!!  can't open pp file.  could be:\n\nunset working directory\nbad pp "
                                 "file\nno pp file\n"),
              std::string::npos);
    EXPECT_NE(capture.all().find("fp != 0 failed!"), std::string::npos);

    krtest::TempFile in("little.pp");
    in.write(krtest::ppLittleEndianTitle());
    KrPPFile file(in.path(), KrPPFile::Read);
    // No setByteOrder here; the little-endian fixture has no form that matches KR_PPFINDBEFORM, so
    // the form's descend fails fatally.
    EXPECT_FALSE(file.openForm(KR_PPFINDBEFORM));
    EXPECT_EQ(krtest::stopCount(), 2);
    EXPECT_NE(capture.all().find("krPPDescend(getFp(),&formInfo,NULL,type) failed! rval = 0"), std::string::npos);
    // rfind from position 0 only asks whether the capture begins with "Error: "; it must not,
    // because the ACK text from the missing file was captured first.
    EXPECT_EQ(capture.all().rfind("Error: ", 0), std::string::npos);  // the ACK line came first
}

}  // namespace

namespace {

TEST(KrPPFile, TableOfContentsWithRoomToSpareReadsBack)
{
    for (bool bigEndian : {true, false}) {
        SCOPED_TRACE(bigEndian);
        std::uint32_t flags = bigEndian ? KR_PPFINDBEFORM : KR_PPFINDLEFORM;
        krtest::TempFile out("spare.pp");
        {
            KrPPFile file(out.path(), KrPPFile::Write);
            file.setByteOrder(bigEndian);
            ASSERT_TRUE(file.openForm(flags));
            file.writeHeader(KrPPPair{3, 4});
            // Three slots, two used: the chunk is sized for all three (4 + 8 × 3 = 28 bytes), and
            // writeTOC stores the used count, 2, leaving the spare slot zero.
            file.reserveTOC(3);
            EXPECT_EQ(file.addTOCEntry(1, 100), 1);
            EXPECT_EQ(file.addTOCEntry(2, 200), 1);
            EXPECT_EQ(file.writeTOC(), 1);
        }
        // form 12 + hdr 16 + toc 8 + 28
        std::vector<std::uint8_t> bytes = out.read();
        ASSERT_EQ(bytes.size(), 64u);
        KrPPFile in(out.path(), KrPPFile::Read);
        in.setByteOrder(bigEndian);
        ASSERT_TRUE(in.openForm(flags));
        // 52 = 64 − 12, the size field without the form header.
        EXPECT_EQ(in.getFormInfo().size, 52u);
        KrPPPair pair{};
        ASSERT_TRUE(in.readHeader(&pair));
        EXPECT_EQ(pair.second, 4u);
        KrPPChunkInfo toc{};
        // Descends into the table through the chunk layer directly, to see its raw words rather
        // than what the object recorded.
        ASSERT_EQ(krPPDescend(in.getFp(), &toc, nullptr, 0), 1);
        std::uint32_t words[7];
        for (std::uint32_t& w : words)
            ASSERT_EQ(krPPRead32(in.getFp(), &w), 1);
        std::uint32_t expected[7] = {2, 1, 100, 2, 200, 0, 0};
        EXPECT_TRUE(std::equal(words, words + 7, expected));
    }
}

}  // namespace
