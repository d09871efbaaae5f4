// What the collision engine knows of a piece of level machinery that moves
// its parts (the animated devices, anim/QV3DAnimDevice.h, above it): the
// parts that collide now and its tick in the collision pass. The engine
// holds its devices by this face only, so that it needs nothing from the
// animation code above it.
#pragma once

#include <vector>

class QV3DAnimPoly;

class QV3DCollDevice {
public:
    virtual ~QV3DCollDevice();
    QV3DCollDevice(const QV3DCollDevice&) = delete;
    QV3DCollDevice& operator=(const QV3DCollDevice&) = delete;

    // The collision pass's tick: the collidable parts that run push the
    // bodies they touch.
    virtual void CollisionTick() = 0;
    // The parts that collide now (empty: none), which the sweeps meet.
    virtual const std::vector<QV3DAnimPoly*>& CollidableParts() const = 0;

protected:
    QV3DCollDevice() = default;
};
