/*
 * Builds and frees the engine objects of a creature with a model of its own: an actor, a loaded
 * model and a plain material. The model and material are registered in a QVMediaHolds.
 * OwnModelCreature builds them in BuildAndStart and moves the actor each pass through the
 * MoveModel task. Its destructor unschedules that task before freeing, so the task is gone before
 * the actor it moves is freed.
 */
#include "game/creatures/kinds/OwnModel.h"

#include "engine/core/VxDiag.h"
#include "engine/core/VxResource.h"
#include "engine/datafile/VxModelDatafile.h"
#include "engine/math/VxTransform.h"
#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxMaterial.h"
#include "engine/objdb/VxModel.h"
#include "engine/objdb/VxObjRegistry.h"
#include "framework/steer/KrMass.h"
#include "game/base/QVActorHold.h"
#include "game/creatures/CreatureKinds.h"
#include "game/creatures/kinds/CreatureModel.h"

namespace creaturemodel {

namespace {

constexpr vx_uint16 OwnModelFlags = 2;

}  // namespace

void BuildOwnModel(const char* file, const char* identifier, const char* materialName, std::uint32_t colour,
                   vx_actor*& actor, vx_model*& model, vx_material*& material, QVMediaHolds& holds)
{
    actor = VxActorAllocate(VX_ACTOR_MODEL, nullptr);
    // Without an actor nothing else is built; model and material keep what the caller passed,
    // which is null for a new creature.
    if (actor == nullptr) return;
    // Without a creatures group the actor is still built, just left unlinked.
    if (vx_actor* group = CreaturesGroup()) VxActorAdd(group, actor);
    actor->identifier = VxResStrDup(actor, identifier);
    {
        // What fails with the model names its file.
        const VxDiagFileScope reading(file);
        model = VxModelLoad(file);
    }
    // The model takes the same identifier as its actor.
    if (model != nullptr) model->identifier = VxResStrDup(model, identifier);
    actor->model = model;
    actor->t.type = VX_TRANSFORM_MATRIX34;

    material = VxMaterialAllocate(materialName);
    // A material that failed to allocate leaves the actor without one; the model is still set up.
    if (material != nullptr) {
        material->ka = OwnAmbient;
        material->kd = 0.0f;
        material->ks = 0.0f;
        material->colour = colour;
        material->index_base = OwnIndexBase;
        material->index_range = OwnIndexRange;
        holds.Register(material);
    }
    actor->material = material;

    if (model != nullptr) {
        // The flags are set before registering, so the registered model carries them.
        model->flags = OwnModelFlags;
        // A model the engine refused is not shown: the actor has none.
        const VxDiagFileScope reading(file);
        if (!holds.RegisterOrDrop(model)) model = actor->model = nullptr;
    }
}

void FreeOwnModel(vx_actor*& actor, vx_model*& model, vx_material*& material, QVMediaHolds& holds)
{
    if (actor != nullptr) {
        QVActorHold::Free(actor);
        actor = nullptr;
    }
    // The actor is freed first. Model and material are only nulled here, since holds decides
    // whether they leave the registries.
    holds.LetGoAll();
    model = nullptr;
    material = nullptr;
}

}  // namespace creaturemodel

OwnModelCreature::OwnModelCreature(GameObjID id, CreatureManager::Kind kind, const creaturemodel::OwnLook& look)
    : QVCreature(id), look(look)
{
    // A kind with no row in the table skips ApplyNumbers.
    if (const creaturekinds::KindRow* row = creaturekinds::RowOfKind(kind)) ApplyNumbers(row->numbers);
}

OwnModelCreature::~OwnModelCreature()
{
    // Unscheduling first keeps a pending MoveModel from running on the actor freed on the next
    // line.
    krUnscheduleTasks(this);
    creaturemodel::FreeOwnModel(actor, model, material, holds);
}

void OwnModelCreature::BuildAndStart(float x, float y, float z)
{
    creaturemodel::BuildOwnModel(look.modelFile, look.identifier, look.materialName, look.colour, actor, model,
                                 material, holds);
    position = KrVector3(x, y, z);
    // The actor is placed before Start, so it stands at (x, y, z) before the first model task
    // runs.
    creaturemodel::SetActorMatrix(actor, creaturemodel::Translation(position));
    Start();
}

void OwnModelCreature::ScheduleModelTask() { krScheduleActorTask(&MoveModel, this); }

void OwnModelCreature::MoveModel(void* data)
{
    auto* creature = static_cast<OwnModelCreature*>(data);
    // data must be the OwnModelCreature that ScheduleModelTask passed; the actor's matrix is
    // rebuilt from the pose each pass.
    creaturemodel::SetActorMatrix(creature->actor, creaturemodel::Pose(creature->orientation, creature->position));
}
