// Projectiles: beings that move with their own vehicle and collision body.
// A Bullet is the kind the game fires: it shows a model, flies along the
// velocity its shooter gave it (two vehicle steps a pass: one in the
// projectile's flight task, one in the bullet's own), hurts the player
// when its line of flight passes the player and vanishes when it hits the
// player or touches anything.
//
// A bullet that neither hits nor touches anything flies on; every live
// projectile is listed, and the end of the level deletes those still
// flying (DestroyAll, GlobalProps::EndLevel), so none outlives its level.
//
// A shooter makes a bullet, sets its position, launch vector (and the
// vehicle's velocity to it), orientation and up vector, then loads its
// model, which starts it.
#pragma once

#include <cstdint>
#include <string>

#include "framework/math/KrRotation.h"
#include "framework/math/KrVector.h"
#include "game/creatures/CritterMotion.h"
#include "game/creatures/HobbVehicle.h"
#include "game/world/beings/HobbinsBeing.h"

class QV3DCollMover;
class QVMediaLoader;
struct vx_actor;

class QVProjectile : public HobbinsBeing {
public:
    // The vehicle over the projectile's pose, turned by the creatures'
    // steering mode (4); a collision body of the projectile. Listed as
    // live.
    explicit QVProjectile(GameObjID id);
    // Takes the projectile's tasks out of the scheduler, deletes the
    // collision body; no longer listed.
    ~QVProjectile() override;

    // Schedules the flight step; the start and the position are raised by
    // the height offset, which also becomes the body's radius.
    virtual void Start();
    // A plain projectile has no model: it only starts. The number is not
    // used.
    virtual void LoadModel(int, const char* name);

    // The flight step (data: the projectile): the direction and distance
    // to the player, the step count, one vehicle step.
    static void Tick(QVProjectile* projectile);

    // Deletes every live projectile.
    static void DestroyAll();
    static int LiveCount();

    static constexpr float HeightOffset = 0.05f;
    static constexpr std::int32_t MaxFlightSteps = 7;

    // The vehicle works on these three, so they come before it.
    KrVector3 position{0.0f, 0.0f, 0.0f};
    KrRotation orientation{0.0f, 0.0f, 0.0f, 1.0f};
    KrVector3 up{0.0f, 1.0f, 0.0f};
    HobbVehicle vehicle;
    QV3DCollMover* collisionBody = nullptr;  // owned; null once deleted
    // The velocity the shooter gave the projectile.
    KrVector3 launch{0.0f, 0.0f, 0.0f};
    float heightOffset = HeightOffset;
    std::int32_t flightSteps = 0;
    float scale = 1.0f;
    KrVector3 startPosition{0.0f, 0.0f, 0.0f};
    KrVector3 directionToPlayer{0.0f, 0.0f, 0.0f};  // unit length
    float distanceToPlayer = 0.0f;
};

class Bullet : public QVProjectile {
public:
    // Kind 40; the vehicle's top speed 5.5 and turn 0.05; the media loader.
    Bullet();
    // Deletes the body, the tasks and the media loader (and with it the
    // model's actor; the model's textures, materials and models go with
    // the last live bullet that shows them).
    ~Bullet() override;

    // The model "..\media\" + name (default objects\pellets) under
    // "/Globals/Creatures", placed at the position; starts the bullet and
    // schedules its step.
    void LoadModel(int, const char* name) override;

    // The bullet's step (data: the bullet): the model to the pose, a
    // second flight step, then a hit on the player or any contact
    // deletes the bullet.
    static void Tick(Bullet* bullet);
    // The player's vertical line and the bullet's line of flight (both
    // whole lines) pass within HitDistance of each other.
    bool HitsPlayer() const;

    static constexpr const char* DefaultModel = "objects\\pellets";
    static constexpr float HitDistance = 1.0f;
    // Half the length of the player's line's defining segment.
    static constexpr float PlayerLineHalf = 5.0f;

    vx_actor* modelActor = nullptr;  // own: its loader's, freed with it
    FlyingCritter critter;
    QVMediaLoader* mediaLoader;
    std::int32_t damage = 5;
    // The media base name of the model (empty until loaded).
    std::string mediaBase;
};
