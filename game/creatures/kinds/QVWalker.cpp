#include "game/creatures/kinds/QVWalker.h"

#include <string>

#include "framework/steer/KrMass.h"
#include "game/creatures/FollowCam.h"
#include "game/media/QVMediaLoader.h"
#include "game/world/CntrlpanMap.h"
#include "game/world/anim/QV3DAnim.h"
#include "game/world/anim/VtaSet.h"

namespace {

constexpr auto WalkerKind = static_cast<GameObjID>(12);

}  // namespace

QVWalker::QVWalker()
    : QVCreature(WalkerKind),
      critter(&vehicle),
      seek(&critter),
      wander(&critter),
      separation(vehicle),
      pursueEvade(vehicle),
      pathFollow(&vehicle, &pursueEvade),
      mediaLoader(new QVMediaLoader),
      obstacleAvoidance(&vehicle)
{
    nonvisualDist = 50.0f;
    visualDist = 40.0f;
    maxHealth = 30;
    separation.frontAngle = 180.0f;
    vehicle.topSpeed = 0.4f;
    vehicle.maxTurn = 2.0f;
    awareness = 0.01f;
    activationDistance = 260.0f;
}

QVWalker::~QVWalker()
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

void QVWalker::LoadModel(const char* model, const char* animation, const char* defaultModel,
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
}

void QVWalker::Place(float x, float y, float z, KrPath* path)
{
    position = KrVector3(x, y, z);
    creaturemodel::SetActorMatrix(modelActor, creaturemodel::Translation(position));
    pathFollow.path = path;
    Start();
    critter.ComputeTurnLimits();
}

void QVWalker::MoveModel(void* data)
{
    auto* c = static_cast<QVWalker*>(data);
    if (c->IsPaused()) return;
    creaturemodel::SetActorMatrix(c->modelActor, creaturemodel::Translation(c->position));
    if (c->anim3D != nullptr) creaturemodel::StepNodeAnimation(*c->anim3D, c->orientation, c->position);
    // A walker's clip steps first; its actor is placed after.
    if (c->vtaSet != nullptr) {
        c->vtaSet->Step();
        c->vtaSet->SetActorMatrix(creaturemodel::Pose(c->orientation, c->position));
    }
    creaturemodel::StepWallTimer(c->collisionBody, c->lastWallHit, c->msSinceWallHit);
    creaturemodel::SetActorRotation(c->modelActor, c->orientation);
}

void QVWalker::ScheduleMoveModel() { krScheduleActorTask(&MoveModel, this); }

void QVWalker::Fire() { creaturemodel::FireBullet(position, orientation, up, modelActor); }

void QVWalker::ApproachPlayer(KrVector3& out)
{
    if (posOfHero == nullptr || posOfHero->position == nullptr) return;
    KrVector3 world;
    pursueEvade.steeringForGoToStopAt(posOfHero->position, ApproachSlowing, &world);
    vehicle.worldToLocal(world, out);
}

void QVWalker::ApplySetupValues(float separate, float collision)
{
    if (separate != 0.0f) separation.nearDist = separate;
    if (collision != 0.0f) collisionHeight = collision;
}

void QVWalker::SetWanderHome(float radius)
{
    homeRadius = radius;
    wander.wanderCentre = position;
    wander.wanderRadius = radius;
}

bool QVWalker::SteerAroundOthers(bool avoidObstacles)
{
    return creaturemodel::SteerAroundOthers(critter, position, separation,
                                            avoidObstacles ? &obstacleAvoidance : nullptr);
}

void QVWalker::FollowPath(float lookAhead) { creaturemodel::FollowPath(critter, pathFollow.path, position, lookAhead); }

void QVWalker::ApplyGravity() { vehicle.AddVerticalForce(theGravity); }

bool QVWalker::Bite() { return creaturemodel::Bite(lastBiteTime, hitpercent, damage); }
