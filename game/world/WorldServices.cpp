#include "game/world/WorldServices.h"

#include "framework/forum3d/Kr3dWorldServices.h"
#include "game/world/QVLensFlare.h"
#include "game/world/QVPortalRenderer.h"
#include "game/world/effects/ColourTables.h"

namespace {

void RenderLensFlares() { QVLensFlare::Render(); }

void SetupMaterial(vx_material* material) { SetupMaterialFromName(material); }

}  // namespace

void InstallWorldServices()
{
    Kr3dWorldServices world{};
    world.getCurrentCell = &QVPortalRenderer::GetCurrentCell;
    world.renderPortal = &QVPortalRenderer::Render;
    world.renderLensFlares = &RenderLensFlares;
    world.setupMaterialFromName = &SetupMaterial;
    kr3dSetWorldServices(&world);
}

void WithdrawWorldServices() { kr3dSetWorldServices(nullptr); }
