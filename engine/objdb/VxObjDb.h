// Engine-internal: for the engine and the program that links it; drivers do not include it.
//
// The object database's state: the resource root under which actors,
// models and materials are allocated, the four object registries, the
// default model and material, and the renderer objects that preparation
// and upload talk to (null while no renderer is running).
#pragma once

#include "engine/core/VxRegistry.h"
#include "engine/core/VxTypes.h"
#include "engine/math/VxMatrix.h"
#include "engine/math/VxVector.h"
#include "engine/objdb/VxOrderTable.h"

struct vx_model;
struct vx_material;
struct vx_object;
struct vx_actor;
struct vx_pixelmap;

constexpr vx_uint8 VX_RES_CLASS_MATERIAL_INDEX = 9;
constexpr vx_uint8 VX_RES_CLASS_TRANSFORM = 19;
constexpr vx_uint8 VX_RES_CLASS_ENABLED_ACTORS = 40;
constexpr vx_uint8 VX_RES_CLASS_PREPARED_MODEL = 42;

// A list of enabled actors of one type (lights, clip planes, horizon
// planes); the slot array is allocated on the first enable.
struct vx_enable_list {
    vx_int32 capacity;
    vx_int32 count;
    vx_uint32 type;
    const char* name;
    vx_actor** slots;
};

// One level of the path from the camera up to the world: the matrix from
// the camera's frame into the frame of the actor at that depth.
struct vx_camera_path_entry {
    vx_matrix34 m;
    vx_actor* actor;
    vx_uint16 kind;
};
constexpr int VX_CAMERA_PATH_DEPTH = 16;

using vx_render_bounds_cbfn = void (*)(vx_actor* actor, vx_model* model, vx_material* material,
                                       vx_order_table* order_table, vx_uint8 style, vx_matrix4* model_to_screen,
                                       vx_int32 rect[4]);

struct vx_objdb_state {
    bool active;
    bool zs_active;
    bool zb_active;
    int rendering;               // 0 none, 1 z-buffer scene, 2 z-sort scene
    vx_object* renderer;         // or null
    vx_object* model_geometry;   // the renderer's geometry objects, or null
    vx_object* bucket_geometry;  // optional
    vx_object* lighting_geometry;
    vx_registry models;
    vx_registry materials;
    vx_registry maps;
    vx_registry tables;
    void* root;
    vx_model* default_model;
    vx_material* default_material;
    // The colour buffer's origin relative to its centre in half-buffer
    // units; set while a scene render or pick runs, 0 otherwise.
    vx_vector2 view_offset;

    // The scene under way.
    vx_actor* world;
    vx_pixelmap* colour_buffer;
    vx_scalar centre_x, centre_y, half_width, neg_half_height;
    vx_camera_path_entry camera_path[VX_CAMERA_PATH_DEPTH];
    vx_uint16 camera_path_kind;
    vx_int32 camera_path_world;  // the world's depth in the last camera path made
    vx_matrix4 model_to_screen;
    bool model_to_screen_valid;

    // Enabled actors.
    vx_enable_list lights;
    vx_enable_list clip_planes;
    vx_enable_list horizon_planes;
    vx_actor* environment;
    vx_int32 lights_sent;
    vx_int32 clip_planes_sent;

    // Order tables and the primitive heap.
    vx_order_table* default_order_table;
    vx_order_table* current_order_table;
    vx_order_table* primary_order_table;
    vx_order_table* order_table_list;
    vx_primitive_heap heap;
    vx_primitive_insert_cbfn primitive_insert;
    vx_render_bounds_cbfn render_bounds;
};

// Zeroes the state, starts the registries, allocates the root, registers
// the object classes and builds the default model and material. 0x1007
// when already begun.
vx_error VxObjDbBegin();
// Frees the root with everything allocated under it and zeroes the state;
// registered items that live elsewhere are left alone. Nothing when not
// begun.
void VxObjDbEnd();
vx_objdb_state* VxObjDbState();
// The root, or null when the database is not begun.
void* VxObjDbRoot();
vx_model* VxObjDbDefaultModel();
vx_material* VxObjDbDefaultMaterial();

// The engine: the framework core, then the object database; its result.
vx_error VxBegin();
// The object database, then the framework core.
void VxEnd();
