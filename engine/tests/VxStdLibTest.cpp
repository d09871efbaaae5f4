/*
 * Checks the engine's formatting, scanning, comparison and conversion wrappers. The bounded printf
 * forms run over a table of buffer sizes and texts, with a sentinel byte after the size. The rest
 * are spot-checked for their standard results and for comparisons that give exactly -1, 0 or 1.
 */
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstring>
#include <string>

#include "engine/core/VxStdLib.h"

namespace {

// Turns its variadic arguments into the va_list that VxVSprintfN takes, so both bounded forms run
// on the same cases.
int CallVSprintfN(char* buffer, vx_uint32 size, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int n = VxVSprintfN(buffer, size, format, args);
    va_end(args);
    return n;
}

// For size 4 and ten digits, the v-form returns the 3 characters written and VxSprintfN returns
// the full 10; both leave "012".
struct BoundedCase {
    vx_uint32 size;
    const char* text;
    int vReturn;  // VxVSprintfN: characters written
    int nReturn;  // VxSprintfN: the whole length
    const char* expect;
};

class Bounded : public ::testing::TestWithParam<BoundedCase> {};

TEST_P(Bounded, NeverWritesPastTheSize)
{
    const BoundedCase& c = GetParam();
    for (int form = 0; form < 2; ++form) {
        // 2100 bytes hold the 2050-byte case and its sentinel.
        char buffer[2100];
        std::memset(buffer, '#', sizeof buffer);
        const int n =
            form == 0 ? CallVSprintfN(buffer, c.size, "%s", c.text) : VxSprintfN(buffer, c.size, "%s", c.text);
        EXPECT_EQ(n, form == 0 ? c.vReturn : c.nReturn);
        // With size 0 nothing is written, not even a terminator, so only the sentinel is checked.
        if (c.size > 0) {
            EXPECT_STREQ(buffer, c.expect);
        }
        EXPECT_EQ(buffer[c.size], '#') << "wrote past the size";
    }
}

const std::string kLong(2000, 'q');

INSTANTIATE_TEST_SUITE_P(Format, Bounded,
                         ::testing::Values(BoundedCase{4, "0123456789", 3, 10, "012"},
                                           BoundedCase{11, "0123456789", 10, 10, "0123456789"},
                                           BoundedCase{1, "abc", 0, 3, ""}, BoundedCase{0, "abc", 0, 3, ""},
                                           BoundedCase{2050, kLong.c_str(), 2000, 2000, kLong.c_str()}),
                         [](const ::testing::TestParamInfo<BoundedCase>& info) {
                             return "size_" + std::to_string(info.param.size) + "_text_" +
                                    std::to_string(std::strlen(info.param.text));
                         });

TEST(Format, WrappersKeepStandardMeaningsWithNormalisedSigns)
{
    char buffer[32];
    EXPECT_EQ(VxSprintf(buffer, "%d-%s", 12, "ab"), 5);
    EXPECT_STREQ(buffer, "12-ab");
    int a = 0, b = 0;
    EXPECT_EQ(VxSScanf("3 4", "%d %d", &a, &b), 2);
    EXPECT_EQ(a + b, 7);
    EXPECT_EQ(VxMemCmp("abc", "abd", 3), -1);
    EXPECT_EQ(VxMemCmp("abz", "abd", 3), 1);
    EXPECT_EQ(VxStrCmp("b", "a"), 1);
    EXPECT_EQ(VxStrCmp("a", "a"), 0);
    EXPECT_EQ(VxStrICmp("ABC", "abc"), 0);
    EXPECT_EQ(VxStrNICmp("ABCx", "abcy", 3), 0);
    EXPECT_EQ(VxStrToL("0x10", nullptr, 16), 16);
}

}  // namespace
