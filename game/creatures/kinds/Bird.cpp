/*
 * Drives the bird on two motion models and switches its mode each pass. The seek behaviour runs
 * over the dive motion, and the circling behaviour runs over the level motion. Init must finish
 * the base start before it sets the turn limits and the circle, because BuildAndStart places the
 * bird. Think then picks a mode from the frame clock and the player's height, and runs exactly one
 * of the two behaviours.
 */
#include "game/creatures/kinds/Bird.h"

#include <cmath>

#include "game/creatures/CreatureClock.h"
#include "game/creatures/CreatureMakers.h"

namespace {

constexpr auto BirdKindId = static_cast<GameObjID>(11);

}  // namespace

Bird::Bird()
    : OwnModelCreature(BirdKindId, CreatureManager::BirdKind, {ModelFile, Identifier, MaterialName, MaterialColour}),
      levelMotion(&vehicle),
      diveMotion(&vehicle),
      seek(&diveMotion),
      circling(&levelMotion)
{}

void Bird::Init(float x, float y, float z)
{
    BuildAndStart(x, y, z);
    levelMotion.ComputeTurnLimits();
    circling.wanderCentre = position;
    circling.wanderRadius = wanderScale;
    ScheduleModelTask();
    levelMotion.levelHeight = CircleHeight;
    // With 0 here, the first dive comes once the frame count passes DivePause, for example at
    // frame 201.
    lastModeSwitch = 0;
    SetMode(Circling);
}

void Bird::Init() { Init(FixedX, FixedY, FixedZ); }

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
    // The checks run in order on the mode the earlier ones left, so one pass can go through
    // several. A dive that begins within DiveDepth of the player's height turns into a climb in
    // that same pass, and lastModeSwitch still holds the dive's frame.
    if (mode == Circling && frame - lastModeSwitch > DivePause) {
        SetMode(Diving);
        lastModeSwitch = static_cast<std::int32_t>(frame);
    }
    if (mode == Climbing && player != nullptr && std::fabs(position.y - (player->y + CircleHeight)) < ClimbReach)
        SetMode(Circling);
    if (mode == Diving && player != nullptr && std::fabs(position.y - player->y) < DiveDepth) SetMode(Climbing);
    if (mode == Diving && visualDist < distanceToPlayer) SetMode(Circling);

    // Only the dive seeks. The climb and the circle both wander with the circling behaviour, whose
    // level motion is held at CircleHeight above the player, so that is the height the climb rises
    // to.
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

QVCreature* creaturekinds::MakeBird(const CreatureSetup& setup) { return MakeAtPosition<Bird>(setup); }
