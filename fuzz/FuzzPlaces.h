// The check the game-playing harnesses make after every pass: nothing the
// game placed is non-finite. The player's place, the game objects and
// coordinates, and every actor of the 3D forum's tree placed by a matrix
// (the creatures, the particles, the power-ups' models, the devices'
// parts): a number that is not finite there ends the run.
#pragma once

#include <cmath>

#include "engine/math/VxTransform.h"
#include "engine/objdb/VxActor.h"
#include "framework/KrForum.h"
#include "framework/forum3d/Kr3dForum.h"
#include "fuzz/FuzzSupport.h"
#include "game/creatures/FollowCam.h"
#include "game/world/logic/QVGameObjs.h"
#include "game/world/scene/ActorWalk.h"

namespace fuzz {

inline bool FinitePlace(float x, float y, float z) { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }

inline void CheckPlacesFinite()
{
    if (theHero != nullptr && !FinitePlace(theHero->position.x, theHero->position.y, theHero->position.z))
        Broken("the player's place is not finite");
    for (int i = 0; i < GameObjs.GameObjectCount(); ++i) {
        const QVGameObject* object = GameObjs.GameObjectAt(i);
        if (!FinitePlace(object->X, object->Y, object->Z)) Broken("a game object's place is not finite");
    }
    if (kr3dExistingForum() == nullptr) return;
    VisitBelowChildrenFirst(KrForum::currentForum(), [](vx_actor* actor) {
        if (actor->t.type != VX_TRANSFORM_MATRIX34 && actor->t.type != VX_TRANSFORM_MATRIX34_LP) return;
        const vx_matrix34& m = actor->t.t.mat;
        if (!FinitePlace(m.m[3][0], m.m[3][1], m.m[3][2])) Broken("an actor's place is not finite");
    });
}

}  // namespace fuzz
