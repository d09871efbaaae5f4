// Lighting for the software renderer: the lit colour of a view-space point
// from the renderer's lights and a surface, and the lighting geometry that
// lights vertices for the engine with the current state.
#pragma once

#include "drivers/softrend/SrState.h"

namespace softrend {

// The lit colour of a view-space point with a unit normal, from the base
// colour; each channel is clamped, whatever the material's factors, and a
// factor that is not a number gives black.
void Light3(const State& st, const Surface& s, const vx_vector3& p, const vx_vector3& n, const float base[3],
            float out[3]);

// Scales v to unit length; a zero vector stays zero.
void Unit(vx_vector3* v);

// The three channels of a packed 0xRRGGBB colour, 0..255.
void BaseColour(vx_uint32 c, float out[3]);

// The renderer's lighting geometry.
extern const vx_lighting_geometry_dispatch kLightingTable;

}  // namespace softrend
