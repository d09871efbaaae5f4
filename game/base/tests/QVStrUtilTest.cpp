/*
 * Checks two string helpers: qv_strcmp orders texts with null before any text and compares bytes
 * as unsigned, and strmap swaps one character for another in place, returns its argument and
 * passes null through.
 */
#include "game/base/QVStrUtil.h"

#include <gtest/gtest.h>

namespace {

TEST(QVStrUtil, CompareAcceptsNullTexts)
{
    struct Case {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {nullptr, "", -1}, {"", nullptr, 1}, {nullptr, nullptr, 0}, {"key", "key", 0}, {"key", "keys", -1},
        {"b", "a", 1},     {"", "", 0},      {"Key", "key", -1},    {"\xE9", "e", 1},  // bytes compare unsigned
    };
    for (const Case& c : cases) {
        const int result = qv_strcmp(c.a, c.b);
        // (result > 0) - (result < 0) folds any result to -1, 0 or 1, so the table checks only the
        // sign; e.g. 7 becomes 1.
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << (c.a ? c.a : "(null)") << " / " << (c.b ? c.b : "(null)");
    }
    EXPECT_EQ(qv_strcmp(nullptr, ""), -1);
    EXPECT_EQ(qv_strcmp("", nullptr), 1);
}

TEST(QVStrUtil, StrmapSwapsEveryOccurrenceInPlace)
{
    char name[] = "old oak door ";
    EXPECT_EQ(strmap(name, ' ', '_'), name);
    EXPECT_STREQ(name, "old_oak_door_");
    char none[] = "lever";
    EXPECT_STREQ(strmap(none, ' ', '_'), "lever");
    EXPECT_EQ(strmap(nullptr, ' ', '_'), nullptr);
}

}  // namespace
