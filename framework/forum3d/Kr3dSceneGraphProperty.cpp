/*
 * Tears down a scene graph that a carrier hung under an actor. It frees the name texts and the
 * actor trees, then the models, materials and pixelmaps registered for it, taking each one out of
 * its registry before freeing it. Placeholder entries mark objects that another file registered,
 * and they are skipped. The game-installed deleters handle each model's user word and each
 * material's user block.
 */
#include "framework/forum3d/Kr3dSceneGraphProperty.h"

#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxEnable.h"
#include "engine/objdb/VxMaterial.h"
#include "engine/objdb/VxModel.h"
#include "engine/objdb/VxObjRegistry.h"
#include "engine/pixelmap/VxPixelmap.h"
#include "framework/KrMemory.h"
#include "framework/KrTrace.h"
#include "framework/forum3d/Kr3dSceneMedia.h"

namespace {

// Both stay null until kr3dSetSceneGraphUserDeleters runs. With a null deleter the user data is
// only detached here, never freed.
void (*g_modelUserDeleter)(void*) = nullptr;
void (*g_materialUserDeleter)(void*) = nullptr;

template <typename T>
bool IsPlaceholder(T* entry)
{
    // An entry equal to kr3dRegisteredMarker stands for an object owned by someone else and must
    // never reach a free call.
    return reinterpret_cast<std::uintptr_t>(entry) == kr3dRegisteredMarker;
}

}  // namespace

void kr3dSetSceneGraphUserDeleters(void (*modelUser)(void*), void (*materialUser)(void*))
{
    g_modelUserDeleter = modelUser;
    g_materialUserDeleter = materialUser;
}

Kr3dSceneGraphProperty::~Kr3dSceneGraphProperty()
{
    krTrace("  Entering Kr3dSceneGraphProperty destructor\n");
    if (names != nullptr)
        for (char** name = names; *name != nullptr; ++name)
            krFree(*name);
    krFree(names);
    names = nullptr;

    krTrace("  Entering nodeList\n");
    if (nodeList != nullptr) {
        int count = 0;
        while (nodeList[count] != nullptr)
            ++count;
        // Every actor leaves its parent before any is freed: freeing an
        // actor frees its subtree, which would free a listed child twice.
        for (int i = count - 1; i >= 0; --i) {
            vx_actor* actor = nodeList[i];
            // A light is switched off before it leaves the tree and is freed.
            if (actor->type == VX_ACTOR_LIGHT) VxLightDisable(actor);
            if (actor->parent != nullptr) VxActorRemove(actor);
        }
        for (int i = count - 1; i >= 0; --i)
            VxActorFree(nodeList[i]);
    }
    krFree(nodeList);
    nodeList = nullptr;

    // The actors go first, before the models, materials and pixelmaps that their nodes may point
    // at.
    krTrace("  Entering geometryList\n");
    if (geometryList != nullptr)
        for (vx_model** entry = geometryList; *entry != nullptr; ++entry) {
            if (IsPlaceholder(*entry)) continue;
            vx_model* model = *entry;
            VxModelRemove(model);
            if (model->user != nullptr && g_modelUserDeleter != nullptr) g_modelUserDeleter(model->user);
            // The user word is cleared whether or not a deleter ran.
            model->user = nullptr;
            VxModelFree(model);
        }
    krFree(geometryList);
    geometryList = nullptr;

    krTrace("  Entering materialList\n");
    if (materialList != nullptr)
        for (vx_material** entry = materialList; *entry != nullptr; ++entry) {
            if (IsPlaceholder(*entry)) continue;
            vx_material* material = *entry;
            // The material's first word is its user block.
            if (material->reserved != 0 && g_materialUserDeleter != nullptr)
                g_materialUserDeleter(reinterpret_cast<void*>(material->reserved));
            // The user block is released and cleared before the material leaves its registry and
            // is freed.
            material->reserved = 0;
            VxMaterialRemove(material);
            VxMaterialFree(material);
        }
    krFree(materialList);
    materialList = nullptr;

    krTrace("  Entering textureList\n");
    if (textureList != nullptr)
        for (vx_pixelmap** entry = textureList; *entry != nullptr; ++entry) {
            if (IsPlaceholder(*entry)) continue;
            VxMapRemove(*entry);
            VxPixelmapFree(*entry);
        }
    krFree(textureList);
    textureList = nullptr;

    // Only the pointer array is freed. The transforms it points at belong to the actors.
    krFree(extra);
    extra = nullptr;
    krTrace("Done Kr3dSceneGraphProperty destructor\n");
}
