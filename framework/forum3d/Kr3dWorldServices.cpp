#include "framework/forum3d/Kr3dWorldServices.h"

namespace {

// Every member null: no current cell (the forum renders the whole tree),
// no lens flares, no fixed-element actor, materials as loaded.
Kr3dWorldServices g_services{};

}  // namespace

void kr3dSetWorldServices(const Kr3dWorldServices* services)
{
    g_services = services ? *services : Kr3dWorldServices{};
}

const Kr3dWorldServices& kr3dWorldServices() { return g_services; }
