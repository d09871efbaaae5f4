// Seeking and fleeing points, and pursuing and evading other vehicles by
// predicting where they will be. Answers are world-space steering forces
// for the own vehicle.
#pragma once

#include "framework/math/KrVector.h"

class SimpleMass;
class Vehicle;

class PursueEvade {
public:
    explicit PursueEvade(Vehicle& vehicle);

    // Seek: the velocity change toward the point at up to maxSpeed, times
    // the mass, with a jitter of up to 1/128 of it on each axis.
    void steeringForStaticPursuit(const KrVector3* target, KrVector3* out);
    // Flee: the negated seek.
    void steeringForStaticEvasion(const KrVector3* target, KrVector3* out);
    void steeringForDynamicPursuit(const Vehicle* quarry, KrVector3* out);
    void steeringForDynamicEvasion(const Vehicle* quarry, KrVector3* out);
    // Pursues to a point offset to the side of the quarry's predicted path.
    void steeringForOffsetPursuit(const Vehicle* quarry, float offset, KrVector3* out);
    // Arrives at point, slowing down within slowingDistance of it.
    void steeringForGoToStopAt(const KrVector3* point, float slowingDistance, KrVector3* out);

    Vehicle& vehicle;
    KrVector3 target;  // the last point sought
    KrScalar predictionGainForPursuit;
    KrScalar predictionGainForEvasion;

private:
    void predictionForDynamicPursuit(const Vehicle* quarry, float gain, unsigned int useShortcut, KrVector3* out);
    void steeringDynamicPursuitInternal(const Vehicle* quarry, float gain, unsigned int useShortcut, KrVector3* out);
};

// True when me is close ahead of the quarry, inside its narrow front cone,
// and both head nearly the same way.
bool krInFrontAndAligned(const SimpleMass& me, const SimpleMass& quarry);
