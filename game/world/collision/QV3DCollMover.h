// A collision body: a moving sphere that the collision engine keeps out of
// the world's geometry. It looks at its owner's position, velocity and
// orientation and copies them into its own state when told to re-read them.
//
// This is the stand-in that serves until the world is built: it keeps the
// copied position and orientation and the radius and collides with nothing.
#pragma once

#include "framework/math/KrRotation.h"
#include "framework/math/KrVector.h"

class QV3DCollMover {
public:
    // Watches the owner's values; none of the pointers is owned.
    QV3DCollMover(const KrVector3* position, const KrVector3* velocity, const KrRotation* orientation, void* owner);
    virtual ~QV3DCollMover() = default;
    QV3DCollMover(const QV3DCollMover&) = delete;
    QV3DCollMover& operator=(const QV3DCollMover&) = delete;

    void SetRadius(float r) { radius = r; }
    float GetRadius() const { return radius; }
    // Copies the owner's position and orientation into the body.
    void UpdateFromOwner();

    const KrVector3& GetPosition() const { return bodyPosition; }
    const KrRotation& GetOrientation() const { return bodyOrientation; }
    void* GetOwner() const { return owner; }

private:
    const KrVector3* ownerPosition;
    const KrVector3* ownerVelocity;
    const KrRotation* ownerOrientation;
    void* owner;
    float radius = 1.0f;
    KrVector3 bodyPosition{0.0f, 0.0f, 0.0f};
    KrRotation bodyOrientation{0.0f, 0.0f, 0.0f, 1.0f};
};
