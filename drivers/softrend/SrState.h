// The software renderer's state: the parts the engine sets on a renderer
// (primitive, surface, cull, matrix, lights, clip planes, output, hidden
// surface, enable), the stored states and buffers it makes, and the
// renderer itself with its per-draw scratch. Shared by the renderer's
// state calls (SoftRend), clipping (SrClip), lighting (SrLight), the
// drawing context (SrDrawContext) and model drawing (SrModel).
#pragma once

#include <cstddef>
#include <vector>

#include "drivers/softrend/SrRaster.h"
#include "engine/device/VxObject.h"
#include "engine/math/VxMatrix.h"
#include "engine/objdb/VxOrderTable.h"
#include "engine/objdb/VxRenderer.h"
#include "engine/pixelmap/VxPixelmap.h"

namespace softrend {

// ---- state parts ----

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

// ---- stored objects ----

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

// ---- the renderer ----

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

inline Renderer* AsRenderer(vx_object* self) { return reinterpret_cast<Renderer*>(self); }

// One 8-bit channel of a packed 0xRRGGBB colour.
inline int Channel(vx_uint32 c, int shift) { return static_cast<int>(c >> shift & 255); }

// The free entry of the renderer's geometries: each is a part of its renderer.
void GeometryFree(vx_object*);

}  // namespace softrend
