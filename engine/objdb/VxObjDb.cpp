/*
 * Owns the single object database state. Begin zeroes it, starts the four registries, registers
 * the resource classes, allocates a root under which the default material is made, then builds the
 * default cube model. End undoes this: it stops a running renderer first and zeroes the state
 * again. The accessors read the same global, so once the database has ended VxObjDbRoot and the
 * default model and material accessors answer null. VxBegin and VxEnd wrap this around the
 * framework core, which starts first and stops last.
 */
#include "engine/objdb/VxObjDb.h"

#include "engine/VxEngine.h"
#include "engine/core/VxResource.h"
#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxMaterial.h"
#include "engine/objdb/VxModel.h"
#include "engine/objdb/VxRenderer.h"

namespace {

// The one state that every object database call reaches through VxObjDbState; begin and end both
// reset it to zeroes.
vx_objdb_state g_state;

// Class records stay registered only while the database is begun.
vx_resource_class g_classes[] = {
    {0, "VERTICES", VX_RES_CLASS_VERTICES, nullptr, 0},
    {0, "FACES", VX_RES_CLASS_FACES, nullptr, 0},
    {0, "MODEL", VX_RES_CLASS_MODEL, nullptr, 0},
    {0, "MATERIAL", VX_RES_CLASS_MATERIAL, nullptr, 0},
    {0, "MATERIAL_INDEX", VX_RES_CLASS_MATERIAL_INDEX, nullptr, 0},
    {0, "ACTOR", VX_RES_CLASS_ACTOR, nullptr, 0},
    {0, "LIGHT", VX_RES_CLASS_LIGHT, nullptr, 0},
    {0, "CAMERA", VX_RES_CLASS_CAMERA, nullptr, 0},
    {0, "BOUNDS", VX_RES_CLASS_BOUNDS, nullptr, 0},
    {0, "CLIP_PLANE", VX_RES_CLASS_CLIP_PLANE, nullptr, 0},
    {0, "TRANSFORM", VX_RES_CLASS_TRANSFORM, nullptr, 0},
    {0, "ENABLED_ACTORS", VX_RES_CLASS_ENABLED_ACTORS, nullptr, 0},
    {0, "PREPARED_MODEL", VX_RES_CLASS_PREPARED_MODEL, nullptr, 32},
    {0, "ORDER_TABLE", VX_RES_CLASS_ORDER_TABLE, nullptr, 32},
};

// The unit cube that stands in for actors without a model of their own.
vx_model* BuildDefaultModel()
{
    static const vx_scalar kCorners[8][3] = {
        {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}, {-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
    };
    // Each consecutive pair of faces splits one square side of the cube: faces 0 and 1 share
    // vertices 0 and 2.
    static const vx_uint16 kFaces[12][3] = {
        {0, 1, 2}, {0, 2, 3}, {0, 4, 5}, {0, 5, 1}, {1, 5, 6}, {1, 6, 2},
        {2, 6, 7}, {2, 7, 3}, {3, 7, 4}, {3, 4, 0}, {4, 7, 6}, {4, 6, 5},
    };
    vx_model* m = VxModelAllocate("default_model", 8, 12);
    if (!m) return nullptr;
    for (int i = 0; i < 8; ++i) {
        vx_vertex& v = m->vertices[i];
        VxVector3Set(&v.p, kCorners[i][0], kCorners[i][1], kCorners[i][2]);
        // Map coordinates come from x and z alone: corner {1, -1, 1} gets (0.99, 0.99) and corner
        // {-1, -1, -1} gets (0, 0).
        VxVector2Set(&v.map, kCorners[i][0] > 0 ? 0.99f : 0.0f, kCorners[i][2] > 0 ? 0.99f : 0.0f);
    }
    for (int i = 0; i < 12; ++i) {
        vx_face& f = m->faces[i];
        for (int c = 0; c < 3; ++c)
            f.vertices[c] = kFaces[i][c];
        f.smoothing = 1;
        // The diagonal of each square is not an edge.
        f.flags = (i % 2 == 0) ? VX_FACEF_EDGE2 : VX_FACEF_EDGE0;
    }
    m->flags = VX_MODF_UPDATEABLE;
    return m;
}

}  // namespace

vx_error VxObjDbBegin()
{
    if (g_state.active) return VX_ERROR_ALREADY_BEGUN;
    // Zeroing first clears leftovers from an earlier run, so begin starts from an empty state.
    g_state = vx_objdb_state{};
    g_state.active = true;
    VxRegistryNew(&g_state.models);
    VxRegistryNew(&g_state.materials);
    VxRegistryNew(&g_state.maps);
    VxRegistryNew(&g_state.tables);
    for (vx_resource_class& rc : g_classes)
        VxResClassAdd(&rc);
    // Both failure paths rely on End, which runs because active is already true and frees whatever
    // was made so far.
    g_state.root = VxResAllocate(nullptr, 4, VX_RES_CLASS_ANCHOR);
    if (!g_state.root) {
        VxObjDbEnd();
        return VX_ERROR_OUT_OF_MEMORY;
    }
    auto* mat = static_cast<vx_material*>(VxResAllocate(g_state.root, sizeof(vx_material), VX_RES_CLASS_MATERIAL));
    g_state.default_model = BuildDefaultModel();
    if (!mat || !g_state.default_model) {
        VxObjDbEnd();
        return VX_ERROR_OUT_OF_MEMORY;
    }
    VxMaterialDefaultFill(mat);
    mat->identifier = VxResStrDup(mat, "default_mat");
    g_state.default_material = mat;
    // Capacities are 16 lights and 6 planes of each kind; the slot arrays stay null until the
    // first enable.
    g_state.lights = {16, 0, VX_ACTOR_LIGHT, "light", nullptr};
    g_state.clip_planes = {6, 0, VX_ACTOR_CLIP_PLANE, "clip plane", nullptr};
    g_state.horizon_planes = {6, 0, VX_ACTOR_HORIZON_PLANE, "horizon plane", nullptr};
    return VX_OK;
}

void VxObjDbEnd()
{
    if (!g_state.active) return;
    // A renderer still running holds state for items about to be freed.
    if (g_state.renderer) VxRendererEnd();
    // Active is cleared before the registries, so VxObjDbRoot already answers null during
    // teardown.
    g_state.active = false;
    VxRegistryClear(&g_state.models);
    VxRegistryClear(&g_state.materials);
    VxRegistryClear(&g_state.maps);
    VxRegistryClear(&g_state.tables);
    // Freeing the root also frees the default material allocated under it; the class records are
    // removed only after this.
    if (g_state.root) VxResFree(g_state.root);
    for (vx_resource_class& rc : g_classes)
        VxResClassRemove(&rc);
    g_state = vx_objdb_state{};
}

vx_objdb_state* VxObjDbState() { return &g_state; }

void* VxObjDbRoot() { return g_state.active ? g_state.root : nullptr; }

vx_model* VxObjDbDefaultModel() { return g_state.default_model; }

vx_material* VxObjDbDefaultMaterial() { return g_state.default_material; }

vx_error VxBegin()
{
    const vx_error e = VxFwBegin();
    if (e != VX_OK) return e;
    return VxObjDbBegin();
}

void VxEnd()
{
    VxObjDbEnd();
    VxFwEnd();
}
