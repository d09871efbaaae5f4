// What the 3D forum and the scene-graph loaders use of the world: the
// cell-and-portal renderer's current cell and its render, the lens-flare
// manager's render, the fixed-element actor the game publishes, and the
// set-up of a newly loaded material from its name.
//
// The world installs its own services with kr3dSetWorldServices. Until it
// does, the stand-ins below serve: a portal renderer whose current cell is
// an actor found by name under the host's root and whose render draws the
// whole world from the camera through the engine's z-buffer render; a
// lens-flare manager that keeps the actors under "/LensFlares" and draws
// nothing of its own; no fixed-element actor; and a material set-up that
// leaves the material as loaded. The stand-ins' set-up and teardown calls
// are written to the call journal (KrCallJournal.h).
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

// Null puts the stand-ins back.
void kr3dSetWorldServices(const Kr3dWorldServices* services);
const Kr3dWorldServices& kr3dWorldServices();

// The stand-in portal renderer.
class QVPortalRenderer {
public:
    // The current cell, or null.
    static vx_actor* GetCurrentCell();
    // Renders the world from the camera and remembers the camera.
    static int Render(vx_actor* cell, vx_pixelmap* colour, vx_pixelmap* depth, vx_actor* camera, vx_actor* world,
                      int flags);
    // The current cell's name, or null.
    static const char* GetCurrentCellName();
    // Makes the actor of that name under the host's root current; a name
    // that finds nothing (or null) leaves no cell current.
    static void SetCurrentCell(const char* name);
    static vx_actor* GetCamera();
};

// The stand-in lens-flare manager.
class QVLensFlare {
public:
    // Collects the actors under "/LensFlares"; their number.
    static int Init();
    static void Destroy();
    // Counts the calls; draws nothing.
    static void Render(void* manager);
    static int FlareCount();
    static int RenderCount();
};
