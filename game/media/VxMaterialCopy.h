// A game-side copy of an engine material under a new name: the animated
// textures and the pulses give an object its own material to change
// without touching the others that share the original.
#pragma once

struct vx_material;

// A new material named identifier (VxMaterialAllocate) holding every
// property of source: colour, opacity, ka, kd, ks, power, flags, map
// transform, index base and range, colour map, screen-door, shade, blend
// and fog tables, fog range and colour, and the renderer settings (mode,
// blend, z-write and depth-test modes, subdivision tolerance, blender
// program, extra token lists, which stay shared with the source). The
// renderer's stored state is not copied: it belongs to the source, and two
// materials holding one state would both free it; the copy makes its own
// on its first update. The copy is not registered. Null when source is
// null or the material cannot be allocated.
vx_material* VxMaterialCopy(const vx_material* source, const char* identifier);
