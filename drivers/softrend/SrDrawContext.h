// The rasteriser's context for a draw, built from a renderer's state and a
// group's parts: the colour buffer's layout, the depth buffer, the texture
// (read from its pixelmap at each draw, so never stale), the 8-bit tables,
// depth test and writes, blending and fog.
#pragma once

#include "drivers/softrend/SrState.h"

namespace softrend {

// What a draw with parts needs: the colour buffer's layout, texture,
// depth, blending and fog. False when the colour buffer cannot be drawn.
bool MakeContext(Renderer* r, const Parts& parts, SrContext* c);

}  // namespace softrend
