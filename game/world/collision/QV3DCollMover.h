// A collision body: two spheres of one radius, the upper one 4.0 above the
// lower, that the collision engine keeps out of the level's geometry. Its
// owner (the player, a creature, a projectile) writes where it wants to be
// during the game logic; once per pass the engine sweeps the body from
// where it was to there, slides it along what it meets and writes the
// corrected position and orientation back through the owner's pointers.
//
// The pending move of a body is its owner's position minus the body's
// position: an animated part that carries or pushes a body adds its
// displacement to the owner's position, so the owner's own move still
// applies on top of it.
//
// The body registers itself with the game's engine (processCollDispatch) when
// it is made, and its destructor takes it out of every engine that holds
// it, so a being may be destroyed between two level resets.
#pragma once

#include <cstdint>

#include "engine/math/VxVector.h"
#include "framework/math/KrRotation.h"
#include "framework/math/KrVector.h"
#include "game/base/QVActorHold.h"
#include "game/world/collision/QV3DCollMaterial.h"

class HobbinsObj;
class QV3DAnimPoly;
class QV3DCollTerrain;
struct vx_actor;

class QV3DCollMover {
public:
    // How far the upper sphere's centre is above the lower one's.
    static constexpr float HeadRaise = 4.0f;

    // Watches the owner's position, velocity and orientation (none owned;
    // any may be null); extra is kept for the owner and not read here.
    // The radius is 0 until the owner sets it. Registers the body with
    // processCollDispatch when that exists, then places it at the owner's
    // position with its target at the position plus the velocity. The
    // player's body (IsPlayers) points PlayerPlace (PlayerPlace.h) at its
    // owner's position until it goes.
    QV3DCollMover(KrVector3* position, KrVector3* velocity, KrRotation* orientation, float extra, HobbinsObj* owner);
    ~QV3DCollMover();
    QV3DCollMover(const QV3DCollMover&) = delete;
    QV3DCollMover& operator=(const QV3DCollMover&) = delete;

    // Puts the body where its owner is without sweeping the jump (level
    // start, teleports): position and orientation from the owner, standing
    // on nothing.
    void SyncFromOwner();
    // The lower sphere's centre; the upper one and both spheres' boxes
    // follow.
    void SetPosition(const KrVector3& point);
    // The end of the motion being resolved; the raised target and both
    // swept boxes follow.
    void SetTarget(const KrVector3& point);

    void SetRadius(float r) { radius = r; }
    float GetRadius() const { return radius; }
    const KrVector3& GetPosition() const { return position; }
    const KrRotation& GetOrientation() const { return orientation; }
    HobbinsObj* GetOwner() const { return owner; }
    // The owner is the player (GameObjID 0): only the player's body
    // damages the player, ducks and crosses portals.
    bool IsPlayers() const;

    // What the latest resolution met. At most one of the standing fields
    // is set.
    QV3DAnimPoly* standingPoly = nullptr;
    QV3DCollTerrain* standingTerrain = nullptr;
    KrVector3 contactNormal{0.0f, 0.0f, 0.0f};
    QV3DAnimPoly* contactPoly = nullptr;
    const char* contactPolyName = nullptr;
    enMATERIAL_ID material = enMATERIAL_UNKNOWN;
    enMATERIAL_ID previousMaterial = enMATERIAL_UNKNOWN;
    // The terrain's actor met last, held: null once it went.
    QVActorHold contactTerrainActor;

    HobbinsObj* owner;
    KrVector3 position{0.0f, 0.0f, 0.0f};
    KrVector3 raisedPosition{0.0f, HeadRaise, 0.0f};
    KrRotation orientation{0.0f, 0.0f, 0.0f, 1.0f};
    // The part of the motion still to resolve.
    KrVector3 remainingMove{0.0f, 0.0f, 0.0f};
    KrRotation remainingRotation{0.0f, 0.0f, 0.0f, 1.0f};
    KrVector3 target{0.0f, 0.0f, 0.0f};
    KrVector3 raisedTarget{0.0f, HeadRaise, 0.0f};
    float radius = 0.0f;
    // The two spheres where they are, and swept from position to target.
    vx_bounds lowerBox{};
    vx_bounds upperBox{};
    vx_bounds lowerSweptBox{};
    vx_bounds upperSweptBox{};
    // The latest resolution met an obstacle.
    bool collided = false;

    KrVector3* ownerVelocity;
    KrVector3* ownerPosition;
    KrRotation* ownerOrientation;
    float extra;
    float extra2 = 1.0f;
};
