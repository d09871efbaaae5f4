// The check the game-playing harnesses make after every pass that the game
// objects show no model freed under them. A media loader that finds a
// piece's name registered borrows the registered model, and the master
// objects and the objects placed from them outlive the level whose scene,
// creatures or power-ups may have lent it. A model leaves the engine's
// registry as it is freed: every model the masters' and the objects'
// actors show must still be registered. Only the pointers are compared;
// nothing of a model is read (so a model made at once where a freed one
// was passes, which only a sanitizer's quarantine of freed memory rules
// out).
#pragma once

#include <vector>

#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxModel.h"
#include "engine/objdb/VxObjRegistry.h"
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

}  // namespace fuzz
