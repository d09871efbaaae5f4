/*
 * Builds a terrain from an actor subtree. Each plain and model actor is set to the identity
 * transform, and each model not named "portal…" gets collision data. The terrain is enabled and
 * registered with processCollDispatch only after that work succeeds.
 */
#include "game/world/collision/QV3DCollTerrain.h"

#include <cstring>

#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxModel.h"
#include "framework/KrTrace.h"
#include "game/world/collision/Grf.h"
#include "game/world/collision/QV3DCollDispatch.h"

namespace {

void PrepareSubtree(vx_actor* actor)
{
    if (actor->type == VX_ACTOR_NONE || actor->type == VX_ACTOR_MODEL) {
        actor->t.type = VX_TRANSFORM_IDENTITY;
        VxMatrix34Identity(&actor->t.t.mat);
    }
    // Only the first six characters are compared. A model with no identifier is prepared.
    if (actor->type == VX_ACTOR_MODEL && actor->model != nullptr &&
        (actor->model->identifier == nullptr || std::strncmp(actor->model->identifier, "portal", 6) != 0))
        GrPrepHobbinsModel(actor);
    // Children are walked as actors, so the whole subtree, nested models included, is prepared.
    for (vx_simple_node* child = actor->children.head; child != nullptr; child = child->next)
        PrepareSubtree(reinterpret_cast<vx_actor*>(child));
}

}  // namespace

QV3DCollTerrain::QV3DCollTerrain() { krTrace("Tried to create QV3DCollTerrain without a model\n"); }

QV3DCollTerrain::QV3DCollTerrain(vx_actor* node) : node(node)
{
    if (this->node == nullptr) {
        krAssertFailed("qv3dcollterrain", __LINE__, "this->node != NULL");
        return;
    }
    PrepareSubtree(this->node);
    // This is reached only with a node, so a failed assertion leaves enabled at 0.
    enabled = 1;
    if (processCollDispatch != nullptr) processCollDispatch->AddTerrain(this);
}
