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
    void* user;    // the application's own word; the engine never reads it
};

// Material flags.
constexpr vx_uint32 VX_MATF_LIGHT = 0x1;
constexpr vx_uint32 VX_MATF_PRELIT = 0x2;
constexpr vx_uint32 VX_MATF_SMOOTH = 0x4;
constexpr vx_uint32 VX_MATF_ENVIRONMENT_I = 0x8;
constexpr vx_uint32 VX_MATF_ENVIRONMENT_L = 0x10;
constexpr vx_uint32 VX_MATF_PERSPECTIVE = 0x20;
constexpr vx_uint32 VX_MATF_DECAL = 0x40;
constexpr vx_uint32 VX_MATF_ALWAYS_VISIBLE = 0x800;
constexpr vx_uint32 VX_MATF_TWO_SIDED = 0x1000;
constexpr vx_uint32 VX_MATF_FORCE_FRONT = 0x2000;
constexpr vx_uint32 VX_MATF_DITHER = 0x4000;
constexpr vx_uint32 VX_MATF_MAP_ANTIALIASING = 0x10000;
constexpr vx_uint32 VX_MATF_MAP_INTERPOLATION = 0x20000;
constexpr vx_uint32 VX_MATF_MIP_INTERPOLATION = 0x40000;
constexpr vx_uint32 VX_MATF_FOG_LOCAL = 0x80000;
constexpr vx_uint32 VX_MATF_SUBDIVIDE = 0x100000;
constexpr vx_uint32 VX_MATF_ZTRANSPARENCY = 0x200000;
constexpr vx_uint32 VX_MATF_QUAD_MAPPING = 0x400000;
constexpr vx_uint32 VX_MATF_FORCE_BACK = 0x800000;

// Material modes.
constexpr vx_uint32 VX_MATM_MIRROR_U = 0x1;
constexpr vx_uint32 VX_MATM_CLAMP_U = 0x2;
constexpr vx_uint32 VX_MATM_MIRROR_V = 0x4;
constexpr vx_uint32 VX_MATM_CLAMP_V = 0x8;
constexpr vx_uint32 VX_MATM_ANTIALIASING = 0x100;
constexpr vx_uint32 VX_MATM_CONSTANT_FOG = 0x400;
constexpr vx_uint32 VX_MATM_CONSTANT_ALPHA = 0x800;

// Material update flags.
constexpr vx_uint16 VX_MATERIAL_UPDATE_MAP_TRANSFORM = 0x1;
constexpr vx_uint16 VX_MATERIAL_UPDATE_PRIMITIVE = 0x2;
constexpr vx_uint16 VX_MATERIAL_UPDATE_SURFACE = 0x4;
constexpr vx_uint16 VX_MATERIAL_UPDATE_MAPS = 0x8;
constexpr vx_uint16 VX_MATERIAL_UPDATE_SCREENDOOR = 0x10;
constexpr vx_uint16 VX_MATERIAL_UPDATE_EXTRA_SURF = 0x20;
constexpr vx_uint16 VX_MATERIAL_UPDATE_EXTRA_PRIM = 0x40;
constexpr vx_uint16 VX_MATERIAL_UPDATE_ALL = 0x7FFF;

// The parts of the renderer state a material's stored state holds.
constexpr vx_uint32 VX_MATERIAL_STATE_MASK = 0x80000041;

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

// Pushes the material into its renderer state, creating the state on the
// first update; the flags select the parts. Nothing without a renderer.
void VxMaterialUpdate(vx_material* material, vx_uint16 flags);
// Frees the material's renderer state.
void VxMaterialClear(vx_material* material);
