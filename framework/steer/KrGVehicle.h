// A vehicle that carries its own banking stabilizer and banker.
#pragma once

#include "framework/steer/KrBanker.h"
#include "framework/steer/KrStabilizer.h"
#include "framework/steer/KrVehicle.h"

class GVehicle : public Vehicle {
public:
    GVehicle(KrVector3* position, KrRotation* orientation, KrScalar* scale, int schedule);

    BankingStabilizer bankingStabilizer;
    Banker vehicleBanker;
};
