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

void QVDog::Init(float x, float y, float z, const char* animation, const char* model, float separate, float collision,
                 KrPath* path, const char*, const char* identifier)
{
    LoadModel(model, animation, DefaultModel, DefaultAnimation, identifier);
    Place(x, y, z, path);
    ApplySetupValues(separate, collision);
    SetWanderHome(HomeRadius);
    ScheduleMoveModel();
}

void QVDog::Think() { QVRat::ThinkAsRat(*this, QVRat::Roam::WalkPath); }
