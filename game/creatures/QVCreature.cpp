/*
 * Runs each creature's behaviour once per frame as a scheduled actor task and keeps a level-wide
 * count of active creatures. Start schedules Tick, which either steps the death sequence or
 * measures the player and switches the creature on or off by its activation distance, using a
 * hysteresis counter. While active, Tick then updates awareness, calls Think, moves the steering
 * vehicle and holds the creature within its confine distance. A death runs through DeathStep's
 * numbered states: died, the delay read, waiting out the delay, then waiting to respawn away from
 * the player. Respawn returns the creature to its start. The collision body and the vehicle share
 * the creature's position, velocity and orientation fields.
 */
#include "game/creatures/QVCreature.h"

#include <algorithm>
#include <limits>

#include "framework/KrTrace.h"
#include "framework/steer/KrMass.h"
#include "framework/steer/KrSteerUtil.h"
#include "game/creatures/CreatureClock.h"
#include "game/creatures/CreatureKinds.h"
#include "game/world/collision/QV3DCollMover.h"
#include "game/world/scene/CntrlpanMap.h"

namespace {

// The creatures counted as active. Lifetime: the level (its creatures come
// and go with it).
std::int32_t levelCreaturesActive = 0;

// The size the collision body is made with; Start gives it the creature's
// own.
constexpr float BodySize = 1.6f;

// Adapter from the scheduler's void pointer to the static Tick.
void TickTask(void* creature) { QVCreature::Tick(static_cast<QVCreature*>(creature)); }

// A frame number plus a number of passes, held to the 32-bit range that
// the death delay and the respawn time are kept in.
std::int32_t FrameAfter(std::int32_t passes)
{
    // Added in 64 bits and clamped, so a delay past the 32-bit range ends at the largest frame
    // instead of wrapping.
    const std::int64_t frame = std::int64_t{CreatureClock::FrameCount()} + passes;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(frame, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// The frame count widened to 64 bits for comparison with the 32-bit stored frames.
std::int64_t Frame() { return CreatureClock::FrameCount(); }

}  // namespace

std::int32_t QVCreature::ActiveCount() { return levelCreaturesActive; }

// The vehicle steers through pointers to the creature's own position, orientation and up vector,
// so moving the vehicle moves the creature.
QVCreature::QVCreature(GameObjID id) : HobbinsBeing(id), up(0.0f, 1.0f, 0.0f), vehicle(&position, &orientation, &up, 0)
{
    vehicle.steerTask.mode = 4;
    // Each creature's top speed varies by up to 10 percent either way.
    vehicle.topSpeed *= krRandomRange(0.9f, 1.1f);
    vehicle.velocity = krZeroVector3;
    collisionBody = new QV3DCollMover(&position, &vehicle.velocity, &orientation, BodySize, this);
    // Counted as active from the moment it is made.
    ++levelCreaturesActive;
}

// Game object 10, with an activation distance of 170 and a respawn delay of 0, which starts the
// respawn wait at once.
QVCreature::QVCreature()
    : HobbinsBeing(static_cast<GameObjID>(10)),
      vehicle(&position, &orientation, &up, 0),
      collisionHeight(0.0f),
      activationDistance(170.0f),
      respawnDelay(0),
      hysteresis(0)
{
    vehicle.topSpeed *= krRandomRange(0.9f, 1.1f);
    vehicle.velocity = krZeroVector3;
    collisionBody = new QV3DCollMover(&position, &vehicle.velocity, &orientation, BodySize, this);
    ++levelCreaturesActive;
}

QVCreature::~QVCreature()
{
    // Unscheduled first, so Tick cannot run on the creature once it is destroyed.
    krUnscheduleTasks(this);
    delete collisionBody;
    collisionBody = nullptr;
}

void QVCreature::ApplyNumbers(const CreatureNumbers& numbers)
{
    // Overwrites the randomised top speed. The collision height takes effect when Start runs.
    vehicle.topSpeed = numbers.topSpeed;
    vehicle.maxTurn = numbers.maxTurn;
    collisionHeight = numbers.collisionHeight;
    nonvisualDist = numbers.nonvisualDist;
    visualDist = numbers.visualDist;
    activationDistance = numbers.activationDistance;
    maxHealth = numbers.maxHealth;
}

void QVCreature::Stop()
{
    // Only the collision body is deleted; Start and Respawn check it for null.
    delete collisionBody;
    collisionBody = nullptr;
}

void QVCreature::Start()
{
    krScheduleActorTask(&TickTask, this);
    scale = 1.0f;
    startPosition = position;
    // Lifts both the position and the remembered start by the collision height, so respawns and
    // confinement use the raised point.
    position.y += collisionHeight;
    startPosition.y += collisionHeight;
    if (collisionBody != nullptr) {
        // The body, made with size 1.6, takes the collision height as its radius and then the new
        // position.
        collisionBody->SetRadius(collisionHeight);
        collisionBody->SyncFromOwner();
    }
    GotoMaxHealth(maxHealth);
}

void QVCreature::SetCommandValue(const creaturekinds::KindRow&, creaturekinds::parameters::Parameter, float) {}

void QVCreature::SetCommandPaused(bool) {}

void QVCreature::SetCommandPath(KrPath*) {}

void QVCreature::Think() { krTrace("no ai routine for creature %i\n", static_cast<int>(GetGameObjID())); }

void QVCreature::Die(int, int quiet, int delay)
{
    // Unless the death is quiet, OnDeactivate runs at once; a Die during a death keeps the state
    // and only overwrites the stored delay.
    if (quiet == 0) OnDeactivate();
    deathDelay = delay;
    if (deathState == 0) deathState = 1;
}

void QVCreature::Wander()
{
    // A zero step turns wandering off.
    if (wanderStep == 0.0f) return;
    KrVector3 step{0.0f, 0.0f, 0.0f};
    // wanderAxes picks 1 (x), 2 (x and z) or 3 (all three) random axes; any other value adds no
    // step, but the held vector still steers.
    switch (wanderAxes) {
    case 1: step.x = krRandomRange(-1.0f, 1.0f); break;
    case 2:
        step.x = krRandomRange(-1.0f, 1.0f);
        step.z = krRandomRange(-1.0f, 1.0f);
        break;
    case 3:
        step.x = krRandomRange(-1.0f, 1.0f);
        step.y = krRandomRange(-1.0f, 1.0f);
        step.z = krRandomRange(-1.0f, 1.0f);
        break;
    default: break;
    }
    wanderVector += step * wanderStep;
    // Held to wanderLimit so the accumulated random walk stays bounded.
    krTruncateLength(wanderVector, wanderLimit);
    vehicle.AddSteeringForce(wanderVector);
}

void QVCreature::Tick(QVCreature* c)
{
    c->passWord = 0;
    // A creature in a death only steps its death this pass.
    if (c->deathState != 0) {
        c->DeathStep();
        return;
    }
    c->MeasurePlayer();
    // An activation distance of -1 means always in range.
    if (c->distanceToPlayer >= c->activationDistance && c->activationDistance != -1.0f) {
        // Out of range the creature does nothing; it stays counted as
        // active until the counter has run down.
        if (c->hysteresis > 0) --c->hysteresis;
        // With hysteresis at 5, the creature stays counted for 5 out-of-range passes before it is
        // uncounted.
        if (c->active && c->hysteresis == 0) {
            c->active = 0;
            --levelCreaturesActive;
            krTrace("num creatures active: %i\n", static_cast<int>(levelCreaturesActive));
        }
        return;
    }
    if (!c->active) {
        c->active = 1;
        c->OnActivate();
        ++levelCreaturesActive;
        krTrace("num creatures active: %i\n", static_cast<int>(levelCreaturesActive));
    }
    // Capped at MaxHysteresis, so a long stay in range buys at most that many passes.
    if (c->hysteresis < MaxHysteresis) ++c->hysteresis;

    c->UpdateAwareness();
    c->Think();
    // Think adds steering before the vehicle update turns it into motion; Confine then corrects
    // the moved position.
    HobbVehicle::Update(&c->vehicle);
    c->Confine();
    // Leaving the control panel's game region puts the creature back at its start and kills it,
    // not quietly and with no delay.
    if (const Cntrlpan* panel = CntrlpanMap::Current(); panel != nullptr && !panel->IsInGameRegion(c->position)) {
        c->position = c->startPosition;
        c->Die(0, 0, 0);
    }
}

void QVCreature::MeasurePlayer()
{
    // Without a player position the creature gets a zero direction and NoPlayerDistance.
    if (posOfHero == nullptr || posOfHero->position == nullptr) {
        directionToPlayer = krZeroVector3;
        distanceToPlayer = NoPlayerDistance;
        return;
    }
    directionToPlayer = *posOfHero->position - position;
    // The direction is made unit length, and the length it had is kept as the distance.
    distanceToPlayer = directionToPlayer.normalize();
}

void QVCreature::UpdateAwareness()
{
    // facing is +1 when the heading points directly away from the player and -1 when it points
    // straight at the player.
    facing = -directionToPlayer.dot(vehicle.heading);
    // Both terms fall with the distance; a player standing right at the
    // creature cannot be divided by, and is noticed as much as can be.
    if (!(distanceToPlayer > 0.0f)) {
        awareness = std::numeric_limits<float>::max();
        return;
    }
    // visualDist 100, facing 0.5 and distance 10 give 5, plus nonvisualDist 20 / 10 = 2, so
    // awareness is 7; only the visual term is floored at 0.
    awareness = visualDist * facing / distanceToPlayer;
    if (awareness < 0.0f) awareness = 0.0f;
    awareness += nonvisualDist / distanceToPlayer;
}

void QVCreature::Confine()
{
    // A confine distance of zero leaves movement free.
    if (confineDistance == 0.0f) return;
    KrVector3 offset = position - startPosition;
    // Only the horizontal offset is limited and the height is kept: an offset of (6, 2, 8) with a
    // limit of 5 becomes (3, 2, 4).
    const float height = offset.y;
    offset.y = 0.0f;
    if (offset.length() <= confineDistance) return;
    offset.normalize();
    offset *= confineDistance;
    offset.y = height;
    position = startPosition + offset;
}

void QVCreature::DeathStep()
{
    switch (deathState) {
    // States advance one per pass: 1 goes to 2, then state 2 reads the stored delay.
    case 1: deathState = 2; break;
    case 2:
        if (deathDelay != 0) {
            // deathDelay changes meaning from passes to an absolute frame: a delay of 30 at frame
            // 500 becomes 530.
            deathDelay = FrameAfter(deathDelay);
            deathState = 3;
        } else {
            BeginRespawnWait();
        }
        break;
    case 3:
        // At or past the end of the wait: a pause can step the frame
        // counter over the very frame.
        if (Frame() >= deathDelay) BeginRespawnWait();
        break;
    case 4:
        MeasurePlayer();
        // Respawns only after its time and once the player is beyond RespawnDistance, so the
        // creature does not reappear next to the player.
        if (Frame() > respawnTime && distanceToPlayer > RespawnDistance) Respawn();
        break;
    default: break;
    }
}

void QVCreature::BeginRespawnWait()
{
    // A respawn delay of -1 means no respawn: the body is deleted and the creature stays dead.
    if (respawnDelay != -1) {
        deathState = 4;
        respawnTime = FrameAfter(respawnDelay);
        vehicle.Reset();
    } else {
        Stop();
    }
}

void QVCreature::Respawn()
{
    // Clearing hysteresis and active makes the next in-range Tick activate the creature afresh.
    hysteresis = 0;
    active = 0;
    deathState = 0;
    position = startPosition;
    // Without a body, deleted by Stop, only the position is reset.
    if (collisionBody != nullptr) collisionBody->SyncFromOwner();
    GotoMaxHealth(maxHealth);
}
