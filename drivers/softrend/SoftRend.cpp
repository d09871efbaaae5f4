// The software renderer driver, "softrend". Its device holds one renderer
// facility, "Default-Renderer", whose renderers draw into memory
// pixelmaps: 8-bit indexed, RGB 555 and RGB 565 colour buffers with a
// 16-bit depth buffer.
//
// A renderer keeps the state parts the engine sets (primitive, surface,
// cull, matrix, lights, clip planes, output, hidden surface, enable) and
// draws each model as soon as it is handed over: vertices are transformed
// and lit, faces clipped against the view volume and the enabled clip
// planes in clip space, projected with the engine's screen mapping and
// passed to the rasteriser (SrRaster). Depth is the key the engine
// computes for a point (clear to 0xFFFF, LESS by default), so that what
// the game reads back from the depth buffer compares with its own screen
// depths. Blended primitives go into the order table in force, taken
// from the primitive heap, and are drawn back to front when the engine
// flushes the buckets at the end of the scene; with no room in the heap
// they are drawn at once.
//
// Stored buffers keep only their pixelmap: texels, palette and size are
// read when drawing, so a texture whose pixels are swapped is never stale.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "drivers/softrend/SrRaster.h"
#include "engine/core/VxRegistry.h"
#include "engine/core/VxResource.h"
#include "engine/device/VxDevice.h"
#include "engine/device/VxObject.h"
#include "engine/math/VxMatrix.h"
#include "engine/objdb/VxModelPrep.h"
#include "engine/objdb/VxOrderTable.h"
#include "engine/objdb/VxRenderer.h"
#include "engine/pixelmap/VxPixelmap.h"

using namespace softrend;

namespace {

// ---- state parts ------------------------------------------------------------

// The parts a state mask selects.
constexpr vx_uint32 kMaskPrimitive = 0x1;
constexpr vx_uint32 kMaskMatrix = 0x2;
constexpr vx_uint32 kMaskLight = 0x4;
constexpr vx_uint32 kMaskClip = 0x8;
constexpr vx_uint32 kMaskOutput = 0x10;
constexpr vx_uint32 kMaskBounds = 0x20;
constexpr vx_uint32 kMaskSurface = 0x40;
constexpr vx_uint32 kMaskHidden = 0x80;
constexpr vx_uint32 kMaskEnable = 0x100;
constexpr vx_uint32 kMaskCull = 0x80000000u;

constexpr int kLights = 16;
constexpr int kClips = 6;

struct Buffer;

struct Primitive {
    vx_uint32 colour = 0xFFFFFF;
    float opacity = 1;
    bool modulate = false, blend = false, smooth = false, ztransparency = false, perspective = false, decal = false;
    Buffer* map = nullptr;
    Buffer* shade = nullptr;
    Buffer* blend_table = nullptr;
    Buffer* fog_table = nullptr;
    bool fog = false;
    float fog_min = 0, fog_max = 1;
    vx_uint32 fog_colour = 0;
    vx_token z_write = VX_TOKEN_Z_WRITE_CONDITIONAL;
    vx_token depth_test = VX_TOKEN_LESS;
    vx_token blend_mode = VX_TOKEN_NONE;
    vx_token width_limit = VX_TOKEN_WRAP, height_limit = VX_TOKEN_WRAP;
    vx_int32 index_base = 0, index_range = 256;
    bool linear_map = false;
};

struct Surface {
    vx_uint32 colour = 0xFFFFFF;
    float opacity = 1;
    float ka = 0, kd = 1, ks = 0, power = 1;
    bool lighting = false, force_front = false, force_back = false;
    vx_token colour_source = VX_TOKEN_SURFACE;
    vx_token mapping_source = VX_TOKEN_GEOMETRY_MAP;
    vx_matrix23 map_matrix{{{1, 0}, {0, 1}, {0, 0}}};
};

struct Light {
    vx_token type = VX_TOKEN_NONE;
    vx_uint32 colour = 0xFFFFFF;
    float ac = 1, al = 0, aq = 0;
    vx_vector3 position{}, direction{{0, 0, 1}};
    float outer = 0, inner = 1;
};

struct Clip {
    vx_token type = VX_TOKEN_NONE;
    vx_vector4 plane{};
};

struct Parts {
    Primitive prim;
    Surface surf;
    vx_token cull = VX_TOKEN_ONE_SIDED;
};

struct Matrix {
    vx_matrix34 model_to_view;
    vx_matrix4 view_to_screen;
    vx_matrix34 view_to_environment;
    bool environment = false;  // view_to_environment was given
    float hither = 1, yon = 10;
};

struct State {
    Parts parts;
    Matrix matrix;
    Light lights[kLights];
    Clip clips[kClips];
    vx_pixelmap* colour_buffer = nullptr;
    vx_pixelmap* depth_buffer = nullptr;
    vx_token divert = VX_TOKEN_NONE;
    vx_order_table* order_table = nullptr;
    vx_primitive_heap* heap = nullptr;
    // Told of each primitive put into an order table, with the engine's
    // three words; cleared when a scene starts.
    vx_primitive_insert_cbfn insert = nullptr;
    void* insert_args[3] = {};
    bool bounds_enabled = false;
};

void CopyParts(State* to, const State& from, vx_uint32 mask)
{
    if (mask & kMaskPrimitive) to->parts.prim = from.parts.prim;
    if (mask & kMaskSurface) to->parts.surf = from.parts.surf;
    if (mask & kMaskCull) to->parts.cull = from.parts.cull;
    if (mask & kMaskMatrix) to->matrix = from.matrix;
    if (mask & kMaskLight) std::copy(std::begin(from.lights), std::end(from.lights), to->lights);
    if (mask & kMaskClip) std::copy(std::begin(from.clips), std::end(from.clips), to->clips);
    if (mask & kMaskOutput) {
        to->colour_buffer = from.colour_buffer;
        to->depth_buffer = from.depth_buffer;
    }
    if (mask & kMaskHidden) {
        to->divert = from.divert;
        to->order_table = from.order_table;
        to->heap = from.heap;
        to->insert = from.insert;
        std::copy(std::begin(from.insert_args), std::end(from.insert_args), to->insert_args);
    }
    if (mask & kMaskEnable) to->bounds_enabled = from.bounds_enabled;
}

// ---- stored objects -------------------------------------------------------------

// A stored state holds the parts its masks named when it was made or
// saved; loading it touches only those.
struct StoredState {
    vx_object head;
    State state;
    vx_uint32 mask;
};

struct Buffer {
    vx_object head;
    vx_pixelmap* pixelmap;
    vx_token use;
};

void StoredStateFree(vx_object* self)
{
    auto* s = reinterpret_cast<StoredState*>(self);
    s->~StoredState();
    VxResFree(s);
}

const vx_object_dispatch kStateTable = [] {
    vx_object_dispatch t{};
    t.free = StoredStateFree;
    return t;
}();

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

// ---- the renderer ------------------------------------------------------------------

struct Renderer;

struct Geometry {
    vx_object head;
    Renderer* renderer;
    vx_token type;
};

// A vertex in clip space with what is interpolated along it.
struct ClipVertex {
    float x, y, z, w;
    float r, g, b;
    float u, v;
    float fog;
};

// A diverted triangle in the primitive heap; its first word links it into
// its bucket.
struct HeapPrimitive {
    void* next;
    SrContext* context;
    SrVertex v[3];
};

struct Renderer {
    vx_object head;
    vx_object* facility;
    Geometry model, buckets, lighting;
    State state;
    std::vector<State> stack;
    vx_pixelmap* destination;
    // Per-draw scratch, grown once and kept.
    std::vector<ClipVertex> verts;
    std::vector<vx_uint32> outcodes;
    std::vector<vx_uint8> edge_seen;
    // The rectangle of pixels written since the bounds were last reset.
    int rect[4];
    // The renderer's own primitive pool, used for blended primitives when
    // the engine gives no heap; emptied when a scene starts.
    std::vector<unsigned char> pool;
    std::size_t pool_used;
    // 8-bit destinations: the palette the inverse cube was built from.
    vx_uint32 palette[256];
    bool have_cube;
    vx_uint8 cube[32768];
    SrContext scratch_context;
};

Renderer* AsRenderer(vx_object* self) { return reinterpret_cast<Renderer*>(self); }

void ResetRect(Renderer* r)
{
    r->rect[0] = r->rect[1] = 1 << 30;
    r->rect[2] = r->rect[3] = -(1 << 30);
}

vx_uint32 U32(vx_value v) { return v.u32; }
bool Bool(vx_value v) { return v.u32 != 0; }
float F(vx_value v) { return v.f; }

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
    case VX_TOKEN_COLOUR_MAP_O: p->map = static_cast<Buffer*>(v.p); break;
    case VX_TOKEN_INDEX_SHADE_O: p->shade = static_cast<Buffer*>(v.p); break;
    case VX_TOKEN_INDEX_BLEND_O: p->blend_table = static_cast<Buffer*>(v.p); break;
    case VX_TOKEN_INDEX_FOG_O: p->fog_table = static_cast<Buffer*>(v.p); break;
    case VX_TOKEN_FOG_B: p->fog = Bool(v); break;
    case VX_TOKEN_FOG_MIN_F: p->fog_min = F(v); break;
    case VX_TOKEN_FOG_MAX_F: p->fog_max = F(v); break;
    case VX_TOKEN_FOG_RGB: p->fog_colour = U32(v); break;
    case VX_TOKEN_Z_WRITE_T: p->z_write = v.t; break;
    case VX_TOKEN_DEPTH_TEST_T: p->depth_test = v.t; break;
    case VX_TOKEN_BLEND_MODE_T: p->blend_mode = v.t; break;
    case VX_TOKEN_MAP_WIDTH_LIMIT_T: p->width_limit = v.t; break;
    case VX_TOKEN_MAP_HEIGHT_LIMIT_T: p->height_limit = v.t; break;
    case VX_TOKEN_INDEX_BASE_I32: p->index_base = v.i32; break;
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
            r->pool_used = 0;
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
    vx_int32 n = 0;
    for (const vx_token_value* p = tvl; p && p->t; ++p, ++n)
        SetOne(AsRenderer(self), part, index, p->t, p->v);
    if (pcount) *pcount = n;
    return VX_OK;
}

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
    if (pvalue) pvalue->p = buffer;
    return VX_OK;
}

int HalfWidth(const Renderer* r) { return r->state.colour_buffer ? r->state.colour_buffer->width / 2 : 1; }

// The bounds of the pixels written, in units of half the colour buffer's
// width about its centre on both axes, as the engine turns them back into
// pixels; nothing written gives a minimum above the maximum.
vx_error PartQueryMany(vx_object* self, vx_token part, vx_int32, vx_token_value* tvl, void* buffer, std::size_t size,
                       vx_int32* pcount)
{
    Renderer* r = AsRenderer(self);
    if (part != VX_TOKEN_BOUNDS) return VX_ERROR_TOKEN_NOT_HANDLED;
    if (!buffer || size < 4 * sizeof(vx_scalar)) return VX_ERROR_BUFFER_TOO_SMALL;
    float out[4] = {2, 2, -2, -2};
    if (r->rect[0] <= r->rect[2]) {
        const float hw = static_cast<float>(std::max(HalfWidth(r), 1));
        for (int k = 0; k < 4; ++k)
            out[k] = (static_cast<float>(r->rect[k]) + 0.5f - hw) / hw;
    }
    std::memcpy(buffer, out, sizeof out);
    vx_int32 n = 0;
    for (vx_token_value* p = tvl; p && p->t; ++p, ++n) {
        if (p->t == VX_TOKEN_MIN_V2_F) p->v.p = buffer;
        if (p->t == VX_TOKEN_MAX_V2_F) p->v.p = static_cast<vx_scalar*>(buffer) + 2;
    }
    if (pcount) *pcount = n;
    return VX_OK;
}

vx_error ModelMul(vx_object* self, const vx_matrix34* m)
{
    VxMatrix34Pre(&AsRenderer(self)->state.matrix.model_to_view, m);
    return VX_OK;
}

vx_error ModelInvert(vx_object* self)
{
    Renderer* r = AsRenderer(self);
    const vx_matrix34 m = r->state.matrix.model_to_view;
    VxMatrix34Inverse(&r->state.matrix.model_to_view, &m);
    return VX_OK;
}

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
    CopyParts(&r->state, r->stack.back(), mask);
    r->stack.pop_back();
    return VX_OK;
}

vx_error StateSave(vx_object* self, vx_object* state, vx_uint32 mask)
{
    if (!state) return VX_ERROR_FAILED;
    auto* s = reinterpret_cast<StoredState*>(state);
    CopyParts(&s->state, AsRenderer(self)->state, mask);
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
    if (mask & kMaskBounds) ResetRect(r);
    const State fresh{};
    vx_uint32 parts = mask & (kMaskPrimitive | kMaskSurface | kMaskCull | kMaskLight | kMaskClip);
    CopyParts(&r->state, fresh, parts);
    return VX_OK;
}

vx_error StateStoredNew(vx_object* self, vx_object** pstate, vx_uint32 mask, vx_token_value*)
{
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
    auto* b = static_cast<Buffer*>(VxResAllocate(nullptr, sizeof(Buffer), VX_RES_CLASS_OBJECT_DATA));
    if (!b) return VX_ERROR_OUT_OF_MEMORY;
    b->head.dispatch = &kBufferTable;
    b->pixelmap = pixelmap;
    b->use = use;
    *pbuffer = &b->head;
    return VX_OK;
}

// ---- transforms and clipping -------------------------------------------------------

void ToClip(const Matrix& m, const vx_vector3& view, float out[4])
{
    const float in[4] = {view.v[0], view.v[1], view.v[2], 1.0f};
    for (int c = 0; c < 4; ++c)
        out[c] = in[0] * m.view_to_screen.m[0][c] + in[1] * m.view_to_screen.m[1][c] +
                 in[2] * m.view_to_screen.m[2][c] + in[3] * m.view_to_screen.m[3][c];
}

// The outcode bit of a point that is not finite (a broken vertex or
// placement): whatever it touches is culled, never clipped or projected.
constexpr vx_uint32 kNonFinite = 0x80000000u;

bool Finite(const float* p)
{
    return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]) && std::isfinite(p[3]);
}

// The outside bits of a clip-space point: six of the view volume, then
// one per enabled clip plane (a point is kept where the plane is >= 0).
vx_uint32 Outcode(const State& s, const float* p)
{
    if (!Finite(p)) return kNonFinite;
    const float x = p[0], y = p[1], z = p[2], w = p[3];
    vx_uint32 out = 0;
    if (x > w) out |= 1;
    if (x < -w) out |= 2;
    if (y > w) out |= 4;
    if (y < -w) out |= 8;
    if (z > w) out |= 16;
    if (z < -w) out |= 32;
    for (int i = 0; i < kClips; ++i) {
        const Clip& c = s.clips[i];
        if (c.type != VX_TOKEN_PLANE) continue;
        if (c.plane.v[0] * x + c.plane.v[1] * y + c.plane.v[2] * z + c.plane.v[3] * w < 0) out |= 64u << i;
    }
    return out;
}

// The signed distance of a clip vertex to clipping plane k (inside >= 0).
float PlaneDistance(const State& s, int k, const ClipVertex& v)
{
    switch (k) {
    case 0: return v.w - v.x;
    case 1: return v.w + v.x;
    case 2: return v.w - v.y;
    case 3: return v.w + v.y;
    case 4: return v.w - v.z;
    case 5: return v.w + v.z;
    default: {
        const vx_vector4& p = s.clips[k - 6].plane;
        return p.v[0] * v.x + p.v[1] * v.y + p.v[2] * v.z + p.v[3] * v.w;
    }
    }
}

ClipVertex Lerp(const ClipVertex& a, const ClipVertex& b, float t)
{
    ClipVertex o;
    const float* pa = &a.x;
    const float* pb = &b.x;
    float* po = &o.x;
    for (int i = 0; i < 10; ++i)
        po[i] = pa[i] + (pb[i] - pa[i]) * t;
    return o;
}

constexpr int kMaxPolygon = 24;

// Clips a polygon against every plane in mask; returns the vertex count.
int ClipPolygon(const State& s, vx_uint32 mask, ClipVertex* poly, int n)
{
    ClipVertex tmp[kMaxPolygon];
    for (int k = 0; k < 6 + kClips && n >= 3; ++k) {
        if (!(mask & (1u << k))) continue;
        int m = 0;
        for (int i = 0; i < n; ++i) {
            const ClipVertex& a = poly[i];
            const ClipVertex& b = poly[(i + 1) % n];
            const float da = PlaneDistance(s, k, a), db = PlaneDistance(s, k, b);
            if (da >= 0 && m < kMaxPolygon) tmp[m++] = a;
            if ((da >= 0) != (db >= 0) && m < kMaxPolygon) {
                // Always from the inside point towards the outside one.
                if (da >= 0)
                    tmp[m++] = Lerp(a, b, da / (da - db));
                else
                    tmp[m++] = Lerp(b, a, db / (db - da));
            }
        }
        std::copy(tmp, tmp + m, poly);
        n = m;
    }
    return n;
}

// ---- drawing context -----------------------------------------------------------------

vx_uint8* PixelStart(const vx_pixelmap* pm)
{
    return static_cast<vx_uint8*>(pm->pixels) + static_cast<std::ptrdiff_t>(pm->base_y) * pm->row_bytes;
}

void PaletteOf(const vx_pixelmap* pal, vx_uint32* out)
{
    for (int i = 0; i < 256; ++i)
        out[i] = static_cast<vx_uint32>(i) * 0x010101u;
    if (!pal || !pal->pixels || pal->width == 0) return;
    const vx_pixelmap_type_info* info = VxPixelmapTypeInfo(pal->type);
    if (!info || info->bytes < 3) return;
    const int n = std::min(256, pal->width * pal->height);
    for (int i = 0; i < n; ++i) {
        const int x = i % pal->width, y = i / pal->width;
        const vx_uint8* p = PixelStart(pal) + static_cast<std::ptrdiff_t>(y) * pal->row_bytes +
                            static_cast<std::ptrdiff_t>(pal->base_x + x) * info->bytes;
        out[i] = static_cast<vx_uint32>(p[2]) << 16 | static_cast<vx_uint32>(p[1]) << 8 | p[0];
    }
}

bool UsableTexture(const vx_pixelmap* pm)
{
    if (!pm || !pm->pixels || pm->width == 0 || pm->height == 0) return false;
    switch (pm->type) {
    case VX_PMT_INDEX_8:
    case VX_PMT_RGB_555:
    case VX_PMT_RGB_565:
    case VX_PMT_RGB_888:
    case VX_PMT_RGBX_888:
    case VX_PMT_RGBA_8888: return true;
    default: return false;
    }
}

SrAddress AddressOf(vx_token t) { return t == VX_TOKEN_CLAMP ? SR_CLAMP : t == VX_TOKEN_MIRROR ? SR_MIRROR : SR_WRAP; }

vx_uint8 DepthTestOf(vx_token t)
{
    switch (t) {
    case VX_TOKEN_GREATER: return SR_GREATER;
    case VX_TOKEN_LESS_OR_EQUAL: return SR_LESS_EQUAL;
    case VX_TOKEN_GREATER_OR_EQUAL: return SR_GREATER_EQUAL;
    case VX_TOKEN_EQUAL: return SR_EQUAL;
    case VX_TOKEN_NOT_EQUAL: return SR_NOT_EQUAL;
    default: return SR_LESS;
    }
}

int Channel(vx_uint32 c, int shift) { return static_cast<int>(c >> shift & 255); }

// What a draw with parts needs: the colour buffer's layout, texture,
// depth, blending and fog. False when the colour buffer cannot be drawn.
bool MakeContext(Renderer* r, const Parts& parts, SrContext* c)
{
    const vx_pixelmap* cb = r->state.colour_buffer ? r->state.colour_buffer : r->destination;
    if (!cb || !cb->pixels || (cb->flags & VX_PMF_NO_ACCESS)) return false;
    if (cb->type != VX_PMT_INDEX_8 && cb->type != VX_PMT_RGB_555 && cb->type != VX_PMT_RGB_565) return false;
    const Primitive& p = parts.prim;
    const Surface& s = parts.surf;
    *c = SrContext{};
    // Each buffer is addressed from its own pixel (0, 0): a colour buffer
    // that is a sub-rectangle of a larger pixelmap starts part-way along
    // its rows, while the depth buffer matched to it starts at its own.
    c->colour = PixelStart(cb) + static_cast<std::ptrdiff_t>(cb->base_x) * VxPixelmapTypeInfo(cb->type)->bytes;
    c->colour_pitch = cb->row_bytes;
    c->colour_type = cb->type;
    c->width = cb->width;
    c->height = cb->height;
    const vx_pixelmap* db = r->state.depth_buffer;
    c->depth = nullptr;
    if (db && db->pixels && db->type == VX_PMT_DEPTH_16 && !(db->flags & VX_PMF_NO_ACCESS)) {
        c->depth = reinterpret_cast<std::uint16_t*>(PixelStart(db)) + db->base_x;
        c->depth_pitch = db->row_bytes;
        c->width = std::min(c->width, static_cast<int>(db->width));
        c->height = std::min(c->height, static_cast<int>(db->height));
    }
    if (cb->type == VX_PMT_INDEX_8) {
        vx_uint32 pal[256];
        // The buffer's own palette, else the screen's the renderer was made for.
        PaletteOf(cb->map ? cb->map : r->destination ? r->destination->map : nullptr, pal);
        if (!r->have_cube || std::memcmp(pal, r->palette, sizeof pal) != 0) {
            std::memcpy(r->palette, pal, sizeof pal);
            SrBuildInverse(r->cube, r->palette);
            r->have_cube = true;
        }
        c->inverse = r->cube;
        c->dest_palette = r->palette;
        // The game's tables when given, else the palette's colours.
        auto table = [](const Buffer* b, int min_rows, const std::uint8_t** pixels, std::intptr_t* pitch, int* rows) {
            const vx_pixelmap* t = b ? b->pixelmap : nullptr;
            if (!t || !t->pixels || t->type != VX_PMT_INDEX_8 || t->width < 256 || t->height < min_rows) return;
            *pixels = PixelStart(t) + t->base_x;
            *pitch = t->row_bytes;
            *rows = t->height;
        };
        int blend_rows = 0;
        table(p.shade, 1, &c->shade_table, &c->shade_pitch, &c->shade_rows);
        table(p.fog_table, 1, &c->fog_table, &c->fog_pitch, &c->fog_rows);
        table(p.blend_table, 256, &c->blend_table, &c->blend_pitch, &blend_rows);
    }
    // Texture, read from its pixelmap now.
    c->tex = nullptr;
    const vx_pixelmap* tex = p.map ? p.map->pixelmap : nullptr;
    if (UsableTexture(tex)) {
        const vx_pixelmap_type_info* info = VxPixelmapTypeInfo(tex->type);
        c->tex = PixelStart(tex) + static_cast<std::ptrdiff_t>(tex->base_x) * info->bytes;
        c->tex_pitch = tex->row_bytes;
        c->tex_w = tex->width;
        c->tex_h = tex->height;
        c->tex_type = tex->type;
        c->address_u = AddressOf(p.width_limit);
        c->address_v = AddressOf(p.height_limit);
        c->key0 = p.ztransparency;
        c->bilinear = p.linear_map;
        const bool pow2 = (tex->width & (tex->width - 1)) == 0 && (tex->height & (tex->height - 1)) == 0;
        c->wrap_pow2_index = tex->type == VX_PMT_INDEX_8 && pow2 && c->address_u == SR_WRAP && c->address_v == SR_WRAP;
        c->mask_u = tex->width - 1;
        c->mask_v = tex->height - 1;
        if (tex->type == VX_PMT_INDEX_8) {
            if (tex->map)
                PaletteOf(tex->map, c->tex_palette);
            else if (cb->type == VX_PMT_INDEX_8)
                std::memcpy(c->tex_palette, r->palette, sizeof r->palette);
            else
                PaletteOf(nullptr, c->tex_palette);
        }
    }
    c->modulate = c->tex && p.modulate && !p.decal;
    c->perspective = p.perspective;
    // Depth.
    c->depth_test = DepthTestOf(p.depth_test);
    c->depth_write = true;
    if (p.z_write == VX_TOKEN_Z_WRITE_ALWAYS) c->depth_test = SR_ALWAYS;
    if (p.z_write == VX_TOKEN_Z_WRITE_NEVER) c->depth_write = false;
    if (p.z_write == VX_TOKEN_Z_WRITE_CONDITIONAL_NO_Z) {
        c->depth_test = SR_ALWAYS;
        c->depth_write = false;
    }
    // Forced to the front, a face passes every test and keeps the nearest
    // key; forced to the back it lies behind everything drawn.
    c->forced_depth = s.force_front ? 0 : s.force_back ? 0xFFFE : -1;
    if (s.force_front) c->depth_test = SR_ALWAYS;
    // The engine sends a material's opacity to both the primitive and the
    // surface part; blending uses it once, from the primitive.
    const float opacity = std::clamp(p.opacity, 0.0f, 1.0f);
    c->alpha = static_cast<int>(std::lround(opacity * 256.0f));
    switch (p.blend_mode) {
    case VX_TOKEN_COMPOSITING:
    case VX_TOKEN_COMPOSITING_WITH_INCREASE: c->blend = SR_ADDITIVE; break;
    case VX_TOKEN_INTENSITY_REDUCTION: c->blend = SR_REDUCE; break;
    default: c->blend = (p.blend || c->alpha < 256) ? SR_STANDARD : SR_OPAQUE; break;
    }
    c->fog = p.fog && p.fog_max > p.fog_min;
    c->fog_r = Channel(p.fog_colour, 16);
    c->fog_g = Channel(p.fog_colour, 8);
    c->fog_b = Channel(p.fog_colour, 0);
    c->written_x0 = c->written_y0 = 1 << 30;
    c->written_x1 = c->written_y1 = -(1 << 30);
    c->pixels_written = 0;
    return true;
}

// ---- lighting ------------------------------------------------------------------------------

// The lit colour of a view-space point with a unit normal, from the base
// colour; each channel is clamped, whatever the material's factors, and a
// factor that is not a number gives black.
void Light3(const State& st, const Surface& s, const vx_vector3& p, const vx_vector3& n, const float base[3],
            float out[3])
{
    float diff[3] = {s.ka, s.ka, s.ka};
    float spec[3] = {0, 0, 0};
    for (const Light& l : st.lights) {
        if (l.type != VX_TOKEN_POINT && l.type != VX_TOKEN_DIRECT && l.type != VX_TOKEN_SPOT) continue;
        vx_vector3 L;
        float att = 1;
        if (l.type == VX_TOKEN_DIRECT) {
            L = l.direction;
        } else {
            for (int k = 0; k < 3; ++k)
                L.v[k] = l.position.v[k] - p.v[k];
            const float d = std::sqrt(L.v[0] * L.v[0] + L.v[1] * L.v[1] + L.v[2] * L.v[2]);
            if (d > 0)
                for (float& e : L.v)
                    e /= d;
            const float den = l.ac + l.al * d + l.aq * d * d;
            // An attenuation that is not a number is carried into the
            // colour, which then comes out black below, not fully lit.
            att = den > 1e-6f || den != den ? 1.0f / den : 1.0f;
            if (l.type == VX_TOKEN_SPOT) {
                const float c = L.v[0] * l.direction.v[0] + L.v[1] * l.direction.v[1] + L.v[2] * l.direction.v[2];
                if (c <= l.outer) continue;
                if (c < l.inner && l.inner > l.outer) att *= (c - l.outer) / (l.inner - l.outer);
            }
        }
        const float nl = n.v[0] * L.v[0] + n.v[1] * L.v[1] + n.v[2] * L.v[2];
        if (nl <= 0) continue;
        const float lc[3] = {Channel(l.colour, 16) / 255.0f, Channel(l.colour, 8) / 255.0f,
                             Channel(l.colour, 0) / 255.0f};
        float sp = 0;
        if (s.ks > 0) {
            // Halfway between the light and the eye at the origin.
            vx_vector3 h;
            float len = 0;
            const float pl = std::sqrt(p.v[0] * p.v[0] + p.v[1] * p.v[1] + p.v[2] * p.v[2]);
            for (int k = 0; k < 3; ++k) {
                h.v[k] = L.v[k] - (pl > 0 ? p.v[k] / pl : 0);
                len += h.v[k] * h.v[k];
            }
            len = std::sqrt(len);
            const float nh = len > 0 ? (n.v[0] * h.v[0] + n.v[1] * h.v[1] + n.v[2] * h.v[2]) / len : 0;
            if (nh > 0) sp = s.ks * std::pow(nh, std::max(s.power, 1.0f));
        }
        for (int k = 0; k < 3; ++k) {
            diff[k] += s.kd * nl * att * lc[k];
            spec[k] += sp * att * lc[k];
        }
    }
    for (int k = 0; k < 3; ++k)
        out[k] = SrChannel(base[k] * diff[k] + 255.0f * spec[k]);
}

void Unit(vx_vector3* v)
{
    const float l = std::sqrt(v->v[0] * v->v[0] + v->v[1] * v->v[1] + v->v[2] * v->v[2]);
    if (l > 0)
        for (float& e : v->v)
            e /= l;
}

void BaseColour(vx_uint32 c, float out[3])
{
    out[0] = static_cast<float>(Channel(c, 16));
    out[1] = static_cast<float>(Channel(c, 8));
    out[2] = static_cast<float>(Channel(c, 0));
}

// ---- model drawing ---------------------------------------------------------------------------

struct Screen {
    float hw, hh, cx, cy;
};

Screen ScreenOf(const Renderer* r)
{
    const vx_pixelmap* cb = r->state.colour_buffer ? r->state.colour_buffer : r->destination;
    Screen s{1, 1, 0, 0};
    if (!cb) return s;
    s.hw = static_cast<float>(cb->width / 2);
    s.hh = static_cast<float>(cb->height / 2);
    // The engine's screen mapping counts x from the first column of the
    // pixel rows; drawing counts it from the buffer's own first column.
    s.cx = static_cast<float>(cb->width / 2) + 0.5f;
    s.cy = static_cast<float>(cb->height / 2) + 0.5f;
    return s;
}

SrVertex Project(const Screen& sc, const ClipVertex& v)
{
    SrVertex o;
    const float iw = 1.0f / v.w;
    o.x = sc.hw * iw * v.x + sc.cx;
    o.y = -sc.hh * iw * v.y + sc.cy;
    o.s = v.z * iw * -32767.0f;
    o.iw = iw;
    o.r = v.r;
    o.g = v.g;
    o.b = v.b;
    o.u = v.u;
    o.v = v.v;
    o.fog = v.fog;
    return o;
}

constexpr std::size_t kPoolBytes = 1 << 20;

bool Blended(const SrContext& c) { return c.blend != SR_OPAQUE; }

// Puts a blended triangle into the order table from the heap; false when
// there is no table, no heap or no room left.
bool Divert(Renderer* r, SrContext** pheap_context, const SrContext& c, const SrVertex* v)
{
    const State& st = r->state;
    vx_order_table* table = st.order_table;
    vx_primitive_heap* heap = st.heap;
    if (st.divert != VX_TOKEN_BLENDED && st.divert != VX_TOKEN_ALL) return false;
    if (!table || !table->buckets || table->size == 0) return false;
    const bool engine_heap = heap && heap->start && heap->current && heap->size > 0;
    auto take = [&](std::size_t n) -> void* {
        n = (n + 15) & ~static_cast<std::size_t>(15);
        if (!engine_heap) {
            // Without the engine's heap, the renderer's own pool.
            if (r->pool.empty()) r->pool.resize(kPoolBytes);
            if (r->pool_used + n > r->pool.size()) return nullptr;
            void* p = r->pool.data() + r->pool_used;
            r->pool_used += n;
            return p;
        }
        auto p = reinterpret_cast<std::uintptr_t>(heap->current);
        p = (p + 15) & ~static_cast<std::uintptr_t>(15);
        const auto end = reinterpret_cast<std::uintptr_t>(heap->start) + heap->size;
        if (p + n > end) return nullptr;
        heap->current = reinterpret_cast<void*>(p + n);
        return reinterpret_cast<void*>(p);
    };
    if (!*pheap_context) {
        void* m = take(sizeof(SrContext));
        if (!m) return false;
        *pheap_context = new (m) SrContext(c);
        // Flat faces carry their colour in their corners.
        (*pheap_context)->smooth = true;
    }
    void* m = take(sizeof(HeapPrimitive));
    if (!m) return false;
    auto* prim = new (m) HeapPrimitive{};
    prim->context = *pheap_context;
    std::copy(v, v + 3, prim->v);
    // The bucket by view depth, as the order table sorts.
    float d[3];
    for (int i = 0; i < 3; ++i)
        d[i] = v[i].iw != 0 ? 1.0f / v[i].iw : 0.0f;
    float z = d[0];
    switch (table->sort_type) {
    case VX_SORT_AVERAGE: z = (d[0] + d[1] + d[2]) * 0.33333334f; break;
    case VX_SORT_NEAREST: z = std::min({d[0], d[1], d[2]}); break;
    case VX_SORT_FARTHEST: z = std::max({d[0], d[1], d[2]}); break;
    default: break;
    }
    const float range = table->max_z - table->min_z;
    const float scale = range < 0.001f ? 1000.0f : static_cast<float>(table->size) / range;
    const float place = scale * std::max(z - table->min_z, 0.0f);
    const int index = place < static_cast<float>(table->size) ? static_cast<int>(place) : table->size - 1;
    prim->next = table->buckets[index];
    table->buckets[index] = prim;
    if (st.insert) st.insert(prim, st.insert_args[0], st.insert_args[1], st.insert_args[2]);
    return true;
}

void Accumulate(Renderer* r, const SrContext& c)
{
    if (c.written_x0 > c.written_x1) return;
    r->rect[0] = std::min(r->rect[0], c.written_x0);
    r->rect[1] = std::min(r->rect[1], c.written_y0);
    r->rect[2] = std::max(r->rect[2], c.written_x1);
    r->rect[3] = std::max(r->rect[3], c.written_y1);
}

void DrawGroup(Renderer* r, const vx_prepared_group& g, const Parts& parts, vx_token type, bool on_screen)
{
    SrContext& c = r->scratch_context;
    if (!MakeContext(r, parts, &c)) return;
    const State& st = r->state;
    const Primitive& p = parts.prim;
    const Surface& s = parts.surf;
    const Matrix& mx = st.matrix;
    const Screen sc = ScreenOf(r);
    const bool prelit = s.colour_source == VX_TOKEN_GEOMETRY;
    const bool environment =
        s.mapping_source == VX_TOKEN_ENVIRONMENT_INFINITE || s.mapping_source == VX_TOKEN_ENVIRONMENT_LOCAL;
    const bool lit = s.lighting && !prelit;
    c.smooth = p.smooth;
    float base[3];
    BaseColour(s.colour, base);
    const int nv = g.nvertices;
    if (static_cast<int>(r->verts.size()) < nv) {
        r->verts.resize(static_cast<std::size_t>(nv));
        r->outcodes.resize(static_cast<std::size_t>(nv));
    }
    // Map coordinates through the map matrix, in texels.
    const vx_matrix23& mm = s.map_matrix;
    const float tw = c.tex ? static_cast<float>(c.tex_w) : 1.0f, th = c.tex ? static_cast<float>(c.tex_h) : 1.0f;
    std::vector<vx_vector3>* unused = nullptr;
    (void)unused;
    for (int i = 0; i < nv; ++i) {
        const vx_prepared_vertex& pv = g.vertices[i];
        vx_vector3 view;
        VxMatrix34ApplyP(&view, &pv.p, &mx.model_to_view);
        ClipVertex& cv = r->verts[static_cast<std::size_t>(i)];
        float clip[4];
        ToClip(mx, view, clip);
        cv.x = clip[0];
        cv.y = clip[1];
        cv.z = clip[2];
        cv.w = clip[3];
        r->outcodes[static_cast<std::size_t>(i)] = on_screen ? (Finite(clip) ? 0 : kNonFinite) : Outcode(st, clip);
        float u = pv.map.v[0], v = pv.map.v[1];
        if (environment) {
            // The eye's ray reflected in the surface, turned into the
            // environment's frame, picks the map coordinates.
            vx_vector3 n, d = view, rv, re;
            VxMatrix34ApplyV(&n, &pv.n, &mx.model_to_view);
            Unit(&n);
            Unit(&d);
            const float dn = d.v[0] * n.v[0] + d.v[1] * n.v[1] + d.v[2] * n.v[2];
            for (int k = 0; k < 3; ++k)
                rv.v[k] = d.v[k] - 2 * dn * n.v[k];
            if (mx.environment)
                VxMatrix34ApplyV(&re, &rv, &mx.view_to_environment);
            else
                re = rv;
            u = 0.5f + 0.5f * re.v[0];
            v = 0.5f - 0.5f * re.v[1];
        }
        cv.u = (u * mm.m[0][0] + v * mm.m[1][0] + mm.m[2][0]) * tw;
        cv.v = (u * mm.m[0][1] + v * mm.m[1][1] + mm.m[2][1]) * th;
        float col[3] = {base[0], base[1], base[2]};
        if (prelit && g.vertex_colours) {
            BaseColour(g.vertex_colours[i], col);
        } else if (lit) {
            vx_vector3 n;
            VxMatrix34ApplyV(&n, &pv.n, &mx.model_to_view);
            Unit(&n);
            Light3(st, s, view, n, base, col);
        }
        cv.r = col[0];
        cv.g = col[1];
        cv.b = col[2];
        cv.fog = 0;
        // Linear fog by the distance in front of the eye.
        if (c.fog) {
            // Bounded so that a range of infinities gives no fog, not NaN.
            const float amount = (-view.v[2] - p.fog_min) / (p.fog_max - p.fog_min);
            cv.fog = amount > 0.0f ? std::min(amount, 1.0f) : 0.0f;
        }
    }
    SrContext* heap_context = nullptr;
    // Z-sorted scenes send every face to the order table.
    const bool divert = Blended(c) || st.divert == VX_TOKEN_ALL;
    const bool cull_back = parts.cull == VX_TOKEN_ONE_SIDED;
    const bool two_sided = parts.cull == VX_TOKEN_TWO_SIDED;

    if (type == VX_TOKEN_POINT) {
        for (int i = 0; i < nv; ++i)
            if (r->outcodes[static_cast<std::size_t>(i)] == 0)
                SrPoint(c, Project(sc, r->verts[static_cast<std::size_t>(i)]));
        Accumulate(r, c);
        return;
    }
    if (type == VX_TOKEN_LINE) {
        // Each drawn edge once.
        r->edge_seen.assign(static_cast<std::size_t>(g.nedges) + 1, 0);
        for (int f = 0; f < g.nfaces; ++f) {
            const vx_prepared_face& face = g.faces[f];
            for (int e = 0; e < 3; ++e) {
                const vx_uint16 number = face.edges[e];
                if (number == 0 || number >= r->edge_seen.size() || r->edge_seen[number]) continue;
                r->edge_seen[number] = 1;
                const vx_uint16 ia = face.vertices[e], ib = face.vertices[(e + 1) % 3];
                if (ia >= nv || ib >= nv) continue;
                ClipVertex seg[kMaxPolygon] = {r->verts[ia], r->verts[ib]};
                const vx_uint32 oa = r->outcodes[ia], ob = r->outcodes[ib];
                if ((oa & ob) || ((oa | ob) & kNonFinite)) continue;
                if (oa | ob) {
                    // A segment clips like a polygon of two points.
                    bool keep = true;
                    for (int k = 0; k < 6 + kClips && keep; ++k) {
                        if (!((oa | ob) & (1u << k))) continue;
                        const float da = PlaneDistance(st, k, seg[0]), db = PlaneDistance(st, k, seg[1]);
                        if (da < 0 && db < 0)
                            keep = false;
                        else if (da < 0)
                            seg[0] = Lerp(seg[1], seg[0], db / (db - da));
                        else if (db < 0)
                            seg[1] = Lerp(seg[0], seg[1], da / (da - db));
                    }
                    if (!keep) continue;
                }
                SrLine(c, Project(sc, seg[0]), Project(sc, seg[1]));
            }
        }
        Accumulate(r, c);
        return;
    }

    for (int f = 0; f < g.nfaces; ++f) {
        const vx_prepared_face& face = g.faces[f];
        const vx_uint16 i0 = face.vertices[0], i1 = face.vertices[1], i2 = face.vertices[2];
        if (i0 >= nv || i1 >= nv || i2 >= nv) continue;
        const vx_uint32 o0 = r->outcodes[i0], o1 = r->outcodes[i1], o2 = r->outcodes[i2];
        if ((o0 & o1 & o2) || ((o0 | o1 | o2) & kNonFinite)) continue;
        ClipVertex poly[kMaxPolygon] = {r->verts[i0], r->verts[i1], r->verts[i2]};
        int n = 3;
        // Which side the eye sees, from the clip-space corners: positive
        // for a front face (counter-clockwise seen from the eye).
        const ClipVertex &a0 = poly[0], &a1 = poly[1], &a2 = poly[2];
        const float side = a0.x * (a1.y * a2.w - a2.y * a1.w) - a1.x * (a0.y * a2.w - a2.y * a0.w) +
                           a2.x * (a0.y * a1.w - a1.y * a0.w);
        // A two-sided face seen from behind is lit on its back.
        const bool lit_back = lit && two_sided && side < 0;
        if (lit_back && p.smooth) {
            const vx_uint16 idx[3] = {i0, i1, i2};
            for (int k = 0; k < 3; ++k) {
                const vx_prepared_vertex& pv = g.vertices[idx[k]];
                vx_vector3 view, nv;
                VxMatrix34ApplyP(&view, &pv.p, &mx.model_to_view);
                VxMatrix34ApplyV(&nv, &pv.n, &mx.model_to_view);
                Unit(&nv);
                for (float& e : nv.v)
                    e = -e;
                float col[3];
                Light3(st, s, view, nv, base, col);
                poly[k].r = col[0];
                poly[k].g = col[1];
                poly[k].b = col[2];
            }
        }
        if (!p.smooth) {
            // Flat: one colour for the face.
            float col[3] = {base[0], base[1], base[2]};
            if (prelit && g.face_colours) {
                BaseColour(g.face_colours[f], col);
            } else if (lit) {
                vx_vector3 n3, centre, view;
                VxMatrix34ApplyV(&n3, &face.n, &mx.model_to_view);
                Unit(&n3);
                if (lit_back)
                    for (float& e : n3.v)
                        e = -e;
                for (int k = 0; k < 3; ++k)
                    centre.v[k] = (g.vertices[i0].p.v[k] + g.vertices[i1].p.v[k] + g.vertices[i2].p.v[k]) / 3.0f;
                VxMatrix34ApplyP(&view, &centre, &mx.model_to_view);
                Light3(st, s, view, n3, base, col);
            }
            c.flat_r = static_cast<int>(col[0]);
            c.flat_g = static_cast<int>(col[1]);
            c.flat_b = static_cast<int>(col[2]);
            if (c.tex && !c.modulate) c.flat_r = c.flat_g = c.flat_b = 255;
        } else if (c.tex && !c.modulate) {
            for (ClipVertex& v : poly)
                v.r = v.g = v.b = 255;
        }
        if (o0 | o1 | o2) n = ClipPolygon(st, o0 | o1 | o2, poly, n);
        if (n < 3) continue;
        bool behind = false;
        for (int k = 0; k < n; ++k)
            behind = behind || !(poly[k].w > 1e-20f);
        if (behind) continue;
        // Wrapped texture coordinates are brought near zero.
        if (c.tex) {
            float umin = poly[0].u, vmin = poly[0].v;
            for (int k = 1; k < n; ++k) {
                umin = std::min(umin, poly[k].u);
                vmin = std::min(vmin, poly[k].v);
            }
            const float pu = c.address_u == SR_MIRROR ? 2 * tw : tw, pv = c.address_v == SR_MIRROR ? 2 * th : th;
            const float su = c.address_u == SR_CLAMP ? 0 : std::floor(umin / pu) * pu;
            const float sv = c.address_v == SR_CLAMP ? 0 : std::floor(vmin / pv) * pv;
            for (int k = 0; k < n; ++k) {
                poly[k].u = std::clamp(poly[k].u - su, -30000.0f, 30000.0f);
                poly[k].v = std::clamp(poly[k].v - sv, -30000.0f, 30000.0f);
            }
        }
        SrVertex sv[kMaxPolygon];
        for (int k = 0; k < n; ++k)
            sv[k] = Project(sc, poly[k]);
        // Front faces run clockwise on the screen (counter-clockwise in
        // the view, seen from the eye).
        if (cull_back) {
            float area = 0;
            for (int k = 0; k < n; ++k) {
                const SrVertex& a = sv[k];
                const SrVertex& b = sv[(k + 1) % n];
                area += a.x * b.y - b.x * a.y;
            }
            if (area >= 0) continue;
        }
        for (int k = 1; k + 1 < n; ++k) {
            if (divert) {
                SrVertex tri[3] = {sv[0], sv[k], sv[k + 1]};
                if (!p.smooth)
                    for (SrVertex& t : tri) {
                        t.r = static_cast<float>(c.flat_r);
                        t.g = static_cast<float>(c.flat_g);
                        t.b = static_cast<float>(c.flat_b);
                    }
                if (Divert(r, &heap_context, c, tri)) {
                    // Drawn at the scene's end, after the bounds are read:
                    // the pixels it can cover count as written now.
                    float x0 = tri[0].x, x1 = tri[0].x, y0 = tri[0].y, y1 = tri[0].y;
                    for (const SrVertex& t : tri) {
                        x0 = std::min(x0, t.x);
                        x1 = std::max(x1, t.x);
                        y0 = std::min(y0, t.y);
                        y1 = std::max(y1, t.y);
                    }
                    const int px0 = std::max(0, static_cast<int>(std::ceil(x0 - 0.5f)));
                    const int px1 = std::min(c.width - 1, static_cast<int>(std::ceil(x1 - 0.5f)) - 1);
                    const int py0 = std::max(0, static_cast<int>(std::ceil(y0 - 0.5f)));
                    const int py1 = std::min(c.height - 1, static_cast<int>(std::ceil(y1 - 0.5f)) - 1);
                    if (px0 <= px1 && py0 <= py1) {
                        c.written_x0 = std::min(c.written_x0, px0);
                        c.written_x1 = std::max(c.written_x1, px1);
                        c.written_y0 = std::min(c.written_y0, py0);
                        c.written_y1 = std::max(c.written_y1, py1);
                    }
                    continue;
                }
            }
            SrTriangle(c, sv[0], sv[k], sv[k + 1]);
        }
    }
    Accumulate(r, c);
}

const Parts& PartsOf(Renderer* r, void* group_state, vx_object* state)
{
    if (group_state) return static_cast<StoredState*>(group_state)->state.parts;
    if (state) return reinterpret_cast<StoredState*>(state)->state.parts;
    return r->state.parts;
}

vx_error DrawModel(vx_object* self, void* prepared, vx_object* state, vx_token type, bool on_screen)
{
    Renderer* r = reinterpret_cast<Geometry*>(self)->renderer;
    const auto* pm = static_cast<const vx_prepared_model*>(prepared);
    if (!pm) return VX_ERROR_FAILED;
    for (int i = 0; i < pm->ngroups; ++i) {
        const vx_prepared_group& g = pm->groups[i];
        // A copy: the scratch context is reused by the group's draw.
        const Parts parts = PartsOf(r, g.material_state, state);
        DrawGroup(r, g, parts, type, on_screen);
    }
    return VX_OK;
}

vx_error ModelRender(vx_object* self, vx_object*, void* prepared, vx_object* state, vx_token type)
{
    return DrawModel(self, prepared, state, type, false);
}

// Known to lie inside the view volume and every clip plane: nothing to clip.
vx_error ModelRenderOnScreen(vx_object* self, vx_object*, void* prepared, vx_object* state, vx_token type)
{
    return DrawModel(self, prepared, state, type, true);
}

// No stored copies: the engine keeps the prepared data.
vx_error ModelStore(vx_object*, vx_object*, vx_object**, void*, vx_token, vx_token_value*) { return VX_ERROR_FAILED; }

// The diverted primitives, farthest bucket first.
vx_error BucketsRender(vx_object*, vx_object*, void** buckets, vx_uint32 count)
{
    for (vx_uint32 i = count; i-- > 0;) {
        for (auto* p = static_cast<HeapPrimitive*>(buckets[i]); p; p = static_cast<HeapPrimitive*>(p->next))
            SrTriangle(*p->context, p->v[0], p->v[1], p->v[2]);
    }
    return VX_OK;
}

// Lights count vertices with the current state: colours packed as the
// engine packs them (index, red, green, blue), the index the colour's
// brightness placed within the material's index base and range.
vx_error LightingRender(vx_object* self, vx_object*, const void* positions, const void* normals, vx_uint32* colours,
                        const void* model_colours, const vx_uint16* numbers, vx_int32 ps, vx_int32 ns, vx_int32 cs,
                        vx_int32 ms, vx_int32 count)
{
    Renderer* r = reinterpret_cast<Geometry*>(self)->renderer;
    if (!positions || !normals || !colours) return VX_ERROR_FAILED;
    const State& st = r->state;
    const Surface& s = st.parts.surf;
    const auto* pp = static_cast<const unsigned char*>(positions);
    const auto* np = static_cast<const unsigned char*>(normals);
    const auto* mp = static_cast<const unsigned char*>(model_colours);
    auto* cp = reinterpret_cast<unsigned char*>(colours);
    for (vx_int32 i = 0; i < count; ++i) {
        vx_vector3 p, n, view, vn;
        std::memcpy(&p, pp + static_cast<std::ptrdiff_t>(i) * ps, sizeof p);
        std::memcpy(&n, np + static_cast<std::ptrdiff_t>(i) * ns, sizeof n);
        VxMatrix34ApplyP(&view, &p, &st.matrix.model_to_view);
        VxMatrix34ApplyV(&vn, &n, &st.matrix.model_to_view);
        Unit(&vn);
        float base[3];
        BaseColour(s.colour, base);
        if (s.colour_source == VX_TOKEN_GEOMETRY && mp && numbers) {
            const unsigned char* b = mp + static_cast<std::ptrdiff_t>(numbers[i]) * ms;
            base[0] = b[1];
            base[1] = b[2];
            base[2] = b[3];
        }
        float out[3];
        Light3(st, s, view, vn, base, out);
        const auto red = static_cast<vx_uint32>(out[0]), grn = static_cast<vx_uint32>(out[1]),
                   blu = static_cast<vx_uint32>(out[2]);
        const vx_uint32 bright = (red * 77 + grn * 151 + blu * 28) >> 8;
        const auto index = static_cast<vx_uint32>(st.parts.prim.index_base +
                                                  static_cast<vx_int32>(bright) * st.parts.prim.index_range / 256) &
                           255;
        const vx_uint32 packed = index << 24 | red << 16 | grn << 8 | blu;
        std::memcpy(cp + static_cast<std::ptrdiff_t>(i) * cs, &packed, sizeof packed);
    }
    return VX_OK;
}

void GeometryFree(vx_object*) {}  // a part of its renderer

const vx_model_geometry_dispatch kModelTable = [] {
    vx_model_geometry_dispatch t{};
    t.free = GeometryFree;
    t.render = ModelRender;
    t.renderOnScreen = ModelRenderOnScreen;
    t.store = ModelStore;
    return t;
}();

const vx_bucket_geometry_dispatch kBucketTable = [] {
    vx_bucket_geometry_dispatch t{};
    t.free = GeometryFree;
    t.render = BucketsRender;
    return t;
}();

const vx_lighting_geometry_dispatch kLightingTable = [] {
    vx_lighting_geometry_dispatch t{};
    t.free = GeometryFree;
    t.render = LightingRender;
    return t;
}();

// REJECT when every corner lies beyond one plane of the view volume or one
// enabled clip plane, ACCEPT when every corner lies inside all of them.
vx_error BoundsTest(vx_object* self, vx_token* presult, const vx_bounds* b)
{
    Renderer* r = AsRenderer(self);
    if (!presult || !b) return VX_ERROR_FAILED;
    vx_uint32 all_out = ~0u, any_out = 0;
    for (int i = 0; i < 8; ++i) {
        vx_vector3 p, view;
        for (int k = 0; k < 3; ++k)
            p.v[k] = (i >> k & 1) ? b->max.v[k] : b->min.v[k];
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

void RendererFree(vx_object* self)
{
    Renderer* r = AsRenderer(self);
    r->~Renderer();
    VxResFree(r);
}

vx_error RendererQuery(vx_object* self, vx_value* pvalue, vx_token token)
{
    if (token == VX_TOKEN_RENDERER_FACILITY_O) {
        pvalue->p = AsRenderer(self)->facility;
        return VX_OK;
    }
    return VX_ERROR_TOKEN_NOT_HANDLED;
}

vx_error RendererFind(vx_object* self, vx_object** pobject, vx_token type, const char*, vx_token_value*)
{
    Renderer* r = AsRenderer(self);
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

// ---- device and facility -------------------------------------------------------------

struct Device {
    vx_object head;
    vx_object renderers;
};

constexpr const char* kFacilityName = "Default-Renderer";

vx_error RendererNew(vx_object* self, vx_object** prenderer, vx_token_value* tvl)
{
    auto* r = static_cast<Renderer*>(VxResAllocate(nullptr, sizeof(Renderer), VX_RES_CLASS_OBJECT_DATA));
    if (!r) return VX_ERROR_OUT_OF_MEMORY;
    new (r) Renderer{};
    r->head.dispatch = &kRendererTable;
    r->facility = self;
    r->model = {{&kModelTable}, r, VX_TOKEN_GEOMETRY_V1_MODEL};
    r->buckets = {{&kBucketTable}, r, VX_TOKEN_GEOMETRY_V1_BUCKETS};
    r->lighting = {{&kLightingTable}, r, VX_TOKEN_GEOMETRY_LIGHTING};
    VxMatrix34Identity(&r->state.matrix.model_to_view);
    for (const vx_token_value* p = tvl; p && p->t; ++p)
        if (p->t == VX_TOKEN_DESTINATION_O) r->destination = static_cast<vx_pixelmap*>(p->v.p);
    r->state.colour_buffer = r->destination;
    r->stack.reserve(32);
    ResetRect(r);
    *prenderer = &r->head;
    return VX_OK;
}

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

extern "C" __attribute__((visibility("default"))) vx_object* VxDrv1Begin(const char*)
{
    auto* d = static_cast<Device*>(VxResAllocate(nullptr, sizeof(Device), VX_RES_CLASS_OBJECT_DATA));
    if (!d) return nullptr;
    d->head.dispatch = &kDeviceTable;
    d->renderers.dispatch = &kRendererFacilityTable;
    return &d->head;
}
