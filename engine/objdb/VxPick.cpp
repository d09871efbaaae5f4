#include "engine/objdb/VxPick.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "engine/math/VxAngle.h"
#include "engine/math/VxTransform.h"
#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxMaterial.h"
#include "engine/objdb/VxModel.h"
#include "engine/objdb/VxObjDb.h"
#include "engine/pixelmap/VxPixelmap.h"

namespace {

// The far end of a ray that has not met anything yet.
constexpr vx_scalar kFarthest = 3.402823e38f;
// A direction component up to this size runs parallel to its axis; an
// edge component below it counts as none in the face test.
constexpr double kParallel = 2.3841858e-7;
// How far the model pick reaches past the range it is given.
constexpr double kRangeSlack = 0.001;

using D = double;

vx_actor* FirstChild(vx_actor* a) { return reinterpret_cast<vx_actor*>(a->children.head); }
vx_actor* Next(vx_actor* a) { return reinterpret_cast<vx_actor*>(a->node.next); }

vx_scalar ToScalar(D v) { return static_cast<vx_scalar>(std::clamp(v, D(-FLT_MAX), D(FLT_MAX))); }

bool Finite(D v) { return std::isfinite(v); }

// ---- pick matrix ----

void ScaleColumn(vx_matrix34* m, int column, D s)
{
    for (auto& row : m->m)
        row[column] = static_cast<vx_scalar>(D(row[column]) * s);
}

// Column dst gains column src times s (a shear of pick space).
void ShearColumn(vx_matrix34* m, int dst, int src, D s)
{
    for (auto& row : m->m)
        row[dst] = static_cast<vx_scalar>(D(row[dst]) + D(row[src]) * s);
}

// The matrix from world's own frame into the frame of actor: the inverse
// of actor's placement up to world. False when it has no inverse.
bool WorldToActor(vx_matrix34* m, vx_actor* actor, vx_actor* world)
{
    vx_matrix34 to_world;
    vx_uint16 kind = VX_TRANSFORM_MATRIX34;
    VxActorToRootTyped(actor, world, &to_world, &kind);
    if (kind != VX_TRANSFORM_MATRIX34) {
        VxMatrix34LPInverse(m, &to_world);
        return true;
    }
    return VxMatrix34Inverse(m, &to_world) != 0;
}

// Takes m (world to camera) on into pick space for the pixel (x, y) of
// viewport, so that the pixel's line of sight becomes the z axis through
// the origin, the ray's start z = 0 and its far end (the yon plane)
// z = -1. Every camera type gets the ray its projection draws the pixel
// with. False for a camera whose projection is degenerate or unknown.
bool CameraToPick(vx_matrix34* m, const vx_camera* cam, const vx_pixelmap* viewport, vx_int32 x, vx_int32 y)
{
    const D width = viewport->width, height = viewport->height;
    if (width == 0 || height == 0) return false;
    // Projections without view offsets put the camera's axis at the
    // viewport's centre rather than at its origin.
    D px = x, py = y;
    if (cam->type == 3 || cam->type == 4) {
        px += viewport->origin_x - viewport->width / 2;
        py += viewport->origin_y - viewport->height / 2;
    }
    const D sx = 2.0 * px / width, sy = 2.0 * py / height;
    switch (cam->type) {
    case 0:
    case 3: {
        // Type 0 views width times aspect across, type 3 width.
        const D across = cam->type == 0 ? D(cam->aspect) * cam->width / 2.0 : D(cam->width);
        const D down = cam->type == 0 ? D(cam->height) / 2.0 : D(cam->height);
        const D depth = D(cam->yon_z) - cam->hither_z;
        if (across == 0 || down == 0 || depth == 0 || !Finite(across) || !Finite(down) || !Finite(depth)) return false;
        m->m[3][2] = static_cast<vx_scalar>(D(m->m[3][2]) + cam->hither_z);
        ScaleColumn(m, 0, 1.0 / across);
        ScaleColumn(m, 1, 1.0 / down);
        ScaleColumn(m, 2, 1.0 / depth);
        m->m[3][0] = static_cast<vx_scalar>(D(m->m[3][0]) - sx);
        m->m[3][1] = static_cast<vx_scalar>(D(m->m[3][1]) + sy);
        return true;
    }
    case 1:
    case 2:  // drawn as perspective
    case 4: {
        const D half = VxAngleToRadian(cam->field_of_view) / 2.0;
        const D s = std::sin(half);
        if (s == 0 || cam->aspect == 0 || cam->yon_z == 0) return false;
        const D c = std::cos(half) / s;
        ScaleColumn(m, 0, c / cam->aspect);
        ScaleColumn(m, 1, c);
        ShearColumn(m, 0, 2, sx);
        ShearColumn(m, 1, 2, -sy);
        ScaleColumn(m, 2, 1.0 / cam->yon_z);
        return true;
    }
    default: return false;
    }
}

// The pick ray in the frame that m maps into pick space: the pick-space
// origin and -z axis taken back. False when m has no inverse.
bool RayOf(const vx_matrix34* m, vx_vector3* position, vx_vector3* direction)
{
    vx_matrix34 inv;
    if (VxMatrix34Inverse(&inv, m) == 0) return false;
    VxVector3Set(position, inv.m[3][0], inv.m[3][1], inv.m[3][2]);
    VxVector3Set(direction, -inv.m[2][0], -inv.m[2][1], -inv.m[2][2]);
    return true;
}

// ---- 2D walk ----

struct Pick2D {
    vx_pick2d_cbfn callback;
    void* arg;
};

// One actor, with m mapping its own frame into pick space.
vx_int32 Visit2D(const Pick2D& pk, vx_actor* actor, const vx_matrix34& m, vx_model* model, vx_material* material)
{
    if (actor->model) model = actor->model;
    if (actor->material) material = actor->material;
    vx_vector3 position, direction;
    vx_scalar t_near = 0, t_far = kFarthest;
    switch (actor->type) {
    case VX_ACTOR_MODEL:
        if (model && RayOf(&m, &position, &direction) &&
            VxBoundsRayTest(&model->bounds, &position, &direction, &t_near, &t_far)) {
            const vx_int32 r = pk.callback(actor, model, material, &position, &direction, t_near, t_far, pk.arg);
            if (r) return r;
        }
        break;
    case VX_ACTOR_BOUNDS:
    case VX_ACTOR_BOUNDS_CORRECT:
        if (const auto* box = static_cast<const vx_bounds*>(actor->type_data)) {
            if (!RayOf(&m, &position, &direction) || !VxBoundsRayTest(box, &position, &direction, &t_near, &t_far))
                return 0;
        }
        break;
    default: break;
    }
    for (vx_actor* c = FirstChild(actor); c;) {
        vx_actor* next = Next(c);
        vx_matrix34 cm = m;
        VxMatrix34PreTransform(&cm, &c->t);
        if (const vx_int32 r = Visit2D(pk, c, cm, model, material)) return r;
        c = next;
    }
    return 0;
}

// ---- 3D walk ----

struct Pick3D {
    const vx_bounds* box;
    vx_pick3d_cbfn callback;
    void* arg;
};

void Corners(vx_vector3 out[8], const vx_bounds* b)
{
    for (int i = 0; i < 8; ++i)
        VxVector3Set(&out[i], (i & 1) ? b->max.v[0] : b->min.v[0], (i & 2) ? b->max.v[1] : b->min.v[1],
                     (i & 4) ? b->max.v[2] : b->min.v[2]);
}

// Whether box b, carried by m, reaches into target on every axis of
// target's frame.
bool ReachesOnAxes(const vx_bounds* b, const vx_matrix34* m, const vx_bounds* target)
{
    vx_vector3 corners[8];
    Corners(corners, b);
    for (int axis = 0; axis < 3; ++axis) {
        D lo = DBL_MAX, hi = -DBL_MAX;
        for (const vx_vector3& c : corners) {
            vx_vector3 p;
            VxMatrix34ApplyP(&p, &c, m);
            lo = std::min(lo, D(p.v[axis]));
            hi = std::max(hi, D(p.v[axis]));
        }
        if (!(hi >= target->min.v[axis] && lo <= target->max.v[axis])) return false;
    }
    return true;
}

bool Empty(const vx_bounds* b)
{
    for (int i = 0; i < 3; ++i)
        if (!(b->min.v[i] <= b->max.v[i])) return true;
    return false;
}

// Whether bounds, placed into box's frame by m, overlap box. For each face
// of the bounds, some corner of the box must lie on its inner side: the
// box's corners taken into the bounds' frame reach into the bounds on
// every axis. The box's own faces are tested the same way the other way
// round, so that a box beside a turned model is not taken for an overlap.
bool Overlaps(const vx_bounds* bounds, const vx_matrix34* m, const vx_bounds* box)
{
    if (Empty(bounds) || Empty(box)) return false;
    if (!ReachesOnAxes(bounds, m, box)) return false;
    vx_matrix34 inv;
    if (VxMatrix34Inverse(&inv, m) == 0) return true;  // flat: its faces have no inner side to test
    return ReachesOnAxes(box, &inv, bounds);
}

// One actor, with m mapping its own frame and parent its parent's into
// the box's frame.
vx_int32 Visit3D(const Pick3D& pk, vx_actor* actor, const vx_matrix34& parent, const vx_matrix34& m, vx_model* model,
                 vx_material* material)
{
    if (actor->model) model = actor->model;
    if (actor->material) material = actor->material;
    switch (actor->type) {
    case VX_ACTOR_MODEL:
        if (model && Overlaps(&model->bounds, &m, pk.box)) {
            const vx_int32 r = pk.callback(actor, model, material, &parent, pk.box, pk.arg);
            if (r) return r;
        }
        break;
    case VX_ACTOR_BOUNDS:
    case VX_ACTOR_BOUNDS_CORRECT:
        if (const auto* b = static_cast<const vx_bounds*>(actor->type_data))
            if (!Overlaps(b, &m, pk.box)) return 0;
        break;
    default: break;
    }
    for (vx_actor* c = FirstChild(actor); c;) {
        vx_actor* next = Next(c);
        vx_matrix34 cm = m;
        VxMatrix34PreTransform(&cm, &c->t);
        if (const vx_int32 r = Visit3D(pk, c, m, cm, model, material)) return r;
        c = next;
    }
    return 0;
}

// ---- faces ----

// The corner with the largest weight, and the edge opposite the corner
// with the smallest (edge k runs from corner k to k + 1); ties go to the
// lower corner.
void Nearest(D a, D b, vx_int32* vertex, vx_int32* edge)
{
    const D w[3] = {1.0 - a - b, a, b};
    int most = 0, least = 0;
    for (int i = 1; i < 3; ++i) {
        if (w[i] > w[most]) most = i;
        if (w[i] < w[least]) least = i;
    }
    *vertex = most;
    *edge = (least + 1) % 3;
}

}  // namespace

int VxBoundsRayTest(const vx_bounds* box, const vx_vector3* position, const vx_vector3* direction, vx_scalar* t_near,
                    vx_scalar* t_far)
{
    if (!box || !position || !direction || !t_near || !t_far) return 0;
    D lo = *t_near, hi = *t_far;
    for (int i = 0; i < 3; ++i) {
        const D p = position->v[i], d = direction->v[i];
        if (!Finite(p) || !Finite(d)) return 0;
        const D min = box->min.v[i], max = box->max.v[i];
        if (std::fabs(d) > kParallel) {
            D enter = (min - p) / d, leave = (max - p) / d;
            if (d < 0) std::swap(enter, leave);
            lo = std::max(lo, enter);
            hi = std::min(hi, leave);
        } else if (p < min || p > max) {
            return 0;
        }
    }
    *t_near = ToScalar(lo);
    *t_far = ToScalar(hi);
    return hi >= lo;
}

vx_int32 VxScenePick2D(vx_actor* world, vx_actor* camera, const vx_pixelmap* viewport, vx_int32 x, vx_int32 y,
                       vx_pick2d_cbfn callback, void* arg)
{
    if (!world || !camera || !viewport || !callback) return 0;
    if (camera->type != VX_ACTOR_CAMERA || !camera->type_data) return 0;
    vx_matrix34 m;
    if (!WorldToActor(&m, camera, world)) return 0;
    if (!CameraToPick(&m, static_cast<const vx_camera*>(camera->type_data), viewport, x, y)) return 0;
    // The camera's matrix ends in world's own frame, so world's placement
    // (in its parent) is not part of the walk.
    const Pick2D pk{callback, arg};
    vx_model* model = VxObjDbDefaultModel();
    vx_material* material = VxObjDbDefaultMaterial();
    return Visit2D(pk, world, m, model, material);
}

vx_int32 VxScenePick3D(vx_actor* world, vx_actor* reference, const vx_bounds* box, vx_pick3d_cbfn callback, void* arg)
{
    if (!world || !box || !callback) return 0;
    vx_matrix34 m;
    if (!WorldToActor(&m, reference, world)) return 0;
    const Pick3D pk{box, callback, arg};
    vx_model* model = VxObjDbDefaultModel();
    vx_material* material = VxObjDbDefaultMaterial();
    return Visit3D(pk, world, m, m, model, material);
}

vx_int32 VxModelPick2D(vx_model* model, vx_material* material, const vx_vector3* ray_position,
                       const vx_vector3* ray_direction, vx_scalar t_near, vx_scalar t_far, vx_modelpick2d_cbfn callback,
                       void* arg)
{
    if (!model || !ray_position || !ray_direction || !callback) return 0;
    if (!model->faces || !model->vertices) return 0;
    if (!material) material = VxObjDbDefaultMaterial();
    const D lo = D(t_near) - kRangeSlack, hi = D(t_far) + kRangeSlack;
    for (int f = 0; f < model->nfaces; ++f) {
        const vx_face& face = model->faces[f];
        // A face that refers past the vertices has no corners to test.
        if (face.vertices[0] >= model->nvertices || face.vertices[1] >= model->nvertices ||
            face.vertices[2] >= model->nvertices)
            continue;
        vx_material* mat = face.material ? face.material : material;

        const D num = D(face.d) - VxVector3Dot(&face.n, ray_position);
        const D den = VxVector3Dot(&face.n, ray_direction);
        if (den < 0) {
            if (!(std::fabs(num) < -den)) continue;
        } else if (den > 0) {
            // The back side: only for faces drawn from both sides.
            if (!mat || !(mat->flags & (VX_MATF_ALWAYS_VISIBLE | VX_MATF_TWO_SIDED))) continue;
            if (!(std::fabs(num) < den)) continue;
        } else {
            continue;  // parallel to the face (or not a number)
        }
        const D t = num / den;
        if (t < lo || t > hi) continue;

        vx_vector3 hit;
        VxVector3Scale(&hit, ray_direction, static_cast<vx_scalar>(t));
        VxVector3Add(&hit, ray_position, &hit);

        // Project onto the plane of the two axes the normal leans on least.
        const D nx = std::fabs(face.n.v[0]), ny = std::fabs(face.n.v[1]), nz = std::fabs(face.n.v[2]);
        int drop = nx > ny ? 0 : 1;
        if (nz >= (drop == 0 ? nx : ny)) drop = 2;
        const int u = drop == 0 ? 1 : 0, v = drop == 2 ? 1 : 2;

        const vx_vector3& p0 = model->vertices[face.vertices[0]].p;
        const vx_vector3& p1 = model->vertices[face.vertices[1]].p;
        const vx_vector3& p2 = model->vertices[face.vertices[2]].p;
        const D e1u = D(p1.v[u]) - p0.v[u], e1v = D(p1.v[v]) - p0.v[v];
        const D e2u = D(p2.v[u]) - p0.v[u], e2v = D(p2.v[v]) - p0.v[v];
        const D qu = D(hit.v[u]) - p0.v[u], qv = D(hit.v[v]) - p0.v[v];
        D a, b;
        if (std::fabs(e1u) < kParallel) {
            if (std::fabs(qu) > std::fabs(e2u) || e2u == 0) continue;
            b = qu / e2u;
            if (b < 0 || b > 1) continue;
            if (e1v == 0) continue;  // a face without area
            a = (qv - b * e2v) / e1v;
        } else {
            const D bn = e1u * qv - qu * e1v, bd = e1u * e2v - e2u * e1v;
            if (std::fabs(bn) > std::fabs(bd) || bd == 0) continue;
            b = bn / bd;
            if (b < 0 || b > 1) continue;
            a = (qu - b * e2u) / e1u;
        }
        if (!(a >= 0 && a + b <= 1)) continue;

        const vx_vector2& m0 = model->vertices[face.vertices[0]].map;
        const vx_vector2& m1 = model->vertices[face.vertices[1]].map;
        const vx_vector2& m2 = model->vertices[face.vertices[2]].map;
        vx_vector2 map;
        for (int k = 0; k < 2; ++k)
            map.v[k] = static_cast<vx_scalar>(a * m1.v[k] + b * m2.v[k] + (1.0 - a - b) * m0.v[k]);

        vx_int32 near_vertex = 0, near_edge = 0;
        Nearest(a, b, &near_vertex, &near_edge);
        const vx_int32 r = callback(model, mat, ray_position, ray_direction, static_cast<vx_scalar>(t), f, near_vertex,
                                    near_edge, &hit, &map, arg);
        if (r) return r;
    }
    return 0;
}
