// A terrain: a subtree of the world's actors whose models the bodies
// collide with. Made by the portal renderer's level set-up, registered
// with the game's engine (processCollDispatch) and owned by it until its next
// Reset. Made while there is no engine, it stays with its maker.
//
// Making a terrain puts every plain and model actor of the subtree at the
// identity transform, so that the collision tests and the renderer both
// use the model vertices as world coordinates, and hangs collision face
// data on every model except portals (identifiers beginning "portal").
#pragma once

#include <cstdint>

#include "game/base/QVActorHold.h"
#include "game/world/collision/QV3DCollMaterial.h"

struct vx_actor;

class QV3DCollTerrain {
public:
    // Without a model: traces "Tried to create QV3DCollTerrain without a
    // model"; the terrain is disabled and not registered.
    QV3DCollTerrain();
    // A null node fails the assertion "this->node != NULL" and, when the
    // stop hook lets the program go on, leaves the terrain disabled and
    // not registered (its maker deletes it).
    explicit QV3DCollTerrain(vx_actor* node);
    QV3DCollTerrain(const QV3DCollTerrain&) = delete;
    QV3DCollTerrain& operator=(const QV3DCollTerrain&) = delete;

    // The subtree's top, held: null once it went.
    QVActorHold node;
    // The material of the latest ground contact made on it.
    enMATERIAL_ID material = enMATERIAL_UNKNOWN;
    std::uint8_t flag = 0;
    // Passed to the face sweep: 0 makes the terrain transparent.
    std::int32_t enabled = 0;
};
