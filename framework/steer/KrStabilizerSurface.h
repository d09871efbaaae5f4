// Surfaces a vehicle can be held on: each projects a position onto the
// surface and gives the unit normal there.
#pragma once

#include "framework/math/KrVector.h"

class StabilizerSurface {
public:
    virtual ~StabilizerSurface() = default;
    virtual void project(const KrVector3& position, KrVector3& point, KrVector3& normal) const = 0;
};

// A torus around the world y axis through the origin.
class TorusSurface : public StabilizerSurface {
public:
    void project(const KrVector3& position, KrVector3& point, KrVector3& normal) const override;

    KrScalar majorRadius = 6.0f;
    KrScalar minorRadius = 3.0f;
};

class SphereSurface : public StabilizerSurface {
public:
    void project(const KrVector3& position, KrVector3& point, KrVector3& normal) const override;

    KrScalar radius = 8.0f;
    KrVector3 centre = krZeroVector3;
};
