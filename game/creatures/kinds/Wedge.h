// A test piece for trying the framework's vehicle out in a level: an
// engine actor under "/Globals/Creatures" moved by a vehicle of its own
// (which updates itself once a pass) and kept out of the level's geometry
// by a collision body. Driven, its owner calls Tick once a pass, which
// pushes the vehicle by one of fifteen local forces drawn at random, most
// of them forward. No record, command or creator makes one.
#pragma once

#include <cstdint>

#include "framework/math/KrRotation.h"
#include "framework/math/KrVector.h"
#include "framework/steer/KrGVehicle.h"
#include "game/media/QVMediaHolds.h"

class QV3DCollMover;
struct vx_actor;
struct vx_model;

class Wedge {
public:
    // A still, bare wedge: an actor named "NULL" without model or material
    // at the origin, turned by the identity.
    Wedge();
    // bare 0: the model "wedge.dat" (from the engine's model path; none
    // when it cannot be read), the actor named "Wedge", driven, with its
    // speed and force limits, at its spot and turn, with a collision body.
    // Otherwise as Wedge().
    explicit Wedge(int bare);
    // Takes the vehicle's task out, deletes the collision body and takes
    // the actor and the model out of the engine.
    ~Wedge();
    Wedge(const Wedge&) = delete;
    Wedge& operator=(const Wedge&) = delete;

    // One pass: a driven wedge draws rand() % 15 and pushes the vehicle by
    // that force (see the .cpp); then the actor takes the pose.
    void Tick();
    // The position and the orientation into the actor's placement, in
    // quaternion form.
    void SyncActor();
    // The placement of the actor read back.
    void ReadActor(KrVector3& outPosition, KrRotation& outOrientation) const;

    static constexpr std::int32_t Driven = 1;
    static constexpr const char* ModelFile = "wedge.dat";
    static constexpr float MaxSpeed = 0.1f;
    static constexpr float MaxForce = 5.0f;
    static constexpr float ActorScale = 2.0f;
    static constexpr float BodySize = 3.0f;
    static constexpr int ForceCount = 15;

    KrVector3 position{0.0f, 0.0f, 0.0f};
    KrRotation orientation{0.0f, 0.0f, 0.0f, 1.0f};
    GVehicle vehicle;
    vx_actor* actor = nullptr;               // own: freed at the gate
    QV3DCollMover* collisionBody = nullptr;  // owned
    std::int32_t mode = 0;                   // Driven, or anything else: still
    float scale = 1.0f;
    vx_model* model = nullptr;  // held in holds
    QVMediaHolds holds;
};
