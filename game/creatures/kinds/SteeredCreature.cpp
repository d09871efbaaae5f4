#include "game/creatures/kinds/SteeredCreature.h"

#include <string>

#include "framework/steer/KrMass.h"
#include "game/creatures/FollowCam.h"
#include "game/media/QVMediaLoader.h"
#include "game/world/CntrlpanMap.h"
#include "game/world/anim/QV3DAnim.h"
#include "game/world/anim/VtaSet.h"

namespace {

constexpr auto SteeredKind = static_cast<GameObjID>(12);

}  // namespace

template <class Critter>
SteeredCreature<Critter>::SteeredCreature(const SteeredDefaults& defaults)
    : QVCreature(SteeredKind),
      critter(&vehicle),
      seek(&critter),
      wander(&critter),
      separation(vehicle),
      pursueEvade(vehicle),
      pathFollow(&vehicle, &pursueEvade),
      mediaLoader(new QVMediaLoader),
      obstacleAvoidance(&vehicle),
      flies(defaults.flies)
{
    nonvisualDist = defaults.nonvisualDist;
    visualDist = defaults.visualDist;
    maxHealth = 30;
    separation.frontAngle = 180.0f;
    vehicle.topSpeed = defaults.topSpeed;
    vehicle.maxTurn = defaults.maxTurn;
    awareness = 0.01f;
    activationDistance = 260.0f;
}

template <class Critter>
SteeredCreature<Critter>::~SteeredCreature()
{
    krUnscheduleTasks(this);
    // The animations go before the loader: a clip set's actor may be the
    // loaded model's, which the loader frees, and the set reads it as it
    // frees its clips.
    delete vtaSet;
    vtaSet = nullptr;
    delete anim3D;
    anim3D = nullptr;
    delete mediaLoader;
    mediaLoader = nullptr;
    modelActor = nullptr;
}

template <class Critter>
void SteeredCreature<Critter>::Init(const CreatureSetup& setup)
{
    const ModelNames defaults = ModelFor(setup);
    LoadModel(setup.model, setup.animation, defaults.model, defaults.animation, setup.identifier);
    Place(setup.x, setup.y, setup.z, setup.path);
    ApplySetupValues(setup.separate, setup.collision);
    SetUpOwn(setup);
    ScheduleMoveModel();
}

template <class Critter>
typename SteeredCreature<Critter>::ModelNames SteeredCreature<Critter>::ModelFor(const CreatureSetup&)
{
    return {"", ""};
}

template <class Critter>
void SteeredCreature<Critter>::SetUpOwn(const CreatureSetup&)
{}

template <class Critter>
void SteeredCreature<Critter>::LoadModel(const char* model, const char* animation, const char* defaultModel,
                                         const char* defaultAnimation, const char* identifier)
{
    const std::string base = creaturemodel::BaseName(model, defaultModel);
    const std::string anim = creaturemodel::AnimationPath(animation, model, defaultAnimation);
    creaturemodel::CopyName(name, sizeof name, identifier);
    modelActor = creaturemodel::LoadModelActor(*mediaLoader, creaturemodel::MediaList(base));
    creaturemodel::SetActorMatrix(modelActor, creaturemodel::Translation(position));
    if (creaturemodel::IsClipList(anim))
        vtaSet = creaturemodel::LoadClipSet(anim, *mediaLoader);
    else if (!creaturemodel::IsNoAnimation(anim))
        anim3D = new QV3DAnim(anim.c_str());
    if (!flies) return;
    homeRadius = HomeRadius;
    if (vtaSet != nullptr) vtaSet->SetActorMatrix(creaturemodel::Pose(orientation, position));
}

template <class Critter>
void SteeredCreature<Critter>::Place(float x, float y, float z, KrPath* path)
{
    position = KrVector3(x, y, z);
    creaturemodel::SetActorMatrix(modelActor, creaturemodel::Translation(position));
    pathFollow.path = path;
    Start();
    critter.ComputeTurnLimits();
}

template <class Critter>
void SteeredCreature<Critter>::MoveModel(void* data)
{
    auto* c = static_cast<SteeredCreature*>(data);
    if (c->IsPaused()) return;
    creaturemodel::SetActorMatrix(c->modelActor, creaturemodel::Translation(c->position));
    if (c->anim3D != nullptr) creaturemodel::StepNodeAnimation(*c->anim3D, c->orientation, c->position);
    if (c->vtaSet != nullptr) {
        const vx_matrix34 pose = creaturemodel::Pose(c->orientation, c->position);
        if (c->flies) c->vtaSet->SetActorMatrix(pose);
        c->vtaSet->Step();
        if (!c->flies) c->vtaSet->SetActorMatrix(pose);
    }
    creaturemodel::StepWallTimer(c->collisionBody, c->lastWallHit, c->msSinceWallHit);
    creaturemodel::SetActorRotation(c->modelActor, c->orientation);
}

template <class Critter>
void SteeredCreature<Critter>::ScheduleMoveModel()
{
    krScheduleActorTask(&MoveModel, this);
}

template <class Critter>
void SteeredCreature<Critter>::Fire()
{
    creaturemodel::FireBullet(position, orientation, up, modelActor);
}

template <class Critter>
void SteeredCreature<Critter>::ApplySetupValues(float separate, float collision)
{
    if (separate != 0.0f) separation.nearDist = separate;
    if (collision != 0.0f) collisionHeight = collision;
}

template <class Critter>
void SteeredCreature<Critter>::SetWanderHome(float radius)
{
    homeRadius = radius;
    wander.wanderCentre = position;
    wander.wanderRadius = radius;
}

template <class Critter>
bool SteeredCreature<Critter>::SteerAroundOthers(bool avoidObstacles)
{
    return creaturemodel::SteerAroundOthers(critter, position, separation,
                                            avoidObstacles ? &obstacleAvoidance : nullptr);
}

template <class Critter>
void SteeredCreature<Critter>::FollowPath(float lookAhead)
{
    creaturemodel::FollowPath(critter, pathFollow.path, position, lookAhead);
}

template <class Critter>
void SteeredCreature<Critter>::ApplyGravity()
{
    vehicle.AddVerticalForce(theGravity);
}

template <class Critter>
bool SteeredCreature<Critter>::Bite()
{
    return creaturemodel::Bite(lastBiteTime, hitpercent, damage);
}

template class SteeredCreature<FlyingCritter>;
template class SteeredCreature<WheeledCritter>;
