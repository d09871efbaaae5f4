// The base of the steered creature kinds, flyers (robot TV, Mac, pigeon,
// bat) and walkers (rats, dogs, guards): the creature's model with its
// optional animation, a motion model over the creature's vehicle (the
// Critter: flying or on the ground), the framework's steering behaviours,
// the wall-contact timer, the bite bookkeeping and the shot. The kinds add
// their AI (Think) and what is their own of the set-up (ModelFor,
// SetUpOwn), which Init reads.
//
// Each pass the creature's Tick (thinking and moving the vehicle) runs
// before MoveModel, which places the model at the creature. The paused
// flag stops both.
#pragma once

#include <cstdint>

#include "framework/steer/KrObstacleAvoidance.h"
#include "framework/steer/KrPathFollow.h"
#include "framework/steer/KrPursueEvade.h"
#include "framework/steer/KrSeparation.h"
#include "game/creatures/CreatureManager.h"
#include "game/creatures/CreatureSetup.h"
#include "game/creatures/CritterBehaviour.h"
#include "game/creatures/CritterMotion.h"
#include "game/creatures/QVCreature.h"
#include "game/creatures/kinds/CreatureModel.h"

class Bullet;
class KrPath;
class QV3DAnim;
class QVMediaLoader;
class VtaSet;
struct vx_actor;
struct vx_transform;

// What tells flyers and walkers apart before the kinds' own values.
struct SteeredDefaults {
    float nonvisualDist;
    float visualDist;
    float topSpeed;
    float maxTurn;
    // A flyer's model load gives it the home radius HomeRadius and places
    // a clip list's actor at the creature's pose, and each pass places
    // that actor before the clip steps. A walker's kinds set the home
    // radius, and its clip steps first, its actor placed after.
    bool flies;
};

template <class Critter>
class SteeredCreature : public QVCreature {
public:
    // A time stamp of the millisecond clock, split into whole seconds and
    // milliseconds.
    struct WallTime {
        std::int64_t seconds = 0;
        std::int32_t milliseconds = 0;
    };

    // Kind 12 with the defaults, then the numbers of the kind's row in the
    // kinds table (none for NoKind); the media loader.
    explicit SteeredCreature(const SteeredDefaults& defaults, CreatureManager::Kind kind = CreatureManager::NoKind);
    // Takes the creature's tasks out, deletes the animation, then the
    // media loader (and the model with it).
    ~SteeredCreature() override;
    SteeredCreature(const SteeredCreature&) = delete;
    SteeredCreature& operator=(const SteeredCreature&) = delete;

    // Does nothing: every kind has its own.
    void Think() override {}

    // The set-up of a BEAST record or command: the model (the kind's
    // ModelFor the set-up where the record names none), placed at the
    // set-up's position on its path, the separate and collision values
    // (ApplySetupValues), the kind's own values (SetUpOwn), then the model
    // task.
    void Init(const CreatureSetup& setup);

    // The model "..\media\" + model (defaultModel when empty) with its
    // animation (see creaturemodel::AnimationPath) and the name (cut to
    // NameMax characters); a flyer's home radius and clip actor (see
    // SteeredDefaults).
    void LoadModel(const char* model, const char* animation, const char* defaultModel, const char* defaultAnimation,
                   const char* identifier);
    // At (x, y, z) on the path (none: null), the model there; starts the
    // creature and computes its turn limits.
    void Place(float x, float y, float z, KrPath* path);
    // The per-pass model task (data: the creature).
    static void MoveModel(void* creature);
    // Inserts MoveModel into the game-logic phase, tagged with the creature.
    void ScheduleMoveModel();
    // Fires a bullet along the model's look vector (Shoot from the
    // creature's position with the bullet's default model).
    void Fire();
    // Fires a bullet from the point along the model's look vector (the
    // creature's pose's when there is no model) times ShotSpeed, and loads
    // its model (the bullet's default for an empty name). The bullet, or
    // null when it could not be made.
    Bullet* Shoot(const KrVector3& at, const char* bulletModel);
    static constexpr float ShotSpeed = -5.0f;
    // The look vector of a placement (its -z axis), as the engine converts
    // it to look-up form.
    static KrVector3 LookVector(const vx_transform& transform);

    // One frame of the animation, each animated node then carried by the
    // pose: its matrix post-multiplied by the rotation, the position added
    // to its translation.
    static void StepNodeAnimation(QV3DAnim& anim, const KrRotation& orientation, const KrVector3& at);

    // One pass of the wall timer: a wall contact of the collision body's
    // last resolution stamps the time and restarts the count at 0;
    // otherwise the count is the milliseconds since the last stamp.
    void StepWallTimer();
    static WallTime Now();
    // Milliseconds from then to now, held to the 32-bit range.
    static std::int32_t MillisecondsSince(const WallTime& then, const WallTime& now);
    // A contact normal more wall than floor: 2 (|nx| + |nz|) > |ny|.
    static bool IsWallNormal(const KrVector3& normal);

    // The set-up values of a BEAST record: a separate value other than 0
    // is the separation's neighbour distance, a collision value other than
    // 0 the collision height.
    void ApplySetupValues(float separate, float collision);
    // The home range: wander around the creature's current position
    // within radius.
    void SetWanderHome(float radius);

    // The steering step every kind's Think opens with, after the paused
    // and health tests: obstacle avoidance when avoidObstacles, else (or
    // when that gives nothing) separation on a random half of the passes;
    // a steering vector steers the motion model toward position + 2 x the
    // vector. True when it steered (the pass's AI ends there).
    bool SteerAroundOthers(bool avoidObstacles);
    // The path's point lookAhead beyond the one nearest the creature, as
    // the target of the motion model; nothing without a path.
    void FollowPath(float lookAhead);
    // The level's gravity on the vehicle.
    void ApplyGravity();
    // A bite at the player: the time of it, then rand() % 100 below
    // hitpercent hurts the player by damage. True when it hurt.
    bool Bite();

    bool IsPaused() const { return (flags & PausedFlag) != 0; }

    // The creature commands' reach (see QVCreature): the name; a
    // SETBEASTDATA value that flyers and walkers share (see the .cpp); the
    // paused flag; the path followed (null: none).
    const char* CommandName() const override { return name; }
    void SetCommandValue(const creaturekinds::KindRow& row, creaturekinds::parameters::Parameter parameter,
                         float value) override;
    void SetCommandPaused(bool paused) override;
    void SetCommandPath(KrPath* path) override;

    static constexpr std::uint32_t PausedFlag = 1;
    static constexpr int NameMax = 23;
    static constexpr float HomeRadius = 120.0f;

    vx_actor* modelActor = nullptr;  // own: its loader's, freed with it
    QV3DAnim* anim3D = nullptr;      // owned
    VtaSet* vtaSet = nullptr;        // owned
    Critter critter;
    CritterBehaviour seek;
    CritterBehaviour wander;
    Separation separation;
    PursueEvade pursueEvade;
    PathFollow pathFollow;
    QVMediaLoader* mediaLoader;  // owned
    WallTime lastWallHit;
    std::int32_t msSinceWallHit = 0;
    char name[NameMax + 1] = {};
    std::uint32_t flags = 0;
    // Seconds, as crt::time gives them.
    std::int64_t lastBiteTime = 0;
    std::int32_t damage = 1;
    std::int32_t hitpercent = 100;
    ObstacleAvoidance obstacleAvoidance;
    float homeRadius = 0.0f;

protected:
    struct ModelNames {
        const char* model;
        const char* animation;
    };
    // The kind's default model and animation for the set-up; a kind whose
    // model follows its mode takes the mode here. None in the base.
    virtual ModelNames ModelFor(const CreatureSetup& setup);
    // What is the kind's own of the set-up, once placed (a home range);
    // nothing in the base.
    virtual void SetUpOwn(const CreatureSetup& setup);

private:
    const bool flies;
};

// The maker of a steered kind (CreatureMakers.h): the kind with the whole
// set-up.
template <class Kind>
QVCreature* MakeSteered(const CreatureSetup& setup)
{
    auto* creature = new Kind;
    creature->Init(setup);
    return creature;
}

extern template class SteeredCreature<FlyingCritter>;
extern template class SteeredCreature<WheeledCritter>;
