#include "game/world/WorldServices.h"

#include "framework/forum3d/Kr3dWorldServices.h"
#include "framework/math/KrVector.h"
#include "game/gem/Gem.h"
#include "game/world/Fixelem.h"
#include "game/world/QVFlowField.h"
#include "game/world/QVGameObjs.h"
#include "game/world/QVLensFlare.h"
#include "game/world/QVPortalRenderer.h"
#include "game/world/effects/ColourTables.h"

namespace {

// The forum's render slot carries a flags word the portal render does not
// use.
int RenderPortal(vx_actor* cell, vx_pixelmap* colour, vx_pixelmap* depth, vx_actor* camera, vx_actor* world, int)
{
    return QVPortalRenderer::Render(cell, colour, depth, camera, world);
}

void RenderLensFlares() { QVLensFlare::Render(); }

vx_actor* FixedElementActor() { return theFixelemActor; }

void SetupMaterial(vx_material* material) { SetupMaterialFromName(material); }

bool CoordinatePosition(const char* name, KrVector3* position)
{
    const QVGameObject* coordinate = GameObjs.FindGameObject(name, enOBJ_COORD);
    if (coordinate == nullptr) return false;
    position->setValue(coordinate->X, coordinate->Y, coordinate->Z);
    return true;
}

void AddFlowSource(const char* name, const KrVector3& position, const KrVector3& direction, float strength, float size,
                   float length)
{
    QVFlowField::AddSource(name, position.x, position.y, position.z, direction.x, direction.y, direction.z, strength,
                           size, length);
}

void ChangeFlowSource(const char* name, int which, float value)
{
    QVFlowField::ChangeSource(QVFlowField::FindSource(name), which, value);
}

void RemoveFlowSource(const char* name) { QVFlowField::RemoveSource(name); }

}  // namespace

void InstallWorldServices()
{
    Kr3dWorldServices world{};
    world.getCurrentCell = &QVPortalRenderer::GetCurrentCell;
    world.renderPortal = &RenderPortal;
    world.renderLensFlares = &RenderLensFlares;
    world.fixedElementActor = &FixedElementActor;
    world.setupMaterialFromName = &SetupMaterial;
    kr3dSetWorldServices(&world);
}

void WithdrawWorldServices() { kr3dSetWorldServices(nullptr); }

void OfferWorldScriptServices(GEM::GameServices& script)
{
    script.coordinatePosition = &CoordinatePosition;
    script.addFlowSource = &AddFlowSource;
    script.changeFlowSource = &ChangeFlowSource;
    script.removeFlowSource = &RemoveFlowSource;
}

void WithdrawWorldScriptServices(GEM::GameServices& script)
{
    if (script.addFlowSource != &AddFlowSource) return;
    script.coordinatePosition = nullptr;
    script.addFlowSource = nullptr;
    script.changeFlowSource = nullptr;
    script.removeFlowSource = nullptr;
}
