#include "game/creatures/kinds/Bird.h"

#include <cmath>

#include "framework/steer/KrMass.h"
#include "game/creatures/CreatureClock.h"
#include "game/creatures/kinds/CreatureModel.h"
#include "game/creatures/kinds/OwnModel.h"

namespace {

constexpr auto BirdKindId = static_cast<GameObjID>(11);

}  // namespace

Bird::Bird()
    : QVCreature(BirdKindId), levelMotion(&vehicle), diveMotion(&vehicle), seek(&diveMotion), circling(&levelMotion)
{
    nonvisualDist = 50.0f;
    visualDist = 40.0f;
    maxHealth = 80;
    collisionHeight = 3.5f;
    vehicle.topSpeed = CircleSpeed;
    vehicle.maxTurn = 3.0f;
    activationDistance = 250.0f;
}

Bird::~Bird()
{
    krUnscheduleTasks(this);
    creaturemodel::FreeOwnModel(actor, model, material);
}

void Bird::Init(float x, float y, float z)
{
    creaturemodel::BuildOwnModel(ModelFile, Identifier, MaterialName, MaterialColour, actor, model, material);
    position = KrVector3(x, y, z);
    creaturemodel::SetActorMatrix(actor, creaturemodel::Translation(position));
    Start();
    levelMotion.ComputeTurnLimits();
    circling.wanderCentre = position;
    circling.wanderRadius = wanderScale;
    krScheduleActorTask(&MoveModel, this);
    levelMotion.levelHeight = CircleHeight;
    lastModeSwitch = 0;
    SetMode(Circling);
}

void Bird::Init() { Init(FixedX, FixedY, FixedZ); }

void Bird::MoveModel(void* data)
{
    auto* b = static_cast<Bird*>(data);
    creaturemodel::SetActorMatrix(b->actor, creaturemodel::Pose(b->orientation, b->position));
}

void Bird::SetMode(std::int32_t newMode)
{
    mode = newMode;
    if (mode == Circling) vehicle.topSpeed = CircleSpeed;
    if (mode == Diving) vehicle.topSpeed = DiveSpeed;
}

void Bird::Think()
{
    if (Health() == 0) Die(1, 0, 0);

    // Without a player there is no height to dive to or circle at: the
    // bird keeps circling where it was told last.
    const KrVector3* player = posOfHero != nullptr ? posOfHero->position : nullptr;
    const std::int64_t frame = CreatureClock::FrameCount();
    if (mode == Circling && frame - lastModeSwitch > DivePause) {
        SetMode(Diving);
        lastModeSwitch = static_cast<std::int32_t>(frame);
    }
    if (mode == Climbing && player != nullptr && std::fabs(position.y - (player->y + CircleHeight)) < ClimbReach)
        SetMode(Circling);
    if (mode == Diving && player != nullptr && std::fabs(position.y - player->y) < DiveDepth) SetMode(Climbing);
    if (mode == Diving && visualDist < distanceToPlayer) SetMode(Circling);

    if (mode == Diving) {
        seek.SeekPlayer();
        return;
    }
    if (player != nullptr) {
        levelMotion.levelHeight = player->y + CircleHeight;
        circling.wanderCentre = *player;
    }
    circling.wanderRadius = wanderScale;
    circling.Wander();
}
