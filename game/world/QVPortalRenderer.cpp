/*
 * Keeps the current cell and the camera of the latest render in file-level pointers.
 * SetCurrentCell finds the cell by name from the host root with VxActorSearch. Render ignores the
 * cell and the flags and draws the whole world through VxZbSceneRender.
 */
#include "game/world/QVPortalRenderer.h"

#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxSceneRender.h"
#include "framework/display/KrDisplayHost.h"
#include "game/base/KrCallJournal.h"

namespace {

vx_actor* g_cell = nullptr;
vx_actor* g_camera = nullptr;

}  // namespace

vx_actor* QVPortalRenderer::GetCurrentCell() { return g_cell; }

int QVPortalRenderer::Render(vx_actor* /*cell*/, vx_pixelmap* colour, vx_pixelmap* depth, vx_actor* camera,
                             vx_actor* world, int /*flags*/)
{
    // Kept for GetCamera, which is null until the first Render and afterwards returns the camera
    // of the latest call.
    g_camera = camera;
    return VxZbSceneRender(world, camera, colour, depth);
}

// The returned text belongs to the actor and lives only as long as that actor.
const char* QVPortalRenderer::GetCurrentCellName() { return g_cell ? g_cell->identifier : nullptr; }

void QVPortalRenderer::SetCurrentCell(const char* name)
{
    krJournalCall("QVPortalRenderer::SetCurrentCell %s", name ? name : "(null)");
    // Cleared before the lookup, so a null or empty name, a missing root or a failed search leaves
    // no cell current.
    g_cell = nullptr;
    vx_actor* root = krHostRoot();
    if (name && *name && root) g_cell = VxActorSearch(root, name);
}

vx_actor* QVPortalRenderer::GetCamera() { return g_camera; }
