#include "game/world/effects/QVSky.h"

#include "engine/objdb/VxMaterial.h"
#include "framework/KrSched.h"
#include "framework/KrTitle.h"
#include "game/media/QVDirectInput.h"
#include "game/ui/QVImageGeometryPixelMap.h"
#include "game/ui/QVImageManager.h"
#include "game/world/effects/AnimatedTextureSet.h"

namespace {

// The one sky of the game. Lifetime: the level (a level's effect, from its Init to its
// Destroy).
QVSky levelSky;

KrSched* Scheduler() { return theTitle != nullptr ? theTitle->scheduler : nullptr; }

}  // namespace

QVSky& QVSky::Level() { return levelSky; }

QVSky::~QVSky() = default;

void QVSky::Init()
{
    Stop();
    material = nullptr;
    ticket = processImageManager.CreateGeometryPixelMap(QVPixelMap::ImageFileSpec(PictureType, Picture), 0, 0, Width,
                                                        Height);
    if (auto* quad = dynamic_cast<QVImageGeometryPixelMap*>(processImageManager.GetImage(ticket))) {
        quad->SetBackdropMaterial();
        material = quad->GetMaterial();
    }
    if (material == nullptr) return;
    AnimatedTextureSet::ScaleTexture(material, MapScale, MapScale);
    material->flags |= SkyMaterialFlag;
    VxMaterialUpdate(material, VX_MATERIAL_UPDATE_PRIMITIVE);
    if (KrSched* sched = Scheduler(); sched != nullptr && krTheActorPhase != nullptr)
        sched->insertFunc(krTheActorPhase, &QVSky::Update, this, this, 1, 1, nullptr);
}

void QVSky::Stop()
{
    if (KrSched* sched = Scheduler(); sched != nullptr) sched->remove(this);
}

void QVSky::Update(void* sky) { static_cast<QVSky*>(sky)->Scroll(); }

// A translation not above 0 starts again from 1 before the movement is
// added, so the texture never scrolls to a negative offset.
void QVSky::Scroll()
{
    if (material == nullptr) return;
    // The pass's mouse movement as the view takes it, as the player does.
    const std::int32_t dx = QVDirectInput::ViewX(processDirectInput.motionX);
    const std::int32_t dy = QVDirectInput::ViewY(processDirectInput.motionY);
    vx_scalar& u = material->map_transform.m[2][0];
    vx_scalar& v = material->map_transform.m[2][1];
    u = (u > 0.0f ? u : 1.0f) + static_cast<float>(dx) / ScrollPerTexture;
    v = (v > 0.0f ? v : 1.0f) - static_cast<float>(dy) / ScrollPerTexture;
    VxMaterialUpdate(material, VX_MATERIAL_UPDATE_MAP_TRANSFORM);
}
