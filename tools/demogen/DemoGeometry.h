// The generator's model makers: quads turned into triangle models whose
// faces look the way they are meant to (into a room, or out of a solid
// box), and the points they are made of.
#pragma once

#include <array>
#include <span>
#include <vector>

#include "engine/math/VxVector.h"

struct vx_actor;
struct vx_material;
struct vx_model;

using DemoQuad = std::array<vx_vector3, 4>;

vx_vector3 DemoPoint(float x, float y, float z);

// A model of the quads, two triangles each, every triangle wound so that
// its plane faces the point inside: the face normal (V0 - V1) x (V0 - V2)
// points to it. Null when the model cannot be made.
vx_model* DemoModelOfQuads(const char* name, const std::vector<DemoQuad>& quads, const vx_vector3& inside,
                           vx_material* material);

// A box of six quads about its centre, half its size along each axis from
// the centre: the inside of a room (every face towards the centre), or a
// solid (every face away from it). The sides come in axis order (x, y, z),
// the low side first.
vx_model* DemoBoxModel(const char* name, const vx_vector3& centre, const vx_vector3& half, vx_material* material,
                       bool solid);

// Frees what a scene check loaded, the null slots skipped: the actor
// trees, then the models, then the materials.
void DemoFreeScene(std::span<vx_actor*> actors, std::span<vx_model*> models, std::span<vx_material*> materials);
