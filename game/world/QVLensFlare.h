// The lens-flare manager.
//
// This is the stand-in that serves until the world is built: it keeps the
// actors under "/LensFlares" and counts its renders, drawing nothing of its
// own. The world's services installer (WorldServices.h) puts its render in
// the framework's world services (Kr3dWorldServices). Init and Destroy are
// written to the call journal (KrCallJournal.h).
#pragma once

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
