#include "game/world/logic/QVCamProbe.h"

#include <string>

#include "engine/core/VxResource.h"
#include "engine/math/VxMatrix.h"
#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxMaterial.h"
#include "engine/objdb/VxObjRegistry.h"
#include "engine/objdb/VxSceneRender.h"
#include "engine/pixelmap/VxPixelmap.h"
#include "framework/KrForum.h"
#include "framework/KrSched.h"
#include "framework/KrTitle.h"
#include "framework/forum3d/Kr3dForum.h"
#include "game/base/QVActorHold.h"
#include "game/media/QVMediaHolds.h"
#include "game/world/scene/QVLightManager.h"

namespace {

// The one probe of the game. Lifetime: the level (from its Init to its Destroy).
QVCamProbe levelCamProbe;

constexpr vx_uint16 UpdateAll = 32767;

// The probe's view. Lifetime: the level (from the probe's Init to its
// Destroy). The camera is not kept: its box is a part of the level that
// may go before the probe does, taking the camera along, so it is looked
// up below the 3D forum's root each time it is used.
bool running = false;
vx_material* monitor = nullptr;
vx_pixelmap* target = nullptr;
vx_pixelmap* depth = nullptr;
// The target, registered by name while the probe runs.
QVMediaHolds holds;

KrSched* Scheduler() { return theTitle != nullptr ? theTitle->scheduler : nullptr; }

// The 3D forum's root, or null without one.
vx_actor* SceneRoot()
{
    Kr3dForum* forum = kr3dExistingForum();
    return forum != nullptr ? forum->root : nullptr;
}

// The probe's camera below its box, where Init hung it; null once either
// is gone.
vx_actor* FindCamera()
{
    if (!running) return nullptr;
    const std::string path = std::string(QVCamProbe::BoxName) + "/" + QVCamProbe::CameraName;
    return VxActorSearch(SceneRoot(), path.c_str());
}

vx_actor* BuildCamera(vx_actor* box)
{
    vx_actor* camera = VxActorAllocate(VX_ACTOR_CAMERA, nullptr);
    if (camera == nullptr) return nullptr;
    camera->identifier = VxResStrDup(camera, QVCamProbe::CameraName);
    if (VxActorAdd(box, camera) == nullptr) {
        QVActorHold::Free(camera);
        return nullptr;
    }
    auto* lens = static_cast<vx_camera*>(camera->type_data);
    lens->type = QVCamProbe::CameraType;
    lens->field_of_view = QVCamProbe::FieldOfView;
    lens->hither_z = QVCamProbe::Hither;
    lens->yon_z = QVCamProbe::Yon;
    lens->aspect = QVCamProbe::Aspect;
    camera->t.type = VX_TRANSFORM_MATRIX34;
    camera->t.t.mat.m[3][2] += QVCamProbe::BackOffset;
    QVLightManager::PreRotate(camera->t.t.mat, QVCamProbe::Roll, 2);
    return camera;
}

}  // namespace

QVCamProbe& QVCamProbe::Level() { return levelCamProbe; }

QVCamProbe::~QVCamProbe() = default;

vx_actor* QVCamProbe::Camera() const { return FindCamera(); }
vx_material* QVCamProbe::Monitor() const { return monitor; }
vx_pixelmap* QVCamProbe::Target() const { return target; }
vx_pixelmap* QVCamProbe::Depth() const { return depth; }

void QVCamProbe::Init()
{
    Destroy();
    vx_actor* sceneRoot = KrForum::currentForum();
    if (sceneRoot == nullptr) return;
    // No task without a camera: without the box nothing is made at all.
    vx_actor* box = VxActorSearch(sceneRoot, BoxName);
    if (box == nullptr) return;
    vx_material* found = VxMaterialFind(MonitorPattern);
    if (found == nullptr) return;
    if (BuildCamera(box) == nullptr) return;
    running = true;
    target = VxPixelmapAllocate(VX_PMT_INDEX_8, TargetSize, TargetSize, nullptr, 0);
    if (target == nullptr) return;
    monitor = found;
    originalMap = monitor->colour_map;
    holds.Hold(originalMap);
    holds.Register(target);
    depth = VxPixelmapMatch(target, VX_PMMATCH_DEPTH_16);
    if (KrSched* sched = Scheduler(); sched != nullptr && krTheActorPhase != nullptr)
        sched->insertFunc(krTheActorPhase, &QVCamProbe::Update, this, this, 1, 1, nullptr);
}

void QVCamProbe::Update(void* probe) { static_cast<QVCamProbe*>(probe)->Render(); }

void QVCamProbe::Render()
{
    if (monitor == nullptr || target == nullptr) return;
    // A box gone with its camera leaves the monitor its last picture.
    vx_actor* camera = FindCamera();
    if (camera == nullptr) return;
    if (depth != nullptr) VxPixelmapFill(depth, 0xFFFFFFFFu);
    VxPixelmapFill(target, 0);
    VxZbSceneRender(SceneRoot(), camera, target, depth);
    monitor->colour_map = target;
    VxMaterialUpdate(monitor, UpdateAll);
}

void QVCamProbe::Destroy()
{
    if (monitor != nullptr) {
        QVMediaHolds::DrawWith(monitor, originalMap);
        VxMaterialUpdate(monitor, UpdateAll);
    }
    if (depth != nullptr) VxPixelmapFree(depth);
    // The target goes with its last holder, and so does the monitor's own
    // map once the monitor draws with it again.
    holds.LetGoAll();
    if (KrSched* sched = Scheduler(); sched != nullptr) sched->remove(this);
    monitor = nullptr;
    originalMap = nullptr;
    depth = nullptr;
    target = nullptr;
    // The camera stays below its box and goes with the level's scene.
    running = false;
}
