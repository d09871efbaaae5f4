// Driver-visible: the prepared form that a renderer reads; preparing is the engine's own.
//
// Model preparation: turns a model's vertices and faces into the
// renderer-ready prepared form (face planes, smoothed vertex normals,
// vertices split and grouped by material, per-group edge numbers), and
// the cheap refresh of an already prepared model.
//
// The prepared form is one block (class PREPARED_MODEL, aligned to 32):
// the header, the group array and every group's arrays, each part
// starting on a 32-byte boundary.
#pragma once

#include "engine/core/VxTypes.h"
#include "engine/math/VxVector.h"
#include "engine/token/VxToken.h"

struct vx_model;

// The tokens preparation speaks with the renderer's geometry object: the
// primitive type a stored copy is made for, whether the renderer may share
// the prepared data, and whether it did.
constexpr vx_token VX_TOKEN_TRIANGLE = 267;
constexpr vx_token VX_TOKEN_CAN_SHARE_B = 110;
constexpr vx_token VX_TOKEN_SHARED_B = 109;

struct vx_prepared_face {
    vx_uint16 vertices[3];  // within the group
    vx_uint16 edges[3];     // 0 for an edge that is not drawn
    vx_vector3 n;
    vx_scalar d;
};
static_assert(sizeof(vx_prepared_face) == 28);

struct vx_prepared_vertex {
    vx_vector3 p;  // minus the model pivot
    vx_vector2 map;
    vx_vector3 n;
};
static_assert(sizeof(vx_prepared_vertex) == 32);

struct vx_prepared_group {
    void* material_state;  // the material's renderer state, or null
    vx_prepared_face* faces;
    vx_uint32* face_colours;
    vx_uint16* face_numbers;  // model face of each prepared face
    vx_uint8* face_flags;
    vx_prepared_vertex* vertices;
    vx_uint32* vertex_colours;
    vx_uint16* vertex_numbers;  // model vertex of each prepared vertex
    vx_uint16 nfaces;
    vx_uint16 nvertices;
    vx_uint16 nedges;  // edge count plus one
};

struct vx_prepared_model {
    vx_uint32 size;  // allocated bytes
    vx_uint16 ngroups;
    vx_prepared_group* groups;
};

// Update flags.
constexpr vx_uint16 VX_MODEL_UPDATE_POSITIONS = 0x1;
constexpr vx_uint16 VX_MODEL_UPDATE_VERTEX_COLOURS = 0x2;
constexpr vx_uint16 VX_MODEL_UPDATE_MAPS = 0x4;
constexpr vx_uint16 VX_MODEL_UPDATE_NORMALS = 0x8;
constexpr vx_uint16 VX_MODEL_UPDATE_FACE_COLOURS = 0x20;
constexpr vx_uint16 VX_MODEL_UPDATE_BOUNDS = 0x40;
constexpr vx_uint16 VX_MODEL_UPDATE_ALL = 0x7FFF;

// Packs four colour bytes as index << 24 | red << 16 | green << 8 | blue.
vx_uint32 VxPackColour(vx_uint8 index, vx_uint8 red, vx_uint8 grn, vx_uint8 blu);

// Prepares the model or refreshes its prepared form.
void VxModelUpdate(vx_model* model, vx_uint16 flags);
// Frees the prepared form and releases the stored geometry.
void VxModelClear(vx_model* model);
