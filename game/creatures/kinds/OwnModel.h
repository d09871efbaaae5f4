// The look of the creature kinds that carry a model of their own (the
// bird and the blue rat): one model file loaded straight into the engine,
// a model actor under "/Globals/Creatures" and one plain material made
// for it. The creature owns all three and frees them when it goes.
#pragma once

#include <cstdint>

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
// is made while the engine is not begun.
void BuildOwnModel(const char* file, const char* identifier, const char* materialName, std::uint32_t colour,
                   vx_actor*& actor, vx_model*& model, vx_material*& material);
// Takes the three out of the tree and the registries and frees them;
// each is null after.
void FreeOwnModel(vx_actor*& actor, vx_model*& model, vx_material*& material);

}  // namespace creaturemodel
