/*
 * Fills the framework's 3D world-service table with the world's functions and hands it to
 * kr3dSetWorldServices. Small wrappers adapt signatures: RenderPortal drops the forum's extra
 * flags argument, and FixedElementActor asks the current WorldLevel on every call, so it answers
 * null between levels.
 */
#include "game/world/WorldServices.h"

#include "framework/forum3d/Kr3dWorldServices.h"
#include "game/world/WorldLevel.h"
#include "game/world/effects/ColourTables.h"
#include "game/world/render/QVLensFlare.h"
#include "game/world/render/QVPortalRenderer.h"

namespace {

// The forum's render slot carries a flags word the portal render does not
// use.
int RenderPortal(vx_actor* cell, vx_pixelmap* colour, vx_pixelmap* depth, vx_actor* camera, vx_actor* world, int)
{
    return QVPortalRenderer::Render(cell, colour, depth, camera, world);
}

void RenderLensFlares() { QVLensFlare::Render(); }

// The current level's, none between levels.
vx_actor* FixedElementActor()
{
    const WorldLevel* level = WorldLevel::Current();
    return level != nullptr ? level->FixedElementActor() : nullptr;
}

void SetupMaterial(vx_material* material) { SetupMaterialFromName(material); }

}  // namespace

void InstallWorldServices()
{
    // Value-initialised, so any slot not set below stays null.
    Kr3dWorldServices world{};
    world.getCurrentCell = &QVPortalRenderer::GetCurrentCell;
    world.renderPortal = &RenderPortal;
    world.renderLensFlares = &RenderLensFlares;
    world.fixedElementActor = &FixedElementActor;
    world.setupMaterialFromName = &SetupMaterial;
    kr3dSetWorldServices(&world);
}

void WithdrawWorldServices() { kr3dSetWorldServices(nullptr); }
