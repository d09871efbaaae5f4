// temporary: replaced by the device's own source when both land
#include "game/world/anim/QV3DAnimAction.h"
#include "game/world/anim/QV3DAnimDevice.h"
#include "game/world/anim/QV3DAnimPoly.h"
#include "game/world/collision/QV3DCollDispatch.h"

const std::vector<QV3DAnimPoly*>& QV3DAnimDevice::CollidableParts() const
{
    // A function-local empty list, so a reference can be returned without a current action.
    static const std::vector<QV3DAnimPoly*> none;
    return currentAction != nullptr ? currentAction->collidableParts : none;
}

void QV3DAnimDevice::CollisionTick()
{
    if (theCollDispatch == nullptr) return;
    for (QV3DAnimPoly* part : CollidableParts())
        if (part != nullptr && part->collidable != 0 && part->stopped == 0) part->Push(*theCollDispatch);
}
