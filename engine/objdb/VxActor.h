// Engine-internal: for the engine and the program that links it; drivers do not include it.
//
// Actors: the nodes of the scene tree, with their per-type records
// (lights, cameras, bounds, clip planes), linking, path search, the
// matrices between actors and to the screen, and subtree bounds.
#pragma once

#include "engine/core/VxList.h"
#include "engine/core/VxTypes.h"
#include "engine/math/VxMatrix.h"
#include "engine/math/VxTransform.h"
#include "engine/math/VxVector.h"
#include "engine/token/VxToken.h"

struct vx_model;
struct vx_material;

constexpr vx_uint8 VX_RES_CLASS_ACTOR = 10;
constexpr vx_uint8 VX_RES_CLASS_LIGHT = 13;
constexpr vx_uint8 VX_RES_CLASS_CAMERA = 14;
constexpr vx_uint8 VX_RES_CLASS_BOUNDS = 15;
constexpr vx_uint8 VX_RES_CLASS_CLIP_PLANE = 16;

// Actor types.
constexpr vx_uint8 VX_ACTOR_NONE = 0;
constexpr vx_uint8 VX_ACTOR_MODEL = 1;
constexpr vx_uint8 VX_ACTOR_LIGHT = 2;
constexpr vx_uint8 VX_ACTOR_CAMERA = 3;
constexpr vx_uint8 _VX_ACTOR_RESERVED = 4;
constexpr vx_uint8 VX_ACTOR_BOUNDS = 5;
constexpr vx_uint8 VX_ACTOR_BOUNDS_CORRECT = 6;
constexpr vx_uint8 VX_ACTOR_CLIP_PLANE = 7;
constexpr vx_uint8 VX_ACTOR_HORIZON_PLANE = 8;

// Render styles.
constexpr vx_uint8 VX_RSTYLE_DEFAULT = 0;
constexpr vx_uint8 VX_RSTYLE_NONE = 1;
constexpr vx_uint8 VX_RSTYLE_POINTS = 2;
constexpr vx_uint8 VX_RSTYLE_EDGES = 3;
constexpr vx_uint8 VX_RSTYLE_FACES = 4;
constexpr vx_uint8 VX_RSTYLE_BOUNDING_POINTS = 5;
constexpr vx_uint8 VX_RSTYLE_BOUNDING_EDGES = 6;
constexpr vx_uint8 VX_RSTYLE_BOUNDING_FACES = 7;

// Light types; VX_LIGHT_VIEW is added to place the light in view space.
constexpr vx_uint8 VX_LIGHT_POINT = 0;
constexpr vx_uint8 VX_LIGHT_DIRECT = 1;
constexpr vx_uint8 VX_LIGHT_SPOT = 2;
constexpr vx_uint8 VX_LIGHT_VIEW = 4;

// Camera types. 3 and 4 are further parallel and perspective forms.
constexpr vx_uint8 VX_CAMERA_PARALLEL = 0;
constexpr vx_uint8 VX_CAMERA_PERSPECTIVE = 1;

// The tokens a camera projection reports (numbers of the token table).
constexpr vx_token VX_CAMERA_TOKEN_PERSPECTIVE = 241;
constexpr vx_token VX_CAMERA_TOKEN_PARALLEL = 242;

struct vx_light {
    char* identifier;
    vx_uint8 type;
    vx_uint32 colour;  // 0x00RRGGBB
    vx_scalar attenuation_c;
    vx_scalar attenuation_l;
    vx_scalar attenuation_q;
    vx_angle cone_outer;
    vx_angle cone_inner;
};

struct vx_camera {
    char* identifier;
    vx_uint8 type;
    vx_angle field_of_view;
    vx_scalar hither_z;
    vx_scalar yon_z;
    vx_scalar aspect;
    vx_scalar width;  // view size of a parallel camera
    vx_scalar height;
};

struct vx_actor {
    vx_simple_node node;      // siblings
    vx_simple_list children;  // most recently added first
    vx_actor* parent;
    vx_uint16 depth;
    vx_uint8 type;
    // Who made the actor, as the program that links the engine marks it:
    // 0 when allocated. The engine never reads it and no file holds it
    // (the datafile reads and writes an actor's members by name).
    vx_uint8 maker;
    char* identifier;
    vx_model* model;        // null: inherited, finally the default model
    vx_material* material;  // null: inherited, finally the default material
    vx_uint8 render_style;
    void* render_data;  // order table; null: inherited
    vx_transform t;
    void* type_data;
};

// A zeroed, unlinked actor under the object database's root with an
// identity matrix placement. Without type_data the per-type record is
// made with its defaults. Null when the database is not begun.
vx_actor* VxActorAllocate(vx_uint8 type, void* type_data);
// Unlinks and frees every child subtree, unlinks the actor itself when
// it is still linked, and frees it.
void VxActorFree(vx_actor* actor);
// Links actor at the head of parent's children (unlinking it from a
// previous parent first) and renumbers the subtree's depths. Refused with
// a failure report, returning null and leaving the actor alone, when
// parent is actor or lies below it.
vx_actor* VxActorAdd(vx_actor* parent, vx_actor* actor);
// Unlinks actor: parent null, depth 0, descendants renumbered.
vx_actor* VxActorRemove(vx_actor* actor);
// Moves actor under parent keeping its world placement. Refused like
// VxActorAdd for a parent in actor's own subtree.
vx_actor* VxActorRelink(vx_actor* parent, vx_actor* actor);
using vx_actor_enum_cbfn = vx_uint32 (*)(vx_actor* actor, void* arg);
// Calls callback for each child from the head; the callback may unlink or
// free the child it is given. Returns the first non-zero result.
vx_uint32 VxActorEnum(vx_actor* parent, vx_actor_enum_cbfn callback, void* arg);
// Up to max actors below root matching the slash-separated path.
vx_int32 VxActorSearchMany(vx_actor* root, const char* path, vx_actor** actors, vx_int32 max);
vx_actor* VxActorSearch(vx_actor* root, const char* path);

// The placement of actor composed with its ancestors' up to (not
// including) world; 1 when world was reached, 0 when the walk left the
// tree. A null world stands for the top of the tree.
int VxActorToRoot(vx_actor* actor, vx_actor* world, vx_matrix34* matrix);
int VxActorToRootTyped(vx_actor* actor, vx_actor* world, vx_matrix34* matrix, vx_uint16* kind);
// The matrix from a's frame into b's; returns the transform kind.
vx_uint16 VxActorToActorMatrix34(vx_matrix34* matrix, vx_actor* a, vx_actor* b);
// The kind of two transforms composed.
vx_uint16 VxTransformKindCombine(vx_uint16 a, vx_uint16 b);
// The camera's projection; VX_CAMERA_TOKEN_PERSPECTIVE or _PARALLEL, or 0
// for an unknown camera type (matrix untouched).
vx_token VxCameraToScreenMatrix4(vx_matrix4* matrix, vx_actor* camera);
vx_token VxActorToScreenMatrix4(vx_matrix4* matrix, vx_actor* actor, vx_actor* camera);
// The box in actor's frame holding the model bounds of actor (when a
// model actor) and of every model actor below it.
vx_bounds* VxActorToBounds(vx_bounds* bounds, vx_actor* actor);
