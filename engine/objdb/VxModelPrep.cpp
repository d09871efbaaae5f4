/*
 * Turns a model's vertex and face arrays into the prepared form used for drawing, and can hand
 * that form to the renderer as stored geometry. VxModelUpdate recomputes bounds and radius, then
 * either refreshes values in place in an existing prepared form or runs a full preparation. A full
 * preparation builds face planes, one reference per corner, smoothed normals per run of corners at
 * the same position, groups of faces per material, merged prepared vertices and shared edge
 * numbers. It then lays everything out in one block owned by the model. The preparation reuses
 * file-scope scratch vectors, so two preparations must not run at once. Models that are not
 * updateable lose their source arrays after preparation.
 */
#include "engine/objdb/VxModelPrep.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "engine/core/VxDiag.h"
#include "engine/core/VxResource.h"
#include "engine/device/VxObject.h"
#include "engine/math/VxAngle.h"
#include "engine/objdb/VxMaterial.h"
#include "engine/objdb/VxModel.h"
#include "engine/objdb/VxObjDb.h"
#include "engine/objdb/VxRenderer.h"
#include "engine/token/VxToken.h"
#include "engine/token/VxTokenValue.h"

namespace {

// Used only in failure messages; a model without an identifier shows a placeholder.
const char* NameOf(const vx_model* m) { return m->identifier ? m->identifier : "<NULL>"; }

// A key whose unsigned order is the float order (with -0 equal to +0 and
// NaNs placed at the ends), so sorting never meets an inconsistent
// comparison.
vx_uint32 FloatKey(vx_scalar f)
{
    if (f == 0.0f) f = 0.0f;
    const vx_uint32 u = std::bit_cast<vx_uint32>(f);
    // Negative values have all bits inverted and positive values get the sign bit set. So -1.0f
    // (0xBF800000) becomes 0x407FFFFF, 0 becomes 0x80000000, and 1.0f (0x3F800000) becomes
    // 0xBF800000, which keeps their order.
    return (u & 0x80000000u) ? ~u : (u | 0x80000000u);
}

void Plane(vx_vector3* n, vx_scalar* d, const vx_vector3* p0, const vx_vector3* p1, const vx_vector3* p2)
{
    vx_vector4 plane;
    VxPlaneEquation(&plane, p0, p1, p2);
    for (int i = 0; i < 3; ++i) {
        vx_scalar c = plane.v[i];
        if (c <= -1.0f) c = -0.9999999f;
        if (c >= 1.0f) c = 1.0f;
        n->v[i] = c;
    }
    *d = plane.v[3];
}

// The negated test also catches a NaN length, so short, zero or NaN sums become +X instead of
// being divided by a tiny length.
void NormaliseOrX(vx_vector3* n)
{
    const vx_scalar len = VxVector3Length(n);
    if (!(len >= VX_VECTOR_LENGTH_EPSILON)) {
        VxVector3Set(n, 1, 0, 0);
    } else {
        VxVector3InvScale(n, n, len);
    }
}

// Rounds up to a multiple of 32: 1 gives 32, 32 gives 32, and 33 gives 64. Every array in the
// prepared block therefore starts at a 32-byte offset.
std::size_t Round32(std::size_t n) { return (n + 31) & ~static_cast<std::size_t>(31); }

// Computes planes from the prepared positions, which are relative to the pivot, so d differs from
// the model face's d when the pivot is not the origin.
void GroupPlanes(vx_prepared_group* g)
{
    for (int f = 0; f < g->nfaces; ++f) {
        vx_prepared_face& pf = g->faces[f];
        Plane(&pf.n, &pf.d, &g->vertices[pf.vertices[0]].p, &g->vertices[pf.vertices[1]].p,
              &g->vertices[pf.vertices[2]].p);
    }
}

// Each vertex normal is the normalised, unweighted sum of the plane normals of the group's faces
// that use it. Corners with different smoothed normals were already split into different prepared
// vertices, so each sum covers only faces that smooth together.
void GroupNormals(vx_prepared_group* g)
{
    for (int v = 0; v < g->nvertices; ++v)
        VxVector3Set(&g->vertices[v].n, 0, 0, 0);
    for (int f = 0; f < g->nfaces; ++f) {
        const vx_prepared_face& pf = g->faces[f];
        for (int c = 0; c < 3; ++c)
            VxVector3Accumulate(&g->vertices[pf.vertices[c]].n, &pf.n);
    }
    for (int v = 0; v < g->nvertices; ++v)
        NormaliseOrX(&g->vertices[v].n);
}

// A prepared vertex whose source number is out of range keeps the zero normal left by the block
// clear.
void CopyModelNormals(vx_prepared_group* g, const vx_model* m)
{
    for (int v = 0; v < g->nvertices; ++v)
        if (g->vertex_numbers[v] < m->nvertices) g->vertices[v].n = m->vertices[g->vertex_numbers[v]].n;
}

// One face corner on its way into a prepared vertex.
struct Ref {
    vx_uint16 vertex;
    vx_uint16 face;
    vx_vector3 n;        // smoothed normal
    vx_uint32 prepared;  // index within its group
};

// An edge of the group not yet matched by one running the other way; the
// next older such edge between the same two corners, or -1.
struct OpenEdge {
    vx_int32 next;
};

// One plan per distinct material; corner and edges are indexed by face position times 3 plus
// corner.
struct GroupPlan {
    vx_material* material;
    std::vector<vx_uint16> faces;       // model faces in order
    std::vector<vx_uint32> corner;      // 3 per face: the prepared vertex
    std::vector<vx_uint32> vertex_ref;  // a representative ref per prepared vertex
    std::vector<vx_uint16> edges;       // 3 per face
    // The edge-number count plus one, because number 0 marks an edge that is not drawn.
    vx_uint32 nedges = 0;
};

// The shared scratch state of preparation, kept between calls so that
// repeated preparations do not reallocate.
// Sort keys of one vertex: position, then texture coordinates.
struct VertexKey {
    // Words 0–2 are the position keys and words 3–4 are the map keys; comparing 3 words compares
    // position alone.
    vx_uint32 k[5];
};

int CompareKeyWords(const vx_uint32* a, const vx_uint32* b, int n)
{
    for (int i = 0; i < n; ++i)
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    return 0;
}

// valid and face_first_ref are per model face, with face_first_ref meaningful only for valid
// faces. order is reused as the sort permutation for both sorts.
struct Scratch {
    std::vector<vx_uint8> valid;
    std::vector<VertexKey> vkeys;
    std::vector<VertexKey> nkeys;  // per ref: the smoothed normal (3 words used)
    std::vector<Ref> refs;
    std::vector<vx_uint32> order;
    std::vector<vx_uint32> face_first_ref;
    std::vector<vx_uint16> run_masks;
    std::vector<vx_vector3> run_sums;
    std::vector<GroupPlan> groups;
    // The newest unmatched edge from corner a to corner b, by (a << 32 | b);
    // older ones follow it through edge_pool.
    std::unordered_map<std::uint64_t, vx_int32> open_edges;
    std::vector<OpenEdge> edge_pool;
};
// Kept at file scope so the vectors keep their capacity from one preparation to the next.
Scratch g_scratch;

// Every corner in order[lo, hi) is at the same position. Each one gets the unnormalised sum of the
// model plane normals of the faces it smooths with. Those planes must already be computed for this
// preparation.
void SmoothRun(const vx_model* m, Scratch& s, std::size_t lo, std::size_t hi, bool crease, double crease_cos)
{
    if (!crease) {
        // Faces whose smoothing shares a bit: sum per distinct mask first.
        s.run_masks.clear();
        s.run_sums.clear();
        // Masks 0x1, 0x3 and 0x4 give three sums: a 0x1 corner adds the 0x1 and 0x3 sums, and a
        // 0x4 corner adds only its own. The search is linear over distinct masks, not over
        // corners.
        for (std::size_t i = lo; i < hi; ++i) {
            const Ref& r = s.refs[s.order[i]];
            const vx_uint16 mask = m->faces[r.face].smoothing;
            std::size_t k = 0;
            while (k < s.run_masks.size() && s.run_masks[k] != mask)
                ++k;
            if (k == s.run_masks.size()) {
                s.run_masks.push_back(mask);
                s.run_sums.push_back(vx_vector3{{0, 0, 0}});
            }
            VxVector3Accumulate(&s.run_sums[k], &m->faces[r.face].n);
        }
        for (std::size_t i = lo; i < hi; ++i) {
            Ref& r = s.refs[s.order[i]];
            const vx_uint16 mask = m->faces[r.face].smoothing;
            VxVector3Set(&r.n, 0, 0, 0);
            for (std::size_t k = 0; k < s.run_masks.size(); ++k)
                if (s.run_masks[k] & mask) VxVector3Accumulate(&r.n, &s.run_sums[k]);
        }
        return;
    }
    // Crease mode: a corner sums its own face plus every face in the run that shares a smoothing
    // bit and whose normals' absolute dot product exceeds the crease cosine. The cost is quadratic
    // in the run length.
    for (std::size_t i = lo; i < hi; ++i) {
        Ref& r = s.refs[s.order[i]];
        const vx_face& f = m->faces[r.face];
        VxVector3Set(&r.n, 0, 0, 0);
        for (std::size_t j = lo; j < hi; ++j) {
            const vx_face& g = m->faces[s.refs[s.order[j]].face];
            bool counts = &g == &f;
            if (!counts && (g.smoothing & f.smoothing))
                counts = std::fabs(static_cast<double>(VxVector3Dot(&g.n, &f.n))) > crease_cos;
            if (counts) VxVector3Accumulate(&r.n, &g.n);
        }
    }
}

// Numbers the edges of one group; false when the count outgrows 16 bits.
bool NumberEdges(const vx_model* m, Scratch& s, GroupPlan& g)
{
    // Example: face 0 on corners 0,1,2 numbers 0→1, 1→2 and 2→0 as 1, 2 and 3. Face 1 on 2,1,3
    // matches 2→1 against open edge 1→2 and shares number 2, then adds 4 and 5. nedges is 6.
    s.open_edges.clear();
    s.edge_pool.clear();
    const auto key = [](vx_uint32 from, vx_uint32 to) { return (std::uint64_t{from} << 32) | to; };
    g.edges.assign(g.faces.size() * 3, 0);
    for (std::size_t f = 0; f < g.faces.size(); ++f) {
        const vx_uint8 flags = m->faces[g.faces[f]].flags;
        for (int e = 0; e < 3; ++e) {
            // Bit e is the face flag of edge e (EDGE0 = 1), so such an edge keeps number 0 and is
            // never matched.
            if (flags & (1u << e)) continue;
            const vx_uint32 a = g.corner[f * 3 + e], b = g.corner[f * 3 + (e + 1) % 3];
            // The newest unmatched edge running back from b to a shares its
            // number; found by the pair of corners, so that many faces on
            // the same corners cost no more than any others.
            vx_int32 found = -1;
            const auto back = s.open_edges.find(key(b, a));
            if (back != s.open_edges.end() && back->second >= 0) {
                found = back->second;
                // A matched edge leaves the open list, so a third face on the same corners gets a
                // new number instead of joining the pair.
                back->second = s.edge_pool[found].next;
            } else {
                // Keeps found + 1 within 16 bits and below 0xFFFF.
                if (s.edge_pool.size() + 1 >= 0xFFFF) return false;
                found = static_cast<vx_int32>(s.edge_pool.size());
                // The new pool entry links to the previous newest edge of this direction, and the
                // map head then points at it.
                vx_int32& newest = s.open_edges.try_emplace(key(a, b), -1).first->second;
                s.edge_pool.push_back(OpenEdge{newest});
                newest = found;
            }
            g.edges[f * 3 + e] = static_cast<vx_uint16>(found + 1);
        }
    }
    g.nedges = static_cast<vx_uint32>(s.edge_pool.size()) + 1;
    return true;
}

// Full preparation; false when the model cannot be prepared.
bool Prepare(vx_model* m, vx_uint16 model_flags)
{
    Scratch& s = g_scratch;
    const int nf = m->nfaces, nv = m->nvertices;
    s.valid.assign(nf, 1);
    // Recomputed on the model itself, not on the local copy, and invalid faces still count toward
    // it.
    m->flags &= static_cast<vx_uint16>(~VX_MODF_FACES_WITHOUT_MATERIAL);
    for (int f = 0; f < nf; ++f) {
        vx_face& face = m->faces[f];
        if (!face.material) m->flags |= VX_MODF_FACES_WITHOUT_MATERIAL;
        for (int c = 0; c < 3; ++c) {
            // Each bad corner is reported; the face is dropped and its plane is not computed.
            if (face.vertices[c] >= nv) {
                VxFailure("face references invalid vertex f=%d v=%d", f, c);
                s.valid[f] = 0;
            }
        }
        // A face that refers past the vertices is left out of the prepared form.
        if (!s.valid[f]) continue;
        Plane(&face.n, &face.d, &m->vertices[face.vertices[0]].p, &m->vertices[face.vertices[1]].p,
              &m->vertices[face.vertices[2]].p);
    }

    // Written back to the model. A face with no smoothing bits smooths with every face, and this
    // must happen before SmoothRun reads the masks.
    for (int f = 0; f < nf; ++f)
        if (m->faces[f].smoothing == 0) m->faces[f].smoothing = 0xFFFF;

    // One reference per corner of every usable face.
    s.refs.clear();
    // Entries for invalid faces stay 0 and are never read, because the later loops skip those
    // faces.
    s.face_first_ref.assign(nf, 0);
    for (int f = 0; f < nf; ++f) {
        if (!s.valid[f]) continue;
        s.face_first_ref[f] = static_cast<vx_uint32>(s.refs.size());
        for (int c = 0; c < 3; ++c)
            s.refs.push_back(Ref{m->faces[f].vertices[c], static_cast<vx_uint16>(f), {{0, 0, 0}}, 0});
    }

    // Smooth over each run of corners at the same position.
    s.order.resize(s.refs.size());
    for (std::size_t i = 0; i < s.order.size(); ++i)
        s.order[i] = static_cast<vx_uint32>(i);
    // One key set per model vertex, shared by all the corners that refer to it.
    s.vkeys.resize(nv);
    for (int v = 0; v < nv; ++v) {
        const vx_vertex& src = m->vertices[v];
        VertexKey& k = s.vkeys[v];
        for (int i = 0; i < 3; ++i)
            k.k[i] = FloatKey(src.p.v[i]);
        k.k[3] = FloatKey(src.map.v[0]);
        k.k[4] = FloatKey(src.map.v[1]);
    }
    auto pos = [&](vx_uint32 r) { return s.vkeys[s.refs[r].vertex].k; };
    // Ties are broken by reference index, so the run order and smoothing sums are the same on
    // every run.
    std::sort(s.order.begin(), s.order.end(), [&](vx_uint32 a, vx_uint32 b) {
        const int c = CompareKeyWords(pos(a), pos(b), 3);
        return c != 0 ? c < 0 : a < b;
    });
    const bool crease = (model_flags & VX_MODF_CREASE) != 0;
    const double crease_cos = VxAngleCos(m->crease_angle);
    // Runs compare position only, so corners with different map coordinates at the same point
    // still smooth together.
    for (std::size_t lo = 0; lo < s.order.size();) {
        std::size_t hi = lo + 1;
        while (hi < s.order.size() && CompareKeyWords(pos(s.order[lo]), pos(s.order[hi]), 3) == 0)
            ++hi;
        SmoothRun(m, s, lo, hi, crease, crease_cos);
        lo = hi;
    }

    // Keys of the smoothed normals; corners of one vertex whose smoothed normals differ become
    // separate prepared vertices.
    s.nkeys.resize(s.refs.size());
    for (std::size_t r = 0; r < s.refs.size(); ++r)
        for (int i = 0; i < 3; ++i)
            s.nkeys[r].k[i] = FloatKey(s.refs[r].n.v[i]);

    // Groups by material, in the order the materials first appear.
    s.groups.clear();
    // Keyed by material pointer, so faces with a null material form one group; groups follow the
    // order in which each material first appears.
    std::unordered_map<vx_material*, std::size_t> group_of;
    for (int f = 0; f < nf; ++f) {
        if (!s.valid[f]) continue;
        auto [it, fresh] = group_of.try_emplace(m->faces[f].material, s.groups.size());
        if (fresh) {
            s.groups.emplace_back();
            s.groups.back().material = m->faces[f].material;
        }
        s.groups[it->second].faces.push_back(static_cast<vx_uint16>(f));
    }

    // Split the corners of each group into prepared vertices.
    const bool keep = (model_flags & VX_MODF_KEEP_DUPLICATES) != 0;
    for (GroupPlan& g : s.groups) {
        s.order.clear();
        for (vx_uint16 f : g.faces)
            for (int c = 0; c < 3; ++c)
                s.order.push_back(s.face_first_ref[f] + c);
        // With KEEP_DUPLICATES, only corners of the same model vertex with equal smoothed normals
        // merge. Otherwise, different vertices with equal position and map keys merge too. Colours
        // are not compared, so the first corner of a merged set supplies them.
        auto compare = [&](vx_uint32 a, vx_uint32 b) {
            const Ref& ra = s.refs[a];
            const Ref& rb = s.refs[b];
            if (keep) {
                if (ra.vertex != rb.vertex) return ra.vertex < rb.vertex ? -1 : 1;
            } else if (ra.vertex != rb.vertex) {
                if (int c = CompareKeyWords(s.vkeys[ra.vertex].k, s.vkeys[rb.vertex].k, 5)) return c;
            }
            return CompareKeyWords(s.nkeys[a].k, s.nkeys[b].k, 3);
        };
        std::sort(s.order.begin(), s.order.end(), [&](vx_uint32 a, vx_uint32 b) {
            const int c = compare(a, b);
            return c != 0 ? c < 0 : a < b;
        });
        g.vertex_ref.clear();
        for (std::size_t i = 0; i < s.order.size(); ++i) {
            // A new prepared vertex starts wherever compare changes; sorted keys A A B give two
            // vertices, and the refs get 0, 0 and 1.
            if (i == 0 || compare(s.order[i - 1], s.order[i]) != 0) g.vertex_ref.push_back(s.order[i]);
            s.refs[s.order[i]].prepared = static_cast<vx_uint32>(g.vertex_ref.size() - 1);
        }
        // Prepared vertex indices must fit in 16 bits.
        if (g.vertex_ref.size() > 0xFFFF) {
            VxFailure("VxModelUpdate: model too large to prepare (%s)", NameOf(m));
            return false;
        }
        g.corner.resize(g.faces.size() * 3);
        for (std::size_t f = 0; f < g.faces.size(); ++f)
            for (int c = 0; c < 3; ++c)
                g.corner[f * 3 + c] = s.refs[s.face_first_ref[g.faces[f]] + c].prepared;
        if (!NumberEdges(m, s, g)) {
            VxFailure("VxModelUpdate: model too large to prepare (%s)", NameOf(m));
            return false;
        }
    }

    // One block: header, groups, then each group's arrays.
    std::size_t size = Round32(sizeof(vx_prepared_model)) + Round32(s.groups.size() * sizeof(vx_prepared_group));
    // Per face: the prepared face, a 4-byte colour, a 2-byte number and a flag byte. Per vertex:
    // the prepared vertex, a colour and a number. Each is rounded separately, so 10 faces give
    // colours 40→64, numbers 20→32 and flags 10→32.
    for (const GroupPlan& g : s.groups) {
        const std::size_t f = g.faces.size(), v = g.vertex_ref.size();
        size += Round32(f * sizeof(vx_prepared_face)) + Round32(f * 4) + Round32(f * 2) + Round32(f) +
                Round32(v * sizeof(vx_prepared_vertex)) + Round32(v * 4) + Round32(v * 2);
    }
    // A large enough block is reused with its recorded size, even when it is bigger than needed;
    // only a block that is too small is replaced.
    if (m->prepared && m->prepared->size < size) {
        VxResFree(m->prepared);
        m->prepared = nullptr;
    }
    if (!m->prepared) {
        m->prepared = static_cast<vx_prepared_model*>(
            VxResAllocate(m, static_cast<vx_uint32>(size), VX_RES_CLASS_PREPARED_MODEL));
        if (!m->prepared) return false;
        m->prepared->size = static_cast<vx_uint32>(size);
    }
    vx_prepared_model* pm = m->prepared;
    const vx_uint32 kept_size = pm->size;
    // The clear wipes the recorded size too, so it is restored at once.
    std::memset(pm, 0, kept_size);
    pm->size = kept_size;
    pm->ngroups = static_cast<vx_uint16>(s.groups.size());
    auto* base = reinterpret_cast<unsigned char*>(pm);
    std::size_t at = Round32(sizeof(vx_prepared_model));
    // A bump allocator over the block; its order and sizes must match the sum above exactly, or
    // later arrays run past the end.
    auto take = [&](std::size_t bytes) {
        void* p = base + at;
        at += Round32(bytes);
        return p;
    };
    pm->groups = static_cast<vx_prepared_group*>(take(s.groups.size() * sizeof(vx_prepared_group)));
    for (std::size_t gi = 0; gi < s.groups.size(); ++gi) {
        const GroupPlan& plan = s.groups[gi];
        vx_prepared_group& g = pm->groups[gi];
        const std::size_t f = plan.faces.size(), v = plan.vertex_ref.size();
        // Refresh never revisits this pointer, so a material stored state created or replaced
        // later is picked up only by a full preparation.
        g.material_state = plan.material ? plan.material->stored : nullptr;
        g.faces = static_cast<vx_prepared_face*>(take(f * sizeof(vx_prepared_face)));
        g.face_colours = static_cast<vx_uint32*>(take(f * 4));
        g.face_numbers = static_cast<vx_uint16*>(take(f * 2));
        g.face_flags = static_cast<vx_uint8*>(take(f));
        g.vertices = static_cast<vx_prepared_vertex*>(take(v * sizeof(vx_prepared_vertex)));
        g.vertex_colours = static_cast<vx_uint32*>(take(v * 4));
        g.vertex_numbers = static_cast<vx_uint16*>(take(v * 2));
        g.nfaces = static_cast<vx_uint16>(f);
        g.nvertices = static_cast<vx_uint16>(v);
        g.nedges = static_cast<vx_uint16>(plan.nedges);
        for (std::size_t i = 0; i < v; ++i) {
            const vx_uint16 mv = s.refs[plan.vertex_ref[i]].vertex;
            const vx_vertex& src = m->vertices[mv];
            // Prepared positions are relative to the model's pivot.
            VxVector3Sub(&g.vertices[i].p, &src.p, &m->pivot);
            g.vertices[i].map = src.map;
            g.vertex_colours[i] = VxPackColour(src.index, src.red, src.grn, src.blu);
            g.vertex_numbers[i] = mv;
        }
        for (std::size_t i = 0; i < f; ++i) {
            const vx_face& src = m->faces[plan.faces[i]];
            vx_prepared_face& pf = g.faces[i];
            for (int c = 0; c < 3; ++c) {
                pf.vertices[c] = static_cast<vx_uint16>(plan.corner[i * 3 + c]);
                pf.edges[c] = plan.edges[i * 3 + c];
            }
            g.face_colours[i] = VxPackColour(src.index, src.red, src.grn, src.blu);
            g.face_numbers[i] = plan.faces[i];
            g.face_flags[i] = src.flags;
        }
        // Planes come first, from the prepared positions; vertex normals are then built from them
        // unless the model supplies its own.
        GroupPlanes(&g);
        if (model_flags & VX_MODF_CUSTOM_NORMALS) {
            CopyModelNormals(&g, m);
        } else {
            GroupNormals(&g);
        }
    }
    return true;
}

// Updates values only; groups, vertex splits and edge numbers stay as prepared. When the source
// arrays were freed, nvertices is 0 and every vertex is skipped.
void Refresh(vx_model* m, vx_uint16 flags, vx_uint16 model_flags)
{
    vx_prepared_model* pm = m->prepared;
    for (int gi = 0; gi < pm->ngroups; ++gi) {
        vx_prepared_group& g = pm->groups[gi];
        for (int i = 0; i < g.nvertices; ++i) {
            if (g.vertex_numbers[i] >= m->nvertices) continue;
            const vx_vertex& src = m->vertices[g.vertex_numbers[i]];
            vx_prepared_vertex& pv = g.vertices[i];
            if (flags & VX_MODEL_UPDATE_POSITIONS) VxVector3Sub(&pv.p, &src.p, &m->pivot);
            if (flags & VX_MODEL_UPDATE_VERTEX_COLOURS)
                g.vertex_colours[i] = VxPackColour(src.index, src.red, src.grn, src.blu);
            if (flags & VX_MODEL_UPDATE_MAPS) pv.map = src.map;
            // Normals are copied only for custom normals; otherwise they are rebuilt below when
            // positions change.
            if ((flags & VX_MODEL_UPDATE_NORMALS) && (model_flags & VX_MODF_CUSTOM_NORMALS)) pv.n = src.n;
        }
        if ((flags & VX_MODEL_UPDATE_FACE_COLOURS) && m->faces) {
            for (int i = 0; i < g.nfaces; ++i) {
                if (g.face_numbers[i] >= m->nfaces) continue;
                const vx_face& src = m->faces[g.face_numbers[i]];
                g.face_colours[i] = VxPackColour(src.index, src.red, src.grn, src.blu);
            }
        }
        if (flags & VX_MODEL_UPDATE_POSITIONS) {
            // The planes first: the vertex normals are built from them.
            GroupPlanes(&g);
            if (!(model_flags & VX_MODF_CUSTOM_NORMALS)) GroupNormals(&g);
        }
    }
}

// Needs a renderer, a model-geometry object and a prepared block. Any earlier stored geometry is
// freed first, so a failed store leaves none.
void StoreGeometry(vx_model* m)
{
    vx_objdb_state* st = VxObjDbState();
    if (!st->renderer || !st->model_geometry || !m->prepared) return;
    if (m->stored) {
        VxObjectFree(static_cast<vx_object*>(m->stored));
        m->stored = nullptr;
    }
    vx_object* geometry = st->model_geometry;
    const auto* table = static_cast<const vx_model_geometry_dispatch*>(geometry->dispatch);
    if (!table || !table->store) return;
    // One entry plus the zero terminator.
    vx_token_value list[2] = {};
    list[0].t = VX_TOKEN_CAN_SHARE_B;
    list[0].v.b = 1;
    vx_object* object = nullptr;
    // On failure m->stored stays null and the prepared block is kept.
    if (table->store(geometry, st->renderer, &object, m->prepared, VX_TOKEN_TRIANGLE, list) != VX_OK || !object) return;
    m->stored = object;
    vx_value shared{};
    // shared stays 0 when the object has no query, and then the prepared block is freed.
    if (object->dispatch && object->dispatch->query) object->dispatch->query(object, &shared, VX_TOKEN_SHARED_B);
    if (!shared.b) {
        // The geometry keeps its own copy; the model must not go on
        // pointing at the freed block.
        VxResFree(m->prepared);
        m->prepared = nullptr;
    }
}

}  // namespace

// The index goes in the top byte, then red, green and blue; (1, 0x20, 0x40, 0x60) gives
// 0x01204060.
vx_uint32 VxPackColour(vx_uint8 index, vx_uint8 red, vx_uint8 grn, vx_uint8 blu)
{
    return static_cast<vx_uint32>(index) << 24 | static_cast<vx_uint32>(red) << 16 | static_cast<vx_uint32>(grn) << 8 |
           blu;
}

void VxModelUpdate(vx_model* model, vx_uint16 flags)
{
    if (!model) return;
    // With NO_UPDATE the whole call does nothing, bounds included.
    if (model->flags & VX_MODF_NO_UPDATE) return;
    // This also fires for a model that is not updateable and whose arrays were freed by an earlier
    // update.
    if (!model->nfaces || !model->nvertices || !model->faces || !model->vertices) {
        VxFailure("VxModelUpdate: model has no faces or vertices (%s)", NameOf(model));
        return;
    }
    if (flags & 0x100) flags |= VX_MODEL_UPDATE_POSITIONS;
    // model_flags is a local copy, so the bits forced below do not persist in model->flags.
    vx_uint16 model_flags = model->flags;
    if (model_flags & 0x6) model_flags |= VX_MODF_UPDATEABLE;

    // The radius is the distance of the farthest vertex from the model origin, not from the pivot.
    // Vertices (3, 4, 0) and (-1, 0, 0) give radius 5, with min (-1, 0, 0) and max (3, 4, 0).
    if (!(model_flags & VX_MODF_CUSTOM_BOUNDS) && (flags & (VX_MODEL_UPDATE_POSITIONS | VX_MODEL_UPDATE_BOUNDS))) {
        double far2 = 0.0;
        // Seeded from vertex 0, which the check above guarantees exists.
        vx_bounds b{model->vertices[0].p, model->vertices[0].p};
        for (int i = 0; i < model->nvertices; ++i) {
            const vx_vector3& p = model->vertices[i].p;
            far2 = std::max(far2, static_cast<double>(VxVector3LengthSquared(&p)));
            for (int k = 0; k < 3; ++k) {
                b.min.v[k] = std::min(b.min.v[k], p.v[k]);
                b.max.v[k] = std::max(b.max.v[k], p.v[k]);
            }
        }
        model->radius = static_cast<vx_scalar>(std::sqrt(far2));
        model->bounds = b;
    }

    constexpr vx_uint16 kRefreshable = VX_MODEL_UPDATE_POSITIONS | VX_MODEL_UPDATE_VERTEX_COLOURS |
                                       VX_MODEL_UPDATE_MAPS | VX_MODEL_UPDATE_NORMALS | VX_MODEL_UPDATE_FACE_COLOURS;
    // Refreshes only when a prepared form exists and every requested bit can be refreshed. Any
    // other bit, VX_MODEL_UPDATE_BOUNDS included, forces a full preparation.
    if (model->prepared && !(flags & ~kRefreshable)) {
        Refresh(model, flags, model_flags);
    } else {
        // On failure the source arrays are kept, and the prepared form may already have been
        // freed.
        if (!Prepare(model, model_flags)) return;
        // A model that is not updateable gives up its source arrays after preparation, so later
        // updates of it fail the check above.
        if (!(model_flags & VX_MODF_UPDATEABLE)) {
            VxResFree(model->vertices);
            VxResFree(model->faces);
            model->vertices = nullptr;
            model->faces = nullptr;
            model->nvertices = 0;
            model->nfaces = 0;
        }
    }
    // Only models that are not updateable and ask for stored geometry hand their prepared form to
    // the renderer.
    if (!(model_flags & VX_MODF_UPDATEABLE) && (model_flags & VX_MODF_STORED_GEOMETRY)) StoreGeometry(model);
}

void VxModelClear(vx_model* model)
{
    // Safe to call again: each part is freed and nulled only when present.
    if (!model) return;
    if (model->prepared) {
        VxResFree(model->prepared);
        model->prepared = nullptr;
    }
    if (model->stored) {
        VxObjectFree(static_cast<vx_object*>(model->stored));
        model->stored = nullptr;
    }
}
