// Transforms and clipping for the software renderer: view space to clip
// space, the outcodes of a clip-space point against the view volume and the
// enabled clip planes, and clipping of polygons against those planes in
// clip space, with everything interpolated along them.
#pragma once

#include "drivers/softrend/SrState.h"

namespace softrend {

// The outcode bit of a point that is not finite (a broken vertex or
// placement): whatever it touches is culled, never clipped or projected.
constexpr vx_uint32 kNonFinite = 0x80000000u;

// The most corners a clipped triangle can have.
constexpr int kMaxPolygon = 24;

// A view-space point in clip space, by the view-to-screen matrix.
void ToClip(const Matrix& m, const vx_vector3& view, float out[4]);

// True when all four clip-space coordinates are finite.
bool Finite(const float* p);

// The outside bits of a clip-space point: six of the view volume, then
// one per enabled clip plane (a point is kept where the plane is >= 0).
vx_uint32 Outcode(const State& s, const float* p);

// The signed distance of a clip vertex to clipping plane k (inside >= 0).
float PlaneDistance(const State& s, int k, const ClipVertex& v);

// The point a fraction t of the way from a to b, with all it carries.
ClipVertex Lerp(const ClipVertex& a, const ClipVertex& b, float t);

// Clips a polygon against every plane in mask; returns the vertex count.
int ClipPolygon(const State& s, vx_uint32 mask, ClipVertex* poly, int n);

}  // namespace softrend
