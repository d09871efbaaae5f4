/*
 * Creates and frees models and generates per-vertex texture coordinates. Allocation places the
 * model under the database root, with its name and its vertex and face arrays as child resources.
 * Freeing gives back the level budget, unlinks the model from the registry, releases its prepared
 * and stored forms through VxModelClear, then frees the record. VxModelFitMap builds a matrix from
 * model->bounds, so the bounds must be current, for example after VxModelUpdate. VxModelApplyMap
 * then projects each vertex through such a matrix and writes its map coordinates.
 */
#include "engine/objdb/VxModel.h"

#include <cmath>

#include "engine/core/VxDiag.h"
#include "engine/core/VxLevelBudget.h"
#include "engine/core/VxResource.h"
#include "engine/math/VxAngle.h"
#include "engine/objdb/VxModelPrep.h"
#include "engine/objdb/VxObjDb.h"
#include "engine/objdb/VxObjRegistry.h"

vx_model* VxModelAllocate(const char* name, int nvertices, int nfaces)
{
    void* root = VxObjDbRoot();
    // Without a database root nothing is allocated.
    if (!root) return nullptr;
    // The counts are kept in 16 bits.
    if (nvertices < 0 || nvertices > 0xFFFF || nfaces < 0 || nfaces > 0xFFFF) {
        VxFailure("VxModelAllocate: bad vertex or face count (%d, %d)", nvertices, nfaces);
        return nullptr;
    }
    auto* m = static_cast<vx_model*>(VxResAllocate(root, sizeof(vx_model), VX_RES_CLASS_MODEL));
    if (!m) return nullptr;
    // The name copy is a child of the model, so it is freed with the model.
    if (name) m->identifier = VxResStrDup(m, name);
    if (nvertices > 0) {
        m->vertices = static_cast<vx_vertex*>(
            VxResAllocate(m, static_cast<vx_uint32>(nvertices) * sizeof(vx_vertex), VX_RES_CLASS_VERTICES));
        if (!m->vertices) {
            // Freeing the record also frees the name and any array already allocated as its
            // children.
            VxResFree(m);
            return nullptr;
        }
    }
    if (nfaces > 0) {
        m->faces = static_cast<vx_face*>(
            VxResAllocate(m, static_cast<vx_uint32>(nfaces) * sizeof(vx_face), VX_RES_CLASS_FACES));
        if (!m->faces) {
            VxResFree(m);
            return nullptr;
        }
    }
    // The range check above makes these casts exact; the largest count is 65535.
    m->nvertices = static_cast<vx_uint16>(nvertices);
    m->nfaces = static_cast<vx_uint16>(nfaces);
    return m;
}

void VxModelFree(vx_model* model)
{
    if (!model) return;
    // What a model file's read charged to the level's memory budget.
    VxLevelBudgetGiveBackFor(model);
    // A registry link left behind would be met by every later find.
    while (VxModelRemove(model)) {}
    // The prepared block and the renderer geometry go before the record itself.
    VxModelClear(model);
    VxResFree(model);
}

namespace {

// Radians to an engine angle and on to degrees, so that the result lies in
// [0, 360).
double AngleDegrees(double radians) { return VxRadianToAngle(radians) * (360.0 / 65536.0); }

}  // namespace

vx_model* VxModelApplyMap(vx_model* model, int mapping, const vx_matrix34* matrix)
{
    // A model whose arrays were freed after preparation, or one with no vertices, is returned
    // unchanged.
    if (!model || !model->vertices) return model;
    vx_matrix34 identity;
    if (!matrix) {
        VxMatrix34Identity(&identity);
        matrix = &identity;
    }
    for (int i = 0; i < model->nvertices; ++i) {
        vx_vertex& v = model->vertices[i];
        vx_vector3 q;
        VxMatrix34ApplyP(&q, &v.p, matrix);
        const double x = q.v[0], y = q.v[1], z = q.v[2];
        double u, w;
        switch (mapping) {
        case VX_APPLY_PLANE:
            // Planar: x and y in [-1, 1] map to [0, 1]; x = -1 gives 0, and x = 0.5 gives 0.75.
            u = (x + 1.0) / 2.0;
            w = (y + 1.0) / 2.0;
            break;
        case VX_APPLY_SPHERE:
            // u is the longitude about Y, so the point (0, 0, -1) gives 90 degrees and u = 0.25. w
            // falls with the polar angle from +Y: the top (0, 1, 0) gives w = 1, and the bottom
            // gives w = 0.
            u = AngleDegrees(std::atan2(-z, x)) / 360.0;
            w = 1.0 - AngleDegrees(std::atan2(std::sqrt(x * x + z * z), y)) / 180.0;
            break;
        case VX_APPLY_CYLINDER:
            u = AngleDegrees(std::atan2(-z, x)) / 360.0;
            w = (y + 1.0) / 2.0;
            break;
        case VX_APPLY_DISC:
            u = AngleDegrees(std::atan2(-y, x)) / 360.0;
            // w is the unscaled distance from the axis, so a point at radius 1 gives w = 1.
            w = std::sqrt(x * x + y * y);
            break;
        case VX_APPLY_NONE: u = w = 0.0; break;
        default: continue;
        }
        v.map.v[0] = static_cast<vx_scalar>(u);
        v.map.v[1] = static_cast<vx_scalar>(w);
    }
    return model;
}

vx_matrix34* VxModelFitMap(vx_model* model, int axis_u, int axis_v, vx_matrix34* matrix)
{
    if (!model || !matrix) return matrix;
    auto axis = [](int a, vx_vector3* r) {
        VxVector3Set(r, 0, 0, 0);
        // An axis outside 0–5 is treated as +X.
        if (a < 0 || a > 5) a = 0;
        // Axis 4 sets component 1 to -1, which gives -Y.
        r->v[a % 3] = a < 3 ? 1.0f : -1.0f;
    };
    vx_vector3 U, V, W;
    axis(axis_u, &U);
    axis(axis_v, &V);
    // W completes the frame; for example, U = +X and V = +Y give W = +Z.
    VxVector3Cross(&W, &U, &V);
    VxMatrix34Identity(matrix);
    vx_vector3 centre;
    for (int i = 0; i < 3; ++i) {
        const double lo = model->bounds.min.v[i], hi = model->bounds.max.v[i];
        // Each axis extent is scaled to a width of 2, and a flat axis keeps scale 1; lo 0 and hi 4
        // give scale 0.5 and centre 2, so 0 maps to -1 and 4 maps to 1.
        const double scale = (hi == lo) ? 1.0 : 2.0 / (hi - lo);
        // Column 0 carries U, column 1 carries V and column 2 carries W, each scaled by the extent
        // of model axis i.
        matrix->m[i][0] = static_cast<vx_scalar>(U.v[i] * scale);
        matrix->m[i][1] = static_cast<vx_scalar>(V.v[i] * scale);
        matrix->m[i][2] = static_cast<vx_scalar>(W.v[i] * scale);
        centre.v[i] = static_cast<vx_scalar>((lo + hi) / 2.0);
    }
    // The translation is applied before the scaling, so the bounds centre lands on the origin.
    VxMatrix34PreTranslate(matrix, -centre.v[0], -centre.v[1], -centre.v[2]);
    return matrix;
}
