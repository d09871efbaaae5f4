// The cell-and-portal renderer: which cell the camera stands in, and the
// render of the world as seen from it.
//
// This is the stand-in that serves until the world is built: its current
// cell is an actor found by name under the display host's root, and its
// render draws the whole world from the camera through the engine's
// z-buffer render. The world's services installer (WorldServices.h) puts
// it in the framework's world services (Kr3dWorldServices), through which
// the 3D forum reaches it. Setting the cell is written to the call journal
// (KrCallJournal.h).
#pragma once

struct vx_actor;
struct vx_pixelmap;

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
