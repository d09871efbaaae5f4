/*
 * Drives the lexer over in-memory strings and a temporary file, and checks token kinds and values,
 * number parsing, clamped 16.16 fixed-point conversion, vector and matrix parsing, and error
 * messages. Each test gets a new lexer with two keywords and an error callback that appends
 * messages to g_errors, so expected errors are compared as whole lists. Sources form a stack:
 * Start pushes a string named "input" and advances once so current holds the first token. Cases
 * that reuse one lexer pop every source first.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "engine/token/VxLexer.h"

namespace {

// The callback receives only the lexer, so messages collect here, cleared by each test or case
// that checks them.
std::vector<std::string> g_errors;

void Record(vx_lexer*, const char* message) { g_errors.emplace_back(message); }

const vx_lexer_keyword kKeywords[] = {{"true", VX_LEX_KEYWORD_TRUE}, {"false", VX_LEX_KEYWORD_FALSE}};

class VxLexer : public ::testing::Test {
protected:
    vx_lexer* lexer = nullptr;
    void SetUp() override
    {
        g_errors.clear();
        lexer = VxLexerAllocate(kKeywords, 2);
        ASSERT_NE(lexer, nullptr);
        // A new lexer has no previous handler to return.
        EXPECT_EQ(VxLexerErrorSet(lexer, Record), nullptr);
    }
    void TearDown() override { VxLexerFree(lexer); }
    void Start(const char* text)
    {
        ASSERT_EQ(VxLexerPushString(lexer, text, "input"), VX_OK);
        // Loads the first token into current.
        VxLexerAdvance(lexer);
    }
};

struct TokenCase {
    const char* text;
    vx_int32 kind;
    vx_int32 integer;
    float real;
    const char* string;
};

TEST_F(VxLexer, SingleTokens)
{
    // Worked cases: 0x1F is 31; a leading 0 means octal, so 010 is 8 and 09 is invalid; 4294967295
    // = 2^32 − 1 reads as −1 in 32 bits; tRUE matches the keyword "true" but False does not.
    const TokenCase cases[] = {
        {"0x1F", VX_LEX_INTEGER, 31, 0, nullptr},
        {"010", VX_LEX_INTEGER, 8, 0, nullptr},
        {"0", VX_LEX_INTEGER, 0, 0, nullptr},
        {"4294967295", VX_LEX_INTEGER, -1, 0, nullptr},
        {"3.5", VX_LEX_REAL, 0, 3.5f, nullptr},
        {"1.5e2", VX_LEX_REAL, 0, 150.0f, nullptr},
        {"abc_9", VX_LEX_IDENTIFIER, 0, 0, "abc_9"},
        {"\"two words\"", VX_LEX_STRING, 0, 0, "two words"},
        {"tRUE", VX_LEX_KEYWORD_TRUE, 0, 0, nullptr},
        {"False", VX_LEX_IDENTIFIER, 0, 0, "False"},  // the first letter must match exactly
        {"[", '[', 0, 0, nullptr},
        {"\"open\nx", VX_LEX_ERROR, 0, 0, "Unterminated string"},
        {"\x01", VX_LEX_ERROR, 0, 0, "Unexpected character"},
        {"09", VX_LEX_ERROR, 0, 0, "Invalid number"},
        {"0x1.8", VX_LEX_ERROR, 0, 0, "Invalid number"},  // no hexadecimal floats
        {"1.5f", VX_LEX_ERROR, 0, 0, "Invalid number"},
        {"", VX_LEX_END, 0, 0, nullptr},
    };
    for (const TokenCase& c : cases) {
        SCOPED_TRACE(c.text);
        // Drops sources left over from the previous case.
        while (VxLexerPop(lexer)) {}
        Start(c.text);
        EXPECT_EQ(lexer->current, c.kind);
        // Values are checked only for kinds that set them; error tokens carry their message in
        // value.string.
        if (c.kind == VX_LEX_INTEGER) {
            EXPECT_EQ(lexer->value.integer, c.integer);
        }
        if (c.kind == VX_LEX_REAL) {
            EXPECT_FLOAT_EQ(lexer->value.real, c.real);
        }
        if (c.string) {
            EXPECT_STREQ(lexer->value.string, c.string);
        }
    }
}

TEST_F(VxLexer, SignsAreSeparateTokens)
{
    Start("x = -3.5");
    EXPECT_EQ(lexer->current, VX_LEX_IDENTIFIER);
    EXPECT_STREQ(lexer->value.string, "x");
    VxLexerAdvance(lexer);
    EXPECT_EQ(lexer->current, '=');
    VxLexerAdvance(lexer);
    EXPECT_EQ(lexer->current, '-');
    // Consumes the '-' and the number, leaving the end of input.
    EXPECT_FLOAT_EQ(VxParseFloat(lexer), -3.5f);
    EXPECT_EQ(lexer->current, VX_LEX_END);
}

TEST_F(VxLexer, CommentsAndLines)
{
    VxLexerCommentSet(lexer, '#');
    Start("a # b\nc");
    EXPECT_STREQ(lexer->value.string, "a");
    EXPECT_EQ(lexer->source->line, 1);
    VxLexerAdvance(lexer);
    EXPECT_EQ(lexer->current, VX_LEX_IDENTIFIER);
    EXPECT_STREQ(lexer->value.string, "c");
    EXPECT_EQ(lexer->source->line, 2);
    char pos[64];
    VxLexerPosition(lexer, pos, sizeof pos);
    // Position is "name:line " with a trailing space.
    EXPECT_STREQ(pos, "input:2 ");
}

TEST_F(VxLexer, SourcesStack)
{
    // Sources without names.
    ASSERT_EQ(VxLexerPushString(lexer, "outer", nullptr), VX_OK);
    ASSERT_EQ(VxLexerPushString(lexer, "inner", nullptr), VX_OK);
    // The last source pushed is read first.
    VxLexerAdvance(lexer);
    EXPECT_STREQ(lexer->value.string, "inner");
    char pos[16] = "x";
    VxLexerPosition(lexer, pos, sizeof pos);
    // Nameless sources give an empty position, overwriting the "x".
    EXPECT_STREQ(pos, "");
    VxLexerAdvance(lexer);
    EXPECT_STREQ(lexer->value.string, "outer");
    VxLexerAdvance(lexer);
    EXPECT_EQ(lexer->current, VX_LEX_END);
    // Both sources were used up, so the stack is empty.
    EXPECT_EQ(VxLexerPop(lexer), nullptr);
}

TEST_F(VxLexer, FileSource)
{
    // The process id keeps concurrent runs apart.
    std::string path = ::testing::TempDir() + "lexer_input-" + std::to_string(::getpid()) + ".txt";
    std::FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("first\n[1,2]\n", f);
    std::fclose(f);
    ASSERT_EQ(VxLexerPushFile(lexer, path.c_str()), VX_OK);
    VxLexerAdvance(lexer);
    EXPECT_STREQ(lexer->value.string, "first");
    VxLexerAdvance(lexer);
    vx_int32 v[2] = {};
    EXPECT_EQ(VxParseVectorFixed(lexer, v, 2), 2);
    // 2 in 16.16 is 2 × 65536.
    EXPECT_EQ(v[1], 131072);
    // A missing file is refused with VX_ERROR_FAILED.
    EXPECT_EQ(VxLexerPushFile(lexer, (path + ".missing").c_str()), VX_ERROR_FAILED);
    std::remove(path.c_str());
}

TEST_F(VxLexer, NumberParsers)
{
    // "+-" combine into one minus, giving −2.
    Start("+-2 7 1.75 x 4");
    EXPECT_EQ(VxParseInteger(lexer), -2);
    EXPECT_EQ(VxParseFixed(lexer), 7 << 16);
    // 1.75 × 65536 = 114688 = 0x1C000.
    EXPECT_EQ(VxParseFixed(lexer), 0x1C000);
    EXPECT_EQ(VxParseFixed(lexer), 0);  // x is reported and skipped
    EXPECT_EQ(VxParseInteger(lexer), 4);
    ASSERT_EQ(g_errors.size(), 1u);
    EXPECT_EQ(g_errors[0], "expecting a fixed");
}

struct IntegerCase {
    const char* text;
    vx_int32 value;
    const char* error;  // reported message, or null
};

// Reals are truncated and held to the 32-bit range, the sign included.
TEST_F(VxLexer, IntegerParserHoldsRealsToTheRange)
{
    // "+-0.5" truncates to 0; "1.e39" exceeds the float maximum of about 3.4e38, so it is reported
    // and still consumed, reaching the end.
    const IntegerCase cases[] = {
        {"7.e12", INT32_MAX, nullptr},
        {"-7.e12", INT32_MIN, nullptr},
        {"2147483520.", 2147483520, nullptr},  // the largest float below 2^31
        {"2147483648.", INT32_MAX, nullptr},
        {"-2147483648.", INT32_MIN, nullptr},
        {"-2147483904.", INT32_MIN, nullptr},  // the next float below -2^31
        {"-2.9", -2, nullptr},
        {"+-0.5", 0, nullptr},
        {"-2147483648", INT32_MIN, nullptr},
        {"1.e39", 0, "expecting an integer"},  // beyond a float: no real at all
    };
    for (const IntegerCase& c : cases) {
        SCOPED_TRACE(c.text);
        g_errors.clear();
        while (VxLexerPop(lexer)) {}
        Start(c.text);
        EXPECT_EQ(VxParseInteger(lexer), c.value);
        // Every input is consumed completely.
        EXPECT_EQ(lexer->current, VX_LEX_END);
        EXPECT_EQ(g_errors, c.error ? std::vector<std::string>{c.error} : std::vector<std::string>{});
    }
}

TEST_F(VxLexer, FixedFromRealHoldsToTheRange)
{
    const struct {
        double real;
        // Worked numbers: 32767.99998 × 65536 ≈ 2147483646.7, truncated to 0x7FFFFFFE; 32768 ×
        // 65536 = 2^31, one past INT32_MAX, so it holds at the maximum; −32768 gives exactly
        // INT32_MIN.
        vx_int32 fixed;
    } cases[] = {
        {1.75, 0x1C000},
        {-1.75, -0x1C000},
        {32767.99998, 0x7FFFFFFE},
        {32768.0, INT32_MAX},
        {-32768.0, INT32_MIN},
        {1e12, INT32_MAX},
        {-1e12, INT32_MIN},
        {std::numeric_limits<double>::infinity(), INT32_MAX},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.real);
        EXPECT_EQ(VxFixedFromReal(c.real), c.fixed);
    }
}

struct VectorCase {
    const char* text;
    vx_int32 max;
    vx_int32 result;
    std::vector<vx_int32> values;
    std::vector<std::string> errors;
};

TEST_F(VxLexer, Vectors)
{
    // For "[1,2,3,4]" with max 3 the result is 4, the first three values are checked and ']' is
    // reported missing; "1]" lacks '[' and gives 0.
    const VectorCase cases[] = {
        {"[1, 2]", 3, 2, {65536, 131072}, {}},
        {"[1,2,3]", 3, 3, {65536, 131072, 196608}, {}},
        {"[1,2,3,4]", 3, 4, {65536, 131072, 196608}, {"expected ']'"}},
        {"[-0.5]", 1, 1, {-32768}, {}},
        {"[]", 2, 0, {}, {}},
        {"1]", 2, 0, {}, {"expected '['"}},
    };
    for (const VectorCase& c : cases) {
        SCOPED_TRACE(c.text);
        g_errors.clear();
        while (VxLexerPop(lexer)) {}
        Start(c.text);
        vx_int32 v[4] = {};
        // v has room for four values, so no case writes past it.
        EXPECT_EQ(VxParseVectorFixed(lexer, v, c.max), c.result);
        for (size_t i = 0; i < c.values.size(); ++i)
            EXPECT_EQ(v[i], c.values[i]);
        EXPECT_EQ(g_errors, c.errors);
    }
}

TEST_F(VxLexer, Matrices)
{
    Start("[[1,2,3],[4,5,6]]");
    float m[6] = {};
    // Three columns by two rows return 2 rows; m[5] is row 2, column 3.
    EXPECT_EQ(VxParseMatrixFloat(lexer, m, 3, 2), 2);
    EXPECT_FLOAT_EQ(m[5], 6.0f);
    EXPECT_EQ(lexer->current, VX_LEX_END);
    EXPECT_TRUE(g_errors.empty());
    while (VxLexerPop(lexer)) {}
    Start("[[1,2],[3,4],[5,6]]");
    vx_int32 f[4] = {};
    // The third row does not fit in two rows: two are read, f[3] is 4 << 16, and the missing ']'
    // is reported.
    EXPECT_EQ(VxParseMatrixFixed(lexer, f, 2, 2), 2);
    EXPECT_EQ(f[3], 4 << 16);
    EXPECT_EQ(g_errors, std::vector<std::string>{"expected ']'"});
}

struct ErrorCase {
    vx_int32 expected;
    const char* message;
};

TEST_F(VxLexer, TokenErrorMessages)
{
    // 7 is no token kind and 200 no keyword, so each gets the "unknown" wording.
    const ErrorCase cases[] = {
        {VX_LEX_END, "expected end of file"},    {VX_LEX_IDENTIFIER, "expected an identifier"},
        {VX_LEX_STRING, "expected a string"},    {VX_LEX_INTEGER, "expected an integer"},
        {VX_LEX_REAL, "expected a real number"}, {'=', "expected '='"},
        {7, "expected unknown token 7"},         {VX_LEX_KEYWORD_TRUE, "expected 'true'"},
        {200, "expected unknown keyword 200"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.message);
        g_errors.clear();
        while (VxLexerPop(lexer)) {}
        Start("[ ]");
        // After reporting, the lexer skips to the end of input.
        VxLexerTokenError(lexer, c.expected);
        EXPECT_EQ(g_errors, std::vector<std::string>{c.message});
        EXPECT_EQ(lexer->current, VX_LEX_END);  // skipped to the end
    }
    // An error token reports its own message.
    g_errors.clear();
    Start("\"open");
    // A current error token reports its own message instead of the expected kind.
    VxLexerTokenError(lexer, VX_LEX_STRING);
    EXPECT_EQ(g_errors, std::vector<std::string>{"Unterminated string"});
}

}  // namespace
