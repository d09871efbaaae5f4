/*
 * Converts structures described by member templates to and from both datafile encodings, and gives
 * the size each would take. The template's generic scalar, fraction and vector types are resolved
 * per datafile through DfTypeTranslate and df->scalar_type, so one template serves fixed-point and
 * float data. In binary each member is written big-endian at a fixed width, with fixed-point
 * values stored as IEEE floats; in text each member takes one line holding its template type name
 * and its value, with nested structures on deeper indents. The size functions follow the writers
 * member by member, in bytes or lines, so the two must change together; strings read are allocated
 * under DfResParent(df).
 */
#include "engine/datafile/VxDfStruct.h"

#include <cstdio>
#include <cstring>

#include "engine/core/VxDiag.h"
#include "engine/core/VxFile.h"
#include "engine/core/VxResource.h"
#include "engine/core/VxStdLib.h"
#include "engine/token/VxToken.h"

namespace {

// DfTypeName indexes this table by type id, so its order must follow the VX_DF_TYPE_ numbering.
// Text files name the template's own type, such as "scalar", not the translated one.
const char* const kTypeNames[VX_DF_TYPE_COUNT] = {
    "int_8",          "uint_8",          "int_16",        "uint_16",       "int_32",         "uint_32",
    "fixed",          "angle",           "float",         "double",        "scalar",         "fraction",
    "ufraction",      "enum_8",          "enum_16",       "enum_32",       "struct",         "asciz",
    "colour",         "vector2",         "vector3",       "vector4",       "fixed_fraction", "fixed_ufraction",
    "float_fraction", "float_ufraction", "fixed_vector2", "fixed_vector3", "fixed_vector4",  "float_vector2",
    "float_vector3",  "float_vector4",
};

// Name lines are padded so that the member-name comments line up.
constexpr int kValueWidth = 40;

// Goes through memcpy, so a member may sit at any offset with no alignment requirement on base.
template <typename T>
T Load(const void* base, vx_uint32 offset)
{
    T v;
    std::memcpy(&v, static_cast<const vx_uint8*>(base) + offset, sizeof v);
    return v;
}

// Goes through memcpy like Load, so the store needs no alignment.
template <typename T>
void Store(void* base, vx_uint32 offset, T v)
{
    std::memcpy(static_cast<vx_uint8*>(base) + offset, &v, sizeof v);
}

// value × scale truncated toward zero, held to the 32-bit range (a file's
// number may be anything).
vx_int32 Truncate(double value, double scale)
{
    // Example: 1.5 × 65536 gives 98304. A NaN gives 0, and values beyond the int32 range clamp to
    // its ends.
    const double x = value * scale;
    // Only a NaN compares unequal to itself.
    if (!(x == x)) return 0;
    if (x >= 2147483647.0) return 2147483647;
    if (x <= -2147483648.0) return -2147483647 - 1;
    return static_cast<vx_int32>(x);
}

// Callers pass only vector types, so every type other than the 2- and 3-component vectors counts
// as 4.
vx_uint32 VectorLength(vx_uint16 type)
{
    switch (type) {
    case VX_DF_TYPE_FIXED_VECTOR2:
    case VX_DF_TYPE_FLOAT_VECTOR2: return 2;
    case VX_DF_TYPE_FIXED_VECTOR3:
    case VX_DF_TYPE_FLOAT_VECTOR3: return 3;
    default: return 4;
    }
}

// The member's stored type, or VX_DF_TYPE_COUNT when the datafile's scalar
// type gives it none (reported for the scalar and vector types).
vx_uint16 Translate(const vx_datafile* df, vx_uint16 type)
{
    // Scalar, fraction and vector types need df->scalar_type to be VX_TOKEN_FIXED or
    // VX_TOKEN_FLOAT. Ids at or above the count also give VX_DF_TYPE_COUNT. Callers skip members
    // whose result is VX_DF_TYPE_COUNT.
    const vx_uint16 t = DfTypeTranslate(type, df->scalar_type);
    if (t == VX_DF_TYPE_COUNT && type != VX_DF_TYPE_FRACTION && type != VX_DF_TYPE_UFRACTION)
        VxFailure("Incorrect scalar type");
    return t;
}

// ---- binary ----

void PutBytes(vx_datafile* df, const void* bytes, std::size_t n) { VxFileWrite(bytes, 1, n, df->file); }

// Writes the low n bytes of v, most significant first; v = 0x123456 with n = 3 gives 12 34 56. n
// must not exceed 8.
void PutBE(vx_datafile* df, std::uint64_t v, int n)
{
    vx_uint8 b[8];
    for (int i = 0; i < n; ++i)
        b[i] = static_cast<vx_uint8>(v >> (8 * (n - 1 - i)));
    PutBytes(df, b, static_cast<std::size_t>(n));
}

// The float's raw IEEE bits are written as a 4-byte big-endian number.
void PutFloat(vx_datafile* df, float f)
{
    vx_uint32 bits;
    std::memcpy(&bits, &f, 4);
    PutBE(df, bits, 4);
}

// Builds the value most significant byte first. After a short read DfBinaryRead zeroes the rest,
// so the missing low bytes read as zero.
std::uint64_t GetBE(vx_datafile* df, int n)
{
    vx_uint8 b[8];
    DfBinaryRead(df, b, static_cast<std::size_t>(n));
    std::uint64_t v = 0;
    for (int i = 0; i < n; ++i)
        v = (v << 8) | b[i];
    return v;
}

float GetFloat(vx_datafile* df)
{
    const vx_uint32 bits = static_cast<vx_uint32>(GetBE(df, 4));
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

vx_uint32 SizeBinary(vx_datafile* df, const vx_df_member& m, const void* base);

// Writes one member at the width that SizeBinary reports for it. A member that translates to
// VX_DF_TYPE_COUNT writes nothing.
void WriteMemberBinary(vx_datafile* df, const vx_df_member& m, const void* base)
{
    const vx_uint16 type = Translate(df, m.type);
    const vx_uint32 at = m.offset;
    switch (type) {
    case VX_DF_TYPE_INT_8:
    case VX_DF_TYPE_UINT_8:
    case VX_DF_TYPE_ENUM_8: PutBE(df, Load<vx_uint8>(base, at), 1); break;
    case VX_DF_TYPE_INT_16:
    case VX_DF_TYPE_UINT_16:
    case VX_DF_TYPE_ENUM_16:
    case VX_DF_TYPE_ANGLE: PutBE(df, Load<vx_uint16>(base, at), 2); break;
    case VX_DF_TYPE_INT_32:
    case VX_DF_TYPE_UINT_32:
    case VX_DF_TYPE_ENUM_32: PutBE(df, Load<vx_uint32>(base, at), 4); break;
    case VX_DF_TYPE_FLOAT:
    case VX_DF_TYPE_FLOAT_FRACTION:
    case VX_DF_TYPE_FLOAT_UFRACTION: PutFloat(df, Load<float>(base, at)); break;
    // A 16.16 value becomes a float, so 0x18000 is written as 1.5. Fixed fractions divide an int16
    // by 32768 (16384 gives 0.5); unsigned ones divide a uint16 by 65536.
    case VX_DF_TYPE_FIXED: PutFloat(df, static_cast<float>(Load<vx_int32>(base, at) / 65536.0)); break;
    case VX_DF_TYPE_FIXED_FRACTION: PutFloat(df, static_cast<float>(Load<vx_int16>(base, at) / 32768.0)); break;
    case VX_DF_TYPE_FIXED_UFRACTION: PutFloat(df, static_cast<float>(Load<vx_uint16>(base, at) / 65536.0)); break;
    case VX_DF_TYPE_DOUBLE: {
        const double d = Load<double>(base, at);
        std::uint64_t bits;
        std::memcpy(&bits, &d, 8);
        PutBE(df, bits, 8);
        break;
    }
    // Only the low 24 bits are written, as three bytes.
    case VX_DF_TYPE_COLOUR: PutBE(df, Load<vx_uint32>(base, at) & 0xFFFFFF, 3); break;
    case VX_DF_TYPE_FIXED_VECTOR2:
    case VX_DF_TYPE_FIXED_VECTOR3:
    case VX_DF_TYPE_FIXED_VECTOR4:
        for (vx_uint32 i = 0; i < VectorLength(type); ++i)
            PutFloat(df, static_cast<float>(Load<vx_int32>(base, at + 4 * i) / 65536.0));
        break;
    case VX_DF_TYPE_FLOAT_VECTOR2:
    case VX_DF_TYPE_FLOAT_VECTOR3:
    case VX_DF_TYPE_FLOAT_VECTOR4:
        for (vx_uint32 i = 0; i < VectorLength(type); ++i)
            PutFloat(df, Load<float>(base, at + 4 * i));
        break;
    case VX_DF_TYPE_ASCIZ: {
        // A null string writes just the terminating zero byte, which reads back as an empty
        // string, not null.
        const char* s = Load<const char*>(base, at);
        if (s) PutBytes(df, s, VxStrLen(s));
        PutBE(df, 0, 1);
        break;
    }
    case VX_DF_TYPE_STRUCT:
        DfStructWriteBinary(df, static_cast<const vx_df_template*>(m.extra), static_cast<const vx_uint8*>(base) + at);
        break;
    default: break;
    }
}

// Mirrors WriteMemberBinary step for step. Each read advances the file, so the member order must
// match the writer's.
void ReadMemberBinary(vx_datafile* df, const vx_df_member& m, void* base)
{
    const vx_uint16 type = Translate(df, m.type);
    const vx_uint32 at = m.offset;
    switch (type) {
    case VX_DF_TYPE_INT_8:
    case VX_DF_TYPE_UINT_8:
    case VX_DF_TYPE_ENUM_8: Store(base, at, static_cast<vx_uint8>(GetBE(df, 1))); break;
    case VX_DF_TYPE_INT_16:
    case VX_DF_TYPE_UINT_16:
    case VX_DF_TYPE_ENUM_16:
    case VX_DF_TYPE_ANGLE: Store(base, at, static_cast<vx_uint16>(GetBE(df, 2))); break;
    case VX_DF_TYPE_INT_32:
    case VX_DF_TYPE_UINT_32:
    case VX_DF_TYPE_ENUM_32: Store(base, at, static_cast<vx_uint32>(GetBE(df, 4))); break;
    case VX_DF_TYPE_FLOAT:
    case VX_DF_TYPE_FLOAT_FRACTION:
    case VX_DF_TYPE_FLOAT_UFRACTION: Store(base, at, GetFloat(df)); break;
    // Floats read into fixed members pass through Truncate, so out-of-range or NaN values clamp or
    // become 0 and do not overflow.
    case VX_DF_TYPE_FIXED: Store(base, at, Truncate(GetFloat(df), 65536.0)); break;
    case VX_DF_TYPE_FIXED_FRACTION: Store(base, at, static_cast<vx_int16>(Truncate(GetFloat(df), 32768.0))); break;
    case VX_DF_TYPE_FIXED_UFRACTION: Store(base, at, static_cast<vx_uint16>(Truncate(GetFloat(df), 65536.0))); break;
    case VX_DF_TYPE_DOUBLE: {
        const std::uint64_t bits = GetBE(df, 8);
        double d;
        std::memcpy(&d, &bits, 8);
        Store(base, at, d);
        break;
    }
    case VX_DF_TYPE_COLOUR: {
        const vx_uint32 rgb = static_cast<vx_uint32>(GetBE(df, 3));
        // The top byte already in the member is kept, and only the 24 colour bits are replaced.
        Store(base, at, (Load<vx_uint32>(base, at) & 0xFF000000u) | rgb);
        break;
    }
    case VX_DF_TYPE_FIXED_VECTOR2:
    case VX_DF_TYPE_FIXED_VECTOR3:
    case VX_DF_TYPE_FIXED_VECTOR4:
        for (vx_uint32 i = 0; i < VectorLength(type); ++i)
            Store(base, at + 4 * i, Truncate(GetFloat(df), 65536.0));
        break;
    case VX_DF_TYPE_FLOAT_VECTOR2:
    case VX_DF_TYPE_FLOAT_VECTOR3:
    case VX_DF_TYPE_FLOAT_VECTOR4:
        for (vx_uint32 i = 0; i < VectorLength(type); ++i)
            Store(base, at + 4 * i, GetFloat(df));
        break;
    case VX_DF_TYPE_ASCIZ: {
        // The first 255 characters are kept; the rest of a longer string
        // is passed over, not taken for the following members.
        char buffer[VX_DF_NAME_BUFFER];
        // The datafile's own name primitive does the reading, and the copy goes under the
        // datafile's resource parent.
        df->prims->name_read(df, buffer);
        Store(base, at, VxResStrDup(DfResParent(df), buffer));
        break;
    }
    case VX_DF_TYPE_STRUCT:
        DfStructReadBinary(df, static_cast<const vx_df_template*>(m.extra), static_cast<vx_uint8*>(base) + at);
        break;
    default: break;
    }
}

// With base null, each string counts as empty (1 byte) and nested structures are sized the same
// way. The COUNT case keeps untranslatable members at 0, matching writers that skip them.
vx_uint32 SizeBinary(vx_datafile* df, const vx_df_member& m, const void* base)
{
    const vx_uint16 type = Translate(df, m.type);
    switch (type) {
    case VX_DF_TYPE_INT_8:
    case VX_DF_TYPE_UINT_8:
    case VX_DF_TYPE_ENUM_8: return 1;
    case VX_DF_TYPE_INT_16:
    case VX_DF_TYPE_UINT_16:
    case VX_DF_TYPE_ENUM_16:
    case VX_DF_TYPE_ANGLE: return 2;
    case VX_DF_TYPE_COLOUR: return 3;
    case VX_DF_TYPE_DOUBLE: return 8;
    case VX_DF_TYPE_FIXED_VECTOR2:
    case VX_DF_TYPE_FIXED_VECTOR3:
    case VX_DF_TYPE_FIXED_VECTOR4:
    case VX_DF_TYPE_FLOAT_VECTOR2:
    case VX_DF_TYPE_FLOAT_VECTOR3:
    case VX_DF_TYPE_FLOAT_VECTOR4: return 4 * VectorLength(type);
    case VX_DF_TYPE_ASCIZ: {
        const char* s = base ? Load<const char*>(base, m.offset) : nullptr;
        return s ? static_cast<vx_uint32>(VxStrLen(s)) + 1 : 1;
    }
    case VX_DF_TYPE_STRUCT:
        return DfStructSizeBinary(df, static_cast<const vx_df_template*>(m.extra),
                                  base ? static_cast<const vx_uint8*>(base) + m.offset : nullptr);
    case VX_DF_TYPE_COUNT: return 0;
    // Covers the 4-byte types: 32-bit integers and enums, and the fixed and float scalars, which
    // are all written as 4-byte values.
    default: return 4;
    }
}

// ---- text ----

void Indent(vx_datafile* df, int depth) { VxFilePrintf(df->file, "%*s", 4 + 2 * depth, ""); }

// The value text of a member that is not a structure.
void FormatValue(const vx_df_member& m, vx_uint16 type, const void* base, char* out, vx_uint32 size)
{
    // Starts out empty, so a type with no case leaves an empty value.
    const vx_uint32 at = m.offset;
    out[0] = '\0';
    switch (type) {
    case VX_DF_TYPE_INT_8: VxSprintfN(out, size, "%d", Load<vx_int8>(base, at)); break;
    case VX_DF_TYPE_INT_16: VxSprintfN(out, size, "%d", Load<vx_int16>(base, at)); break;
    case VX_DF_TYPE_INT_32: VxSprintfN(out, size, "%d", Load<vx_int32>(base, at)); break;
    case VX_DF_TYPE_UINT_8: VxSprintfN(out, size, "%u", Load<vx_uint8>(base, at)); break;
    case VX_DF_TYPE_UINT_16: VxSprintfN(out, size, "%u", Load<vx_uint16>(base, at)); break;
    case VX_DF_TYPE_UINT_32: VxSprintfN(out, size, "%u", Load<vx_uint32>(base, at)); break;
    case VX_DF_TYPE_FIXED: VxSprintfN(out, size, "%g", Load<vx_int32>(base, at) / 65536.0); break;
    case VX_DF_TYPE_ANGLE: {
        // Turns a 16-bit angle into degrees: raw × 360 / 65536, so 16384 is written as 90.
        const std::uint64_t degrees = (std::uint64_t(Load<vx_uint16>(base, at)) * 360 * 65536) >> 16;
        VxSprintfN(out, size, "%g", static_cast<double>(degrees) / 65536.0);
        break;
    }
    case VX_DF_TYPE_FLOAT:
    case VX_DF_TYPE_FLOAT_FRACTION:
    case VX_DF_TYPE_FLOAT_UFRACTION: VxSprintfN(out, size, "%g", static_cast<double>(Load<float>(base, at))); break;
    case VX_DF_TYPE_DOUBLE: VxSprintfN(out, size, "%g", Load<double>(base, at)); break;
    case VX_DF_TYPE_FIXED_FRACTION: VxSprintfN(out, size, "%g", Load<vx_int16>(base, at) / 32768.0); break;
    case VX_DF_TYPE_FIXED_UFRACTION: VxSprintfN(out, size, "%g", Load<vx_uint16>(base, at) / 65536.0); break;
    case VX_DF_TYPE_ENUM_8:
    case VX_DF_TYPE_ENUM_16:
    case VX_DF_TYPE_ENUM_32: {
        // The enum's width decides how many bytes are loaded. The value is then looked up by
        // number in the member's enum table.
        const vx_uint32 v = type == VX_DF_TYPE_ENUM_8    ? Load<vx_uint8>(base, at)
                            : type == VX_DF_TYPE_ENUM_16 ? Load<vx_uint16>(base, at)
                                                         : Load<vx_uint32>(base, at);
        const auto* e = static_cast<const vx_df_enum*>(m.extra);
        for (vx_uint32 i = 0; e && i < e->count; ++i)
            if (e->entries[i].value == v) {
                VxSprintfN(out, size, "%s", e->entries[i].name);
                return;
            }
        // A value missing from the table is reported and then written as a bare number. ParseValue
        // reports such a number as an unknown string when it is read back.
        VxFailure("Unknown enum %d", static_cast<int>(v));
        VxSprintfN(out, size, "%u", v);
        break;
    }
    case VX_DF_TYPE_ASCIZ: {
        const char* s = Load<const char*>(base, at);
        if (s)
            VxSprintfN(out, size, "\"%s\"", s);
        else
            VxSprintfN(out, size, "NULL");
        break;
    }
    case VX_DF_TYPE_COLOUR: {
        const vx_uint32 c = Load<vx_uint32>(base, at);
        // Written as decimal red,green,blue from bits 23–16, 15–8 and 7–0; 0xFF8000 gives
        // "255,128,0".
        VxSprintfN(out, size, "%u,%u,%u", (c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
        break;
    }
    case VX_DF_TYPE_FIXED_VECTOR2:
    case VX_DF_TYPE_FIXED_VECTOR3:
    case VX_DF_TYPE_FIXED_VECTOR4:
    case VX_DF_TYPE_FLOAT_VECTOR2:
    case VX_DF_TYPE_FLOAT_VECTOR3:
    case VX_DF_TYPE_FLOAT_VECTOR4: {
        // Relies on every fixed vector id sitting below the float vector ids, as the name table
        // orders them.
        const bool fixed = type <= VX_DF_TYPE_FIXED_VECTOR4;
        vx_uint32 used = 0;
        // Stops once the buffer is full, so a long vector is cut short and does not overrun out.
        for (vx_uint32 i = 0; i < VectorLength(type) && used < size; ++i) {
            const double c =
                fixed ? Load<vx_int32>(base, at + 4 * i) / 65536.0 : static_cast<double>(Load<float>(base, at + 4 * i));
            const int n = VxSprintfN(out + used, size - used, i ? ",%g" : "%g", c);
            used += n > 0 ? static_cast<vx_uint32>(n) : 0;
        }
        break;
    }
    default: break;
    }
}

// Type padded to 10 columns and value to kValueWidth, then " # name" when the member has a name.
// Lines follow the 4 + 2 × depth indent.
void WriteLine(vx_datafile* df, const vx_df_member& m, int depth, const char* value)
{
    Indent(df, depth);
    // A type name of 10 characters or more gets a blank of its own, or
    // it would run into the value.
    const char* type = DfTypeName(m.type);
    // "fixed_fraction" has 14 characters and would otherwise touch its value. ReadMembersText
    // still accepts the older joined form.
    const char* gap = VxStrLen(type) >= 10 ? " " : "";
    if (m.name)
        VxFilePrintf(df->file, "%-10s%s%-*s # %s\n", type, gap, kValueWidth, value, m.name);
    else
        VxFilePrintf(df->file, "%-10s%s%s\n", type, gap, value);
}

// Writes one line per member; a nested structure writes a "struct" line naming its template, then
// its members one level deeper. Members that translate to VX_DF_TYPE_COUNT write no line, as
// DfStructSizeText expects.
void WriteMembersText(vx_datafile* df, const vx_df_template* t, const void* base, int depth)
{
    for (vx_uint32 i = 0; i < t->n_members; ++i) {
        const vx_df_member& m = t->members[i];
        const vx_uint16 type = Translate(df, m.type);
        if (type == VX_DF_TYPE_COUNT) continue;
        if (type == VX_DF_TYPE_STRUCT) {
            const auto* sub = static_cast<const vx_df_template*>(m.extra);
            // The value shown for a structure member is the sub-template's name, which
            // ReadMembersText checks.
            WriteLine(df, m, depth, sub->name);
            WriteMembersText(df, sub, static_cast<const vx_uint8*>(base) + m.offset, depth + 1);
            continue;
        }
        char value[300];
        FormatValue(m, type, base, value, sizeof value);
        WriteLine(df, m, depth, value);
    }
}

// Components separated by runs of ",", blanks and tabs.
void ParseVector(const char* text, vx_uint16 type, void* base, vx_uint32 at)
{
    // Fixed components are scaled by 65536; float components are stored as they are.
    const bool fixed = type <= VX_DF_TYPE_FIXED_VECTOR4;
    const char* p = text;
    for (vx_uint32 i = 0; i < VectorLength(type); ++i) {
        while (*p == ',' || *p == ' ' || *p == '\t')
            ++p;
        char* end = nullptr;
        const double c = *p ? VxStrToD(p, &end) : 0.0;
        // A missing or unparsable component is reported and the rest are left alone; the
        // components before it are already stored. "1, 2.5" fills a vector2, but "1" alone fails
        // on its second component.
        if (*p == '\0' || end == p) {
            VxFailure("Incorrect vector");
            return;
        }
        p = end;
        if (fixed)
            Store(base, at + 4 * i, Truncate(c, 65536.0));
        else
            Store(base, at + 4 * i, static_cast<float>(c));
    }
}

// Expects three numbers separated by single commas, each masked to 8 bits; "255,128,0" stores
// 0xFF8000.
void ParseColour(const char* text, void* base, vx_uint32 at)
{
    vx_uint32 rgb[3] = {0, 0, 0};
    const char* p = text;
    for (int i = 0; i < 3; ++i) {
        char* end = nullptr;
        rgb[i] = static_cast<vx_uint32>(VxStrToUL(p, &end, 0)) & 0xFF;
        // Only a missing comma after the first or second number fails, and the member is then left
        // untouched.
        if (i < 2 && *end != ',') {
            VxFailure("Incorrect colour");
            return;
        }
        p = end + 1;
    }
    // Unlike the binary read, the top byte is set to zero here.
    Store(base, at, (rgb[0] << 16) | (rgb[1] << 8) | rgb[2]);
}

void ParseValue(vx_datafile* df, const vx_df_member& m, vx_uint16 type, const char* text, void* base)
{
    const vx_uint32 at = m.offset;
    switch (type) {
    case VX_DF_TYPE_INT_8: Store(base, at, static_cast<vx_int8>(VxStrToL(text, nullptr, 0))); break;
    case VX_DF_TYPE_INT_16: Store(base, at, static_cast<vx_int16>(VxStrToL(text, nullptr, 0))); break;
    case VX_DF_TYPE_INT_32: Store(base, at, static_cast<vx_int32>(VxStrToL(text, nullptr, 0))); break;
    case VX_DF_TYPE_UINT_8: Store(base, at, static_cast<vx_uint8>(VxStrToUL(text, nullptr, 0))); break;
    case VX_DF_TYPE_UINT_16: Store(base, at, static_cast<vx_uint16>(VxStrToUL(text, nullptr, 0))); break;
    case VX_DF_TYPE_UINT_32: Store(base, at, static_cast<vx_uint32>(VxStrToUL(text, nullptr, 0))); break;
    case VX_DF_TYPE_FIXED: Store(base, at, Truncate(VxStrToD(text, nullptr), 65536.0)); break;
    case VX_DF_TYPE_ANGLE: {
        // Degrees × 65536 ÷ (360 × 65536) gives the 16-bit angle: 90 becomes 5898240, then 16384.
        // Out-of-range values wrap when narrowed.
        const std::int64_t degrees = Truncate(VxStrToF(text, nullptr), 65536.0);
        Store(base, at, static_cast<vx_uint16>(degrees * 65536 / (360 * 65536)));
        break;
    }
    case VX_DF_TYPE_FLOAT:
    case VX_DF_TYPE_FLOAT_FRACTION:
    case VX_DF_TYPE_FLOAT_UFRACTION: Store(base, at, VxStrToF(text, nullptr)); break;
    case VX_DF_TYPE_DOUBLE: Store(base, at, VxStrToD(text, nullptr)); break;
    case VX_DF_TYPE_FIXED_FRACTION:
        Store(base, at, static_cast<vx_int16>(Truncate(VxStrToD(text, nullptr), 32768.0)));
        break;
    case VX_DF_TYPE_FIXED_UFRACTION:
        Store(base, at, static_cast<vx_uint16>(Truncate(VxStrToD(text, nullptr), 65536.0)));
        break;
    case VX_DF_TYPE_ENUM_8:
    case VX_DF_TYPE_ENUM_16:
    case VX_DF_TYPE_ENUM_32: {
        vx_uint32 v = 0;
        const auto* e = static_cast<const vx_df_enum*>(m.extra);
        vx_uint32 i = 0;
        // Looks the text up by name. A name that is missing is reported and stored as 0 at the
        // enum's width.
        while (e && i < e->count && VxStrCmp(e->entries[i].name, text) != 0)
            ++i;
        if (e && i < e->count)
            v = e->entries[i].value;
        else
            VxFailure("Unknown enum string: %s", text);
        if (type == VX_DF_TYPE_ENUM_8)
            Store(base, at, static_cast<vx_uint8>(v));
        else if (type == VX_DF_TYPE_ENUM_16)
            Store(base, at, static_cast<vx_uint16>(v));
        else
            Store(base, at, v);
        break;
    }
    case VX_DF_TYPE_ASCIZ: {
        char* s = nullptr;
        // Only a value starting with a quote gives a string, copied from just after the quote and
        // cut at 255 characters. Anything else, such as NULL, stores a null pointer.
        if (text[0] == '"') {
            char buffer[VX_DF_NAME_BUFFER];
            VxStrNCpy(buffer, text + 1, VX_DF_NAME_MAX);
            buffer[VX_DF_NAME_MAX] = '\0';
            s = VxResStrDup(DfResParent(df), buffer);
        }
        Store(base, at, s);
        break;
    }
    case VX_DF_TYPE_COLOUR: ParseColour(text, base, at); break;
    case VX_DF_TYPE_FIXED_VECTOR2:
    case VX_DF_TYPE_FIXED_VECTOR3:
    case VX_DF_TYPE_FIXED_VECTOR4:
    case VX_DF_TYPE_FLOAT_VECTOR2:
    case VX_DF_TYPE_FLOAT_VECTOR3:
    case VX_DF_TYPE_FLOAT_VECTOR4: ParseVector(text, type, base, at); break;
    default: break;
    }
}

// 0 when the file ended inside the structure.
int ReadMembersText(vx_datafile* df, const vx_df_template* t, void* base)
{
    // Reads one line per translatable member, in template order. A line with a bad type name is
    // reported and passed over, which leaves that member unchanged.
    for (vx_uint32 i = 0; i < t->n_members; ++i) {
        const vx_df_member& m = t->members[i];
        const vx_uint16 type = Translate(df, m.type);
        if (type == VX_DF_TYPE_COUNT) continue;
        // End of file inside a structure stops all enclosing reads, because each level returns 0.
        if (!DfTextLineRead(df)) {
            VxFailure("Unexpected EOF in strructure");
            return 0;
        }
        const char* value = df->word2;
        // The line's first word must be the template's type name, not the translated one, as
        // WriteLine writes it.
        if (VxStrCmp(df->word1, DfTypeName(m.type)) != 0) {
            // Long type names were once written against their values
            // ("fixed_fraction0.5"): the value follows the name.
            const std::size_t n = VxStrLen(DfTypeName(m.type));
            // The joined form is accepted only for names of 10 or more characters, only when there
            // is no second word, only when the word starts with the name, and never for
            // structures.
            if (n < 10 || df->word2[0] != '\0' || VxStrNCmp(df->word1, DfTypeName(m.type), n) != 0 ||
                type == VX_DF_TYPE_STRUCT) {
                VxFailure("Unknown member identifer \"%s\"", df->word1);
                continue;
            }
            // Example: "fixed_fraction0.5" gives the value text "0.5".
            value = df->word1 + n;
        }
        if (type == VX_DF_TYPE_STRUCT) {
            const auto* sub = static_cast<const vx_df_template*>(m.extra);
            // A wrong sub-structure name is reported, yet its members are still read.
            if (VxStrCmp(df->word2, sub->name) != 0) VxFailure("Incorrect structure name \"%s\"", df->word2);
            if (!ReadMembersText(df, sub, static_cast<vx_uint8*>(base) + m.offset)) return 0;
            continue;
        }
        ParseValue(df, m, type, value, base);
    }
    return 1;
}

}  // namespace

// Null for ids outside the table.
const char* DfTypeName(vx_uint16 type) { return type < VX_DF_TYPE_COUNT ? kTypeNames[type] : nullptr; }

// Maps each generic type to its fixed or float form for the given scalar type; SCALAR with
// VX_TOKEN_FLOAT gives FLOAT. Concrete types pass through, and ids at or above the count give
// VX_DF_TYPE_COUNT.
vx_uint16 DfTypeTranslate(vx_uint16 type, vx_int32 scalar_type)
{
    const bool fixed = scalar_type == VX_TOKEN_FIXED;
    const bool floating = scalar_type == VX_TOKEN_FLOAT;
    vx_uint16 asFixed = type, asFloat = type;
    switch (type) {
    case VX_DF_TYPE_SCALAR: asFixed = VX_DF_TYPE_FIXED, asFloat = VX_DF_TYPE_FLOAT; break;
    case VX_DF_TYPE_FRACTION: asFixed = VX_DF_TYPE_FIXED_FRACTION, asFloat = VX_DF_TYPE_FLOAT_FRACTION; break;
    case VX_DF_TYPE_UFRACTION: asFixed = VX_DF_TYPE_FIXED_UFRACTION, asFloat = VX_DF_TYPE_FLOAT_UFRACTION; break;
    case VX_DF_TYPE_VECTOR2: asFixed = VX_DF_TYPE_FIXED_VECTOR2, asFloat = VX_DF_TYPE_FLOAT_VECTOR2; break;
    case VX_DF_TYPE_VECTOR3: asFixed = VX_DF_TYPE_FIXED_VECTOR3, asFloat = VX_DF_TYPE_FLOAT_VECTOR3; break;
    case VX_DF_TYPE_VECTOR4: asFixed = VX_DF_TYPE_FIXED_VECTOR4, asFloat = VX_DF_TYPE_FLOAT_VECTOR4; break;
    default: return type < VX_DF_TYPE_COUNT ? type : vx_uint16(VX_DF_TYPE_COUNT);
    }
    // A scalar type that is neither fixed nor float leaves a generic type without a form.
    return fixed ? asFixed : floating ? asFloat : vx_uint16(VX_DF_TYPE_COUNT);
}

// Always returns 1; failures inside are only reported.
int DfStructWriteBinary(vx_datafile* df, const vx_df_template* t, const void* base)
{
    for (vx_uint32 i = 0; i < t->n_members; ++i)
        WriteMemberBinary(df, t->members[i], base);
    return 1;
}

// Always returns 1. A short file shows up only through df->short_read, and the members then take
// zeroed bytes.
int DfStructReadBinary(vx_datafile* df, const vx_df_template* t, void* base)
{
    for (vx_uint32 i = 0; i < t->n_members; ++i)
        ReadMemberBinary(df, t->members[i], base);
    return 1;
}

// Adds up each member's SizeBinary, so the total equals the bytes that DfStructWriteBinary writes
// for the same base.
vx_uint32 DfStructSizeBinary(vx_datafile* df, const vx_df_template* t, const void* base)
{
    vx_uint32 size = 0;
    for (vx_uint32 i = 0; i < t->n_members; ++i)
        size += SizeBinary(df, t->members[i], base);
    return size;
}

// The header line names the template. Members start at depth 0, a 4-space indent.
int DfStructWriteText(vx_datafile* df, const vx_df_template* t, const void* base)
{
    VxFilePrintf(df->file, "  struct    %s\n", t->name);
    WriteMembersText(df, t, base, 0);
    return 1;
}

// Fails when the header line is missing, its first word is not "struct", or it names another
// template. Otherwise the result is that of ReadMembersText.
int DfStructReadText(vx_datafile* df, const vx_df_template* t, void* base)
{
    if (!DfTextLineRead(df)) {
        VxFailure("Unexpected EOF in strructure");
        return 0;
    }
    if (VxStrCmp(df->word1, "struct") != 0) {
        VxFailure("Unknown text identifer \"%s\"", df->word1);
        return 0;
    }
    if (VxStrCmp(df->word2, t->name) != 0) {
        VxFailure("Incorrect structure name \"%s\"", df->word2);
        return 0;
    }
    return ReadMembersText(df, t, base);
}

// Counts the lines that DfStructWriteText writes. A template of two scalars and a three-member
// sub-structure gives 1 + 2 + (1 + 3) = 7.
vx_uint32 DfStructSizeText(vx_datafile* df, const vx_df_template* t, const void* base)
{
    // This 1 is the header line. A nested call's own 1 counts the "struct" line of its member.
    vx_uint32 lines = 1;
    for (vx_uint32 i = 0; i < t->n_members; ++i) {
        const vx_df_member& m = t->members[i];
        const vx_uint16 type = Translate(df, m.type);
        if (type == VX_DF_TYPE_COUNT) continue;
        // Members that translate to VX_DF_TYPE_COUNT are not counted, matching writers that skip
        // them.
        if (type == VX_DF_TYPE_STRUCT)
            lines += DfStructSizeText(df, static_cast<const vx_df_template*>(m.extra),
                                      base ? static_cast<const vx_uint8*>(base) + m.offset : nullptr);
        else
            ++lines;
    }
    return lines;
}
