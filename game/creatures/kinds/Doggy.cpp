/*
 * Moves a model actor by its own vehicle over the actor's translation, rotation and scale. Each
 * pass Task asks Steering for a local steering vector, and the vehicle applies it. The pose is
 * then written into the loaded actor and the frame counter steps on. Steering tries obstacle
 * avoidance first, then separation on a random draw, then pursuit of the player.
 */
#include "game/creatures/kinds/Doggy.h"

#include "framework/steer/KrMass.h"
#include "game/creatures/kinds/CreatureModel.h"
#include "game/creatures/kinds/Dog01.h"
#include "game/media/QVMediaLoader.h"
#include "platform/CRuntime.h"

Doggy::Doggy()
    : vehicle(&translation, &rotation, &scale, 1),
      pursuit(vehicle),
      obstacleAvoidance(&vehicle),
      separation(vehicle),
      mediaLoader(new QVMediaLoader)
{}

Doggy::~Doggy()
{
    krUnscheduleTasks(this);
    delete mediaLoader;
    mediaLoader = nullptr;
    actor = nullptr;
}

void Doggy::Init(float x, float y, float z, float, const char* name, float separationDistance, float)
{
    actor = creaturemodel::LoadModelActor(*mediaLoader, Dog01::LookList(name));
    translation = KrVector3(x, y, z);
    // A separation distance of 0 keeps the separation's own default.
    if (separationDistance != 0.0f) separation.nearDist = separationDistance;
    creaturemodel::SetActorMatrix(actor, creaturemodel::Translation(translation));
    animationIndex = 0;
    wanderScale = WanderScale;
    krScheduleActorTask(&Task, this);
}

void Doggy::PursueHero(KrVector3& out) { Dog01::PursuePlayer(pursuit, vehicle, out); }

KrVector3 Doggy::Steering()
{
    KrVector3 avoid(0.0f, 0.0f, 0.0f);
    obstacleAvoidance.steeringForObstacleAvoidance(&avoid);
    KrVector3 steering(0.0f, 0.0f, 0.0f);
    if (!avoid.isZero()) {
        // Turned away from the obstacle, still going on forward at half
        // the push.
        vehicle.worldToLocal(avoid, steering);
        // The forward part becomes half the avoidance's length: an avoidance 4 long keeps 2 of
        // forward push.
        SimpleMass::setLocalForward(steering, AvoidForward * avoid.approxLength());
        return steering;
    }
    KrVector3 away(0.0f, 0.0f, 0.0f);
    if (static_cast<float>(crt::rand()) / 32767.0f > creaturemodel::SeparationChance)
        separation.steeringForSeparation(&away);
    if (away.isZero())
        PursueHero(steering);
    else
        vehicle.worldPointToLocal(translation + away * SeparationReach, steering);
    return steering;
}

void Doggy::AdvanceFrame()
{
    // An index outside 0 to 3 falls back to animation 0.
    const int index = animationIndex >= 0 && animationIndex < AnimationCount ? animationIndex : 0;
    const Animation& animation = animations[index];
    ++frameCounter;
    // Animation 2, {2, 2}, counts 2, 3, then back to 2. A counter below firstFrame only climbs
    // until it reaches the end: from 0 it goes to 1.
    if (frameCounter >= animation.firstFrame + animation.frameCount) frameCounter = animation.firstFrame;
}

void Doggy::Task(void* data)
{
    auto* d = static_cast<Doggy*>(data);
    // The vehicle moves first, so the pose written next is this pass's new translation and
    // rotation.
    d->vehicle.applyLocalSteering(d->Steering());
    creaturemodel::SetActorMatrix(d->actor, creaturemodel::Pose(d->rotation, d->translation));
    d->AdvanceFrame();
}
