/*
 * Round-trip and parse tests for the datafile struct reader and writer, driven by member templates
 * that pair each field's type with its offset and name. The templates are written with
 * struct_size, chunk_write and struct_write after a file info chunk, then read back with
 * chunk_read and struct_read in binary and text form, under fixed and float scalar types. Other
 * tests hand-build the binary bytes or text lines and check each decoded field. Diagnostics land
 * in DiagRecorder::failures, which the tests compare against the exact messages they expect.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/VxResource.h"
#include "engine/datafile/VxDatafile.h"
#include "engine/datafile/VxDfStruct.h"
#include "engine/tests/VxTestSupport.h"
#include "engine/token/VxToken.h"

namespace {

// Packs v as four bytes, most significant first, which is the order the binary reader expects;
// B32(77) read as an int_32 gives 77.
std::string B32(vx_uint32 v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }

// Nested record reached through kInner, so the struct type's own member lines and sizes are
// covered.
struct Inner {
    vx_int32 number;
    char* label;
};

// One member of every type; the scalar-following members have room for
// either representation.
struct Every {
    vx_int8 i8;
    vx_uint8 u8;
    vx_int16 i16;
    vx_uint16 u16;
    vx_int32 i32;
    vx_uint32 u32;
    vx_int32 fixed;
    vx_uint16 angle;
    float f;
    double d;
    vx_int32 scalar;  // fixed or float bits
    // Four bytes leave room for a float fraction; under fixed only the first two bytes are used.
    vx_int32 fraction;
    vx_int32 ufraction;
    vx_uint8 e8;
    vx_uint16 e16;
    vx_uint32 e32;
    Inner inner;
    char* text;
    vx_uint32 colour;
    vx_int32 v2[2];
    vx_int32 v3[3];
    vx_int32 v4[4];
    vx_int16 ff;
    vx_uint16 fuf;
    float flf;
    float fluf;
    vx_int32 fv2[2];
    vx_int32 fv3[3];
    vx_int32 fv4[4];
    float flv2[2];
    float flv3[3];
    float flv4[4];
};

// BLUE's value 0x10000 only fits the 32-bit enum member; e8, e16 and e32 take GREEN, RED and BLUE
// in Sample.
const vx_df_enum_entry kColours[] = {{0, "RED"}, {7, "GREEN"}, {0x10000, "BLUE"}};
const vx_df_enum kColourEnum = {3, kColours};

const vx_df_member kInnerMembers[] = {
    {VX_DF_TYPE_INT_32, offsetof(Inner, number), "number", nullptr},
    {VX_DF_TYPE_ASCIZ, offsetof(Inner, label), "label", nullptr},
};
// Name, member count, member array and the size of the in-memory record, in the same order that
// kEvery and kSmall use.
const vx_df_template kInner = {"inner", 2, kInnerMembers, sizeof(Inner)};

// Builds a member with no enum or sub-template, naming it after the field itself.
#define M(type, field)                                             \
    {                                                              \
        VX_DF_TYPE_##type, offsetof(Every, field), #field, nullptr \
    }
const vx_df_member kEveryMembers[] = {
    M(INT_8, i8),
    M(UINT_8, u8),
    M(INT_16, i16),
    M(UINT_16, u16),
    M(INT_32, i32),
    M(UINT_32, u32),
    M(FIXED, fixed),
    M(ANGLE, angle),
    M(FLOAT, f),
    M(DOUBLE, d),
    M(SCALAR, scalar),
    M(FRACTION, fraction),
    M(UFRACTION, ufraction),
    {VX_DF_TYPE_ENUM_8, offsetof(Every, e8), "e8", &kColourEnum},
    {VX_DF_TYPE_ENUM_16, offsetof(Every, e16), "e16", &kColourEnum},
    {VX_DF_TYPE_ENUM_32, offsetof(Every, e32), "e32", &kColourEnum},
    {VX_DF_TYPE_STRUCT, offsetof(Every, inner), "inner", &kInner},
    M(ASCIZ, text),
    M(COLOUR, colour),
    M(VECTOR2, v2),
    M(VECTOR3, v3),
    M(VECTOR4, v4),
    M(FIXED_FRACTION, ff),
    M(FIXED_UFRACTION, fuf),
    M(FLOAT_FRACTION, flf),
    M(FLOAT_UFRACTION, fluf),
    M(FIXED_VECTOR2, fv2),
    M(FIXED_VECTOR3, fv3),
    M(FIXED_VECTOR4, fv4),
    M(FLOAT_VECTOR2, flv2),
    M(FLOAT_VECTOR3, flv3),
    M(FLOAT_VECTOR4, flv4),
};
#undef M
// The count of 32 must match the entries in kEveryMembers, or members are dropped or read past the
// array.
const vx_df_template kEvery = {"every", 32, kEveryMembers, sizeof(Every)};

// Reinterprets the float's bit pattern, so float-typed scalar members can be stored in vx_int32
// fields.
vx_int32 Bits(float f)
{
    vx_int32 b;
    std::memcpy(&b, &f, 4);
    return b;
}

// Values that survive the text form's six digits.
Every Sample(vx_int32 scalar_type, char* text, char* label)
{
    Every e;
    std::memset(&e, 0, sizeof e);
    const bool fixed = scalar_type == VX_TOKEN_FIXED;
    // Under fixed a value becomes 16.16, so 2.5 becomes 0x28000; under float it keeps the float's
    // bits.
    auto s = [&](float v) { return fixed ? static_cast<vx_int32>(v * 65536) : Bits(v); };
    e.i8 = -5;
    e.u8 = 250;
    e.i16 = -30000;
    e.u16 = 60000;
    e.i32 = -2000000000;
    e.u32 = 4000000000u;
    e.fixed = -0x18000;  // -1.5
    e.angle = 16384;     // 90 degrees
    e.f = 0.25f;
    e.d = -0.125;
    e.scalar = s(2.5f);
    // 16384 is 0.5 at 32768 per unit for the signed fraction, and 49152 below is 0.75 at 65536 per
    // unit for the unsigned one, the same values as the float branch.
    e.fraction = fixed ? 16384 : Bits(0.5f);  // held in 16 bits when fixed
    e.ufraction = fixed ? 49152 : Bits(0.75f);
    e.e8 = 7;
    e.e16 = 0;
    e.e32 = 0x10000;
    e.inner = {-42, label};
    e.text = text;
    e.colour = 0x00123456;
    e.v2[0] = s(1), e.v2[1] = s(-2);
    e.v3[0] = s(3), e.v3[1] = s(4), e.v3[2] = s(0.5f);
    e.v4[0] = s(-1), e.v4[1] = s(0), e.v4[2] = s(1), e.v4[3] = s(100);
    e.ff = -16384;
    e.fuf = 32768;
    e.flf = -0.5f;
    e.fluf = 0.5f;
    e.fv2[0] = 0x10000, e.fv2[1] = -0x8000;
    e.fv3[0] = 0x20000, e.fv3[1] = 0x4000, e.fv3[2] = -0x30000;
    // 1 << 20 is 16.0 in 16.16, and 0x28000 is 2.5.
    e.fv4[0] = 1 << 20, e.fv4[1] = -(1 << 20), e.fv4[2] = 0, e.fv4[3] = 0x28000;
    e.flv2[0] = 1.5f, e.flv2[1] = -1.5f;
    e.flv3[0] = 10, e.flv3[1] = 20, e.flv3[2] = 30;
    e.flv4[0] = 0.125f, e.flv4[1] = 2, e.flv4[2] = -4, e.flv4[3] = 8;
    return e;
}

// label names the test instance, mode picks the binary or text writer, and scalar_type is passed
// to both DfOpen calls.
struct RoundTrip {
    const char* label;
    int mode;
    vx_int32 scalar_type;
};

// A member line: indentation, the type name in 10 columns, the value in
// 40, the member name as a comment.
std::string Line(int indent, const char* type, const char* value, const char* name)
{
    char line[200];
    std::snprintf(line, sizeof line, "\n%*s%-10s%-40s # %s\n", indent, "", type, value, name);
    return line;
}

class RoundTrips : public Datafiles, public ::testing::WithParamInterface<RoundTrip> {};

TEST_P(RoundTrips, EveryTypeComesBackAsWritten)
{
    const RoundTrip& p = GetParam();
    char text[] = "with blanks, inside";
    char label[] = "in";
    const Every e = Sample(p.scalar_type, text, label);
    // The write mode is chosen before the file is opened for writing, which is what the second
    // argument 1 asks for.
    DfWriteModeSet(p.mode);
    vx_datafile* df = DfOpen(Path("every.dat").c_str(), 1, p.scalar_type);
    ASSERT_NE(df, nullptr);
    DfFileInfoWrite(df, VX_DF_FILE_TYPE_NONE);
    // The size is taken first because the chunk header that precedes the record carries it.
    const vx_uint32 size = df->prims->struct_size(df, &kEvery, &e);
    df->prims->chunk_write(df, 200, size);
    df->prims->struct_write(df, &kEvery, &e);
    DfEndWrite(df);
    DfClose(df);

    if (p.mode == VX_DF_MODE_BINARY) {
        // 32 + 12 + 7 + (4+3) + 20 + 3 + 36 + 16 + 36 + 36
        EXPECT_EQ(size, 205u);
        // The total is 16 bytes of file info chunk, an 8-byte header for chunk 200, the record
        // itself, and 8 more bytes after it that the reader sees as chunk 0.
        EXPECT_EQ(Read("every.dat").size(), 16u + 8u + size + 8u);
    } else {
        // In text the size counts lines: the struct line, one line per each of the 32 members
        // (inner's struct line among them), and inner's two member lines.
        EXPECT_EQ(size, 1u + 32u + 2u);
        const std::string file = ReadText("every.dat");
        // The member lines keep the template's type names, padded comments.
        EXPECT_NE(file.find(Line(4, "scalar", "2.5", "scalar")), std::string::npos) << file;
        EXPECT_NE(file.find(Line(4, "angle", "90", "angle")), std::string::npos);
        // substr(1) drops the leading newline, since the struct line already ends with one;
        // inner's members sit two columns deeper.
        EXPECT_NE(file.find(Line(4, "struct", "inner", "inner") + Line(6, "int_32", "-42", "number").substr(1)),
                  std::string::npos);
        // 0x00123456 splits into bytes 0x12, 0x34 and 0x56, written as 18,52,86.
        EXPECT_NE(file.find("\n    colour    18,52,86 "), std::string::npos);
        // e8 holds 7, which is written by its enum name.
        EXPECT_NE(file.find("\n    enum_8    GREEN "), std::string::npos);
    }

    df = DfOpen(Path("every.dat").c_str(), 0, p.scalar_type);
    ASSERT_NE(df, nullptr);
    vx_uint32 length = 0;
    // The file info chunk comes back as id 18 and is skipped by its length.
    EXPECT_EQ(df->prims->chunk_read(df, &length), 18);
    df->prims->skip(df, length);
    EXPECT_EQ(df->prims->chunk_read(df, &length), 200);
    EXPECT_EQ(length, size);
    Every back;
    // Zeroing lets bytes the reader leaves untouched, such as the upper halves of fixed fractions,
    // compare predictably.
    std::memset(&back, 0, sizeof back);
    EXPECT_EQ(df->prims->struct_read(df, &kEvery, &back), 1);
    EXPECT_EQ(df->prims->chunk_read(df, &length), 0);
    DfClose(df);
    // The streamed failures[0] is only evaluated when the list is not empty, so indexing it is
    // reached only with at least one entry.
    EXPECT_TRUE(DiagRecorder::failures.empty()) << DiagRecorder::failures[0];

    ASSERT_NE(back.text, nullptr);
    ASSERT_NE(back.inner.label, nullptr);
    EXPECT_STREQ(back.text, text);
    EXPECT_STREQ(back.inner.label, label);
    // The read strings are freshly allocated resources; after freeing, back is pointed at the
    // originals so it no longer holds freed pointers.
    VxResFree(back.text);
    VxResFree(back.inner.label);
    back.text = text;
    back.inner.label = label;
    Every want = e;
    if (p.scalar_type == VX_TOKEN_FIXED) {
        // Fractions are 16-bit in memory under fixed: the upper half is
        // left alone.
        want.fraction = (e.fraction & 0xFFFF);
        // With these samples the mask changes nothing (16384 and 49152 fit in 16 bits); it spells
        // out that only the low half is expected.
        want.ufraction = (e.ufraction & 0xFFFF);
    }
// Compares raw bytes, so floats must match bit for bit and each vector is checked whole.
#define FIELD(f) EXPECT_EQ(std::memcmp(&back.f, &want.f, sizeof want.f), 0) << #f
    FIELD(i8);
    FIELD(u8);
    FIELD(i16);
    FIELD(u16);
    FIELD(i32);
    FIELD(u32);
    FIELD(fixed);
    FIELD(angle);
    FIELD(f);
    FIELD(d);
    FIELD(scalar);
    FIELD(fraction);
    FIELD(ufraction);
    FIELD(e8);
    FIELD(e16);
    FIELD(e32);
    FIELD(inner.number);
    FIELD(colour);
    FIELD(v2);
    FIELD(v3);
    FIELD(v4);
    FIELD(ff);
    FIELD(fuf);
    FIELD(flf);
    FIELD(fluf);
    FIELD(fv2);
    FIELD(fv3);
    FIELD(fv4);
    FIELD(flv2);
    FIELD(flv3);
    FIELD(flv4);
#undef FIELD
}

// Covers every pairing of the two write modes with the two scalar types.
INSTANTIATE_TEST_SUITE_P(DfStruct, RoundTrips,
                         ::testing::Values(RoundTrip{"binary_float", VX_DF_MODE_BINARY, VX_TOKEN_FLOAT},
                                           RoundTrip{"binary_fixed", VX_DF_MODE_BINARY, VX_TOKEN_FIXED},
                                           RoundTrip{"text_float", VX_DF_MODE_TEXT, VX_TOKEN_FLOAT},
                                           RoundTrip{"text_fixed", VX_DF_MODE_TEXT, VX_TOKEN_FIXED}),
                         [](const auto& info) { return std::string(info.param.label); });

// A small record read from bytes written by hand.
struct Small {
    vx_int32 scalar;
    vx_uint32 colour;
    vx_uint16 angle;
    char* name;
    vx_int32 frac;  // room for a float; a fixed fraction takes the first 2 bytes
    vx_int32 after;
};
const vx_df_member kSmallMembers[] = {
    {VX_DF_TYPE_SCALAR, offsetof(Small, scalar), "scalar", nullptr},
    {VX_DF_TYPE_COLOUR, offsetof(Small, colour), "colour", nullptr},
    {VX_DF_TYPE_ANGLE, offsetof(Small, angle), "angle", nullptr},
    {VX_DF_TYPE_ASCIZ, offsetof(Small, name), "name", nullptr},
    {VX_DF_TYPE_FRACTION, offsetof(Small, frac), "frac", nullptr},
    {VX_DF_TYPE_INT_32, offsetof(Small, after), nullptr, nullptr},
};
const vx_df_template kSmall = {"small", 6, kSmallMembers, sizeof(Small)};

// A file info chunk as four words: id 18, length 8 and two data words; the hand-written tests keep
// only the first two, so their record bytes are read as that chunk's body.
const std::string kBinaryInfo = B32(18) + B32(8) + B32(0) + B32(2);

class Structs : public Datafiles {
protected:
    // Opens a file of the given content and reads a Small from just after
    // its first eight bytes (binary) or first line (text).
    Small ReadSmall(const std::string& content, vx_int32 scalar_type, Small start = Small{})
    {
        // The read starts right after chunk_read with no skip, so the record bytes follow the
        // chunk header directly.
        Write("s.dat", content);
        vx_datafile* df = DfOpen(Path("s.dat").c_str(), 0, scalar_type);
        EXPECT_NE(df, nullptr);
        Small s = start;
        // On a failed open, start comes back unchanged.
        if (!df) return s;
        vx_uint32 length = 0;
        df->prims->chunk_read(df, &length);
        df->prims->struct_read(df, &kSmall, &s);
        DfClose(df);
        return s;
    }
};

TEST_F(Structs, HandWrittenBinaryFields)
{
    // 1.5 as a float, colour 3 bytes over a kept top byte, the angle raw,
    // a string, a fraction of -0.5 and a number.
    const std::string bytes = kBinaryInfo.substr(0, 8) + B32(0x3FC00000) + "\x0A\x0B\x0C" + std::string("\x40\x00", 2) +
                              "hi" + std::string(1, '\0') + B32(0xBF000000) + B32(77);
    Small start{};
    start.colour = 0xFF000000;
    // Binary scalars are stored as floats and converted to the file's scalar type, so 1.5 becomes
    // 0x18000 in 16.16.
    const Small s = ReadSmall(bytes, VX_TOKEN_FIXED, start);
    EXPECT_EQ(s.scalar, 0x18000);
    EXPECT_EQ(s.colour, 0xFF0A0B0Cu);
    EXPECT_EQ(s.angle, 16384);
    ASSERT_NE(s.name, nullptr);
    EXPECT_STREQ(s.name, "hi");
    vx_int16 frac;
    std::memcpy(&frac, &s.frac, 2);
    // The float -0.5 becomes -16384, at 32768 per unit, in the fraction's first two bytes.
    EXPECT_EQ(frac, -16384);
    EXPECT_EQ(s.after, 77);
    EXPECT_TRUE(DiagRecorder::failures.empty());
}

TEST_F(Structs, LongBinaryStringKeeps255AndTheFollowingMembers)
{
    // Float 1.0 for the scalar, colour 01 02 03, angle 1, a 300-character string, then float 0.5
    // and -9.
    const std::string bytes = kBinaryInfo.substr(0, 8) + B32(0x3F800000) + "\x01\x02\x03" + std::string("\x00\x01", 2) +
                              std::string(300, 'x') + std::string(1, '\0') + B32(0x3F000000) + B32(-9);
    const Small s = ReadSmall(bytes, VX_TOKEN_FLOAT);
    ASSERT_NE(s.name, nullptr);
    // Only 255 characters are kept, yet the whole string up to its terminator is consumed, so frac
    // and after still line up.
    EXPECT_EQ(std::string(s.name), std::string(255, 'x'));
    float frac;
    std::memcpy(&frac, &s.frac, 4);
    EXPECT_EQ(frac, 0.5f);
    EXPECT_EQ(s.after, -9);
}

TEST_F(Structs, HandWrittenTextFields)
{
    // Lines may be indented by spaces or tabs, carry trailing comments, and use the untranslated
    // type names; the last member has no name, which the reader does not need.
    const std::string text =
        "*FILE_INFO 1\n"
        "  struct small\n"
        "    scalar  -0.75   # any comment\n"
        "\t\tcolour 1,2,300\n"
        "    angle 90\n"
        "    asciz \"two words\" # the quote ends it\n"
        "    fraction 0.5\n"
        "    int_32 0x10\n";
    const Small s = ReadSmall(text, VX_TOKEN_FIXED);
    // -0.75 at 65536 per unit is -49152, or -0xC000.
    EXPECT_EQ(s.scalar, -0xC000);
    // 300 keeps its low 8 bits, 300 - 256 = 44 = 0x2C.
    EXPECT_EQ(s.colour, 0x01022Cu);  // each part held to 8 bits
    EXPECT_EQ(s.angle, 16384);
    ASSERT_NE(s.name, nullptr);
    EXPECT_STREQ(s.name, "two words");
    vx_int16 frac;
    std::memcpy(&frac, &s.frac, 2);
    EXPECT_EQ(frac, 16384);
    // The value 0x10 is read as hexadecimal.
    EXPECT_EQ(s.after, 16);
    EXPECT_TRUE(DiagRecorder::failures.empty()) << DiagRecorder::failures[0];
}

// Text members that do not fit their template.
struct BadText {
    // label names the instance; failure is the expected first diagnostic, before the file suffix
    // from Reading is added.
    const char* label;
    std::string lines;
    const char* failure;
};

// The first case uses "float", the translated name of the scalar member under a float scalar type,
// which the reader does not accept in place of "scalar"; the last case ends the file after one of
// six members.
const BadText kBadTexts[] = {
    {"translated_type_name", "    float 1\n    colour 1,2,3\n", "Failure: Unknown member identifer \"float\""},
    {"colour_without_separator", "    scalar 1\n    colour 1 2 3\n", "Failure: Incorrect colour"},
    {"end_of_file", "    scalar 1\n", "Failure: Unexpected EOF in strructure"},
};

class BadTexts : public Structs, public ::testing::WithParamInterface<BadText> {};

TEST_P(BadTexts, AreReported)
{
    ReadSmall("*FILE_INFO 1\n  struct small\n" + GetParam().lines, VX_TOKEN_FLOAT);
    ASSERT_FALSE(DiagRecorder::failures.empty());
    EXPECT_EQ(DiagRecorder::failures[0], GetParam().failure + Reading(Path("s.dat")));
}

INSTANTIATE_TEST_SUITE_P(DfStruct, BadTexts, ::testing::ValuesIn(kBadTexts),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(Structs, WrongStructureLineIsRefused)
{
    // Both reads add to the same failure list, so the expected messages are in call order: a
    // struct line naming another template, then a line that does not start with struct.
    ReadSmall("*FILE_INFO 1\n  struct big\n    scalar 1\n", VX_TOKEN_FLOAT);
    ReadSmall("*FILE_INFO 1\n  record small\n", VX_TOKEN_FLOAT);
    EXPECT_EQ(DiagRecorder::failures,
              (std::vector<std::string>{"Failure: Incorrect structure name \"big\"" + Reading(Path("s.dat")),
                                        "Failure: Unknown text identifer \"record\"" + Reading(Path("s.dat"))}));
}

TEST_F(Structs, VectorsSplitOnCommasAndBlanks)
{
    // One member at offset 0, so the float array is itself the record.
    static const vx_df_member members[] = {{VX_DF_TYPE_VECTOR3, 0, "v", nullptr}};
    static const vx_df_template t = {"v", 1, members, 12};
    // The first record has an empty field between commas, which is skipped, leaving three values;
    // the second has only two values.
    Write("v.dat", "*FILE_INFO 1\n  struct v\n    vector3 1,,-2.5,3\n  struct v\n    vector3 7,8\n");
    vx_datafile* df = DfOpen(Path("v.dat").c_str(), 0, VX_TOKEN_FLOAT);
    ASSERT_NE(df, nullptr);
    vx_uint32 length;
    df->prims->chunk_read(df, &length);
    float v[3] = {9, 9, 9};
    df->prims->struct_read(df, &t, v);
    EXPECT_EQ(v[0], 1.0f);
    EXPECT_EQ(v[1], -2.5f);
    EXPECT_EQ(v[2], 3.0f);
    EXPECT_TRUE(DiagRecorder::failures.empty());
    df->prims->struct_read(df, &t, v);
    // The short vector still fills the values it has before the failure is reported.
    EXPECT_EQ(v[0], 7.0f);
    EXPECT_EQ(v[1], 8.0f);
    DfClose(df);
    EXPECT_EQ(DiagRecorder::failures, std::vector<std::string>{"Failure: Incorrect vector" + Reading(Path("v.dat"))});
}

TEST_F(Structs, OtherScalarTypeLeavesScalarMembersAlone)
{
    // Scalars report once each and are neither read nor counted; fractions
    // are passed over without a word.
    const std::string bytes =
        kBinaryInfo.substr(0, 8) + "\x01\x02\x03" + std::string("\x00\x02", 2) + "a" + std::string(1, '\0') + B32(5);
    Small start{};
    start.scalar = 123;
    start.frac = 9;
    // Under an int_32 scalar type DfTypeTranslate gives no type for SCALAR (see the last test), so
    // those members keep the values from start.
    const Small s = ReadSmall(bytes, VX_TOKEN_INT_32, start);
    EXPECT_EQ(s.scalar, 123);
    EXPECT_EQ(s.colour, 0x010203u);
    EXPECT_EQ(s.angle, 2);
    EXPECT_EQ(s.frac, 9);
    EXPECT_EQ(s.after, 5);
    EXPECT_EQ(DiagRecorder::failures,
              std::vector<std::string>{"Failure: Incorrect scalar type" + Reading(Path("s.dat"))});
}

TEST_F(Structs, LongTypeNameRunIntoItsValueStillReads)
{
    static const vx_df_member members[] = {{VX_DF_TYPE_FIXED_FRACTION, 0, "f", nullptr}};
    static const vx_df_template t = {"f", 1, members, 2};
    // The type name runs straight into its value with no blank between.
    Write("f.dat", "*FILE_INFO 1\n  struct f\n    fixed_fraction0.5\n");
    vx_datafile* df = DfOpen(Path("f.dat").c_str(), 0, VX_TOKEN_FIXED);
    ASSERT_NE(df, nullptr);
    vx_uint32 length;
    df->prims->chunk_read(df, &length);
    vx_int16 f = 0;
    EXPECT_EQ(df->prims->struct_read(df, &t, &f), 1);
    DfClose(df);
    // 0.5 at 32768 per unit is 16384, stored in the 2-byte record.
    EXPECT_EQ(f, 16384);
    EXPECT_TRUE(DiagRecorder::failures.empty());
}

// A null string comes back empty from binary and null from text.
TEST_F(Structs, NullStrings)
{
    static const vx_df_member members[] = {{VX_DF_TYPE_ASCIZ, 0, "s", nullptr}};
    static const vx_df_template t = {"s", 1, members, sizeof(char*)};
    for (int mode : {VX_DF_MODE_BINARY, VX_DF_MODE_TEXT}) {
        DfWriteModeSet(mode);
        vx_datafile* df = DfOpen(Path("n.dat").c_str(), 1, VX_TOKEN_FLOAT);
        ASSERT_NE(df, nullptr);
        DfFileInfoWrite(df, VX_DF_FILE_TYPE_NONE);
        char* s = nullptr;
        // Binary writes a null string as its single terminating byte; text counts the struct line
        // and the member line.
        EXPECT_EQ(df->prims->struct_size(df, &t, &s), mode == VX_DF_MODE_TEXT ? 2u : 1u);
        df->prims->struct_write(df, &t, &s);
        DfClose(df);
        df = DfOpen(Path("n.dat").c_str(), 0, VX_TOKEN_FLOAT);
        ASSERT_NE(df, nullptr);
        vx_uint32 length;
        df->prims->chunk_read(df, &length);
        df->prims->skip(df, length);
        // The marker shows that struct_read overwrote the pointer in both modes.
        char marker[] = "not read";
        char* back = marker;
        df->prims->struct_read(df, &t, &back);
        DfClose(df);
        if (mode == VX_DF_MODE_TEXT) {
            EXPECT_EQ(back, nullptr);
        } else {
            ASSERT_NE(back, nullptr);
            EXPECT_STREQ(back, "");
            VxResFree(back);
        }
    }
    EXPECT_TRUE(DiagRecorder::failures.empty());
}

TEST(DfTypes, NamesAndTranslation)
{
    EXPECT_STREQ(DfTypeName(VX_DF_TYPE_INT_8), "int_8");
    EXPECT_STREQ(DfTypeName(VX_DF_TYPE_COLOUR), "colour");
    EXPECT_STREQ(DfTypeName(VX_DF_TYPE_FLOAT_VECTOR4), "float_vector4");
    // VX_TYPE_COUNT is past the last type and has no name.
    EXPECT_EQ(DfTypeName(VX_DF_TYPE_COUNT), nullptr);
    // Generic scalar-based types map to their fixed or float variant under the given scalar type;
    // SCALAR has none under int_32, while ANGLE does not depend on the scalar type.
    EXPECT_EQ(DfTypeTranslate(VX_DF_TYPE_VECTOR3, VX_TOKEN_FIXED), VX_DF_TYPE_FIXED_VECTOR3);
    EXPECT_EQ(DfTypeTranslate(VX_DF_TYPE_UFRACTION, VX_TOKEN_FLOAT), VX_DF_TYPE_FLOAT_UFRACTION);
    EXPECT_EQ(DfTypeTranslate(VX_DF_TYPE_SCALAR, VX_TOKEN_INT_32), VX_DF_TYPE_COUNT);
    EXPECT_EQ(DfTypeTranslate(VX_DF_TYPE_ANGLE, VX_TOKEN_INT_32), VX_DF_TYPE_ANGLE);
}

}  // namespace
