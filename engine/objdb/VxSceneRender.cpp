/*
 * Draws actor hierarchies through the running renderer and converts points between model, screen
 * and camera coordinates. SceneBegin points the renderer at the colour and depth buffers, sets up
 * bucket sorting, loads the camera projection and the inverted camera path, and then sets
 * rendering. SceneAdd or VxZbSceneRender walk actors, pushing each placement, testing bounds and
 * drawing models with the inherited model, material, order table and style. VxZbSceneRenderEnd
 * then draws the visited order tables, far ones first, and ends the frame. The model-to-screen
 * matrix is cached in the shared state and invalidated by every model draw and every scene begin.
 */
#include "engine/objdb/VxSceneRender.h"

#include <cmath>
#include <cstring>

#include "engine/core/VxDiag.h"
#include "engine/core/VxList.h"
#include "engine/math/VxAngle.h"
#include "engine/math/VxTransform.h"
#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxEnable.h"
#include "engine/objdb/VxMaterial.h"
#include "engine/objdb/VxModel.h"
#include "engine/objdb/VxModelPrep.h"
#include "engine/objdb/VxOrderTable.h"
#include "engine/objdb/VxRenderer.h"
#include "engine/pixelmap/VxPixelmap.h"

namespace {

vx_objdb_state* St() { return VxObjDbState(); }
// Dereferences the renderer without a check; callers must know one is running.
const vx_renderer_dispatch* D() { return VxRendererDispatch(St()->renderer); }

// Part index 0 is used throughout, and results of set calls are ignored.
void Set(vx_token part, vx_token token, vx_value v) { D()->partSet(St()->renderer, part, 0, token, v); }

void SetToken(vx_token part, vx_token token, vx_token value)
{
    vx_value v{};
    v.t = value;
    Set(part, token, v);
}

void SetMany(vx_token part, vx_token_value* tvl)
{
    // The count written back by the renderer is not used.
    vx_int32 count = 0;
    D()->partSetMany(St()->renderer, part, 0, tvl, &count);
}

// The list head and next links are read as actor pointers; a null head or next ends a walk.
vx_actor* FirstChild(vx_actor* a) { return reinterpret_cast<vx_actor*>(a->children.head); }
vx_actor* Next(vx_actor* a) { return reinterpret_cast<vx_actor*>(a->node.next); }

// ---- the model-to-screen matrix ----

const vx_matrix4& ModelToScreen()
{
    vx_objdb_state* st = St();
    // The matrix is built on first use after each invalidation. The renderer's 3x4 model-to-view
    // matrix is widened to 4x4 with an identity last column and multiplied by the view-to-screen
    // matrix, model-to-view first.
    if (!st->model_to_screen_valid) {
        vx_matrix4 view_to_screen{};
        vx_matrix34 model_to_view{};
        vx_value v{};
        D()->partQuery(st->renderer, VX_TOKEN_MATRIX, 0, &v, &view_to_screen, sizeof view_to_screen,
                       VX_TOKEN_VIEW_TO_SCREEN_M4_F);
        D()->partQuery(st->renderer, VX_TOKEN_MATRIX, 0, &v, &model_to_view, sizeof model_to_view,
                       VX_TOKEN_MODEL_TO_VIEW_M34_F);
        vx_matrix4 wide;
        VxMatrix4Identity(&wide);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 3; ++c)
                wide.m[r][c] = model_to_view.m[r][c];
        VxMatrix4Mul(&st->model_to_screen, &wide, &view_to_screen);
        st->model_to_screen_valid = true;
    }
    return st->model_to_screen;
}

// A point of the current model space under the model-to-screen matrix.
vx_vector4 Project(const vx_vector3& point)
{
    vx_vector4 p;
    VxMatrix4ApplyP(&p, &point, &ModelToScreen());
    return p;
}

// The screen x and y of a projected point; w is not 0.
void ScreenXY(vx_scalar out[2], const vx_vector4& p)
{
    const vx_objdb_state* st = St();
    // Example: half_width 320, centre_x 320.5 and x/w 0.5 give 480.5. y goes through
    // neg_half_height, so a positive y gives a smaller pixel row.
    out[0] = st->half_width / p.v[3] * p.v[0] + st->centre_x;
    out[1] = st->neg_half_height / p.v[3] * p.v[1] + st->centre_y;
}

// ---- order tables ----

// The z range, scale and sort value of table from a model drawn with it,
// and its entry into the frame's list on its first visit.
void OrderTableVisit(vx_order_table* t, const vx_model* model)
{
    vx_objdb_state* st = St();
    // The range is taken from the model's bounds on every visit with VX_OTF_RANGE_EVERY_MODEL, or
    // when visits is 1 with VX_OTF_RANGE_ONE_MODEL. Otherwise the table keeps its min_z and max_z,
    // which SceneBegin sets to hither and yon for the default table.
    if ((t->flags & VX_OTF_RANGE_EVERY_MODEL) || ((t->flags & VX_OTF_RANGE_ONE_MODEL) && t->visits == 1)) {
        const vx_matrix4& m = ModelToScreen();
        // For each axis, the smaller and larger products of the box extent with the matrix's
        // fourth column are added to its corner entry. This gives the least and greatest projected
        // w over the box's corners.
        vx_scalar lo = m.m[3][3], hi = m.m[3][3];
        for (int k = 0; k < 3; ++k) {
            const vx_scalar a = model->bounds.min.v[k] * m.m[k][3];
            const vx_scalar b = model->bounds.max.v[k] * m.m[k][3];
            lo += std::fmin(a, b);
            hi += std::fmax(a, b);
        }
        t->min_z = lo;
        t->max_z = hi;
    }
    const vx_scalar range = t->max_z - t->min_z;
    // Example: size 256 over a range of 10 gives scale 25.6; a range under 0.001, including an
    // inverted one, gives 1000.
    t->scale = range < 0.001f ? 1000.0f : t->size / range;
    // With none of the three sort flags set, sort_value keeps its last value.
    if (t->flags & VX_OTF_SORT_MIN) {
        t->sort_value = t->min_z;
    } else if (t->flags & VX_OTF_SORT_MAX) {
        t->sort_value = t->max_z;
    } else if (t->flags & VX_OTF_SORT_MIDDLE) {
        t->sort_value = (t->min_z + t->max_z) * 0.5f;
    }
    // On a table's first visit of the frame it is cleared and, unless it is the primary table,
    // inserted into the list kept in descending sort_value. A table with an equal value goes after
    // the one already listed.
    if (t->visits == 0) {
        VxZsOrderTableClear(t);
        if (t != st->primary_order_table) {
            vx_order_table** at = &st->order_table_list;
            while (*at && (*at)->sort_value >= t->sort_value)
                at = &(*at)->next;
            t->next = *at;
            *at = t;
        }
    }
    ++t->visits;
}

// Draws count buckets through the bucket geometry.
void DrawBuckets(void** buckets, vx_uint32 count)
{
    vx_objdb_state* st = St();
    vx_object* g = st->bucket_geometry;
    const auto* d = static_cast<const vx_bucket_geometry_dispatch*>(g->dispatch);
    if (d && d->render) d->render(g, st->renderer, buckets, count);
}

// Draws the tables at the head of the frame's list (far ones first) whose
// sort value is at or beyond mark, and takes them off the list.
void FlushListTo(vx_scalar mark)
{
    vx_objdb_state* st = St();
    while (vx_order_table* t = st->order_table_list) {
        // The negated comparison makes a NaN sort value stop the flush too.
        if (!(t->sort_value >= mark)) break;
        DrawBuckets(t->buckets, t->size);
        // Resetting visits lets the next frame's first visit clear and list the table again.
        t->visits = 0;
        st->order_table_list = t->next;
    }
}

// The frame's order tables, far ones first; a visited primary table is
// drawn bucket by bucket from the far end with the other tables falling
// in between at their sort values.
void Flush()
{
    vx_objdb_state* st = St();
    // Without bucket geometry nothing is drawn, and the list and visit counts stay as they are.
    if (!st->bucket_geometry) return;
    vx_order_table* primary = st->primary_order_table;
    if (primary && primary->visits > 0) {
        FlushListTo(primary->max_z);
        // Example: a primary table spanning z 10 to 110 with 100 buckets has step 1. After bucket
        // i is drawn, listed tables with sort values at or above 110 - (100 - i) are drawn.
        const vx_scalar step = primary->size ? (primary->max_z - primary->min_z) / primary->size : 0;
        vx_scalar mark = primary->max_z;
        for (int i = primary->size - 1; i >= 0; --i) {
            if (primary->buckets[i]) DrawBuckets(&primary->buckets[i], 1);
            mark -= step;
            FlushListTo(mark);
        }
        primary->visits = 0;
    }
    // The rest of the list, whatever its sort values.
    while (vx_order_table* t = st->order_table_list) {
        DrawBuckets(t->buckets, t->size);
        t->visits = 0;
        st->order_table_list = t->next;
    }
}

// ---- drawing one model ----

// The box drawn for the bounding styles: one prepared group whose corners
// and planes are rewritten from the model's bounds before each use.
struct BoxModel {
    vx_prepared_model model;
    vx_prepared_group group;
    vx_prepared_face faces[12];
    vx_prepared_vertex vertices[8];
};
// One shared box is rewritten by each Box call, so the pointer Box returns is good only until the
// next call.
BoxModel g_box;

vx_prepared_model* Box(const vx_bounds& b)
{
    static const vx_uint16 kFaces[12][3] = {
        {0, 1, 2}, {0, 2, 3}, {0, 4, 5}, {0, 5, 1}, {1, 5, 6}, {1, 6, 2},
        {2, 6, 7}, {2, 7, 3}, {3, 7, 4}, {3, 4, 0}, {4, 7, 6}, {4, 6, 5},
    };
    static const int kCorners[8][3] = {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1},
                                       {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    // The box's twelve edges, numbered 1 to 12 (the rings of corners 0-3
    // and 4-7, then the four edges joining them), for each face's sides
    // 0-1, 1-2 and 2-0; a face's diagonal is 0, not drawn.
    static const vx_uint16 kEdges[12][3] = {
        {1, 2, 0},  {0, 3, 4},  {9, 5, 0},  {0, 10, 1}, {10, 6, 0}, {0, 11, 2},
        {11, 7, 0}, {0, 12, 3}, {12, 8, 0}, {0, 9, 4},  {8, 7, 0},  {0, 6, 5},
    };
    BoxModel& x = g_box;
    // Corner i takes the max on each axis where its kCorners entry is 1 and the min otherwise, so
    // corners 0-3 lie on the max z face.
    for (int i = 0; i < 8; ++i)
        for (int k = 0; k < 3; ++k)
            x.vertices[i].p.v[k] = kCorners[i][k] ? b.max.v[k] : b.min.v[k];
    for (int i = 0; i < 12; ++i) {
        vx_prepared_face& f = x.faces[i];
        for (int c = 0; c < 3; ++c) {
            f.vertices[c] = kFaces[i][c];
            f.edges[c] = kEdges[i][c];
        }
        // Each face's plane comes from its three corners in winding order, so the normal follows
        // that order.
        vx_vector4 plane;
        VxPlaneEquation(&plane, &x.vertices[f.vertices[0]].p, &x.vertices[f.vertices[1]].p,
                        &x.vertices[f.vertices[2]].p);
        VxVector3Set(&f.n, plane.v[0], plane.v[1], plane.v[2]);
        f.d = plane.v[3];
    }
    x.group = vx_prepared_group{};
    x.group.faces = x.faces;
    x.group.vertices = x.vertices;
    x.group.nfaces = 12;
    x.group.nvertices = 8;
    // Thirteen covers edge numbers 0 to 12, 0 being the undrawn diagonal.
    x.group.nedges = 13;
    x.model = vx_prepared_model{sizeof(BoxModel), 1, &x.group};
    return &x.model;
}

vx_error DrawPrepared(void* prepared, vx_object* stored, vx_object* state, vx_token type, vx_token on_screen)
{
    vx_objdb_state* st = St();
    // A stored copy is used only for triangles; on_screen ACCEPT picks its on-screen slot.
    if (stored && type == VX_TOKEN_TRIANGLE) {
        const auto* d = static_cast<const vx_stored_geometry_dispatch*>(stored->dispatch);
        return on_screen == VX_TOKEN_ACCEPT ? d->renderOnScreen(stored, st->renderer) : d->render(stored, st->renderer);
    }
    vx_object* g = st->model_geometry;
    // Without model geometry or prepared data nothing is drawn, and the result is VX_OK.
    if (!g || !prepared) return VX_OK;
    const auto* d = static_cast<const vx_model_geometry_dispatch*>(g->dispatch);
    // The on-screen slot serves only accepted triangles; points and lines always go through the
    // general render slot.
    if (on_screen == VX_TOKEN_ACCEPT && type == VX_TOKEN_TRIANGLE)
        return d->renderOnScreen(g, st->renderer, prepared, state, type);
    return d->render(g, st->renderer, prepared, state, type);
}

vx_error DrawStyle(vx_uint8 style, vx_model* model, vx_material* material, vx_token on_screen)
{
    // The material's stored state is the draw state, and it is null when there is no material.
    auto* state = static_cast<vx_object*>(material ? material->stored : nullptr);
    auto* stored = static_cast<vx_object*>(model->stored);
    // Styles come unchecked from actor files; one past the table is drawn
    // as the default.
    if (style > VX_RSTYLE_BOUNDING_FACES) style = VX_RSTYLE_DEFAULT;
    switch (style) {
    case VX_RSTYLE_DEFAULT:
    // Only the face styles may use the model's stored copy. Points, edges and the bounding styles
    // draw the prepared data or the box built from the bounds.
    case VX_RSTYLE_FACES: return DrawPrepared(model->prepared, stored, state, VX_TOKEN_TRIANGLE, on_screen);
    case VX_RSTYLE_POINTS: return DrawPrepared(model->prepared, nullptr, state, VX_TOKEN_POINT, on_screen);
    case VX_RSTYLE_EDGES: return DrawPrepared(model->prepared, nullptr, state, VX_TOKEN_LINE, on_screen);
    case VX_RSTYLE_BOUNDING_POINTS: return DrawPrepared(Box(model->bounds), nullptr, state, VX_TOKEN_POINT, on_screen);
    case VX_RSTYLE_BOUNDING_EDGES: return DrawPrepared(Box(model->bounds), nullptr, state, VX_TOKEN_LINE, on_screen);
    case VX_RSTYLE_BOUNDING_FACES:
        return DrawPrepared(Box(model->bounds), nullptr, state, VX_TOKEN_TRIANGLE, on_screen);
    default: return VX_OK;
    }
}

// Pixel coordinate of a screen value in units of half the width, bounded
// before the conversion so that no value overflows it.
vx_int32 Pixel(vx_scalar v, vx_scalar hw)
{
    // Example: v 0 with hw 320 gives 320 and v -1 gives 0; a NaN fails both tests and becomes
    // -1000000000.
    const vx_scalar p = v * hw + hw;
    if (!(p > -1e9f)) return -1000000000;
    if (!(p < 1e9f)) return 1000000000;
    return static_cast<vx_int32>(p);
}

// Draws one model; the style's draw result, or the custom callback's.
vx_error DrawModel(vx_actor* actor, vx_model* model, vx_material* material, vx_order_table* table, vx_uint8 style,
                   vx_token on_screen)
{
    vx_objdb_state* st = St();
    // The cached model-to-screen matrix is dropped for every model, so the next use rebuilds it
    // from the renderer's current matrices.
    st->model_to_screen_valid = false;
    // A custom model is handed over whole: no prepared check, order table visit or bounds callback
    // happens for it.
    if ((model->flags & VX_MODF_CUSTOM) && model->custom)
        return model->custom(actor, model, material, table, style, on_screen);
    if (!model->prepared && !model->stored) {
        VxFailure("Tried to render un-prepared model %s", model->identifier ? model->identifier : "<NULL>");
        return VX_ERROR_FAILED;  // nothing to hand to the renderer
    }
    // The table is visited before the renderer is pointed at it, so its range, scale and sort
    // value are current. The insert callback, when set, gets the actor, model and material as its
    // three arguments.
    if (table) {
        OrderTableVisit(table, model);
        vx_value v{};
        v.p = table;
        Set(VX_TOKEN_HIDDEN_SURFACE, VX_TOKEN_V1ORDER_TABLE_P, v);
        if (st->primitive_insert) {
            vx_token_value tvl[5] = {};
            tvl[0] = {VX_TOKEN_V1INSERT_FUNCTION_P, {}};
            tvl[0].v.p = reinterpret_cast<void*>(st->primitive_insert);
            tvl[1] = {VX_TOKEN_V1INSERT_ARG1_P, {}};
            tvl[1].v.p = actor;
            tvl[2] = {VX_TOKEN_V1INSERT_ARG2_P, {}};
            tvl[2].v.p = model;
            tvl[3] = {VX_TOKEN_V1INSERT_ARG3_P, {}};
            tvl[3].v.p = material;
            SetMany(VX_TOKEN_HIDDEN_SURFACE, tvl);
        }
    }
    // Without a bounds callback, the style draw's result is returned directly. With one, part of
    // the renderer state is reset to default before the draw, and the screen bounds are read back
    // after it.
    if (!st->render_bounds) return DrawStyle(style, model, material, on_screen);
    D()->stateDefault(st->renderer, 0x20);
    const vx_error drawn = DrawStyle(style, model, material, on_screen);
    vx_token_value tvl[3] = {};
    tvl[0].t = VX_TOKEN_MIN_V2_F;
    tvl[1].t = VX_TOKEN_MAX_V2_F;
    vx_scalar b[4] = {};
    vx_int32 count = 0;
    // A failed query or a missing colour buffer skips the callback but still returns the draw
    // result.
    if (D()->partQueryMany(st->renderer, VX_TOKEN_BOUNDS, 0, tvl, b, sizeof b, &count) != VX_OK) return drawn;
    const vx_pixelmap* cb = st->colour_buffer;
    if (!cb) return drawn;
    const vx_scalar hw = cb->width * 0.5f;
    // All four values are converted with half the width. Each is then clamped into the buffer, x
    // values by width and y values by height, and moved by the buffer origin. Example: width 640
    // and v 0.5 give 480, which is kept within 0..639 before origin_x is taken off.
    vx_int32 r[4] = {Pixel(b[0], hw), Pixel(b[1], hw), Pixel(b[2], hw), Pixel(b[3], hw)};
    for (int i = 0; i < 4; ++i) {
        if (r[i] < 0) r[i] = 0;
        const vx_int32 size = (i % 2 == 0) ? cb->width : cb->height;
        if (r[i] >= size) r[i] = size - 1;
        r[i] -= (i % 2 == 0) ? cb->origin_x : cb->origin_y;
    }
    // The callback runs only for a non-empty rectangle and gets a copy of the model-to-screen
    // matrix.
    if (r[2] >= r[0] && r[3] >= r[1]) {
        vx_matrix4 m = ModelToScreen();
        st->render_bounds(actor, model, material, table, style, &m, r);
    }
    return drawn;
}

// ---- the walk ----

struct Inherited {
    // A walk carries these down to the children: the nearest model, material, order table and
    // non-default style, plus the combined transform kind.
    vx_model* model;
    vx_material* material;
    vx_order_table* table;
    vx_uint8 style;
    vx_uint16 kind;
};

vx_token Test(const vx_bounds* b)
{
    // The result starts as PARTIAL, which stands if the renderer writes none.
    vx_token result = VX_TOKEN_PARTIAL;
    D()->boundsTest(St()->renderer, &result, b);
    return result;
}

void SetHint(vx_uint16 kind)
{
    // Any combined kind other than 0 is hinted as length-preserving, and 0 gives no hint.
    SetToken(VX_TOKEN_MATRIX, VX_TOKEN_MODEL_TO_VIEW_HINT_T, kind != 0 ? VX_TOKEN_LENGTH_PRESERVING : VX_TOKEN_NONE);
}

void PushPlacement(const vx_matrix34* m, vx_uint16 kind)
{
    vx_object* r = St()->renderer;
    // State is pushed under mask 2 before the multiply, so the matching statePop with the same
    // mask restores the model matrix.
    D()->statePush(r, 2);
    D()->modelMul(r, m);
    SetHint(kind);
}

void Walk(vx_actor* a, Inherited in, bool tests)
{
    // A leaf that is not a model draws nothing, so it is skipped before any push.
    if (!FirstChild(a) && a->type != VX_ACTOR_MODEL) return;
    // An actor's non-default style overrides the inherited one, and NONE prunes the actor with its
    // whole subtree.
    if (a->render_style != VX_RSTYLE_DEFAULT) in.style = a->render_style;
    if (in.style == VX_RSTYLE_NONE) return;
    if (a->model) in.model = a->model;
    if (a->material) in.material = a->material;
    if (a->render_data) in.table = static_cast<vx_order_table*>(a->render_data);
    // Only non-identity transforms push state, and the pop at the end depends on this flag.
    const bool pushed = a->t.type != VX_TRANSFORM_IDENTITY;
    if (pushed) {
        vx_matrix34 m;
        VxTransformToMatrix34(&m, &a->t);
        in.kind = VxTransformKindCombine(in.kind, a->t.type);
        PushPlacement(&m, in.kind);
    }
    bool children = true;
    switch (a->type) {
    case VX_ACTOR_MODEL:
        if (in.model) {
            // Without tests every model counts as accepted, which picks the on-screen draw path. A
            // rejected model is not drawn, but its children are still walked.
            const vx_token result = tests ? Test(&in.model->bounds) : VX_TOKEN_ACCEPT;
            if (result != VX_TOKEN_REJECT) DrawModel(a, in.model, in.material, in.table, in.style, result);
        }
        break;
    case VX_ACTOR_BOUNDS:
        // A rejected bounds actor prunes its children; partial or accepted ones walk them
        // normally, with tests.
        if (tests && a->type_data && Test(static_cast<vx_bounds*>(a->type_data)) == VX_TOKEN_REJECT) children = false;
        break;
    case VX_ACTOR_BOUNDS_CORRECT:
        if (tests && a->type_data) {
            const vx_token result = Test(static_cast<vx_bounds*>(a->type_data));
            // When accepted, the children are walked once with tests off and the normal walk below
            // is skipped. When rejected, they are not walked at all.
            if (result == VX_TOKEN_ACCEPT) {
                for (vx_actor* c = FirstChild(a); c; c = Next(c))
                    Walk(c, in, false);
                children = false;
            } else if (result == VX_TOKEN_REJECT) {
                children = false;
            }
        }
        break;
    default: break;
    }
    if (children)
        for (vx_actor* c = FirstChild(a); c; c = Next(c))
            Walk(c, in, tests);
    // Pops what the push above added, after all children are done.
    if (pushed) D()->statePop(St()->renderer, 2);
}

Inherited Defaults(const vx_actor* world)
{
    vx_objdb_state* st = St();
    Inherited in{};
    // Each property comes from the world when it has one, otherwise from the defaults and the
    // current order table. kind starts from the camera path's kind.
    in.model = world && world->model ? world->model : st->default_model;
    in.material = world && world->material ? world->material : st->default_material;
    in.table = world && world->render_data ? static_cast<vx_order_table*>(world->render_data) : st->current_order_table;
    in.style = world ? world->render_style : VX_RSTYLE_DEFAULT;
    in.kind = st->camera_path_kind;
    return in;
}

// ---- begin ----

// The camera path from camera up to world; false (after a report) when
// world is not above camera or camera lies too deep for the path.
bool CameraPath(vx_actor* world, vx_actor* camera)
{
    vx_objdb_state* st = St();
    // The path is cleared first so that entries from an earlier camera do not stay.
    for (vx_camera_path_entry& e : st->camera_path)
        e = vx_camera_path_entry{};
    if (camera->depth >= VX_CAMERA_PATH_DEPTH) {
        VxFailure("camera at depth %d is deeper than the camera path", camera->depth);
        return false;
    }
    // Entries are indexed by depth, and the camera's own entry is identity. Each step up copies
    // the entry below and post-multiplies it by that actor's transform, ending at the world's
    // entry, which SceneBegin sets and has the renderer invert.
    vx_camera_path_entry* e = &st->camera_path[camera->depth];
    VxMatrix34Identity(&e->m);
    e->actor = camera;
    e->kind = VX_TRANSFORM_IDENTITY;
    for (vx_actor* a = camera; a != world; a = a->parent) {
        // Reaching a root or depth 0 before the world means the world is not an ancestor of the
        // camera.
        if (!a->parent || a->depth == 0) {
            VxFailure("camera is not in world hierachy");
            return false;
        }
        vx_camera_path_entry& below = st->camera_path[a->depth];
        vx_camera_path_entry& above = st->camera_path[a->depth - 1];
        above.m = below.m;
        above.kind = below.kind;
        if (a->t.type != VX_TRANSFORM_IDENTITY) {
            VxMatrix34PostTransform(&above.m, &a->t);
            above.kind = VxTransformKindCombine(below.kind, a->t.type);
        }
        above.actor = a->parent;
    }
    return true;
}

vx_error SceneBegin(vx_actor* world, vx_actor* camera, vx_pixelmap* colour, vx_pixelmap* depth, bool zsort)
{
    vx_objdb_state* st = St();
    // These are cleared up front so that a failed begin leaves no scene under way and SceneAdd
    // does nothing.
    st->rendering = 0;
    st->world = nullptr;
    if (!st->renderer || !world || !camera || !colour || camera->type != VX_ACTOR_CAMERA || !camera->type_data)
        return VX_ERROR_FAILED;
    const auto* cam = static_cast<const vx_camera*>(camera->type_data);
    st->colour_buffer = colour;
    // A matrix left from the last scene is not this one's.
    st->model_to_screen_valid = false;

    // Example: width 640 and origin_x 320 give w2 320 and x offset 0, while origin_x 0 gives -1.
    // Odd sizes round down, and a size under 2 gives offset 0 instead of a division by zero.
    const int w2 = colour->width / 2, h2 = colour->height / 2;
    st->view_offset.v[0] = w2 ? static_cast<vx_scalar>(colour->origin_x - w2) / static_cast<vx_scalar>(w2) : 0.0f;
    st->view_offset.v[1] = h2 ? -static_cast<vx_scalar>(colour->origin_y - h2) / static_cast<vx_scalar>(h2) : 0.0f;
    // Pixel centres sit half a pixel in, and base_x shifts only the x centre.
    st->centre_x = static_cast<vx_scalar>(w2 + colour->base_x) + 0.5f;
    st->centre_y = static_cast<vx_scalar>(h2) + 0.5f;
    st->half_width = static_cast<vx_scalar>(w2);
    st->neg_half_height = -static_cast<vx_scalar>(h2);

    vx_token_value out[3] = {};
    out[0].t = VX_TOKEN_COLOUR_BUFFER_O;
    out[0].v.p = colour;
    out[1].t = VX_TOKEN_DEPTH_BUFFER_O;
    // A z-sort scene passes no depth buffer.
    out[1].v.p = zsort ? nullptr : depth;
    SetMany(VX_TOKEN_OUTPUT, out);

    vx_token_value hs[5] = {};
    // Bucket sorting is set up when bucket geometry exists or for z-sort. The heap restarts, the
    // default table spans hither to yon with no visits, and the list is emptied. Z-sort uses
    // divert ALL and the z-buffer uses BLENDED.
    if (st->bucket_geometry || zsort) {
        st->heap.current = st->heap.start;
        if (st->default_order_table) {
            st->default_order_table->min_z = cam->hither_z;
            st->default_order_table->max_z = cam->yon_z;
            st->default_order_table->visits = 0;
        }
        st->order_table_list = nullptr;
        hs[0].t = VX_TOKEN_V1ORDER_TABLE_P;
        hs[0].v.p = st->default_order_table;
        hs[1].t = VX_TOKEN_V1PRIMITIVE_HEAP_P;
        hs[1].v.p = &st->heap;
        hs[2].t = VX_TOKEN_TYPE_T;
        hs[2].v.t = VX_TOKEN_BUCKET_SORT;
        hs[3].t = VX_TOKEN_DIVERT_T;
        hs[3].v.t = zsort ? VX_TOKEN_ALL : VX_TOKEN_BLENDED;
        st->current_order_table = st->default_order_table;
    } else {
        hs[0].t = VX_TOKEN_TYPE_T;
        hs[0].v.t = VX_TOKEN_NONE;
        hs[1].t = VX_TOKEN_DIVERT_T;
        hs[1].v.t = VX_TOKEN_NONE;
        st->current_order_table = nullptr;
    }
    SetMany(VX_TOKEN_HIDDEN_SURFACE, hs);

    vx_matrix4 view_to_screen;
    VxMatrix4Identity(&view_to_screen);
    // The projection token returned for the camera becomes the view-to-screen hint.
    const vx_token projection = VxCameraToScreenMatrix4(&view_to_screen, camera);
    vx_token_value mt[5] = {};
    mt[0].t = VX_TOKEN_VIEW_TO_SCREEN_M4_F;
    mt[0].v.p = &view_to_screen;
    mt[1].t = VX_TOKEN_VIEW_TO_SCREEN_HINT_T;
    mt[1].v.t = projection;
    mt[2].t = VX_TOKEN_HITHER_Z_F;
    mt[2].v.f = cam->hither_z;
    mt[3].t = VX_TOKEN_YON_Z_F;
    mt[3].v.f = cam->yon_z;
    SetMany(VX_TOKEN_MATRIX, mt);

    // A failed path returns with the output, hidden-surface and matrix parts already set and with
    // rendering still 0.
    if (!CameraPath(world, camera)) return VX_ERROR_FAILED;
    const vx_camera_path_entry& top = st->camera_path[world->depth];
    st->camera_path_kind = top.kind;
    st->camera_path_world = world->depth;
    vx_value v{};
    // The camera path matrix is set as model-to-view and inverted by the renderer. The query then
    // reads back the inverted matrix, which is handed to the lights, clip planes and environment.
    v.p = const_cast<vx_matrix34*>(&top.m);
    Set(VX_TOKEN_MATRIX, VX_TOKEN_MODEL_TO_VIEW_M34_F, v);
    SetHint(top.kind);
    D()->modelInvert(st->renderer);
    vx_matrix34 world_to_view{};
    D()->partQuery(st->renderer, VX_TOKEN_MATRIX, 0, &v, &world_to_view, sizeof world_to_view,
                   VX_TOKEN_MODEL_TO_VIEW_M34_F);

    // rendering is 2 for z-sort and 1 for the z-buffer, and the begin's result is that of the
    // environment setup.
    st->rendering = zsort ? 2 : 1;
    st->world = world;
    VxLightsSceneBegin(world, &world_to_view, top.kind);
    VxClipPlanesSceneBegin(world, &world_to_view, top.kind, &view_to_screen);
    return VxEnvironmentSceneBegin(world, &world_to_view, top.kind);
}

void SceneAdd(vx_actor* actor)
{
    vx_objdb_state* st = St();
    // There must be a running renderer and a scene already begun.
    if (!st->renderer || !st->rendering || !actor) return;
    Inherited in = Defaults(nullptr);
    // The nearest non-null model, material and table and the nearest
    // non-default style above actor, up to and including the world.
    bool model = false, material = false, table = false, style = false;
    vx_matrix34 placement;
    VxMatrix34Identity(&placement);
    bool identity = true;
    // Ancestors are visited nearest first. The world's own properties count, but its transform is
    // not applied. For an actor outside the world, the loop runs to the root.
    for (vx_actor* a = actor->parent; a; a = a->parent) {
        if (!model && a->model) in.model = a->model, model = true;
        if (!material && a->material) in.material = a->material, material = true;
        if (!table && a->render_data) in.table = static_cast<vx_order_table*>(a->render_data), table = true;
        if (!style && a->render_style != VX_RSTYLE_DEFAULT) in.style = a->render_style, style = true;
        if (a == st->world) break;
        if (a->t.type != VX_TRANSFORM_IDENTITY) {
            VxMatrix34PostTransform(&placement, &a->t);
            identity = false;
        }
    }
    if (in.style == VX_RSTYLE_NONE) return;
    // Ancestor placements are pushed as one matrix and popped after the walk.
    if (!identity) PushPlacement(&placement, st->camera_path_kind);
    // The actor itself is walked with tests on, so its own properties override the inherited ones.
    Walk(actor, in, true);
    if (!identity) D()->statePop(st->renderer, 2);
}

vx_render_bounds_cbfn SetBounds(vx_render_bounds_cbfn callback)
{
    vx_objdb_state* st = St();
    vx_render_bounds_cbfn previous = st->render_bounds;
    // The renderer's bounds part is enabled only while a callback is set; without a renderer only
    // the pointer is kept.
    st->render_bounds = callback;
    if (st->renderer) {
        vx_value v{};
        v.b = callback ? 1 : 0;
        Set(VX_TOKEN_ENABLE, VX_TOKEN_BOUNDS_B, v);
    }
    return previous;
}

}  // namespace

vx_error VxZbSceneRenderBegin(vx_actor* world, vx_actor* camera, vx_pixelmap* colour_buffer, vx_pixelmap* depth_buffer)
{
    return SceneBegin(world, camera, colour_buffer, depth_buffer, false);
}

vx_error VxZsSceneRenderBegin(vx_actor* world, vx_actor* camera, vx_pixelmap* colour_buffer)
{
    return SceneBegin(world, camera, colour_buffer, nullptr, true);
}

void VxZbSceneRenderAdd(vx_actor* actor) { SceneAdd(actor); }

void VxZsSceneRenderAdd(vx_actor* actor) { SceneAdd(actor); }

vx_error VxZbSceneRenderEnd()
{
    vx_objdb_state* st = St();
    // Without a renderer, ending succeeds with nothing to do.
    if (!st->renderer) return VX_OK;
    // Order tables are drawn before the frame ends, and the scene state is cleared afterwards.
    Flush();
    const vx_error e = D()->frameEnd(st->renderer, 0);
    st->rendering = 0;
    st->world = nullptr;
    return e;
}

vx_error VxZbSceneRender(vx_actor* world, vx_actor* camera, vx_pixelmap* colour_buffer, vx_pixelmap* depth_buffer)
{
    vx_objdb_state* st = St();
    // The world itself is not drawn; its children are walked with its properties as the inherited
    // ones. A failed begin leaves rendering 0, so only the end runs.
    if (!st->renderer) return 0;
    VxZbSceneRenderBegin(world, camera, colour_buffer, depth_buffer);
    if (st->rendering) {
        const Inherited in = Defaults(world);
        if (in.style != VX_RSTYLE_NONE)
            for (vx_actor* c = FirstChild(world); c; c = Next(c))
                Walk(c, in, true);
    }
    return VxZbSceneRenderEnd();
}

vx_render_bounds_cbfn VxZbSetRenderBoundsCallback(vx_render_bounds_cbfn callback)
{
    // The call is refused with a report until the matching front end is active; it returns null
    // and leaves the callback unchanged.
    if (!St()->zb_active) {
        VxFailure("VxZbSetRenderBoundsCallback called before VxZbBegin");
        return nullptr;
    }
    return SetBounds(callback);
}

vx_render_bounds_cbfn VxZsSetRenderBoundsCallback(vx_render_bounds_cbfn callback)
{
    if (!St()->zs_active) {
        VxFailure("VxZsSetRenderBoundsCallback called before VxZsBegin");
        return nullptr;
    }
    return SetBounds(callback);
}

vx_primitive_insert_cbfn VxZsPrimitiveCallbackSet(vx_primitive_insert_cbfn callback)
{
    // The new callback takes effect from the next model drawn with an order table, and null stops
    // the insert values being passed.
    vx_primitive_insert_cbfn previous = St()->primitive_insert;
    St()->primitive_insert = callback;
    return previous;
}

vx_token VxBoundsViewTest(const vx_bounds* bounds)
{
    // With no renderer or bounds, everything is rejected; otherwise the renderer's current
    // matrices are used.
    if (!St()->renderer || !bounds) return VX_TOKEN_REJECT;
    return Test(bounds);
}

vx_token VxActorViewTest(vx_actor* actor, vx_actor* camera)
{
    vx_objdb_state* st = St();
    if (!st->renderer || !actor || !actor->model || !camera || camera->type != VX_ACTOR_CAMERA || !camera->type_data)
        return VX_TOKEN_REJECT;
    const auto* cam = static_cast<const vx_camera*>(camera->type_data);
    vx_matrix4 view_to_screen;
    VxMatrix4Identity(&view_to_screen);
    const vx_token projection = VxCameraToScreenMatrix4(&view_to_screen, camera);
    vx_matrix34 model_to_view;
    // kind is the transform kind of the actor-to-camera matrix and is used for the hint.
    const vx_uint16 kind = VxActorToActorMatrix34(&model_to_view, actor, camera);
    // Only the matrix part changes, and the pop puts it back: a scene
    // under way or the next one sees nothing of this test.
    D()->statePush(st->renderer, 2);
    vx_token_value mt[6] = {};
    mt[0].t = VX_TOKEN_MODEL_TO_VIEW_M34_F;
    mt[0].v.p = &model_to_view;
    mt[1].t = VX_TOKEN_VIEW_TO_SCREEN_M4_F;
    mt[1].v.p = &view_to_screen;
    mt[2].t = VX_TOKEN_VIEW_TO_SCREEN_HINT_T;
    mt[2].v.t = projection;
    mt[3].t = VX_TOKEN_HITHER_Z_F;
    mt[3].v.f = cam->hither_z;
    mt[4].t = VX_TOKEN_YON_Z_F;
    mt[4].v.f = cam->yon_z;
    SetMany(VX_TOKEN_MATRIX, mt);
    SetHint(kind);
    const vx_token result = Test(&actor->model->bounds);
    D()->statePop(st->renderer, 2);
    return result;
}

vx_uint32 VxModelPointToScreen(vx_vector3* screen, const vx_vector3* point)
{
    vx_objdb_state* st = St();
    if (!st->renderer || !point) return 0x3F;
    const vx_vector4 p = Project(*point);
    const vx_scalar x = p.v[0], y = p.v[1], z = p.v[2], w = p.v[3];
    // Each clip test flips one bit in the low half and its partner in the high half, and the start
    // value already has the x >= w test applied. Any low bit set means the point is outside, and
    // no screen position is written.
    vx_uint32 out = x >= w ? 0x0FFD0002u : 0x0FFF0000u;
    if (x < -w) out ^= 0x00010001u;
    if (y >= w) out ^= 0x00040004u;
    if (y < -w) out ^= 0x00080008u;
    if (z >= w) out ^= 0x00100010u;
    if (z < -w) out ^= 0x00200020u;
    if (out & 0xFFF) return out;
    if (screen) {
        ScreenXY(screen->v, p);
        // Example: z/w 0.5 gives screen z -16383.5.
        screen->v[2] = z / w * -32767.0f;
    }
    return out;
}

int VxPointToScreenXY(vx_vector2* screen, const vx_vector3* point)
{
    if (!St()->renderer || !point) return 0;
    const vx_vector4 p = Project(*point);
    // Screen x and y are written only for a non-zero w, and the result is 1 only for w above 0.
    if (screen && p.v[3] != 0) ScreenXY(screen->v, p);
    return p.v[3] > 0 ? 1 : 0;
}

void VxPointToScreenXYZOMany(vx_vector3* screens, vx_uint32* outcodes, const vx_vector3* points, int count)
{
    if (!screens || !outcodes || !points) return;
    // A count of 0 or less writes nothing.
    for (int i = 0; i < count; ++i)
        outcodes[i] = VxModelPointToScreen(&screens[i], &points[i]);
}

vx_scalar VxScreenZToDepth(vx_actor* camera_actor, vx_scalar screen_z)
{
    if (!camera_actor || camera_actor->type != VX_ACTOR_CAMERA || !camera_actor->type_data) return 0;
    const auto* cam = static_cast<const vx_camera*>(camera_actor->type_data);
    const vx_scalar h = cam->hither_z, y = cam->yon_z;
    // Screen z is mapped to -1..1 and back to a view-space depth, which is negative in front of
    // the camera. For both camera types, -32768 gives -hither and 32768 gives -yon.
    if (screen_z <= -32768.0f) return -h;
    if (screen_z >= 32768.0f) return -y;
    const vx_scalar s = screen_z / 32768.0f;
    switch (cam->type) {
    case VX_CAMERA_PARALLEL: return (h - y) / 2 * s - (y + h) / 2;
    case VX_CAMERA_PERSPECTIVE: {
        const vx_scalar d = (y - h) * s - (y + h);
        // Example: hither 1, yon 100 and screen z 0 give d -101 and a depth of -200/101, about
        // -1.98.
        return d != 0 ? 2 * h * y / d : 0;
    }
    default: return 0;
    }
}

vx_scalar VxScreenZToCameraZ(vx_scalar screen_z, const vx_camera* camera)
{
    if (!camera) return 0;
    const vx_scalar h = camera->hither_z, y = camera->yon_z;
    if (screen_z <= -32768.0f) return h;
    if (screen_z >= 32768.0f) return y;
    // The result is linear in screen z and positive. Example: hither 1, yon 100 and screen z 0
    // give 50.5.
    return ((y + h) + (y - h) * screen_z / 32768.0f) / 2;
}

vx_vector3* VxScreenXYZToCamera(vx_vector3* point, vx_actor* camera_actor, const vx_pixelmap* viewport, vx_scalar x,
                                vx_scalar y, vx_scalar screen_z)
{
    if (!point) return point;
    VxVector3Set(point, 0, 0, 0);
    if (!viewport || !camera_actor || camera_actor->type != VX_ACTOR_CAMERA || !camera_actor->type_data) return point;
    const auto* cam = static_cast<const vx_camera*>(camera_actor->type_data);
    // The pixel in units of half the viewport, y up, as the screen mapping
    // puts the origin's pixel centre at the view offsets.
    const int w2 = viewport->width / 2, h2 = viewport->height / 2;
    // Example: width 640 and x 160 give nx 0.5; y is negated, so positive screen y gives negative
    // ny.
    const vx_scalar nx = w2 ? x / static_cast<vx_scalar>(w2) : 0;
    const vx_scalar ny = h2 ? -y / static_cast<vx_scalar>(h2) : 0;
    const vx_scalar depth = VxScreenZToDepth(camera_actor, screen_z);
    vx_scalar sx = 0, sy = 0;
    switch (cam->type) {
    case VX_CAMERA_PARALLEL:
        // Parallel cameras use the fixed half width, widened by the aspect, and the half height.
        sx = cam->width * cam->aspect / 2;
        sy = cam->height / 2;
        break;
    case VX_CAMERA_PERSPECTIVE: {
        // The half extents of the view at the depth: the depth over the
        // cotangent of half the field of view, x widened by the aspect.
        const double half = VxAngleToRadian(cam->field_of_view) / 2.0;
        const double c = std::cos(half);
        const vx_scalar tangent = c != 0 ? static_cast<vx_scalar>(std::sin(half) / c) : 0;
        // Example: a 90 degree field of view gives tangent 1, so depth -10 gives sy 10.
        sy = -depth * tangent;
        sx = sy * cam->aspect;
        break;
    }
    // Other camera types leave the zeroed point.
    default: return point;
    }
    VxVector3Set(point, nx * sx, ny * sy, depth);
    return point;
}

vx_uint32 VxFloatToFixedKey(vx_scalar value)
{
    if (value <= -32768.0f) return 0;
    // Values beyond plus or minus 32768 saturate to the ends, since their product with 65536 would
    // overflow 32 bits. Example: 1.0 gives 0x80010000 and -1.0 gives 0x7FFF0000, so unsigned order
    // follows the value.
    if (value >= 32768.0f) return 0xFFFFFFFFu;
    if (value != value) return 0x80000000u;  // a NaN sorts as zero
    // Truncation keeps the order: the fixed value never decreases as the
    // value grows.
    const auto fixed = static_cast<vx_int32>(value * 65536.0f);
    return static_cast<vx_uint32>(fixed) ^ 0x80000000u;
}

vx_scalar VxFixedKeyToFloat(vx_uint32 key)
{
    // Inverts VxFloatToFixedKey to within 1/65536; for example, 0x80010000 gives 1.0.
    return static_cast<vx_scalar>(static_cast<vx_int32>(key ^ 0x80000000u)) / 65536.0f;
}

void VxModelLightVertices(vx_model* model, vx_material* material, vx_actor* world, vx_actor* actor)
{
    vx_objdb_state* st = St();
    vx_object* r = st->renderer;
    vx_object* g = st->lighting_geometry;
    // A renderer, lighting geometry and prepared data are required, and a null material falls back
    // to the default.
    if (!r || !g || !model || !model->prepared) return;
    if (!material) material = st->default_material;
    auto* own = static_cast<vx_object*>(material ? material->stored : nullptr);
    // All state is pushed and the material's stored state loaded; everything is popped at the end,
    // leaving the scene's matrices and state as they were.
    D()->statePush(r, 0xFFFFFFFFu);
    D()->stateLoad(r, own, 0xFFFFFFFFu);
    if (world && actor) {
        // Set as the view-to-model matrix and inverted by the renderer,
        // as the scene begin does with the camera's.
        vx_matrix34 m;
        VxActorToActorMatrix34(&m, world, actor);
        const vx_camera_path_entry& top = st->camera_path[st->camera_path_world];
        // The camera path's top matrix is applied only when a scene has filled that entry.
        if (top.actor) VxMatrix34Pre(&m, &top.m);
        vx_value v{};
        v.p = &m;
        Set(VX_TOKEN_MATRIX, VX_TOKEN_MODEL_TO_VIEW_M34_F, v);
        D()->modelInvert(r);
    }
    const auto* d = static_cast<const vx_lighting_geometry_dispatch*>(g->dispatch);
    const vx_prepared_model* pm = model->prepared;
    for (int i = 0; i < pm->ngroups; ++i) {
        const vx_prepared_group& grp = pm->groups[i];
        // Each group is lit with its own material state when it has one, otherwise with the
        // material's.
        auto* state = static_cast<vx_object*>(grp.material_state ? grp.material_state : own);
        D()->stateLoad(r, state, 0xFFFFFFFFu);
        const vx_prepared_vertex* v = grp.vertices;
        // Positions and normals come from the same prepared vertex array, so both step by its
        // size. The model colour bytes step through the model vertices by the size of vx_vertex.
        d->render(g, r, v ? &v->p : nullptr, v ? &v->n : nullptr, grp.vertex_colours,
                  model->vertices ? &model->vertices->index : nullptr, grp.vertex_numbers, sizeof(vx_prepared_vertex),
                  sizeof(vx_prepared_vertex), sizeof(vx_uint32), sizeof(vx_vertex), grp.nvertices);
    }
    D()->statePop(r, 0xFFFFFFFFu);
}
