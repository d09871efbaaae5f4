// Numbers in the save game: written to read back the same float, whole
// numbers as short as before, and the older six-digit form still read.
#include "game/base/SaveNumber.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <locale>
#include <sstream>
#include <string>

namespace {

// Runs a value through WriteSaveNumber into a fresh stream, so each case compares the exact
// characters a save file would hold.
std::string Written(float value)
{
    std::ostringstream out;
    WriteSaveNumber(out, value);
    return out.str();
}

TEST(SaveNumber, EveryFloatReadsBackTheSame)
{
    const float inf = std::numeric_limits<float>::infinity();
    // The texts show whole numbers without an exponent, up to 1234567. Other values get nine
    // significant digits with trailing zeros dropped: 0.1f is written 0.100000001 and 0.5f stays
    // 0.5. Nine digits are enough for each of these floats to read back equal.
    struct Case {
        float value;
        const char* text;
    } cases[] = {
        {0.0f, "0"},
        {3.0f, "3"},
        {-42.0f, "-42"},
        {999999.0f, "999999"},
        {1234567.0f, "1234567"},
        {12345.67f, "12345.6699"},
        {0.1f, "0.100000001"},
        {0.5f, "0.5"},
        {1e20f, "1.00000002e+20"},
        {-1.5e-7f, "-1.50000005e-07"},
        {std::numeric_limits<float>::max(), "3.40282347e+38"},
        {inf, "inf"},
        {-inf, "-inf"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Written(c.value), c.text);
        // Starts at -1 so that a parse reporting success without storing the value fails the
        // equality check.
        float read = -1.0f;
        ASSERT_TRUE(ParseSaveNumber(c.text, &read)) << c.text;
        EXPECT_EQ(read, c.value) << c.text;
    }
    // NaN never compares equal to itself, so it is checked apart with isnan instead of through the
    // case table.
    EXPECT_EQ(Written(std::nanf("")), "nan");
    float nan = 0.0f;
    ASSERT_TRUE(ParseSaveNumber("nan", &nan));
    EXPECT_TRUE(std::isnan(nan));
}

// A stream whose locale writes a decimal comma still gets a point.
struct Comma : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    std::string do_grouping() const override { return "\3"; }
    char do_thousands_sep() const override { return '.'; }
};

TEST(SaveNumber, TheLocaleDoesNotChangeTheForm)
{
    std::ostringstream out;
    // The locale takes the new facet and deletes it when the last locale using it goes.
    out.imbue(std::locale(std::locale::classic(), new Comma));
    WriteSaveNumber(out, 1234567.5f);
    out << ' ';
    WriteSaveNumber(out, 0.25f);
    EXPECT_EQ(out.str(), "1234567.5 0.25");
}

TEST(SaveNumber, OlderSavesAndOtherWordsRead)
{
    // The six-digit form loses digits, so 1.23457e+06 reads as 1234570. An empty word, a lone
    // sign, a double sign, trailing letters, a comma, hex or a value beyond float range are
    // rejected.
    struct Case {
        const char* text;
        bool ok;
        float value;
    } cases[] = {
        {"1.23457e+06", true, 1234570.0f},
        {"12345.7", true, 12345.7f},
        {"+2", true, 2.0f},
        {"-0", true, -0.0f},
        {"1e-05", true, 1e-5f},
        {"", false, 0.0f},
        {"+", false, 0.0f},
        {"+-2", false, 0.0f},
        {"2x", false, 0.0f},
        {"x", false, 0.0f},
        {"1,5", false, 0.0f},
        {"0x10", false, 0.0f},
        {"1e99", false, 0.0f},
    };
    for (const Case& c : cases) {
        // 99 marks an untouched output: a failed parse must leave it as it was.
        float value = 99.0f;
        EXPECT_EQ(ParseSaveNumber(c.text, &value), c.ok) << c.text;
        EXPECT_EQ(value, c.ok ? c.value : 99.0f) << c.text;
    }
}

TEST(SaveNumber, AStreamReadsOneWordAndFailsOnAnythingElse)
{
    // Words are taken one at a time across spaces and newlines. "word" fails, sets the stream's
    // failbit and leaves c at 5.
    std::istringstream in("  1.5 \n-2 word 7");
    float a = 0.0f, b = 0.0f, c = 5.0f;
    EXPECT_TRUE(ReadSaveNumber(in, &a));
    EXPECT_TRUE(ReadSaveNumber(in, &b));
    EXPECT_FALSE(ReadSaveNumber(in, &c));
    EXPECT_TRUE(in.fail());
    EXPECT_EQ(a, 1.5f);
    EXPECT_EQ(b, -2.0f);
    EXPECT_EQ(c, 5.0f);
    std::istringstream empty("   ");
    EXPECT_FALSE(ReadSaveNumber(empty, &c));
    EXPECT_EQ(c, 5.0f);
}

}  // namespace
