/*
 * Finds the first actor of the name under root for which the game objects know the actor, or which
 * the level scene's binding may take; anything else is passed over.
 */
#include "game/world/SelectableActors.h"

#include "game/world/logic/QVGameObjs.h"
#include "game/world/scene/ActorBinding.h"
#include "game/world/scene/ActorWalk.h"

vx_actor* FindSelectableActor(vx_actor* root, const char* name)
{
    // Built once for each call and shared by the predicate across every candidate.
    const ActorBinding scene = ActorBinding::LevelScene();
    return FirstActorNamed(root, name, [&](vx_actor* actor) {
        return GameObjs.FindGameObjectByActor(actor) != nullptr || scene.MayTake(actor);
    });
}
