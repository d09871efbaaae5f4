// Engine-internal: for the engine and the program that links it; drivers do not include it.
//
// The object database's state: the resource root under which actors,
// models and materials are allocated, the four object registries, the
// default model and material, and the renderer objects that preparation
// and upload talk to (null while no renderer is running).
#pragma once

#include "engine/core/VxRegistry.h"
#include "engine/core/VxTypes.h"
#include "engine/math/VxVector.h"

struct vx_model;
struct vx_material;

constexpr vx_uint8 VX_RES_CLASS_MATERIAL_INDEX = 9;
constexpr vx_uint8 VX_RES_CLASS_TRANSFORM = 19;
constexpr vx_uint8 VX_RES_CLASS_ENABLED_ACTORS = 40;
constexpr vx_uint8 VX_RES_CLASS_PREPARED_MODEL = 42;
constexpr vx_uint8 VX_RES_CLASS_ORDER_TABLE = 43;

struct vx_objdb_state {
    bool active;
    void* renderer;        // renderer object, or null
    void* model_geometry;  // the renderer's model geometry object, or null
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
