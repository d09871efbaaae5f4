#include "game/creatures/kinds/QVFlyer.h"

#include <cmath>
#include <string>

#include "framework/steer/KrMass.h"
#include "game/creatures/FollowCam.h"
#include "game/media/QVMediaLoader.h"
#include "game/world/CntrlpanMap.h"
#include "game/world/anim/QV3DAnim.h"
#include "game/world/anim/VtaSet.h"

namespace {

constexpr auto FlyerKind = static_cast<GameObjID>(12);

}  // namespace

QVFlyer::QVFlyer()
    : QVCreature(FlyerKind),
      critter(&vehicle),
      seek(&critter),
      wander(&critter),
      separation(vehicle),
      pursueEvade(vehicle),
      pathFollow(&vehicle, &pursueEvade),
      mediaLoader(new QVMediaLoader),
      obstacleAvoidance(&vehicle)
{
    nonvisualDist = 9.0f;
    visualDist = 12.0f;
    maxHealth = 30;
    separation.frontAngle = 180.0f;
    vehicle.topSpeed = 1.1f;
    vehicle.maxTurn = 1.4f;
    awareness = 0.01f;
    activationDistance = 260.0f;
}

QVFlyer::~QVFlyer()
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

void QVFlyer::LoadModel(const char* model, const char* animation, const char* defaultModel,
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
    homeRadius = HomeRadius;
    if (vtaSet != nullptr) vtaSet->SetActorMatrix(creaturemodel::Pose(orientation, position));
}

void QVFlyer::Place(float x, float y, float z, KrPath* path)
{
    position = KrVector3(x, y, z);
    creaturemodel::SetActorMatrix(modelActor, creaturemodel::Translation(position));
    pathFollow.path = path;
    Start();
    critter.ComputeTurnLimits();
}

void QVFlyer::MoveModel(void* data)
{
    auto* c = static_cast<QVFlyer*>(data);
    if (c->IsPaused()) return;
    creaturemodel::SetActorMatrix(c->modelActor, creaturemodel::Translation(c->position));
    if (c->anim3D != nullptr) creaturemodel::StepNodeAnimation(*c->anim3D, c->orientation, c->position);
    // A flyer's clip actor is placed before the clip steps.
    if (c->vtaSet != nullptr) {
        c->vtaSet->SetActorMatrix(creaturemodel::Pose(c->orientation, c->position));
        c->vtaSet->Step();
    }
    creaturemodel::StepWallTimer(c->collisionBody, c->lastWallHit, c->msSinceWallHit);
    creaturemodel::SetActorRotation(c->modelActor, c->orientation);
}

void QVFlyer::ScheduleMoveModel() { krScheduleActorTask(&MoveModel, this); }

void QVFlyer::Fire() { creaturemodel::FireBullet(position, orientation, up, modelActor); }

bool QVFlyer::IsOutsideCone(const KrVector3& target, float angle) const
{
    KrVector3 local;
    vehicle.worldToLocal(target - position, local);
    return std::fabs(std::atan2(-local.x, -local.z)) > angle;
}

void QVFlyer::PursuePlayer(KrVector3& out)
{
    if (posOfHero == nullptr || posOfHero->position == nullptr) return;
    KrVector3 world;
    pursueEvade.steeringForStaticPursuit(posOfHero->position, &world);
    vehicle.worldToLocal(world, out);
}

void QVFlyer::ApplySetupValues(float separate, float collision)
{
    if (separate != 0.0f) separation.nearDist = separate;
    if (collision != 0.0f) collisionHeight = collision;
}

void QVFlyer::SetWanderHome(float radius)
{
    homeRadius = radius;
    wander.wanderCentre = position;
    wander.wanderRadius = radius;
}

bool QVFlyer::SteerAroundOthers(bool avoidObstacles)
{
    return creaturemodel::SteerAroundOthers(critter, position, separation,
                                            avoidObstacles ? &obstacleAvoidance : nullptr);
}

void QVFlyer::FollowPath(float lookAhead) { creaturemodel::FollowPath(critter, pathFollow.path, position, lookAhead); }

void QVFlyer::ApplyGravity() { vehicle.AddVerticalForce(theGravity); }

bool QVFlyer::Bite() { return creaturemodel::Bite(lastBiteTime, hitpercent, damage); }
