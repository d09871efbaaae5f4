// Driver-visible: a driver module may include this header and call what it declares.
//
// Token-value lists: arrays of (token, value) pairs ended by token 0, the
// templates that convert between such lists and plain record fields, the
// "name=value" text parser, list comparison, and the small token-keyed
// associative array that the system configuration is kept in.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/VxTypes.h"
#include "engine/token/VxToken.h"

// A value is pointer-sized: it may hold a pointer, and 32-bit kinds use
// its first 32 bits.
union vx_value {
    vx_int32 i32;
    vx_uint32 u32;
    float f;
    vx_int32 x;  // 16.16 fixed point
    vx_token t;
    vx_boolean b;
    void* p;
    const char* s;
    std::uintptr_t word;
};

struct vx_token_value {
    vx_token t;
    vx_value v;
};
static_assert(sizeof(vx_value) == sizeof(void*));
static_assert(offsetof(vx_token_value, v) == sizeof(void*) && sizeof(vx_token_value) == 2 * sizeof(void*));

// Template entry flags.
constexpr vx_uint16 VX_TV_QUERY = 1;
constexpr vx_uint16 VX_TV_SET = 2;
constexpr vx_uint16 VX_TV_ALL = 4;       // listed by query-all
constexpr vx_uint16 VX_TV_CONSTANT = 8;  // the offset word is the value
// The sets of them that drivers' property templates use: answered alone,
// answered and listed by query-all, and either with the value in the entry.
constexpr vx_uint16 VX_TV_QUERY_LISTED = VX_TV_QUERY | VX_TV_ALL;
constexpr vx_uint16 VX_TV_QUERY_CONSTANT = VX_TV_QUERY | VX_TV_CONSTANT;
constexpr vx_uint16 VX_TV_QUERY_LISTED_CONSTANT = VX_TV_QUERY | VX_TV_ALL | VX_TV_CONSTANT;

// Conversion codes.
enum : vx_int16 {
    VX_TV_CONV_ARGUMENT = 1,
    VX_TV_CONV_CUSTOM = 2,
    VX_TV_CONV_COPY = 3,
    VX_TV_CONV_WORDS_2 = 4,  // .. VX_TV_CONV_WORDS_16 = 9: 2, 3, 4, 6, 12, 16 words
    VX_TV_CONV_WORDS_16 = 9,
    VX_TV_CONV_I8 = 10,
    VX_TV_CONV_I16 = 11,
    VX_TV_CONV_U8 = 12,
    VX_TV_CONV_U16 = 13,
    VX_TV_CONV_FLOAT_AS_FIXED = 14,
    VX_TV_CONV_FIXED_AS_FLOAT = 15,
    // 16 .. 27: 2, 3, 4, 6, 12, 16 float fields as fixed values (even
    // codes) or fixed fields as float values (odd codes).
    VX_TV_CONV_V2_FLOAT_AS_FIXED = 16,
    VX_TV_CONV_M4_FIXED_AS_FLOAT = 27,
    VX_TV_CONV_STRING = 28,
    VX_TV_CONV_TOKEN_LIST = 29,
    VX_TV_CONV_NOT_ONE = 30,
    VX_TV_CONV_BIT = 31,
    VX_TV_CONV_BIT_INVERTED = 32,
};

// The text field of conversion 28.
constexpr std::size_t VX_TV_STRING_FIELD = 64;

struct vx_tv_template_entry;

// The functions of a custom (code 2) entry; its argument points at this.
struct vx_tv_custom {
    vx_error (*query)(vx_value* pvalue, void** pextra, std::size_t* pextra_size, const vx_tv_template_entry* entry,
                      void* record);
    vx_error (*set)(void* record, const vx_tv_template_entry* entry, vx_value value);
    std::size_t (*extra_size)(const vx_tv_template_entry* entry, void* record);
};

struct vx_tv_template_entry {
    vx_token token;         // 0: taken from the name on first use
    const char* name;       // may be null
    std::uintptr_t offset;  // of the field, or the constant value
    vx_uint16 flags;
    vx_int16 conversion;
    std::uintptr_t argument;  // constant, bit mask or vx_tv_custom*
    vx_uint32 change_mask;    // ORed into the caller's flags when set
};
static_assert(offsetof(vx_tv_template_entry, name) == 8 && offsetof(vx_tv_template_entry, offset) == 16 &&
              offsetof(vx_tv_template_entry, flags) == 24 && offsetof(vx_tv_template_entry, conversion) == 26 &&
              offsetof(vx_tv_template_entry, argument) == 32 && offsetof(vx_tv_template_entry, change_mask) == 40 &&
              sizeof(vx_tv_template_entry) == 48);
static_assert(sizeof(vx_tv_custom) == 3 * sizeof(void*));

struct vx_tv_template {
    vx_int32 n_entries;
    vx_tv_template_entry* entries;
    vx_token lowest;
    vx_int32 range;  // 0 until the maps are built
    vx_tv_template_entry** query_map;
    vx_tv_template_entry** set_map;
    void* parent;
};
static_assert(offsetof(vx_tv_template, entries) == 8 && offsetof(vx_tv_template, lowest) == 16 &&
              offsetof(vx_tv_template, range) == 20 && offsetof(vx_tv_template, query_map) == 24 &&
              offsetof(vx_tv_template, set_map) == 32 && offsetof(vx_tv_template, parent) == 40 &&
              sizeof(vx_tv_template) == 48);

// A template over the caller's entries (not copied; tokens of named
// entries are written into them when the maps are built).
vx_tv_template* VxTVTemplateAllocate(void* parent, vx_tv_template_entry* entries, vx_int32 count);
void VxTVTemplateFree(vx_tv_template* tpl);

// True for token types whose value is a whole pointer (pointers, objects,
// handles, texts, lists, vectors and matrices, which travel by address);
// every other value is 32 bits.
bool VxTokenTypeHoldsPointer(vx_token type);

// Queries one token into *pvalue. Values that do not fit a pair's value
// go into the extra buffer (*pextra, advanced past what is used, with
// *pextra_size reduced). 0x1001 when the token is not queryable, 0x1004
// when the extra buffer is missing or too small.
vx_error VxTokenValueQuery(vx_value* pvalue, void** pextra, std::size_t* pextra_size, vx_token token, void* record,
                           vx_tv_template* tpl);
// Fills every queryable pair of list; *pcount = pairs filled.
vx_error VxTokenValueQueryMany(vx_token_value* list, void** pextra, std::size_t* pextra_size, vx_int32* pcount,
                               void* record, vx_tv_template* tpl);
vx_error VxTokenValueQueryManySize(std::size_t* psize, const vx_token_value* list, void* record, vx_tv_template* tpl);
// A pair for every entry flagged VX_TV_ALL and the terminator, with the
// values that need extra space placed after the list in the same buffer.
// 0x1004 when it does not fit.
vx_error VxTokenValueQueryAll(vx_token_value* buffer, std::size_t size, void* record, vx_tv_template* tpl);
vx_error VxTokenValueQueryAllSize(std::size_t* psize, void* record, vx_tv_template* tpl);
// Sets one token; 0x1001 when it is not settable, 0x1002 for constants.
// The entry's change mask is ORed into *pflags (when given).
vx_error VxTokenValueSet(void* record, vx_uint32* pflags, vx_token token, vx_value value, vx_tv_template* tpl);
vx_error VxTokenValueSetMany(void* record, vx_int32* pcount, vx_uint32* pflags, const vx_token_value* list,
                             vx_tv_template* tpl);
void VxTokenValueDump(const vx_token_value* list);  // does nothing

// Parses comma-separated definitions ("w=640,title=\"x\",indexed") into
// list, at most size bytes, strings stored at the end of the buffer.
vx_error VxStringToTokenValue(vx_token_value* list, std::size_t size, const char* text);

// 1 when the lists hold the same pairs in the same order (both null: 1).
vx_int32 VxTokenValueCompare(const vx_token_value* a, const vx_token_value* b);
// The same, skipping pairs whose token is in the zero-terminated tokens.
vx_int32 VxTokenValueComparePartial(const vx_token_value* a, const vx_token_value* b, const vx_token* tokens);

// The associative array: pairs in insertion order, one per token.
// STRING-typed values are copied and owned by the array.
struct vx_associative_array {
    vx_token_value* pairs;
    vx_int32 count;
    vx_int32 capacity;
};

vx_associative_array* VxAssociativeArrayAllocate(void* parent);
void VxAssociativeArrayFree(vx_associative_array* array);
// 0x1002 when growing fails (the old contents are kept).
vx_error VxAssociativeArraySet(vx_associative_array* array, vx_token token, vx_value value);
vx_error VxAssociativeArrayRemove(vx_associative_array* array, vx_token token);
vx_error VxAssociativeArrayQuery(vx_associative_array* array, vx_token token, vx_value* pvalue);
