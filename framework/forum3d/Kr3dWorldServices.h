// What the 3D forum and the scene-graph loaders use of the world: the
// cell-and-portal renderer's current cell and its render, the lens-flare
// manager's render, the fixed-element actor the game publishes, and the
// set-up of a newly loaded material from its name.
//
// The game installs the world's with kr3dSetWorldServices, whole, in one
// place (game/world/WorldServices.cpp). A null member means the plain default: no
// current cell (the forum renders its whole tree), no lens flares, no
// fixed-element actor, materials left as loaded.
#pragma once

struct vx_actor;
struct vx_material;
struct vx_pixelmap;

struct Kr3dWorldServices {
    vx_actor* (*getCurrentCell)();
    // Renders the current cell (and what the camera sees through its
    // portals) into the two buffers; 0 on success.
    int (*renderPortal)(vx_actor* cell, vx_pixelmap* colour, vx_pixelmap* depth, vx_actor* camera, vx_actor* world,
                        int flags);
    void (*renderLensFlares)();
    // The game's fixed-element actor, or null when none is published.
    vx_actor* (*fixedElementActor)();
    void (*setupMaterialFromName)(vx_material* material);
};

// Null puts the plain defaults back.
void kr3dSetWorldServices(const Kr3dWorldServices* services);
const Kr3dWorldServices& kr3dWorldServices();
