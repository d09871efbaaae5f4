/*
 * Keeps a file-level list of the actors that VxActorEnum yields for the "/LensFlares" actor of the
 * host root, together with a count of Render calls. Nothing is drawn. Init rebuilds the list, and
 * Destroy empties it and zeroes the count.
 */
#include "game/world/QVLensFlare.h"

#include <vector>

#include "engine/objdb/VxActor.h"
#include "framework/display/KrDisplayHost.h"
#include "game/base/KrCallJournal.h"

namespace {

std::vector<vx_actor*> g_flares;
// This counts the Render calls since the last Destroy; Init leaves it as it is.
int g_flareRenders = 0;

}  // namespace

int QVLensFlare::Init()
{
    krJournalCall("QVLensFlare::Init");
    // Emptied first, so a repeated Init without a root or a group returns 0 instead of the earlier
    // actors.
    g_flares.clear();
    vx_actor* root = krHostRoot();
    vx_actor* group = root ? VxActorSearch(root, "/LensFlares") : nullptr;
    if (group)
        VxActorEnum(
            group,
            [](vx_actor* actor, void* list) -> vx_uint32 {
                static_cast<std::vector<vx_actor*>*>(list)->push_back(actor);
                return 0;
            },
            &g_flares);
    return static_cast<int>(g_flares.size());
}

void QVLensFlare::Destroy()
{
    krJournalCall("QVLensFlare::Destroy");
    g_flares.clear();
    g_flareRenders = 0;
}

// The manager is ignored; each call only adds one to the render count.
void QVLensFlare::Render(void* /*manager*/) { ++g_flareRenders; }

int QVLensFlare::FlareCount() { return static_cast<int>(g_flares.size()); }

int QVLensFlare::RenderCount() { return g_flareRenders; }
