// A dog-like pursuer whose look comes from a scene-media list (the actor,
// geometry, materials and textures files of one name in the media folder)
// and which keeps apart from the other vehicles by the framework's
// separation. Nothing in the game makes one: whoever wants dogs of this
// kind makes them, calls Init and deletes them.
//
// Each pass it thinks (separation on a random half of the passes, else it
// wanders round its home while it hardly notices the player and chases
// him beyond that); its model task lifts it over what it runs into: a
// contact more wall than floor raises it by WallClimb.
#pragma once

#include <string>

#include "framework/steer/KrObstacleAvoidance.h"
#include "framework/steer/KrPursueEvade.h"
#include "framework/steer/KrSeparation.h"
#include "game/creatures/CritterBehaviour.h"
#include "game/creatures/CritterMotion.h"
#include "game/creatures/QVCreature.h"

class QVMediaLoader;
class SimpleMass;
struct vx_actor;

class Dog01 : public QVCreature {
public:
    Dog01();
    // Takes the creature's tasks out and deletes the media loader (and the
    // look with it).
    ~Dog01() override;
    Dog01(const Dog01&) = delete;
    Dog01& operator=(const Dog01&) = delete;

    // Loads the look of name (DefaultName when empty) under the creatures
    // group, places the dog at (x, y, z) (the actor there), takes a
    // separation distance and a collision height other than 0, starts it
    // with its home there and schedules the model task. The fourth
    // argument is not read.
    void Init(float x, float y, float z, float unused, const char* name, float separationDistance,
              float collisionHeight);
    void Think() override;
    void OnDeactivate() override {}
    void OnActivate() override {}
    // The pursuit of the player's position in the dog's own frame; out is
    // left alone while there is no player.
    virtual void PursueHero(KrVector3& out);

    // The per-pass model task (data: the dog).
    static void MoveModel(void* dog);

    // The look's list for the name in the media folder (DefaultName for an
    // empty one).
    static std::string LookList(const char* name);
    // The pursuit of the player for a vehicle, turned into its frame.
    static void PursuePlayer(PursueEvade& pursuit, const SimpleMass& mass, KrVector3& out);
    // A contact normal that lifts a dog: 4 (|nx| + |nz|) > |ny|.
    static bool IsClimbNormal(const KrVector3& normal);

    static constexpr const char* DefaultName = "creatures\\dog";
    static constexpr float SeparationDistance = 4.0f;
    static constexpr float WallClimb = 0.9f;
    static constexpr float WanderScale = 120.0f;

    WheeledCritter motion;
    CritterBehaviour seek;
    CritterBehaviour roaming;
    Separation separation;
    PursueEvade pursuit;
    QVMediaLoader* mediaLoader;  // owned
    vx_actor* actor = nullptr;   // own: its loader's, freed with it
    ObstacleAvoidance obstacleAvoidance;
    float wanderScale = WanderScale;
};
