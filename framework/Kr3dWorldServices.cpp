#include "framework/Kr3dWorldServices.h"

#include <vector>

#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxSceneRender.h"
#include "framework/KrCallJournal.h"
#include "framework/KrDisplayHost.h"

namespace {

// Set only by SetCurrentCell; null until a name is found.
vx_actor* g_cell = nullptr;
vx_actor* g_camera = nullptr;
std::vector<vx_actor*> g_flares;
int g_flareRenders = 0;

vx_actor* noFixedElement() { return nullptr; }
// Adapts QVLensFlare::Render to the no-argument renderLensFlares signature; it only raises the
// render count.
void renderFlares() { QVLensFlare::Render(nullptr); }
void keepMaterial(vx_material*) {}

const Kr3dWorldServices kStandIns = {
    &QVPortalRenderer::GetCurrentCell, &QVPortalRenderer::Render, &renderFlares, &noFixedElement, &keepMaterial,
};

Kr3dWorldServices g_services = kStandIns;

}  // namespace

// The table is copied, so the caller's struct need not outlive the call.
void kr3dSetWorldServices(const Kr3dWorldServices* services) { g_services = services ? *services : kStandIns; }

const Kr3dWorldServices& kr3dWorldServices() { return g_services; }

vx_actor* QVPortalRenderer::GetCurrentCell() { return g_cell; }

int QVPortalRenderer::Render(vx_actor* /*cell*/, vx_pixelmap* colour, vx_pixelmap* depth, vx_actor* camera,
                             vx_actor* world, int /*flags*/)
{
    g_camera = camera;
    // The cell and flags arguments are ignored; the result is whatever VxZbSceneRender returns.
    return VxZbSceneRender(world, camera, colour, depth);
}

const char* QVPortalRenderer::GetCurrentCellName() { return g_cell ? g_cell->identifier : nullptr; }

void QVPortalRenderer::SetCurrentCell(const char* name)
{
    krJournalCall("QVPortalRenderer::SetCurrentCell %s", name ? name : "(null)");
    // Cleared first, so an empty name, a missing host root or a failed search all leave no cell
    // current.
    g_cell = nullptr;
    vx_actor* root = krHostRoot();
    if (name && *name && root) g_cell = VxActorSearch(root, name);
}

vx_actor* QVPortalRenderer::GetCamera() { return g_camera; }

int QVLensFlare::Init()
{
    krJournalCall("QVLensFlare::Init");
    // A second Init replaces the collected list rather than adding to it.
    g_flares.clear();
    vx_actor* root = krHostRoot();
    vx_actor* group = root ? VxActorSearch(root, "/LensFlares") : nullptr;
    if (group)
        VxActorEnum(
            group,
            [](vx_actor* actor, void* list) -> vx_uint32 {
                // The user data handed to the enumeration is &g_flares, so each enumerated actor
                // lands in that list.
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
    // Destroy also resets the render count, which Init leaves alone.
    g_flareRenders = 0;
}

void QVLensFlare::Render(void* /*manager*/) { ++g_flareRenders; }

int QVLensFlare::FlareCount() { return static_cast<int>(g_flares.size()); }

int QVLensFlare::RenderCount() { return g_flareRenders; }
