// Model drawing for the software renderer. Each group of a prepared model
// is drawn when it is handed over: its vertices transformed and lit, its
// faces clipped in clip space, projected with the engine's screen mapping
// and passed to the rasteriser. Blended primitives go into the order
// table in force, taken from the primitive heap (or the renderer's own
// pool), and are drawn back to front when the engine flushes the buckets.
#pragma once

#include "drivers/softrend/SrState.h"

namespace softrend {

// The renderer's model and bucket geometries.
extern const vx_model_geometry_dispatch kModelTable;
extern const vx_bucket_geometry_dispatch kBucketTable;

}  // namespace softrend
