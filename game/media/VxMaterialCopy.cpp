/*
 * Builds a renamed copy of an engine material by allocating a fresh one and assigning the source's
 * properties to it field by field.
 */
#include "game/media/VxMaterialCopy.h"

#include "engine/objdb/VxMaterial.h"

vx_material* VxMaterialCopy(const vx_material* source, const char* identifier)
{
    if (source == nullptr) return nullptr;
    vx_material* copy = VxMaterialAllocate(identifier);
    // A failed allocation is passed on as null, just like a null source.
    if (copy == nullptr) return nullptr;
    // Because fields are assigned one by one, what VxMaterialAllocate set on the new material,
    // such as its identifier, stays untouched.
    copy->colour = source->colour;
    copy->opacity = source->opacity;
    copy->ka = source->ka;
    copy->kd = source->kd;
    copy->ks = source->ks;
    copy->power = source->power;
    copy->flags = source->flags;
    copy->map_transform = source->map_transform;
    copy->index_base = source->index_base;
    copy->index_range = source->index_range;
    copy->colour_map = source->colour_map;
    copy->screendoor = source->screendoor;
    copy->index_shade = source->index_shade;
    copy->index_blend = source->index_blend;
    copy->index_fog = source->index_fog;
    copy->extra_surf = source->extra_surf;
    copy->extra_prim = source->extra_prim;
    copy->fog_min = source->fog_min;
    copy->fog_max = source->fog_max;
    copy->fog_colour = source->fog_colour;
    copy->mode = source->mode;
    copy->blend_mode = source->blend_mode;
    copy->zwrite_mode = source->zwrite_mode;
    copy->depth_test = source->depth_test;
    copy->subdivide_tolerance = source->subdivide_tolerance;
    copy->blender_program = source->blender_program;
    copy->stored = nullptr;
    return copy;
}
