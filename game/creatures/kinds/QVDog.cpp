#include "game/creatures/kinds/QVDog.h"

#include "game/creatures/kinds/QVRat.h"

QVDog::QVDog()
{
    collisionHeight = 1.7f;
    separation.nearDist = 4.0f;
    vehicle.topSpeed = 0.5f;
    vehicle.maxTurn = 2.0f;
    activationDistance = 180.0f;
    damage = 8;
    hitpercent = 40;
}

QVDog::~QVDog() = default;

void QVDog::SetUpOwn(const CreatureSetup&) { SetWanderHome(HomeRadius); }

void QVDog::Think() { QVRat::ThinkAsRat(*this, QVRat::Roam::WalkPath); }
