#include "game/world/collision/QV3DCollMover.h"

QV3DCollMover::QV3DCollMover(const KrVector3* position, const KrVector3* velocity, const KrRotation* orientation,
                             void* owner)
    : ownerPosition(position), ownerVelocity(velocity), ownerOrientation(orientation), owner(owner)
{
    UpdateFromOwner();
}

void QV3DCollMover::UpdateFromOwner()
{
    if (ownerPosition) bodyPosition = *ownerPosition;
    if (ownerOrientation) bodyOrientation = *ownerOrientation;
}
