/*
 * Creates and frees materials, and turns a material's fields and flags into renderer token lists.
 * Allocation copies the object database's default material, or the built-in defaults when there is
 * none, under the database root, then clears the name, renderer state and user word of the copy.
 * VxMaterialUpdate is the only path to the renderer. It pushes the material parts of the renderer
 * state and reloads the material's stored state, if it has one. It then sets the parts chosen by
 * the update flags through PrimitivePart, SurfacePart and direct part sets, saves the result into
 * the stored state or creates one, and pops. VxMaterialClear and VxMaterialFree release that
 * stored state.
 */
#include "engine/objdb/VxMaterial.h"

#include <iterator>

#include "engine/core/VxResource.h"
#include "engine/device/VxObject.h"
#include "engine/objdb/VxObjDb.h"
#include "engine/objdb/VxObjRegistry.h"
#include "engine/objdb/VxRenderer.h"
#include "engine/pixelmap/VxPixelmap.h"

// Zero-initialising the whole record first leaves every pointer and every field not assigned below
// at zero.
void VxMaterialDefaultFill(vx_material* material)
{
    *material = vx_material{};
    // The identifier points at static text with const cast away, so it must never be written
    // through; VxMaterialAllocate always replaces it with an owned copy or null.
    material->identifier = const_cast<char*>("default_mat");
    material->colour = 0xFFFFFF;
    material->opacity = 255;
    material->ka = 0.1f;
    material->kd = 0.7f;
    material->ks = 0.0f;
    material->power = 20.0f;
    material->flags = VX_MATF_LIGHT;
    // An identity map transform passes texture coordinates through unchanged.
    VxMatrix23Identity(&material->map_transform);
    material->index_base = 10;
    material->index_range = 31;
}

vx_material* VxMaterialAllocate(const char* name)
{
    void* root = VxObjDbRoot();
    // Without a database root nothing is allocated and the caller gets null.
    if (!root) return nullptr;
    // The record is a child of the database root, tagged with the material class, so the resource
    // system owns its memory.
    auto* m = static_cast<vx_material*>(VxResAllocate(root, sizeof(vx_material), VX_RES_CLASS_MATERIAL));
    if (!m) return nullptr;
    // When the database has no default material, the built-in values of VxMaterialDefaultFill are
    // used instead.
    if (const vx_material* def = VxObjDbDefaultMaterial()) {
        *m = *def;
    } else {
        VxMaterialDefaultFill(m);
    }
    // The copy must not share the default's name or its renderer state.
    m->stored = nullptr;
    m->user = nullptr;
    // The name copy is a child resource of the material, so it goes when the material is freed; a
    // null name leaves no identifier rather than the default's.
    m->identifier = name ? VxResStrDup(m, name) : nullptr;
    return m;
}

void VxMaterialFree(vx_material* material)
{
    if (!material) return;
    // A registry link left behind would be met by every later find; removal
    // also releases the renderer state.
    while (VxMaterialRemove(material)) {}
    // Freeing the resource also frees its child name copy; the registry removal above must come
    // first so that no link still refers to freed memory.
    VxResFree(material);
}

namespace {

// A token list under construction; the last entry stays the terminator.
struct TokenList {
    // Zeroed up front, so the slot after the last added entry is already the terminator;
    // PrimitivePart, the largest list here, adds at most 31 entries, leaving at least 9 zero
    // slots.
    vx_token_value tv[40] = {};
    // The count of entries added, which is also the index of the next free slot.
    int n = 0;
    void Add(vx_token t, vx_value v)
    {
        tv[n].t = t;
        tv[n++].v = v;
    }
    // Each typed helper zero-initialises a vx_value before setting one member, so the bytes beyond
    // that member never carry leftovers.
    void Token(vx_token t, vx_token value)
    {
        vx_value v{};
        v.t = value;
        Add(t, v);
    }
    void Bool(vx_token t, bool value)
    {
        vx_value v{};
        v.b = value ? 1 : 0;
        Add(t, v);
    }
    void Float(vx_token t, vx_scalar value)
    {
        vx_value v{};
        v.f = value;
        Add(t, v);
    }
    void U32(vx_token t, vx_uint32 value)
    {
        vx_value v{};
        v.u32 = value;
        Add(t, v);
    }
    void Ptr(vx_token t, void* value)
    {
        vx_value v{};
        v.p = value;
        Add(t, v);
    }
};

// A missing pixelmap still sends its token, with a null buffer, rather than being skipped.
void* BufferOf(const vx_pixelmap* pm) { return pm ? pm->stored_buffer : nullptr; }

// Clamp wins over mirror when both bits are set, and wrap is used when neither is set; for
// example, mode 0x3 with the U bits gives CLAMP.
vx_token Limit(vx_uint32 mode, vx_uint32 mirror, vx_uint32 clamp)
{
    if (mode & clamp) return VX_TOKEN_CLAMP;
    if (mode & mirror) return VX_TOKEN_MIRROR;
    return VX_TOKEN_WRAP;
}

vx_token BlendMode(vx_uint8 m)
{
    static const vx_token kModes[] = {
        VX_TOKEN_NONE,           VX_TOKEN_INTENSITY_REDUCTION, VX_TOKEN_COMPOSITING_WITH_REDUCTION,
        VX_TOKEN_STANDARD_BLEND, VX_TOKEN_COMPOSITING,         VX_TOKEN_COMPOSITING_WITH_INCREASE};
    // Indexes 0 to 5 map through the table; 6 and above fall back to NONE, the same as 0.
    return m < std::size(kModes) ? kModes[m] : VX_TOKEN_NONE;
}

vx_token ZWriteMode(vx_uint8 m)
{
    static const vx_token kModes[] = {VX_TOKEN_Z_WRITE_CONDITIONAL, VX_TOKEN_Z_WRITE_ALWAYS,
                                      VX_TOKEN_Z_WRITE_CONDITIONAL_NO_Z, VX_TOKEN_Z_WRITE_NEVER};
    // Values 4 and above fall back to conditional writing, the same as 0.
    return m < std::size(kModes) ? kModes[m] : VX_TOKEN_Z_WRITE_CONDITIONAL;
}

vx_token DepthTest(vx_uint8 m)
{
    static const vx_token kTests[] = {VX_TOKEN_LESS,          VX_TOKEN_GREATER,
                                      VX_TOKEN_LESS_OR_EQUAL, VX_TOKEN_GREATER_OR_EQUAL,
                                      VX_TOKEN_EQUAL,         VX_TOKEN_NOT_EQUAL};
    // Values 6 and above fall back to LESS, the same as 0.
    return m < std::size(kTests) ? kTests[m] : VX_TOKEN_LESS;
}

// Sends all primitive-part settings in one partSetMany call, then the cull type in a separate
// partSet call.
void PrimitivePart(vx_object* r, const vx_material* m)
{
    const vx_renderer_dispatch* d = VxRendererDispatch(r);
    const vx_uint32 f = m->flags;
    const bool fog = (f & VX_MATF_FOG_LOCAL) != 0;
    TokenList l;
    l.U32(VX_TOKEN_COLOUR_RGB, m->colour);
    // Opacity is scaled from 0–255 to about 0–1: 255 gives about 1.0 and 128 gives about 0.502.
    l.Float(VX_TOKEN_OPACITY_F, m->opacity * 0.003921569f);
    // Modulation is on for lit and for prelit materials alike.
    l.Bool(VX_TOKEN_MODULATE_B, (f & (VX_MATF_LIGHT | VX_MATF_PRELIT)) != 0);
    // Blending follows opacity alone: any value below 255 turns it on, whatever blend_mode says.
    l.Bool(VX_TOKEN_BLEND_B, m->opacity < 255);
    l.Bool(VX_TOKEN_SMOOTH_B, (f & VX_MATF_SMOOTH) != 0);
    l.Bool(VX_TOKEN_ZTRANSPARENCY_B, (f & VX_MATF_ZTRANSPARENCY) != 0);
    // The subdivide flag takes precedence over perspective; when it is set, PERSPECTIVE_B is not
    // sent at all.
    if (f & VX_MATF_SUBDIVIDE) {
        l.Token(VX_TOKEN_PERSPECTIVE_T, VX_TOKEN_SUBDIVIDE);
        vx_value v{};
        v.i32 = m->subdivide_tolerance;
        l.Add(VX_TOKEN_SUBDIVIDE_TOLERANCE_I32, v);
    } else {
        l.Bool(VX_TOKEN_PERSPECTIVE_B, (f & VX_MATF_PERSPECTIVE) != 0);
    }
    l.Bool(VX_TOKEN_DECAL_B, (f & VX_MATF_DECAL) != 0);
    l.Bool(VX_TOKEN_DITHER_MAP_B, (f & VX_MATF_DITHER) != 0);
    // A single dither flag drives both map and colour dithering.
    l.Bool(VX_TOKEN_DITHER_COLOUR_B, (f & VX_MATF_DITHER) != 0);
    vx_value v{};
    v.i32 = m->index_base;
    l.Add(VX_TOKEN_INDEX_BASE_I32, v);
    v.i32 = m->index_range;
    l.Add(VX_TOKEN_INDEX_RANGE_I32, v);
    // Antialiasing is taken from the mode word, while the three map filters below come from the
    // flags.
    l.Token(VX_TOKEN_ANTIALIASING_T, (m->mode & VX_MATM_ANTIALIASING) ? VX_TOKEN_DEFAULT : VX_TOKEN_NONE);
    l.Token(VX_TOKEN_MAP_ANTIALIASING_T, (f & VX_MATF_MAP_ANTIALIASING) ? VX_TOKEN_LINEAR : VX_TOKEN_NONE);
    l.Token(VX_TOKEN_MAP_INTERPOLATION_T, (f & VX_MATF_MAP_INTERPOLATION) ? VX_TOKEN_LINEAR : VX_TOKEN_NONE);
    l.Token(VX_TOKEN_MIP_INTERPOLATION_T, (f & VX_MATF_MIP_INTERPOLATION) ? VX_TOKEN_LINEAR : VX_TOKEN_NONE);
    l.Token(VX_TOKEN_MAP_WIDTH_LIMIT_T, Limit(m->mode, VX_MATM_MIRROR_U, VX_MATM_CLAMP_U));
    l.Token(VX_TOKEN_MAP_HEIGHT_LIMIT_T, Limit(m->mode, VX_MATM_MIRROR_V, VX_MATM_CLAMP_V));
    l.Bool(VX_TOKEN_FOG_B, fog);
    l.Token(VX_TOKEN_FOG_T, fog ? VX_TOKEN_LINEAR : VX_TOKEN_NONE);
    // The fog range, colour and scale are sent only for local fog; otherwise only the two fog-off
    // entries above are sent.
    if (fog) {
        l.Float(VX_TOKEN_FOG_MIN_F, m->fog_min);
        l.Float(VX_TOKEN_FOG_MAX_F, m->fog_max);
        l.U32(VX_TOKEN_FOG_RGB, m->fog_colour);
        l.U32(VX_TOKEN_FOG_SCALE_U8, m->opacity);
        l.Bool(VX_TOKEN_USE_CONSTANT_FOG_B, (m->mode & VX_MATM_CONSTANT_FOG) != 0);
    }
    l.Token(VX_TOKEN_Z_WRITE_T, ZWriteMode(m->zwrite_mode));
    l.Token(VX_TOKEN_DEPTH_TEST_T, DepthTest(m->depth_test));
    l.Token(VX_TOKEN_BLEND_MODE_T, BlendMode(m->blend_mode));
    l.Bool(VX_TOKEN_USE_CONSTANT_ALPHA_B, (m->mode & VX_MATM_CONSTANT_ALPHA) != 0);
    l.Ptr(VX_TOKEN_BLENDER_PROGRAM_P, m->blender_program);
    vx_int32 count = 0;
    // The count the renderer returns is not read.
    d->partSetMany(r, VX_TOKEN_PRIMITIVE, 0, l.tv, &count);
    vx_value cull{};
    // Two-sided wins over always-visible, and neither gives one-sided; for example, flags 0x1800
    // give TWO_SIDED.
    cull.t = (f & VX_MATF_TWO_SIDED)        ? VX_TOKEN_TWO_SIDED
             : (f & VX_MATF_ALWAYS_VISIBLE) ? VX_TOKEN_NONE
                                            : VX_TOKEN_ONE_SIDED;
    d->partSet(r, VX_TOKEN_CULL, 0, VX_TOKEN_TYPE_T, cull);
}

// Sends the lighting coefficients, colour source and mapping source of the surface part in one
// list.
void SurfacePart(vx_object* r, const vx_material* m)
{
    const vx_uint32 f = m->flags;
    const bool prelit = (f & VX_MATF_PRELIT) != 0;
    TokenList l;
    l.U32(VX_TOKEN_COLOUR_RGB, m->colour);
    l.Float(VX_TOKEN_OPACITY_F, m->opacity * 0.003921569f);
    l.Float(VX_TOKEN_AMBIENT_F, m->ka);
    l.Float(VX_TOKEN_DIFFUSE_F, m->kd);
    l.Float(VX_TOKEN_SPECULAR_F, m->ks);
    l.Float(VX_TOKEN_SPECULAR_POWER_F, m->power);
    // Prelit suppresses lighting even when LIGHT is set, and it switches the colour source to the
    // geometry.
    l.Bool(VX_TOKEN_LIGHTING_B, (f & VX_MATF_LIGHT) && !prelit);
    l.Bool(VX_TOKEN_FORCE_FRONT_B, (f & VX_MATF_FORCE_FRONT) != 0);
    l.Bool(VX_TOKEN_FORCE_BACK_B, (f & VX_MATF_FORCE_BACK) != 0);
    l.Token(VX_TOKEN_COLOUR_SOURCE_T, prelit ? VX_TOKEN_GEOMETRY : VX_TOKEN_SURFACE);
    vx_token mapping = VX_TOKEN_GEOMETRY_MAP;
    // Precedence is quad, then infinite environment, then local environment, then geometry map;
    // flags 0x18 give ENVIRONMENT_INFINITE.
    if (f & VX_MATF_QUAD_MAPPING) {
        mapping = VX_TOKEN_QUAD;
    } else if (f & VX_MATF_ENVIRONMENT_I) {
        mapping = VX_TOKEN_ENVIRONMENT_INFINITE;
    } else if (f & VX_MATF_ENVIRONMENT_L) {
        mapping = VX_TOKEN_ENVIRONMENT_LOCAL;
    }
    l.Token(VX_TOKEN_MAPPING_SOURCE_T, mapping);
    vx_int32 count = 0;
    VxRendererDispatch(r)->partSetMany(r, VX_TOKEN_SURFACE, 0, l.tv, &count);
}

}  // namespace

void VxMaterialUpdate(vx_material* material, vx_uint16 flags)
{
    vx_object* r = VxObjDbState()->renderer;
    // Returns before any push, so no renderer state is touched without both a renderer and a
    // material.
    if (!r || !material) return;
    const vx_renderer_dispatch* d = VxRendererDispatch(r);
    auto* stored = static_cast<vx_object*>(material->stored);
    // Push saves the caller's material parts for the pop at the end. Default resets them, and
    // loading the stored state on top keeps earlier updates, so only the parts chosen by flags
    // change.
    d->statePush(r, VX_MATERIAL_STATE_MASK);
    d->stateDefault(r, VX_MATERIAL_STATE_MASK);
    if (stored) d->stateLoad(r, stored, VX_MATERIAL_STATE_MASK);
    if (flags & VX_MATERIAL_UPDATE_MAP_TRANSFORM) {
        vx_value v{};
        // The renderer is given a pointer to the material's own matrix.
        v.p = &material->map_transform;
        d->partSet(r, VX_TOKEN_SURFACE, 0, VX_TOKEN_MAP_MATRIX_M23_F, v);
    }
    if (flags & VX_MATERIAL_UPDATE_PRIMITIVE) PrimitivePart(r, material);
    if (flags & VX_MATERIAL_UPDATE_SURFACE) SurfacePart(r, material);
    vx_int32 count = 0;
    if (flags & VX_MATERIAL_UPDATE_MAPS) {
        TokenList l;
        l.Ptr(VX_TOKEN_COLOUR_MAP_O, BufferOf(material->colour_map));
        l.Ptr(VX_TOKEN_INDEX_SHADE_O, BufferOf(material->index_shade));
        l.Ptr(VX_TOKEN_INDEX_BLEND_O, BufferOf(material->index_blend));
        l.Ptr(VX_TOKEN_INDEX_FOG_O, BufferOf(material->index_fog));
        d->partSetMany(r, VX_TOKEN_PRIMITIVE, 0, l.tv, &count);
    }
    if (flags & VX_MATERIAL_UPDATE_SCREENDOOR) {
        vx_value v{};
        v.p = BufferOf(material->screendoor);
        d->partSet(r, VX_TOKEN_PRIMITIVE, 0, VX_TOKEN_SCREEN_DOOR_O, v);
    }
    // The application's extra token lists are sent after the built parts, and only when their
    // pointer is set.
    if ((flags & VX_MATERIAL_UPDATE_EXTRA_SURF) && material->extra_surf)
        d->partSetMany(r, VX_TOKEN_SURFACE, 0, material->extra_surf, &count);
    if ((flags & VX_MATERIAL_UPDATE_EXTRA_PRIM) && material->extra_prim)
        d->partSetMany(r, VX_TOKEN_PRIMITIVE, 0, material->extra_prim, &count);
    // An existing stored state is overwritten. Otherwise one is created from the current renderer
    // state; if creation fails, stored stays null and the next update tries again from defaults.
    if (stored) {
        d->stateSave(r, stored, VX_MATERIAL_STATE_MASK);
    } else {
        vx_object* made = nullptr;
        if (d->stateStoredNew(r, &made, VX_MATERIAL_STATE_MASK, nullptr) == VX_OK) material->stored = made;
    }
    // Nothing returns between the push and this pop, so the renderer state is restored on every
    // path.
    d->statePop(r, VX_MATERIAL_STATE_MASK);
}

void VxMaterialClear(vx_material* material)
{
    // Does nothing when there is no stored state. Resetting stored to null makes the next update
    // create a fresh state instead of loading a freed one.
    if (!material || !material->stored) return;
    VxObjectFree(static_cast<vx_object*>(material->stored));
    material->stored = nullptr;
}
