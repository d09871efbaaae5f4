#include "game/creatures/kinds/Rat.h"

#include "framework/steer/KrMass.h"
#include "game/creatures/CreatureClock.h"
#include "game/creatures/kinds/CreatureModel.h"
#include "game/creatures/kinds/OwnModel.h"

namespace {

constexpr auto RatKindId = static_cast<GameObjID>(12);

}  // namespace

Rat::Rat() : QVCreature(RatKindId), motion(&vehicle), seek(&motion), roaming(&motion)
{
    nonvisualDist = 50.0f;
    visualDist = 40.0f;
    maxHealth = 30;
    collisionHeight = 0.5f;
    vehicle.topSpeed = 0.5f;
    vehicle.maxTurn = 2.0f;
    activationDistance = 180.0f;
}

Rat::~Rat()
{
    krUnscheduleTasks(this);
    creaturemodel::FreeOwnModel(actor, model, material);
}

void Rat::Init(float x, float y, float z)
{
    creaturemodel::BuildOwnModel(ModelFile, Identifier, MaterialName, MaterialColour, actor, model, material);
    position = KrVector3(x, y, z);
    creaturemodel::SetActorMatrix(actor, creaturemodel::Translation(position));
    Start();
    motion.ComputeTurnLimits();
    roaming.wanderCentre = position;
    roaming.wanderRadius = wanderScale;
    krScheduleActorTask(&MoveModel, this);
}

void Rat::Init() { Init(FixedX, FixedY, FixedZ); }

void Rat::MoveModel(void* data)
{
    auto* r = static_cast<Rat*>(data);
    creaturemodel::SetActorMatrix(r->actor, creaturemodel::Pose(r->orientation, r->position));
}

void Rat::Think()
{
    if (Health() == 0) Die(1, 0, 0);
    // The spare word is the frame until which the rat flees.
    if (std::int64_t{CreatureClock::FrameCount()} < spareWord)
        seek.Flee();
    else if (awareness <= ChaseAwareness)
        roaming.Wander();
    else
        seek.SeekPlayer();
}
