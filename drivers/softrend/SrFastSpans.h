// The rasteriser's specialised span loops, and the SIMD that pays in them.
// Each covers one common state of a 16-bit destination with depth LESS
// and writes, no forced depth and nearest texels, and fixes the rest
// (texel format, colouring, perspective, fog, blending) at compile time,
// so that the loop keeps everything in registers. The arithmetic is the
// plain loop's, step for step (SrSpan.h), so the pixels are the same.
//
// The blocks of eight pixels are written with the compiler's vector types:
// the baseline build makes SSE2 of them (two registers per value), and the
// loops compiled again for AVX2 (one register per value) are chosen at run
// time on processors that have it. No build flag is needed for either:
// SSE2 is part of the baseline, and the AVX2 loops carry their own target.
#pragma once

#include "drivers/softrend/SrRaster.h"

namespace softrend {

// Whether spans chosen from now on may use AVX2 where the processor has
// it (they may unless told otherwise); without it they use SSE2.
void SrAllowAvx2(bool allowed);

// The specialised loop for a context, or null when none covers it (the
// plain loops of SrRaster draw it then).
SrSpanFn SrChooseFastSpan(const SrContext& c);

}  // namespace softrend
