/*
 * Keeps a body's derived state in step with its two spheres: the raised centre HeadRaise above the
 * lower one, and each sphere's box at rest and swept to the target. SetPosition must come before
 * SetTarget, because the swept boxes start from the current position. The constructor registers
 * the body and, for the player's body, points PlayerPlace at the owner's position; the destructor
 * undoes both.
 */
#include "game/world/collision/QV3DCollMover.h"

#include "game/base/PlayerPlace.h"
#include "game/world/beings/HobbinsObj.h"
#include "game/world/collision/Grf.h"
#include "game/world/collision/QV3DCollDispatch.h"

namespace {

// A segment from the centre to itself, widened by r, gives the box of a sphere at rest.
void SphereBox(vx_bounds& box, const KrVector3& centre, float r)
{
    vx_vector3 c;
    krVector3ToVx(c, centre);
    GrSegmentBounds(box, c, c, r);
}

void SweptBox(vx_bounds& box, const KrVector3& from, const KrVector3& to, float r)
{
    vx_vector3 a;
    vx_vector3 b;
    krVector3ToVx(a, from);
    krVector3ToVx(b, to);
    GrSegmentBounds(box, a, b, r);
}

}  // namespace

QV3DCollMover::QV3DCollMover(KrVector3* position, KrVector3* velocity, KrRotation* orientation, float extra,
                             HobbinsObj* owner)
    : owner(owner), ownerVelocity(velocity), ownerPosition(position), ownerOrientation(orientation), extra(extra)
{
    // With no orientation pointer, the identity rotation set at the field stays.
    if (orientation != nullptr) this->orientation = *orientation;
    if (processCollDispatch != nullptr) processCollDispatch->AddMover(this);
    // The player's body says where the player stands, for as long as it
    // lives.
    if (IsPlayers()) PlayerPlace::Track(ownerPosition);
    // A null position places the body at the origin; a null velocity leaves the target at the
    // position, so the swept boxes cover no motion.
    const KrVector3 where = position != nullptr ? *position : KrVector3{0.0f, 0.0f, 0.0f};
    SetPosition(where);
    SetTarget(velocity != nullptr ? where + *velocity : where);
}

QV3DCollMover::~QV3DCollMover()
{
    // The tracking is cleared only while it still points at this owner, so a position tracked
    // since then is kept.
    if (IsPlayers() && PlayerPlace::Tracked() == ownerPosition) PlayerPlace::Track(nullptr);
    QV3DCollDispatch::ForgetMover(this);
}

bool QV3DCollMover::IsPlayers() const { return owner != nullptr && owner->GetGameObjID() == 0; }

void QV3DCollMover::SyncFromOwner()
{
    if (ownerPosition != nullptr) SetPosition(*ownerPosition);
    if (ownerOrientation != nullptr) orientation = *ownerOrientation;
    // A jump is not a contact, so what the body stood on before it no longer holds.
    standingPoly = nullptr;
    standingTerrain = nullptr;
}

void QV3DCollMover::SetPosition(const KrVector3& point)
{
    position = point;
    // With HeadRaise 4.0, a point (1, 0, 3) gives a raised centre at (1, 4, 3).
    raisedPosition = point + KrVector3{0.0f, HeadRaise, 0.0f};
    // The boxes use the radius at the time of this call; SetRadius alone does not rebuild them.
    SphereBox(lowerBox, position, radius);
    SphereBox(upperBox, raisedPosition, radius);
}

void QV3DCollMover::SetTarget(const KrVector3& point)
{
    target = point;
    raisedTarget = point + KrVector3{0.0f, HeadRaise, 0.0f};
    SweptBox(lowerSweptBox, position, target, radius);
    SweptBox(upperSweptBox, raisedPosition, raisedTarget, radius);
}
