// The built-in tokens, sorted by identifier (byte order), and the type
// suffixes in the order they are tried. The rows are kept by hand in
// VxTokenRows.inc: a new token is a new row in its sorted place, with the
// number that drivers know it by. engine/VxTokenNumbers.cpp checks that
// the rows stay sorted and that every token number the engine's headers
// name agrees with its row; it stands above the engine's modules, so the
// tokens, which nearly everything uses, include none of their headers.
#include <iterator>

#include "engine/token/VxToken.h"

namespace vx_token_table {

constexpr vx_token_row kBuiltinTokens[] = {
#include "engine/token/VxTokenRows.inc"
};

// clang-format off
constexpr vx_token_suffix kTypeSuffixes[] = {
    {"_M34_X", 26},
    {"_M23_F", 28},
    {"_M23_X", 25},
    {"_M34_F", 29},
    {"_V3_X", 20},
    {"_V4_X", 21},
    {"_M4_F", 30},
    {"_M4_X", 27},
    {"_V3_I", 17},
    {"_V4_F", 24},
    {"_V2_X", 19},
    {"_V2_I", 16},
    {"_CSTR", 32},
    {"_V4_I", 18},
    {"_V2_F", 22},
    {"_V3_F", 23},
    {"_STR", 31},
    {"_U32", 10},
    {"_RGB", 14},
    {"_I16", 7},
    {"_U16", 8},
    {"_TVL", 355},
    {"_I32", 9},
    {"_OL", 33},
    {"_I8", 5},
    {"_PL", 35},
    {"_TL", 34},
    {"_U8", 6},
    {"_H", 354},
    {"_P", 3},
    {"_X", 11},
    {"_T", 4},
    {"_A", 13},
    {"_O", 15},
    {"_F", 12},
    {"_B", 2},
    {"", 1},
};
// clang-format on

constexpr int kBuiltinTokenCount = 497;
constexpr int kTypeSuffixCount = 37;

static_assert(std::size(kBuiltinTokens) == kBuiltinTokenCount);
static_assert(std::size(kTypeSuffixes) == kTypeSuffixCount);

}  // namespace vx_token_table
