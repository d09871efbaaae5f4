/*
 * Reads and writes models as datafile chunks in a current layout and two older ones. In the
 * current layout a model chunk pushes a new model on the datafile stack. The chunks after it fill
 * in the model on top: vertices, vertex UVs, faces, a material index with face materials, and a
 * pivot. In the oldest layout the material index, vertex and face arrays are pushed on their own,
 * and a final model chunk gathers them into a model. Each pushed model carries the diagnostic
 * failure count at push time. VxModelLoadMany hands out only models whose read added no failure
 * and whose size the level budget accepts. Writing always uses the current layout.
 */
#include "engine/datafile/VxModelDatafile.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/VxDiag.h"
#include "engine/core/VxLevelBudget.h"
#include "engine/core/VxResource.h"
#include "engine/datafile/VxDatafile.h"
#include "engine/datafile/VxDfStruct.h"
#include "engine/objdb/VxMaterial.h"
#include "engine/objdb/VxModel.h"
#include "engine/objdb/VxObjDb.h"
#include "engine/objdb/VxObjRegistry.h"
#include "engine/token/VxToken.h"

namespace {

// Chunk ids as the file holds them: 9 to 13 are the oldest layout, 25 and 27 the middle one, the
// rest current.
enum : vx_uint32 {
    kChunkOldMaterialIndex = 9,
    kChunkOldVertices = 10,
    kChunkOldVerticesUv = 11,
    kChunkOldFaces = 12,
    kChunkOldModel = 13,
    kChunkPivot = 21,
    kChunkMaterialIndex = 22,
    kChunkVertices = 23,
    kChunkVertexUv = 24,
    kChunkOldFaces1 = 25,
    kChunkFaceMaterial = 26,
    kChunkOldModel1 = 27,
    kChunkFaces = 53,
    kChunkModel = 54,
};

// The model flags a file keeps.
constexpr vx_uint16 kFileModelFlags = 0x17;
// Counts of vertices, faces and material index entries live in 16 bits.
constexpr vx_uint32 kMaxEntries = 0xFFFF;

// The older face records, as the file holds them.
struct OldFace {
    // Indexes into the vertex array pushed before the faces.
    vx_uint16 vertices[3];
    vx_uint16 material;  // a number in the material index
    vx_uint32 smoothing;
};
// Record of OldFaces1 chunks; FacesChunk converts it into vx_face.
struct OldFace1 {
    vx_uint16 vertices[3];
    vx_uint8 smoothing;  // a group number, 0 for none
    vx_uint8 flags;
};

// Byte offset of a field within the given struct, for the member tables below.
#define AT(type, field) static_cast<vx_uint32>(offsetof(type, field))
const vx_df_member kVertexMembers[] = {
    {VX_DF_TYPE_SCALAR, AT(vx_vertex, p.v[0]), "p.v[X]", nullptr},
    {VX_DF_TYPE_SCALAR, AT(vx_vertex, p.v[1]), "p.v[Y]", nullptr},
    {VX_DF_TYPE_SCALAR, AT(vx_vertex, p.v[2]), "p.v[Z]", nullptr},
};
// UV members alone; they are read into a vertex array that already holds positions.
const vx_df_member kVertexUvMembers[] = {
    {VX_DF_TYPE_SCALAR, AT(vx_vertex, map.v[0]), "map.v[0]", nullptr},
    {VX_DF_TYPE_SCALAR, AT(vx_vertex, map.v[1]), "map.v[1]", nullptr},
};
// Oldest combined record: position then UV, in one record per vertex.
const vx_df_member kOldVertexUvMembers[] = {
    {VX_DF_TYPE_SCALAR, AT(vx_vertex, p.v[0]), "p.v[X]", nullptr},
    {VX_DF_TYPE_SCALAR, AT(vx_vertex, p.v[1]), "p.v[Y]", nullptr},
    {VX_DF_TYPE_SCALAR, AT(vx_vertex, p.v[2]), "p.v[Z]", nullptr},
    {VX_DF_TYPE_SCALAR, AT(vx_vertex, map.v[0]), "map.v[0]", nullptr},
    {VX_DF_TYPE_SCALAR, AT(vx_vertex, map.v[1]), "map.v[1]", nullptr},
};
// The current face record carries no material; the face-material chunk supplies it.
const vx_df_member kFaceMembers[] = {
    {VX_DF_TYPE_UINT_16, AT(vx_face, vertices[0]), "vertices[0]", nullptr},
    {VX_DF_TYPE_UINT_16, AT(vx_face, vertices[1]), "vertices[1]", nullptr},
    {VX_DF_TYPE_UINT_16, AT(vx_face, vertices[2]), "vertices[2]", nullptr},
    {VX_DF_TYPE_UINT_16, AT(vx_face, smoothing), "smoothing", nullptr},
    {VX_DF_TYPE_UINT_8, AT(vx_face, flags), "flags", nullptr},
};
const vx_df_member kOldFace1Members[] = {
    {VX_DF_TYPE_UINT_16, AT(OldFace1, vertices[0]), "vertices[0]", nullptr},
    {VX_DF_TYPE_UINT_16, AT(OldFace1, vertices[1]), "vertices[1]", nullptr},
    {VX_DF_TYPE_UINT_16, AT(OldFace1, vertices[2]), "vertices[2]", nullptr},
    {VX_DF_TYPE_UINT_8, AT(OldFace1, smoothing), "smoothing", nullptr},
    {VX_DF_TYPE_UINT_8, AT(OldFace1, flags), "flags", nullptr},
};
// Material is a 0-based number in the old material index. Only the low 16 bits of smoothing are
// kept.
const vx_df_member kOldFaceMembers[] = {
    {VX_DF_TYPE_UINT_16, AT(OldFace, vertices[0]), "vertices[0]", nullptr},
    {VX_DF_TYPE_UINT_16, AT(OldFace, vertices[1]), "vertices[1]", nullptr},
    {VX_DF_TYPE_UINT_16, AT(OldFace, vertices[2]), "vertices[2]", nullptr},
    {VX_DF_TYPE_UINT_16, AT(OldFace, material), "material", nullptr},
    {VX_DF_TYPE_UINT_32, AT(OldFace, smoothing), "smoothing", nullptr},
};
const vx_df_member kModelMembers[] = {
    {VX_DF_TYPE_UINT_16, AT(vx_model, flags), "flags", nullptr},
    {VX_DF_TYPE_ASCIZ, AT(vx_model, identifier), "identifier", nullptr},
};
// The middle layout's record holds only the identifier.
const vx_df_member kOldModel1Members[] = {
    {VX_DF_TYPE_ASCIZ, AT(vx_model, identifier), "identifier", nullptr},
};
// Read into a model already on the stack, not into a new one.
const vx_df_member kPivotMembers[] = {
    {VX_DF_TYPE_SCALAR, AT(vx_model, pivot.v[0]), "pivot.v[X]", nullptr},
    {VX_DF_TYPE_SCALAR, AT(vx_model, pivot.v[1]), "pivot.v[Y]", nullptr},
    {VX_DF_TYPE_SCALAR, AT(vx_model, pivot.v[2]), "pivot.v[Z]", nullptr},
};
#undef AT
// The last value is the size of the struct each record lands in. The UV template uses
// sizeof(vx_vertex), so an array read steps whole vertices and writes only their map members.
const vx_df_template kVertexTemplate = {"vx_vertex", 3, kVertexMembers, sizeof(vx_vertex)};
const vx_df_template kVertexUvTemplate = {"vx_vertex_uv", 2, kVertexUvMembers, sizeof(vx_vertex)};
const vx_df_template kOldVertexUvTemplate = {"vx_old_vertex_uv", 5, kOldVertexUvMembers, sizeof(vx_vertex)};
const vx_df_template kFaceTemplate = {"vx_face", 5, kFaceMembers, sizeof(vx_face)};
// Old face records land in their file-layout structs and are converted afterwards.
const vx_df_template kOldFace1Template = {"vx_old_face_1", 5, kOldFace1Members, sizeof(OldFace1)};
const vx_df_template kOldFaceTemplate = {"vx_old_face", 5, kOldFaceMembers, sizeof(OldFace)};
const vx_df_template kModelTemplate = {"vx_model", 2, kModelMembers, sizeof(vx_model)};
const vx_df_template kOldModel1Template = {"vx_old_model_1", 1, kOldModel1Members, sizeof(vx_model)};
const vx_df_template kPivotTemplate = {"vx_pivot", 3, kPivotMembers, sizeof(vx_model)};

// ---- reading ----

// 1 when n entries of `unit` bytes or lines each fit a 16-bit count and
// what is left of the chunk; otherwise reported, the chunk passed over.
int CountFits(vx_datafile* df, const char* what, vx_uint32 n, vx_uint32 unit)
{
    // The limit is checked first, so the room check that follows works on a bounded count.
    // Example: 70000 entries are refused; 100 entries of 12 bytes need 1200 bytes of room. With
    // unit 0, as the oldest chunks pass, only the limit applies.
    if (n > kMaxEntries) {
        VxFailure("%s: too many entries: %u", what, n);
        DfChunkSkipRest(df);
        return 0;
    }
    // In 64 bits, 65535 times any 32-bit unit cannot overflow.
    if (std::uint64_t(n) * unit > DfChunkRoom(df)) {
        VxFailure("%s: %u entries longer than their chunk", what, n);
        DfChunkSkipRest(df);
        return 0;
    }
    return 1;
}

// The model on top of the stack, or null (reported) with the chunk
// passed over.
vx_model* TopModel(vx_datafile* df)
{
    // Nothing is reported here; the chunk is only passed over.
    auto* model = static_cast<vx_model*>(DfTop(VX_DF_STACK_MODEL, nullptr));
    if (!model) DfChunkSkipRest(df);
    return model;
}

// n zeroed entries of size bytes; replaces (and frees) the model's own
// previous array in *slot.
template <typename T>
T* NewArray(vx_model* model, T** slot, vx_uint32 n, vx_uint8 res_class)
{
    // An earlier array is freed only when the model owns it. The slot is cleared either way, and n
    // == 0 leaves it null, so callers set the count to 0.
    if (*slot && VxResIsChild(model, *slot)) VxResFree(*slot);
    *slot = nullptr;
    if (n == 0) return nullptr;
    *slot = static_cast<T*>(VxResAllocate(model, n * vx_uint32(sizeof(T)), res_class));
    return *slot;
}

// Allocates a model and fills it from the given record, with res_parent naming it only during the
// read. A failed allocation passes the chunk over.
vx_model* NewModel(vx_datafile* df, const vx_df_template* t)
{
    vx_model* model = VxModelAllocate(nullptr, 0, 0);
    if (!model) {
        DfChunkSkipRest(df);
        return nullptr;
    }
    df->res_parent = model;
    df->prims->struct_read(df, t, model);
    df->res_parent = nullptr;
    return model;
}

// The model's entry counts the failures reported before it: one reported
// while the model is read means it is not handed out (VxModelLoadMany).
void PushModel(vx_model* model)
{
    // The pushed value is the failure count now. VxModelLoadMany compares it with the count once
    // the model is finished.
    if (!DfPush(VX_DF_STACK_MODEL, model, VxDiagFailureCount())) VxModelFree(model);
}

// Handles both the current record (flags and identifier) and the middle layout's identifier-only
// one.
int ModelChunk(vx_datafile* df, vx_uint32 id, vx_uint32, vx_uint32)
{
    vx_model* model = NewModel(df, id == kChunkModel ? &kModelTemplate : &kOldModel1Template);
    if (!model) return 0;
    // The older record has no flags: they stay as allocated.
    model->flags &= kFileModelFlags;
    PushModel(model);
    return 0;
}

// n is the entry count the chunk table passes for counted chunks. A refused count returns before
// NewArray, so an earlier vertex array stays in place.
int VerticesChunk(vx_datafile* df, vx_uint32, vx_uint32, vx_uint32 n)
{
    vx_model* model = TopModel(df);
    if (!model || !CountFits(df, "Vertices", n, df->prims->struct_size(df, &kVertexTemplate, nullptr))) return 0;
    vx_vertex* vertices = NewArray(model, &model->vertices, n, VX_RES_CLASS_VERTICES);
    // The count follows the array, so a failed allocation gives 0, not n.
    model->nvertices = vertices ? static_cast<vx_uint16>(n) : 0;
    if (vertices) DfStructReadArray(df, &kVertexTemplate, vertices, static_cast<int>(n));
    return 0;
}

// Fills in the UVs of existing vertices and never changes nvertices. Example: with 10 vertices and
// 12 entries, 10 are read, a failure is reported, and the rest is passed over. That failure keeps
// the model from being handed out.
int VertexUvChunk(vx_datafile* df, vx_uint32, vx_uint32, vx_uint32 n)
{
    vx_model* model = TopModel(df);
    if (!model) return 0;
    if (model->nvertices < n) VxFailure("Vertex UV: too many entries");
    const vx_uint32 keep = n < model->nvertices ? n : model->nvertices;
    if (model->vertices) DfStructReadArray(df, &kVertexUvTemplate, model->vertices, static_cast<int>(keep));
    DfChunkSkipRest(df);
    return 0;
}

// Serves both current faces and the middle layout's OldFaces1. The room check uses the record size
// of whichever template applies.
int FacesChunk(vx_datafile* df, vx_uint32 id, vx_uint32, vx_uint32 n)
{
    vx_model* model = TopModel(df);
    const vx_df_template* t = id == kChunkFaces ? &kFaceTemplate : &kOldFace1Template;
    if (!model || !CountFits(df, "Faces", n, df->prims->struct_size(df, t, nullptr))) return 0;
    vx_face* faces = NewArray(model, &model->faces, n, VX_RES_CLASS_FACES);
    model->nfaces = faces ? static_cast<vx_uint16>(n) : 0;
    if (!faces) return 0;
    if (id == kChunkFaces) {
        DfStructReadArray(df, t, faces, static_cast<int>(n));
        return 0;
    }
    // Old records are read into a temporary array, then copied face by face.
    std::vector<OldFace1> old(n);
    DfStructReadArray(df, t, old.data(), static_cast<int>(n));
    for (vx_uint32 i = 0; i < n; ++i) {
        for (int c = 0; c < 3; ++c)
            faces[i].vertices[c] = old[i].vertices[c];
        faces[i].flags = old[i].flags;
        const vx_uint32 s = old[i].smoothing;
        // A group number becomes one bit: s = 1 gives 0x0001, s = 17 wraps to 0x0001 again, and s
        // = 20 gives 0x0008. Group 0 becomes 0xFFFF.
        faces[i].smoothing = s ? static_cast<vx_uint16>(1u << ((s - 1) % 16)) : 0xFFFF;
    }
    return 0;
}

// A table of materials found by name; freed by its user.
vx_material** NewIndex(vx_uint32 entries)
{
    // Allocated under the object database root, not a model, so each user frees it explicitly. A
    // request for zero entries still gets one slot.
    return static_cast<vx_material**>(
        VxResAllocate(VxObjDbRoot(), (entries ? entries : 1) * vx_uint32(sizeof(void*)), VX_RES_CLASS_MATERIAL_INDEX));
}

// The entry count travels with the index on the stack, for the bounds checks in FaceMaterialChunk
// and OldFacesChunk.
void PushIndex(vx_material** index, vx_uint32 entries)
{
    if (!DfPush(VX_DF_STACK_MATERIAL_INDEX, index, entries)) VxResFree(index);
}

// Slot 0 is kept null and names fill slots 1..n, matching face numbers where 0 means no material.
// Example: n = 3 gives 4 slots, and 4 entries on the stack.
int MaterialIndexChunk(vx_datafile* df, vx_uint32, vx_uint32, vx_uint32 n)
{
    // The room check charges one null-name size per entry.
    if (!CountFits(df, "Material Index", n, df->prims->name_size(df, nullptr))) return 0;
    vx_material** index = NewIndex(n + 1);
    if (!index) {
        DfChunkSkipRest(df);
        return 0;
    }
    index[0] = nullptr;
    char name[VX_DF_NAME_BUFFER];
    for (vx_uint32 i = 1; i <= n; ++i)
        index[i] = VxMaterialFind(df->prims->name_read(df, name));
    PushIndex(index, n + 1);
    return 0;
}

// Pops the index pushed by the material-index chunk, so that chunk must come before this one.
// Every path after the pop frees the index. Numbers at or above the entry count give null.
// Example: with 4 entries, 3 maps to index[3] and 4 to null.
int FaceMaterialChunk(vx_datafile* df, vx_uint32, vx_uint32, vx_uint32)
{
    vx_uint32 entries = 0;
    auto** index = static_cast<vx_material**>(DfPop(VX_DF_STACK_MATERIAL_INDEX, &entries));
    if (!index) {
        DfChunkSkipRest(df);
        return 0;
    }
    vx_model* model = TopModel(df);
    if (!model) {
        VxResFree(index);
        return 0;
    }
    vx_uint32 n = 0;
    // block_read allocates a scratch array of 2-byte values and stores its length in n.
    auto* values = static_cast<vx_uint16*>(df->prims->block_read(df, nullptr, &n, 2, VX_RES_CLASS_SCRATCH));
    if (values) {
        if (n > model->nfaces) VxFailure("Face Materials: too many entries");
        // With no face array nothing is assigned. Values beyond nfaces are reported and dropped.
        const vx_uint32 keep = model->faces ? std::min<vx_uint32>(n, model->nfaces) : 0;
        for (vx_uint32 i = 0; i < keep; ++i)
            model->faces[i].material = values[i] < entries ? index[values[i]] : nullptr;
        VxResFree(values);
    }
    VxResFree(index);
    return 0;
}

// Unlike the current index, this one is 0-based with no reserved slot. A short read reports a
// failure and pushes nothing.
int OldMaterialIndexChunk(vx_datafile* df, vx_uint32, vx_uint32 length, vx_uint32)
{
    // Zero-terminated names back to back, read as raw bytes; read in
    // steps so that a length the file cannot back up costs nothing.
    std::string bytes;
    while (bytes.size() < length) {
        const std::size_t step = std::min<std::size_t>(length - bytes.size(), 65536);
        const std::size_t at = bytes.size();
        bytes.resize(at + step);
        if (DfBinaryRead(df, bytes.data() + at, step) != step) {
            VxFailure("could not read material index");
            return 0;
        }
    }
    // Each zero byte ends one name, and bytes after the last zero are ignored. Example: "a", zero,
    // "bc", zero gives 2 entries.
    const auto n = static_cast<vx_uint32>(std::count(bytes.begin(), bytes.end(), '\0'));
    if (n > kMaxEntries) {
        VxFailure("Material Index: too many entries: %u", n);
        return 0;
    }
    // With n == 0 there is one unused slot, and 0 entries are pushed.
    vx_material** index = NewIndex(n);
    if (!index) return 0;
    std::size_t at = 0;
    for (vx_uint32 k = 0; k < n; ++k) {
        const std::size_t end = bytes.find('\0', at);
        index[k] = VxMaterialFind(bytes.substr(at, end - at).c_str());
        at = end + 1;
    }
    PushIndex(index, n);
    return 0;
}

// The count is the chunk length divided by the record size; unit 0 leaves only the 65535 limit.
// The array stays under the object database root until OldModelChunk takes it.
int OldVerticesChunk(vx_datafile* df, vx_uint32 id, vx_uint32 length, vx_uint32)
{
    const vx_df_template* t = id == kChunkOldVertices ? &kVertexTemplate : &kOldVertexUvTemplate;
    const vx_uint32 n = length / df->prims->struct_size(df, t, nullptr);
    if (!CountFits(df, "Vertices", n, 0)) return 0;
    auto* vertices = static_cast<vx_vertex*>(
        VxResAllocate(VxObjDbRoot(), (n ? n : 1) * vx_uint32(sizeof(vx_vertex)), VX_RES_CLASS_VERTICES));
    if (!vertices) {
        DfChunkSkipRest(df);
        return 0;
    }
    DfStructReadArray(df, t, vertices, static_cast<int>(n));
    if (!DfPush(VX_DF_STACK_OLD_VERTICES, vertices, n)) VxResFree(vertices);
    return 0;
}

// Needs the vertices on top and the material index beneath them. The vertices are popped only to
// reach the index, then pushed back for OldModelChunk.
int OldFacesChunk(vx_datafile* df, vx_uint32, vx_uint32 length, vx_uint32)
{
    const vx_uint32 n = length / df->prims->struct_size(df, &kOldFaceTemplate, nullptr);
    if (!CountFits(df, "Faces", n, 0)) return 0;
    vx_uint32 nvertices = 0, entries = 0;
    void* vertices = DfPop(VX_DF_STACK_OLD_VERTICES, &nvertices);
    if (!vertices) {
        DfChunkSkipRest(df);
        return 0;
    }
    auto** index = static_cast<vx_material**>(DfPop(VX_DF_STACK_MATERIAL_INDEX, &entries));
    DfPush(VX_DF_STACK_OLD_VERTICES, vertices, nvertices);
    if (!index) {
        DfChunkSkipRest(df);
        return 0;
    }
    auto* faces = static_cast<vx_face*>(
        VxResAllocate(VxObjDbRoot(), (n ? n : 1) * vx_uint32(sizeof(vx_face)), VX_RES_CLASS_FACES));
    if (!faces) {
        VxResFree(index);
        DfChunkSkipRest(df);
        return 0;
    }
    std::vector<OldFace> old(n);
    DfStructReadArray(df, &kOldFaceTemplate, old.data(), static_cast<int>(n));
    for (vx_uint32 i = 0; i < n; ++i) {
        for (int c = 0; c < 3; ++c)
            faces[i].vertices[c] = old[i].vertices[c];
        // Numbers index the 0-based old index; any number at or above its entry count gives null.
        faces[i].material = old[i].material < entries ? index[old[i].material] : nullptr;
        const auto s = static_cast<vx_uint16>(old[i].smoothing);
        // Smoothing 0 becomes 0xFFFF, as in the middle layout.
        faces[i].smoothing = s ? s : 0xFFFF;
    }
    // The index is used up here; the faces are pushed in its place.
    VxResFree(index);
    if (!DfPush(VX_DF_STACK_OLD_FACES, faces, n)) VxResFree(faces);
    return 0;
}

// Reads the current model record, then takes the faces and vertices off the stack in that order.
// Both arrays pass to the model through VxResAdd, and the counts come from their stack values.
int OldModelChunk(vx_datafile* df, vx_uint32, vx_uint32, vx_uint32)
{
    vx_model* model = NewModel(df, &kModelTemplate);
    if (!model) return 0;
    vx_uint32 nfaces = 0, nvertices = 0;
    auto* faces = static_cast<vx_face*>(DfPop(VX_DF_STACK_OLD_FACES, &nfaces));
    // Vertices are popped only when faces were found. Otherwise they stay on the stack for
    // VxModelDatafileUnwind.
    auto* vertices = faces ? static_cast<vx_vertex*>(DfPop(VX_DF_STACK_OLD_VERTICES, &nvertices)) : nullptr;
    if (!vertices) {
        // Without both arrays there is no model to build.
        if (faces) VxResFree(faces);
        VxModelFree(model);
        return 0;
    }
    model->faces = static_cast<vx_face*>(VxResAdd(model, faces));
    model->vertices = static_cast<vx_vertex*>(VxResAdd(model, vertices));
    model->nfaces = static_cast<vx_uint16>(nfaces);
    model->nvertices = static_cast<vx_uint16>(nvertices);
    model->flags &= kFileModelFlags;
    PushModel(model);
    return 0;
}

// Adds the pivot to the model on top. The re-push records the failure count as of this chunk, so
// VxModelLoadMany then compares against that count.
int PivotChunk(vx_datafile* df, vx_uint32, vx_uint32, vx_uint32)
{
    auto* model = static_cast<vx_model*>(DfPop(VX_DF_STACK_MODEL, nullptr));
    if (!model) {
        DfChunkSkipRest(df);
        return 0;
    }
    df->res_parent = model;
    df->prims->struct_read(df, &kPivotTemplate, model);
    df->res_parent = nullptr;
    PushModel(model);
    return 0;
}

// The entries marked 1 are exactly those whose handlers take the entry count from their last
// argument.
const vx_df_chunk_info kChunkInfo[] = {
    {VX_DF_CHUNK_END, 0, DfEndChunkRead},
    {kChunkOldMaterialIndex, 0, OldMaterialIndexChunk},
    {kChunkOldVertices, 0, OldVerticesChunk},
    {kChunkOldVerticesUv, 0, OldVerticesChunk},
    {kChunkOldFaces, 0, OldFacesChunk},
    {kChunkOldModel, 0, OldModelChunk},
    {kChunkOldFaces1, 1, FacesChunk},
    {kChunkOldModel1, 0, ModelChunk},
    {kChunkModel, 0, ModelChunk},
    {kChunkMaterialIndex, 1, MaterialIndexChunk},
    {kChunkVertices, 1, VerticesChunk},
    {kChunkVertexUv, 1, VertexUvChunk},
    {kChunkFaces, 1, FacesChunk},
    {kChunkFaceMaterial, 0, FaceMaterialChunk},
    {kChunkPivot, 0, PivotChunk},
};
// The count comes from the array length.
const vx_df_chunks kChunks = {sizeof(kChunkInfo) / sizeof(kChunkInfo[0]), kChunkInfo};

// ---- writing ----

int WriteModel(vx_datafile* df, const vx_model* model)
{
    // Refuses before writing anything for this model: the warnings and the failure are reported,
    // and the caller gets 0.
    if (!model->vertices || !model->faces) {
        if (model->identifier) VxWarning("%s", model->identifier);
        VxWarning("Model must have vertex and face information to save.");
        VxWarning("This information may have neem stripped on addition to");
        VxWarning("the registry. To prevent this, set the VX_MODF_UPDATEABLE");
        VxFailure("flag before adding the model to the registry.");
        return 0;
    }
    // The distinct materials of the faces in the order the faces first use
    // them, so that the same model is written as the same bytes wherever
    // its materials lie in memory. Face numbers count from 1; 0 is none.
    std::vector<vx_material*> materials;
    // Maps each material to its 1-based number; emplace succeeds only on first use. Example: faces
    // using B, A, B give B = 1, A = 2, and face numbers 1, 2, 1.
    std::unordered_map<const vx_material*, vx_uint16> numberOf;
    for (int i = 0; i < model->nfaces; ++i) {
        vx_material* m = model->faces[i].material;
        if (m && numberOf.emplace(m, static_cast<vx_uint16>(materials.size() + 1)).second) materials.push_back(m);
    }
    // The UV chunk is written only when some vertex has a non-zero map coordinate.
    bool uv = false;
    for (int i = 0; i < model->nvertices && !uv; ++i)
        uv = model->vertices[i].map.v[0] != 0.0f || model->vertices[i].map.v[1] != 0.0f;

    // Flags are masked on a copy, so the caller's model keeps its flags.
    vx_model copy = *model;
    copy.flags &= kFileModelFlags;
    df->prims->chunk_write(df, kChunkModel, df->prims->struct_size(df, &kModelTemplate, &copy));
    df->prims->struct_write(df, &kModelTemplate, &copy);

    // Chunk length is one count plus n records, followed by the count and the records themselves.
    auto array = [df](vx_uint32 id, const vx_df_template* t, const void* base, vx_uint32 n) {
        df->prims->chunk_write(df, id, df->prims->count_size(df) + n * df->prims->struct_size(df, t, nullptr));
        df->prims->count_write(df, n);
        DfStructWriteArray(df, t, base, static_cast<int>(n));
    };
    // With no vertices no vertex chunk is written, and the reader then leaves nvertices as
    // allocated.
    if (model->nvertices) {
        array(kChunkVertices, &kVertexTemplate, model->vertices, model->nvertices);
        if (uv) array(kChunkVertexUv, &kVertexUvTemplate, model->vertices, model->nvertices);
    }
    if (model->nfaces) {
        array(kChunkFaces, &kFaceTemplate, model->faces, model->nfaces);
        // The index is written before the face-material chunk because FaceMaterialChunk pops it,
        // and both come after the faces they apply to.
        if (!materials.empty()) {
            vx_uint32 length = df->prims->count_size(df);
            for (const vx_material* m : materials)
                length += df->prims->name_size(df, m->identifier);
            df->prims->chunk_write(df, kChunkMaterialIndex, length);
            df->prims->count_write(df, static_cast<vx_uint32>(materials.size()));
            for (const vx_material* m : materials)
                df->prims->name_write(df, m->identifier);

            // A face without a material writes 0, which the reader's slot 0 turns back into null.
            std::vector<vx_uint16> numbers(model->nfaces);
            for (int i = 0; i < model->nfaces; ++i) {
                const vx_material* m = model->faces[i].material;
                numbers[i] = m ? numberOf.at(m) : 0;
            }
            const vx_uint32 n = model->nfaces;
            // n values of 2 bytes each, n * 2 bytes in all.
            df->prims->chunk_write(df, kChunkFaceMaterial,
                                   df->prims->block_size(df, numbers.data(), n, static_cast<vx_int32>(n * 2), 1, 2));
            df->prims->block_write(df, numbers.data(), n, static_cast<vx_int32>(n * 2), 1, 2);
        }
    }
    // The end chunk closes the model.
    DfEndWrite(df);
    return 1;
}

}  // namespace

// Pops and frees models, material indexes and old vertex and face arrays until some other type is
// on top.
void VxModelDatafileUnwind()
{
    for (;;) {
        switch (DfTopType()) {
        case VX_DF_STACK_MODEL: VxModelFree(static_cast<vx_model*>(DfPop(VX_DF_STACK_MODEL, nullptr))); break;
        case VX_DF_STACK_MATERIAL_INDEX:
        case VX_DF_STACK_OLD_VERTICES:
        case VX_DF_STACK_OLD_FACES: VxResFree(DfPop(DfTopType(), nullptr)); break;
        default: return;
        }
    }
}

namespace {

// A model read whole is charged to the level's memory budget until it is
// freed (VxModelFree gives the charge back); one the budget has no room for is warned about (naming the file being read and
// the model) and not handed out.
bool Charged(const vx_model* model)
{
    // Example: 10 vertices and 4 faces charge 10 * sizeof(vx_vertex) + 4 * sizeof(vx_face) bytes,
    // counted in 64 bits.
    const std::uint64_t bytes =
        std::uint64_t(model->nvertices) * sizeof(vx_vertex) + std::uint64_t(model->nfaces) * sizeof(vx_face);
    return VxLevelBudgetTakeFor(model, bytes, nullptr, "model %s",
                                model->identifier != nullptr ? model->identifier : "<NULL>");
}

}  // namespace

// Same loop as VxMaterialLoadMany, with two more conditions for handing a model out: no new
// failure since its push, and room in the level budget.
vx_uint32 VxModelLoadMany(const char* name, vx_model** models, vx_uint16 max)
{
    vx_datafile* df = DfOpen(name, 0, VX_TOKEN_FLOAT);
    if (!df) return 0;
    vx_uint32 stored = 0;
    while (stored < max) {
        const int r = DfChunksInterpret(df, &kChunks);
        if (r == 0 && DfTopType() == VX_DF_STACK_MODEL) {
            // The file ended before the model's end chunk, inside it or
            // between its chunks: what it holds of the model is not the
            // model, and is not handed out.
            auto* cut = static_cast<vx_model*>(DfPop(VX_DF_STACK_MODEL, nullptr));
            VxFailure("VxModelLoadMany: the file ends inside model %s",
                      cut->identifier != nullptr ? cut->identifier : "<NULL>");
            VxModelFree(cut);
        }
        if (DfTopType() == VX_DF_STACK_MODEL) {
            vx_uint32 failures = 0;
            auto* model = static_cast<vx_model*>(DfPop(VX_DF_STACK_MODEL, &failures));
            // A model whose read reported a failure (a chunk refused, one
            // running past the end of the file) is not handed out: that
            // failure named the file, and nothing is shown, lit or
            // collided with through what is left of the model.
            if (VxDiagFailureCount() == failures && Charged(model))
                models[stored++] = model;
            else
                VxModelFree(model);
        }
        if (r == 0) break;
    }
    // What the file left unfinished is not handed out, so it goes now.
    VxModelDatafileUnwind();
    DfClose(df);
    return stored;
}

// A one-slot load: null when no model passed every check.
vx_model* VxModelLoad(const char* name)
{
    vx_model* model = nullptr;
    return VxModelLoadMany(name, &model, 1) == 1 ? model : nullptr;
}

// Returns WriteModel's result. A model without arrays gives 0, but the file is already created
// with its file-info record.
vx_uint32 VxModelSave(const char* name, vx_model* model)
{
    if (!model) return 0;
    vx_datafile* df = DfOpen(name, 1, VX_TOKEN_FLOAT);
    if (!df) return 0;
    DfFileInfoWrite(df, VX_DF_FILE_TYPE_MODEL);
    const int ok = WriteModel(df, model);
    DfClose(df);
    return ok ? 1 : 0;
}

// Counts only the models WriteModel accepted; refused and null entries are passed over.
vx_uint32 VxModelSaveMany(const char* name, vx_model** models, vx_uint16 n)
{
    if (!models) return 0;
    vx_datafile* df = DfOpen(name, 1, VX_TOKEN_FLOAT);
    if (!df) return 0;
    DfFileInfoWrite(df, VX_DF_FILE_TYPE_MODEL);
    vx_uint32 written = 0;
    for (vx_uint16 i = 0; i < n; ++i)
        if (models[i] && WriteModel(df, models[i])) ++written;
    DfClose(df);
    return written;
}

// On open failure *count is set to 0 and VX_ERROR_FAILED returned. A null count only opens and
// closes the file. Every model popped is counted, including one cut off by the end of the file,
// whatever the failure counts. The count stops at 0xFFFF.
vx_error VxModelFileCount(const char* name, vx_uint16* count)
{
    vx_datafile* df = DfOpen(name, 0, VX_TOKEN_FLOAT);
    if (!df) {
        if (count) *count = 0;
        return VX_ERROR_FAILED;
    }
    vx_uint32 n = 0;
    if (count) {
        for (;;) {
            const int r = DfChunksInterpret(df, &kChunks);
            if (DfTopType() == VX_DF_STACK_MODEL) {
                // Counted, not kept.
                VxModelFree(static_cast<vx_model*>(DfPop(VX_DF_STACK_MODEL, nullptr)));
                if (n < 0xFFFF) ++n;
            }
            if (r == 0) break;
        }
        VxModelDatafileUnwind();
        *count = static_cast<vx_uint16>(n);
    }
    DfClose(df);
    return VX_OK;
}
