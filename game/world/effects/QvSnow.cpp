#include "game/world/effects/QvSnow.h"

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
#include "framework/math/KrVector.h"
#include "game/world/QVLightManager.h"
#include "platform/CRuntime.h"
#include "platform/Clock.h"

QvSnow Snow;
win32::DWORD QvSnow::lastStep = 0;

namespace {

QvSnowServices g_services;

constexpr vx_uint32 FlakeMaterialFlags = 0x1000;
constexpr vx_uint16 FlakeModelFlags = 2;
constexpr vx_uint16 UpdateAll = 0x7FFF;

KrSched* Scheduler() { return theTitle != nullptr ? theTitle->scheduler : nullptr; }

double Draw() { return crt::rand() / static_cast<double>(crt::RandMax); }

KrVector3 HeroPosition()
{
    KrVector3 position(0.0f, 0.0f, 0.0f);
    if (g_services.playerPosition != nullptr && !g_services.playerPosition(position))
        position = KrVector3(0.0f, 0.0f, 0.0f);
    return position;
}

void FreeModelAndActor(vx_actor* actor)
{
    vx_model* model = actor->model;
    VxActorFree(actor);
    if (model != nullptr) {
        VxModelRemove(model);
        VxModelFree(model);
    }
}

}  // namespace

void QvSnow::SetServices(const QvSnowServices* services)
{
    g_services = services != nullptr ? *services : QvSnowServices{};
}

const QvSnowServices& QvSnow::Services() { return g_services; }

QvSnow::~QvSnow() = default;

void QvSnow::Init()
{
    Destroy();
    root = KrForum::currentForum();
    objects = root != nullptr ? VxActorSearch(root, "/Globals/Objects") : nullptr;
    material = VxMaterialLoad(MaterialFile);
    if (material == nullptr) return;
    texture = VxPixelmapLoad(TextureFile);
    if (texture == nullptr) {
        // No snow: the material goes again, so that nothing is left held.
        VxMaterialFree(material);
        material = nullptr;
        return;
    }
    VxMapAdd(texture);
    material->colour_map = texture;
    material->flags = FlakeMaterialFlags;
    VxMaterialAdd(material);
    VxMaterialUpdate(material, UpdateAll);
    flakes = new vx_actor*[FlakeCount]();
    for (int i = 0; i < FlakeCount; ++i)
        BuildFlake(i);
    if (KrSched* sched = Scheduler(); sched != nullptr && krTheActorPhase != nullptr)
        sched->insertFunc(krTheActorPhase, &QvSnow::Update, this, this, 1, 1, nullptr);
}

void QvSnow::BuildFlake(int i)
{
    vx_actor* actor = VxActorAllocate(VX_ACTOR_MODEL, nullptr);
    if (actor == nullptr) return;
    if (objects != nullptr && VxActorAdd(objects, actor) == nullptr) {
        VxActorFree(actor);
        return;
    }
    flakes[i] = actor;
    vx_model* model = VxModelLoad(ModelFile);
    if (model == nullptr) return;
    actor->model = model;
    if (model->identifier != nullptr) actor->identifier = VxResStrDup(actor, model->identifier);
    actor->t.type = VX_TRANSFORM_MATRIX34;
    model->flags = FlakeModelFlags;
    Place(actor);
    VxModelAdd(model);
    VxModelUpdate(model, UpdateAll);
}

// Round the player: x and z within the reach on either side, y up to the
// reach above. The draws come in the order r1, r2, r3, r4 (x's side),
// r5 (z's side).
void QvSnow::Place(vx_actor* flake) const
{
    const KrVector3 hero = HeroPosition();
    const double r1 = Draw(), r2 = Draw(), r3 = Draw(), r4 = Draw();
    const double x = r4 >= 0.5 ? hero.x - Reach * r1 : hero.x + Reach * r1;
    const double y = hero.y + Reach * r2;
    const double r5 = Draw();
    const double z = r5 >= 0.5 ? hero.z - Reach * r3 : hero.z + Reach * r3;
    vx_matrix34& m = flake->t.t.mat;
    VxMatrix34Identity(&m);
    m.m[3][0] = static_cast<vx_scalar>(x);
    m.m[3][1] = static_cast<vx_scalar>(y);
    m.m[3][2] = static_cast<vx_scalar>(z);
    if (flake->model != nullptr) VxModelUpdate(flake->model, UpdateAll);
}

void QvSnow::Update(void* snow) { static_cast<QvSnow*>(snow)->Step(); }

void QvSnow::Step()
{
    const win32::DWORD now = win32::timeGetTime();
    if (now - lastStep < StepMs) return;
    const KrVector3 hero = HeroPosition();
    for (int i = 0; i < FlakeCount; ++i) {
        vx_actor* flake = flakes[i];
        if (flake == nullptr) continue;
        vx_matrix34& m = flake->t.t.mat;
        const KrVector3 away(m.m[3][0] - hero.x, m.m[3][1] - hero.y, m.m[3][2] - hero.z);
        if (away.approxLength() > Reach) Place(flake);
        QVLightManager::PreRotate(m, TurnPerStep, 0);
        QVLightManager::PreRotate(m, TurnPerStep, 2);
        m.m[3][1] -= FallPerStep;
    }
    lastStep = now;
}

void QvSnow::Destroy()
{
    if (material == nullptr) return;
    if (KrSched* sched = Scheduler(); sched != nullptr) sched->remove(this);
    if (flakes != nullptr) {
        for (int i = 0; i < FlakeCount; ++i)
            if (flakes[i] != nullptr) FreeModelAndActor(flakes[i]);
        delete[] flakes;
        flakes = nullptr;
    }
    VxMaterialRemove(material);
    VxMaterialFree(material);
    material = nullptr;
    if (texture != nullptr) {
        VxMapRemove(texture);
        VxPixelmapFree(texture);
        texture = nullptr;
    }
    root = objects = nullptr;
}
