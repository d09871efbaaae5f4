#include "drivers/softrend/SrModel.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "drivers/softrend/SrClip.h"
#include "drivers/softrend/SrDrawContext.h"
#include "drivers/softrend/SrLight.h"
#include "engine/objdb/VxModelPrep.h"

namespace softrend {
namespace {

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
        (*pheap_context)->span = nullptr;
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

// What a group's steps share once its vertices are set up.
struct GroupDraw {
    const vx_prepared_group* g;
    const Parts* parts;
    SrContext* c;
    Screen sc;
    int nv;
    bool prelit, environment, lit;
    float base[3];
    // Map coordinates are in texels: the texture's size, else 1.
    float tw, th;
    bool divert, cull_back, two_sided;
    // The copy of the context in the heap that the group's diverted
    // triangles share, made with the first of them.
    SrContext* heap_context;
};

// Transforms, lights and fogs vertex i of the group into the renderer's
// scratch, with its outcode.
void SetUpVertex(Renderer* r, const GroupDraw& d, int i, bool on_screen)
{
    const vx_prepared_group& g = *d.g;
    const SrContext& c = *d.c;
    const State& st = r->state;
    const Primitive& p = d.parts->prim;
    const Surface& s = d.parts->surf;
    const Matrix& mx = st.matrix;
    const vx_matrix23& mm = s.map_matrix;
    const float* base = d.base;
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
    if (d.environment) {
        // The eye's ray reflected in the surface, turned into the
        // environment's frame, picks the map coordinates.
        vx_vector3 n, dir = view, rv, re;
        VxMatrix34ApplyV(&n, &pv.n, &mx.model_to_view);
        Unit(&n);
        Unit(&dir);
        const float dn = dir.v[0] * n.v[0] + dir.v[1] * n.v[1] + dir.v[2] * n.v[2];
        for (int k = 0; k < 3; ++k)
            rv.v[k] = dir.v[k] - 2 * dn * n.v[k];
        if (mx.environment)
            VxMatrix34ApplyV(&re, &rv, &mx.view_to_environment);
        else
            re = rv;
        u = 0.5f + 0.5f * re.v[0];
        v = 0.5f - 0.5f * re.v[1];
    }
    cv.u = (u * mm.m[0][0] + v * mm.m[1][0] + mm.m[2][0]) * d.tw;
    cv.v = (u * mm.m[0][1] + v * mm.m[1][1] + mm.m[2][1]) * d.th;
    float col[3] = {base[0], base[1], base[2]};
    if (d.prelit && g.vertex_colours) {
        BaseColour(g.vertex_colours[i], col);
    } else if (d.lit) {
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

// The set-up step: the context for the group's parts, then every vertex
// transformed, lit and given its outcode. False when nothing can be drawn.
bool SetUpGroup(Renderer* r, const vx_prepared_group& g, const Parts& parts, bool on_screen, GroupDraw* d)
{
    SrContext& c = r->scratch_context;
    if (!MakeContext(r, parts, &c)) return false;
    const State& st = r->state;
    const Primitive& p = parts.prim;
    const Surface& s = parts.surf;
    d->g = &g;
    d->parts = &parts;
    d->c = &c;
    d->sc = ScreenOf(r);
    d->prelit = s.colour_source == VX_TOKEN_GEOMETRY;
    d->environment =
        s.mapping_source == VX_TOKEN_ENVIRONMENT_INFINITE || s.mapping_source == VX_TOKEN_ENVIRONMENT_LOCAL;
    d->lit = s.lighting && !d->prelit;
    c.smooth = p.smooth;
    BaseColour(s.colour, d->base);
    const int nv = g.nvertices;
    d->nv = nv;
    if (static_cast<int>(r->verts.size()) < nv) {
        r->verts.resize(static_cast<std::size_t>(nv));
        r->outcodes.resize(static_cast<std::size_t>(nv));
    }
    d->tw = c.tex ? static_cast<float>(c.tex_w) : 1.0f;
    d->th = c.tex ? static_cast<float>(c.tex_h) : 1.0f;
    for (int i = 0; i < nv; ++i)
        SetUpVertex(r, *d, i, on_screen);
    d->heap_context = nullptr;
    // Z-sorted scenes send every face to the order table.
    d->divert = Blended(c) || st.divert == VX_TOKEN_ALL;
    d->cull_back = parts.cull == VX_TOKEN_ONE_SIDED;
    d->two_sided = parts.cull == VX_TOKEN_TWO_SIDED;
    return true;
}

// The group's vertices as points, those inside everything only.
void DrawPoints(Renderer* r, const GroupDraw& d)
{
    for (int i = 0; i < d.nv; ++i)
        if (r->outcodes[static_cast<std::size_t>(i)] == 0)
            SrPoint(*d.c, Project(d.sc, r->verts[static_cast<std::size_t>(i)]));
}

// The group's edges as lines, each drawn edge once.
void DrawLines(Renderer* r, const GroupDraw& d)
{
    const vx_prepared_group& g = *d.g;
    const State& st = r->state;
    const int nv = d.nv;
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
            SrLine(*d.c, Project(d.sc, seg[0]), Project(d.sc, seg[1]));
        }
    }
}

// A smooth face seen from behind, relit on its back at its three corners.
void LightBack(const State& st, const GroupDraw& d, const vx_uint16 idx[3], ClipVertex* poly)
{
    const Surface& s = d.parts->surf;
    const Matrix& mx = st.matrix;
    for (int k = 0; k < 3; ++k) {
        const vx_prepared_vertex& pv = d.g->vertices[idx[k]];
        vx_vector3 view, nv;
        VxMatrix34ApplyP(&view, &pv.p, &mx.model_to_view);
        VxMatrix34ApplyV(&nv, &pv.n, &mx.model_to_view);
        Unit(&nv);
        for (float& e : nv.v)
            e = -e;
        float col[3];
        Light3(st, s, view, nv, d.base, col);
        poly[k].r = col[0];
        poly[k].g = col[1];
        poly[k].b = col[2];
    }
}

// A flat face's one colour, into the context.
void FlatColour(const State& st, const GroupDraw& d, int f, const vx_uint16 idx[3], bool lit_back)
{
    const vx_prepared_group& g = *d.g;
    const vx_prepared_face& face = g.faces[f];
    const Surface& s = d.parts->surf;
    const Matrix& mx = st.matrix;
    SrContext& c = *d.c;
    const vx_uint16 i0 = idx[0], i1 = idx[1], i2 = idx[2];
    float col[3] = {d.base[0], d.base[1], d.base[2]};
    if (d.prelit && g.face_colours) {
        BaseColour(g.face_colours[f], col);
    } else if (d.lit) {
        vx_vector3 n3, centre, view;
        VxMatrix34ApplyV(&n3, &face.n, &mx.model_to_view);
        Unit(&n3);
        if (lit_back)
            for (float& e : n3.v)
                e = -e;
        for (int k = 0; k < 3; ++k)
            centre.v[k] = (g.vertices[i0].p.v[k] + g.vertices[i1].p.v[k] + g.vertices[i2].p.v[k]) / 3.0f;
        VxMatrix34ApplyP(&view, &centre, &mx.model_to_view);
        Light3(st, s, view, n3, d.base, col);
    }
    c.flat_r = static_cast<int>(col[0]);
    c.flat_g = static_cast<int>(col[1]);
    c.flat_b = static_cast<int>(col[2]);
    if (c.tex && !c.modulate) c.flat_r = c.flat_g = c.flat_b = 255;
}

// Wrapped texture coordinates are brought near zero.
void BringNearZero(const GroupDraw& d, ClipVertex* poly, int n)
{
    const SrContext& c = *d.c;
    float umin = poly[0].u, vmin = poly[0].v;
    for (int k = 1; k < n; ++k) {
        umin = std::min(umin, poly[k].u);
        vmin = std::min(vmin, poly[k].v);
    }
    const float pu = c.address_u == SR_MIRROR ? 2 * d.tw : d.tw, pv = c.address_v == SR_MIRROR ? 2 * d.th : d.th;
    const float su = c.address_u == SR_CLAMP ? 0 : std::floor(umin / pu) * pu;
    const float sv = c.address_v == SR_CLAMP ? 0 : std::floor(vmin / pv) * pv;
    for (int k = 0; k < n; ++k) {
        poly[k].u = std::clamp(poly[k].u - su, -30000.0f, 30000.0f);
        poly[k].v = std::clamp(poly[k].v - sv, -30000.0f, 30000.0f);
    }
}

// A diverted triangle is drawn at the scene's end, after the bounds are
// read: the pixels it can cover count as written now.
void MarkDiverted(SrContext& c, const SrVertex* tri)
{
    float x0 = tri[0].x, x1 = tri[0].x, y0 = tri[0].y, y1 = tri[0].y;
    for (int k = 0; k < 3; ++k) {
        const SrVertex& t = tri[k];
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
}

// The per-face step: face f clipped, projected, culled and drawn as a fan
// of triangles, or diverted into the order table.
void DrawFace(Renderer* r, GroupDraw& d, int f)
{
    const vx_prepared_group& g = *d.g;
    SrContext& c = *d.c;
    const State& st = r->state;
    const Primitive& p = d.parts->prim;
    const int nv = d.nv;
    const vx_prepared_face& face = g.faces[f];
    const vx_uint16 i0 = face.vertices[0], i1 = face.vertices[1], i2 = face.vertices[2];
    if (i0 >= nv || i1 >= nv || i2 >= nv) return;
    const vx_uint32 o0 = r->outcodes[i0], o1 = r->outcodes[i1], o2 = r->outcodes[i2];
    if ((o0 & o1 & o2) || ((o0 | o1 | o2) & kNonFinite)) return;
    // Only the corners are filled: clipping reads and writes the first n.
    ClipVertex poly[kMaxPolygon];
    poly[0] = r->verts[i0];
    poly[1] = r->verts[i1];
    poly[2] = r->verts[i2];
    int n = 3;
    // Which side the eye sees, from the clip-space corners: positive
    // for a front face (counter-clockwise seen from the eye).
    const ClipVertex &a0 = poly[0], &a1 = poly[1], &a2 = poly[2];
    const float side =
        a0.x * (a1.y * a2.w - a2.y * a1.w) - a1.x * (a0.y * a2.w - a2.y * a0.w) + a2.x * (a0.y * a1.w - a1.y * a0.w);
    // A two-sided face seen from behind is lit on its back.
    const bool lit_back = d.lit && d.two_sided && side < 0;
    const vx_uint16 idx[3] = {i0, i1, i2};
    if (lit_back && p.smooth) LightBack(st, d, idx, poly);
    if (!p.smooth) {
        FlatColour(st, d, f, idx, lit_back);
    } else if (c.tex && !c.modulate) {
        for (int k = 0; k < n; ++k)
            poly[k].r = poly[k].g = poly[k].b = 255;
    }
    if (o0 | o1 | o2) n = ClipPolygon(st, o0 | o1 | o2, poly, n);
    if (n < 3) return;
    bool behind = false;
    for (int k = 0; k < n; ++k)
        behind = behind || !(poly[k].w > 1e-20f);
    if (behind) return;
    if (c.tex) BringNearZero(d, poly, n);
    SrVertex sv[kMaxPolygon];
    for (int k = 0; k < n; ++k)
        sv[k] = Project(d.sc, poly[k]);
    // Front faces run clockwise on the screen (counter-clockwise in
    // the view, seen from the eye).
    if (d.cull_back) {
        float area = 0;
        for (int k = 0; k < n; ++k) {
            const SrVertex& a = sv[k];
            const SrVertex& b = sv[(k + 1) % n];
            area += a.x * b.y - b.x * a.y;
        }
        if (area >= 0) return;
    }
    for (int k = 1; k + 1 < n; ++k) {
        if (d.divert) {
            SrVertex tri[3] = {sv[0], sv[k], sv[k + 1]};
            if (!p.smooth)
                for (SrVertex& t : tri) {
                    t.r = static_cast<float>(c.flat_r);
                    t.g = static_cast<float>(c.flat_g);
                    t.b = static_cast<float>(c.flat_b);
                }
            if (Divert(r, &d.heap_context, c, tri)) {
                MarkDiverted(c, tri);
                continue;
            }
        }
        SrTriangleQueued(c, sv[0], sv[k], sv[k + 1]);
    }
}

// A group in three steps: set-up, each point, edge or face, then the flush
// of the pixels written into the renderer's bounds.
void DrawGroup(Renderer* r, const vx_prepared_group& g, const Parts& parts, vx_token type, bool on_screen)
{
    GroupDraw d;
    if (!SetUpGroup(r, g, parts, on_screen, &d)) return;
    if (type == VX_TOKEN_POINT)
        DrawPoints(r, d);
    else if (type == VX_TOKEN_LINE)
        DrawLines(r, d);
    else
        for (int f = 0; f < g.nfaces; ++f)
            DrawFace(r, d, f);
    // The group's triangles are drawn before its bounds are taken and
    // before the context is made again for the next group.
    SrFlush();
    Accumulate(r, *d.c);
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
            SrTriangleQueued(*p->context, p->v[0], p->v[1], p->v[2]);
    }
    SrFlush();
    return VX_OK;
}

}  // namespace

extern const vx_model_geometry_dispatch kModelTable = [] {
    vx_model_geometry_dispatch t{};
    t.free = GeometryFree;
    t.render = ModelRender;
    t.renderOnScreen = ModelRenderOnScreen;
    t.store = ModelStore;
    return t;
}();

extern const vx_bucket_geometry_dispatch kBucketTable = [] {
    vx_bucket_geometry_dispatch t{};
    t.free = GeometryFree;
    t.render = BucketsRender;
    return t;
}();

}  // namespace softrend
