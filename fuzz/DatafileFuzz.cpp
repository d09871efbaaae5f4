// Engine datafiles: the input is written as "fuzz.dat" and opened as the
// engine opens any datafile, so its first bytes choose the binary or text
// encoding (or refuse it). The chunk interpreter then runs over it with a
// table that handles every named chunk id: by the id's remainder, a handler
// reads a structure of every member type, a name and an allocated block, a
// block into a short buffer, or an array of file_info structures, and some
// push entries for the close to discard. The last input byte chooses the
// scalar type. Afterwards the datafile stack must be as before and nothing
// may be left under the resource parent once it is freed. The same file is
// then loaded as pixelmaps; those loaded are freed and the pixelmap root
// must be as before.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/core/VxLevelBudget.h"
#include "engine/core/VxResource.h"
#include "engine/datafile/VxDatafile.h"
#include "engine/datafile/VxDfStruct.h"
#include "engine/datafile/VxPixelmapDatafile.h"
#include "engine/pixelmap/VxPixelmap.h"
#include "engine/token/VxToken.h"
#include "fuzz/FuzzSupport.h"

namespace {

struct Inner {
    vx_int32 number;
    char* label;
};

// Room for each type's largest form.
struct Every {
    vx_uint8 small[3][4];
    vx_uint32 words[8];
    double d;
    char* text;
    Inner inner;
    vx_int32 vectors[8][4];
};

const vx_df_enum_entry kNames[] = {{0, "ZERO"}, {7, "SEVEN"}, {0x10000, "BIG"}};
const vx_df_enum kEnum = {3, kNames};
const vx_df_member kInnerMembers[] = {
    {VX_DF_TYPE_INT_32, offsetof(Inner, number), "number", nullptr},
    {VX_DF_TYPE_ASCIZ, offsetof(Inner, label), "label", nullptr},
};
const vx_df_template kInner = {"inner", 2, kInnerMembers, sizeof(Inner)};

#define AT(field) static_cast<vx_uint32>(offsetof(Every, field))
const vx_df_member kEveryMembers[] = {
    {VX_DF_TYPE_INT_8, AT(small[0][0]), "i8", nullptr},
    {VX_DF_TYPE_UINT_8, AT(small[0][1]), nullptr, nullptr},
    {VX_DF_TYPE_INT_16, AT(small[1][0]), "i16", nullptr},
    {VX_DF_TYPE_UINT_16, AT(small[1][2]), "u16", nullptr},
    {VX_DF_TYPE_INT_32, AT(words[0]), "i32", nullptr},
    {VX_DF_TYPE_UINT_32, AT(words[1]), "u32", nullptr},
    {VX_DF_TYPE_FIXED, AT(words[2]), "fixed", nullptr},
    {VX_DF_TYPE_ANGLE, AT(small[2][0]), "angle", nullptr},
    {VX_DF_TYPE_FLOAT, AT(words[3]), "float", nullptr},
    {VX_DF_TYPE_DOUBLE, AT(d), "double", nullptr},
    {VX_DF_TYPE_SCALAR, AT(words[4]), "scalar", nullptr},
    {VX_DF_TYPE_FRACTION, AT(words[5]), "fraction", nullptr},
    {VX_DF_TYPE_UFRACTION, AT(words[6]), "ufraction", nullptr},
    {VX_DF_TYPE_ENUM_8, AT(small[2][2]), "e8", &kEnum},
    {VX_DF_TYPE_ENUM_16, AT(small[0][2]), "e16", &kEnum},
    {VX_DF_TYPE_ENUM_32, AT(words[7]), "e32", &kEnum},
    {VX_DF_TYPE_STRUCT, AT(inner), "inner", &kInner},
    {VX_DF_TYPE_ASCIZ, AT(text), "text", nullptr},
    {VX_DF_TYPE_COLOUR, AT(vectors[0][0]), "colour", nullptr},
    {VX_DF_TYPE_VECTOR2, AT(vectors[1]), "v2", nullptr},
    {VX_DF_TYPE_VECTOR3, AT(vectors[2]), "v3", nullptr},
    {VX_DF_TYPE_VECTOR4, AT(vectors[3]), "v4", nullptr},
    {VX_DF_TYPE_FIXED_FRACTION, AT(vectors[0][1]), "ff", nullptr},
    {VX_DF_TYPE_FIXED_UFRACTION, AT(vectors[0][2]), "fuf", nullptr},
    {VX_DF_TYPE_FLOAT_FRACTION, AT(vectors[0][3]), "flf", nullptr},
    {VX_DF_TYPE_FLOAT_UFRACTION, AT(vectors[4][0]), "fluf", nullptr},
    {VX_DF_TYPE_FIXED_VECTOR2, AT(vectors[5]), "fv2", nullptr},
    {VX_DF_TYPE_FIXED_VECTOR3, AT(vectors[6]), "fv3", nullptr},
    {VX_DF_TYPE_FIXED_VECTOR4, AT(vectors[7]), "fv4", nullptr},
    {VX_DF_TYPE_FLOAT_VECTOR2, AT(vectors[5]), "flv2", nullptr},
    {VX_DF_TYPE_FLOAT_VECTOR3, AT(vectors[6]), "flv3", nullptr},
    {VX_DF_TYPE_FLOAT_VECTOR4, AT(vectors[7]), "flv4", nullptr},
};
#undef AT
const vx_df_template kEvery = {"every", 32, kEveryMembers, sizeof(Every)};

void* g_parent = nullptr;

int Handle(vx_datafile* df, vx_uint32 id, vx_uint32, vx_uint32 count)
{
    df->res_parent = g_parent;
    switch (id % 4) {
    case 0: {
        Every e{};
        df->prims->struct_read(df, &kEvery, &e);
        break;
    }
    case 1: {
        char name[VX_DF_NAME_BUFFER];
        df->prims->name_read(df, name);
        vx_uint32 n = 0;
        df->prims->block_read(df, nullptr, &n, 4, VX_RES_CLASS_STRING);
        break;
    }
    case 2: {
        vx_uint16 buffer[4];
        vx_uint32 n = 4;
        df->prims->block_read(df, buffer, &n, 2, VX_RES_CLASS_STRING);
        if (n > 4) fuzz::Broken("a block was stored past its buffer");
        break;
    }
    default: {
        vx_df_file_info infos[3];
        const int n = DfStructReadArray(df, &g_df_file_info_template, infos, count < 3 ? int(count) : 3);
        if (n < 0 || n > 3) fuzz::Broken("an array read more than asked");
        break;
    }
    }
    df->res_parent = nullptr;
    if (id % 5 == 0) DfPush(VX_DF_STACK_MODEL, nullptr, id);
    return 0;
}

vx_df_chunk_info g_info[VX_DF_CHUNK_PIXELMAP + 1];
vx_df_chunks g_chunks = {0, g_info};
std::string g_path;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::PrivateSettings("datafile");
    fuzz::QuietDiagnostics();
    VxResAnchorSet(VxResAllocate(nullptr, 4, VX_RES_CLASS_ANCHOR));
    g_info[0] = {VX_DF_CHUNK_END, 0, DfEndChunkRead};
    for (vx_uint32 id = 1; id <= VX_DF_CHUNK_PIXELMAP; ++id)
        g_info[id] = {id, vx_uint8(id & 1), Handle};
    g_chunks.count = VX_DF_CHUNK_PIXELMAP + 1;
    g_path = fuzz::ScratchPath("fuzz.dat");
    VxTokenBegin();
    if (VxPixelmapBegin() != VX_OK) fuzz::Broken("pixelmap begin failed");
    // What the process set up goes before the leak check at its exit.
    std::atexit([] {
        VxPixelmapEnd();
        VxTokenEnd();
        VxResFree(VxResAnchorQuery());
        VxResAnchorSet(nullptr);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Each input is a level of its own, with the level's memory budget whole.
    VxLevelBudgetNewLevel();
    fuzz::WriteFile(g_path, data, size);
    const vx_int32 scalar = size && (data[size - 1] & 1) ? VX_TOKEN_FIXED : VX_TOKEN_FLOAT;
    const vx_uint32 depth = DfStackDepth();
    const vx_uint32 held = VxResSizeTotal(VxResAnchorQuery());
    g_parent = VxResAllocate(nullptr, 4, VX_RES_CLASS_APPLICATION);
    if (vx_datafile* df = DfOpen(g_path.c_str(), 0, scalar)) {
        for (int i = 0; i < 10000 && DfChunksInterpret(df, &g_chunks) != 0; ++i) {}
        DfClose(df);
    }
    if (DfStackDepth() != depth) fuzz::Broken("the datafile stack was not unwound");
    VxResFree(g_parent);
    if (VxResSizeTotal(VxResAnchorQuery()) != held) fuzz::Broken("a block was left");

    const vx_uint32 before = VxResSizeTotal(VxPixelmapRoot());
    vx_pixelmap* pms[4] = {};
    const vx_uint32 n = VxPixelmapLoadMany(g_path.c_str(), pms, 4);
    if (n > 4) fuzz::Broken("more pixelmaps than asked for");
    for (vx_uint32 i = 0; i < n; ++i) {
        if (!pms[i]) fuzz::Broken("a null pixelmap was counted");
        VxPixelmapFree(pms[i]);
    }
    if (DfStackDepth() != depth) fuzz::Broken("the datafile stack was not unwound after pixelmaps");
    if (VxResSizeTotal(VxPixelmapRoot()) != before) fuzz::Broken("a pixelmap block was left");
    return 0;
}
