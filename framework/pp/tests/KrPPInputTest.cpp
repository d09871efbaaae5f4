/*
 * Drives the reader through the fixture titles, a reader aimed at the wrong chunk, the header and
 * TOC callbacks, hand-built damaged chunks and every truncation of the big-endian title. The
 * callbacks record what they receive in a Seen list. Each test can then check both what the reader
 * returned and which callbacks ran, in order. form() wraps raw chunk bytes in a big-endian "KRRT"
 * form, so each damaged case needs only its chunk.
 */
#include "framework/pp/KrPPInput.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/pp/tests/KrPPFixtures.h"
#include "framework/tests/KrTestSupport.h"

namespace {

struct Seen {
    std::vector<std::string> events;
};

// Returns 7 rather than 1 so a test can tell the reader passed back the callback's own result.
int onGroup(void* arg, void* data)
{
    static_cast<Seen*>(arg)->events.push_back("grp " + std::string(static_cast<const char*>(data), 3));
    return 7;
}

int onInfo(void* arg, void* data)
{
    const auto* info = static_cast<const KrPPMediaInfo*>(data);
    static_cast<Seen*>(arg)->events.push_back("info " + std::to_string(info->values[0]) + " " +
                                              std::to_string(info->values[1]) + " " + std::to_string(info->values[2]));
    return 1;
}

int onRef(void* arg, void* data)
{
    const auto* ref = static_cast<const KrPPMediaRecord*>(data);
    // The length counts the zero the reader appended, so the recorded string holds that zero too.
    static_cast<Seen*>(arg)->events.push_back("mref " + std::to_string(ref->kind) + " " + std::to_string(ref->length) +
                                              " " + std::string(ref->data, ref->length));
    return 1;
}

int onLeave(void* arg, void* data)
{
    // Leaving a media list passes null data; anything else is recorded as "leave?" and breaks the
    // expected list.
    static_cast<Seen*>(arg)->events.push_back(data ? "leave?" : "leave");
    return 1;
}

TEST(KrPPInput, ReadsTheHandWrittenTitleInEachByteOrder)
{
    for (bool bigEndian : {true, false}) {
        SCOPED_TRACE(bigEndian);
        krtest::TempFile in("title.pp");
        in.write(bigEndian ? krtest::ppBigEndianTitle() : krtest::ppLittleEndianTitle());
        KrPPInput* input = krOpenTitle(in.path(), bigEndian ? KR_PPFINDBEFORM : KR_PPFINDLEFORM);
        ASSERT_NE(input, nullptr);
        // krOpenTitle has already read the header and the table, so the single entry is available
        // and the position is 48, the start of "grp ".
        EXPECT_EQ(input->getNumTOCUsed(), 1);
        EXPECT_EQ(input->getTOCKey(0), 10u);
        EXPECT_EQ(input->getTOCEntry(0), 48);
        EXPECT_EQ(std::ftell(input->getFp()), 48);

        Seen seen;
        EXPECT_EQ(input->readGroup(onGroup, &seen), 7);
        EXPECT_EQ(std::ftell(input->getFp()), 60);  // past the pad byte
        EXPECT_EQ(input->readMediaInfo(onInfo, &seen), 1);
        EXPECT_EQ(input->readMediaRef(onRef, &seen), 1);
        EXPECT_EQ(input->leaveMediaList(onLeave, &seen), 1);
        EXPECT_EQ(std::ftell(input->getFp()), 114);
        // Length 6 is 5 for "hello" plus the zero the reader appends to kind 0 text.
        std::vector<std::string> expected = {"grp abc", "info 1 2 3", std::string("mref 0 6 hello") + '\0', "leave"};
        EXPECT_EQ(seen.events, expected);
        krCloseTitle(input);
    }
}

TEST(KrPPInput, ReaderOfAnotherChunkStepsOverIt)
{
    krtest::TempFile in("title.pp");
    in.write(krtest::ppBigEndianTitle());
    KrPPInput* input = krOpenTitle(in.path(), KR_PPFINDBEFORM);
    ASSERT_NE(input, nullptr);
    Seen seen;
    // The chunk here is "grp ", so readScene returns 0 without calling back but still moves past
    // it, pad included, to 60.
    EXPECT_EQ(input->readScene(onGroup, &seen), 0);  // the chunk is "grp "
    EXPECT_EQ(std::ftell(input->getFp()), 60);
    EXPECT_EQ(input->readForum(nullptr, nullptr), 0);  // the media list, stepped over whole
    EXPECT_EQ(std::ftell(input->getFp()), 114);
    EXPECT_TRUE(seen.events.empty());
    krCloseTitle(input);
}

TEST(KrPPInput, HeaderCallbackGetsThePair)
{
    krtest::TempFile in("title.pp");
    in.write(krtest::ppLittleEndianTitle());
    KrPPInput input(in.path());
    input.setByteOrder(false);
    ASSERT_TRUE(input.openForm(KR_PPFINDLEFORM));
    KrPPPair got{};
    auto copy = [](void* arg, void* data) {
        *static_cast<KrPPPair*>(arg) = *static_cast<KrPPPair*>(data);
        return 3;
    };
    EXPECT_EQ(input.readHeader(copy, &got), 3);
    EXPECT_EQ(got.first, 1u);
    EXPECT_EQ(got.second, 2u);
    // The TOC callback gets null data; it returns 4 only then, so the 4 proves it.
    EXPECT_EQ(input.readTOC([](void*, void* data) { return data ? 0 : 4; }, nullptr), 4);
}

// Big-endian form of type "KRRT" around the given chunks, with its size.
std::vector<std::uint8_t> form(const std::vector<std::uint8_t>& chunks)
{
    // The size field counts the chunk bytes only, not the form type, as in the fixture, where 114
    // − 12 = 102.
    std::uint32_t size = static_cast<std::uint32_t>(chunks.size());
    std::vector<std::uint8_t> bytes = {'P',
                                       'P',
                                       'B',
                                       'E',
                                       static_cast<std::uint8_t>(size >> 24),
                                       static_cast<std::uint8_t>(size >> 16),
                                       static_cast<std::uint8_t>(size >> 8),
                                       static_cast<std::uint8_t>(size),
                                       'K',
                                       'R',
                                       'R',
                                       'T'};
    bytes.insert(bytes.end(), chunks.begin(), chunks.end());
    return bytes;
}

TEST(KrPPInput, DamagedChunksGiveZeroWithoutAllocatingTheirClaims)
{
    // Each case claims more than its bytes back: a 0xFFFFFFF0-byte group with 2 bytes present, and
    // mref lengths 200 and 0xFFFFFFFF against 1 and 0 bytes of room. Others are a 4-byte mref
    // where kind and length need 8, a toc count of 0x7FFFFFFF in a chunk with room for none, a
    // 4-byte info chunk where 12 are needed, and a LIST of type ABCD.
    struct Case {
        const char* what;
        std::vector<std::uint8_t> chunks;
        int (KrPPInput::*reader)(KrPPCallback, void*);
    } cases[] = {
        {"group larger than the file", {'g', 'r', 'p', ' ', 0xFF, 0xFF, 0xFF, 0xF0, 'a', 'b'}, &KrPPInput::readGroup},
        {"mref data past its chunk",
         {'m', 'r', 'e', 'f', 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0, 200, 'x', 0},
         &KrPPInput::readMediaRef},
        {"mref length of 4 GB",
         {'m', 'r', 'e', 'f', 0, 0, 0, 8, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF},
         &KrPPInput::readMediaRef},
        {"mref too short for its fields", {'m', 'r', 'e', 'f', 0, 0, 0, 4, 0, 0, 0, 0}, &KrPPInput::readMediaRef},
        {"toc count the chunk cannot hold",
         {'t', 'o', 'c', ' ', 0, 0, 0, 4, 0x7F, 0xFF, 0xFF, 0xFF},
         &KrPPInput::readTOC},
        {"info chunk too short",
         {'L', 'I', 'S', 'T', 0, 0, 0, 16, 'M', 'R', 'F', 'L', 'i', 'n', 'f', 'o', 0, 0, 0, 4, 0, 0, 0, 1},
         &KrPPInput::readMediaInfo},
        {"list of another type",
         {'L', 'I', 'S', 'T', 0, 0, 0, 4, 'A', 'B', 'C', 'D', 1, 2, 3, 4},
         &KrPPInput::readMediaInfo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        krtest::TempFile in("damaged.pp");
        in.write(form(c.chunks));
        KrPPInput input(in.path());
        input.setByteOrder(true);
        ASSERT_TRUE(input.openForm(KR_PPFINDBEFORM));
        Seen seen;
        // onRef serves every reader; an empty Seen shows that none of them reached its callback.
        EXPECT_EQ((input.*c.reader)(onRef, &seen), 0);
        EXPECT_TRUE(seen.events.empty());
    }
}

TEST(KrPPInput, TruncatedTitlesGiveZeroResultsAndReportFailedDescends)
{
    const std::vector<std::uint8_t>& whole = krtest::ppBigEndianTitle();
    // Every length from 0 to 113 bytes of the 114-byte title.
    for (std::size_t length = 0; length < whole.size(); ++length) {
        SCOPED_TRACE(length);
        krtest::TraceCapture capture;
        krtest::TempFile in("cut.pp");
        in.write(std::vector<std::uint8_t>(whole.begin(), whole.begin() + static_cast<long>(length)));
        KrPPInput* input = krOpenTitle(in.path(), KR_PPFINDBEFORM);
        // Under 12 bytes even the form's header is incomplete, so krOpenTitle returns null after
        // the one fatal descend.
        if (length < 12) {
            EXPECT_EQ(input, nullptr);
            EXPECT_EQ(krtest::stopCount(), 1);  // the form's descend
            continue;
        }
        // From 12 bytes on the form opens, and krOpenTitle returns a reader even when the header
        // or the table is cut off.
        ASSERT_NE(input, nullptr);
        Seen seen;
        // A complete read adds up to 7 + 1 + 1 + 1 = 10.
        int results = input->readGroup(onGroup, &seen) + input->readMediaInfo(onInfo, &seen) +
                      input->readMediaRef(onRef, &seen) + input->leaveMediaList(onLeave, &seen);
        krCloseTitle(input);
        if (length + 1 == whole.size()) {
            // Only the last pad byte is missing: nothing reads it.
            EXPECT_EQ(results, 10);
            EXPECT_EQ(krtest::stopCount(), 0);
            continue;
        }
        // Something failed: a short read inside a chunk gives a 0 result, a
        // descend past the end the fatal report as well.
        EXPECT_LT(results, 10);
        int reports = 0;
        for (const std::string& line : capture.lines)
            reports += line.rfind("Error: ", 0) == 0;
        // Each fatal report is one "Error: " line and one stop, so the two counts match whatever
        // failed.
        EXPECT_EQ(reports, krtest::stopCount());
    }
}

}  // namespace
