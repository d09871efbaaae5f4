// Stabilizers turn a vehicle to face where it is going. Each kind builds
// up, side and forward axes from the vehicle's motion and writes the
// rotation that carries the local axes (side +x, up +y, forward -z) onto
// them into the vehicle's orientation.
#pragma once

#include "framework/math/KrVector.h"
#include "framework/steer/KrStabilizerSurface.h"

class Vehicle;

class Stabilizer {
public:
    // A nonzero schedule inserts a task calling stabilize into the actor
    // phase; vehicles call stabilize from their own pass instead.
    Stabilizer(Vehicle* vehicle, int schedule);
    virtual ~Stabilizer();
    Stabilizer(const Stabilizer&) = delete;
    Stabilizer& operator=(const Stabilizer&) = delete;

    virtual void stabilize() = 0;
    // Writes the rotation onto the three world axes into the vehicle's
    // orientation; three zero axes leave it unchanged.
    void setOrientationFromAxes(const KrVector3& up, const KrVector3& side, const KrVector3& forward);

    Vehicle* vehicle;

private:
    static void stabilizeTask(void* data);
};

// Faces the velocity and leans the up axis into the acceleration, like an
// aircraft banking into a turn. A vehicle at rest keeps its orientation.
class BankingStabilizer : public Stabilizer {
public:
    using Stabilizer::Stabilizer;
    void stabilize() override;

    KrScalar accelerationGain = 0.0006f;
    KrScalar upGain = 0.03f;
};

// Keeps the world up and faces the horizontal part of the velocity. A
// vehicle at rest keeps its orientation.
class UprightStabilizer : public Stabilizer {
public:
    using Stabilizer::Stabilizer;
    void stabilize() override;
};

// Holds the vehicle on a surface (a torus unless one is given) with its up
// along the surface normal, and keeps its motion tangent to the surface.
class SurfaceStabilizer : public Stabilizer {
public:
    using Stabilizer::Stabilizer;
    ~SurfaceStabilizer() override;
    void stabilize() override;

    // Made on first use when null; owned and freed by the stabilizer.
    StabilizerSurface* surface = nullptr;
};
