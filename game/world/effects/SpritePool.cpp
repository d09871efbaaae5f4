/*
 * Drives one sprite pool through a fixed order: LoadMaterial, then the owner flags the material,
 * then AddMaterial, Build and Schedule, with StepDue called from the task and Destroy at teardown.
 * The pool's registry of holds, its sprite array and its task tag tie these steps together, and
 * Destroy works from all three. Each thing that is registered leaves with its last holder, so
 * Destroy frees only the actors and an unregistered material by itself.
 */
#include "game/world/effects/SpritePool.h"

#include "engine/core/VxDiag.h"
#include "engine/core/VxResource.h"
#include "engine/datafile/VxMaterialDatafile.h"
#include "engine/datafile/VxModelDatafile.h"
#include "engine/datafile/VxPixelmapDatafile.h"
#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxMaterial.h"
#include "engine/objdb/VxModel.h"
#include "engine/objdb/VxModelPrep.h"
#include "engine/pixelmap/VxPixelmap.h"
#include "framework/KrForum.h"
#include "framework/KrSched.h"
#include "framework/KrTitle.h"
#include "game/base/QVActorHold.h"
#include "platform/CRuntime.h"
#include "platform/Clock.h"

namespace {

// With no title there is no scheduler, and then Schedule and Destroy leave the task alone.
KrSched* Scheduler() { return theTitle != nullptr ? theTitle->scheduler : nullptr; }

}  // namespace

// Both ends are inclusive: a draw of RandMax gives exactly 1.0.
double SpritePool::Draw() { return crt::rand() / static_cast<double>(crt::RandMax); }

bool SpritePool::LoadMaterial()
{
    material = VxMaterialLoad(files.material);
    if (material == nullptr) return false;
    texture = VxPixelmapLoad(files.texture);
    // The material stays set but unregistered, and Destroy frees it because it has no holders.
    if (texture == nullptr) return false;
    holds.Register(texture);
    material->colour_map = texture;
    return true;
}

void SpritePool::AddMaterial()
{
    if (material == nullptr) return;
    holds.Register(material);
    VxMaterialUpdate(material, VX_MATERIAL_UPDATE_ALL);
}

void SpritePool::AddSpriteMaterial(vx_material* own) { holds.Register(own); }

void SpritePool::Build(const std::function<void(vx_actor* sprite)>& appear)
{
    vx_actor* root = KrForum::currentForum();
    vx_actor* objects = root != nullptr ? VxActorSearch(root, "/Globals/Objects") : nullptr;
    // The slots are value-initialised to null, so a sprite that fails to build reads as empty in
    // Sprite and Destroy.
    sprites = new vx_actor*[count]();
    for (int i = 0; i < count; ++i)
        BuildSprite(i, objects, appear);
}

void SpritePool::BuildSprite(int i, vx_actor* objects, const std::function<void(vx_actor*)>& appear)
{
    vx_actor* actor = VxActorAllocate(VX_ACTOR_MODEL, nullptr);
    if (actor == nullptr) return;
    if (objects != nullptr && VxActorAdd(objects, actor) == nullptr) {
        QVActorHold::Free(actor);
        return;
    }
    sprites[i] = actor;
    // What fails with the model names its file; a model the engine
    // refused leaves the sprite without one.
    const VxDiagFileScope reading(files.model);
    vx_model* model = VxModelLoad(files.model);
    if (model == nullptr) return;
    if (model->identifier != nullptr) actor->identifier = VxResStrDup(actor, model->identifier);
    actor->t.type = VX_TRANSFORM_MATRIX34;
    model->flags = SpriteModelFlags;
    // A model whose registration fails is not given to the actor, and appear is never called for
    // that sprite.
    if (!holds.RegisterOrDrop(model)) return;
    actor->model = model;
    appear(actor);
    VxModelUpdate(model, VX_MODEL_UPDATE_ALL);
}

void SpritePool::Schedule(void (*task)(void*), void* data)
{
    KrSched* sched = Scheduler();
    if (sched == nullptr || krTheActorPhase == nullptr) return;
    // data is both the task's data and its tag, and it is kept as owner so that Destroy can remove
    // the task by that tag.
    sched->insertFunc(krTheActorPhase, task, data, data, 1, 1, nullptr);
    owner = data;
}

bool SpritePool::StepDue()
{
    const win32::DWORD now = win32::timeGetTime();
    // The subtraction is unsigned, so it still works when the clock wraps: with lastStep
    // 0xFFFFFFFE and now 3 the difference is 5, which is under 6, so the step is not due.
    if (now - lastStep < StepMs) return false;
    lastStep = now;
    return true;
}

void SpritePool::Destroy()
{
    // This return makes a second Destroy, or a Destroy before anything has loaded, do nothing.
    if (sprites == nullptr && material == nullptr && texture == nullptr && owner == nullptr) return;
    if (KrSched* sched = Scheduler(); sched != nullptr && owner != nullptr) sched->remove(owner);
    owner = nullptr;
    if (sprites != nullptr) {
        for (int i = 0; i < count; ++i)
            QVActorHold::Free(sprites[i]);
        delete[] sprites;
        sprites = nullptr;
    }
    // A shared material that was never registered (its texture did not
    // load, or its owner gave up before AddMaterial) is the pool's alone.
    if (material != nullptr && QVMediaHolds::Holders(material) == 0) VxMaterialFree(material);
    // The rest goes with its last holder.
    holds.LetGoAll();
    // Clearing these pointers lets the early return above catch the next Destroy.
    material = nullptr;
    texture = nullptr;
}
