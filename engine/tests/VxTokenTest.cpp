/*
 * Checks the built-in token table and the lookups over it. VxTokenFind maps names to numbers,
 * while VxTokenType and VxTokenIdentifier map back. VxTokenTypeFromName reads a type from the
 * name's ending through an ordered suffix table. VxTokenCreate adds runtime tokens after the
 * built-in ones. Tests also read the table arrays directly to check row order and the base length
 * kept per row.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/tests/VxTestSupport.h"
#include "engine/token/VxToken.h"

namespace {

TEST_F(VxToken, BuiltinTableHas497SortedRowsNumbered1To498Without292)
{
    using namespace vx_token_table;
    ASSERT_EQ(kBuiltinTokenCount, 497);
    // Indexed by token number 0 to 498; a repeated number would hit a slot already set.
    bool seen[499] = {};
    for (int i = 0; i < kBuiltinTokenCount; ++i) {
        const vx_token_row& row = kBuiltinTokens[i];
        ASSERT_GE(row.token, 1u);
        ASSERT_LE(row.token, 498u);
        EXPECT_FALSE(seen[row.token]) << row.identifier;
        seen[row.token] = true;
        // Identifiers must be in strictly ascending strcmp order, which also rules out duplicate
        // names.
        if (i) {
            EXPECT_LT(std::strcmp(kBuiltinTokens[i - 1].identifier, row.identifier), 0) << row.identifier;
        }
    }
    EXPECT_FALSE(seen[292]);
    // With no runtime tokens created, a null pattern counts just the 497 built-in rows.
    EXPECT_EQ(VxTokenCount(nullptr), 497);
}

struct RowCase {
    const char* identifier;
    vx_token token;
    vx_token type;
    // Name length without its type suffix: "IDENTIFIER_CSTR" keeps 15 - 5 = 10, while "COLOUR_RGB"
    // has type NONE and keeps all 10.
    vx_int32 base_length;
};

TEST_F(VxToken, SampleRows)
{
    const RowCase cases[] = {
        {"NONE", 1, VX_TOKEN_NONE, 4},
        {"OBJECT_CONTAINER", 36, VX_TOKEN_NONE, 16},
        {"IDENTIFIER_CSTR", 54, VX_TOKEN_CONSTANT_STRING, 10},
        {"WIDTH_I32", 69, VX_TOKEN_INT_32, 5},
        {"PIXEL_TYPE_U8", 75, VX_TOKEN_UINT_8, 10},
        {"INDEXED_B", 86, VX_TOKEN_BOOLEAN, 7},
        {"OUTPUT_FACILITY_O", 95, VX_TOKEN_OBJECT, 15},
        {"ORIGIN_V2_I", 96, VX_TOKEN_VECTOR2_INTEGER, 6},
        {"PIXEL_CHANNELS_TL", 79, VX_TOKEN_TOKEN_LIST, 14},
        {"FOG_RGB", 150, VX_TOKEN_COLOUR_RGB, 3},
        {"MAP_MATRIX_M23_F", 200, VX_TOKEN_MATRIX23_FLOAT, 10},
        {"MODEL_TO_VIEW_M34_X", 235, VX_TOKEN_MATRIX34_FIXED, 13},
        {"TEXTURE_TVL", 395, VX_TOKEN_TOKEN_VALUE_LIST, 7},
        {"WINDOW_HANDLE_H", 405, VX_TOKEN_HANDLE, 13},
        {"VXENGINE_PATH_STR", 419, VX_TOKEN_STRING, 13},
        {"INTEL_386", 427, VX_TOKEN_NONE, 9},
        {"MIP_MODIFIER_I8", 485, VX_TOKEN_INT_8, 12},
        {"BLENDED", 498, VX_TOKEN_NONE, 7},
        // The plain values whose names look typed.
        {"COLOUR_RGB", 14, VX_TOKEN_NONE, 10},
        {"DIRECT3D_RGB", 415, VX_TOKEN_NONE, 12},
        {"GEOMETRY_X", 186, VX_TOKEN_NONE, 10},
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.identifier);
        EXPECT_EQ(VxTokenFind(c.identifier), c.token);
        EXPECT_EQ(VxTokenType(c.token), c.type);
        EXPECT_STREQ(VxTokenIdentifier(c.token), c.identifier);
        bool found = false;
        // Scans the whole table, since rows are sorted by name, not by number.
        for (int i = 0; i < vx_token_table::kBuiltinTokenCount; ++i) {
            const vx_token_row& row = vx_token_table::kBuiltinTokens[i];
            if (row.token == c.token) {
                EXPECT_EQ(row.base_length, c.base_length);
                found = true;
            }
        }
        EXPECT_TRUE(found);
    }
    // Number 292 is the gap, so it has no identifier and type 0.
    EXPECT_EQ(VxTokenIdentifier(292), nullptr);
    EXPECT_EQ(VxTokenType(292), 0u);
}

TEST_F(VxToken, SuffixTableOrder)
{
    using namespace vx_token_table;
    // The first entry that fits a name wins, so positions are checked at the start, middle and
    // end.
    ASSERT_EQ(kTypeSuffixCount, 37);
    EXPECT_STREQ(kTypeSuffixes[0].suffix, "_M34_X");
    EXPECT_EQ(kTypeSuffixes[0].type, VX_TOKEN_MATRIX34_FIXED);
    EXPECT_STREQ(kTypeSuffixes[12].suffix, "_CSTR");
    EXPECT_STREQ(kTypeSuffixes[35].suffix, "_B");
    EXPECT_STREQ(kTypeSuffixes[36].suffix, "");
    EXPECT_EQ(kTypeSuffixes[36].type, VX_TOKEN_NONE);
}

struct SuffixCase {
    const char* name;
    vx_token type;
    vx_int32 suffix_length;
};

TEST_F(VxToken, TypeFromNameTakesTheFirstSuffixThatFits)
{
    const SuffixCase cases[] = {
        {"A_TL", VX_TOKEN_TOKEN_LIST, 3},    // "_TL" before "_T"
        {"A_OL", VX_TOKEN_OBJECT_LIST, 3},   // "_OL" before "_O"
        {"A_PL", VX_TOKEN_POINTER_LIST, 3},  // "_PL" before "_P"
        {"A_CSTR", VX_TOKEN_CONSTANT_STRING, 5},
        {"A_STR", VX_TOKEN_STRING, 4},
        {"A_V3_F", VX_TOKEN_VECTOR3_FLOAT, 5},
        {"A_M4_X", VX_TOKEN_MATRIX4_FIXED, 5},
        {"A_U16", VX_TOKEN_UINT_16, 4},
        {"A_H", VX_TOKEN_HANDLE, 2},
        {"A_A", VX_TOKEN_ANGLE, 2},
        {"_B", VX_TOKEN_NONE, 0},  // must be longer than the suffix
        {"PLAIN", VX_TOKEN_NONE, 0},
    };
    for (const SuffixCase& c : cases) {
        SCOPED_TRACE(c.name);
        // len starts at -1 so the check shows it is written even when no suffix fits, as 0.
        vx_int32 len = -1;
        EXPECT_EQ(VxTokenTypeFromName(c.name, &len), c.type);
        EXPECT_EQ(len, c.suffix_length);
    }
}

TEST_F(VxToken, CreateNumbersRuntimeTokensFrom499)
{
    // Runtime numbering starts right after the last built-in token, 498.
    EXPECT_EQ(VxTokenCreate("SPEED_F", 0), 499u);
    EXPECT_EQ(VxTokenType(499), VX_TOKEN_FLOAT);
    // Creating an existing name returns its number again, even when a different type is asked for.
    EXPECT_EQ(VxTokenCreate("SPEED_F", 0), 499u);
    EXPECT_EQ(VxTokenCreate("SPEED_F", VX_TOKEN_INT_32), 499u);
    // A name with no suffix gets 0 even when a type is supplied, and so does a bare suffix.
    EXPECT_EQ(VxTokenCreate("SPEED", VX_TOKEN_FLOAT), 0u);
    EXPECT_EQ(VxTokenCreate("_F", VX_TOKEN_FLOAT), 0u);
    EXPECT_EQ(VxTokenCreate("speed_f", 0), 500u);  // identifiers are case-sensitive
    EXPECT_EQ(VxTokenCreate("WIDTH_I32", 0), VX_TOKEN_WIDTH_I32);
    // 497 built-in rows plus SPEED_F and speed_f; the pattern search after this returns 500, the
    // newer one.
    EXPECT_EQ(VxTokenCount(nullptr), 499);
    // Newest first from the head.
    EXPECT_EQ(VxTokenFind("SPEED*"), 500u);
}

TEST_F(VxToken, FindByPattern)
{
    // A trailing '*' matches any identifier starting with the text before it.
    vx_token t = VxTokenFind("WIDTH*");
    ASSERT_NE(t, 0u);
    EXPECT_EQ(std::strncmp(VxTokenIdentifier(t), "WIDTH", 5), 0);
    vx_token many[16];
    // Stores at most the given count and returns how many it stored; VxTokenCount on the same
    // pattern must agree.
    vx_int32 n = VxTokenFindMany("WIDTH*", many, 16);
    EXPECT_EQ(n, VxTokenCount("WIDTH*"));
    EXPECT_EQ(n, 6);  // _I32, _MIN_I32, _MAX_I32, _OPTIMUM_I32, _T, _TL
    EXPECT_EQ(VxTokenFindMany("WIDTH*", many, 2), 2);
    EXPECT_EQ(VxTokenFind("NO_SUCH_TOKEN"), 0u);
}

}  // namespace
