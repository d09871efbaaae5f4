#include "game/world/collision/Grf.h"

#include <algorithm>
#include <cmath>

#include "engine/core/VxDiag.h"
#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxModel.h"
#include "engine/objdb/VxSceneRender.h"
#include "engine/pixelmap/VxPixelmap.h"
#include "framework/KrTrace.h"
#include "framework/display/KrDisplayHost.h"
#include "game/media/QVModelHeader.h"

namespace {

// The sweeps' "no hit" time, and the per-model terrain sweep's.
constexpr float kNoHit = 2.0f;
constexpr float kNoTerrainHit = 1.0f;

// A sphere resting on a face and pushed into it backs off a little. It
// rests within a ten-thousandth of the plane, either side: a body standing
// at its radius above a floor comes out of the arithmetic a rounding step
// above or below it, and one taken for cutting the plane would meet only
// the floor's far edges and fall through it. A sphere as near an edge
// inside its radius touches the edge, as well.
constexpr float kRestingDistance = 1e-4f;
constexpr float kRestingTime = -0.05f;
// A sphere stops this far short of a face's plane.
constexpr float kStopShort = 0.02f;
// A hit more than half a motion behind the start is a numerical blow-up.
constexpr float kFreakoutTime = -0.5f;
constexpr float kFreakoutClamp = -0.1f;

constexpr float kSliverDot = 0.99999f;
constexpr float kNearZero = 0.00001f;
constexpr float kCoincide = 0.07f;
constexpr float kLineEpsilon = 1e-9f;
// A sphere whose path comes less than this much inside its radius of an
// edge or a point only grazes it. A body resting on a floor is at exactly
// its radius from every edge and corner of the floor beneath it: counted
// as hits (the normal straight up, up to the rounding of the distance),
// they would stop it walking over them at all.
constexpr float kGrazeDepth = 1e-4f;

// r^2 less the nearest squared distance along the path, qb^2 - 4 qa qc
// over 4 qa, is about 2 r times how far the sphere gets inside its radius.
bool OnlyGrazes(float disc, float qa, float r) { return disc < 8.0f * qa * r * kGrazeDepth; }

// The collision engine's recursion depth. Lifetime: one call into the
// engine (back to 0 as it returns).
int g_collisionDepth = 0;

// v scaled to unit length; a vector shorter than the engine's length limit
// has no direction and becomes (1, 0, 0).
void UnitOrX(vx_vector3& out, const vx_vector3& v)
{
    const float length = VxVector3Length(&v);
    if (!(length >= VX_VECTOR_LENGTH_EPSILON)) {
        VxVector3Set(&out, 1.0f, 0.0f, 0.0f);
        return;
    }
    VxVector3InvScale(&out, &v, length);
}

// S + M s.
vx_vector3 AlongMotion(const vx_vector3& S, const vx_vector3& M, float s)
{
    vx_vector3 step;
    VxVector3Scale(&step, &M, s);
    vx_vector3 out;
    VxVector3Add(&out, &S, &step);
    return out;
}

vx_vector3 Minus(const vx_vector3& a, const vx_vector3& b)
{
    vx_vector3 out;
    VxVector3Sub(&out, &a, &b);
    return out;
}

// ((A - P) x (B - P)) . o: which side of the edge A-B the point P lies on,
// seen along o.
float SideOfEdge(const vx_vector3& A, const vx_vector3& B, const vx_vector3& P, const vx_vector3& o)
{
    const vx_vector3 a = Minus(A, P);
    const vx_vector3 b = Minus(B, P);
    vx_vector3 c;
    VxVector3Cross(&c, &a, &b);
    return VxVector3Dot(&c, &o);
}

// Holds P within the segment A-B by its coordinate on the first of the
// three axes (in the given order) on which A and B differ.
void HoldWithinSegment(vx_vector3& P, const vx_vector3& A, const vx_vector3& B, const int (&axes)[3])
{
    for (const int axis : axes) {
        const float a = A.v[axis];
        const float b = B.v[axis];
        if (a == b) continue;
        const vx_vector3& low = a < b ? A : B;
        const vx_vector3& high = a < b ? B : A;
        if (P.v[axis] < low.v[axis])
            P = low;
        else if (P.v[axis] > high.v[axis])
            P = high;
        return;
    }
    P = A;
}

// Whether each of the face's corners is one of the model's vertices: a
// damaged model file can refer past them.
bool FaceInModel(const vx_model& model, const vx_face& face)
{
    return face.vertices[0] < model.nvertices && face.vertices[1] < model.nvertices &&
           face.vertices[2] < model.nvertices;
}

}  // namespace

// ---- model preparation ----

const GrModelFaceData* GrGetFaceData(const vx_model* model)
{
    if (model == nullptr || model->user == nullptr) return nullptr;
    const auto* header = static_cast<const QVModelHeader*>(model->user);
    if (header->GetKind() != QVModelHeader::CollisionFaceData) return nullptr;
    return static_cast<const GrModelFaceData*>(header->GetPayload());
}

void GrPrepHobbinsModel(vx_actor* actor)
{
    if (actor == nullptr) {
        krTrace("GrPrepHobbinsModel passed a NULL actor\n");
        return;
    }
    vx_model* model = actor->model;
    if (model == nullptr) {
        VxFailure("super error:  the actor %s has no model associated\n",
                  actor->identifier != nullptr ? actor->identifier : "");
        return;
    }

    auto* data = new GrModelFaceData;
    const int faces = model->nfaces;
    data->normals.resize(static_cast<std::size_t>(faces));
    data->slivers.resize(static_cast<std::size_t>(faces));
    for (int i = 0; i < faces; ++i) {
        const vx_face& face = model->faces[i];
        if (!FaceInModel(*model, face)) {
            VxVector3Set(&data->normals[static_cast<std::size_t>(i)], 1.0f, 0.0f, 0.0f);
            continue;
        }
        GrFaceNormal(data->normals[static_cast<std::size_t>(i)], model->vertices[face.vertices[0]].p,
                     model->vertices[face.vertices[1]].p, model->vertices[face.vertices[2]].p);
    }

    // The model's user field holds only game headers (the media loader and
    // the scene teardown delete them as such), so an older one goes here.
    delete static_cast<QVModelHeader*>(model->user);
    model->user = new QVModelHeader(data, QVModelHeader::CollisionFaceData);

    // A face that refers past the vertices is never swept: it counts as a
    // sliver.
    for (int i = 0; i < faces; ++i) {
        const vx_face& face = model->faces[i];
        data->slivers[static_cast<std::size_t>(i)] =
            !FaceInModel(*model, face) ||
                    GrIsSliverFace(model->vertices[face.vertices[0]].p, model->vertices[face.vertices[1]].p,
                                   model->vertices[face.vertices[2]].p)
                ? 1
                : 0;
    }
}

void GrFaceNormal(vx_vector3& out, const vx_vector3& V0, const vx_vector3& V1, const vx_vector3& V2)
{
    const vx_vector3 a = Minus(V0, V1);
    const vx_vector3 b = Minus(V0, V2);
    vx_vector3 n;
    VxVector3Cross(&n, &a, &b);
    UnitOrX(out, n);
    GrSnapPointNearZero(out);
}

bool GrIsSliverFace(const vx_vector3& V0, const vx_vector3& V1, const vx_vector3& V2)
{
    vx_vector3 e1;
    vx_vector3 e2;
    UnitOrX(e1, Minus(V1, V0));
    UnitOrX(e2, Minus(V2, V0));
    return std::fabs(VxVector3Dot(&e1, &e2)) > kSliverDot;
}

int GrCollisionDepth() { return g_collisionDepth; }

void GrSetCollisionDepth(int depth) { g_collisionDepth = depth; }

// ---- sweeps ----

bool GrSweepSphereFace(const vx_vector3& V0, const vx_vector3& V1, const vx_vector3& V2, const vx_vector3& N,
                       const vx_vector3& E, float r, const vx_vector3& M, const vx_vector3& S, float& t,
                       vx_vector3& normal)
{
    t = kNoHit;
    // Starting behind the plane.
    if (GrPlaneDistance(V0, N, S) < 0.0f) return false;
    const bool leaving = VxVector3Dot(&M, &N) > 0.0f;

    // From a centre to the sphere's point nearest the plane.
    vx_vector3 o;
    VxVector3Scale(&o, &N, -r);
    vx_vector3 nearStart;
    vx_vector3 nearEnd;
    VxVector3Add(&nearStart, &S, &o);
    VxVector3Add(&nearEnd, &E, &o);
    const float d0 = GrPlaneDistance(V0, N, nearStart);
    const float d1 = GrPlaneDistance(V0, N, nearEnd);
    // Moving away from the front (motion along the plane goes on) meets
    // nothing, unless the sphere already cuts the plane: then it can still
    // run into an edge, as a head rising beside a doorway's lintel meets
    // the lintel's lower edge while it moves away from the wall.
    const bool cutting = d0 <= -kRestingDistance;
    if (leaving ? !cutting : d1 > 0.0f) return false;

    bool inside = false;
    // A sphere already cutting the plane can only meet the edges; so can
    // one that touches the plane and slides along it (d0 = d1 = 0), which
    // has no single plane contact.
    if (!leaving && !cutting && d0 - d1 != 0.0f) {
        const float t0 = d0 / (d0 - d1);
        const vx_vector3 P = AlongMotion(S, M, t0);
        const float c1 = SideOfEdge(V0, V1, P, o);
        float c2 = SideOfEdge(V1, V2, P, o);
        const float c3 = SideOfEdge(V2, V0, P, o);
        if (c2 == 0.0f) c2 = c1;
        inside = c1 * c2 >= 0.0f && (c2 == 0.0f || c2 * c3 >= 0.0f);
        if (inside) {
            normal = N;
            t = std::fabs(d0) < kRestingDistance ? kRestingTime : (d0 - kStopShort) / (d0 - d1);
        }
    }

    if (!inside) {
        const vx_vector3* const corners[3][2] = {{&V0, &V1}, {&V1, &V2}, {&V2, &V0}};
        bool any = false;
        for (const auto& edge : corners) {
            float edgeT = kNoHit;
            vx_vector3 closest;
            if (!GrSweepSphereEdge(S, E, r, *edge[0], *edge[1], edgeT, closest)) continue;
            // Leaving the face, an edge the sphere already overlaps is left
            // too: only an edge met on the way counts.
            if (leaving && edgeT < 0.0f) continue;
            if (any && !(edgeT < t)) continue;
            any = true;
            t = edgeT;
            UnitOrX(normal, Minus(AlongMotion(S, M, edgeT), closest));
        }
        if (!(t < 1.0f)) t = kNoHit;
    }

    if (t == kNoHit) return false;
    if (t < kFreakoutTime) {
        t = kFreakoutClamp;
        krTrace("prevented collision freakout\n");
    }
    if (t > 1.0f) t = 1.0f;
    return true;
}

// Works with distances to the edge's line directly: the centre's offset
// from P splits into a part along the edge (c) and a part across it (a, b).
bool GrSweepSphereEdge(const vx_vector3& S, const vx_vector3& E, float r, const vx_vector3& P, const vx_vector3& Q,
                       float& t, vx_vector3& closest)
{
    t = kNoHit;
    const vx_vector3 edge = Minus(Q, P);
    const float L = VxVector3Length(&edge);

    bool atEnd = false;
    float u = 0.0f;
    // How far the sphere starts from the edge's line.
    float startDistance = 0.0f;
    if (!(L >= VX_VECTOR_LENGTH_EPSILON)) {
        // A zero-length edge is its point.
        atEnd = true;
    } else {
        vx_vector3 axis;
        VxVector3InvScale(&axis, &edge, L);
        const vx_vector3 w0 = Minus(S, P);
        const vx_vector3 w1 = Minus(E, P);
        const float c0 = VxVector3Dot(&w0, &axis);
        const float c1 = VxVector3Dot(&w1, &axis);
        vx_vector3 along0;
        vx_vector3 along1;
        VxVector3Scale(&along0, &axis, c0);
        VxVector3Scale(&along1, &axis, c1);
        const vx_vector3 across0 = Minus(w0, along0);
        const vx_vector3 across1 = Minus(w1, along1);
        const vx_vector3 D = Minus(across1, across0);

        startDistance = VxVector3Length(&across0);
        const float qa = VxVector3Dot(&D, &D);
        // Motion along the edge (or none) never changes the distance.
        if (qa == 0.0f) return false;
        const float qb = 2.0f * VxVector3Dot(&across0, &D);
        const float qc = VxVector3Dot(&across0, &across0) - r * r;
        const float disc = qb * qb - 4.0f * qa * qc;
        if (disc < 0.0f || OnlyGrazes(disc, qa, r)) return false;
        // A sphere that already cuts the edge and moves away from it leaves
        // it: a hit there (far back in time for a small step) stopped every
        // way out, and a body cut a little into a ladder's edge by a slide
        // could never walk off again.
        if (qc <= 0.0f && qb >= 0.0f) return false;
        const float root = std::sqrt(disc);
        const float first = (-qb - root) / (2.0f * qa);
        const float second = (-qb + root) / (2.0f * qa);
        if (first < 0.0f && second < 0.0f) return false;
        if (!(first < 1.0f)) return false;
        t = first;
        u = c0 + first * (c1 - c0);
        atEnd = u < 0.0f || u > L;
    }

    if (atEnd) {
        if (!GrSweepSpherePoint(S, E, r, P, t)) {
            t = kNoHit;
            return false;
        }
        closest = P;
        const vx_vector3 fromP = Minus(S, P);
        startDistance = VxVector3Length(&fromP);
    } else {
        vx_vector3 step;
        VxVector3Scale(&step, &edge, u / L);
        VxVector3Add(&closest, &P, &step);
    }

    // Deep in the resolution's recursion an overlap is not pushed out
    // again. A sphere that only touches the edge, a rounding step inside
    // its radius, is no overlap: a response that brought the body to the
    // contact (a landing on the edge) leaves it there, and its slid motion
    // that goes on into the edge has to meet it, or it passes through the
    // edge into the solid behind.
    if (t < 0.0f && g_collisionDepth >= 2 && r - startDistance > kRestingDistance) {
        t = kNoHit;
        return false;
    }
    return true;
}

bool GrSweepSpherePoint(const vx_vector3& S, const vx_vector3& E, float r, const vx_vector3& P, float& t)
{
    t = kNoHit;
    const vx_vector3 M = Minus(E, S);
    const vx_vector3 w = Minus(S, P);
    const float qa = VxVector3Dot(&M, &M);
    // A sphere that does not move meets nothing new.
    if (qa == 0.0f) return false;
    const float qb = 2.0f * VxVector3Dot(&w, &M);
    const float qc = VxVector3Dot(&w, &w) - r * r;
    const float disc = qb * qb - 4.0f * qa * qc;
    if (disc < 0.0f || OnlyGrazes(disc, qa, r)) return false;
    const float root = std::sqrt(disc);
    // Both meetings behind the start: the sphere passed the point before it
    // set out and moves on away from it (as for an edge). Taken as a hit far
    // back in time, it backed a body off against its motion (a jump beside a
    // part's corner sank the body into the floor). A point it already
    // touches (one meeting behind, one ahead) is still a hit.
    if ((-qb + root) / (2.0f * qa) < 0.0f) return false;
    t = (-qb - root) / (2.0f * qa);
    return t < 1.0f;
}

namespace {

// The point of the triangle A B C nearest to P: a corner, a point of an
// edge or of the inside, by the regions around the triangle.
vx_vector3 NearestOnTriangle(const vx_vector3& P, const vx_vector3& A, const vx_vector3& B, const vx_vector3& C)
{
    const vx_vector3 ab = Minus(B, A), ac = Minus(C, A), ap = Minus(P, A);
    const float d1 = VxVector3Dot(&ab, &ap), d2 = VxVector3Dot(&ac, &ap);
    if (d1 <= 0.0f && d2 <= 0.0f) return A;
    const vx_vector3 bp = Minus(P, B);
    const float d3 = VxVector3Dot(&ab, &bp), d4 = VxVector3Dot(&ac, &bp);
    if (d3 >= 0.0f && d4 <= d3) return B;
    const float vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f) return AlongMotion(A, ab, d1 / (d1 - d3));
    const vx_vector3 cp = Minus(P, C);
    const float d5 = VxVector3Dot(&ab, &cp), d6 = VxVector3Dot(&ac, &cp);
    if (d6 >= 0.0f && d5 <= d6) return C;
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f) return AlongMotion(A, ac, d2 / (d2 - d6));
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0.0f && d4 - d3 >= 0.0f && d5 - d6 >= 0.0f)
        return AlongMotion(B, Minus(C, B), (d4 - d3) / ((d4 - d3) + (d5 - d6)));
    const float sum = va + vb + vc;
    return AlongMotion(AlongMotion(A, ab, vb / sum), ac, vc / sum);
}

}  // namespace

bool GrSphereOverlapsModel(const vx_vector3& C, float r, const vx_actor* actor)
{
    if (actor == nullptr || actor->model == nullptr) return false;
    const vx_model* model = actor->model;
    const GrModelFaceData* data = GrGetFaceData(model);
    if (data == nullptr) return false;
    const float reach = r - kGrazeDepth;
    const std::size_t faces = std::min(static_cast<std::size_t>(model->nfaces), data->slivers.size());
    for (std::size_t i = 0; i < faces; ++i) {
        if (data->slivers[i] != 0) continue;
        const vx_face& face = model->faces[i];
        const vx_vector3 gap =
            Minus(C, NearestOnTriangle(C, model->vertices[face.vertices[0]].p, model->vertices[face.vertices[1]].p,
                                       model->vertices[face.vertices[2]].p));
        if (VxVector3Dot(&gap, &gap) < reach * reach) return true;
    }
    return false;
}

float GrSphereMeshDepth(const vx_vector3& C, float r, const vx_actor* actor, const vx_vector3* vertices,
                        const vx_vector3* normals, vx_vector3& out)
{
    if (actor == nullptr || actor->model == nullptr || vertices == nullptr || normals == nullptr) return 0.0f;
    const vx_model* model = actor->model;
    float deepest = 0.0f;
    for (int i = 0; i < model->nfaces; ++i) {
        const vx_face& face = model->faces[i];
        if (!FaceInModel(*model, face)) continue;
        const vx_vector3& V0 = vertices[face.vertices[0]];
        const vx_vector3& N = normals[i];
        if (GrPlaneDistance(V0, N, C) < 0.0f) continue;
        const vx_vector3 gap =
            Minus(C, NearestOnTriangle(C, V0, vertices[face.vertices[1]], vertices[face.vertices[2]]));
        const float distance = VxVector3Length(&gap);
        const float depth = r - distance;
        if (!(depth > deepest)) continue;
        deepest = depth;
        // A centre on the face itself leaves by the face's normal.
        if (distance >= VX_VECTOR_LENGTH_EPSILON)
            VxVector3InvScale(&out, &gap, distance);
        else
            out = N;
    }
    return deepest;
}

bool GrSweepSphereModel(const vx_vector3& E, float r, const vx_actor* actor, vx_vector3& normal, const vx_vector3& M,
                        const vx_vector3& S, float& t, int enabled)
{
    t = kNoTerrainHit;
    if (enabled == 0 || actor == nullptr || actor->model == nullptr) return false;
    const vx_model* model = actor->model;
    const GrModelFaceData* data = GrGetFaceData(model);
    if (data == nullptr) return false;

    const std::size_t faces =
        std::min({static_cast<std::size_t>(model->nfaces), data->normals.size(), data->slivers.size()});
    for (std::size_t i = 0; i < faces; ++i) {
        if (data->slivers[i] != 0) continue;
        const vx_face& face = model->faces[i];
        if (!FaceInModel(*model, face)) continue;
        float faceT = kNoHit;
        vx_vector3 faceNormal;
        if (!GrSweepSphereFace(model->vertices[face.vertices[0]].p, model->vertices[face.vertices[1]].p,
                               model->vertices[face.vertices[2]].p, data->normals[i], E, r, M, S, faceT, faceNormal))
            continue;
        if (faceT < t) {
            t = faceT;
            normal = faceNormal;
        }
    }
    return t != kNoTerrainHit;
}

bool GrSweepSphereMesh(const vx_vector3& E, float r, const vx_actor* actor, const vx_vector3* vertices,
                       const vx_vector3* normals, vx_vector3& normal, const vx_vector3& M, const vx_vector3& S,
                       float& t, int enabled, int* face, bool approaching)
{
    t = kNoHit;
    if (enabled == 0 || actor == nullptr || actor->model == nullptr || vertices == nullptr || normals == nullptr)
        return false;
    const vx_model* model = actor->model;
    for (int i = 0; i < model->nfaces; ++i) {
        const vx_face& corners = model->faces[i];
        float faceT = kNoHit;
        vx_vector3 faceNormal;
        if (!GrSweepSphereFace(vertices[corners.vertices[0]], vertices[corners.vertices[1]],
                               vertices[corners.vertices[2]], normals[i], E, r, M, S, faceT, faceNormal))
            continue;
        // An overlap (a time before the start) with a motion that does not
        // take the centre nearer the face: the time before the start is
        // where the sphere would have come in, not where it goes.
        if (approaching && faceT < 0.0f) {
            const vx_vector3 gap =
                Minus(S, NearestOnTriangle(S, vertices[corners.vertices[0]], vertices[corners.vertices[1]],
                                           vertices[corners.vertices[2]]));
            if (VxVector3Dot(&M, &gap) >= 0.0f) continue;
        }
        if (faceT < t) {
            t = faceT;
            normal = faceNormal;
            if (face != nullptr) *face = i;
        }
    }
    return t != kNoHit;
}

bool GrSweepSphereMeshDelta(float r, const vx_actor* actor, const vx_vector3* vertices, const vx_vector3* normals,
                            vx_vector3& normal, const vx_vector3& M, const vx_vector3& S, float& t, int enabled)
{
    vx_vector3 E;
    VxVector3Add(&E, &S, &M);
    return GrSweepSphereMesh(E, r, actor, vertices, normals, normal, M, S, t, enabled);
}

// ---- helpers ----

float GrPlaneDistance(const vx_vector3& X, const vx_vector3& N, const vx_vector3& P)
{
    const vx_vector3 d = Minus(P, X);
    return VxVector3Dot(&d, &N);
}

void GrSegmentBounds(vx_bounds& out, const vx_vector3& P, const vx_vector3& Q, float r)
{
    for (int i = 0; i < 3; ++i) {
        out.min.v[i] = std::min(P.v[i], Q.v[i]) - r;
        out.max.v[i] = std::max(P.v[i], Q.v[i]) + r;
    }
}

bool GrBoundsOverlap(const vx_bounds& a, const vx_bounds& b)
{
    for (int i = 0; i < 3; ++i)
        if (a.min.v[i] > b.max.v[i] || b.min.v[i] > a.max.v[i]) return false;
    return true;
}

void GrBoundsExtend(vx_bounds& box, const vx_vector3& P)
{
    for (int i = 0; i < 3; ++i) {
        box.min.v[i] = std::min(box.min.v[i], P.v[i]);
        box.max.v[i] = std::max(box.max.v[i], P.v[i]);
    }
}

void GrBoundsUnion(vx_bounds& out, const vx_bounds& a, const vx_bounds& b)
{
    vx_bounds box = a;
    GrBoundsExtend(box, b.min);
    GrBoundsExtend(box, b.max);
    out = box;
}

void GrTransformPoint(vx_vector3& out, const vx_vector3& P, const vx_matrix34& m)
{
    const vx_vector3 p = P;
    VxMatrix34ApplyP(&out, &p, &m);
}

void GrRotatePoint(vx_vector3& out, const vx_vector3& P, const vx_matrix34& m)
{
    const vx_vector3 p = P;
    VxMatrix34ApplyV(&out, &p, &m);
}

void GrMatrix34FromFloats(vx_matrix34& out, const float values[12])
{
    // The engine's scalars are floats: the conversion keeps each value.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 3; ++column)
            out.m[row][column] = static_cast<vx_scalar>(values[row * 3 + column]);
}

float GrSnapScalarNearZero(float value)
{
    if ((value > -kNearZero && value < 0.0f) || (value > 0.0f && value < kNearZero)) return 0.0f;
    return value;
}

void GrSnapPointNearZero(vx_vector3& v)
{
    for (float& c : v.v)
        c = GrSnapScalarNearZero(c);
}

void GrSnapNearZero(KrVector3& v)
{
    v.x = GrSnapScalarNearZero(v.x);
    v.y = GrSnapScalarNearZero(v.y);
    v.z = GrSnapScalarNearZero(v.z);
}

bool GrPointsCoincide(const vx_vector3& P, const vx_vector3& Q)
{
    vx_vector3 d = Minus(P, Q);
    GrSnapPointNearZero(d);
    return VxVector3Length(&d) < kCoincide;
}

bool GrClosestPointsOnLines(const vx_vector3& P1, const vx_vector3& P2, const vx_vector3& P3, const vx_vector3& P4,
                            vx_vector3& Pa, vx_vector3& Pb, float& mua, float& mub, float& distance)
{
    const vx_vector3 p13 = Minus(P1, P3);
    const vx_vector3 p43 = Minus(P4, P3);
    const vx_vector3 p21 = Minus(P2, P1);
    const auto tiny = [](const vx_vector3& v) {
        return std::fabs(v.v[0]) < kLineEpsilon && std::fabs(v.v[1]) < kLineEpsilon && std::fabs(v.v[2]) < kLineEpsilon;
    };
    if (tiny(p43) || tiny(p21)) return false;

    const float d1343 = VxVector3Dot(&p13, &p43);
    const float d4321 = VxVector3Dot(&p43, &p21);
    const float d1321 = VxVector3Dot(&p13, &p21);
    const float d4343 = VxVector3Dot(&p43, &p43);
    const float d2121 = VxVector3Dot(&p21, &p21);
    const float denominator = d2121 * d4343 - d4321 * d4321;
    if (std::fabs(denominator) < kLineEpsilon) return false;

    mua = (d1343 * d4321 - d1321 * d4343) / denominator;
    mub = (d1343 + mua * d4321) / d4343;
    Pa = AlongMotion(P1, p21, mua);
    Pb = AlongMotion(P3, p43, mub);

    static constexpr int kFirstAxes[3] = {0, 2, 1};
    static constexpr int kSecondAxes[3] = {0, 1, 2};
    HoldWithinSegment(Pa, P1, P2, kFirstAxes);
    HoldWithinSegment(Pb, P3, P4, kSecondAxes);

    const vx_vector3 d = Minus(Pa, Pb);
    distance = VxVector3Length(&d);
    return true;
}

bool GrPointVisible(const vx_vector3& point)
{
    vx_vector3 screen;
    const vx_vector3 p = point;
    // Any outcode bit in the low word: outside the view.
    if ((VxModelPointToScreen(&screen, &p) & 0xFFF) != 0) return false;
    vx_pixelmap* depth = krHostDepthBuffer();
    // Without a depth buffer nothing can hide the point.
    if (depth == nullptr) return true;
    const auto x = static_cast<vx_int32>(screen.v[0]) - depth->origin_x;
    const auto y = static_cast<vx_int32>(screen.v[1]) - depth->origin_y;
    const vx_uint32 pixel = VxPixelmapPixelQuery(depth, x, y);
    if (pixel >= 65535u) return true;
    return (VxFloatToFixedKey(screen.v[2]) >> 16) < pixel;
}
