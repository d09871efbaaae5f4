// An invisible sphere that creatures steer round. A level places one with
// a BEAST record whose kind name begins "obstacle"; the creature manager
// keeps it with the level's creatures and deletes it with them. It has no
// model, no AI and no per-pass work: it only sits in the framework's
// obstacle registry, which every creature's obstacle avoidance searches.
//
// The registry holds pointers to the obstacle's own position and radius,
// so a later change of either is seen by the next search at once.
#pragma once

#include "framework/KrActor.h"
#include "framework/math/KrVector.h"
#include "framework/steer/KrObstacle.h"

class QVObstacle : public KrActor {
public:
    // Enters the registry, then takes the position and the radius.
    QVObstacle(const KrVector3& where, const float& size);
    // Enters the registry at the origin with radius 0: the owner sets the
    // position and the radius.
    QVObstacle();
    // Leaves the registry.
    ~QVObstacle() override = default;

    // The default creator; no class table registers it.
    static KrActor* Create();

    // The radius a BEAST record's collision value gives: the value itself
    // when it is above 0, else DefaultRadius (so a record without one, or
    // with 0, a negative value or not a number, makes a sphere of 3).
    static float RadiusFor(float collisionValue);
    static constexpr float DefaultRadius = 3.0f;

    // The registry entry comes first so that it is made before, and
    // unregistered after, nothing else: it only keeps the two addresses.
    Obstacle entry;
    KrVector3 position{0.0f, 0.0f, 0.0f};
    float radius = 0.0f;
};
