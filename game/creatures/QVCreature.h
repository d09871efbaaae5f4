// The base of every creature. Each creature has a being vehicle that moves
// it, a collision body, a start position to which it returns when it
// respawns, and one per-pass task (Tick), which Start schedules.
//
// Each pass the task decides whether the creature is active: the player
// within the activation distance (or the distance -1, always), with a
// hysteresis counter (0 to 7) that lets an active creature be counted as
// active for a few passes out of range, although it does nothing there.
// An active creature measures how strongly it notices the player, thinks
// (the kind's AI), moves its vehicle, is kept within its confine distance
// and, when it has left the game region, is sent back to its start to die.
// Dying runs through the death states 1 to 4 and ends in a respawn at the
// start once the respawn delay has passed and the player is more than
// RespawnDistance away; a respawn delay of -1 keeps it dead, without a
// collision body.
//
// The kinds supply Think, their models and their set-up; they call
// Die(1, 0, 0) from Think when a creature is killed.
#pragma once

#include <cstdint>
#include <limits>

#include "framework/math/KrRotation.h"
#include "framework/math/KrVector.h"
#include "game/creatures/HobbVehicle.h"
#include "game/world/beings/HobbinsBeing.h"

class KrPath;
class QV3DCollMover;
struct CreatureNumbers;

namespace creaturekinds {
struct KindRow;
namespace parameters {
enum Parameter : int;
}  // namespace parameters
}  // namespace creaturekinds

class QVCreature : public HobbinsBeing {
public:
    // The creatures counted as active: every constructor and every
    // activation add one, every deactivation takes one away.
    static std::int32_t ActiveCount();

    // Up (0, 1, 0), the creatures' steering mode 4, the vehicle's top speed
    // times a random factor from [0.9, 1.1], the vehicle at rest, a
    // collision body of the creature; counted as active.
    explicit QVCreature(GameObjID id);
    // Kind 10, activation distance 170; leaves the up direction, the
    // steering mode, the collision height, the respawn delay and the
    // hysteresis counter at 0. No kind uses it.
    QVCreature();
    // Takes the creature's tasks out of the scheduler and deletes its
    // collision body.
    ~QVCreature() override;

    // Deletes the collision body (the creature keeps no body from then on:
    // everything that reads it checks for null).
    virtual void Stop();
    // Schedules Tick; the start position is the position; both are raised
    // by the collision height, which also becomes the body's radius; full
    // health (the maximum health).
    virtual void Start();
    // The AI routine; the base only traces that it has none.
    virtual void Think();
    virtual void OnDeactivate() {}
    virtual void OnActivate() {}

    // What the creature commands (CreatureManager's SetParameter,
    // SetDisabled and SetPath) reach of a creature they address: its name,
    // a SETBEASTDATA value that every steered kind has (as the kind's row
    // reads it), its paused bit and the path it follows. The commands
    // address the steered kinds only (game/creatures/kinds/), which have
    // them; the base has an empty name and changes nothing.
    virtual const char* CommandName() const { return ""; }
    virtual void SetCommandValue(const creaturekinds::KindRow& row, creaturekinds::parameters::Parameter parameter,
                                 float value);
    virtual void SetCommandPaused(bool paused);
    virtual void SetCommandPath(KrPath* path);

    // Starts dying (death state 1, unless it is dying already), after
    // delay passes in state 2 when delay is not 0. quiet 0 calls
    // OnDeactivate first. The cause is not used.
    void Die(int cause, int quiet, int delay);

    // Takes the kind's numbers (CreatureKinds.h) that every creature has
    // (the steered kinds take the rest themselves).
    void ApplyNumbers(const CreatureNumbers& numbers);

    void SetConfineDistance(float distance) { confineDistance = distance; }
    void SetWander(float limit, float step)
    {
        wanderLimit = limit;
        wanderStep = step;
    }
    void SetWanderAxes(int axes) { wanderAxes = axes; }
    // Adds a random step (on the wander axes: 1 x, 2 x and z, 3 all) to the
    // wander vector, bounds it to the wander limit and steers by it.
    void Wander();

    // The per-pass task.
    static void Tick(QVCreature* creature);

    // The player is measured this far away while there is no player
    // vehicle: beyond every distance test, and awareness 0.
    static constexpr float NoPlayerDistance = std::numeric_limits<float>::infinity();
    // A dead creature respawns only while the player is farther than this.
    static constexpr float RespawnDistance = 200.0f;
    static constexpr std::int32_t MaxHysteresis = 7;

    // The vehicle works on these three, so they come before it.
    KrVector3 position{0.0f, 0.0f, 0.0f};
    KrRotation orientation{0.0f, 0.0f, 0.0f, 1.0f};
    KrVector3 up{0.0f, 0.0f, 0.0f};
    HobbVehicle vehicle;

    float spareFour = 4.0f;  // set, and read by nothing here
    // The weights of the awareness: what the creature notices of the
    // player anyway, and what it sees of him when he is before it.
    float nonvisualDist = 1.0f;
    float visualDist = 1.0f;
    float spareFloat = 0.0f;  // not set here
    // The start position's raise above the record's point, and the body's
    // radius at Start.
    float collisionHeight = 1.0f;
    std::int32_t maxHealth = 100;
    float activationDistance = 90.0f;  // -1: always active
    std::int32_t respawnDelay = 600;   // passes; -1: never
    std::int32_t spareInt = 0;
    float awareness = 0.0f;
    float facing = 0.0f;
    std::int32_t passWord = 0;  // cleared at the start of every pass, for the kinds
    float scale = 1.0f;
    KrVector3 startPosition{0.0f, 0.0f, 0.0f};
    std::int32_t respawnTime = 0;  // frame number
    float confineDistance = 0.0f;  // 0: not confined
    KrVector3 wanderVector{0.0f, 0.0f, 0.0f};
    float wanderStep = 0.0f;
    float wanderLimit = 0.0f;
    std::int32_t wanderAxes = 3;
    QV3DCollMover* collisionBody = nullptr;  // owned; null after Stop
    std::uint8_t active = 1;
    std::int32_t hysteresis = MaxHysteresis;
    KrVector3 directionToPlayer{0.0f, 0.0f, 0.0f};  // unit length
    float distanceToPlayer = 0.0f;
    std::int32_t deathState = 0;  // 0 alive, 1 to 4 dying and waiting
    // The passes to wait in state 2, then (state 3) the frame at which
    // the wait ends.
    std::int32_t deathDelay = 0;
    // The frame until which a kind that flees (the rat) keeps fleeing; 0
    // from construction, and nothing in the game sets it.
    std::int32_t spareWord = 0;

private:
    void MeasurePlayer();
    void UpdateAwareness();
    void Confine();
    void DeathStep();
    void BeginRespawnWait();
    void Respawn();
};
