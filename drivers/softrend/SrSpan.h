// What every span loop of the rasteriser shares, the plain loops of
// SrRaster and the specialised ones of SrFastSpans alike: a triangle's
// attribute planes, the fixed-point stepping along a row, texel addressing,
// and the packing, unpacking and blending of destination pixels. The loops
// must agree to the bit, so that a specialised loop draws exactly the
// pixels of the plain one it stands for: they share these rather than
// keep copies.
#pragma once

#include <algorithm>
#include <cstdint>

#include "drivers/softrend/SrRaster.h"

namespace softrend {

// The attribute planes of one triangle: value at pixel (x, y) is
// base + dx x + dy y.
struct Plane {
    double base = 0, dx = 0, dy = 0;
    double At(int x, int y) const { return base + dx * x + dy * y; }
};

struct SrSetup {
    Plane s, r, g, b, u, v, w, fog;  // u, v are u/w, v/w when perspective, w is 1/w
};

constexpr int kRun = 16;  // pixels between perspective divisions

inline int Mod(int a, int m)
{
    const int r = a % m;
    return r < 0 ? r + m : r;
}

inline int Address(int i, int size, std::uint8_t mode)
{
    switch (mode) {
    case SR_CLAMP: return i < 0 ? 0 : i >= size ? size - 1 : i;
    case SR_MIRROR: {
        const int m = Mod(i, 2 * size);
        return m < size ? m : 2 * size - 1 - m;
    }
    default: return (size & (size - 1)) == 0 ? (i & (size - 1)) : Mod(i, size);
    }
}

template <int DEST>
inline std::uint32_t Pack(const SrContext& c, int r, int g, int b)
{
    if constexpr (DEST == 0)
        return c.inverse[(r >> 3) << 10 | (g >> 3) << 5 | (b >> 3)];
    else if constexpr (DEST == 1)
        return static_cast<std::uint32_t>((r >> 3) << 10 | (g >> 3) << 5 | (b >> 3));
    else
        return static_cast<std::uint32_t>((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
}

// The colour (cr, cg, cb) drawn over the held one (hr, hg, hb) at alpha
// (0 to 256): added, taken away, or mixed.
inline void Blend(int blend, int alpha, int hr, int hg, int hb, int& cr, int& cg, int& cb)
{
    switch (blend) {
    case SR_ADDITIVE:
        cr = std::min(255, hr + (cr * alpha >> 8));
        cg = std::min(255, hg + (cg * alpha >> 8));
        cb = std::min(255, hb + (cb * alpha >> 8));
        break;
    case SR_REDUCE:
        cr = hr * (256 - (cr * alpha >> 8)) >> 8;
        cg = hg * (256 - (cg * alpha >> 8)) >> 8;
        cb = hb * (256 - (cb * alpha >> 8)) >> 8;
        break;
    default:
        cr = hr + ((cr - hr) * alpha >> 8);
        cg = hg + ((cg - hg) * alpha >> 8);
        cb = hb + ((cb - hb) * alpha >> 8);
        break;
    }
}

template <int DEST>
inline void Unpack(const SrContext& c, const std::uint8_t* row, int x, int* r, int* g, int* b)
{
    if constexpr (DEST == 0) {
        const std::uint32_t p = c.dest_palette[row[x]];
        *r = static_cast<int>(p >> 16 & 255);
        *g = static_cast<int>(p >> 8 & 255);
        *b = static_cast<int>(p & 255);
    } else {
        const std::uint32_t p = reinterpret_cast<const std::uint16_t*>(row)[x];
        if constexpr (DEST == 1) {
            *r = static_cast<int>((p >> 10 & 31) << 3 | (p >> 12 & 7));
            *g = static_cast<int>((p >> 5 & 31) << 3 | (p >> 7 & 7));
        } else {
            *r = static_cast<int>((p >> 11 & 31) << 3 | (p >> 13 & 7));
            *g = static_cast<int>((p >> 5 & 63) << 2 | (p >> 9 & 3));
        }
        *b = static_cast<int>((p & 31) << 3 | (p >> 2 & 7));
    }
}

template <int DEST>
inline void Store(std::uint8_t* row, int x, std::uint32_t v)
{
    if constexpr (DEST == 0)
        row[x] = static_cast<std::uint8_t>(v);
    else
        reinterpret_cast<std::uint16_t*>(row)[x] = static_cast<std::uint16_t>(v);
}

// Widens the context's written rectangle and pixel count by the pixels
// first..last of row y; a row that wrote nothing has first < 0.
inline void NoteRowWritten(SrContext& c, int first, int last, int y)
{
    if (first < 0) return;
    c.written_x0 = std::min(c.written_x0, first);
    c.written_x1 = std::max(c.written_x1, last);
    c.written_y0 = std::min(c.written_y0, y);
    c.written_y1 = std::max(c.written_y1, y);
    c.pixels_written += static_cast<std::uint64_t>(last - first + 1);
}

// Steps a fixed-point value, wrapping instead of overflowing.
inline void Step(std::int32_t& v, std::int32_t d)
{
    v = static_cast<std::int32_t>(static_cast<std::uint32_t>(v) + static_cast<std::uint32_t>(d));
}

inline std::int32_t Fixed(double v)
{
    if (v != v) return 0;
    v *= 65536.0;
    if (v > 2147483000.0) v = 2147483000.0;
    if (v < -2147483000.0) v = -2147483000.0;
    return static_cast<std::int32_t>(v);
}

// Perspective-correct texture coordinates along a row: u/w, v/w and 1/w
// are divided exactly at the ends of runs of kRun pixels, and u and v step
// affinely (in fixed point) within a run. A run starts where the last one
// ended, so its start is the last one's end, already divided.
struct PerspectiveRuns {
    double uw = 0, vw = 0, iw = 0;  // at the next run's start
    double u = 0, v = 0;            // the same, divided

    // The row from pixel (x, y).
    void Begin(const SrSetup& t, int x, int y)
    {
        uw = t.u.At(x, y);
        vw = t.v.At(x, y);
        iw = t.w.At(x, y);
        u = uw / iw;
        v = vw / iw;
    }
    // The run from x (ending at x1 at the latest): u and v at x and their
    // steps, in fixed point. Returns the pixel after the run.
    int Next(const SrSetup& t, int x, int x1, std::int32_t& fu, std::int32_t& fv, std::int32_t& du, std::int32_t& dv)
    {
        const int n = std::min(kRun, x1 + 1 - x);
        uw += t.u.dx * n;
        vw += t.v.dx * n;
        iw += t.w.dx * n;
        const double u1 = uw / iw, v1 = vw / iw;
        fu = Fixed(u);
        fv = Fixed(v);
        du = Fixed((u1 - u) / n);
        dv = Fixed((v1 - v) / n);
        u = u1;
        v = v1;
        return x + n;
    }
};

}  // namespace softrend
