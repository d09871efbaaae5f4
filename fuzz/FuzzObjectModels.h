// The checks the game-playing harnesses make after every pass that the game
// objects show no model freed under them, and that no material draws with
// a map freed under it. A media loader that finds a
// piece's name registered borrows the registered model, and the master
// objects and the objects placed from them outlive the level whose scene,
// creatures or power-ups may have lent it. A model leaves the engine's
// registry as it is freed: every model the masters' and the objects'
// actors show must still be registered. Only the pointers are compared;
// nothing of a model is read (so a model made at once where a freed one
// was passes, which only a sanitizer's quarantine of freed memory rules
// out). Likewise a map leaves the engine's registry as it is freed, and a
// material may be drawn with a map another part lent (a script's texture
// change, an animated texture's frame, a picture's map): every map a
// registered material draws with must still be registered.
#pragma once

#include <algorithm>
#include <vector>

#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxMaterial.h"
#include "engine/objdb/VxModel.h"
#include "engine/objdb/VxObjRegistry.h"
#include "engine/pixelmap/VxPixelmap.h"
#include "fuzz/FuzzSupport.h"
#include "game/world/logic/QVGameObjs.h"
#include "game/world/scene/ActorWalk.h"

namespace fuzz {

inline void CheckObjectModelsRegistered()
{
    std::vector<const vx_model*> shown;
    const auto collect = [&shown](const QVGameObject* object) {
        if (object->pNode == nullptr) return;
        const auto add = [&shown](vx_actor* actor) {
            if (actor->model != nullptr) shown.push_back(actor->model);
        };
        add(object->pNode);
        VisitBelowChildrenFirst(object->pNode, add);
    };
    for (int i = 0; i < GameObjs.MasterCount(); ++i)
        collect(GameObjs.MasterAt(i));
    for (int i = 0; i < GameObjs.GameObjectCount(); ++i)
        collect(GameObjs.GameObjectAt(i));
    if (shown.empty()) return;
    std::vector<const vx_model*> registered;
    VxModelEnum(
        "*",
        [](vx_model* model, void* arg) -> vx_uint32 {
            static_cast<std::vector<const vx_model*>*>(arg)->push_back(model);
            return 0;
        },
        &registered);
    for (const vx_model* model : shown) {
        bool found = false;
        for (const vx_model* r : registered)
            found = found || r == model;
        if (!found) Broken("a game object shows a model freed under it");
    }
}

inline void CheckMaterialMapsRegistered()
{
    std::vector<const vx_pixelmap*> drawn;
    VxMaterialEnum(
        "*",
        [](vx_material* material, void* arg) -> vx_uint32 {
            if (material->colour_map != nullptr)
                static_cast<std::vector<const vx_pixelmap*>*>(arg)->push_back(material->colour_map);
            return 0;
        },
        &drawn);
    if (drawn.empty()) return;
    std::vector<const vx_pixelmap*> registered;
    VxMapEnum(
        "*",
        [](vx_pixelmap* map, void* arg) -> vx_uint32 {
            static_cast<std::vector<const vx_pixelmap*>*>(arg)->push_back(map);
            return 0;
        },
        &registered);
    std::sort(registered.begin(), registered.end());
    for (const vx_pixelmap* map : drawn)
        if (!std::binary_search(registered.begin(), registered.end(), map))
            Broken("a registered material draws with a map freed under it");
}

}  // namespace fuzz
