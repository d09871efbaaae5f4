/*
 * Builds engine models from quads. DemoModelOfQuads turns each quad into four vertices with corner
 * texture coordinates and two triangles, and first reverses the quad's corner order when its plane
 * does not face a given inside point. DemoBoxModel walks the six sides of an axis-aligned box into
 * quads and passes them to DemoModelOfQuads, then reverses every triangle when the box is solid.
 * DemoFreeScene releases the actors, models and materials a check loaded.
 */
#include "tools/demogen/DemoGeometry.h"

#include <utility>

#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxMaterial.h"
#include "engine/objdb/VxModel.h"

vx_vector3 DemoPoint(float x, float y, float z)
{
    vx_vector3 v;
    VxVector3Set(&v, x, y, z);
    return v;
}

vx_model* DemoModelOfQuads(const char* name, const std::vector<DemoQuad>& quads, const vx_vector3& inside,
                           vx_material* material)
{
    // Four vertices and two faces per quad; if the allocation fails, null goes back to the caller.
    vx_model* m = VxModelAllocate(name, static_cast<int>(quads.size() * 4), static_cast<int>(quads.size() * 2));
    if (!m) return nullptr;
    for (std::size_t q = 0; q < quads.size(); ++q) {
        DemoQuad c = quads[q];
        vx_vector4 plane;
        VxPlaneEquation(&plane, &c[0], &c[1], &c[2]);
        // When the plane's value at the inside point, n·inside − d, is negative, swapping corners
        // 1 and 3 walks the quad the other way round and turns its normal.
        if (plane.v[0] * inside.v[0] + plane.v[1] * inside.v[1] + plane.v[2] * inside.v[2] - plane.v[3] < 0)
            std::swap(c[1], c[3]);
        const auto base = static_cast<vx_uint16>(q * 4);
        for (int i = 0; i < 4; ++i) {
            m->vertices[base + i].p = c[i];
            // Corners 0 to 3 get texture coordinates (0,0), (1,0), (1,1) and (0,1).
            m->vertices[base + i].map.v[0] = i == 1 || i == 2 ? 1.0f : 0.0f;
            m->vertices[base + i].map.v[1] = i >= 2 ? 1.0f : 0.0f;
        }
        // Both triangles share corner 0 and the diagonal from 0 to 2, so they keep the quad's
        // winding.
        const vx_uint16 tris[2][3] = {{0, 1, 2}, {0, 2, 3}};
        for (int k = 0; k < 2; ++k) {
            vx_face& f = m->faces[q * 2 + k];
            for (int j = 0; j < 3; ++j)
                f.vertices[j] = static_cast<vx_uint16>(base + tris[k][j]);
            f.material = material;
        }
    }
    return m;
}

vx_model* DemoBoxModel(const char* name, const vx_vector3& centre, const vx_vector3& half, vx_material* material,
                       bool solid)
{
    std::vector<DemoQuad> q;
    for (int axis = 0; axis < 3; ++axis)
        for (float side : {-1.0f, 1.0f}) {
            // The four corners of the side, walked round it.
            DemoQuad c;
            for (int k = 0; k < 4; ++k) {
                const float u = k == 1 || k == 2 ? 1.0f : -1.0f, v = k >= 2 ? 1.0f : -1.0f;
                // The side fixes one coordinate and u and v fill the other two in axis order; for
                // example, axis 1, side −1 and k = 2 give f = (1, −1, 1).
                const float f[3] = {axis == 0 ? side : u, axis == 1 ? side : (axis == 0 ? u : v), axis == 2 ? side : v};
                c[k] = DemoPoint(centre.v[0] + f[0] * half.v[0], centre.v[1] + f[1] * half.v[1],
                                 centre.v[2] + f[2] * half.v[2]);
            }
            q.push_back(c);
        }
    // The centre serves as the inside point, so all 12 faces first look inwards, as a room's do.
    vx_model* m = DemoModelOfQuads(name, q, centre, material);
    if (!m || !solid) return m;
    // Wound towards the middle: turn every face the other way round.
    for (int i = 0; i < m->nfaces; ++i)
        std::swap(m->faces[i].vertices[1], m->faces[i].vertices[2]);
    return m;
}

void DemoFreeScene(std::span<vx_actor*> actors, std::span<vx_model*> models, std::span<vx_material*> materials)
{
    for (vx_actor* a : actors)
        if (a) VxActorFree(a);
    for (vx_model* m : models)
        if (m) VxModelFree(m);
    for (vx_material* m : materials)
        if (m) VxMaterialFree(m);
}
