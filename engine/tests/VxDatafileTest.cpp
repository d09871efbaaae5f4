/*
 * Tests the datafile reader and writer on files written by hand, one per encoding, and on
 * deliberately broken ones. Each Fixture holds the same four chunks in binary and in text, and the
 * Encodings tests run once for each. Chunk interpretation goes through kChunks, whose only
 * handler, IndexHandler, reads through df->prims and records what it got in the global g_seen, so
 * every test resets g_seen before interpreting. Further tests cover refused blocks, choosing the
 * encoding from the first bytes, text chunk names, the datafile stack, nested closes, absent
 * primitives and array reads, all checked against the failures DiagRecorder collected.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/VxResource.h"
#include "engine/datafile/VxDatafile.h"
#include "engine/datafile/VxDfStruct.h"
#include "engine/tests/VxTestSupport.h"
#include "engine/token/VxToken.h"

namespace {

// Big-endian four bytes: B32(0x01020304) is the bytes 01 02 03 04, the order the binary encoding
// stores every 32-bit field in.
std::string B32(vx_uint32 v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }

// What the test chunk handler saw.
struct Seen {
    int calls = 0;
    vx_uint32 id = 0, length = 0, count = 0;
    std::string name;
    // The elements block_read returned, copied out so the reader's own allocation can be freed
    // inside the handler.
    std::vector<vx_uint32> block;
    vx_uint32 capacity = 0;  // 0: let the reader allocate the block
};
// Global because a chunk handler is a plain function with no user argument; Encodings::SetUp and
// the BadBlocks test reset it.
Seen g_seen;

// A MATERIAL_INDEX-shaped chunk: a count, a name and a block of 32-bit
// numbers.
int IndexHandler(vx_datafile* df, vx_uint32 id, vx_uint32 length, vx_uint32 count)
{
    ++g_seen.calls;
    g_seen.id = id;
    g_seen.length = length;
    g_seen.count = count;
    char name[VX_DF_NAME_BUFFER];
    // The name comes before the block, in the order the chunk stores them; the count has already
    // been read and arrives as the count argument.
    g_seen.name = df->prims->name_read(df, name);
    vx_uint32 buffer[4] = {};
    // In and out: the buffer's capacity in elements going in, the block's element count coming
    // back.
    vx_uint32 n = g_seen.capacity;
    auto* block = static_cast<vx_uint32*>(
        df->prims->block_read(df, g_seen.capacity ? buffer : nullptr, &n, 4, VX_RES_CLASS_STRING));
    // A null result, as for every refused block, leaves g_seen.block empty.
    g_seen.block.assign(block, block + (block ? n : 0));
    // Only a block the reader allocated is freed; buffer lives on the stack.
    if (block && block != buffer) VxResFree(block);
    return 0;
}

// Ids not listed here, such as FILE_INFO (18) and 99, are passed over by their length; END makes
// DfChunksInterpret return 1, and reaching the end of the file makes it return 0.
const vx_df_chunk_info kChunkInfo[] = {
    {VX_DF_CHUNK_END, 0, DfEndChunkRead},
    {22, 1, IndexHandler},
};
// The 2 must match the number of entries in kChunkInfo.
const vx_df_chunks kChunks = {2, kChunkInfo};

// One file in each encoding, byte by byte: FILE_INFO, a chunk no table
// knows, a MATERIAL_INDEX chunk with a count, the name "abc" and the block
// {1, 2}, then END.
struct Fixture {
    const char* label;
    int mode;
    std::string info, unknown, index, end;
    // The length the index chunk's header gives: bytes in binary (4 count + 4 "abc\0" + 4 element
    // count + 4 element size + 8 data = 24), lines in text (count, name, block, size and one data
    // line = 5).
    vx_uint32 indexLength;
};

// In the text unknown chunk, the blank lines are not counted, so its two lines are "whatever" and
// "  *END 0", and that END is passed over as chunk data rather than ending the file.
const Fixture kFixtures[] = {
    {"binary", VX_DF_MODE_BINARY, B32(18) + B32(8) + B32(0xFACE) + B32(2), B32(99) + B32(5) + "abcde",
     B32(22) + B32(24) + B32(2) + std::string("abc\0", 4) + B32(2) + B32(4) + B32(1) + B32(2), B32(0) + B32(0), 24},
    {"text", VX_DF_MODE_TEXT,
     "*FILE_INFO        3\n"
     "  struct    file_info\n"
     "    enum_32   FILE_TYPE_MODEL                          # type\n"
     "    uint_32   2                                        # version\n",
     "*0x00000063 2\nwhatever\n\n \t\n  *END 0\n",  // blank lines do not count
     "*MATERIAL_INDEX   5\n"
     " count 2\n"
     "  name \"abc\"\n"
     "  block 2\n"
     "  size 4\n"
     "    00000000: 0000000100000002\n",
     "*END              0\n", 5},
};

// Lets gtest print a parameter by its label instead of dumping the struct's bytes.
void PrintTo(const Fixture& f, std::ostream* os) { *os << f.label; }

class Encodings : public Datafiles, public ::testing::WithParamInterface<Fixture> {
protected:
    void SetUp() override
    {
        // The base setup runs first, then g_seen is cleared, so no test sees an earlier one's
        // handler results.
        Datafiles::SetUp();
        g_seen = Seen{};
    }
};

TEST_P(Encodings, HandWrittenFileReadsChunkByChunk)
{
    const Fixture& f = GetParam();
    // The unknown chunk sits between FILE_INFO and the index chunk, so the interpreter has to pass
    // over two chunks before the handler runs.
    Write("in.dat", f.info + f.unknown + f.index + f.end);
    // Taken before the open so the check after DfClose shows the close removed exactly what the
    // open pushed.
    const vx_uint32 depth = DfStackDepth();
    // 0 opens for reading; the writing tests pass 1.
    vx_datafile* df = DfOpen(Path("in.dat").c_str(), 0, VX_TOKEN_FLOAT);
    ASSERT_NE(df, nullptr);
    EXPECT_STREQ(df->prims->identifier, f.mode == VX_DF_MODE_TEXT ? "Read Text" : "Read Binary");
    EXPECT_EQ(DfTopType(), VX_DF_STACK_DATAFILE);
    // Stopped by END after passing over FILE_INFO and the unknown chunk, with exactly one handler
    // call.
    EXPECT_EQ(DfChunksInterpret(df, &kChunks), 1);  // stopped by END
    EXPECT_EQ(g_seen.calls, 1);
    EXPECT_EQ(g_seen.id, 22u);
    EXPECT_EQ(g_seen.length, f.indexLength);
    EXPECT_EQ(g_seen.count, 2u);
    EXPECT_EQ(g_seen.name, "abc");
    EXPECT_EQ(g_seen.block, (std::vector<vx_uint32>{1, 2}));
    // A second call after END meets the end of the file and returns 0.
    EXPECT_EQ(DfChunksInterpret(df, &kChunks), 0);  // end of file
    DfClose(df);
    EXPECT_EQ(DfStackDepth(), depth);
    EXPECT_TRUE(DiagRecorder::failures.empty()) << DiagRecorder::failures[0];
}

// A chunk whose length runs past the end of the file (a chunk no table
// knows, passed over; in binary also an END, after which the rest of the
// file would be passed over with it): a failure names the chunk and the
// file, and the interpreter stops at the end of the file.
TEST_P(Encodings, AChunkRunningPastTheEndOfTheFileIsAFailure)
{
    // Each case ends the file with a chunk whose length overruns it: in binary 1000 bytes given
    // where 5 follow, in text 50 lines where 1 follows.
    const Fixture& f = GetParam();
    const bool binary = f.mode == VX_DF_MODE_BINARY;
    struct Case {
        std::string body;
        const char* chunk;
        int result;
    };
    std::vector<Case> cases = {
        {f.index + (binary ? B32(99) + B32(1000) + "abcde" : "*0x00000063 50\nwhatever\n"), "99", 0}};
    // A binary END of length 1000 swallows the index chunk and the real END, yet the interpreter
    // still reports it as stopped by END (1).
    if (binary) cases.push_back({B32(0) + B32(1000) + f.index + f.end, "END", 1});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chunk);
        // Cleared per case because the whole failure list is compared, not just its first entry.
        DiagRecorder::failures.clear();
        Write("past.dat", f.info + c.body);
        vx_datafile* df = DfOpen(Path("past.dat").c_str(), 0, VX_TOKEN_FLOAT);
        ASSERT_NE(df, nullptr);
        EXPECT_EQ(DfChunksInterpret(df, &kChunks), c.result);
        EXPECT_EQ(DfChunksInterpret(df, &kChunks), 0);
        DfClose(df);
        // The failure names the chunk by its number, or as END, and ends with the reading context
        // of the file.
        EXPECT_EQ(DiagRecorder::failures,
                  std::vector<std::string>{std::string("Failure: DfChunksInterpret: chunk ") + c.chunk +
                                           " runs past the end of the file" + Reading(Path("past.dat"))});
    }
}

TEST_P(Encodings, WriterProducesTheHandWrittenForm)
{
    const Fixture& f = GetParam();
    // The mode is process-wide and not restored here, so later tests set their own mode before
    // writing.
    const int previous = DfWriteModeSet(f.mode);
    EXPECT_EQ(previous, VX_DF_MODE_BINARY);  // engine begin's choice
    // 1 opens for writing in the mode just set.
    vx_datafile* df = DfOpen(Path("out.dat").c_str(), 1, VX_TOKEN_FLOAT);
    ASSERT_NE(df, nullptr);
    DfFileInfoWrite(df, VX_DF_FILE_TYPE_MODEL);
    const vx_uint32 block[2] = {1, 2};
    // The length is summed before chunk_write because the header precedes the data: binary 4 + 4 +
    // 16 = 24, text 1 + 1 + 3 = 5 lines. The block arguments are 2 elements per run, runs 8 bytes
    // apart, 1 run of 4-byte elements.
    const vx_uint32 length =
        df->prims->count_size(df) + df->prims->name_size(df, "abc") + df->prims->block_size(df, block, 2, 8, 1, 4);
    EXPECT_EQ(length, f.indexLength);
    df->prims->chunk_write(df, 22, length);
    df->prims->count_write(df, 2);
    df->prims->name_write(df, "abc");
    df->prims->block_write(df, block, 2, 8, 1, 4);
    DfEndWrite(df);
    DfClose(df);
    // Writing must give back exactly the hand-written info, index and end, without the unknown
    // chunk.
    EXPECT_EQ(ReadText("out.dat"), f.info + f.index + f.end);
}

// Two runs of one 16-bit element each, 4 bytes apart, and a 40-byte block
// that takes two text data lines.
TEST_P(Encodings, BlocksWrittenInRunsReadBackWhole)
{
    const Fixture& f = GetParam();
    DfWriteModeSet(f.mode);
    vx_datafile* df = DfOpen(Path("runs.dat").c_str(), 1, VX_TOKEN_FLOAT);
    ASSERT_NE(df, nullptr);
    // With runs 4 bytes apart and one 2-byte element in each, only 0x0102 and 0x0304 are written;
    // the 0xFFFF entries in between are left out.
    const vx_uint16 runs[4] = {0x0102, 0xFFFF, 0x0304, 0xFFFF};
    vx_uint8 bytes[40];
    for (int i = 0; i < 40; ++i)
        bytes[i] = vx_uint8(i * 7);
    DfFileInfoWrite(df, VX_DF_FILE_TYPE_NONE);
    // Arguments: 1 element per run, a stride of 4 bytes, 2 runs, 2-byte elements, giving a block
    // of 2 elements.
    df->prims->block_write(df, runs, 1, 4, 2, 2);
    // The 40 bytes as one run; in text this needs two data lines, 32 bytes at address 00000000 and
    // 8 at 00000020.
    df->prims->block_write(df, bytes, 40, 40, 1, 1);
    // A null name, read back at the end of the test.
    df->prims->name_write(df, nullptr);
    // Text: block, size and two data lines = 4 lines; binary: 4 count + 4 size + 40 data = 48
    // bytes.
    EXPECT_EQ(df->prims->block_size(df, bytes, 40, 40, 1, 1), f.mode == VX_DF_MODE_TEXT ? 4u : 48u);
    DfClose(df);
    if (f.mode == VX_DF_MODE_TEXT) {
        EXPECT_NE(ReadText("runs.dat").find("  block 2\n  size 2\n    00000000: 01020304\n"), std::string::npos);
        EXPECT_NE(ReadText("runs.dat").find("\n    00000020: "), std::string::npos);
    } else {
        // Binary block: element count 2, element size 2, then the elements big-endian.
        EXPECT_NE(ReadText("runs.dat").find(B32(2) + B32(2) + "\x01\x02\x03\x04"), std::string::npos);
    }

    df = DfOpen(Path("runs.dat").c_str(), 0, VX_TOKEN_FLOAT);
    ASSERT_NE(df, nullptr);
    vx_uint32 len = 0;
    // Only FILE_INFO has a chunk header here; the blocks and the name follow it unframed.
    EXPECT_EQ(df->prims->chunk_read(df, &len), 18);
    vx_df_file_info info{};
    // Consumes FILE_INFO's structure so the next read starts at the first block.
    df->prims->struct_read(df, &g_df_file_info_template, &info);
    vx_uint16 two[2] = {};
    vx_uint32 n = 2;
    // Given a buffer, block_read fills it and returns that same pointer, with n set to the count
    // read.
    EXPECT_EQ(df->prims->block_read(df, two, &n, 2, VX_RES_CLASS_STRING), two);
    EXPECT_EQ(n, 2u);
    EXPECT_EQ(two[0], 0x0102);
    EXPECT_EQ(two[1], 0x0304);
    // Capacity 0 with a null buffer: the reader allocates the 40 bytes, and the caller frees them
    // with VxResFree.
    n = 0;
    auto* got = static_cast<vx_uint8*>(df->prims->block_read(df, nullptr, &n, 1, VX_RES_CLASS_STRING));
    ASSERT_NE(got, nullptr);
    ASSERT_EQ(n, 40u);
    EXPECT_EQ(std::memcmp(got, bytes, 40), 0);
    VxResFree(got);
    // A null name comes back empty in binary, as the text NULL in text.
    char name[VX_DF_NAME_BUFFER];
    EXPECT_STREQ(df->prims->name_read(df, name), f.mode == VX_DF_MODE_TEXT ? "NULL" : "");
    DfClose(df);
    EXPECT_TRUE(DiagRecorder::failures.empty()) << DiagRecorder::failures[0];
}

// A block longer than the caller's buffer: what fits is stored, the rest
// passed over, and the next chunk is read as usual.
TEST_P(Encodings, BlockLongerThanItsBufferKeepsWhatFits)
{
    const Fixture& f = GetParam();
    Write("in.dat", f.info + f.index + f.end);
    // The handler's buffer then holds one element of the index chunk's two.
    g_seen.capacity = 1;
    vx_datafile* df = DfOpen(Path("in.dat").c_str(), 0, VX_TOKEN_FLOAT);
    ASSERT_NE(df, nullptr);
    // END is still reached, so the part of the block that did not fit was passed over within its
    // chunk.
    EXPECT_EQ(DfChunksInterpret(df, &kChunks), 1);
    DfClose(df);
    EXPECT_EQ(g_seen.block, (std::vector<vx_uint32>{1}));
    ASSERT_EQ(DiagRecorder::failures.size(), 1u);
    // The failure names the element count the file gave, not the capacity.
    EXPECT_EQ(DiagRecorder::failures[0], (f.mode == VX_DF_MODE_TEXT ? "Failure: DfBlockReadText: block too long: 2"
                                                                    : "Failure: DfBlockReadBinary: block too long: 2") +
                                             Reading(Path("in.dat")));
}

// The label names each instance, as in Encodings.HandWrittenFileReadsChunkByChunk/binary.
INSTANTIATE_TEST_SUITE_P(Datafile, Encodings, ::testing::ValuesIn(kFixtures),
                         [](const auto& info) { return std::string(info.param.label); });

// Blocks whose element count the chunk cannot hold (including counts whose
// byte total passes 32 bits) are refused; the chunk is passed over and the
// next one read.
struct BadBlock {
    const char* label;
    std::string file;
    const char* failure;
};

const std::string kBinaryInfo = B32(18) + B32(8) + B32(0xFACE) + B32(2);
// Without the column padding of the written form, so the reader must take single spaces as
// separators.
const std::string kTextInfo = "*FILE_INFO 3\n  struct file_info\n    enum_32 FILE_TYPE_MODEL\n    uint_32 2\n";

// Each binary case gives the index chunk a length of 24, so 8 bytes are left for the data after
// count, name, element count and element size. Three 4-byte elements need 12; 0x40000001 elements
// need 0x100000004 bytes, which wraps to 4 in 32 bits and would seem to fit; size 2 differs from
// the handler's 4. In text, 100000 4-byte elements need far more data lines than the chunk's 5
// lines, and a first data line at address 00000004 instead of 00000000 is refused.
const BadBlock kBadBlocks[] = {
    {"binary_beyond_chunk",
     kBinaryInfo + B32(22) + B32(24) + B32(2) + std::string("abc\0", 4) + B32(3) + B32(4) + B32(1) + B32(2) + B32(0) +
         B32(0),
     "Failure: DfBlockReadBinary: block longer than its chunk: 3"},
    {"binary_count_wraps_32_bits",
     kBinaryInfo + B32(22) + B32(24) + B32(2) + std::string("abc\0", 4) + B32(0x40000001) + B32(4) + B32(1) + B32(2) +
         B32(0) + B32(0),
     "Failure: DfBlockReadBinary: block longer than its chunk: 1073741825"},
    {"binary_size_mismatch",
     kBinaryInfo + B32(22) + B32(24) + B32(2) + std::string("abc\0", 4) + B32(2) + B32(2) + B32(1) + B32(2) + B32(0) +
         B32(0),
     "Failure: block size mismatch"},
    {"text_beyond_chunk",
     kTextInfo + "*MATERIAL_INDEX 5\n count 2\n name \"abc\"\n block 100000\n size 4\n 00000000: 00000001\n*END 0\n",
     "Failure: DfBlockReadText: block longer than its chunk: 100000"},
    {"text_address_mismatch",
     kTextInfo + "*MATERIAL_INDEX 5\n count 2\n name \"abc\"\n block 2\n size 4\n 00000004: 0000000100000002\n*END 0\n",
     "Failure: block address mismatch"},
};

class BadBlocks : public Datafiles, public ::testing::WithParamInterface<BadBlock> {};

TEST_P(BadBlocks, AreRefusedAndTheirChunkPassedOver)
{
    Write("bad.dat", GetParam().file);
    // BadBlocks has no SetUp of its own, so g_seen is reset here.
    g_seen = Seen{};
    vx_datafile* df = DfOpen(Path("bad.dat").c_str(), 0, VX_TOKEN_FLOAT);
    ASSERT_NE(df, nullptr);
    // The refused chunk is passed over by its length, so the interpreter still reaches END.
    EXPECT_EQ(DfChunksInterpret(df, &kChunks), 1);  // END still reached
    DfClose(df);
    EXPECT_EQ(g_seen.calls, 1);
    // The handler ran once, but block_read returned null.
    EXPECT_TRUE(g_seen.block.empty());
    ASSERT_EQ(DiagRecorder::failures.size(), 1u);
    EXPECT_EQ(DiagRecorder::failures[0], GetParam().failure + Reading(Path("bad.dat")));
}

INSTANTIATE_TEST_SUITE_P(Datafile, BadBlocks, ::testing::ValuesIn(kBadBlocks),
                         [](const auto& info) { return std::string(info.param.label); });

// The first bytes decide the encoding; anything else is no datafile.
struct Opening {
    const char* label;
    std::string bytes;
    const char* identifier;  // null: not opened
};

// Binary needs a whole FILE_INFO header as its first 8 bytes, text a "*FILE_INFO" line in
// capitals; any other first chunk, lower-case names, fewer than 8 bytes and an empty file open
// nothing. Lines may end in CR LF.
const Opening kOpenings[] = {
    {"binary", kBinaryInfo, "Read Binary"},
    {"text", "*FILE_INFO 0\n", "Read Text"},
    {"text_crlf", "*FILE_INFO 0\r\n*0x3d 1\r\n x\r\n", "Read Text"},
    {"other_chunk_first", B32(0) + B32(0), nullptr},
    {"lower_case_text", "*file_info 0\n", nullptr},
    {"short", std::string("\0\0\0\x12", 4), nullptr},
    {"empty", "", nullptr},
};

class Openings : public Datafiles, public ::testing::WithParamInterface<Opening> {};

TEST_P(Openings, FirstBytesChooseTheEncoding)
{
    Write("f.dat", GetParam().bytes);
    // VX_TOKEN_FIXED here, so the check below shows that the scalar type given to the open is
    // stored on the datafile.
    vx_datafile* df = DfOpen(Path("f.dat").c_str(), 0, VX_TOKEN_FIXED);
    // A case with a null identifier expects no datafile and nothing further.
    if (!GetParam().identifier) {
        EXPECT_EQ(df, nullptr);
        return;
    }
    ASSERT_NE(df, nullptr);
    EXPECT_STREQ(df->prims->identifier, GetParam().identifier);
    EXPECT_EQ(df->scalar_type, VX_TOKEN_FIXED);
    // FILE_INFO is not in kChunks and is passed over; in the CR LF case chunk 0x3d and its single
    // line are passed over too.
    EXPECT_EQ(DfChunksInterpret(df, &kChunks), 0);  // FILE_INFO is skipped, then the end
    DfClose(df);
    EXPECT_TRUE(DiagRecorder::failures.empty());
}

INSTANTIATE_TEST_SUITE_P(Datafile, Openings, ::testing::ValuesIn(kOpenings),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(Datafiles, MissingFileOpensNothing) { EXPECT_EQ(DfOpen(Path("none.dat").c_str(), 0, VX_TOKEN_FLOAT), nullptr); }

TEST_F(Datafiles, TextChunkNamesAndNumbers)
{
    // Names are matched exactly; a numeric header is read with its base; an
    // unknown name stops the reading after its report.
    Write("t.dat", kTextInfo + "*0x3d 1\n junk\n*MATERIAL_OLD 1\n junk\n*PIXELMAP_X 0\n");
    vx_datafile* df = DfOpen(Path("t.dat").c_str(), 0, VX_TOKEN_FLOAT);
    ASSERT_NE(df, nullptr);
    vx_uint32 length = 0;
    EXPECT_EQ(df->prims->chunk_read(df, &length), 18);
    // skip passes over the chunk's length, counted in lines.
    df->prims->skip(df, length);
    EXPECT_EQ(df->prims->chunk_read(df, &length), 61);
    EXPECT_EQ(length, 1u);
    df->prims->skip(df, length);
    EXPECT_EQ(df->prims->chunk_read(df, &length), 4);
    df->prims->skip(df, length);
    // -1 marks the unknown name, with one failure report.
    EXPECT_EQ(df->prims->chunk_read(df, &length), -1);
    ASSERT_EQ(DiagRecorder::failures.size(), 1u);
    EXPECT_EQ(DiagRecorder::failures[0], "Failure: Chunk ID not known: PIXELMAP_X" + Reading(Path("t.dat")));
    DfClose(df);

    // Ids without a name of their own are written as numbers, so the
    // current material chunk does not come back as the old one.
    DfWriteModeSet(VX_DF_MODE_TEXT);
    df = DfOpen(Path("w.dat").c_str(), 1, VX_TOKEN_FLOAT);
    ASSERT_NE(df, nullptr);
    df->prims->chunk_write(df, VX_DF_CHUNK_MATERIAL_OLD, 0);
    df->prims->chunk_write(df, VX_DF_CHUNK_MATERIAL, 0);
    df->prims->chunk_write(df, VX_DF_CHUNK_PIXELMAP, 12);
    DfClose(df);
    // Named ids are padded to a 16-column field while the numeric form takes a single space, with
    // eight hex digits: MATERIAL as 0x0000003c, PIXELMAP as 0x0000003d.
    EXPECT_EQ(ReadText("w.dat"), "*MATERIAL_OLD     0\n*0x0000003c 0\n*0x0000003d 12\n");
}

TEST_F(Datafiles, StackRefusesOverflowUnderflowAndWrongTypes)
{
    // The stack may hold entries when the test begins; the test fills the stack from there and
    // pops back down to it.
    const vx_uint32 base = DfStackDepth();
    int marker = 0;
    while (DfStackDepth() < VX_DF_STACK_MAX)
        ASSERT_EQ(DfPush(VX_DF_STACK_MODEL, &marker, 7), 1);
    EXPECT_EQ(DfPush(VX_DF_STACK_MODEL, &marker, 7), 0);
    EXPECT_EQ(DfStackDepth(), VX_DF_STACK_MAX);
    // A wrong type leaves the entry where it is.
    EXPECT_EQ(DfPop(VX_DF_STACK_ACTOR, nullptr), nullptr);
    EXPECT_EQ(DfTop(VX_DF_STACK_ACTOR, nullptr), nullptr);
    vx_uint32 count = 0;
    // DfTop gives the pointer and, through count, the count that was pushed with it.
    EXPECT_EQ(DfTop(VX_DF_STACK_MODEL, &count), &marker);
    EXPECT_EQ(count, 7u);
    while (DfStackDepth() > base)
        EXPECT_EQ(DfPop(VX_DF_STACK_MODEL, nullptr), &marker);
    // Underflow is checked only when the stack started empty, so no entry present before the test
    // is popped.
    if (base == 0) {
        // DfTopType on an empty stack returns 0 with no report, while DfPop and DfTop each report
        // an underflow.
        EXPECT_EQ(DfTopType(), 0u);
        EXPECT_EQ(DfPop(VX_DF_STACK_MODEL, &count), nullptr);
        EXPECT_EQ(DfTop(VX_DF_STACK_MODEL, &count), nullptr);
    }
    std::vector<std::string> want = {"Failure: DatafileStack Overflow",
                                     "Failure: DatafileStack type mismatch, wanted 4, got 8",
                                     "Failure: DatafileStack type mismatch, wanted 4, got 8"};
    if (base == 0) {
        want.push_back("Failure: DatafileStack Underflow");
        want.push_back("Failure: DatafileStack Underflow");
    }
    EXPECT_EQ(DiagRecorder::failures, want);
}

TEST_F(Datafiles, CloseUnwindsNestedOpensToTheirOwnRecord)
{
    Write("a.dat", kBinaryInfo);
    const vx_uint32 base = DfStackDepth();
    vx_datafile* outer = DfOpen(Path("a.dat").c_str(), 0, VX_TOKEN_FLOAT);
    ASSERT_NE(outer, nullptr);
    int object = 0;
    DfPush(VX_DF_STACK_MATERIAL, &object, 1);
    vx_datafile* inner = DfOpen(Path("a.dat").c_str(), 0, VX_TOKEN_FLOAT);
    ASSERT_NE(inner, nullptr);
    DfPush(VX_DF_STACK_MODEL, &object, 1);
    DfPush(VX_DF_STACK_MODEL, &object, 1);
    // Closing the inner datafile pops its own record and the two models above it, leaving the
    // outer record and the material.
    DfClose(inner);
    EXPECT_EQ(DfStackDepth(), base + 2);
    EXPECT_EQ(DfTopType(), VX_DF_STACK_MATERIAL);
    // Closing the outer datafile also pops the material pushed above its record.
    DfClose(outer);
    EXPECT_EQ(DfStackDepth(), base);
    EXPECT_TRUE(DiagRecorder::failures.empty());
}

TEST_F(Datafiles, PrimitiveAnEncodingLacksIsAFatalReport)
{
    // A file opened for writing in the binary mode gets the write primitives, so the read
    // primitives called below are absent from it.
    vx_datafile* df = DfOpen(Path("w.dat").c_str(), 1, VX_TOKEN_FLOAT);
    ASSERT_NE(df, nullptr);
    // Each absent primitive reports a failure and returns a neutral value: 0 for count_read, -1
    // for chunk_read.
    EXPECT_EQ(df->prims->count_read(df), 0u);
    vx_uint32 length = 0;
    EXPECT_EQ(df->prims->chunk_read(df, &length), -1);
    DfClose(df);
    ASSERT_EQ(DiagRecorder::failures.size(), 2u);
    // Only the first of the two reports is checked for its text.
    EXPECT_NE(DiagRecorder::failures[0].find("datafile:1824"), std::string::npos);
    EXPECT_NE(DiagRecorder::failures[0].find("Invald file primitive call"), std::string::npos);
}

TEST_F(Datafiles, ArrayReadStopsAtTheEndOfTheFile)
{
    const vx_df_file_info infos[3] = {{1, 10}, {2, 20}, {6, 30}};
    vx_datafile* df = DfOpen(Path("a.dat").c_str(), 1, VX_TOKEN_FLOAT);
    ASSERT_NE(df, nullptr);
    // The count 2 limits the write to the first two of the three structures.
    EXPECT_EQ(DfStructWriteArray(df, &g_df_file_info_template, infos, 2), 2);
    DfClose(df);
    // The file holds two structures after a valid magic: the first is the
    // identification itself.
    Write("b.dat", kBinaryInfo + Read("a.dat"));
    df = DfOpen(Path("b.dat").c_str(), 0, VX_TOKEN_FLOAT);
    ASSERT_NE(df, nullptr);
    vx_uint8 header[8];
    // Reads the chunk header (id and length) raw, so the array read starts at the first structure.
    DfBinaryRead(df, header, 8);
    vx_df_file_info back[5] = {};
    // Room for 5, but the file ends after 3; back[3] and back[4] stay zeroed.
    EXPECT_EQ(DfStructReadArray(df, &g_df_file_info_template, back, 5), 3);
    EXPECT_EQ(back[0].type, 0xFACEu);
    EXPECT_EQ(back[2].version, 20u);
    DfClose(df);
}

}  // namespace
