// A vehicle that carries its own banking stabilizer and banker.
#pragma once

#include "framework/KrBanker.h"
#include "framework/KrStabilizer.h"
#include "framework/KrVehicle.h"

class GVehicle : public Vehicle {
public:
    GVehicle(KrVector3* position, KrRotation* orientation, KrScalar* scale, int schedule);

    BankingStabilizer bankingStabilizer;
    Banker vehicleBanker;
};
