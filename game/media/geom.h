// geom: an actor that shows the scene graph of its media id at a stored
// place, turn and scale. Its init loads the scene graph under its node
// and applies the transform; its destruction frees the scene graph. It is
// also the base of the world's teleport destination.
#pragma once

#include <cstdint>

#include "framework/KrActor.h"
#include "framework/forum3d/Kr3dSceneGraphProperty.h"
#include "framework/math/KrRotation.h"
#include "framework/math/KrVector.h"

class geom : public KrActor {
public:
    geom() = default;
    // The scene graph goes with the property's destructor.
    ~geom() override = default;

    // Loads the scene graph of the media id under the actor's node, sets
    // the render style and applies translation, rotation and scale (the
    // transform step is skipped when the node's transform cannot be read).
    void init() override;

    std::int32_t renderStyle = 1;
    KrVector3 translation{0.0f, 0.0f, 0.0f};
    KrRotation rotation{0.0f, 0.0f, 0.0f, 1.0f};
    KrVector3 scale{1.0f, 1.0f, 1.0f};
    Kr3dSceneGraphProperty sceneGraph;
};
