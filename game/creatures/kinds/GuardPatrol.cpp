#include "game/creatures/kinds/GuardPatrol.h"

#include "game/creatures/kinds/GuardCommon.h"

GuardPatrol::GuardPatrol()
{
    nonvisualDist = 4.0f;
    visualDist = 3.0f;
    maxHealth = 60;
    collisionHeight = 5.6f;
    separation.nearDist = 4.0f;
    vehicle.topSpeed = 1.0f;
    vehicle.maxTurn = 1.4f;
    homeRadius = PatrolRadius;
    activationDistance = 180.0f;
}

void GuardPatrol::SetUpOwn(const CreatureSetup& setup) { SetWanderHome(guards::HomeRadiusOf(setup.mode, homeRadius)); }

void GuardPatrol::Think()
{
    if (!guards::Alive(*this)) return;
    if (SteerAroundOthers(false)) return;
    if (guards::FleeValue() != 0.0f)
        guards::FollowPathOrHold(*this, LookAhead);
    else if (awareness > 1.0f && guards::PlayerSocial() <= ChaseSocial)
        seek.SeekPlayer();
    else
        wander.Wander();
}
