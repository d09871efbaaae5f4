// Driver-visible, except VxTokenBegin, VxTokenEnd and the built-in table, which are the engine's own.
//
// Tokens: the 32-bit numbers that name every property crossing an
// interface inside the engine. Each token has an identifier and a value
// type; the value types are themselves tokens (NONE 1 .. OBJECT_CONTAINER
// 36). The built-in tokens keep fixed numbers because drivers outside the
// program use the same numbers; tokens created at run time are numbered
// from VX_TOKEN_FIRST_RUNTIME upward.
#pragma once

#include "engine/core/VxList.h"
#include "engine/core/VxTypes.h"

using vx_token = vx_uint32;

// Value types and the few tokens the engine itself refers to by number.
enum : vx_token {
    VX_TOKEN_NONE = 1,
    VX_TOKEN_BOOLEAN = 2,
    VX_TOKEN_POINTER = 3,
    VX_TOKEN_TOKEN = 4,
    VX_TOKEN_INT_8 = 5,
    VX_TOKEN_UINT_8 = 6,
    VX_TOKEN_INT_16 = 7,
    VX_TOKEN_UINT_16 = 8,
    VX_TOKEN_INT_32 = 9,
    VX_TOKEN_UINT_32 = 10,
    VX_TOKEN_FIXED = 11,
    VX_TOKEN_FLOAT = 12,
    VX_TOKEN_ANGLE = 13,
    VX_TOKEN_COLOUR_RGB = 14,
    VX_TOKEN_OBJECT = 15,
    VX_TOKEN_VECTOR2_INTEGER = 16,
    VX_TOKEN_VECTOR3_INTEGER = 17,
    VX_TOKEN_VECTOR4_INTEGER = 18,
    VX_TOKEN_VECTOR2_FIXED = 19,
    VX_TOKEN_VECTOR3_FIXED = 20,
    VX_TOKEN_VECTOR4_FIXED = 21,
    VX_TOKEN_VECTOR2_FLOAT = 22,
    VX_TOKEN_VECTOR3_FLOAT = 23,
    VX_TOKEN_VECTOR4_FLOAT = 24,
    VX_TOKEN_MATRIX23_FIXED = 25,
    VX_TOKEN_MATRIX34_FIXED = 26,
    VX_TOKEN_MATRIX4_FIXED = 27,
    VX_TOKEN_MATRIX23_FLOAT = 28,
    VX_TOKEN_MATRIX34_FLOAT = 29,
    VX_TOKEN_MATRIX4_FLOAT = 30,
    VX_TOKEN_STRING = 31,
    VX_TOKEN_CONSTANT_STRING = 32,
    VX_TOKEN_OBJECT_LIST = 33,
    VX_TOKEN_TOKEN_LIST = 34,
    VX_TOKEN_POINTER_LIST = 35,
    VX_TOKEN_OBJECT_CONTAINER = 36,
    VX_TOKEN_WIDTH_I32 = 69,
    VX_TOKEN_HEIGHT_I32 = 72,
    VX_TOKEN_PIXEL_BITS_I32 = 76,
    VX_TOKEN_MODE_U32 = 94,
    VX_TOKEN_HANDLE = 354,
    VX_TOKEN_TOKEN_VALUE_LIST = 355,
    VX_TOKEN_REGISTRY_STR = 417,
    VX_TOKEN_INI_STR = 418,
    VX_TOKEN_VXENGINE_PATH_STR = 419,
    VX_TOKEN_VXENGINE_DRIVERS_STR = 420,
    VX_TOKEN_DEFAULT_DEVICE_STR = 421,
    VX_TOKEN_VXENGINE_DEVICES_STR = 422,
    VX_TOKEN_VXENGINE_DEVELOPER_B = 442,
    VX_TOKEN_VXENGINE_USE_MMX_B = 443,
    VX_TOKEN_VXENGINE_USE_CMOV_B = 444,
};

constexpr vx_token VX_TOKEN_FIRST_RUNTIME = 499;

// One row of the built-in table: identifier, value type, number and base
// length (the identifier's length without its type suffix).
struct vx_token_row {
    const char* identifier;
    vx_token type;
    vx_token token;
    vx_int32 base_length;
};

// A type suffix and the value type it gives.
struct vx_token_suffix {
    const char* suffix;
    vx_token type;
};

namespace vx_token_table {
// Sorted by identifier (byte order); kept by hand in VxTokenTable.cpp.
extern const vx_token_row kBuiltinTokens[];
extern const int kBuiltinTokenCount;
// In the order they are tried; the last is the empty suffix (NONE).
extern const vx_token_suffix kTypeSuffixes[];
extern const int kTypeSuffixCount;
}  // namespace vx_token_table

// A registry entry.
struct vx_token_entry {
    vx_node node;
    const char* identifier;
    vx_token type;
    vx_token token;
    vx_int32 base_length;
};

// Starts the registry: every built-in entry added at the head in table
// order, next number 499. Run-time tokens of an earlier begin are freed.
void VxTokenBegin();
// Frees the run-time tokens and empties the registry.
void VxTokenEnd();

// The existing token of exactly this identifier (case-sensitive), else a
// new one. With a type the identifier must end with that type's suffix and
// be longer than it (else 0); with type 0 the type comes from the first
// suffix the identifier ends with. 0 for a null or empty identifier or
// when memory runs out.
vx_token VxTokenCreate(const char* identifier, vx_token type);
const char* VxTokenIdentifier(vx_token token);
vx_token VxTokenType(vx_token token);
// The first token from the head whose identifier matches the pattern.
vx_token VxTokenFind(const char* pattern);
vx_int32 VxTokenFindMany(const char* pattern, vx_token* tokens, vx_int32 max);
// Matches, or all tokens for a null pattern.
vx_int32 VxTokenCount(const char* pattern);

// The suffix that type's names end with, or null for a type without one.
const char* VxTokenTypeSuffix(vx_token type);
// The type a name's suffix gives (NONE when none), and the suffix length.
vx_token VxTokenTypeFromName(const char* name, vx_int32* suffix_length);

// The first token whose base name equals name (length and text, without
// case) and whose type is one of the n types; stores its type in *ptype.
// 0 when none matches.
vx_token VxTokenFindByBase(const char* name, const vx_token* types, int n, vx_token* ptype);
