// The software renderer driver, "softrend". Its device holds one renderer
// facility, "Default-Renderer", whose renderers draw into memory
// pixelmaps: 8-bit indexed, RGB 555 and RGB 565 colour buffers with a
// 16-bit depth buffer.
//
// This file holds the renderer's state calls (parts set and queried,
// pushed, popped, saved and loaded), its stored states and buffers, the
// bounds test, and the device and facility. The state itself is in
// SrState; drawing is in SrModel (models and buckets), SrLight (lighting),
// SrClip (clipping), SrDrawContext (the rasteriser's context) and SrRaster.
//
// Depth is the key the engine computes for a point (clear to 0xFFFF, LESS
// by default), so that what the game reads back from the depth buffer
// compares with its own screen depths.
//
// Stored buffers keep only their pixelmap: texels, palette and size are
// read when drawing, so a texture whose pixels are swapped is never stale.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "drivers/softrend/SrBands.h"
#include "drivers/softrend/SrClip.h"
#include "drivers/softrend/SrLight.h"
#include "drivers/softrend/SrModel.h"
#include "drivers/softrend/SrState.h"
#include "engine/core/VxRegistry.h"
#include "engine/core/VxResource.h"
#include "engine/device/VxDevice.h"
#include "engine/device/VxObject.h"
#include "engine/math/VxMatrix.h"
#include "engine/objdb/VxRenderer.h"
#include "engine/pixelmap/VxPixelmap.h"
#include "engine/token/VxSysConfig.h"
#include "engine/token/VxToken.h"

using namespace softrend;

// The model, bucket and lighting geometries are fields of the Renderer (see RendererNew), so their
// storage is released only when RendererFree destroys and frees the whole renderer.
void softrend::GeometryFree(vx_object*) {}  // a part of its renderer

namespace {

// ---- state parts ----

void CopyParts(State* to, const State& from, vx_uint32 mask)
{
    // Each mask bit selects one group of fields. Groups whose bit is clear keep the destination's
    // values, so a partial pop or load merges into the current state rather than replacing it.
    if (mask & kMaskPrimitive) to->parts.prim = from.parts.prim;
    if (mask & kMaskSurface) to->parts.surf = from.parts.surf;
    if (mask & kMaskCull) to->parts.cull = from.parts.cull;
    if (mask & kMaskMatrix) to->matrix = from.matrix;
    // The whole array of kLights lights is copied, whether or not each slot was ever set.
    if (mask & kMaskLight) std::copy(std::begin(from.lights), std::end(from.lights), to->lights);
    if (mask & kMaskClip) std::copy(std::begin(from.clips), std::end(from.clips), to->clips);
    // The colour and depth buffers travel together under one bit; neither can be restored without
    // the other.
    if (mask & kMaskOutput) {
        to->colour_buffer = from.colour_buffer;
        to->depth_buffer = from.depth_buffer;
    }
    // The divert mode, order table, heap, insert callback and its three arguments move as one
    // group, so a restored heap always comes back with the callback that was set alongside it.
    if (mask & kMaskHidden) {
        to->divert = from.divert;
        to->order_table = from.order_table;
        to->heap = from.heap;
        to->insert = from.insert;
        std::copy(std::begin(from.insert_args), std::end(from.insert_args), to->insert_args);
    }
    // Only the enable flag lives in State; the accumulated bounds rectangle is in the Renderer, so
    // a push, pop, save or load never touches it.
    if (mask & kMaskEnable) to->bounds_enabled = from.bounds_enabled;
}

// ---- stored objects ----

void StoredStateFree(vx_object* self)
{
    // StoredStateNew builds the object with placement new over resource memory, so the destructor
    // must run explicitly before the raw memory goes back to VxResFree.
    auto* s = reinterpret_cast<StoredState*>(self);
    s->~StoredState();
    VxResFree(s);
}

// The table is built once, at static initialisation. Every entry but free is value-initialised to
// null.
const vx_object_dispatch kStateTable = [] {
    vx_object_dispatch t{};
    t.free = StoredStateFree;
    return t;
}();

// BufferStoredNew fills a Buffer in raw resource memory without running a constructor, so freeing
// it only returns the memory.
void BufferFree(vx_object* self) { VxResFree(self); }

vx_error BufferUpdate(vx_object* self, vx_pixelmap* pixelmap, vx_token_value*)
{
    // The pixels are read when drawing; only the pixelmap is kept.
    reinterpret_cast<Buffer*>(self)->pixelmap = pixelmap;
    return VX_OK;
}

const vx_stored_buffer_dispatch kBufferTable = [] {
    vx_stored_buffer_dispatch t{};
    t.free = BufferFree;
    t.update = BufferUpdate;
    return t;
}();

// ---- the renderer ----

void ResetRect(Renderer* r)
{
    // The minimum corner (rect[0], rect[1]) starts far above the maximum (rect[2], rect[3]), so
    // the first pixel written sets both. Until then the rectangle stays empty, which PartQueryMany
    // detects as rect[0] > rect[2].
    r->rect[0] = r->rect[1] = 1 << 30;
    r->rect[2] = r->rect[3] = -(1 << 30);
}

// The union member read follows the token's suffix. An _RGB value is read as u32, a _B value is
// true when its u32 is nonzero, and an _F value is read as float.
vx_uint32 U32(vx_value v) { return v.u32; }
bool Bool(vx_value v) { return v.u32 != 0; }
float F(vx_value v) { return v.f; }

// Tokens this part does not know change nothing and raise no error; SetOne still reports VX_OK.
void SetPrimitive(Primitive* p, vx_token t, vx_value v)
{
    switch (t) {
    case VX_TOKEN_COLOUR_RGB: p->colour = U32(v); break;
    case VX_TOKEN_OPACITY_F: p->opacity = F(v); break;
    case VX_TOKEN_MODULATE_B: p->modulate = Bool(v); break;
    case VX_TOKEN_BLEND_B: p->blend = Bool(v); break;
    case VX_TOKEN_SMOOTH_B: p->smooth = Bool(v); break;
    case VX_TOKEN_ZTRANSPARENCY_B: p->ztransparency = Bool(v); break;
    case VX_TOKEN_PERSPECTIVE_B: p->perspective = Bool(v); break;
    // Subdivision is drawn as perspective correction.
    case VX_TOKEN_PERSPECTIVE_T: p->perspective = v.t == VX_TOKEN_SUBDIVIDE; break;
    case VX_TOKEN_DECAL_B: p->decal = Bool(v); break;
    // The four table and map pointers are cast from the value as given, so a null value is stored
    // as null.
    case VX_TOKEN_COLOUR_MAP_O: p->map = static_cast<Buffer*>(v.p); break;
    case VX_TOKEN_INDEX_SHADE_O: p->shade = static_cast<Buffer*>(v.p); break;
    case VX_TOKEN_INDEX_BLEND_O: p->blend_table = static_cast<Buffer*>(v.p); break;
    case VX_TOKEN_INDEX_FOG_O: p->fog_table = static_cast<Buffer*>(v.p); break;
    case VX_TOKEN_FOG_B: p->fog = Bool(v); break;
    case VX_TOKEN_FOG_MIN_F: p->fog_min = F(v); break;
    case VX_TOKEN_FOG_MAX_F: p->fog_max = F(v); break;
    case VX_TOKEN_FOG_RGB: p->fog_colour = U32(v); break;
    // Depth writing, the depth test, the blend mode and the size limits are kept as tokens and
    // interpreted only when drawing.
    case VX_TOKEN_Z_WRITE_T: p->z_write = v.t; break;
    case VX_TOKEN_DEPTH_TEST_T: p->depth_test = v.t; break;
    case VX_TOKEN_BLEND_MODE_T: p->blend_mode = v.t; break;
    case VX_TOKEN_MAP_WIDTH_LIMIT_T: p->width_limit = v.t; break;
    case VX_TOKEN_MAP_HEIGHT_LIMIT_T: p->height_limit = v.t; break;
    case VX_TOKEN_INDEX_BASE_I32: p->index_base = v.i32; break;
    // Only VX_TOKEN_LINEAR selects linear mapping; any other interpolation token stores false.
    case VX_TOKEN_MAP_INTERPOLATION_T: p->linear_map = v.t == VX_TOKEN_LINEAR; break;
    case VX_TOKEN_INDEX_RANGE_I32: p->index_range = v.i32; break;
    default: break;  // dithering, antialiasing, mip interpolation: not drawn differently
    }
}

void SetSurface(Surface* s, vx_token t, vx_value v)
{
    switch (t) {
    case VX_TOKEN_COLOUR_RGB: s->colour = U32(v); break;
    case VX_TOKEN_OPACITY_F: s->opacity = F(v); break;
    case VX_TOKEN_AMBIENT_F: s->ka = F(v); break;
    case VX_TOKEN_DIFFUSE_F: s->kd = F(v); break;
    case VX_TOKEN_SPECULAR_F: s->ks = F(v); break;
    case VX_TOKEN_SPECULAR_POWER_F: s->power = F(v); break;
    case VX_TOKEN_LIGHTING_B: s->lighting = Bool(v); break;
    case VX_TOKEN_FORCE_FRONT_B: s->force_front = Bool(v); break;
    case VX_TOKEN_FORCE_BACK_B: s->force_back = Bool(v); break;
    case VX_TOKEN_COLOUR_SOURCE_T: s->colour_source = v.t; break;
    case VX_TOKEN_MAPPING_SOURCE_T: s->mapping_source = v.t; break;
    // A null pointer leaves the previous map matrix in place rather than clearing it.
    case VX_TOKEN_MAP_MATRIX_M23_F:
        if (v.p) std::memcpy(&s->map_matrix, v.p, sizeof s->map_matrix);
        break;
    default: break;
    }
}

void SetLight(Light* l, vx_token t, vx_value v)
{
    switch (t) {
    case VX_TOKEN_TYPE_T: l->type = v.t; break;
    case VX_TOKEN_COLOUR_RGB: l->colour = U32(v); break;
    case VX_TOKEN_ATTENUATION_C_F: l->ac = F(v); break;
    case VX_TOKEN_ATTENUATION_L_F: l->al = F(v); break;
    case VX_TOKEN_ATTENUATION_Q_F: l->aq = F(v); break;
    // As with the map matrix, a null vector pointer keeps the light's current position or
    // direction.
    case VX_TOKEN_POSITION_V3_F:
        if (v.p) std::memcpy(&l->position, v.p, sizeof l->position);
        break;
    case VX_TOKEN_DIRECTION_V3_F:
        if (v.p) std::memcpy(&l->direction, v.p, sizeof l->direction);
        break;
    case VX_TOKEN_SPOT_OUTER_F: l->outer = F(v); break;
    case VX_TOKEN_SPOT_INNER_F: l->inner = F(v); break;
    default: break;
    }
}

// Only the light and clip parts read the index, and only they can fail. For example, index -1 or
// kLights returns VX_ERROR_FAILED, while every other part ignores the index entirely.
vx_error SetOne(Renderer* r, vx_token part, vx_int32 index, vx_token t, vx_value v)
{
    State& s = r->state;
    switch (part) {
    case VX_TOKEN_PRIMITIVE: SetPrimitive(&s.parts.prim, t, v); break;
    case VX_TOKEN_SURFACE: SetSurface(&s.parts.surf, t, v); break;
    case VX_TOKEN_CULL:
        if (t == VX_TOKEN_TYPE_T) s.parts.cull = v.t;
        break;
    case VX_TOKEN_MATRIX:
        if (t == VX_TOKEN_MODEL_TO_VIEW_M34_F && v.p) std::memcpy(&s.matrix.model_to_view, v.p, sizeof(vx_matrix34));
        if (t == VX_TOKEN_VIEW_TO_SCREEN_M4_F && v.p) std::memcpy(&s.matrix.view_to_screen, v.p, sizeof(vx_matrix4));
        // Supplying an environment matrix switches environment mapping on. Only the DONT_CARE hint
        // switches it off again; any other hint value leaves the flag as it is.
        if (t == VX_TOKEN_VIEW_TO_ENVIRONMENT_M34_F && v.p) {
            std::memcpy(&s.matrix.view_to_environment, v.p, sizeof(vx_matrix34));
            s.matrix.environment = true;
        }
        if (t == VX_TOKEN_VIEW_TO_ENVIRONMENT_HINT_T && v.t == VX_TOKEN_DONT_CARE) s.matrix.environment = false;
        if (t == VX_TOKEN_HITHER_Z_F) s.matrix.hither = F(v);
        if (t == VX_TOKEN_YON_Z_F) s.matrix.yon = F(v);
        break;
    case VX_TOKEN_LIGHT:
        if (index < 0 || index >= kLights) return VX_ERROR_FAILED;
        SetLight(&s.lights[index], t, v);
        break;
    case VX_TOKEN_CLIP:
        if (index < 0 || index >= kClips) return VX_ERROR_FAILED;
        if (t == VX_TOKEN_TYPE_T) s.clips[index].type = v.t;
        if (t == VX_TOKEN_PLANE_V4_F && v.p) std::memcpy(&s.clips[index].plane, v.p, sizeof(vx_vector4));
        break;
    case VX_TOKEN_OUTPUT:
        // The output buffers are plain pixelmaps, not stored Buffer objects. RendererNew starts
        // the colour buffer at the destination pixelmap.
        if (t == VX_TOKEN_COLOUR_BUFFER_O) s.colour_buffer = static_cast<vx_pixelmap*>(v.p);
        if (t == VX_TOKEN_DEPTH_BUFFER_O) s.depth_buffer = static_cast<vx_pixelmap*>(v.p);
        break;
    case VX_TOKEN_HIDDEN_SURFACE:
        if (t == VX_TOKEN_DIVERT_T) s.divert = v.t;
        if (t == VX_TOKEN_V1ORDER_TABLE_P) s.order_table = static_cast<vx_order_table*>(v.p);
        if (t == VX_TOKEN_V1PRIMITIVE_HEAP_P) {
            // Set when a scene starts: what was diverted before is drawn,
            // and the engine names the insert callback again for each
            // model while it has one.
            s.heap = static_cast<vx_primitive_heap*>(v.p);
            // Restarts the renderer's pool count at zero for the new heap.
            r->pool_used = 0;
            // Because this branch clears the callback and its arguments, a token list must name
            // the heap before the insert function and its arguments. For example, the list
            // {INSERT_FUNCTION, HEAP} ends with insert left null.
            s.insert = nullptr;
            std::fill(std::begin(s.insert_args), std::end(s.insert_args), nullptr);
        }
        if (t == VX_TOKEN_V1INSERT_FUNCTION_P) s.insert = reinterpret_cast<vx_primitive_insert_cbfn>(v.p);
        if (t == VX_TOKEN_V1INSERT_ARG1_P) s.insert_args[0] = v.p;
        if (t == VX_TOKEN_V1INSERT_ARG2_P) s.insert_args[1] = v.p;
        if (t == VX_TOKEN_V1INSERT_ARG3_P) s.insert_args[2] = v.p;
        break;
    case VX_TOKEN_ENABLE:
        if (t == VX_TOKEN_BOUNDS_B) s.bounds_enabled = Bool(v);
        break;
    default: break;
    }
    return VX_OK;
}

vx_error PartSet(vx_object* self, vx_token part, vx_int32 index, vx_token token, vx_value value)
{
    return SetOne(AsRenderer(self), part, index, token, value);
}

vx_error PartSetMany(vx_object* self, vx_token part, vx_int32 index, vx_token_value* tvl, vx_int32* pcount)
{
    // The list ends at the first entry whose token is 0, and a null list counts 0. Each entry is
    // applied in order, and an index that fails for one entry does not stop the rest; the call
    // still reports VX_OK.
    vx_int32 n = 0;
    for (const vx_token_value* p = tvl; p && p->t; ++p, ++n)
        SetOne(AsRenderer(self), part, index, p->t, p->v);
    if (pcount) *pcount = n;
    return VX_OK;
}

// Only the model-to-view and view-to-screen matrices can be queried, and the index is ignored. Any
// other token returns TOKEN_NOT_HANDLED before the buffer is even looked at.
vx_error PartQuery(vx_object* self, vx_token part, vx_int32, vx_value* pvalue, void* buffer, std::size_t size,
                   vx_token token)
{
    Renderer* r = AsRenderer(self);
    const void* from = nullptr;
    std::size_t n = 0;
    if (part == VX_TOKEN_MATRIX && token == VX_TOKEN_MODEL_TO_VIEW_M34_F) {
        from = &r->state.matrix.model_to_view;
        n = sizeof(vx_matrix34);
    } else if (part == VX_TOKEN_MATRIX && token == VX_TOKEN_VIEW_TO_SCREEN_M4_F) {
        from = &r->state.matrix.view_to_screen;
        n = sizeof(vx_matrix4);
    }
    if (!from) return VX_ERROR_TOKEN_NOT_HANDLED;
    if (!buffer || size < n) return VX_ERROR_BUFFER_TOO_SMALL;
    std::memcpy(buffer, from, n);
    // On success the value points into the caller's buffer, which now holds the copied matrix.
    if (pvalue) pvalue->p = buffer;
    return VX_OK;
}

// Odd widths round down, for example 641 gives 320. A width of 0 or 1 gives 0, which PartQueryMany
// raises to 1 before dividing; with no colour buffer the result is 1.
int HalfWidth(const Renderer* r) { return r->state.colour_buffer ? r->state.colour_buffer->width / 2 : 1; }

// The bounds of the pixels written, in units of half the colour buffer's
// width about its centre on both axes, as the engine turns them back into
// pixels; nothing written gives a minimum above the maximum.
vx_error PartQueryMany(vx_object* self, vx_token part, vx_int32, vx_token_value* tvl, void* buffer, std::size_t size,
                       vx_int32* pcount)
{
    Renderer* r = AsRenderer(self);
    if (part != VX_TOKEN_BOUNDS) return VX_ERROR_TOKEN_NOT_HANDLED;
    // The buffer holds the minimum x, y and then the maximum x, y.
    if (!buffer || size < 4 * sizeof(vx_scalar)) return VX_ERROR_BUFFER_TOO_SMALL;
    // The empty result, with minimum (2,2) above maximum (-2,-2), lies wholly outside the [-1,1]
    // range that written pixels map into.
    float out[4] = {2, 2, -2, -2};
    if (r->rect[0] <= r->rect[2]) {
        // Each coordinate is measured from the pixel's centre. With width 640, hw is 320: pixel 0
        // maps to (0.5-320)/320 ≈ -0.998 and pixel 639 maps to ≈ 0.998. Rows are scaled by the
        // same half width.
        const float hw = static_cast<float>(std::max(HalfWidth(r), 1));
        for (int k = 0; k < 4; ++k)
            out[k] = (static_cast<float>(r->rect[k]) + 0.5f - hw) / hw;
    }
    std::memcpy(buffer, out, sizeof out);
    vx_int32 n = 0;
    // Each MIN entry is pointed at the first pair in the caller's buffer and each MAX entry at the
    // second pair. Other tokens are counted but left unchanged.
    for (vx_token_value* p = tvl; p && p->t; ++p, ++n) {
        if (p->t == VX_TOKEN_MIN_V2_F) p->v.p = buffer;
        if (p->t == VX_TOKEN_MAX_V2_F) p->v.p = static_cast<vx_scalar*>(buffer) + 2;
    }
    if (pcount) *pcount = n;
    return VX_OK;
}

// Combines m with the current model-to-view matrix in place through VxMatrix34Pre; the
// view-to-screen matrix is not involved.
vx_error ModelMul(vx_object* self, const vx_matrix34* m)
{
    VxMatrix34Pre(&AsRenderer(self)->state.matrix.model_to_view, m);
    return VX_OK;
}

vx_error ModelInvert(vx_object* self)
{
    Renderer* r = AsRenderer(self);
    // Taking a copy first means the source and destination handed to VxMatrix34Inverse are
    // distinct objects.
    const vx_matrix34 m = r->state.matrix.model_to_view;
    VxMatrix34Inverse(&r->state.matrix.model_to_view, &m);
    return VX_OK;
}

// The mask is not read: the whole state is pushed, and StatePop's mask decides what comes back.
// RendererNew reserves 32 entries, so the first 32 pushes do not reallocate.
vx_error StatePush(vx_object* self, vx_uint32)
{
    Renderer* r = AsRenderer(self);
    r->stack.push_back(r->state);
    return VX_OK;
}

vx_error StatePop(vx_object* self, vx_uint32 mask)
{
    Renderer* r = AsRenderer(self);
    if (r->stack.empty()) return VX_ERROR_FAILED;
    // Parts outside the mask keep their current values, and the popped entry is discarded either
    // way.
    CopyParts(&r->state, r->stack.back(), mask);
    r->stack.pop_back();
    return VX_OK;
}

vx_error StateSave(vx_object* self, vx_object* state, vx_uint32 mask)
{
    if (!state) return VX_ERROR_FAILED;
    auto* s = reinterpret_cast<StoredState*>(state);
    CopyParts(&s->state, AsRenderer(self)->state, mask);
    // Masks accumulate across saves. For example, a state created with kMaskMatrix and later saved
    // with kMaskLight holds both groups, and StateLoad copies only groups that were stored at some
    // point.
    s->mask |= mask;
    return VX_OK;
}

vx_error StateLoad(vx_object* self, vx_object* state, vx_uint32 mask)
{
    if (!state) return VX_ERROR_FAILED;
    const auto* s = reinterpret_cast<StoredState*>(state);
    CopyParts(&AsRenderer(self)->state, s->state, mask & s->mask);
    return VX_OK;
}

vx_error StateDefault(vx_object* self, vx_uint32 mask)
{
    Renderer* r = AsRenderer(self);
    // The bounds bit clears the written-pixel rectangle rather than any State field.
    if (mask & kMaskBounds) ResetRect(r);
    const State fresh{};
    // Only the primitive, surface, cull, light and clip groups return to State{} defaults. The
    // matrices, outputs, hidden-surface group and enable flag stay as they are even when their
    // bits are set.
    vx_uint32 parts = mask & (kMaskPrimitive | kMaskSurface | kMaskCull | kMaskLight | kMaskClip);
    CopyParts(&r->state, fresh, parts);
    return VX_OK;
}

vx_error StateStoredNew(vx_object* self, vx_object** pstate, vx_uint32 mask, vx_token_value*)
{
    // Memory comes from the resource allocator and is constructed with placement new, matching the
    // explicit destructor call in StoredStateFree.
    auto* s = static_cast<StoredState*>(VxResAllocate(nullptr, sizeof(StoredState), VX_RES_CLASS_OBJECT_DATA));
    if (!s) return VX_ERROR_OUT_OF_MEMORY;
    new (s) StoredState{};
    s->head.dispatch = &kStateTable;
    CopyParts(&s->state, AsRenderer(self)->state, mask);
    s->mask = mask;
    *pstate = &s->head;
    return VX_OK;
}

vx_error BufferStoredNew(vx_object*, vx_object** pbuffer, vx_token use, vx_pixelmap* pixelmap, vx_token_value*)
{
    // The renderer argument and token list are not read; use is stored exactly as given.
    auto* b = static_cast<Buffer*>(VxResAllocate(nullptr, sizeof(Buffer), VX_RES_CLASS_OBJECT_DATA));
    if (!b) return VX_ERROR_OUT_OF_MEMORY;
    b->head.dispatch = &kBufferTable;
    b->pixelmap = pixelmap;
    b->use = use;
    *pbuffer = &b->head;
    return VX_OK;
}

// REJECT when every corner lies beyond one plane of the view volume or one
// enabled clip plane, ACCEPT when every corner lies inside all of them.
vx_error BoundsTest(vx_object* self, vx_token* presult, const vx_bounds* b)
{
    Renderer* r = AsRenderer(self);
    if (!presult || !b) return VX_ERROR_FAILED;
    // all_out starts with every bit set and keeps a bit only if every corner sets it, meaning all
    // corners lie beyond that same plane. any_out gathers any plane crossed by any corner.
    vx_uint32 all_out = ~0u, any_out = 0;
    // Bit k of i chooses max or min on axis k. For example, i = 5 (binary 101) gives max x, min y
    // and max z.
    for (int i = 0; i < 8; ++i) {
        vx_vector3 p, view;
        for (int k = 0; k < 3; ++k)
            p.v[k] = (i >> k & 1) ? b->max.v[k] : b->min.v[k];
        // Corners go through the current model-to-view matrix, then into clip space, and are then
        // tested against the view volume and the enabled clip planes.
        VxMatrix34ApplyP(&view, &p, &r->state.matrix.model_to_view);
        float clip[4];
        ToClip(r->state.matrix, view, clip);
        const vx_uint32 out = Outcode(r->state, clip);
        // A corner that is not finite tells nothing of the box: the model
        // is drawn clipped, and its vertices that are not finite cull
        // their faces.
        all_out &= out == kNonFinite ? 0 : out;
        any_out |= out;
    }
    *presult = all_out ? VX_TOKEN_REJECT : any_out ? VX_TOKEN_PARTIAL : VX_TOKEN_ACCEPT;
    return VX_OK;
}

// Every model is drawn when it is handed over; the frame end has nothing
// left to flush.
vx_error FrameEnd(vx_object*, vx_uint32) { return VX_OK; }

// The renderer was made with placement new, so its destructor, which releases the push stack's
// storage, must run before the memory is freed.
void RendererFree(vx_object* self)
{
    Renderer* r = AsRenderer(self);
    r->~Renderer();
    VxResFree(r);
}

vx_error RendererQuery(vx_object* self, vx_value* pvalue, vx_token token)
{
    // The facility is the object RendererNew was called on, stored when the renderer was made.
    if (token == VX_TOKEN_RENDERER_FACILITY_O) {
        pvalue->p = AsRenderer(self)->facility;
        return VX_OK;
    }
    return VX_ERROR_TOKEN_NOT_HANDLED;
}

vx_error RendererFind(vx_object* self, vx_object** pobject, vx_token type, const char*, vx_token_value*)
{
    Renderer* r = AsRenderer(self);
    // Only the geometry type is matched; the name and token list are ignored. Each of the three
    // geometries gets its own type in RendererNew, so at most one can match.
    for (Geometry* g : {&r->model, &r->buckets, &r->lighting}) {
        if (g->type != type) continue;
        *pobject = &g->head;
        return VX_OK;
    }
    return VX_ERROR_FAILED;
}

const vx_renderer_dispatch kRendererTable = [] {
    vx_renderer_dispatch t{};
    t.free = RendererFree;
    t.query = RendererQuery;
    t.find = RendererFind;
    t.stateStoredNew = StateStoredNew;
    t.bufferStoredNew = BufferStoredNew;
    t.partSet = PartSet;
    t.partSetMany = PartSetMany;
    t.partQuery = PartQuery;
    t.partQueryMany = PartQueryMany;
    t.modelMul = ModelMul;
    t.modelInvert = ModelInvert;
    t.statePush = StatePush;
    t.statePop = StatePop;
    t.stateSave = StateSave;
    t.stateLoad = StateLoad;
    t.stateDefault = StateDefault;
    t.boundsTest = BoundsTest;
    t.frameEnd = FrameEnd;
    return t;
}();

// ---- device and facility ----

struct Device {
    vx_object head;
    vx_object renderers;
};

// This one name is both reported by the facility and matched against the pattern in DeviceFind.
constexpr const char* kFacilityName = "Default-Renderer";

vx_error RendererNew(vx_object* self, vx_object** prenderer, vx_token_value* tvl)
{
    auto* r = static_cast<Renderer*>(VxResAllocate(nullptr, sizeof(Renderer), VX_RES_CLASS_OBJECT_DATA));
    if (!r) return VX_ERROR_OUT_OF_MEMORY;
    new (r) Renderer{};
    r->head.dispatch = &kRendererTable;
    r->facility = self;
    // Each geometry keeps a pointer back to its renderer together with the type that RendererFind
    // matches on.
    r->model = {{&kModelTable}, r, VX_TOKEN_GEOMETRY_V1_MODEL};
    r->buckets = {{&kBucketTable}, r, VX_TOKEN_GEOMETRY_V1_BUCKETS};
    r->lighting = {{&kLightingTable}, r, VX_TOKEN_GEOMETRY_LIGHTING};
    // StateDefault never resets the matrices, so this sets the model-to-view matrix's starting
    // value.
    VxMatrix34Identity(&r->state.matrix.model_to_view);
    // If the list names several destinations, the last one wins. With none, the colour buffer
    // stays null until an output part is set.
    for (const vx_token_value* p = tvl; p && p->t; ++p)
        if (p->t == VX_TOKEN_DESTINATION_O) r->destination = static_cast<vx_pixelmap*>(p->v.p);
    r->state.colour_buffer = r->destination;
    r->stack.reserve(32);
    ResetRect(r);
    // The drawing threads, read again for each renderer made.
    vx_value configured{};
    const vx_token threads = VxTokenCreate("SOFTREND_THREADS_I32", 0);
    // A token that cannot be created, or a failed query, counts as unconfigured (0).
    if (!threads || VxSystemConfigQuery(threads, &configured) != VX_OK) configured.i32 = 0;
    // SrThreadsSetting prefers the QEL_SOFTREND_THREADS environment variable, then a positive
    // configured count, each capped at kMaxThreads, and otherwise falls back to the hardware core
    // count.
    SrSetThreads(SrThreadsSetting(configured.i32));
    // Measurement is switched on only when neither the environment nor the configuration named a
    // count. For example, configured 4 sets four threads and turns measurement off, while 0 with
    // no environment variable turns it on.
    SrSetWorkersMeasured(!SrThreadsGiven(configured.i32));
    *prenderer = &r->head;
    return VX_OK;
}

// The facility lives inside the Device, so it is released only when DeviceFree releases the
// device.
void PartFree(vx_object*) {}  // a part of the device

const char* FacilityIdentifier(vx_object*) { return kFacilityName; }
vx_token FacilityType(vx_object*) { return VX_TOKEN_RENDERER_FACILITY; }

const vx_renderer_facility_dispatch kRendererFacilityTable = [] {
    vx_renderer_facility_dispatch t{};
    t.free = PartFree;
    t.identifier = FacilityIdentifier;
    t.type = FacilityType;
    t.rendererNew = RendererNew;
    return t;
}();

void DeviceFree(vx_object* self) { VxResFree(self); }
const char* DeviceIdentifier(vx_object*) { return "softrend"; }
vx_token DeviceType(vx_object*) { return VX_TOKEN_DEVICE; }

vx_error DeviceFind(vx_object* self, vx_object** pobject, vx_token type, const char* pattern, vx_token_value*)
{
    Device* d = reinterpret_cast<Device*>(self);
    // A type of 0 accepts any type. Every successful find returns the same embedded facility.
    if (type != 0 && type != VX_TOKEN_RENDERER_FACILITY) return VX_ERROR_FAILED;
    if (!VxNamePatternMatch(pattern, kFacilityName)) return VX_ERROR_FAILED;
    *pobject = &d->renderers;
    return VX_OK;
}

const vx_object_container_dispatch kDeviceTable = [] {
    vx_object_container_dispatch t{};
    t.free = DeviceFree;
    t.identifier = DeviceIdentifier;
    t.type = DeviceType;
    t.find = DeviceFind;
    return t;
}();

}  // namespace

// The entry point has C linkage and default visibility so it can be looked up by name. Its string
// argument is not read.
extern "C" __attribute__((visibility("default"))) vx_object* VxDrv1Begin(const char*)
{
    // The device is allocated without a constructor; only the two dispatch pointers are set, and
    // an allocation failure returns null.
    auto* d = static_cast<Device*>(VxResAllocate(nullptr, sizeof(Device), VX_RES_CLASS_OBJECT_DATA));
    if (!d) return nullptr;
    d->head.dispatch = &kDeviceTable;
    d->renderers.dispatch = &kRendererFacilityTable;
    return &d->head;
}
