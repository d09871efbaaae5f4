#include "drivers/softrend/SrClip.h"

#include <algorithm>
#include <cmath>

namespace softrend {

void ToClip(const Matrix& m, const vx_vector3& view, float out[4])
{
    const float in[4] = {view.v[0], view.v[1], view.v[2], 1.0f};
    for (int c = 0; c < 4; ++c)
        out[c] = in[0] * m.view_to_screen.m[0][c] + in[1] * m.view_to_screen.m[1][c] +
                 in[2] * m.view_to_screen.m[2][c] + in[3] * m.view_to_screen.m[3][c];
}

bool Finite(const float* p)
{
    return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]) && std::isfinite(p[3]);
}

// The outside bits of a clip-space point: six of the view volume, then
// one per enabled clip plane (a point is kept where the plane is >= 0).
vx_uint32 Outcode(const State& s, const float* p)
{
    if (!Finite(p)) return kNonFinite;
    const float x = p[0], y = p[1], z = p[2], w = p[3];
    vx_uint32 out = 0;
    if (x > w) out |= 1;
    if (x < -w) out |= 2;
    if (y > w) out |= 4;
    if (y < -w) out |= 8;
    if (z > w) out |= 16;
    if (z < -w) out |= 32;
    for (int i = 0; i < kClips; ++i) {
        const Clip& c = s.clips[i];
        if (c.type != VX_TOKEN_PLANE) continue;
        if (c.plane.v[0] * x + c.plane.v[1] * y + c.plane.v[2] * z + c.plane.v[3] * w < 0) out |= 64u << i;
    }
    return out;
}

// The signed distance of a clip vertex to clipping plane k (inside >= 0).
float PlaneDistance(const State& s, int k, const ClipVertex& v)
{
    switch (k) {
    case 0: return v.w - v.x;
    case 1: return v.w + v.x;
    case 2: return v.w - v.y;
    case 3: return v.w + v.y;
    case 4: return v.w - v.z;
    case 5: return v.w + v.z;
    default: {
        const vx_vector4& p = s.clips[k - 6].plane;
        return p.v[0] * v.x + p.v[1] * v.y + p.v[2] * v.z + p.v[3] * v.w;
    }
    }
}

ClipVertex Lerp(const ClipVertex& a, const ClipVertex& b, float t)
{
    ClipVertex o;
    const float* pa = &a.x;
    const float* pb = &b.x;
    float* po = &o.x;
    for (int i = 0; i < 10; ++i)
        po[i] = pa[i] + (pb[i] - pa[i]) * t;
    return o;
}

// Clips a polygon against every plane in mask; returns the vertex count.
int ClipPolygon(const State& s, vx_uint32 mask, ClipVertex* poly, int n)
{
    ClipVertex tmp[kMaxPolygon];
    for (int k = 0; k < 6 + kClips && n >= 3; ++k) {
        if (!(mask & (1u << k))) continue;
        int m = 0;
        for (int i = 0; i < n; ++i) {
            const ClipVertex& a = poly[i];
            const ClipVertex& b = poly[(i + 1) % n];
            const float da = PlaneDistance(s, k, a), db = PlaneDistance(s, k, b);
            if (da >= 0 && m < kMaxPolygon) tmp[m++] = a;
            if ((da >= 0) != (db >= 0) && m < kMaxPolygon) {
                // Always from the inside point towards the outside one.
                if (da >= 0)
                    tmp[m++] = Lerp(a, b, da / (da - db));
                else
                    tmp[m++] = Lerp(b, a, db / (db - da));
            }
        }
        std::copy(tmp, tmp + m, poly);
        n = m;
    }
    return n;
}

}  // namespace softrend
