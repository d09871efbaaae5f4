#include "game/world/effects/FireEffect.h"

#include <algorithm>

#include "engine/core/VxResource.h"
#include "engine/datafile/VxMaterialDatafile.h"
#include "engine/datafile/VxModelDatafile.h"
#include "engine/datafile/VxPixelmapDatafile.h"
#include "engine/math/VxMatrix.h"
#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxMaterial.h"
#include "engine/objdb/VxModel.h"
#include "engine/objdb/VxModelPrep.h"
#include "engine/objdb/VxObjRegistry.h"
#include "engine/pixelmap/VxPixelmap.h"
#include "framework/KrForum.h"
#include "framework/KrSched.h"
#include "framework/KrTitle.h"
#include "game/world/QVLightManager.h"
#include "platform/CRuntime.h"
#include "platform/Clock.h"

FireEffect Fire;
win32::DWORD FireEffect::lastStep = 0;

namespace {

constexpr vx_uint16 FlameModelFlags = 2;
constexpr vx_uint16 UpdateAll = 0x7FFF;

KrSched* Scheduler() { return theTitle != nullptr ? theTitle->scheduler : nullptr; }

double Draw() { return crt::rand() / static_cast<double>(crt::RandMax); }

}  // namespace

void FireEffect::Start(float x, float y, float z)
{
    Destroy();
    crt::srand(static_cast<unsigned int>(crt::time()));
    root = KrForum::currentForum();
    objects = root != nullptr ? VxActorSearch(root, "/Globals/Objects") : nullptr;
    baseX = x;
    baseY = y;
    baseZ = z;
    flames = new vx_actor*[FlameCount]();
    material = VxMaterialLoad(MaterialFile);
    if (material != nullptr) {
        texture = VxPixelmapLoad(TextureFile);
        if (texture != nullptr) {
            VxMapAdd(texture);
            material->colour_map = texture;
        }
        material->flags = FireMaterialFlags;
        material->blend_mode = FireBlendMode;
        VxMaterialAdd(material);
        VxMaterialUpdate(material, UpdateAll);
    }
    for (int i = 0; i < FlameCount; ++i)
        BuildFlame(i);
    if (KrSched* sched = Scheduler(); sched != nullptr && krTheActorPhase != nullptr)
        sched->insertFunc(krTheActorPhase, &FireEffect::Update, this, this, 1, 1, nullptr);
}

void FireEffect::BuildFlame(int i)
{
    vx_actor* actor = VxActorAllocate(VX_ACTOR_MODEL, nullptr);
    if (actor == nullptr) return;
    if (objects != nullptr && VxActorAdd(objects, actor) == nullptr) {
        VxActorFree(actor);
        return;
    }
    flames[i] = actor;
    vx_model* model = VxModelLoad(ModelFile);
    if (model == nullptr) return;
    vx_material* own = VxMaterialAllocate(FlameMaterialName);
    if (own != nullptr) {
        own->flags = FlameMaterialFlags;
        VxMaterialAdd(own);
    }
    actor->material = own;
    actor->model = model;
    if (model->identifier != nullptr) actor->identifier = VxResStrDup(actor, model->identifier);
    actor->t.type = VX_TRANSFORM_MATRIX34;
    model->flags = FlameModelFlags;
    VxModelAdd(model);
    if (own != nullptr) own->colour = FullRed;
    Place(actor);
    VxModelUpdate(model, UpdateAll);
}

// Within a unit of the base in x and z, at its height. The draws come in
// the order r1 (x's offset), r2 (z's), r3 (x's side), r4 (z's side).
void FireEffect::Place(vx_actor* flame) const
{
    const double r1 = Draw(), r2 = Draw(), r3 = Draw();
    const double x = r3 < 0.5 ? baseX + r1 : baseX - r1;
    const double r4 = Draw();
    const double z = r4 < 0.5 ? baseZ + r2 : baseZ - r2;
    vx_matrix34& m = flame->t.t.mat;
    VxMatrix34Identity(&m);
    m.m[3][0] = static_cast<vx_scalar>(x);
    m.m[3][1] = baseY;
    m.m[3][2] = static_cast<vx_scalar>(z);
    if (flame->model != nullptr) VxModelUpdate(flame->model, UpdateAll);
}

void FireEffect::Reborn(vx_actor* flame) const
{
    if (flame->material != nullptr) flame->material->colour = FullRed;
    Place(flame);
}

void FireEffect::Update(void* fire) { static_cast<FireEffect*>(fire)->Step(); }

void FireEffect::Step()
{
    const win32::DWORD now = win32::timeGetTime();
    if (now - lastStep < StepMs) return;
    for (int i = 0; i < FlameCount; ++i) {
        vx_actor* flame = flames[i];
        // A flame without its model or material has nothing to show.
        if (flame == nullptr || flame->model == nullptr || flame->material == nullptr) continue;
        vx_matrix34& m = flame->t.t.mat;
        vx_material* own = flame->material;
        const double height = m.m[3][1] - baseY;
        const std::uint32_t red = (own->colour >> 16) & 0xFF;
        if (red > FadedRed && 2.0 * Draw() + LowestReach >= height) {
            const int fade = crt::rand() % 16;
            const std::uint32_t faded = static_cast<std::uint32_t>(std::max(static_cast<int>(red) - fade, 0));
            own->colour = faded << 16;
            const vx_angle angle = static_cast<vx_angle>((crt::rand() % 15) * AngleUnitsPerDegree);
            QVLightManager::PreRotate(m, angle, 0);
            QVLightManager::PreRotate(m, angle, 2);
            const double dx = Draw() / 7.0;
            const double dy = Draw() / 5.0;
            const double dz = Draw() / 7.0;
            m.m[3][0] = static_cast<vx_scalar>(m.m[3][0] + dx);
            m.m[3][1] = static_cast<vx_scalar>(m.m[3][1] + dy);
            m.m[3][2] = static_cast<vx_scalar>(m.m[3][2] + dz);
            flame->render_style = faded != 0 ? VX_RSTYLE_FACES : VX_RSTYLE_NONE;
            VxMaterialUpdate(own, UpdateAll);
            VxModelUpdate(flame->model, UpdateAll);
        } else {
            Reborn(flame);
        }
    }
    if (crt::rand() % 10 == 0)
        for (int i = 0; i < crt::rand() % 100; ++i)
            if (flames[i] != nullptr && flames[i]->model != nullptr) Reborn(flames[i]);
    lastStep = now;
}

void FireEffect::Destroy()
{
    if (root == nullptr && flames == nullptr) return;
    if (KrSched* sched = Scheduler(); sched != nullptr) sched->remove(this);
    if (flames != nullptr) {
        for (int i = 0; i < FlameCount; ++i) {
            vx_actor* flame = flames[i];
            if (flame == nullptr) continue;
            vx_model* model = flame->model;
            vx_material* own = flame->material;
            VxActorFree(flame);
            if (model != nullptr) {
                VxModelRemove(model);
                VxModelFree(model);
            }
            if (own != nullptr) {
                VxMaterialRemove(own);
                VxMaterialFree(own);
            }
        }
        delete[] flames;
        flames = nullptr;
    }
    if (material != nullptr) {
        VxMaterialRemove(material);
        VxMaterialFree(material);
        material = nullptr;
    }
    if (texture != nullptr) {
        VxMapRemove(texture);
        VxPixelmapFree(texture);
        texture = nullptr;
    }
    root = objects = nullptr;
}
