// Engine-internal: for the engine and the program that links it; drivers do not include it.
//
// Materials: the surface record that faces and actors refer to, and its
// allocation as a copy of the default material.
#pragma once

#include <cstdint>

#include "engine/core/VxTypes.h"
#include "engine/math/VxMatrix.h"
#include "engine/token/VxTokenValue.h"

struct vx_pixelmap;

constexpr vx_uint8 VX_RES_CLASS_MATERIAL = 8;

struct vx_material {
    std::uintptr_t reserved;  // keeps identifier in the second word
    char* identifier;
    vx_uint32 colour;  // 0x00RRGGBB
    vx_uint8 opacity;  // 255 is opaque
    vx_scalar ka;
    vx_scalar kd;
    vx_scalar ks;
    vx_scalar power;
    vx_uint32 flags;
    vx_matrix23 map_transform;
    vx_uint8 index_base;
    vx_uint8 index_range;
    vx_pixelmap* colour_map;
    vx_pixelmap* screendoor;
    vx_pixelmap* index_shade;
    vx_pixelmap* index_blend;
    vx_pixelmap* index_fog;
    vx_token_value* extra_surf;
    vx_token_value* extra_prim;
    vx_scalar fog_min;
    vx_scalar fog_max;
    vx_uint32 fog_colour;
    vx_uint32 mode;
    vx_uint8 blend_mode;
    vx_uint8 zwrite_mode;
    vx_uint8 depth_test;
    vx_int32 subdivide_tolerance;
    void* blender_program;
    void* stored;  // the renderer's stored state, owned by the material
};

// Material flag: lit.
constexpr vx_uint32 VX_MATF_LIGHT = 0x1;

// Fills material with the default material's values: "default_mat",
// white, opaque, ka 0.1, kd 0.7, ks 0, power 20, lit, identity map
// transform, index base 10 and range 31, every pointer null. The
// identifier is the constant text, not a copy.
void VxMaterialDefaultFill(vx_material* material);

// A copy of the default material under the object database's root with
// no renderer state, named by a copy of name (null: no name). Null when
// the database is not begun or memory runs out.
vx_material* VxMaterialAllocate(const char* name);
// Frees the material with its name, releasing its renderer state and
// taking it out of the material registry if it is still there.
void VxMaterialFree(vx_material* material);
