// A renderer that draws nothing and writes down every call it gets, for
// the engine's tests of its drawing side. It is a driver module like any
// other: the engine reaches it through "VxDrv1Begin" and the method tables
// of its objects, and it uses only the driver-visible engine headers.
//
// The device "recorder" holds one output facility, "Recorder 320x200",
// whose screen names the renderer facility "Recorder-Renderer". A renderer
// keeps the matrix part (model-to-view with its push and pop, and
// view-to-screen), tests bounds against the view volume and reports the
// screen rectangle of the last model drawn; everything else is only
// written down. The journal of the latest renderer, one line per call, is
// the TITLE_CSTR property of the
// renderer and of the device. With the argument "lighting=none" the renderer
// offers no lighting geometry, so that its start fails.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "engine/core/VxRegistry.h"
#include "engine/core/VxResource.h"
#include "engine/device/VxDevice.h"
#include "engine/device/VxObject.h"
#include "engine/math/VxMatrix.h"
#include "engine/objdb/VxModelPrep.h"
#include "engine/objdb/VxOrderTable.h"
#include "engine/objdb/VxRenderer.h"
#include "engine/pixelmap/VxPixelmap.h"
#include "engine/pixelmap/VxPixelmapGeneric.h"

namespace {

// ---- the journal ----

std::string g_journal;
// Entries are added by Make and RendererNew and removed when their objects are freed, so Name can
// print a stable label instead of an address; lookups go by the address the engine hands back.
std::map<const void*, std::string> g_names;  // objects made here, by name
// One counter serves states and buffers, so their numbers interleave: a state, then a buffer, then
// a state are named S1, B2, S3. RendererNew resets it, so each renderer's journal starts again at
// 1.
int g_made = 0;
// Set by VxDrv1Begin from its argument text and read by RendererFind each time lighting geometry
// is looked up.
bool g_no_lighting = false;

// Null prints as "null" and any pointer not made here prints as "ptr", so a journal holds no
// addresses and reads the same from run to run.
std::string Name(const void* p)
{
    if (!p) return "null";
    auto it = g_names.find(p);
    return it != g_names.end() ? it->second : "ptr";
}

// Joins n scalars with commas in %g form, which keeps six significant digits; for example {1, 0.5,
// -0} gives "1,0.5,0".
std::string Floats(const vx_scalar* f, int n)
{
    std::string s;
    char b[32];
    for (int i = 0; i < n; ++i) {
        // Adding zero turns -0 into 0: the sign of a zero says nothing here.
        std::snprintf(b, sizeof b, "%s%g", i ? "," : "", static_cast<double>(f[i]) + 0.0);
        s += b;
    }
    return s;
}

bool EndsWith(const std::string& s, const char* tail)
{
    const std::size_t n = std::strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// Tokens the registry cannot name are printed as their number, so the journal line is still
// written.
std::string TokenName(vx_token t)
{
    const char* s = VxTokenIdentifier(t);
    return s ? s : std::to_string(t);
}

// "TOKEN=value", the value shown by the token's kind.
std::string Pair(vx_token t, vx_value v)
{
    // The suffix of the token's identifier picks how v is read, so a token with no identifier
    // (printed as a number) falls to the unsigned case.
    const std::string name = TokenName(t);
    std::string value;
    const auto* f = static_cast<const vx_scalar*>(v.p);
    // Matrix and vector tokens carry a pointer to their scalars: 12 for a 3x4 matrix, 16 for 4x4,
    // 6 for 2x3.
    if (EndsWith(name, "_M34_F")) {
        value = f ? Floats(f, 12) : "null";
    } else if (EndsWith(name, "_M4_F")) {
        value = f ? Floats(f, 16) : "null";
    } else if (EndsWith(name, "_M23_F")) {
        value = f ? Floats(f, 6) : "null";
    } else if (EndsWith(name, "_V2_F") || EndsWith(name, "_V3_F") || EndsWith(name, "_V4_F")) {
        // The digit before "_F" gives the length; in "..._V3_F" the third character from the end
        // is '3', so three scalars are printed.
        value = f ? Floats(f, name[name.size() - 3] - '0') : "null";
    } else if (EndsWith(name, "_F")) {
        value = Floats(&v.f, 1);
    } else if (EndsWith(name, "_T")) {
        value = TokenName(v.t);
    } else if (EndsWith(name, "_O") || EndsWith(name, "_P")) {
        value = Name(v.p);
    } else {
        // Any other kind is printed as its unsigned 32-bit member.
        value = std::to_string(v.u32);
    }
    return name + "=" + value;
}

// Stops at the first entry whose token is 0; a null list gives an empty string.
std::string List(const vx_token_value* tvl)
{
    std::string s;
    for (const vx_token_value* p = tvl; p && p->t; ++p)
        s += (s.empty() ? "" : " ") + Pair(p->t, p->v);
    return s;
}

void Log(const std::string& line) { g_journal += line + "\n"; }

// Lowercase hex with no prefix, so a mask of 255 is written as "ff".
std::string Hex(vx_uint32 u)
{
    char b[16];
    std::snprintf(b, sizeof b, "%x", u);
    return b;
}

// ---- made objects ----

// Stored states and buffers: a block each, named when made.
struct Made {
    // The header must stay first: the engine passes &head back to MadeFree, and that address is
    // the key Make stored in g_names.
    vx_object head;
};

// Logs before erasing so the line still shows the object's name.
void MadeFree(vx_object* self)
{
    Log("free " + Name(self));
    g_names.erase(self);
    VxResFree(self);
}

// Only free is filled; value-initialisation leaves every other slot null.
const vx_object_dispatch kStateTable = [] {
    vx_object_dispatch t{};
    t.free = MadeFree;
    return t;
}();

// The pixelmap is named by its identifier, or "?" when there is none.
vx_error BufferUpdate(vx_object* self, vx_pixelmap* pixelmap, vx_token_value* tvl)
{
    Log("update " + Name(self) + " " + (pixelmap && pixelmap->identifier ? pixelmap->identifier : "?") + " " +
        List(tvl));
    return VX_OK;
}

const vx_stored_buffer_dispatch kBufferTable = [] {
    vx_stored_buffer_dispatch t{};
    t.free = MadeFree;
    t.update = BufferUpdate;
    return t;
}();

// The block has no parent and no constructor runs, which the plain header allows. On allocation
// failure nothing is named and null is returned.
vx_object* Make(const vx_object_dispatch* table, const char* prefix)
{
    auto* m = static_cast<Made*>(VxResAllocate(nullptr, sizeof(Made), VX_RES_CLASS_OBJECT_DATA));
    if (!m) return nullptr;
    m->head.dispatch = table;
    g_names[m] = prefix + std::to_string(++g_made);
    return &m->head;
}

// ---- the renderer ----

struct Renderer;

// The header comes first so that ModelRender can turn the engine's object pointer back into a
// Geometry and reach its renderer.
struct Geometry {
    vx_object head;
    Renderer* renderer;
    vx_token type;
};

// The header comes first so AsRenderer's cast holds. Because of the vector, RendererNew builds
// this in place and RendererFree runs its destructor.
struct Renderer {
    vx_object head;
    vx_object* facility;
    Geometry model, buckets, lighting;
    // Holds copies of model_to_view only; the push and pop masks are not consulted.
    std::vector<vx_matrix34> stack;
    vx_matrix34 model_to_view;
    vx_matrix4 view_to_screen;
    // Order is minimum x, minimum y, maximum x, maximum y, each divided by w.
    vx_scalar rect[4];  // screen bounds of the last model drawn
};

Renderer* AsRenderer(vx_object* self) { return reinterpret_cast<Renderer*>(self); }

// Projects a model-space point; false when behind the eye.
bool Project(Renderer* r, const vx_vector3& p, vx_scalar out[4])
{
    vx_vector3 v;
    // The point goes through the 3x4 model-to-view matrix first, then as a row vector (x, y, z, 1)
    // through view_to_screen, out[c] summing in[k] times m[k][c].
    VxMatrix34ApplyP(&v, &p, &r->model_to_view);
    const vx_scalar in[4] = {v.v[0], v.v[1], v.v[2], 1.0f};
    for (int c = 0; c < 4; ++c) {
        out[c] = 0;
        for (int k = 0; k < 4; ++k)
            out[c] += in[k] * r->view_to_screen.m[k][c];
    }
    // Until a view-to-screen matrix is set it stays zero from RendererNew, so w is 0 and every
    // point counts as behind the eye.
    return out[3] > 0;
}

// The geometry names are erased because their addresses lie inside this block, which is about to
// be released.
void RendererFree(vx_object* self)
{
    Log("free renderer");
    Renderer* r = AsRenderer(self);
    g_names.erase(&r->model);
    g_names.erase(&r->buckets);
    g_names.erase(&r->lighting);
    // Runs the destructor that matches the placement new in RendererNew, releasing the stack's
    // storage before the block is freed.
    r->~Renderer();
    VxResFree(r);
}

vx_error RendererQuery(vx_object* self, vx_value* pvalue, vx_token token)
{
    if (token == VX_TOKEN_RENDERER_FACILITY_O) {
        pvalue->p = AsRenderer(self)->facility;
        return VX_OK;
    }
    if (token == VX_TOKEN_TITLE_CSTR) {
        // The pointer stays valid only until the journal next changes, and almost every call here
        // logs.
        pvalue->s = g_journal.c_str();
        return VX_OK;
    }
    return VX_ERROR_TOKEN_NOT_HANDLED;
}

// Geometry is matched by type token alone; the name pattern and the list are ignored.
vx_error RendererFind(vx_object* self, vx_object** pobject, vx_token type, const char*, vx_token_value*)
{
    Renderer* r = AsRenderer(self);
    for (Geometry* g : {&r->model, &r->buckets, &r->lighting}) {
        if (g->type != type) continue;
        // Lighting is found but refused when the device began with "lighting=none", so the
        // renderer's start fails.
        if (type == VX_TOKEN_GEOMETRY_LIGHTING && g_no_lighting) break;
        *pobject = &g->head;
        return VX_OK;
    }
    return VX_ERROR_FAILED;
}

vx_error StateStoredNew(vx_object*, vx_object** pstate, vx_uint32 mask, vx_token_value* tvl)
{
    *pstate = Make(&kStateTable, "S");
    // Logged even when Make failed, with the name "null", before OUT_OF_MEMORY is returned.
    Log("state new " + Name(*pstate) + " " + Hex(mask) + (tvl ? " " + List(tvl) : ""));
    return *pstate ? VX_OK : VX_ERROR_OUT_OF_MEMORY;
}

vx_error BufferStoredNew(vx_object*, vx_object** pbuffer, vx_token use, vx_pixelmap* pixelmap, vx_token_value* tvl)
{
    *pbuffer = Make(&kBufferTable, "B");
    Log("buffer new " + Name(*pbuffer) + " " + TokenName(use) + " " +
        (pixelmap && pixelmap->identifier ? pixelmap->identifier : "?") + " " + List(tvl));
    return *pbuffer ? VX_OK : VX_ERROR_OUT_OF_MEMORY;
}

// Only the two matrix tokens of the MATRIX part change what the renderer draws with; every other
// set is journal only. A null pointer is ignored.
void Keep(Renderer* r, vx_token part, vx_token token, vx_value v)
{
    if (part != VX_TOKEN_MATRIX || !v.p) return;
    if (token == VX_TOKEN_MODEL_TO_VIEW_M34_F) std::memcpy(&r->model_to_view, v.p, sizeof(vx_matrix34));
    if (token == VX_TOKEN_VIEW_TO_SCREEN_M4_F) std::memcpy(&r->view_to_screen, v.p, sizeof(vx_matrix4));
}

vx_error PartSet(vx_object* self, vx_token part, vx_int32 index, vx_token token, vx_value value)
{
    // Index 0 is left out of the line; index 2 is written as "[2]" after the part's name.
    Log("set " + TokenName(part) + (index ? "[" + std::to_string(index) + "]" : "") + " " + Pair(token, value));
    Keep(AsRenderer(self), part, token, value);
    return VX_OK;
}

vx_error PartSetMany(vx_object* self, vx_token part, vx_int32 index, vx_token_value* tvl, vx_int32* pcount)
{
    Log("set " + TokenName(part) + (index ? "[" + std::to_string(index) + "]" : "") + " " + List(tvl));
    vx_int32 n = 0;
    // Every entry before the terminator is counted as taken, whether or not Keep used it.
    for (const vx_token_value* p = tvl; p && p->t; ++p, ++n)
        Keep(AsRenderer(self), part, p->t, p->v);
    if (pcount) *pcount = n;
    return VX_OK;
}

// Only the two kept matrices can be read back; the copy goes into the caller's buffer and pvalue
// points at that buffer.
vx_error PartQuery(vx_object* self, vx_token part, vx_int32, vx_value* pvalue, void* buffer, std::size_t size,
                   vx_token token)
{
    Log("query " + TokenName(part) + " " + TokenName(token));
    Renderer* r = AsRenderer(self);
    const void* from = nullptr;
    std::size_t n = 0;
    if (part == VX_TOKEN_MATRIX && token == VX_TOKEN_MODEL_TO_VIEW_M34_F) {
        from = &r->model_to_view;
        n = sizeof(vx_matrix34);
    } else if (part == VX_TOKEN_MATRIX && token == VX_TOKEN_VIEW_TO_SCREEN_M4_F) {
        from = &r->view_to_screen;
        n = sizeof(vx_matrix4);
    }
    if (!from) return VX_ERROR_TOKEN_NOT_HANDLED;
    // A buffer smaller than the matrix gives BUFFER_TOO_SMALL and leaves the buffer untouched.
    if (size < n) return VX_ERROR_BUFFER_TOO_SMALL;
    std::memcpy(buffer, from, n);
    if (pvalue) pvalue->p = buffer;
    return VX_OK;
}

vx_error PartQueryMany(vx_object* self, vx_token part, vx_int32, vx_token_value* tvl, void* buffer, std::size_t size,
                       vx_int32* pcount)
{
    Renderer* r = AsRenderer(self);
    // The line is written for every part; the rectangle is added only for BOUNDS.
    Log("query " + TokenName(part) + " " + List(tvl) + (part == VX_TOKEN_BOUNDS ? " -> " + Floats(r->rect, 4) : ""));
    // A buffer smaller than the four scalars gets the same answer as any part other than BOUNDS.
    if (part != VX_TOKEN_BOUNDS || size < sizeof r->rect) return VX_ERROR_TOKEN_NOT_HANDLED;
    std::memcpy(buffer, r->rect, sizeof r->rect);
    if (pcount) *pcount = 2;
    return VX_OK;
}

vx_error ModelMul(vx_object* self, const vx_matrix34* m)
{
    Log("mul " + Floats(&m->m[0][0], 12));
    // Applied to the kept model-to-view, so the next BoundsTest and Cover project through it.
    VxMatrix34Pre(&AsRenderer(self)->model_to_view, m);
    return VX_OK;
}

vx_error ModelInvert(vx_object* self)
{
    Log("invert");
    Renderer* r = AsRenderer(self);
    // The inverse is built from a copy, so the routine never reads the matrix it is writing.
    const vx_matrix34 m = r->model_to_view;
    VxMatrix34Inverse(&r->model_to_view, &m);
    return VX_OK;
}

vx_error StatePush(vx_object* self, vx_uint32 mask)
{
    Log("push " + Hex(mask));
    // The stack grows by one copy per push, with no limit.
    AsRenderer(self)->stack.push_back(AsRenderer(self)->model_to_view);
    return VX_OK;
}

vx_error StatePop(vx_object* self, vx_uint32 mask)
{
    Log("pop " + Hex(mask));
    Renderer* r = AsRenderer(self);
    // The pop is logged before an empty stack is refused.
    if (r->stack.empty()) return VX_ERROR_FAILED;
    r->model_to_view = r->stack.back();
    r->stack.pop_back();
    return VX_OK;
}

// Stored states hold nothing, so save and load only write a line.
vx_error StateSave(vx_object*, vx_object* state, vx_uint32 mask)
{
    Log("save " + Name(state) + " " + Hex(mask));
    return VX_OK;
}

vx_error StateLoad(vx_object*, vx_object* state, vx_uint32 mask)
{
    Log("load " + Name(state) + " " + Hex(mask));
    return VX_OK;
}

vx_error StateDefault(vx_object*, vx_uint32 mask)
{
    Log("default " + Hex(mask));
    return VX_OK;
}

// REJECT when every corner lies beyond one plane of the view volume,
// ACCEPT when every corner lies inside it.
vx_error BoundsTest(vx_object* self, vx_token* presult, const vx_bounds* b)
{
    Renderer* r = AsRenderer(self);
    // Six plane bits, two per axis: bit 2k for beyond +w, bit 2k+1 for beyond -w. all_out keeps
    // the bits every corner sets; any_out keeps the bits some corner sets.
    unsigned all_out = 0x3F, any_out = 0;
    for (int i = 0; i < 8; ++i) {
        vx_vector3 p;
        for (int k = 0; k < 3; ++k)
            p.v[k] = (i >> k & 1) ? b->max.v[k] : b->min.v[k];
        vx_scalar s[4];
        // The behind-the-eye result is ignored; corners with w <= 0 are still classed by the same
        // comparisons.
        Project(r, p, s);
        unsigned out = 0;
        for (int k = 0; k < 3; ++k) {
            // For s = (2, 0, 0, 1), 2 > 1 sets bit 0, so that corner is beyond the +x plane.
            if (s[k] > s[3]) out |= 1u << (2 * k);
            if (s[k] < -s[3]) out |= 2u << (2 * k);
        }
        all_out &= out;
        any_out |= out;
    }
    *presult = all_out ? VX_TOKEN_REJECT : any_out ? VX_TOKEN_PARTIAL : VX_TOKEN_ACCEPT;
    Log("bounds " + Floats(&b->min.v[0], 3) + " " + Floats(&b->max.v[0], 3) + " " + TokenName(*presult));
    return VX_OK;
}

vx_error FrameEnd(vx_object*, vx_uint32 flags)
{
    Log("frame end " + std::to_string(flags));
    return VX_OK;
}

// The screen bounds of the prepared vertices, in units of half the
// screen, as a renderer reports the area a model covered.
void Cover(Renderer* r, const vx_prepared_model* pm)
{
    // The extremes start inverted so the first projected vertex sets both ends; if none projects,
    // the rectangle stays (1e30, 1e30, -1e30, -1e30).
    r->rect[0] = r->rect[1] = 1e30f;
    r->rect[2] = r->rect[3] = -1e30f;
    for (int g = 0; pm && g < pm->ngroups; ++g)
        for (int i = 0; i < pm->groups[g].nvertices; ++i) {
            vx_scalar s[4];
            if (!Project(r, pm->groups[g].vertices[i].p, s)) continue;
            for (int k = 0; k < 2; ++k) {
                // Dividing by w gives screen units; s = (1, -0.5, z, 2) gives the point (0.5,
                // -0.25).
                r->rect[k] = std::fmin(r->rect[k], s[k] / s[3]);
                r->rect[2 + k] = std::fmax(r->rect[2 + k], s[k] / s[3]);
            }
        }
}

vx_error ModelRender(vx_object* self, vx_object*, void* prepared, vx_object* state, vx_token type)
{
    // self is the model geometry's header, first in its Geometry, so the cast reaches the back
    // pointer to the renderer.
    Geometry* g = reinterpret_cast<Geometry*>(self);
    Log("draw " + Name(state) + " " + TokenName(type));
    // Each draw overwrites the rectangle, so a later bounds query sees only the last model.
    Cover(g->renderer, static_cast<vx_prepared_model*>(prepared));
    return VX_OK;
}

vx_error ModelRenderOnScreen(vx_object* self, vx_object*, void* prepared, vx_object* state, vx_token type)
{
    Geometry* g = reinterpret_cast<Geometry*>(self);
    Log("draw on screen " + Name(state) + " " + TokenName(type));
    Cover(g->renderer, static_cast<vx_prepared_model*>(prepared));
    return VX_OK;
}

vx_error BucketsRender(vx_object*, vx_object*, void** buckets, vx_uint32 count)
{
    int chains = 0;
    // Only non-null chain heads are counted; entries {p, null, q, null} with count 4 log "buckets
    // 4 2".
    for (vx_uint32 i = 0; i < count; ++i)
        if (buckets[i]) ++chains;
    Log("buckets " + std::to_string(count) + " " + std::to_string(chains));
    return VX_OK;
}

// Writes down each vertex as read through the strides: position, normal
// and the model vertex's colour bytes; its colour becomes those bytes
// packed as the engine packs them (index, red, green, blue).
vx_error LightingRender(vx_object*, vx_object*, const void* positions, const void* normals, vx_uint32* colours,
                        const void* model_colours, const vx_uint16* numbers, vx_int32 ps, vx_int32 ns, vx_int32 cs,
                        vx_int32 ms, vx_int32 count)
{
    std::string line = "light " + std::to_string(ps) + " " + std::to_string(ns) + " " + std::to_string(cs) + " " +
                       std::to_string(ms) + " " + std::to_string(count);
    const auto* p = static_cast<const unsigned char*>(positions);
    const auto* n = static_cast<const unsigned char*>(normals);
    const auto* m = static_cast<const unsigned char*>(model_colours);
    auto* c = reinterpret_cast<unsigned char*>(colours);
    // Vertices are read only when all five arrays are given; otherwise the line has just the
    // strides and the count.
    for (vx_int32 i = 0; p && n && m && c && numbers && i < count; ++i) {
        vx_scalar f[3];
        // Copying from byte offsets lets a stride that is not a multiple of the scalar size be
        // read.
        std::memcpy(f, p + i * ps, sizeof f);
        line += " p" + Floats(f, 3);
        std::memcpy(f, n + i * ns, sizeof f);
        line += " n" + Floats(f, 3);
        // The model colour is picked by the vertex's number, not by its place in this batch, at
        // stride ms.
        const unsigned char* b = m + numbers[i] * ms;
        // Bytes {1, 0xff, 0x80, 0} pack to 0x1ff8000, logged as "1ff8000".
        const vx_uint32 packed = vx_uint32{b[0]} << 24 | vx_uint32{b[1]} << 16 | vx_uint32{b[2]} << 8 | b[3];
        line += " v" + std::to_string(numbers[i]) + "=" + Hex(packed);
        // Written in host byte order at stride cs into the caller's colours.
        std::memcpy(c + i * cs, &packed, sizeof packed);
    }
    Log(line);
    return VX_OK;
}

void GeometryFree(vx_object*) {}  // a part of its renderer

const vx_model_geometry_dispatch kModelTable = [] {
    vx_model_geometry_dispatch t{};
    t.free = GeometryFree;
    t.render = ModelRender;
    t.renderOnScreen = ModelRenderOnScreen;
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

// ---- device, facilities and screen ----

struct Device {
    vx_object head;
    vx_object output;
    vx_object renderers;
};

// The pixelmap comes first so ScreenQuery can cast back to the Screen.
struct Screen {
    vx_pixelmap pm;
    vx_object* renderers;
};

Device* g_device = nullptr;

vx_error RendererNew(vx_object* self, vx_object** prenderer, vx_token_value* tvl)
{
    // Clearing here makes the journal hold only the latest renderer's calls.
    g_journal.clear();
    g_made = 0;
    Log("renderer new " + List(tvl));
    auto* r = static_cast<Renderer*>(VxResAllocate(nullptr, sizeof(Renderer), VX_RES_CLASS_OBJECT_DATA));
    if (!r) return VX_ERROR_OUT_OF_MEMORY;
    // Value-initialisation leaves both matrices and the rectangle zero and the stack empty before
    // the fields below are set.
    new (r) Renderer{};
    r->head.dispatch = &kRendererTable;
    r->facility = self;
    r->model = {{&kModelTable}, r, VX_TOKEN_GEOMETRY_V1_MODEL};
    r->buckets = {{&kBucketTable}, r, VX_TOKEN_GEOMETRY_V1_BUCKETS};
    r->lighting = {{&kLightingTable}, r, VX_TOKEN_GEOMETRY_LIGHTING};
    g_names[&r->model] = "model";
    g_names[&r->buckets] = "buckets";
    g_names[&r->lighting] = "lighting";
    // Model-to-view starts as identity; view-to-screen stays zero until set.
    VxMatrix34Identity(&r->model_to_view);
    *prenderer = &r->head;
    return VX_OK;
}

vx_error ScreenFree(vx_pixelmap* self)
{
    VxResFree(self);
    return VX_OK;
}

vx_error ScreenQuery(vx_pixelmap* self, vx_value* pvalue, vx_token token)
{
    if (token != VX_TOKEN_RENDERER_FACILITY_O) return VX_ERROR_TOKEN_NOT_HANDLED;
    // The screen names the device's renderer facility, which is how a renderer is reached from an
    // opened screen.
    pvalue->p = reinterpret_cast<Screen*>(self)->renderers;
    return VX_OK;
}

const vx_device_pixelmap kScreenTable = [] {
    vx_device_pixelmap t{};
    t.free = ScreenFree;
    t.query = ScreenQuery;
    return t;
}();

// The list is ignored: every screen is 320x200 RGB 565 with no pixel access, and no pixel memory
// is allocated.
vx_error PixelmapNew(vx_object*, vx_pixelmap** ppixelmap, vx_token_value*)
{
    auto* s = static_cast<Screen*>(VxResAllocate(nullptr, sizeof(Screen), VX_RES_CLASS_OBJECT_DATA));
    if (!s) return VX_ERROR_OUT_OF_MEMORY;
    s->pm.dispatch = &kScreenTable;
    s->pm.identifier = "recorder screen";
    s->pm.type = VX_PMT_RGB_565;
    s->pm.flags = VX_PMF_NO_ACCESS;
    s->pm.width = 320;
    s->pm.height = 200;
    // g_device is set by VxDrv1Begin before any facility can be reached.
    s->renderers = &g_device->renderers;
    *ppixelmap = &s->pm;
    return VX_OK;
}

// Facilities are embedded in the device block, so they free nothing themselves.
void PartFree(vx_object*) {}  // a part of the device

const char* FacilityIdentifier(vx_object* self)
{
    return self == &g_device->output ? "Recorder 320x200" : "Recorder-Renderer";
}

vx_token FacilityType(vx_object* self)
{
    return self == &g_device->output ? VX_TOKEN_OUTPUT_FACILITY : VX_TOKEN_RENDERER_FACILITY;
}

const vx_output_facility_dispatch kOutputTable = [] {
    vx_output_facility_dispatch t{};
    t.free = PartFree;
    t.identifier = FacilityIdentifier;
    t.type = FacilityType;
    t.pixelmapNew = PixelmapNew;
    return t;
}();

const vx_renderer_facility_dispatch kRendererFacilityTable = [] {
    vx_renderer_facility_dispatch t{};
    t.free = PartFree;
    t.identifier = FacilityIdentifier;
    t.type = FacilityType;
    t.rendererNew = RendererNew;
    return t;
}();

// Clearing g_device lets VxDrv1Begin make a new recorder.
void DeviceFree(vx_object* self)
{
    g_device = nullptr;
    VxResFree(self);
}

const char* DeviceIdentifier(vx_object*) { return "recorder"; }
vx_token DeviceType(vx_object*) { return VX_TOKEN_DEVICE; }

// A type of 0 matches either facility; the first, in the order output then renderers, whose
// identifier matches the pattern is returned.
vx_error DeviceFind(vx_object* self, vx_object** pobject, vx_token type, const char* pattern, vx_token_value*)
{
    Device* d = reinterpret_cast<Device*>(self);
    for (vx_object* f : {&d->output, &d->renderers}) {
        if (type != 0 && FacilityType(f) != type) continue;
        if (!VxNamePatternMatch(pattern, FacilityIdentifier(f))) continue;
        *pobject = f;
        return VX_OK;
    }
    return VX_ERROR_FAILED;
}

vx_error DeviceQuery(vx_object*, vx_value* pvalue, vx_token token)
{
    if (token != VX_TOKEN_TITLE_CSTR) return VX_ERROR_TOKEN_NOT_HANDLED;
    pvalue->s = g_journal.c_str();
    return VX_OK;
}

const vx_object_container_dispatch kDeviceTable = [] {
    vx_object_container_dispatch t{};
    t.free = DeviceFree;
    t.query = DeviceQuery;
    t.identifier = DeviceIdentifier;
    t.type = DeviceType;
    t.find = DeviceFind;
    return t;
}();

}  // namespace

extern "C" __attribute__((visibility("default"))) vx_object* VxDrv1Begin(const char* arguments)
{
    if (g_device) return nullptr;  // one recorder at a time
    auto* d = static_cast<Device*>(VxResAllocate(nullptr, sizeof(Device), VX_RES_CLASS_OBJECT_DATA));
    if (!d) return nullptr;
    d->head.dispatch = &kDeviceTable;
    d->output.dispatch = &kOutputTable;
    d->renderers.dispatch = &kRendererFacilityTable;
    g_device = d;
    // A substring search, so "lighting=none" counts anywhere in the text, as in "x=1
    // lighting=none"; null arguments leave lighting offered.
    g_no_lighting = arguments && std::strstr(arguments, "lighting=none") != nullptr;
    return &d->head;
}
