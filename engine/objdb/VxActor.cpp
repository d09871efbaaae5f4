/*
 * Keeps the scene tree of actors and computes matrices and bounds over it. Each actor has a parent
 * pointer, a depth and an intrusive list of children, and VxActorAdd, VxActorRemove and
 * VxActorRelink keep these three consistent. VxActorToActorMatrix34 relies on the depths to climb
 * two branches to their common ancestor. Placements fold upward into one matrix plus a transform
 * kind that chooses the inverse. VxActorToBounds walks a subtree downward, carrying child
 * placements and inherited models.
 */
#include "engine/objdb/VxActor.h"

#include <cmath>

#include "engine/core/VxDiag.h"
#include "engine/core/VxRegistry.h"
#include "engine/core/VxResource.h"
#include "engine/math/VxAngle.h"
#include "engine/objdb/VxEnable.h"
#include "engine/objdb/VxModel.h"
#include "engine/objdb/VxObjDb.h"

namespace {

vx_actor* FirstChild(vx_actor* a)
{
    // The sibling node is the actor's first member.
    return reinterpret_cast<vx_actor*>(a->children.head);
}

vx_actor* NextSibling(vx_actor* a) { return reinterpret_cast<vx_actor*>(a->node.next); }

// Depth is the parent's depth + 1 at each level. VxActorToActorMatrix34 climbs by these values, so
// every relink must renumber.
void Renumber(vx_actor* a, vx_uint16 depth)
{
    a->depth = depth;
    for (vx_actor* c = FirstChild(a); c; c = NextSibling(c))
        Renumber(c, static_cast<vx_uint16>(depth + 1));
}

// 1 when a is b or lies below it.
bool InSubtree(const vx_actor* a, const vx_actor* b)
{
    for (; a; a = a->parent)
        if (a == b) return true;
    return false;
}

void Unlink(vx_actor* a)
{
    // Only an actor whose node has a prev link is taken out of a sibling list; otherwise only its
    // parent is cleared. Depth is left for the caller to renumber.
    if (a->node.prev) VxSimpleRemove(&a->node);
    a->parent = nullptr;
}

void FreeTree(vx_actor* a)
{
    // Each pass unlinks the current head, so FirstChild moves on to the next child. Children are
    // freed depth-first, before their parent.
    while (vx_actor* c = FirstChild(a)) {
        Unlink(c);
        FreeTree(c);
    }
    // Drops the actor from the enabled lists and the environment before its memory goes, so none
    // of them keeps a pointer to freed memory.
    VxActorEnableCheck(a);
    VxResFree(a);
}

void PlacementMatrix(vx_matrix34* m, const vx_actor* a) { VxTransformToMatrix34(m, &a->t); }

// running = running x placement of a, with the kinds combined.
void Fold(vx_matrix34* running, vx_uint16* kind, const vx_actor* a)
{
    if (a->t.type == VX_TRANSFORM_IDENTITY) return;
    vx_matrix34 p;
    PlacementMatrix(&p, a);
    VxMatrix34Post(running, &p);
    *kind = VxTransformKindCombine(*kind, a->t.type);
}

void Invert(vx_matrix34* r, const vx_matrix34* m, vx_uint16 kind)
{
    if (kind == VX_TRANSFORM_MATRIX34) {
        if (VxMatrix34Inverse(r, m) == 0) VxMatrix34Identity(r);  // singular: no usable inverse
    } else {
        VxMatrix34LPInverse(r, m);
    }
}

// Leading slashes are skipped. segment starts at the first name and rest at the next one after its
// slashes, so "/a//b" gives segment "a//b" and rest "b". A matching child is searched again with
// rest, or stored when rest is empty or path is null. Each recursion gets actors + n and max - n,
// so n never passes max.
vx_int32 Search(vx_actor* root, const char* path, vx_actor** actors, vx_int32 max)
{
    const char* segment = nullptr;
    const char* rest = nullptr;
    if (path) {
        while (*path == '/')
            ++path;
        segment = path;
        const char* p = path;
        while (*p && *p != '/')
            ++p;
        while (*p == '/')
            ++p;
        rest = p;
    }
    vx_int32 n = 0;
    for (vx_actor* c = FirstChild(root); c && n < max; c = NextSibling(c)) {
        if (!VxNamePatternMatch(segment, c->identifier)) continue;
        if (rest && *rest) {
            n += Search(c, rest, actors + n, max - n);
        } else {
            actors[n++] = c;
        }
    }
    return n;
}

// For each output axis j, lo and hi start at the translation m[3][j] and add the smaller and
// larger of m[i][j]·min and m[i][j]·max. With m[0][0] = -2 and x in [1, 3] these terms are -2 and
// -6, so lo gains -6 and hi gains -2. out only ever grows.
void WidenByBox(vx_bounds* out, const vx_bounds* box, const vx_matrix34* m)
{
    for (int j = 0; j < 3; ++j) {
        double lo = m->m[3][j], hi = m->m[3][j];
        for (int i = 0; i < 3; ++i) {
            const double a = static_cast<double>(m->m[i][j]) * box->min.v[i];
            const double b = static_cast<double>(m->m[i][j]) * box->max.v[i];
            lo += a < b ? a : b;
            hi += a < b ? b : a;
        }
        if (lo < out->min.v[j]) out->min.v[j] = static_cast<vx_scalar>(lo);
        if (hi > out->max.v[j]) out->max.v[j] = static_cast<vx_scalar>(hi);
    }
}

// Each child gets placement × running, which maps it into the starting actor's frame. Only model
// actors add a box, but every actor hands its model down.
void BoundsWalk(vx_bounds* out, const vx_actor* a, const vx_matrix34* running, vx_model* inherited)
{
    for (vx_actor* c = FirstChild(const_cast<vx_actor*>(a)); c; c = NextSibling(c)) {
        vx_matrix34 m, p;
        PlacementMatrix(&p, c);
        VxMatrix34Mul(&m, &p, running);
        vx_model* model = c->model ? c->model : inherited;
        if (c->type == VX_ACTOR_MODEL && model) WidenByBox(out, &model->bounds, &m);
        BoundsWalk(out, c, &m, model);
    }
}

}  // namespace

vx_actor* VxActorAllocate(vx_uint8 type, void* type_data)
{
    void* root = VxObjDbRoot();
    if (!root) return nullptr;
    auto* a = static_cast<vx_actor*>(VxResAllocate(root, sizeof(vx_actor), VX_RES_CLASS_ACTOR));
    if (!a) return nullptr;
    VxSimpleNewList(&a->children);
    a->type = type;
    // The placement is an explicit identity of kind VX_TRANSFORM_MATRIX34, not
    // VX_TRANSFORM_IDENTITY, so Fold multiplies it in like any other matrix.
    a->t.type = VX_TRANSFORM_MATRIX34;
    VxMatrix34Identity(&a->t.t.mat);
    if (type_data) {
        a->type_data = type_data;
        return a;
    }
    switch (type) {
    case VX_ACTOR_LIGHT: {
        auto* l = static_cast<vx_light*>(VxResAllocate(a, sizeof(vx_light), VX_RES_CLASS_LIGHT));
        // A failed record allocation still returns the actor, with type_data left null.
        if (!l) break;
        l->type = VX_LIGHT_DIRECT;
        l->colour = 0xFFFFFF;
        l->attenuation_c = 1.0f;
        l->cone_outer = 2730;
        l->cone_inner = 1820;
        a->type_data = l;
        break;
    }
    case VX_ACTOR_CAMERA: {
        auto* c = static_cast<vx_camera*>(VxResAllocate(a, sizeof(vx_camera), VX_RES_CLASS_CAMERA));
        if (!c) break;
        c->type = VX_CAMERA_PERSPECTIVE;
        c->field_of_view = 8190;
        c->hither_z = 1.0f;
        c->yon_z = 10.0f;
        c->aspect = 1.0f;
        a->type_data = c;
        break;
    }
    case VX_ACTOR_BOUNDS:
    case VX_ACTOR_BOUNDS_CORRECT: a->type_data = VxResAllocate(a, sizeof(vx_bounds), VX_RES_CLASS_BOUNDS); break;
    case VX_ACTOR_CLIP_PLANE: {
        auto* p = static_cast<vx_vector4*>(VxResAllocate(a, sizeof(vx_vector4), VX_RES_CLASS_CLIP_PLANE));
        if (!p) break;
        VxVector4Set(p, 0, 0, 1, 0);
        a->type_data = p;
        break;
    }
    default: break;
    }
    return a;
}

void VxActorFree(vx_actor* actor)
{
    if (!actor) return;
    // A still-linked actor would leave its parent pointing at freed memory.
    Unlink(actor);
    FreeTree(actor);
}

vx_actor* VxActorAdd(vx_actor* parent, vx_actor* actor)
{
    if (!parent || !actor) return nullptr;
    // Refused when parent is actor or lies below it, since linking would put a cycle in the parent
    // chain.
    if (InSubtree(parent, actor)) {
        VxFailure("VxActorAdd: actor %s cannot be linked below itself",
                  actor->identifier ? actor->identifier : "<NULL>");
        return nullptr;
    }
    Unlink(actor);
    VxSimpleAddHead(&parent->children, &actor->node);
    actor->parent = parent;
    Renumber(actor, static_cast<vx_uint16>(parent->depth + 1));
    return actor;
}

vx_actor* VxActorRemove(vx_actor* actor)
{
    if (!actor) return nullptr;
    Unlink(actor);
    Renumber(actor, 0);
    return actor;
}

vx_actor* VxActorRelink(vx_actor* parent, vx_actor* actor)
{
    if (!parent || !actor) return nullptr;
    if (actor->parent == parent) return actor;
    if (InSubtree(parent, actor)) {
        VxFailure("VxActorRelink: actor %s cannot be linked below itself",
                  actor->identifier ? actor->identifier : "<NULL>");
        return nullptr;
    }
    vx_matrix34 m;
    // This is taken while the old links and depths still stand: the matrix from actor's frame into
    // the new parent's. Stored as the placement, it keeps the world position across the move. The
    // subtree check above means the VxActorAdd below does not refuse.
    VxActorToActorMatrix34(&m, actor, parent);
    VxMatrix34ToTransform(&actor->t, &m);
    VxActorRemove(actor);
    return VxActorAdd(parent, actor);
}

vx_uint32 VxActorEnum(vx_actor* parent, vx_actor_enum_cbfn callback, void* arg)
{
    if (!parent || !callback) return 0;
    vx_actor* c = FirstChild(parent);
    while (c) {
        // Reading next before the callback lets the callback unlink or free c without breaking the
        // walk.
        vx_actor* next = NextSibling(c);
        if (vx_uint32 r = callback(c, arg)) return r;
        c = next;
    }
    return 0;
}

vx_int32 VxActorSearchMany(vx_actor* root, const char* path, vx_actor** actors, vx_int32 max)
{
    if (!root || !actors || max <= 0) return 0;
    return Search(root, path, actors, max);
}

vx_actor* VxActorSearch(vx_actor* root, const char* path)
{
    vx_actor* found = nullptr;
    return VxActorSearchMany(root, path, &found, 1) ? found : nullptr;
}

// A full matrix absorbs any kind, identity is neutral, and translation yields the other kind. Any
// other pair gives VX_TRANSFORM_MATRIX34_LP; for example, translation with identity gives
// translation.
vx_uint16 VxTransformKindCombine(vx_uint16 a, vx_uint16 b)
{
    if (a == VX_TRANSFORM_MATRIX34 || b == VX_TRANSFORM_MATRIX34) return VX_TRANSFORM_MATRIX34;
    if (a == VX_TRANSFORM_IDENTITY) return b;
    if (b == VX_TRANSFORM_IDENTITY) return a;
    if (a == VX_TRANSFORM_TRANSLATION) return b;
    if (b == VX_TRANSFORM_TRANSLATION) return a;
    return VX_TRANSFORM_MATRIX34_LP;
}

int VxActorToRootTyped(vx_actor* actor, vx_actor* world, vx_matrix34* matrix, vx_uint16* kind)
{
    vx_uint16 k = VX_TRANSFORM_IDENTITY;
    VxMatrix34Identity(matrix);
    int reached = 1;
    // Folding runs from actor upward, so the matrix maps actor's frame into world's. A null world
    // ends the loop at the top as success. A miss still leaves the product up to the top and
    // writes kind.
    for (vx_actor* a = actor; a != world; a = a->parent) {
        if (!a) {
            reached = 0;
            break;
        }
        Fold(matrix, &k, a);
    }
    if (kind) *kind = k;
    return reached;
}

int VxActorToRoot(vx_actor* actor, vx_actor* world, vx_matrix34* matrix)
{
    return VxActorToRootTyped(actor, world, matrix, nullptr);
}

vx_uint16 VxActorToActorMatrix34(vx_matrix34* matrix, vx_actor* a, vx_actor* b)
{
    if (a == b) {
        VxMatrix34Identity(matrix);
        return VX_TRANSFORM_IDENTITY;
    }
    if (a && a->parent == b) {
        PlacementMatrix(matrix, a);
        return a->t.type;
    }
    if (b && b->parent == a) {
        vx_matrix34 p;
        PlacementMatrix(&p, b);
        Invert(matrix, &p, b->t.type);
        return b->t.type;
    }
    vx_matrix34 A, B;
    vx_uint16 ka = VX_TRANSFORM_IDENTITY, kb = VX_TRANSFORM_IDENTITY;
    VxMatrix34Identity(&A);
    VxMatrix34Identity(&B);
    vx_actor* x = a;
    vx_actor* y = b;
    // The deeper side steps up, and both step at equal depth. A null side counts as -1, so only
    // the other side moves. For a at depth 3 and b at depth 1, a steps twice, then both step until
    // they meet, which is at null for separate trees.
    while (x != y) {
        const int dx = x ? x->depth : -1;
        const int dy = y ? y->depth : -1;
        if (x && dx >= dy) {
            Fold(&A, &ka, x);
            x = x->parent;
        }
        if (y && dy >= dx) {
            Fold(&B, &kb, y);
            y = y->parent;
        }
    }
    if (kb == VX_TRANSFORM_IDENTITY) {
        VxMatrix34Copy(matrix, &A);
        return ka;
    }
    vx_matrix34 inv;
    Invert(&inv, &B, kb);
    if (ka == VX_TRANSFORM_IDENTITY) {
        VxMatrix34Copy(matrix, &inv);
    } else {
        VxMatrix34Mul(matrix, &A, &inv);
    }
    return VxTransformKindCombine(ka, kb);
}

vx_token VxCameraToScreenMatrix4(vx_matrix4* matrix, vx_actor* camera_actor)
{
    // Only a camera actor's type data is a camera record.
    if (!matrix || !camera_actor || camera_actor->type != VX_ACTOR_CAMERA || !camera_actor->type_data) return 0;
    const vx_camera* cam = static_cast<const vx_camera*>(camera_actor->type_data);
    const vx_vector2 offset = VxObjDbState()->view_offset;
    // A zero divisor is reported (for parallel views) and then replaced by
    // 1, so that the matrix stays finite.
    auto safe = [](double d) { return d == 0.0 || !std::isfinite(d) ? 1.0 : d; };
    const double hither = cam->hither_z, yon = cam->yon_z;
    switch (cam->type) {
    // Types 0 and 3 are parallel. With hither 1 and yon 10, depth is 9. Type 0 maps that span onto
    // 2 units, giving m[2][2] = 2/9 and m[3][2] = 11/9, and adds the view offset. Type 3 gives 1/9
    // for both and adds no offset.
    case 0:
    case 3: {
        if (cam->width == 0) VxFailure("Parallel camera has zero width");
        if (cam->height == 0) VxFailure("Parallel camera has zero height");
        if (!(hither < yon)) VxFailure("Parallel camera has invalid yon and hither");
        VxMatrix4Identity(matrix);
        const double depth = safe(yon - hither);
        if (cam->type == 0) {
            matrix->m[0][0] = static_cast<vx_scalar>(2.0 / safe(static_cast<double>(cam->aspect) * cam->width));
            matrix->m[1][1] = static_cast<vx_scalar>(2.0 / safe(cam->height));
            matrix->m[2][2] = static_cast<vx_scalar>(2.0 / depth);
            matrix->m[3][2] = static_cast<vx_scalar>((hither + yon) / 2.0 * (2.0 / depth));
            matrix->m[3][0] = offset.v[0];
            matrix->m[3][1] = offset.v[1];
        } else {
            matrix->m[0][0] = static_cast<vx_scalar>(1.0 / safe(cam->width));
            matrix->m[1][1] = static_cast<vx_scalar>(1.0 / safe(cam->height));
            matrix->m[2][2] = static_cast<vx_scalar>(1.0 / depth);
            matrix->m[3][2] = static_cast<vx_scalar>(hither / depth);
        }
        return VX_CAMERA_TOKEN_PARALLEL;
    }
    case 1:
    case 2: {
        // Type 2 has no projection of its own; it is drawn as perspective.
        const double half = VxAngleToRadian(cam->field_of_view) / 2.0;
        const double s = std::sin(half);
        // c is the cotangent of half the field of view; a zero sine leaves it 0 rather than
        // infinite.
        const double c = s == 0.0 ? 0.0 : std::cos(half) / s;
        const double depth = safe(yon - hither);
        *matrix = vx_matrix4{};
        matrix->m[0][0] = static_cast<vx_scalar>(c / safe(cam->aspect));
        matrix->m[1][1] = static_cast<vx_scalar>(c);
        matrix->m[2][0] = -offset.v[0];
        matrix->m[2][1] = -offset.v[1];
        matrix->m[2][2] = static_cast<vx_scalar>((yon + hither) / depth);
        matrix->m[2][3] = -1.0f;
        matrix->m[3][2] = static_cast<vx_scalar>(2.0 * yon * hither / depth);
        return VX_CAMERA_TOKEN_PERSPECTIVE;
    }
    case 4:
        VxMatrix4Perspective(matrix, cam->field_of_view, cam->aspect, -cam->hither_z, -cam->yon_z);
        return VX_CAMERA_TOKEN_PERSPECTIVE;
    default: return 0;
    }
}

vx_token VxActorToScreenMatrix4(vx_matrix4* matrix, vx_actor* actor, vx_actor* camera)
{
    const vx_token r = VxCameraToScreenMatrix4(matrix, camera);
    if (r && actor != camera) {
        vx_matrix34 m;
        VxActorToActorMatrix34(&m, actor, camera);
        VxMatrix4Pre34(matrix, &m);
    }
    return r;
}

vx_bounds* VxActorToBounds(vx_bounds* bounds, vx_actor* actor)
{
    if (!bounds) return bounds;
    // Setting min to the largest float and max to its negative lets the first box replace both. A
    // null actor, or a subtree with no model box, returns this inverted box.
    constexpr vx_scalar kBig = 3.402823e38f;
    VxVector3Set(&bounds->min, kBig, kBig, kBig);
    VxVector3Set(&bounds->max, -kBig, -kBig, -kBig);
    if (!actor) return bounds;
    // The model an actor hands down: its own, else the nearest ancestor's,
    // else the default.
    vx_model* model = nullptr;
    for (vx_actor* a = actor; a && !model; a = a->parent)
        model = a->model;
    if (!model) model = VxObjDbDefaultModel();
    if (actor->type == VX_ACTOR_MODEL && model) {
        bounds->min = model->bounds.min;
        bounds->max = model->bounds.max;
    }
    vx_matrix34 identity;
    VxMatrix34Identity(&identity);
    // Starting from the identity puts every child's box in actor's frame.
    BoundsWalk(bounds, actor, &identity, model);
    return bounds;
}
