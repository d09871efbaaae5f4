#include "engine/objdb/VxMaterial.h"

#include "engine/core/VxResource.h"
#include "engine/objdb/VxObjDb.h"
#include "engine/objdb/VxObjRegistry.h"

void VxMaterialDefaultFill(vx_material* material)
{
    *material = vx_material{};
    material->identifier = const_cast<char*>("default_mat");
    material->colour = 0xFFFFFF;
    material->opacity = 255;
    material->ka = 0.1f;
    material->kd = 0.7f;
    material->ks = 0.0f;
    material->power = 20.0f;
    material->flags = VX_MATF_LIGHT;
    VxMatrix23Identity(&material->map_transform);
    material->index_base = 10;
    material->index_range = 31;
}

vx_material* VxMaterialAllocate(const char* name)
{
    void* root = VxObjDbRoot();
    if (!root) return nullptr;
    auto* m = static_cast<vx_material*>(VxResAllocate(root, sizeof(vx_material), VX_RES_CLASS_MATERIAL));
    if (!m) return nullptr;
    if (const vx_material* def = VxObjDbDefaultMaterial()) {
        *m = *def;
    } else {
        VxMaterialDefaultFill(m);
    }
    // The copy must not share the default's name or its renderer state.
    m->stored = nullptr;
    m->identifier = name ? VxResStrDup(m, name) : nullptr;
    return m;
}

void VxMaterialFree(vx_material* material)
{
    if (!material) return;
    // A registry link left behind would be met by every later find; removal
    // also releases the renderer state.
    while (VxMaterialRemove(material)) {}
    VxResFree(material);
}
