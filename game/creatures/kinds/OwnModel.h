// The look of the creature kinds that carry a model of their own (the
// bird and the blue rat): one model file loaded straight into the engine,
// a model actor under "/Globals/Creatures" and one plain material made
// for it. The creature owns all three and frees them when it goes; the
// kinds' common base (OwnModelCreature) builds, places and frees them.
#pragma once

#include <cstdint>

#include "game/creatures/CreatureManager.h"
#include "game/creatures/CreatureSetup.h"
#include "game/creatures/QVCreature.h"
#include "game/media/QVMediaHolds.h"

struct vx_actor;
struct vx_material;
struct vx_model;

namespace creaturemodel {

// What a plain creature material takes: full ambient light, no diffuse or
// specular part, and its colours from this band of the palette.
constexpr float OwnAmbient = 1.0f;
constexpr int OwnIndexBase = 50;
constexpr int OwnIndexRange = 50;

// Builds the actor (named identifier) under the creatures group, loads
// the model file (given the same name; flag 2, registered) and makes the
// material (registered); the actor's placement is a 3x4 matrix. A missing
// creatures group leaves the actor unlinked, a missing or broken file the
// model null (the actor then shows the engine's default model); nothing
// is made while the engine is not begun. The model and the material are
// handed to holds (QVMediaHolds.h).
void BuildOwnModel(const char* file, const char* identifier, const char* materialName, std::uint32_t colour,
                   vx_actor*& actor, vx_model*& model, vx_material*& material, QVMediaHolds& holds);
// Takes the actor out of the tree and frees it, and lets go of holds: the
// model and the material leave the registries unless another holds them
// (a media list that borrowed the model's name). Each is null after.
void FreeOwnModel(vx_actor*& actor, vx_model*& model, vx_material*& material, QVMediaHolds& holds);

// What a kind's own model is made of.
struct OwnLook {
    const char* modelFile;
    const char* identifier;
    const char* materialName;
    std::uint32_t colour;
};

}  // namespace creaturemodel

// The base of the kinds with a model of their own (the bird and the blue
// rat): the creature with the kind's numbers, its look built at its start
// and placed at its pose by a model task each pass.
class OwnModelCreature : public QVCreature {
public:
    // Takes the creature's tasks out and frees its actor, model and
    // material.
    ~OwnModelCreature() override;
    OwnModelCreature(const OwnModelCreature&) = delete;
    OwnModelCreature& operator=(const OwnModelCreature&) = delete;

    // The per-pass model task (data: the creature): the actor at the pose.
    static void MoveModel(void* creature);

    vx_actor* actor = nullptr;        // own: freed at the gate
    vx_model* model = nullptr;        // held in holds
    vx_material* material = nullptr;  // held in holds
    QVMediaHolds holds;

protected:
    // The creature of the id, with the numbers of the kind's row in the
    // kinds table.
    OwnModelCreature(GameObjID id, CreatureManager::Kind kind, const creaturemodel::OwnLook& look);
    // Builds the look, places the creature at (x, y, z) (the actor there)
    // and starts it.
    void BuildAndStart(float x, float y, float z);
    // Schedules the model task.
    void ScheduleModelTask();

private:
    creaturemodel::OwnLook look;
};

// The maker of a kind with a model of its own (CreatureMakers.h): the kind
// at the set-up's position, which is all it takes.
template <class Kind>
QVCreature* MakeAtPosition(const CreatureSetup& setup)
{
    auto* creature = new Kind;
    creature->Init(setup.x, setup.y, setup.z);
    return creature;
}
