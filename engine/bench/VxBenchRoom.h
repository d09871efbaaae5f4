// The generated room the renderer benchmarks draw, shared with the
// program that compares the software renderer with other rasterisers.
#pragma once

#include "engine/objdb/VxMaterial.h"
#include "engine/objdb/VxModel.h"
#include "engine/pixelmap/VxPixelmap.h"

namespace vxbench {

constexpr int kGrid = 14;  // squares per wall side: 6 x 14 x 14 x 2 = 2,352 triangles

// A room of six walls, 20 units a side, each a grid of squares facing
// inwards, textured four times across; every face uses the material.
vx_model* Room(vx_material* material);

// A 64 x 64 RGB 565 texture of coloured checks.
vx_pixelmap* Texture565();

}  // namespace vxbench
