#include "framework/steer/KrGVehicle.h"

// The base only keeps the two addresses; the members are built right
// after it, unscheduled, since the vehicle's own pass drives them.
GVehicle::GVehicle(KrVector3* position, KrRotation* orientation, KrScalar* scale, int schedule)
    : Vehicle(position, orientation, scale, &bankingStabilizer, &vehicleBanker, schedule),
      bankingStabilizer(this, 0),
      vehicleBanker(this, 0)
{}
