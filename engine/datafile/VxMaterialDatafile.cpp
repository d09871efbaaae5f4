/*
 * Reads and writes materials as datafile chunks. A MATERIAL or MATERIAL_OLD chunk allocates a
 * material, fills it from the record template for that chunk and pushes it on the datafile stack.
 * Each reference chunk after it looks up a name and stores the result in one map or table field of
 * the material on top of the stack. VxMaterialLoadMany runs the chunk interpreter once per
 * material and pops each finished material into the caller's array, freeing anything still stacked
 * when it stops. Saving writes a file-info record, then for each material its current record, one
 * reference chunk per non-null reference and an end chunk.
 */
#include "engine/datafile/VxMaterialDatafile.h"

#include <cstddef>

#include "engine/core/VxDiag.h"
#include "engine/datafile/VxDatafile.h"
#include "engine/datafile/VxDfStruct.h"
#include "engine/objdb/VxMaterial.h"
#include "engine/objdb/VxObjRegistry.h"
#include "engine/pixelmap/VxPixelmap.h"
#include "engine/token/VxToken.h"

namespace {

// File-format chunk ids of the five reference chunks. The read table and WriteMaterial share them,
// so a change here changes both reading and writing.
enum : vx_uint32 {
    kChunkColourMapRef = 28,
    kChunkIndexBlendRef = 30,
    kChunkIndexShadeRef = 31,
    kChunkScreendoorRef = 32,
    kChunkIndexFogRef = 59,
};

// Byte offset of a vx_material field, so the struct reader stores each member directly into the
// material.
#define AT(field) static_cast<vx_uint32>(offsetof(vx_material, field))
// Older record: 13 members, flags as 16 bits, and no fog or subdivide members.
const vx_df_member kMaterialOldMembers[] = {
    {VX_DF_TYPE_COLOUR, AT(colour), "colour", nullptr},
    {VX_DF_TYPE_UINT_8, AT(opacity), "opacity", nullptr},
    {VX_DF_TYPE_UFRACTION, AT(ka), "ka", nullptr},
    {VX_DF_TYPE_UFRACTION, AT(kd), "kd", nullptr},
    {VX_DF_TYPE_UFRACTION, AT(ks), "ks", nullptr},
    {VX_DF_TYPE_SCALAR, AT(power), "power", nullptr},
    // The older form keeps the low 16 bits of the flags.
    {VX_DF_TYPE_UINT_16, AT(flags), "flags", nullptr},
    {VX_DF_TYPE_VECTOR2, AT(map_transform.m[0]), "map_transform.m[0]", nullptr},
    {VX_DF_TYPE_VECTOR2, AT(map_transform.m[1]), "map_transform.m[1]", nullptr},
    {VX_DF_TYPE_VECTOR2, AT(map_transform.m[2]), "map_transform.m[2]", nullptr},
    {VX_DF_TYPE_UINT_8, AT(index_base), "index_base", nullptr},
    {VX_DF_TYPE_UINT_8, AT(index_range), "index_range", nullptr},
    {VX_DF_TYPE_ASCIZ, AT(identifier), "identifier", nullptr},
};
// Current record: member order is file order; its 17 entries must match the count in
// kMaterialTemplate.
const vx_df_member kMaterialMembers[] = {
    {VX_DF_TYPE_COLOUR, AT(colour), "colour", nullptr},
    {VX_DF_TYPE_UINT_8, AT(opacity), "opacity", nullptr},
    {VX_DF_TYPE_UFRACTION, AT(ka), "ka", nullptr},
    {VX_DF_TYPE_UFRACTION, AT(kd), "kd", nullptr},
    {VX_DF_TYPE_UFRACTION, AT(ks), "ks", nullptr},
    {VX_DF_TYPE_SCALAR, AT(power), "power", nullptr},
    {VX_DF_TYPE_UINT_32, AT(flags), "flags", nullptr},
    {VX_DF_TYPE_VECTOR2, AT(map_transform.m[0]), "map_transform.m[0]", nullptr},
    {VX_DF_TYPE_VECTOR2, AT(map_transform.m[1]), "map_transform.m[1]", nullptr},
    {VX_DF_TYPE_VECTOR2, AT(map_transform.m[2]), "map_transform.m[2]", nullptr},
    {VX_DF_TYPE_UINT_8, AT(index_base), "index_base", nullptr},
    {VX_DF_TYPE_UINT_8, AT(index_range), "index_range", nullptr},
    {VX_DF_TYPE_SCALAR, AT(fog_min), "fog_min", nullptr},
    {VX_DF_TYPE_SCALAR, AT(fog_max), "fog_max", nullptr},
    {VX_DF_TYPE_COLOUR, AT(fog_colour), "fog_colour", nullptr},
    {VX_DF_TYPE_INT_32, AT(subdivide_tolerance), "subdivide_tolerance", nullptr},
    {VX_DF_TYPE_ASCIZ, AT(identifier), "identifier", nullptr},
};
#undef AT
// Each count must equal its array's length. Both records land in a whole vx_material.
const vx_df_template kMaterialOldTemplate = {"vx_material_old", 13, kMaterialOldMembers, sizeof(vx_material)};
const vx_df_template kMaterialTemplate = {"vx_material", 17, kMaterialMembers, sizeof(vx_material)};

// Picks a template from the chunk id, reads the record into a new material and pushes it. If the
// push fails, the material is freed rather than lost.
int MaterialChunk(vx_datafile* df, vx_uint32 id, vx_uint32 length, vx_uint32)
{
    // Every id except MATERIAL takes the older template; the chunk table sends only MATERIAL and
    // MATERIAL_OLD here.
    const vx_df_template* t = id == VX_DF_CHUNK_MATERIAL ? &kMaterialTemplate : &kMaterialOldTemplate;
    // Text writers name the current chunk MATERIAL_OLD as well; its
    // length in lines tells the two records apart.
    if (id == VX_DF_CHUNK_MATERIAL_OLD && df->prims->struct_read == DfStructReadText &&
        length == DfStructSizeText(df, &kMaterialTemplate, nullptr))
        t = &kMaterialTemplate;
    // res_parent names the material only while its record is read, and is cleared right after so
    // later chunks see no parent.
    vx_material* m = VxMaterialAllocate(nullptr);
    // With no material, the chunk is passed over and nothing is pushed.
    if (!m) {
        DfChunkSkipRest(df);
        return 0;
    }
    df->res_parent = m;
    df->prims->struct_read(df, t, m);
    df->res_parent = nullptr;
    if (!DfPush(VX_DF_STACK_MATERIAL, m, 1)) VxMaterialFree(m);
    return 0;
}

// Attaches one named reference to the material on top of the stack. With no material there, the
// chunk is passed over unread.
int ReferenceChunk(vx_datafile* df, vx_uint32 id, vx_uint32, vx_uint32)
{
    auto* m = static_cast<vx_material*>(DfTop(VX_DF_STACK_MATERIAL, nullptr));
    if (!m) {
        DfChunkSkipRest(df);
        return 0;
    }
    // The name is always read, even for an id no case matches. The field takes the lookup result
    // as it is, replacing any earlier reference.
    char name[VX_DF_NAME_BUFFER];
    df->prims->name_read(df, name);
    switch (id) {
    // Only the colour map comes from the map registry; the four tables come from the table
    // registry.
    case kChunkColourMapRef: m->colour_map = VxMapFind(name); break;
    case kChunkIndexBlendRef: m->index_blend = VxTableFind(name); break;
    case kChunkIndexShadeRef: m->index_shade = VxTableFind(name); break;
    case kChunkScreendoorRef: m->screendoor = VxTableFind(name); break;
    case kChunkIndexFogRef: m->index_fog = VxTableFind(name); break;
    default: break;
    }
    return 0;
}

// END goes to DfEndChunkRead, both record ids to MaterialChunk and the five reference ids to
// ReferenceChunk.
const vx_df_chunk_info kChunkInfo[] = {
    {VX_DF_CHUNK_END, 0, DfEndChunkRead},     {VX_DF_CHUNK_MATERIAL_OLD, 0, MaterialChunk},
    {kChunkColourMapRef, 0, ReferenceChunk},  {kChunkIndexBlendRef, 0, ReferenceChunk},
    {kChunkIndexShadeRef, 0, ReferenceChunk}, {kChunkScreendoorRef, 0, ReferenceChunk},
    {kChunkIndexFogRef, 0, ReferenceChunk},   {VX_DF_CHUNK_MATERIAL, 0, MaterialChunk},
};
// The count comes from the array length, so an added entry needs no other change.
const vx_df_chunks kChunks = {sizeof(kChunkInfo) / sizeof(kChunkInfo[0]), kChunkInfo};

// A null reference writes nothing. Otherwise the chunk length is the size of the identifier in the
// current format, followed by the identifier.
void WriteReference(vx_datafile* df, vx_uint32 id, const vx_pixelmap* pm)
{
    if (!pm) return;
    df->prims->chunk_write(df, id, df->prims->name_size(df, pm->identifier));
    df->prims->name_write(df, pm->identifier);
}

}  // namespace

// Pops and frees materials while a material is on top, stopping at the first entry of any other
// type.
void VxMaterialDatafileUnwind()
{
    while (DfTopType() == VX_DF_STACK_MATERIAL)
        VxMaterialFree(static_cast<vx_material*>(DfPop(VX_DF_STACK_MATERIAL, nullptr)));
}

// Opens for reading with the float scalar type. Each interpret call should end at one material. A
// material still on top after a call that reported end of file (r == 0) is unfinished and is freed
// with a failure. materials must have room for max entries; with max 0, nothing is read.
vx_uint32 VxMaterialLoadMany(const char* name, vx_material** materials, vx_uint16 max)
{
    vx_datafile* df = DfOpen(name, 0, VX_TOKEN_FLOAT);
    if (!df) return 0;
    vx_uint32 stored = 0;
    while (stored < max) {
        const int r = DfChunksInterpret(df, &kChunks);
        if (r == 0 && DfTopType() == VX_DF_STACK_MATERIAL) {
            // The file ended before the material's end chunk: it is not
            // handed out.
            auto* cut = static_cast<vx_material*>(DfPop(VX_DF_STACK_MATERIAL, nullptr));
            VxFailure("VxMaterialLoadMany: the file ends inside material %s",
                      cut->identifier != nullptr ? cut->identifier : "<NULL>");
            VxMaterialFree(cut);
        }
        // A material still on top here came from a completed call and is handed out.
        if (DfTopType() == VX_DF_STACK_MATERIAL)
            materials[stored++] = static_cast<vx_material*>(DfPop(VX_DF_STACK_MATERIAL, nullptr));
        // r == 0 means the file is exhausted, so no further material can follow.
        if (r == 0) break;
    }
    // Materials not handed out are freed rather than left behind.
    VxMaterialDatafileUnwind();
    DfClose(df);
    return stored;
}

// A one-slot load: null when the file gave no complete material.
vx_material* VxMaterialLoad(const char* name)
{
    vx_material* m = nullptr;
    return VxMaterialLoadMany(name, &m, 1) == 1 ? m : nullptr;
}

namespace {

// Always uses the current record under the MATERIAL id. References are written as colour map,
// shade, blend, screendoor, then fog; the reader matches them by id, so their order does not
// matter. The end chunk closes the material.
void WriteMaterial(vx_datafile* df, vx_material* material)
{
    df->prims->chunk_write(df, VX_DF_CHUNK_MATERIAL, df->prims->struct_size(df, &kMaterialTemplate, material));
    df->prims->struct_write(df, &kMaterialTemplate, material);
    WriteReference(df, kChunkColourMapRef, material->colour_map);
    WriteReference(df, kChunkIndexShadeRef, material->index_shade);
    WriteReference(df, kChunkIndexBlendRef, material->index_blend);
    WriteReference(df, kChunkScreendoorRef, material->screendoor);
    WriteReference(df, kChunkIndexFogRef, material->index_fog);
    DfEndWrite(df);
}

}  // namespace

// Returns 0 for a null material or an unopened file. The file type is MATERIAL_OLD even though the
// record is the current one.
vx_uint32 VxMaterialSave(const char* name, vx_material* material)
{
    if (!material) return 0;
    vx_datafile* df = DfOpen(name, 1, VX_TOKEN_FLOAT);
    if (!df) return 0;
    DfFileInfoWrite(df, VX_DF_FILE_TYPE_MATERIAL_OLD);
    WriteMaterial(df, material);
    DfClose(df);
    return 1;
}

// Returns 0 for a null array. Otherwise the file is created even when every entry is null, and
// then holds only its file-info record.
vx_uint32 VxMaterialSaveMany(const char* name, vx_material** materials, vx_uint16 n)
{
    if (!materials) return 0;
    vx_datafile* df = DfOpen(name, 1, VX_TOKEN_FLOAT);
    if (!df) return 0;
    DfFileInfoWrite(df, VX_DF_FILE_TYPE_MATERIAL_OLD);
    vx_uint32 written = 0;
    for (vx_uint16 i = 0; i < n; ++i) {
        if (!materials[i]) continue;
        WriteMaterial(df, materials[i]);
        ++written;
    }
    DfClose(df);
    return written;
}
