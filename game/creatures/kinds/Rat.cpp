/*
 * A rat with its own model that starts at a fixed point when given no position and wanders round
 * where it started. Each pass it flees until the frame held in its spare word, then wanders until
 * aware past ChaseAwareness and seeks the player after that.
 */
#include "game/creatures/kinds/Rat.h"

#include "game/creatures/CreatureClock.h"
#include "game/creatures/CreatureMakers.h"

namespace {

constexpr auto RatKindId = static_cast<GameObjID>(12);

}  // namespace

Rat::Rat()
    : OwnModelCreature(RatKindId, CreatureManager::RatKind, {ModelFile, Identifier, MaterialName, MaterialColour}),
      motion(&vehicle),
      seek(&motion),
      roaming(&motion)
{}

void Rat::Init(float x, float y, float z)
{
    BuildAndStart(x, y, z);
    motion.ComputeTurnLimits();
    // The wander centre is the position BuildAndStart placed, after the turn limits are computed.
    roaming.wanderCentre = position;
    roaming.wanderRadius = wanderScale;
    ScheduleModelTask();
}

void Rat::Init() { Init(FixedX, FixedY, FixedZ); }

void Rat::Think()
{
    // The pass goes on after Die.
    if (Health() == 0) Die(1, 0, 0);
    // The spare word is the frame until which the rat flees.
    if (std::int64_t{CreatureClock::FrameCount()} < spareWord)
        seek.Flee();
    else if (awareness <= ChaseAwareness)
        roaming.Wander();
    else
        seek.SeekPlayer();
}

QVCreature* creaturekinds::MakeBlueRat(const CreatureSetup& setup) { return MakeAtPosition<Rat>(setup); }
