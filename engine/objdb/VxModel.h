// Engine-internal: for the engine and the program that links it; drivers do not include it.
//
// Models: meshes of vertices and faces, their allocation and the
// generation of texture coordinates.
//
// The vertex and face arrays are arrays of 40-byte entries; the datafile
// code and the prepared form rely on that entry size.
#pragma once

#include <cstdint>

#include "engine/core/VxTypes.h"
#include "engine/math/VxMatrix.h"
#include "engine/math/VxVector.h"
#include "engine/token/VxToken.h"

struct vx_material;
struct vx_prepared_model;

constexpr vx_uint8 VX_RES_CLASS_VERTICES = 4;
constexpr vx_uint8 VX_RES_CLASS_FACES = 5;
constexpr vx_uint8 VX_RES_CLASS_MODEL = 7;

struct vx_vertex {
    vx_vector3 p;
    vx_vector2 map;
    vx_uint8 index;
    vx_uint8 red;
    vx_uint8 grn;
    vx_uint8 blu;
    vx_vector3 n;  // computed by preparation
    vx_uint32 _reserved;
};
static_assert(sizeof(vx_vertex) == 40);

// Face flags: the edge from corner 0 to 1, 1 to 2, 2 to 0 is not drawn and
// not shared.
constexpr vx_uint8 VX_FACEF_EDGE0 = 0x1;
constexpr vx_uint8 VX_FACEF_EDGE1 = 0x2;
constexpr vx_uint8 VX_FACEF_EDGE2 = 0x4;

struct vx_face {
    vx_uint16 vertices[3];
    vx_uint16 smoothing;
    vx_material* material;  // null: the actor's material
    vx_uint8 index;
    vx_uint8 red;
    vx_uint8 grn;
    vx_uint8 blu;
    vx_uint8 flags;
    vx_vector3 n;  // plane normal and distance, computed by preparation
    vx_scalar d;
};
static_assert(sizeof(vx_face) == 40);

// Model flags.
constexpr vx_uint16 VX_MODF_KEEP_DUPLICATES = 0x1;
constexpr vx_uint16 VX_MODF_CUSTOM = 0x20;
constexpr vx_uint16 VX_MODF_NO_UPDATE = 0x40;
constexpr vx_uint16 VX_MODF_UPDATEABLE = 0x80;
constexpr vx_uint16 VX_MODF_CREASE = 0x100;
constexpr vx_uint16 VX_MODF_CUSTOM_NORMALS = 0x200;
constexpr vx_uint16 VX_MODF_CUSTOM_BOUNDS = 0x400;
constexpr vx_uint16 VX_MODF_STORED_GEOMETRY = 0x800;
constexpr vx_uint16 VX_MODF_FACES_WITHOUT_MATERIAL = 0x8000;

struct vx_actor;
struct vx_model;
struct vx_order_table;
// Draws a model of flag VX_MODF_CUSTOM in place of the engine: called with
// what the scene render would draw it with and the bounds test's result
// (PARTIAL or ACCEPT); its result is the draw's result.
using vx_model_custom_cbfn = vx_error (*)(vx_actor* actor, vx_model* model, vx_material* material,
                                          vx_order_table* order_table, vx_uint8 style, vx_token on_screen);

struct vx_model {
    std::uintptr_t reserved;  // keeps identifier in the second word
    char* identifier;
    vx_vertex* vertices;
    vx_face* faces;
    vx_uint16 nvertices;
    vx_uint16 nfaces;
    vx_vector3 pivot;
    vx_uint16 flags;
    vx_model_custom_cbfn custom;
    void* user;
    vx_angle crease_angle;
    vx_scalar radius;
    vx_bounds bounds;
    vx_prepared_model* prepared;
    void* stored;  // the renderer's stored geometry
};

// Texture mappings of VxModelApplyMap.
constexpr int VX_APPLY_PLANE = 0;
constexpr int VX_APPLY_SPHERE = 1;
constexpr int VX_APPLY_CYLINDER = 2;
constexpr int VX_APPLY_DISC = 3;
constexpr int VX_APPLY_NONE = 4;

// A zeroed model under the object database's root with zeroed arrays of
// the given sizes (none for a count of 0). Null when the database is not
// begun or memory runs out.
vx_model* VxModelAllocate(const char* name, int nvertices, int nfaces);
// Frees the model with its arrays, name and prepared form, releasing its
// renderer geometry and taking it out of the model registry if it is
// still there.
void VxModelFree(vx_model* model);
// Texture coordinates for every vertex from q = p x matrix (identity when
// null). An unknown mapping leaves the vertices alone.
vx_model* VxModelApplyMap(vx_model* model, int mapping, const vx_matrix34* matrix);
// The matrix that fits the model's bounds into the cube from -1 to 1 and
// turns axis_u into mapping x and axis_v into mapping y (axes 0 +X, 1 +Y,
// 2 +Z, 3 -X, 4 -Y, 5 -Z).
vx_matrix34* VxModelFitMap(vx_model* model, int axis_u, int axis_v, vx_matrix34* matrix);
