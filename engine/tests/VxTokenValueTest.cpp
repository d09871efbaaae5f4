/*
 * Exercises token-value handling. A vx_tv_template maps tokens to Record fields by offset. Each
 * entry adds a conversion, flags for query, set, constant and whole-record queries, a bit for
 * boolean fields and a change mask. The Set and Query calls, with their Many and All forms, read
 * and write a Record through it. Later tests parse "name=value" text into a zero-terminated pair
 * list, compare such lists and use an associative array keyed by token.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "engine/device/VxDevice.h"
#include "engine/pixelmap/VxPixelmap.h"
#include "engine/tests/VxTestSupport.h"
#include "engine/token/VxToken.h"
#include "engine/token/VxTokenValue.h"

namespace {

// ---- Templates ----

struct Record {
    vx_int32 width;
    float scale;
    vx_int32 fixed_scale;
    vx_uint32 flags;
    vx_int8 small;
    vx_uint16 word;
    float position[3];
    char title[64];
    vx_uint32* tokens;
    void* handle;
};

class VxTemplate : public VxToken {
protected:
    // INDEXED_B's bit 0x10 is the one set or cleared in flags. VERSION_U32 is constant: its offset
    // column 0x10004 comes back as the value itself, and setting it fails. PIXEL_CHANNELS_TL can
    // only be queried. Entries without VX_TV_ALL are left out of whole-record queries.
    vx_tv_template_entry entries[11] = {
        {0, "WIDTH_I32", offsetof(Record, width), VX_TV_QUERY | VX_TV_SET | VX_TV_ALL, VX_TV_CONV_COPY, 0, 0x1},
        {0, "FOG_MIN_X", offsetof(Record, scale), VX_TV_QUERY | VX_TV_SET, VX_TV_CONV_FLOAT_AS_FIXED, 0, 0x2},
        {0, "FOG_MAX_F", offsetof(Record, fixed_scale), VX_TV_QUERY | VX_TV_SET, VX_TV_CONV_FIXED_AS_FLOAT, 0, 0x4},
        {0, "INDEXED_B", offsetof(Record, flags), VX_TV_QUERY | VX_TV_SET | VX_TV_ALL, VX_TV_CONV_BIT, 0x10, 0x8},
        {0, "MIP_MODIFIER_I8", offsetof(Record, small), VX_TV_QUERY | VX_TV_SET, VX_TV_CONV_I8, 0, 0x10},
        {0, "MIP_MAX_U8", offsetof(Record, word), VX_TV_QUERY | VX_TV_SET, VX_TV_CONV_U16, 0, 0x20},
        {0, "POSITION_V3_F", offsetof(Record, position), VX_TV_QUERY | VX_TV_SET | VX_TV_ALL, 5, 0, 0x40},
        {0, "TITLE_CSTR", offsetof(Record, title), VX_TV_QUERY | VX_TV_SET | VX_TV_ALL, VX_TV_CONV_STRING, 0, 0x80},
        {0, "PIXEL_CHANNELS_TL", offsetof(Record, tokens), VX_TV_QUERY, VX_TV_CONV_TOKEN_LIST, 0, 0},
        {0, "VERSION_U32", 0x10004, VX_TV_QUERY | VX_TV_SET | VX_TV_CONSTANT | VX_TV_ALL, VX_TV_CONV_COPY, 0, 0},
        {0, "WINDOW_HANDLE_H", offsetof(Record, handle), VX_TV_QUERY | VX_TV_SET, VX_TV_CONV_COPY, 0, 0x100},
    };
    vx_tv_template* tpl = nullptr;
    Record rec{};

    void SetUp() override
    {
        // Base set-up runs before the template is allocated, and TearDown frees the template
        // before the base tears down, in reverse order.
        VxToken::SetUp();
        tpl = VxTVTemplateAllocate(nullptr, entries, 11);
        ASSERT_NE(tpl, nullptr);
    }
    void TearDown() override
    {
        VxTVTemplateFree(tpl);
        VxToken::TearDown();
    }
};

TEST_F(VxTemplate, SetConvertsAndCollectsChangeMasks)
{
    vx_uint32 changed = 0;
    vx_value v{};
    v.i32 = 640;
    EXPECT_EQ(VxTokenValueSet(&rec, &changed, VX_TOKEN_WIDTH_I32, v, tpl), VX_OK);
    v = {};
    v.x = 0x18000;  // 1.5
    // FOG_MIN_X takes a 16.16 fixed value into a float field, so 0x18000 is stored as 1.5f.
    EXPECT_EQ(VxTokenValueSet(&rec, &changed, VxTokenFind("FOG_MIN_X"), v, tpl), VX_OK);
    v = {};
    v.f = 2.25f;
    // FOG_MAX_F goes the other way: 2.25f is stored as 2 * 0x10000 + 0x4000 = 0x24000.
    EXPECT_EQ(VxTokenValueSet(&rec, &changed, VxTokenFind("FOG_MAX_F"), v, tpl), VX_OK);
    v = {};
    v.b = 1;
    EXPECT_EQ(VxTokenValueSet(&rec, &changed, VxTokenFind("INDEXED_B"), v, tpl), VX_OK);
    EXPECT_EQ(rec.width, 640);
    EXPECT_FLOAT_EQ(rec.scale, 1.5f);
    EXPECT_EQ(rec.fixed_scale, 0x24000);
    EXPECT_EQ(rec.flags, 0x10u);
    // Each successful set ORs its entry's change mask into changed.
    EXPECT_EQ(changed, 0x1u | 0x2u | 0x4u | 0x8u);

    // Not settable: no change flags.
    changed = 0;
    EXPECT_EQ(VxTokenValueSet(&rec, &changed, VxTokenFind("PIXEL_CHANNELS_TL"), v, tpl), VX_ERROR_TOKEN_NOT_HANDLED);
    EXPECT_EQ(VxTokenValueSet(&rec, &changed, 1, v, tpl), VX_ERROR_TOKEN_NOT_HANDLED);  // below the range
    // A constant entry fails outright rather than reporting the token unhandled.
    EXPECT_EQ(VxTokenValueSet(&rec, &changed, VxTokenFind("VERSION_U32"), v, tpl), VX_ERROR_FAILED);
    EXPECT_EQ(changed, 0u);

    v = {};
    v.b = 0;
    rec.flags = 0x11;
    // changed may be null; clearing the 0x10 bit leaves the unrelated 0x1 bit in flags.
    EXPECT_EQ(VxTokenValueSet(&rec, nullptr, VxTokenFind("INDEXED_B"), v, tpl), VX_OK);
    EXPECT_EQ(rec.flags, 0x1u);
}

TEST_F(VxTemplate, QueryConvertsFieldsAndUsesTheExtraBuffer)
{
    rec.width = -3;
    rec.scale = 0.5f;
    rec.fixed_scale = 0x30000;
    rec.small = -7;
    rec.word = 65000;
    rec.position[0] = 1, rec.position[1] = 2, rec.position[2] = 3;
    std::strcpy(rec.title, "abcde");
    vx_value v{};
    EXPECT_EQ(VxTokenValueQuery(&v, nullptr, nullptr, VX_TOKEN_WIDTH_I32, &rec, tpl), VX_OK);
    EXPECT_EQ(v.i32, -3);
    EXPECT_EQ(VxTokenValueQuery(&v, nullptr, nullptr, VxTokenFind("FOG_MIN_X"), &rec, tpl), VX_OK);
    // Float 0.5 is queried as fixed 0x8000.
    EXPECT_EQ(v.x, 0x8000);
    EXPECT_EQ(VxTokenValueQuery(&v, nullptr, nullptr, VxTokenFind("FOG_MAX_F"), &rec, tpl), VX_OK);
    EXPECT_FLOAT_EQ(v.f, 3.0f);
    EXPECT_EQ(VxTokenValueQuery(&v, nullptr, nullptr, VxTokenFind("MIP_MODIFIER_I8"), &rec, tpl), VX_OK);
    // The signed 8-bit field is sign-extended, so -7 stays -7.
    EXPECT_EQ(v.i32, -7);
    EXPECT_EQ(VxTokenValueQuery(&v, nullptr, nullptr, VxTokenFind("MIP_MAX_U8"), &rec, tpl), VX_OK);
    EXPECT_EQ(v.u32, 65000u);
    EXPECT_EQ(VxTokenValueQuery(&v, nullptr, nullptr, VxTokenFind("VERSION_U32"), &rec, tpl), VX_OK);
    EXPECT_EQ(v.u32, 0x10004u);
    // Tokens with no template entry are not handled.
    EXPECT_EQ(VxTokenValueQuery(&v, nullptr, nullptr, VxTokenFind("HEIGHT_I32"), &rec, tpl),
              VX_ERROR_TOKEN_NOT_HANDLED);

    // A vector needs 12 extra bytes.
    vx_token pos = VxTokenFind("POSITION_V3_F");
    alignas(8) char extra[32];
    void* p = extra;
    std::size_t left = 8;
    // Values too big for a vx_value go into the caller's extra buffer. 8 bytes left cannot hold
    // three floats, and having no buffer at all is also too small.
    EXPECT_EQ(VxTokenValueQuery(&v, &p, &left, pos, &rec, tpl), VX_ERROR_BUFFER_TOO_SMALL);
    EXPECT_EQ(VxTokenValueQuery(&v, nullptr, nullptr, pos, &rec, tpl), VX_ERROR_BUFFER_TOO_SMALL);
    left = sizeof extra;
    // On success v.p points at the space used, and the cursor and remaining size both move by 12,
    // so later queries append after it.
    ASSERT_EQ(VxTokenValueQuery(&v, &p, &left, pos, &rec, tpl), VX_OK);
    EXPECT_EQ(v.p, static_cast<void*>(extra));
    EXPECT_EQ(p, static_cast<void*>(extra + 12));
    EXPECT_EQ(left, sizeof extra - 12);
    EXPECT_FLOAT_EQ(static_cast<float*>(v.p)[2], 3.0f);

    // Text rounded up to whole words; a null token list gives an empty one.
    ASSERT_EQ(VxTokenValueQuery(&v, &p, &left, VxTokenFind("TITLE_CSTR"), &rec, tpl), VX_OK);
    EXPECT_STREQ(v.s, "abcde");
    EXPECT_EQ(left, sizeof extra - 12 - 8);
    // The token list field is null, so the query writes an empty list into the buffer, just the 0
    // terminator.
    ASSERT_EQ(VxTokenValueQuery(&v, &p, &left, VxTokenFind("PIXEL_CHANNELS_TL"), &rec, tpl), VX_OK);
    EXPECT_EQ(static_cast<vx_uint32*>(v.p)[0], 0u);
}

TEST_F(VxTemplate, PointerFieldsKeepTheWholePointer)
{
    vx_value v{};
    v.p = &rec;
    vx_token h = VxTokenFind("WINDOW_HANDLE_H");
    // A pointer set through VX_TV_CONV_COPY survives set and query at full width.
    ASSERT_EQ(VxTokenValueSet(&rec, nullptr, h, v, tpl), VX_OK);
    EXPECT_EQ(rec.handle, static_cast<void*>(&rec));
    vx_value out{};
    ASSERT_EQ(VxTokenValueQuery(&out, nullptr, nullptr, h, &rec, tpl), VX_OK);
    EXPECT_EQ(out.p, static_cast<void*>(&rec));
}

TEST_F(VxTemplate, TextSetKeepsTheFieldTerminated)
{
    // The field starts with no terminator, yet cutting the 100 characters must still end it at
    // index 63.
    std::memset(rec.title, 'z', sizeof rec.title);
    std::string longText(100, 'a');
    vx_value v{};
    v.s = longText.c_str();
    ASSERT_EQ(VxTokenValueSet(&rec, nullptr, VxTokenFind("TITLE_CSTR"), v, tpl), VX_OK);
    EXPECT_EQ(std::strlen(rec.title), 63u);
    EXPECT_EQ(rec.title[63], 0);
}

TEST_F(VxTemplate, ManyAndAll)
{
    rec.width = 320;
    rec.flags = 0x10;
    rec.position[0] = 4;
    std::strcpy(rec.title, "t");
    vx_token_value list[] = {
        {VX_TOKEN_WIDTH_I32, {}}, {VxTokenFind("HEIGHT_I32"), {}}, {VxTokenFind("INDEXED_B"), {}}, {0, {}}};
    vx_int32 count = -1;
    // HEIGHT_I32 has no entry, so count reports 2 of the 3 pairs handled; the list ends at token
    // 0.
    EXPECT_EQ(VxTokenValueQueryMany(list, nullptr, nullptr, &count, &rec, tpl), VX_OK);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(list[0].v.i32, 320);
    // Flags 0x10 has the entry's bit set, so the boolean reads 1.
    EXPECT_EQ(list[2].v.u32, 1u);

    std::size_t size = 0;
    // Five entries carry VX_TV_ALL, giving six pairs with the terminator. The 12 bytes are for the
    // vector, and "t" with its terminator rounds up to one 4-byte word.
    ASSERT_EQ(VxTokenValueQueryAllSize(&size, &rec, tpl), VX_OK);
    // Five listed entries and the terminator, a vector and a text word.
    EXPECT_EQ(size, 6 * sizeof(vx_token_value) + 12 + 4);
    alignas(16) char buffer[256];
    auto* all = reinterpret_cast<vx_token_value*>(buffer);
    // One byte short fails, and so does room for only the five pairs, because the extra data must
    // fit too.
    EXPECT_EQ(VxTokenValueQueryAll(all, size - 1, &rec, tpl), VX_ERROR_BUFFER_TOO_SMALL);
    EXPECT_EQ(VxTokenValueQueryAll(all, 5 * sizeof(vx_token_value), &rec, tpl), VX_ERROR_BUFFER_TOO_SMALL);
    ASSERT_EQ(VxTokenValueQueryAll(all, size, &rec, tpl), VX_OK);
    EXPECT_EQ(all[0].t, VX_TOKEN_WIDTH_I32);
    EXPECT_EQ(all[5].t, 0u);
    // Pairs follow template order, and the extra data starts straight after the six pairs.
    EXPECT_EQ(all[2].v.p, static_cast<void*>(buffer + 6 * sizeof(vx_token_value)));
    EXPECT_FLOAT_EQ(static_cast<float*>(all[2].v.p)[0], 4.0f);
    EXPECT_STREQ(all[3].v.s, "t");

    vx_token_value set[] = {
        {VX_TOKEN_WIDTH_I32, {}}, {VxTokenFind("PIXEL_CHANNELS_TL"), {}}, {VxTokenFind("INDEXED_B"), {}}, {0, {}}};
    set[0].v.i32 = 1024;
    set[2].v.b = 0;
    vx_uint32 changed = 0;
    // PIXEL_CHANNELS_TL cannot be set and is skipped, leaving count 2 and changed 0x1 | 0x8 = 0x9.
    EXPECT_EQ(VxTokenValueSetMany(&rec, &count, &changed, set, tpl), VX_OK);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(changed, 0x9u);
    EXPECT_EQ(rec.width, 1024);
    EXPECT_EQ(rec.flags, 0u);
}

// ---- Text lists and comparison ----

struct TextCase {
    const char* text;
    // A t1 of 0 means the list ends after the first pair; a t0 of 0 means the list is empty.
    vx_token t0;
    vx_uint32 v0;
    vx_token t1;
    vx_uint32 v1;
};

TEST_F(VxToken, StringToTokenValue)
{
    // Names match regardless of case, and short names w, h, b and m resolve to the tokens listed.
    // ':' works like '=', and empty items and spaces before a comma are skipped. A bare name reads
    // as true, decimals become 16.16 fixed, so -2 gives 0xFFFE0000, and hex is accepted.
    const TextCase cases[] = {
        {"w=320,h=200", VX_TOKEN_WIDTH_I32, 320, VX_TOKEN_HEIGHT_I32, 200},
        {"width=640", VX_TOKEN_WIDTH_I32, 640, 0, 0},
        {"W=1,,,H=2", VX_TOKEN_WIDTH_I32, 1, VX_TOKEN_HEIGHT_I32, 2},
        {"b=16 ,m:3", VX_TOKEN_PIXEL_BITS_I32, 16, VX_TOKEN_MODE_U32, 3},
        {"indexed", VX_TOKEN_INDEXED_B, 1, 0, 0},
        {"indexed=false,fog_min=1.5", VX_TOKEN_INDEXED_B, 0, 152, 0x18000},
        {"fog_max=-2", 154, 0xFFFE0000u, 0, 0},         // FOG_MAX_X comes before FOG_MAX_F
        {"nosuch=1,w=5", VX_TOKEN_WIDTH_I32, 5, 0, 0},  // unknown token dropped
        {"w=[1],h=7", VX_TOKEN_HEIGHT_I32, 7, 0, 0},    // not a value: dropped
        {"use=linear", VX_TOKEN_USE_T, 147, 0, 0},      // identifier values name tokens
        {"w=0x10 =3", VX_TOKEN_WIDTH_I32, 16, 0, 0},    // stops at a non-identifier
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.text);
        vx_token_value list[8];
        // Filling with 0xAB makes an unwritten terminator or value show up instead of passing by
        // chance.
        std::memset(list, 0xAB, sizeof list);
        ASSERT_EQ(VxStringToTokenValue(list, sizeof list, c.text), VX_OK);
        EXPECT_EQ(list[0].t, c.t0);
        if (c.t0) {
            EXPECT_EQ(list[0].v.u32, c.v0);
            EXPECT_EQ(list[1].t, c.t1);
            if (c.t1) {
                EXPECT_EQ(list[1].v.u32, c.v1);
                EXPECT_EQ(list[2].t, 0u);
            }
        }
    }
}

TEST_F(VxToken, StringToTokenValueStoresStringsAtTheEnd)
{
    vx_token_value list[6];
    // The string is copied to the very end of the buffer: "hello" and its terminator take the last
    // 6 bytes, while pairs fill from the front.
    ASSERT_EQ(VxStringToTokenValue(list, sizeof list, "title=\"hello\",w=2"), VX_OK);
    EXPECT_EQ(list[0].t, VX_TOKEN_TITLE_CSTR);
    EXPECT_STREQ(list[0].v.s, "hello");
    EXPECT_EQ(list[0].v.s, reinterpret_cast<char*>(list + 6) - 6);
    EXPECT_EQ(list[1].t, VX_TOKEN_WIDTH_I32);
    EXPECT_EQ(list[2].t, 0u);
}

TEST_F(VxToken, StringToTokenValueDropsAStringThatDoesNotFit)
{
    // Room for three pairs: one definition, the terminator and little else.
    alignas(16) char buffer[3 * sizeof(vx_token_value) + 4];
    std::memset(buffer, 0x5A, sizeof buffer);
    auto* list = reinterpret_cast<vx_token_value*>(buffer);
    // The title does not fit in the 4 spare bytes and is dropped, but parsing goes on and w=9 is
    // kept.
    ASSERT_EQ(VxStringToTokenValue(list, sizeof buffer, "title=\"a title text too long to fit\",w=9"), VX_OK);
    EXPECT_EQ(list[0].t, VX_TOKEN_WIDTH_I32);
    EXPECT_EQ(list[0].v.i32, 9);
    EXPECT_EQ(list[1].t, 0u);
    // Parsing stops when fewer than two pairs' room is left.
    vx_token_value small[3];
    // After w and h only one pair's room is left, enough for the terminator, so b=3 is not read.
    ASSERT_EQ(VxStringToTokenValue(small, sizeof small, "w=1,h=2,b=3"), VX_OK);
    EXPECT_EQ(small[0].t, VX_TOKEN_WIDTH_I32);
    EXPECT_EQ(small[1].t, VX_TOKEN_HEIGHT_I32);
    EXPECT_EQ(small[2].t, 0u);
}

TEST_F(VxToken, Compare)
{
    float va[3] = {1, 2, 3}, vb[3] = {1, 2, 3}, vc[3] = {1, 2, 4};
    vx_token pos = VxTokenFind("POSITION_V3_F");
    vx_token title = VxTokenFind("TITLE_CSTR");
    std::string s1 = "abc", s2 = "abc";
    vx_token_value a[] = {{VX_TOKEN_WIDTH_I32, {}}, {pos, {}}, {title, {}}, {0, {}}};
    vx_token_value b[] = {{VX_TOKEN_WIDTH_I32, {}}, {pos, {}}, {title, {}}, {0, {}}};
    a[0].v.i32 = 5, b[0].v.i32 = 5;
    a[1].v.p = va, b[1].v.p = vb;
    a[2].v.s = s1.c_str(), b[2].v.s = s2.c_str();
    // Equal lists give 1; vectors and strings are compared by content, not by pointer.
    EXPECT_EQ(VxTokenValueCompare(a, b), 1);
    b[1].v.p = vc;
    EXPECT_EQ(VxTokenValueCompare(a, b), 0);
    const vx_token skip[] = {pos, 0};
    // Tokens in the zero-terminated skip list are left out, so the differing vector no longer
    // counts.
    EXPECT_EQ(VxTokenValueComparePartial(a, b, skip), 1);
    b[1].v.p = vb;
    // Same pairs, another order.
    vx_token_value c[] = {{pos, {}}, {VX_TOKEN_WIDTH_I32, {}}, {title, {}}, {0, {}}};
    c[0].v.p = va, c[1].v.i32 = 5, c[2].v.s = s1.c_str();
    // Lists are compared pair by pair in order, so the reordered list gives 0.
    EXPECT_EQ(VxTokenValueCompare(a, c), 0);
    // One ends first.
    vx_token_value d[] = {{VX_TOKEN_WIDTH_I32, {}}, {0, {}}};
    d[0].v.i32 = 5;
    EXPECT_EQ(VxTokenValueCompare(a, d), 0);
    // Two null lists compare equal; a null list against a real one does not.
    EXPECT_EQ(VxTokenValueCompare(nullptr, nullptr), 1);
    EXPECT_EQ(VxTokenValueCompare(a, nullptr), 0);
    // Plain values always compare equal.
    vx_token_value e1[] = {{427, {}}, {0, {}}}, e2[] = {{427, {}}, {0, {}}};
    e1[0].v.i32 = 1, e2[0].v.i32 = 2;
    EXPECT_EQ(VxTokenValueCompare(e1, e2), 1);
}

TEST_F(VxToken, AssociativeArrayKeepsOrderCopiesStringsAndGrows)
{
    vx_associative_array* array = VxAssociativeArrayAllocate(nullptr);
    ASSERT_NE(array, nullptr);
    // A new array starts with room for 10 pairs.
    EXPECT_EQ(array->capacity, 10);
    std::string text = "dat;dll";
    vx_value v{};
    v.s = text.c_str();
    ASSERT_EQ(VxAssociativeArraySet(array, VX_TOKEN_VXENGINE_PATH_STR, v), VX_OK);
    // Changing the source text afterwards does not reach the stored value, so Set copies strings.
    text = "changed";
    vx_value out{};
    ASSERT_EQ(VxAssociativeArrayQuery(array, VX_TOKEN_VXENGINE_PATH_STR, &out), VX_OK);
    EXPECT_STREQ(out.s, "dat;dll");
    for (vx_token t = 60; t < 72; ++t) {
        vx_value n{};
        n.u32 = t;
        ASSERT_EQ(VxAssociativeArraySet(array, t, n), VX_OK);
    }
    EXPECT_EQ(array->count, 13);
    // 13 pairs overflow the 10 slots, and the capacity grows to 20 while insertion order is kept.
    EXPECT_EQ(array->capacity, 20);
    EXPECT_EQ(array->pairs[0].t, VX_TOKEN_VXENGINE_PATH_STR);
    EXPECT_EQ(VxAssociativeArrayRemove(array, 65), VX_OK);
    EXPECT_EQ(VxAssociativeArrayRemove(array, 65), VX_ERROR_FAILED);
    EXPECT_EQ(VxAssociativeArrayQuery(array, 65, &out), VX_ERROR_FAILED);
    // Removing 65, at index 6 after the path and 60 to 64, shifts 66 down into its place.
    EXPECT_EQ(array->pairs[6].t, 66u);
    v.s = "other";
    ASSERT_EQ(VxAssociativeArraySet(array, VX_TOKEN_VXENGINE_PATH_STR, v), VX_OK);
    // Setting a token already present replaces its value instead of adding a pair.
    EXPECT_EQ(array->count, 12);
    ASSERT_EQ(VxAssociativeArrayQuery(array, VX_TOKEN_VXENGINE_PATH_STR, &out), VX_OK);
    EXPECT_STREQ(out.s, "other");
    EXPECT_EQ(VxAssociativeArrayRemove(array, VX_TOKEN_VXENGINE_PATH_STR), VX_OK);
    VxAssociativeArrayFree(array);
}

}  // namespace
