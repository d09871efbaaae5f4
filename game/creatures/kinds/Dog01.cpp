/*
 * Sets up the dog's numbers, loads its look and starts it in Init, then runs two things each pass.
 * Think picks the steering: separation, else wandering or seeking by awareness. The model task
 * lifts the dog over wall-like contacts and writes its pose into the actor. The destructor removes
 * the tasks before freeing the loader that owns the actor.
 */
#include "game/creatures/kinds/Dog01.h"

#include <cmath>

#include "framework/steer/KrMass.h"
#include "game/creatures/kinds/CreatureModel.h"
#include "game/media/QVMediaLoader.h"
#include "game/world/collision/QV3DCollMover.h"

namespace {

constexpr auto DogKindId = static_cast<GameObjID>(12);

}  // namespace

Dog01::Dog01()
    : QVCreature(DogKindId),
      motion(&vehicle),
      seek(&motion),
      roaming(&motion),
      separation(vehicle),
      pursuit(vehicle),
      mediaLoader(new QVMediaLoader),
      obstacleAvoidance(&vehicle)
{
    // These values replace the base creature's defaults; Init may later override the separation
    // distance and the collision height.
    separation.nearDist = SeparationDistance;
    nonvisualDist = 50.0f;
    visualDist = 40.0f;
    maxHealth = 30;
    collisionHeight = 0.5f;
    vehicle.topSpeed = 0.5f;
    vehicle.maxTurn = 2.0f;
    activationDistance = 180.0f;
}

Dog01::~Dog01()
{
    // The tasks go out before the loader is deleted, so MoveModel cannot run against actors the
    // loader has freed.
    krUnscheduleTasks(this);
    delete mediaLoader;
    mediaLoader = nullptr;
    actor = nullptr;
}

std::string Dog01::LookList(const char* name)
{
    return creaturemodel::MediaList(creaturemodel::BaseName(name, DefaultName));
}

void Dog01::PursuePlayer(PursueEvade& pursuit, const SimpleMass& mass, KrVector3& out)
{
    if (posOfHero == nullptr || posOfHero->position == nullptr) return;
    KrVector3 world;
    pursuit.steeringForStaticPursuit(posOfHero->position, &world);
    // The pursuit result is a world-space vector, which the mass turns into the vehicle's local
    // frame.
    mass.worldToLocal(world, out);
}

// For example, a floor normal (0, 1, 0) gives 0 > 1, which is false. A normal of (0.3, 0.9, 0)
// gives 1.2 > 0.9, which is true. A normal of (0.2, 0.95, 0) gives 0.8, which is false.
bool Dog01::IsClimbNormal(const KrVector3& n) { return 4.0f * (std::fabs(n.x) + std::fabs(n.z)) > std::fabs(n.y); }

void Dog01::Init(float x, float y, float z, float, const char* name, float separationDistance, float height)
{
    actor = creaturemodel::LoadModelActor(*mediaLoader, LookList(name));
    position = KrVector3(x, y, z);
    // A value of 0 keeps the constructor's value, 4 for separation and 0.5 for height.
    if (separationDistance != 0.0f) separation.nearDist = separationDistance;
    if (height != 0.0f) collisionHeight = height;
    creaturemodel::SetActorMatrix(actor, creaturemodel::Translation(position));
    Start();
    motion.ComputeTurnLimits();
    // Start has already run, so the home the dog wanders round is the position as Start left it.
    roaming.wanderCentre = position;
    roaming.wanderRadius = wanderScale;
    krScheduleActorTask(&MoveModel, this);
}

void Dog01::PursueHero(KrVector3& out) { PursuePlayer(pursuit, vehicle, out); }

void Dog01::Think()
{
    if (Health() == 0) Die(1, 0, 0);
    // The avoidance is null here, so only the separation can take the pass, and then neither
    // wandering nor seeking runs.
    if (creaturemodel::SteerAroundOthers(motion, position, separation, nullptr)) return;
    // Up to awareness 1 the dog roams round its home; above that it seeks the player.
    if (awareness <= 1.0f)
        roaming.Wander();
    else
        seek.SeekPlayer();
}

void Dog01::MoveModel(void* data)
{
    auto* d = static_cast<Dog01*>(data);
    // A dog that died for good has no body any more, and meets nothing.
    if (d->collisionBody != nullptr && IsClimbNormal(d->collisionBody->contactNormal)) d->position.y += WallClimb;
    creaturemodel::SetActorMatrix(d->actor, creaturemodel::Pose(d->orientation, d->position));
}
