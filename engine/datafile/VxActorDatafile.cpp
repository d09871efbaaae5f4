/*
 * Reads and writes actor trees as chunked datafiles. Reading is table-driven: DfChunksInterpret
 * sends each chunk id through kChunks to a handler. Handlers pass state through the datafile
 * stack. Actors, transforms and type records are pushed as they are read and popped by the later
 * chunks that attach them, so a record's chunk must come before the chunk that attaches it.
 * Writing walks a tree recursively and emits chunks in that order. VxActorLoadMany collects
 * finished root actors from the stack, and VxActorDatafileUnwind frees any partial state left on
 * it.
 */
#include "engine/datafile/VxActorDatafile.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/VxDiag.h"
#include "engine/core/VxResource.h"
#include "engine/datafile/VxDatafile.h"
#include "engine/datafile/VxDfStruct.h"
#include "engine/math/VxTransform.h"
#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxMaterial.h"
#include "engine/objdb/VxModel.h"
#include "engine/objdb/VxObjDb.h"
#include "engine/objdb/VxObjRegistry.h"
#include "engine/token/VxToken.h"

namespace {

// Chunk ids as they appear in the file. kChunkTransformFirst plus a transform type gives that
// type's chunk, so ids 43 to 49 are dispatched as transform types 0 to 6.
enum : vx_uint32 {
    kChunkActor = 35,
    kChunkActorModel = 36,
    kChunkActorTransform = 37,
    kChunkActorMaterial = 38,
    kChunkActorLight = 39,
    kChunkActorCamera = 40,
    kChunkActorBounds = 41,
    kChunkActorAddChild = 42,
    kChunkTransformFirst = 43,  // one chunk per transform type, in type order
    kChunkBounds = 50,
    kChunkLight = 51,
    kChunkCamera = 52,
    kChunkActorClipPlane = 55,
    kChunkPlane = 56,
};

// ---- templates ----

const vx_df_enum_entry kActorTypes[] = {
    {0, "VX_ACTOR_NONE"},      {1, "VX_ACTOR_MODEL"},  {2, "VX_ACTOR_LIGHT"},          {3, "VX_ACTOR_CAMERA"},
    {4, "_VX_ACTOR_RESERVED"}, {5, "VX_ACTOR_BOUNDS"}, {6, "VX_ACTOR_BOUNDS_CORRECT"}, {7, "VX_ACTOR_CLIP_PLANE"},
};
const vx_df_enum_entry kRenderStyles[] = {
    {0, "VX_RSTYLE_DEFAULT"},        {1, "VX_RSTYLE_NONE"},           {2, "VX_RSTYLE_POINTS"},
    {3, "VX_RSTYLE_EDGES"},          {4, "VX_RSTYLE_FACES"},          {5, "VX_RSTYLE_BOUNDING_POINTS"},
    {6, "VX_RSTYLE_BOUNDING_EDGES"}, {7, "VX_RSTYLE_BOUNDING_FACES"},
};
// Values 4 to 6 are the point, direct and spot values 0 to 2 combined with the view flag.
const vx_df_enum_entry kLightTypes[] = {
    {0, "VX_LIGHT_POINT"},
    {1, "VX_LIGHT_DIRECT"},
    {2, "VX_LIGHT_SPOT"},
    {4, "VX_LIGHT_VIEW|VX_LIGHT_POINT"},
    {5, "VX_LIGHT_VIEW|VX_LIGHT_DIRECT"},
    {6, "VX_LIGHT_VIEW|VX_LIGHT_SPOT"},
};
const vx_df_enum_entry kCameraTypes[] = {{0, "VX_CAMERA_PARALLEL"}, {1, "VX_CAMERA_PERSPECTIVE"}};
const vx_df_enum_entry kEulerOrders[] = {
    {0, "VX_EULER_XYZ_S"},  {8, "VX_EULER_XYX_S"},  {4, "VX_EULER_XZY_S"},  {12, "VX_EULER_XZX_S"},
    {1, "VX_EULER_YZX_S"},  {9, "VX_EULER_YZY_S"},  {5, "VX_EULER_YXZ_S"},  {13, "VX_EULER_YXY_S"},
    {2, "VX_EULER_ZXY_S"},  {10, "VX_EULER_ZXZ_S"}, {6, "VX_EULER_ZYX_S"},  {14, "VX_EULER_ZYZ_S"},
    {16, "VX_EULER_ZYX_R"}, {24, "VX_EULER_XYX_R"}, {20, "VX_EULER_YZX_R"}, {28, "VX_EULER_XZX_R"},
    {17, "VX_EULER_XZY_R"}, {25, "VX_EULER_YZY_R"}, {21, "VX_EULER_ZXY_R"}, {29, "VX_EULER_YXY_R"},
    {18, "VX_EULER_YXZ_R"}, {26, "VX_EULER_ZXZ_R"}, {22, "VX_EULER_XYZ_R"}, {30, "VX_EULER_ZYZ_R"},
};
// Builds a vx_df_enum whose count is taken from the array length, so adding an entry needs no
// count change.
#define ENUM(table) \
    vx_df_enum { static_cast<vx_uint32>(sizeof(table) / sizeof(table[0])), table }
const vx_df_enum kActorTypeEnum = ENUM(kActorTypes);
const vx_df_enum kRenderStyleEnum = ENUM(kRenderStyles);
const vx_df_enum kLightTypeEnum = ENUM(kLightTypes);
const vx_df_enum kCameraTypeEnum = ENUM(kCameraTypes);
const vx_df_enum kEulerOrderEnum = ENUM(kEulerOrders);
#undef ENUM

// A member's byte offset within its struct, narrowed to the 32-bit width the member tables store.
#define AT(type, field) static_cast<vx_uint32>(offsetof(type, field))
const vx_df_member kActorMembers[] = {
    {VX_DF_TYPE_ENUM_8, AT(vx_actor, type), "type", &kActorTypeEnum},
    {VX_DF_TYPE_ENUM_8, AT(vx_actor, render_style), "render_style", &kRenderStyleEnum},
    {VX_DF_TYPE_ASCIZ, AT(vx_actor, identifier), "identifier", nullptr},
};
// The matrix is stored as four rows, each a three-component vector.
const vx_df_member kMatrixMembers[] = {
    {VX_DF_TYPE_VECTOR3, AT(vx_transform, t.mat.m[0]), "t.mat.m[0]", nullptr},
    {VX_DF_TYPE_VECTOR3, AT(vx_transform, t.mat.m[1]), "t.mat.m[1]", nullptr},
    {VX_DF_TYPE_VECTOR3, AT(vx_transform, t.mat.m[2]), "t.mat.m[2]", nullptr},
    {VX_DF_TYPE_VECTOR3, AT(vx_transform, t.mat.m[3]), "t.mat.m[3]", nullptr},
};
const vx_df_member kQuatMembers[] = {
    {VX_DF_TYPE_SCALAR, AT(vx_transform, t.quat.q.x), "t.quat.q.x", nullptr},
    {VX_DF_TYPE_SCALAR, AT(vx_transform, t.quat.q.y), "t.quat.q.y", nullptr},
    {VX_DF_TYPE_SCALAR, AT(vx_transform, t.quat.q.z), "t.quat.q.z", nullptr},
    {VX_DF_TYPE_SCALAR, AT(vx_transform, t.quat.q.w), "t.quat.q.w", nullptr},
    {VX_DF_TYPE_VECTOR3, AT(vx_transform, t.quat.t), "t.quat.t", nullptr},
};
const vx_df_member kEulerMembers[] = {
    {VX_DF_TYPE_ENUM_8, AT(vx_transform, t.euler.e.order), "t.euler.e.order", &kEulerOrderEnum},
    {VX_DF_TYPE_ANGLE, AT(vx_transform, t.euler.e.a), "t.euler.e.a", nullptr},
    {VX_DF_TYPE_ANGLE, AT(vx_transform, t.euler.e.b), "t.euler.e.b", nullptr},
    {VX_DF_TYPE_ANGLE, AT(vx_transform, t.euler.e.c), "t.euler.e.c", nullptr},
    {VX_DF_TYPE_VECTOR3, AT(vx_transform, t.euler.t), "t.euler.t", nullptr},
};
const vx_df_member kLookUpMembers[] = {
    {VX_DF_TYPE_VECTOR3, AT(vx_transform, t.look_up.look), "t.look_up.look", nullptr},
    {VX_DF_TYPE_VECTOR3, AT(vx_transform, t.look_up.up), "t.look_up.up", nullptr},
    {VX_DF_TYPE_VECTOR3, AT(vx_transform, t.look_up.t), "t.look_up.t", nullptr},
};
const vx_df_member kTranslationMembers[] = {
    {VX_DF_TYPE_VECTOR3, AT(vx_transform, t.translate.t), "t.translate.t", nullptr},
};
const vx_df_member kBoundsMembers[] = {
    {VX_DF_TYPE_VECTOR3, AT(vx_bounds3, min), "min", nullptr},
    {VX_DF_TYPE_VECTOR3, AT(vx_bounds3, max), "max", nullptr},
};
// The plane record is a bare vx_vector4, so its one member starts at offset 0.
const vx_df_member kPlaneMembers[] = {
    {VX_DF_TYPE_VECTOR4, 0, "eqn", nullptr},
};
const vx_df_member kLightMembers[] = {
    {VX_DF_TYPE_ENUM_8, AT(vx_light, type), "type", &kLightTypeEnum},
    {VX_DF_TYPE_COLOUR, AT(vx_light, colour), "colour", nullptr},
    {VX_DF_TYPE_SCALAR, AT(vx_light, attenuation_c), "attenuation_c", nullptr},
    {VX_DF_TYPE_SCALAR, AT(vx_light, attenuation_l), "attenuation_l", nullptr},
    {VX_DF_TYPE_SCALAR, AT(vx_light, attenuation_q), "attenuation_q", nullptr},
    {VX_DF_TYPE_ANGLE, AT(vx_light, cone_inner), "cone_inner", nullptr},
    {VX_DF_TYPE_ANGLE, AT(vx_light, cone_outer), "cone_outer", nullptr},
    {VX_DF_TYPE_ASCIZ, AT(vx_light, identifier), "identifier", nullptr},
};
const vx_df_member kCameraMembers[] = {
    {VX_DF_TYPE_ENUM_8, AT(vx_camera, type), "type", &kCameraTypeEnum},
    {VX_DF_TYPE_ANGLE, AT(vx_camera, field_of_view), "field_of_view", nullptr},
    {VX_DF_TYPE_SCALAR, AT(vx_camera, hither_z), "hither_z", nullptr},
    {VX_DF_TYPE_SCALAR, AT(vx_camera, yon_z), "yon_z", nullptr},
    {VX_DF_TYPE_SCALAR, AT(vx_camera, aspect), "aspect", nullptr},
    {VX_DF_TYPE_ASCIZ, AT(vx_camera, identifier), "identifier", nullptr},
};
#undef AT
// The member counts are written by hand and must equal the length of each member array above.
const vx_df_template kActorTemplate = {"vx_actor", 3, kActorMembers, sizeof(vx_actor)};
const vx_df_template kMatrixTemplate = {"vx_transform_matrix34", 4, kMatrixMembers, sizeof(vx_transform)};
const vx_df_template kQuatTemplate = {"vx_transform_quat", 5, kQuatMembers, sizeof(vx_transform)};
const vx_df_template kEulerTemplate = {"vx_transform_euler", 5, kEulerMembers, sizeof(vx_transform)};
const vx_df_template kLookUpTemplate = {"vx_transform_look_up", 3, kLookUpMembers, sizeof(vx_transform)};
const vx_df_template kTranslationTemplate = {"vx_transform_translation", 1, kTranslationMembers, sizeof(vx_transform)};
const vx_df_template kBoundsTemplate = {"vx_bounds3", 2, kBoundsMembers, sizeof(vx_bounds3)};
const vx_df_template kPlaneTemplate = {"vx_plane", 1, kPlaneMembers, sizeof(vx_vector4)};
const vx_df_template kLightTemplate = {"vx_light", 8, kLightMembers, sizeof(vx_light)};
const vx_df_template kCameraTemplate = {"vx_camera", 6, kCameraMembers, sizeof(vx_camera)};

// The template of each transform type; identity has none.
const vx_df_template* const kTransformTemplates[VX_TRANSFORM_MAX] = {
    &kMatrixTemplate, &kMatrixTemplate,      &kQuatTemplate, &kEulerTemplate,
    &kLookUpTemplate, &kTranslationTemplate, nullptr,
};

// The records an actor takes as type data, by the stack type they are
// pushed with (17 to 20).
struct TypeRecord {
    vx_uint32 chunk;         // the record's chunk
    vx_uint32 attach_chunk;  // the ACTOR_* chunk that attaches it
    // The template the record is read and written with.
    const vx_df_template* t;
    // Bytes allocated for the record when its chunk is read.
    vx_uint32 size;
    // The resource class the record is allocated under.
    vx_uint8 res_class;
    // The noun used in the wrong-type failure message.
    const char* what;
    vx_uint8 actor_type;  // the actor types that take it
    // A second actor type that also takes the record; entries with one accepting type repeat it
    // here.
    vx_uint8 other_actor_type;
};
// Order matters: entry i is pushed and popped on stack type VX_DF_STACK_LIGHT + i, and WriteActor
// picks entries by index. The order must match both those stack types and that switch.
const TypeRecord kTypeRecords[] = {
    {kChunkLight, kChunkActorLight, &kLightTemplate, sizeof(vx_light), VX_RES_CLASS_LIGHT, "light", VX_ACTOR_LIGHT,
     VX_ACTOR_LIGHT},
    {kChunkCamera, kChunkActorCamera, &kCameraTemplate, sizeof(vx_camera), VX_RES_CLASS_CAMERA, "camera",
     VX_ACTOR_CAMERA, VX_ACTOR_CAMERA},
    {kChunkBounds, kChunkActorBounds, &kBoundsTemplate, sizeof(vx_bounds3), VX_RES_CLASS_BOUNDS, "bounds",
     VX_ACTOR_BOUNDS, VX_ACTOR_BOUNDS_CORRECT},
    {kChunkPlane, kChunkActorClipPlane, &kPlaneTemplate, sizeof(vx_vector4), VX_RES_CLASS_CLIP_PLANE, "plane",
     VX_ACTOR_CLIP_PLANE, VX_ACTOR_HORIZON_PLANE},
};
constexpr vx_uint32 kTypeRecordCount = sizeof(kTypeRecords) / sizeof(kTypeRecords[0]);

// ---- reading ----

// The actor on top of the stack, or null (reported) with the chunk
// passed over.
vx_actor* TopActor(vx_datafile* df)
{
    // Peeks without popping, so the actor stays on the stack for the chunks that follow. When
    // there is none, the rest of the chunk is skipped.
    auto* actor = static_cast<vx_actor*>(DfTop(VX_DF_STACK_ACTOR, nullptr));
    if (!actor) DfChunkSkipRest(df);
    return actor;
}

void* NewRecord(vx_datafile* df, vx_uint32 size, vx_uint8 res_class, const vx_df_template* t)
{
    // Records go under the database root, not under an actor; FreeTree depends on this when it
    // frees them separately.
    void* record = VxResAllocate(VxObjDbRoot(), size, res_class);
    if (!record) {
        DfChunkSkipRest(df);
        return nullptr;
    }
    // With no template the caller fills the record itself, as TransformChunk does after choosing
    // the template from the chunk id.
    if (t) {
        // res_parent is set to the record only around the read and reset to null afterwards, so it
        // never refers to a record beyond the read that filled it.
        df->res_parent = record;
        df->prims->struct_read(df, t, record);
        df->res_parent = nullptr;
    }
    return record;
}

// Frees a loaded tree: the type records a file gave its actors belong to
// the database's root, not to the actors, so they go first.
void FreeTree(vx_actor* actor)
{
    // Walks the tree depth first with an explicit stack to release the type records. The actors
    // themselves are then freed through one VxActorFree call on the root.
    std::vector<vx_actor*> pending{actor};
    while (!pending.empty()) {
        vx_actor* a = pending.back();
        pending.pop_back();
        // Type data allocated under the actor is left to go with the actor. Only records held
        // elsewhere, such as those NewRecord hangs under the root, are freed here, and the pointer
        // is cleared.
        if (a->type_data && !VxResIsChild(a, a->type_data)) {
            VxResFree(a->type_data);
            a->type_data = nullptr;
        }
        // Each list node is reinterpreted as its actor, which relies on the node sitting at the
        // start of vx_actor.
        for (vx_simple_node* n = a->children.head; n; n = n->next)
            pending.push_back(reinterpret_cast<vx_actor*>(n));
    }
    VxActorFree(actor);
}

int ActorChunk(vx_datafile* df, vx_uint32, vx_uint32, vx_uint32)
{
    // Starts a new actor: its fields are read, and it is pushed so the following chunks can fill
    // it.
    vx_actor* actor = VxActorAllocate(VX_ACTOR_NONE, nullptr);
    if (!actor) {
        DfChunkSkipRest(df);
        return 0;
    }
    df->res_parent = actor;
    df->prims->struct_read(df, &kActorTemplate, actor);
    df->res_parent = nullptr;
    // A style the renderer does not know draws as the default one.
    if (actor->render_style > VX_RSTYLE_BOUNDING_FACES) actor->render_style = VX_RSTYLE_DEFAULT;
    // Identity until an ACTOR_TRANSFORM chunk replaces it, since WriteActor writes no transform
    // chunk for an identity transform.
    actor->t.type = VX_TRANSFORM_IDENTITY;
    // If the push fails the actor is freed, and the chunks meant for it find no actor on top, or a
    // different one.
    if (!DfPush(VX_DF_STACK_ACTOR, actor, 1)) VxActorFree(actor);
    return 0;
}

int TransformChunk(vx_datafile* df, vx_uint32 id, vx_uint32, vx_uint32)
{
    // The chunk id gives the type. For example, id 45 gives type 2, which is read with
    // kTransformTemplates[2], the quaternion template.
    const auto type = static_cast<vx_uint16>(id - kChunkTransformFirst);
    auto* t = static_cast<vx_transform*>(NewRecord(df, sizeof(vx_transform), VX_RES_CLASS_TRANSFORM, nullptr));
    if (!t) return 0;
    t->type = type;
    // A type with no template has no body to read.
    if (kTransformTemplates[type]) df->prims->struct_read(df, kTransformTemplates[type], t);
    // Pushed for the ACTOR_TRANSFORM chunk that follows to pop.
    if (!DfPush(VX_DF_STACK_TRANSFORM, t, 1)) VxResFree(t);
    return 0;
}

int ActorTransformChunk(vx_datafile* df, vx_uint32, vx_uint32, vx_uint32)
{
    // Pops before looking for the actor, so a transform with no actor under it is still removed.
    auto* t = static_cast<vx_transform*>(DfPop(VX_DF_STACK_TRANSFORM, nullptr));
    if (!t) {
        DfChunkSkipRest(df);
        return 0;
    }
    // The transform is copied into the actor by value. The temporary record is freed whether or
    // not an actor was found, so no transform outlives this chunk.
    if (vx_actor* actor = TopActor(df)) actor->t = *t;
    VxResFree(t);
    return 0;
}

int ActorReferenceChunk(vx_datafile* df, vx_uint32 id, vx_uint32, vx_uint32)
{
    // Handles both the MODEL and MATERIAL chunks, told apart by id. The lookup result is stored as
    // it is, so what is found depends on what is registered when the file is read.
    vx_actor* actor = TopActor(df);
    if (!actor) return 0;
    char name[VX_DF_NAME_BUFFER];
    df->prims->name_read(df, name);
    if (id == kChunkActorModel)
        actor->model = VxModelFind(name);
    else
        actor->material = VxMaterialFind(name);
    return 0;
}

int TypeRecordChunk(vx_datafile* df, vx_uint32 id, vx_uint32, vx_uint32)
{
    // The matching entry's index selects the stack type, so a light goes to VX_DF_STACK_LIGHT + 0
    // and a plane to VX_DF_STACK_LIGHT + 3.
    for (vx_uint32 i = 0; i < kTypeRecordCount; ++i) {
        const TypeRecord& r = kTypeRecords[i];
        if (r.chunk != id) continue;
        void* record = NewRecord(df, r.size, r.res_class, r.t);
        // A failed push frees the record so it does not stay under the root.
        if (record && !DfPush(VX_DF_STACK_LIGHT + i, record, 1)) VxResFree(record);
    }
    return 0;
}

int AttachChunk(vx_datafile* df, vx_uint32 id, vx_uint32, vx_uint32)
{
    for (vx_uint32 i = 0; i < kTypeRecordCount; ++i) {
        const TypeRecord& r = kTypeRecords[i];
        if (r.attach_chunk != id) continue;
        // Pops the record pushed by the matching record chunk. Every popped record ends up owned
        // by the actor or freed.
        void* record = DfPop(VX_DF_STACK_LIGHT + i, nullptr);
        if (!record) {
            DfChunkSkipRest(df);
            return 0;
        }
        vx_actor* actor = TopActor(df);
        // Entries list two accepting types: bounds takes the plain and the correct bounds types,
        // and plane takes the clip and horizon plane types.
        if (actor && actor->type != r.actor_type && actor->type != r.other_actor_type) {
            // Code reading the record by the actor's type would read it
            // as the wrong kind.
            VxFailure("Actor of type %d cannot take a %s", actor->type, r.what);
            actor = nullptr;
        }
        if (!actor) {
            VxResFree(record);
            return 0;
        }
        // Any earlier type data is freed and replaced.
        if (actor->type_data) VxResFree(actor->type_data);
        actor->type_data = record;
    }
    return 0;
}

int AddChildChunk(vx_datafile* df, vx_uint32, vx_uint32, vx_uint32)
{
    // The child was written whole, so its ADD_CHILD chunk finds it on top; popping it exposes the
    // parent below.
    auto* child = static_cast<vx_actor*>(DfPop(VX_DF_STACK_ACTOR, nullptr));
    if (!child) {
        DfChunkSkipRest(df);
        return 0;
    }
    vx_actor* parent = TopActor(df);
    // Without a parent the child stays a tree of its own.
    if (!parent || !VxActorAdd(parent, child)) DfPush(VX_DF_STACK_ACTOR, child, 1);
    return 0;
}

// Maps each chunk id to its handler. Several ids share a handler that tells them apart by id, and
// the END chunk goes to DfEndChunkRead.
const vx_df_chunk_info kChunkInfo[] = {
    {VX_DF_CHUNK_END, 0, DfEndChunkRead},
    {kChunkActor, 0, ActorChunk},
    {kChunkActorModel, 0, ActorReferenceChunk},
    {kChunkActorTransform, 0, ActorTransformChunk},
    {kChunkActorMaterial, 0, ActorReferenceChunk},
    {kChunkActorLight, 0, AttachChunk},
    {kChunkActorCamera, 0, AttachChunk},
    {kChunkActorBounds, 0, AttachChunk},
    {kChunkActorClipPlane, 0, AttachChunk},
    {kChunkActorAddChild, 0, AddChildChunk},
    {kChunkTransformFirst + 0, 0, TransformChunk},
    {kChunkTransformFirst + 1, 0, TransformChunk},
    {kChunkTransformFirst + 2, 0, TransformChunk},
    {kChunkTransformFirst + 3, 0, TransformChunk},
    {kChunkTransformFirst + 4, 0, TransformChunk},
    {kChunkTransformFirst + 5, 0, TransformChunk},
    {kChunkTransformFirst + 6, 0, TransformChunk},
    {kChunkBounds, 0, TypeRecordChunk},
    {kChunkLight, 0, TypeRecordChunk},
    {kChunkCamera, 0, TypeRecordChunk},
    {kChunkPlane, 0, TypeRecordChunk},
};
const vx_df_chunks kChunks = {sizeof(kChunkInfo) / sizeof(kChunkInfo[0]), kChunkInfo};

// ---- writing ----

void WriteStruct(vx_datafile* df, vx_uint32 id, const vx_df_template* t, const void* record)
{
    // The chunk header carries the body's size, so the size is computed from the same template and
    // record before the body is written.
    df->prims->chunk_write(df, id, df->prims->struct_size(df, t, record));
    df->prims->struct_write(df, t, record);
}

void WriteName(vx_datafile* df, vx_uint32 id, const char* name)
{
    df->prims->chunk_write(df, id, df->prims->name_size(df, name));
    df->prims->name_write(df, name);
}

void WriteActor(vx_datafile* df, const vx_actor* actor)
{
    // The actor chunk goes first so the reader's later chunks find the actor on top. Each record
    // is written before the chunk that attaches it.
    WriteStruct(df, kChunkActor, &kActorTemplate, actor);
    const vx_uint16 type = actor->t.type;
    // Identity, and any type value above it, writes no transform chunk; the reader then keeps the
    // identity set in ActorChunk.
    if (type < VX_TRANSFORM_IDENTITY) {
        WriteStruct(df, kChunkTransformFirst + type, kTransformTemplates[type], &actor->t);
        df->prims->chunk_write(df, kChunkActorTransform, 0);
    }
    if (actor->material) WriteName(df, kChunkActorMaterial, actor->material->identifier);
    if (actor->model) WriteName(df, kChunkActorModel, actor->model->identifier);
    // Type data is written only for the four actor types in the switch, whose cases index
    // kTypeRecords in that table's order.
    if (actor->type_data) {
        const TypeRecord* r = nullptr;
        switch (actor->type) {
        case VX_ACTOR_LIGHT: r = &kTypeRecords[0]; break;
        case VX_ACTOR_CAMERA: r = &kTypeRecords[1]; break;
        case VX_ACTOR_BOUNDS: r = &kTypeRecords[2]; break;
        case VX_ACTOR_CLIP_PLANE: r = &kTypeRecords[3]; break;
        default: break;
        }
        if (r) {
            WriteStruct(df, r->chunk, r->t, actor->type_data);
            // The attach chunk has no body; reading it pops the record just written.
            df->prims->chunk_write(df, r->attach_chunk, 0);
        }
    }
    // Last child first: each read back is added at the head of the list,
    // so the children come back in their order.
    std::vector<const vx_actor*> children;
    for (const vx_simple_node* n = actor->children.head; n; n = n->next)
        children.push_back(reinterpret_cast<const vx_actor*>(n));
    for (auto c = children.rbegin(); c != children.rend(); ++c) {
        WriteActor(df, *c);
        // Written after the child's whole subtree, so when it is read the child sits on top of the
        // stack, directly above this actor.
        df->prims->chunk_write(df, kChunkActorAddChild, 0);
    }
}

}  // namespace

void VxActorDatafileUnwind()
{
    // Pops from the top down. It stops at the first stack type that is neither an actor nor one of
    // the transform-to-clip-plane records, leaving the datafile's own entry and everything under
    // it in place.
    for (;;) {
        const vx_uint32 type = DfTopType();
        if (type == VX_DF_STACK_ACTOR) {
            // An actor is freed with its whole tree, including type records held under the
            // database root.
            FreeTree(static_cast<vx_actor*>(DfPop(type, nullptr)));
        } else if (type >= VX_DF_STACK_TRANSFORM && type <= VX_DF_STACK_CLIP_PLANE) {
            VxResFree(DfPop(type, nullptr));
        } else {
            return;
        }
    }
}

vx_uint32 VxActorLoadMany(const char* name, vx_actor** actors, vx_uint16 max)
{
    // Opened for reading, with float scalars.
    vx_datafile* df = DfOpen(name, 0, VX_TOKEN_FLOAT);
    if (!df) return 0;
    vx_uint32 stored = 0;
    while (stored < max) {
        // If df->pos has not moved, this pass read nothing, so an empty tail is not taken for a
        // cut-off tree.
        const std::uint64_t start = df->pos;
        const int r = DfChunksInterpret(df, &kChunks);
        // Three conditions together mean a cut-off tree: the input ended (r is 0), this pass
        // consumed bytes, and something other than the datafile entry is on top.
        if (r == 0 && df->pos != start && DfTopType() != VX_DF_STACK_DATAFILE) {
            // The file ended, after chunks that began a tree, before the end
            // chunk: inside an actor or between its chunks. What it holds
            // of the tree is not the tree, and none of it is handed out.
            while (DfTopType() >= VX_DF_STACK_TRANSFORM && DfTopType() <= VX_DF_STACK_CLIP_PLANE)
                VxResFree(DfPop(DfTopType(), nullptr));
            // Once the records above it are freed, an actor on top is the one that was cut off;
            // its identifier is used only in the message.
            const auto* cut = DfTopType() == VX_DF_STACK_ACTOR
                                  ? static_cast<const vx_actor*>(DfTop(VX_DF_STACK_ACTOR, nullptr))
                                  : nullptr;
            VxFailure("VxActorLoadMany: the file ends inside actor %s",
                      cut != nullptr && cut->identifier != nullptr ? cut->identifier : "<NULL>");
            // Frees the cut-off actor and everything else above the datafile entry, so the check
            // below finds no actor to store.
            VxActorDatafileUnwind();
        }
        // A finished tree leaves its root on top after its end chunk; it is popped and handed out.
        if (DfTopType() == VX_DF_STACK_ACTOR)
            actors[stored++] = static_cast<vx_actor*>(DfPop(VX_DF_STACK_ACTOR, nullptr));
        // A zero result means the input is done, so no further pass is made.
        if (r == 0) break;
    }
    // What the file left unfinished is not handed out, so it goes now.
    VxActorDatafileUnwind();
    DfClose(df);
    return stored;
}

vx_actor* VxActorLoad(const char* name)
{
    // Loads at most one root, so later trees in the file are never read.
    vx_actor* actor = nullptr;
    return VxActorLoadMany(name, &actor, 1) == 1 ? actor : nullptr;
}

vx_uint32 VxActorSave(const char* name, vx_actor* actor)
{
    // A null actor returns 0 without opening a file.
    if (!actor) return 0;
    vx_datafile* df = DfOpen(name, 1, VX_TOKEN_FLOAT);
    if (!df) return 0;
    // The file-info chunk comes first and the end marker last, around the tree's chunks.
    DfFileInfoWrite(df, VX_DF_FILE_TYPE_ACTORS);
    WriteActor(df, actor);
    DfEndWrite(df);
    DfClose(df);
    return 1;
}
