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

void GuardPatrol::Init(float x, float y, float z, const char* animation, const char* model, float separate,
                       float collision, KrPath* path, const char* mode, const char* identifier)
{
    LoadModel(model, animation, DefaultModel, DefaultAnimation, identifier);
    Place(x, y, z, path);
    ApplySetupValues(separate, collision);
    SetWanderHome(guards::HomeRadiusOf(mode, homeRadius));
    ScheduleMoveModel();
}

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
