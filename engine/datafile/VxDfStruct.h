// Engine-internal: for the engine and the program that links it; drivers do not include it.
//
// Structure templates: how a record in memory is stored in a datafile. A
// template lists the record's members, each with its datafile type, its
// offset in the record and (for enumerations and nested structures) a
// further table; one reader, writer and sizer per encoding walks a
// template over a record.
//
// Binary form: members back to back, big-endian, every real number as an
// IEEE single (double as an IEEE double), a colour as 3 bytes, a string
// with a zero byte after it. Text form: a line "struct <name>" and a line
// per member, "<type> <value> # <member name>".
//
// The types "scalar", "fraction", "ufraction" and "vector2/3/4" follow the
// datafile's scalar type: fixed (16.16) or float in memory.
#pragma once

#include "engine/core/VxTypes.h"
#include "engine/datafile/VxDatafile.h"

enum : vx_uint16 {
    VX_DF_TYPE_INT_8 = 0,
    VX_DF_TYPE_UINT_8 = 1,
    VX_DF_TYPE_INT_16 = 2,
    VX_DF_TYPE_UINT_16 = 3,
    VX_DF_TYPE_INT_32 = 4,
    VX_DF_TYPE_UINT_32 = 5,
    VX_DF_TYPE_FIXED = 6,
    VX_DF_TYPE_ANGLE = 7,
    VX_DF_TYPE_FLOAT = 8,
    VX_DF_TYPE_DOUBLE = 9,
    VX_DF_TYPE_SCALAR = 10,
    VX_DF_TYPE_FRACTION = 11,
    VX_DF_TYPE_UFRACTION = 12,
    VX_DF_TYPE_ENUM_8 = 13,
    VX_DF_TYPE_ENUM_16 = 14,
    VX_DF_TYPE_ENUM_32 = 15,
    VX_DF_TYPE_STRUCT = 16,
    VX_DF_TYPE_ASCIZ = 17,
    VX_DF_TYPE_COLOUR = 18,
    VX_DF_TYPE_VECTOR2 = 19,
    VX_DF_TYPE_VECTOR3 = 20,
    VX_DF_TYPE_VECTOR4 = 21,
    VX_DF_TYPE_FIXED_FRACTION = 22,
    VX_DF_TYPE_FIXED_UFRACTION = 23,
    VX_DF_TYPE_FLOAT_FRACTION = 24,
    VX_DF_TYPE_FLOAT_UFRACTION = 25,
    VX_DF_TYPE_FIXED_VECTOR2 = 26,
    VX_DF_TYPE_FIXED_VECTOR3 = 27,
    VX_DF_TYPE_FIXED_VECTOR4 = 28,
    VX_DF_TYPE_FLOAT_VECTOR2 = 29,
    VX_DF_TYPE_FLOAT_VECTOR3 = 30,
    VX_DF_TYPE_FLOAT_VECTOR4 = 31,
    VX_DF_TYPE_COUNT = 32,
};

struct vx_df_enum_entry {
    vx_uint32 value;
    const char* name;
};
struct vx_df_enum {
    vx_uint32 count;
    const vx_df_enum_entry* entries;
};

struct vx_df_member {
    vx_uint16 type;
    vx_uint32 offset;   // of the field in the record
    const char* name;   // the field's path, written as the text form's comment
    const void* extra;  // enum types: a vx_df_enum; struct: a vx_df_template
};

struct vx_df_template {
    const char* name;
    vx_uint32 n_members;
    const vx_df_member* members;
    vx_uint32 mem_size;  // of the record, the step of the array operations
};

// The type's name in the text form, or null.
const char* DfTypeName(vx_uint16 type);
// The type a member is stored as under the scalar type (VX_TOKEN_FIXED or
// VX_TOKEN_FLOAT); VX_DF_TYPE_COUNT when it has none under it.
vx_uint16 DfTypeTranslate(vx_uint16 type, vx_int32 scalar_type);

// The structure primitives of each encoding. Write and read return 1
// (read 0 when the file ended or the structure was not found); size is in
// bytes or lines, and base may be null for templates without strings.
int DfStructWriteBinary(vx_datafile* df, const vx_df_template* t, const void* base);
int DfStructReadBinary(vx_datafile* df, const vx_df_template* t, void* base);
vx_uint32 DfStructSizeBinary(vx_datafile* df, const vx_df_template* t, const void* base);
int DfStructWriteText(vx_datafile* df, const vx_df_template* t, const void* base);
int DfStructReadText(vx_datafile* df, const vx_df_template* t, void* base);
vx_uint32 DfStructSizeText(vx_datafile* df, const vx_df_template* t, const void* base);
