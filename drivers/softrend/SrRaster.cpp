#include "drivers/softrend/SrRaster.h"

#include <pthread.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "drivers/softrend/SrBands.h"
#include "drivers/softrend/SrFastSpans.h"
#include "drivers/softrend/SrSpan.h"

#include "engine/pixelmap/VxPixelmap.h"

namespace softrend {

namespace {

constexpr int kSub = 16;  // sub-pixel steps per pixel

std::int64_t FloorDiv(std::int64_t a, std::int64_t b)  // b > 0
{
    std::int64_t q = a / b;
    if ((a % b) != 0 && a < 0) --q;
    return q;
}
std::int64_t CeilDiv(std::int64_t a, std::int64_t b) { return -FloorDiv(-a, b); }

// The texel at (u, v) in 16.16 texels, its raw value in *raw.
inline std::uint32_t Texel(const SrContext& c, std::int32_t u, std::int32_t v, std::uint32_t* raw)
{
    const int x = Address(u >> 16, c.tex_w, c.address_u);
    const int y = Address(v >> 16, c.tex_h, c.address_v);
    const std::uint8_t* row = c.tex + y * c.tex_pitch;
    switch (c.tex_type) {
    case VX_PMT_INDEX_8: *raw = row[x]; return c.tex_palette[row[x]];
    case VX_PMT_RGB_555: {
        const std::uint32_t p = reinterpret_cast<const std::uint16_t*>(row)[x];
        *raw = p;
        const std::uint32_t r = (p >> 10) & 31, g = (p >> 5) & 31, b = p & 31;
        return ((r << 19 | r << 14) & 0xFF0000) | ((g << 11 | g << 6) & 0xFF00) | (b << 3 | b >> 2);
    }
    case VX_PMT_RGB_565: {
        const std::uint32_t p = reinterpret_cast<const std::uint16_t*>(row)[x];
        *raw = p;
        const std::uint32_t r = (p >> 11) & 31, g = (p >> 5) & 63, b = p & 31;
        return ((r << 19 | r << 14) & 0xFF0000) | ((g << 10 | g << 4) & 0xFF00) | (b << 3 | b >> 2);
    }
    case VX_PMT_RGB_888: {
        const std::uint8_t* p = row + 3 * x;
        *raw = p[0] | p[1] << 8 | static_cast<std::uint32_t>(p[2]) << 16;
        return *raw;
    }
    default: {  // four bytes: blue, green, red, then unused or alpha
        const std::uint8_t* p = row + 4 * x;
        *raw = p[0] | p[1] << 8 | static_cast<std::uint32_t>(p[2]) << 16;
        return *raw;
    }
    }
}

// The texel at (u, v), or with bilinear filtering the four around it
// weighted by distance; *raw is the nearest texel's value either way.
inline std::uint32_t Sample(const SrContext& c, std::int32_t u, std::int32_t v, std::uint32_t* raw)
{
    const std::uint32_t nearest = Texel(c, u, v, raw);
    if (!c.bilinear) return nearest;
    const std::int32_t u0 = u - 32768, v0 = v - 32768;
    const int fu = (u0 >> 8) & 255, fv = (v0 >> 8) & 255;
    std::uint32_t ignored;
    const std::uint32_t t00 = Texel(c, u0, v0, &ignored), t10 = Texel(c, u0 + 65536, v0, &ignored),
                        t01 = Texel(c, u0, v0 + 65536, &ignored), t11 = Texel(c, u0 + 65536, v0 + 65536, &ignored);
    std::uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int a = static_cast<int>(t00 >> shift & 255), b = static_cast<int>(t10 >> shift & 255),
                  d = static_cast<int>(t01 >> shift & 255), e = static_cast<int>(t11 >> shift & 255);
        const int top = a * (256 - fu) + b * fu, bottom = d * (256 - fu) + e * fu;
        out |= static_cast<std::uint32_t>((top * (256 - fv) + bottom * fv) >> 16) << shift;
    }
    return out;
}

inline bool DepthPass(std::uint8_t test, std::uint32_t key, std::uint32_t held)
{
    switch (test) {
    case SR_LESS: return key < held;
    case SR_LESS_EQUAL: return key <= held;
    case SR_GREATER: return key > held;
    case SR_GREATER_EQUAL: return key >= held;
    case SR_EQUAL: return key == held;
    case SR_NOT_EQUAL: return key != held;
    default: return true;
    }
}

using SpanFn = SrSpanFn;

template <int DEST, bool TEX, bool SMOOTH, bool PERSP, bool GENERAL>
void Span(SrContext& c, const SrSetup& t, int y, int x0, int x1)
{
    std::uint8_t* row = c.colour + y * c.colour_pitch;
    std::uint16_t* zrow =
        c.depth ? reinterpret_cast<std::uint16_t*>(reinterpret_cast<std::uint8_t*>(c.depth) + y * c.depth_pitch)
                : nullptr;
    std::int32_t z = Fixed(t.s.At(x0, y));
    const std::int32_t dz = Fixed(t.s.dx);
    std::int32_t r = 0, g = 0, b = 0, dr = 0, dg = 0, db = 0;
    if constexpr (SMOOTH) {
        r = Fixed(t.r.At(x0, y));
        g = Fixed(t.g.At(x0, y));
        b = Fixed(t.b.At(x0, y));
        dr = Fixed(t.r.dx);
        dg = Fixed(t.g.dx);
        db = Fixed(t.b.dx);
    }
    std::int32_t f = 0, df = 0;
    if constexpr (GENERAL) {
        if (c.fog) {
            f = Fixed(t.fog.At(x0, y));
            df = Fixed(t.fog.dx);
        }
    }
    // Texture coordinates step affinely across each run.
    std::int32_t u = 0, v = 0, du = 0, dv = 0;
    PerspectiveRuns runs;
    int run_end = x1 + 1;
    if constexpr (TEX) {
        if constexpr (PERSP) {
            runs.Begin(t, x0, y);
            run_end = runs.Next(t, x0, x1, u, v, du, dv);
        } else {
            u = Fixed(t.u.At(x0, y));
            v = Fixed(t.v.At(x0, y));
            du = Fixed(t.u.dx);
            dv = Fixed(t.v.dx);
        }
    }
    const int mr = c.flat_r + (c.flat_r >> 7), mg = c.flat_g + (c.flat_g >> 7), mb = c.flat_b + (c.flat_b >> 7);
    int first = -1, last = -1;
    for (int x = x0; x <= x1; ++x) {
        if constexpr (TEX && PERSP) {
            if (x == run_end) run_end = runs.Next(t, x, x1, u, v, du, dv);
        }
        const std::uint32_t key = static_cast<std::uint32_t>(z ^ static_cast<std::int32_t>(0x80000000u)) >> 16;
        bool draw;
        if constexpr (GENERAL) {
            const std::uint32_t k = c.forced_depth >= 0 ? static_cast<std::uint32_t>(c.forced_depth) : key;
            draw = !zrow || DepthPass(c.depth_test, k, zrow[x]);
            while (draw) {
                int cr, cg, cb;
                if constexpr (TEX) {
                    std::uint32_t raw;
                    const std::uint32_t tx = Sample(c, u, v, &raw);
                    if (c.key0 && raw == 0) break;
                    cr = static_cast<int>(tx >> 16 & 255);
                    cg = static_cast<int>(tx >> 8 & 255);
                    cb = static_cast<int>(tx & 255);
                    if (c.modulate) {
                        if constexpr (SMOOTH) {
                            const int sr = r >> 16, sg = g >> 16, sb = b >> 16;
                            cr = cr * (sr + (sr >> 7)) >> 8;
                            cg = cg * (sg + (sg >> 7)) >> 8;
                            cb = cb * (sb + (sb >> 7)) >> 8;
                        } else {
                            cr = cr * mr >> 8;
                            cg = cg * mg >> 8;
                            cb = cb * mb >> 8;
                        }
                    }
                } else if constexpr (SMOOTH) {
                    cr = r >> 16;
                    cg = g >> 16;
                    cb = b >> 16;
                } else {
                    cr = c.flat_r;
                    cg = c.flat_g;
                    cb = c.flat_b;
                }
                if (c.fog) {
                    const int fa = std::clamp(f >> 16, 0, 256);
                    cr += (c.fog_r - cr) * fa >> 8;
                    cg += (c.fog_g - cg) * fa >> 8;
                    cb += (c.fog_b - cb) * fa >> 8;
                }
                if (c.blend != SR_OPAQUE) {
                    int hr, hg, hb;
                    Unpack<DEST>(c, row, x, &hr, &hg, &hb);
                    Blend(c.blend, c.alpha, hr, hg, hb, cr, cg, cb);
                }
                Store<DEST>(row, x, Pack<DEST>(c, cr, cg, cb));
                if (zrow && c.depth_write) zrow[x] = static_cast<std::uint16_t>(k);
                if (first < 0) first = x;
                last = x;
                break;
            }
            Step(f, df);
        } else {
            draw = key < zrow[x];
            if (draw) {
                int cr, cg, cb;
                if constexpr (TEX) {
                    std::uint32_t raw, tx;
                    if (c.wrap_pow2_index)
                        tx = c.tex_palette[c.tex[(v >> 16 & c.mask_v) * c.tex_pitch + (u >> 16 & c.mask_u)]];
                    else
                        tx = Texel(c, u, v, &raw);
                    if constexpr (SMOOTH) {
                        const int sr = r >> 16, sg = g >> 16, sb = b >> 16;
                        cr = static_cast<int>(tx >> 16 & 255) * (sr + (sr >> 7)) >> 8;
                        cg = static_cast<int>(tx >> 8 & 255) * (sg + (sg >> 7)) >> 8;
                        cb = static_cast<int>(tx & 255) * (sb + (sb >> 7)) >> 8;
                    } else {
                        cr = static_cast<int>(tx >> 16 & 255) * mr >> 8;
                        cg = static_cast<int>(tx >> 8 & 255) * mg >> 8;
                        cb = static_cast<int>(tx & 255) * mb >> 8;
                    }
                } else if constexpr (SMOOTH) {
                    cr = r >> 16;
                    cg = g >> 16;
                    cb = b >> 16;
                } else {
                    cr = c.flat_r;
                    cg = c.flat_g;
                    cb = c.flat_b;
                }
                Store<DEST>(row, x, Pack<DEST>(c, cr, cg, cb));
                zrow[x] = static_cast<std::uint16_t>(key);
                if (first < 0) first = x;
                last = x;
            }
        }
        Step(z, dz);
        if constexpr (SMOOTH) {
            Step(r, dr);
            Step(g, dg);
            Step(b, db);
        }
        if constexpr (TEX) {
            Step(u, du);
            Step(v, dv);
        }
    }
    NoteRowWritten(c, first, last, y);
}

// The common textured case: an indexed, wrapped texture of power-of-two
// sides, depth LESS with writes, opaque. Everything the loop reads is
// held in locals, and perspective runs are stepped by an inner loop
// without further tests.
template <int DEST, bool SMOOTH, bool PERSP>
void TexSpan(SrContext& c, const SrSetup& t, int y, int x0, int x1)
{
    std::uint8_t* const row = c.colour + y * c.colour_pitch;
    std::uint16_t* const zrow =
        reinterpret_cast<std::uint16_t*>(reinterpret_cast<std::uint8_t*>(c.depth) + y * c.depth_pitch);
    const std::uint8_t* const tex = c.tex;
    const std::intptr_t pitch = c.tex_pitch;
    const std::uint32_t* const pal = c.tex_palette;
    const std::uint32_t mu = static_cast<std::uint32_t>(c.mask_u), mv = static_cast<std::uint32_t>(c.mask_v);
    std::int32_t z = Fixed(t.s.At(x0, y));
    const std::int32_t dz = Fixed(t.s.dx);
    // Smooth colour: red, green and blue as 8.13 fixed point in fields of
    // 21 bits of one word, lifted by a quarter so that rounding never takes
    // a field below zero.
    std::uint64_t rgb = 0, drgb = 0;
    int mr = 0, mg = 0, mb = 0;
    if constexpr (SMOOTH) {
        auto field = [](double v) { return static_cast<std::int64_t>(std::clamp(v, 0.0, 255.0) * 8192.0 + 2048.0); };
        auto step = [](double d) { return static_cast<std::int64_t>(d * 8192.0); };
        rgb =
            static_cast<std::uint64_t>(field(t.r.At(x0, y)) << 42 | field(t.g.At(x0, y)) << 21 | field(t.b.At(x0, y)));
        drgb = (static_cast<std::uint64_t>(step(t.r.dx)) << 42) + (static_cast<std::uint64_t>(step(t.g.dx)) << 21) +
               static_cast<std::uint64_t>(step(t.b.dx));
    } else {
        mr = c.flat_r + (c.flat_r >> 7);
        mg = c.flat_g + (c.flat_g >> 7);
        mb = c.flat_b + (c.flat_b >> 7);
    }
    // Texture coordinates: u in the high half of one word, v in the low.
    auto pack = [](std::int32_t u, std::int32_t v) {
        return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(u)) << 32) + static_cast<std::int64_t>(v);
    };
    std::uint64_t uv = 0, duv = 0;
    PerspectiveRuns runs;
    if constexpr (PERSP) {
        runs.Begin(t, x0, y);
    } else {
        uv = pack(Fixed(t.u.At(x0, y)), Fixed(t.v.At(x0, y)));
        duv = pack(Fixed(t.u.dx), Fixed(t.v.dx));
    }
    int first = -1, last = -1;
    int x = x0;
    while (x <= x1) {
        int end = x1 + 1;
        if constexpr (PERSP) {
            std::int32_t u, v, du, dv;
            end = runs.Next(t, x, x1, u, v, du, dv);
            uv = pack(u, v);
            duv = pack(du, dv);
        }
        for (; x < end; ++x) {
            const std::uint32_t key = static_cast<std::uint32_t>(z ^ INT32_MIN) >> 16;
            if (key < zrow[x]) {
                const std::uint32_t tu = static_cast<std::uint32_t>(uv >> 48) & mu;
                const std::uint32_t tv = (static_cast<std::uint32_t>(uv) >> 16) & mv;
                const std::uint32_t tx = pal[tex[static_cast<std::intptr_t>(tv) * pitch + tu]];
                int cr, cg, cb;
                if constexpr (SMOOTH) {
                    const int sr = static_cast<int>(rgb >> 55 & 255), sg = static_cast<int>(rgb >> 34 & 255),
                              sb = static_cast<int>(rgb >> 13 & 255);
                    cr = static_cast<int>(tx >> 16 & 255) * (sr + (sr >> 7)) >> 8;
                    cg = static_cast<int>(tx >> 8 & 255) * (sg + (sg >> 7)) >> 8;
                    cb = static_cast<int>(tx & 255) * (sb + (sb >> 7)) >> 8;
                } else {
                    cr = static_cast<int>(tx >> 16 & 255) * mr >> 8;
                    cg = static_cast<int>(tx >> 8 & 255) * mg >> 8;
                    cb = static_cast<int>(tx & 255) * mb >> 8;
                }
                Store<DEST>(row, x, Pack<DEST>(c, cr, cg, cb));
                zrow[x] = static_cast<std::uint16_t>(key);
                first = first < 0 ? x : first;
                last = x;
            }
            Step(z, dz);
            if constexpr (SMOOTH) rgb += drgb;
            uv += duv;
        }
    }
    NoteRowWritten(c, first, last, y);
}

template <int DEST, bool TEX, bool SMOOTH, bool PERSP>
constexpr SpanFn Pick(bool general)
{
    return general ? &Span<DEST, TEX, SMOOTH, PERSP, true> : &Span<DEST, TEX, SMOOTH, PERSP, false>;
}

template <int DEST>
SpanFn PickDest(bool tex, bool smooth, bool persp, bool general, bool fast_tex)
{
    if (tex && !general && fast_tex) {
        if (smooth) return persp ? &TexSpan<DEST, true, true> : &TexSpan<DEST, true, false>;
        return persp ? &TexSpan<DEST, false, true> : &TexSpan<DEST, false, false>;
    }
    if (tex) {
        if (smooth) return persp ? Pick<DEST, true, true, true>(general) : Pick<DEST, true, true, false>(general);
        return persp ? Pick<DEST, true, false, true>(general) : Pick<DEST, true, false, false>(general);
    }
    // Untextured spans have nothing to divide.
    return smooth ? Pick<DEST, false, true, false>(general) : Pick<DEST, false, false, false>(general);
}

// 8-bit spans with the game's tables: shading, fog and blending stay in
// palette indices where a table covers them.
void SpanTables(SrContext& c, const SrSetup& t, int y, int x0, int x1)
{
    std::uint8_t* row = c.colour + y * c.colour_pitch;
    std::uint16_t* zrow =
        c.depth ? reinterpret_cast<std::uint16_t*>(reinterpret_cast<std::uint8_t*>(c.depth) + y * c.depth_pitch)
                : nullptr;
    int first = -1, last = -1;
    for (int x = x0; x <= x1; ++x) {
        const double s = t.s.At(x, y);
        const std::uint32_t key = c.forced_depth >= 0 ? static_cast<std::uint32_t>(c.forced_depth)
                                                      : static_cast<std::uint32_t>(Fixed(s) ^ INT32_MIN) >> 16;
        if (zrow && !DepthPass(c.depth_test, key, zrow[x])) continue;
        int cr = c.flat_r, cg = c.flat_g, cb = c.flat_b;
        if (c.smooth) {
            cr = std::clamp(static_cast<int>(t.r.At(x, y)), 0, 255);
            cg = std::clamp(static_cast<int>(t.g.At(x, y)), 0, 255);
            cb = std::clamp(static_cast<int>(t.b.At(x, y)), 0, 255);
        }
        int index = -1;
        if (c.tex) {
            double u = t.u.At(x, y), v = t.v.At(x, y);
            if (c.perspective) {
                const double iw = t.w.At(x, y);
                u /= iw;
                v /= iw;
            }
            std::uint32_t raw;
            const std::uint32_t tx = Sample(c, Fixed(u), Fixed(v), &raw);
            if (c.key0 && raw == 0) continue;
            if (c.tex_type == VX_PMT_INDEX_8 && c.shade_table && c.modulate) {
                const int bright = (cr * 77 + cg * 151 + cb * 28) >> 8;
                const int level = std::min(c.shade_rows - 1, bright * c.shade_rows / 255);
                index = c.shade_table[level * c.shade_pitch + static_cast<int>(raw)];
            } else if (c.tex_type == VX_PMT_INDEX_8 && !c.modulate) {
                index = static_cast<int>(raw);
            } else {
                const int tr = static_cast<int>(tx >> 16 & 255), tg = static_cast<int>(tx >> 8 & 255),
                          tb = static_cast<int>(tx & 255);
                if (c.modulate) {
                    cr = tr * (cr + (cr >> 7)) >> 8;
                    cg = tg * (cg + (cg >> 7)) >> 8;
                    cb = tb * (cb + (cb >> 7)) >> 8;
                } else {
                    cr = tr;
                    cg = tg;
                    cb = tb;
                }
            }
        }
        if (index < 0) index = c.inverse[(cr >> 3) << 10 | (cg >> 3) << 5 | (cb >> 3)];
        if (c.fog) {
            const int fa = std::clamp(static_cast<int>(t.fog.At(x, y)), 0, 256);
            if (c.fog_table) {
                const int level = std::min(c.fog_rows - 1, fa * c.fog_rows / 256);
                index = c.fog_table[level * c.fog_pitch + index];
            } else {
                const std::uint32_t p = c.dest_palette[index];
                const int pr = static_cast<int>(p >> 16 & 255), pg = static_cast<int>(p >> 8 & 255),
                          pb = static_cast<int>(p & 255);
                index =
                    c.inverse[((pr + ((c.fog_r - pr) * fa >> 8)) >> 3) << 10 |
                              ((pg + ((c.fog_g - pg) * fa >> 8)) >> 3) << 5 | ((pb + ((c.fog_b - pb) * fa >> 8)) >> 3)];
            }
        }
        if (c.blend != SR_OPAQUE) {
            if (c.blend == SR_STANDARD && c.blend_table) {
                index = c.blend_table[index * c.blend_pitch + row[x]];
            } else {
                const std::uint32_t p = c.dest_palette[index], h = c.dest_palette[row[x]];
                int sr = static_cast<int>(p >> 16 & 255), sg = static_cast<int>(p >> 8 & 255),
                    sb = static_cast<int>(p & 255);
                const int hr = static_cast<int>(h >> 16 & 255), hg = static_cast<int>(h >> 8 & 255),
                          hb = static_cast<int>(h & 255);
                Blend(c.blend, c.alpha, hr, hg, hb, sr, sg, sb);
                index = c.inverse[(sr >> 3) << 10 | (sg >> 3) << 5 | (sb >> 3)];
            }
        }
        row[x] = static_cast<std::uint8_t>(index);
        if (zrow && c.depth_write) zrow[x] = static_cast<std::uint16_t>(key);
        if (first < 0) first = x;
        last = x;
    }
    NoteRowWritten(c, first, last, y);
}

SpanFn ChooseSpan(const SrContext& c)
{
    if (!c.plain_loops)
        if (const SpanFn fast = SrChooseFastSpan(c)) return fast;
    if (c.colour_type == VX_PMT_INDEX_8 && (c.shade_table || c.fog_table || c.blend_table)) return &SpanTables;
    const bool tex = c.tex != nullptr;
    const bool general = c.blend != SR_OPAQUE || c.fog || c.key0 || !c.depth || !c.depth_write ||
                         c.depth_test != SR_LESS || c.forced_depth >= 0 || (tex && !c.modulate) || c.bilinear;
    const bool persp = tex && c.perspective;
    switch (c.colour_type) {
    case VX_PMT_INDEX_8: return PickDest<0>(tex, c.smooth, persp, general, c.wrap_pow2_index);
    case VX_PMT_RGB_555: return PickDest<1>(tex, c.smooth, persp, general, c.wrap_pow2_index);
    default: return PickDest<2>(tex, c.smooth, persp, general, c.wrap_pow2_index);
    }
}

Plane MakePlane(const float* x, const float* y, double det, double f0, double f1, double f2)
{
    Plane p;
    p.dx = ((f1 - f0) * (y[2] - y[0]) - (f2 - f0) * (y[1] - y[0])) / det;
    p.dy = ((f2 - f0) * (x[1] - x[0]) - (f1 - f0) * (x[2] - x[0])) / det;
    // Pixel (i, j) is sampled at i + 0.5, j + 0.5.
    p.base = f0 - p.dx * (x[0] - 0.5) - p.dy * (y[0] - 0.5);
    return p;
}

}  // namespace

std::uint32_t SrPack(const SrContext& c, int r, int g, int b)
{
    switch (c.colour_type) {
    case VX_PMT_INDEX_8: return Pack<0>(c, r, g, b);
    case VX_PMT_RGB_555: return Pack<1>(c, r, g, b);
    default: return Pack<2>(c, r, g, b);
    }
}

namespace {

// One edge of a triangle walked down its rows. Row y's pixel bound is
// floor(M / D) with M growing by a fixed step per row: the quotient and
// remainder are carried from row to row, so no row divides. A left edge
// bounds the span from below (-q), a right edge from above (q); a
// horizontal edge keeps M itself, and the triangle has no pixel on a row
// where it is negative.
struct EdgeWalk {
    int side = 0;  // -1 left, 1 right, 0 horizontal
    std::int64_t q = 0, rem = 0, d = 1, step_q = 0, step_rem = 0;
    // M and its step at the triangle's first row, kept so that a walk can
    // start again at any later row with the same quotients.
    std::int64_t m0 = 0, step0 = 0;

    void Start(std::int64_t m, std::int64_t step)
    {
        m0 = m;
        step0 = step;
        StartAt(m, step);
    }
    // Starts rows further down: exactly the state that many Next calls give.
    void Skip(std::int64_t rows) { StartAt(m0 + rows * step0, step0); }
    void StartAt(std::int64_t m, std::int64_t step)
    {
        if (side == 0) {
            q = m;
            step_q = step;
            return;
        }
        q = FloorDiv(m, d);
        rem = m - q * d;
        step_q = FloorDiv(step, d);
        step_rem = step - step_q * d;
    }
    void Next()
    {
        q += step_q;
        if (side == 0) return;
        rem += step_rem;
        if (rem >= d) {
            ++q;
            rem -= d;
        }
    }
};

// A triangle set up for drawing: its attribute planes, its rows and its
// three edges at its first row.
struct TriangleSetup {
    SrSetup planes;
    int y0 = 0, y1 = -1;
    EdgeWalk edges[3];
    std::int64_t pixels = 0;  // about how many it covers in the buffer
};

// Sets up a triangle; false when it covers no row of the buffer.
bool SetUpTriangle(const SrContext& c, const SrVertex& a, const SrVertex& b, const SrVertex& d, TriangleSetup* out)
{
    const SrVertex* v[3] = {&a, &b, &d};
    std::int64_t X[3], Y[3];
    for (const SrVertex* p : v)
        if (!std::isfinite(p->x) || !std::isfinite(p->y) || std::fabs(p->x) > 1e6f || std::fabs(p->y) > 1e6f)
            return false;
    for (int i = 0; i < 3; ++i) {
        X[i] = std::llround(static_cast<double>(v[i]->x) * kSub);
        Y[i] = std::llround(static_cast<double>(v[i]->y) * kSub);
    }
    std::int64_t area = (X[1] - X[0]) * (Y[2] - Y[0]) - (X[2] - X[0]) * (Y[1] - Y[0]);
    if (area == 0) return false;
    if (area < 0) {
        std::swap(v[1], v[2]);
        std::swap(X[1], X[2]);
        std::swap(Y[1], Y[2]);
        area = -area;
    }
    const std::int64_t ymin = std::min({Y[0], Y[1], Y[2]}), ymax = std::max({Y[0], Y[1], Y[2]});
    int y0 = static_cast<int>(CeilDiv(ymin - kSub / 2, kSub));
    int y1 = static_cast<int>(FloorDiv(ymax - kSub / 2, kSub));
    y0 = std::max(y0, 0);
    y1 = std::min(y1, c.height - 1);
    if (y0 > y1) return false;
    out->y0 = y0;
    out->y1 = y1;
    out->pixels = std::min<std::int64_t>(area / (2 * kSub * kSub) + 1, std::int64_t(y1 - y0 + 1) * c.width);
    // Edges i -> i+1; the inside is where every edge function is positive,
    // or zero on a top or left edge: ex (Py - py) - ey (Px - px) >= bias,
    // with Px = 16 x + 8 and Py = 16 y + 8.
    const std::int64_t Py = static_cast<std::int64_t>(y0) * kSub + kSub / 2;
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3;
        const std::int64_t ex = X[j] - X[i], ey = Y[j] - Y[i];
        const bool top_left = ey < 0 || (ey == 0 && ex > 0);
        const std::int64_t K = ex * (Py - Y[i]) + ey * X[i] - (top_left ? 0 : 1);
        const std::int64_t step = ex * kSub;  // K's growth per row
        EdgeWalk& e = out->edges[i];
        if (ey < 0) {
            // x >= ceil((-K - a/2 16) / (16 a)) = -floor((K + 8 a) / (16 a)), a = -ey.
            e.side = -1;
            e.d = -ey * kSub;
            e.Start(K - ey * (kSub / 2), step);
        } else if (ey > 0) {
            // x <= floor((K - 8 ey) / (16 ey)).
            e.side = 1;
            e.d = ey * kSub;
            e.Start(K - ey * (kSub / 2), step);
        } else {
            e.side = 0;
            e.Start(K, step);
        }
    }

    // Attribute planes from the snapped corners.
    const float fx[3] = {static_cast<float>(X[0]) / kSub, static_cast<float>(X[1]) / kSub,
                         static_cast<float>(X[2]) / kSub};
    const float fy[3] = {static_cast<float>(Y[0]) / kSub, static_cast<float>(Y[1]) / kSub,
                         static_cast<float>(Y[2]) / kSub};
    const double det = static_cast<double>(area) / (kSub * kSub);
    SrSetup& t = out->planes;
    t.s = MakePlane(fx, fy, det, v[0]->s, v[1]->s, v[2]->s);
    if (c.smooth) {
        t.r = MakePlane(fx, fy, det, v[0]->r, v[1]->r, v[2]->r);
        t.g = MakePlane(fx, fy, det, v[0]->g, v[1]->g, v[2]->g);
        t.b = MakePlane(fx, fy, det, v[0]->b, v[1]->b, v[2]->b);
    }
    if (c.fog) {
        // The fog amount as 0..256 in the span's 16.16 steps.
        t.fog = MakePlane(fx, fy, det, v[0]->fog * 256.0, v[1]->fog * 256.0, v[2]->fog * 256.0);
    }
    if (c.tex) {
        if (c.perspective) {
            t.u = MakePlane(fx, fy, det, v[0]->u * v[0]->iw, v[1]->u * v[1]->iw, v[2]->u * v[2]->iw);
            t.v = MakePlane(fx, fy, det, v[0]->v * v[0]->iw, v[1]->v * v[1]->iw, v[2]->v * v[2]->iw);
            t.w = MakePlane(fx, fy, det, v[0]->iw, v[1]->iw, v[2]->iw);
        } else {
            t.u = MakePlane(fx, fy, det, v[0]->u, v[1]->u, v[2]->u);
            t.v = MakePlane(fx, fy, det, v[0]->v, v[1]->v, v[2]->v);
        }
    }
    return true;
}

// Draws a set-up triangle's rows from row ya to row yb, each row's span
// bounded by its edges. The walk is restarted at ya when the triangle
// begins above it, so that any band of rows draws exactly the pixels the
// whole triangle has there.
void DrawRows(SrContext& c, TriangleSetup& tri, int ya = 0, int yb = 1 << 30)
{
    if (!c.span) c.span = ChooseSpan(c);
    const SpanFn span = c.span;
    const std::int64_t right = c.width - 1;
    const int first = std::max(tri.y0, ya), last = std::min(tri.y1, yb);
    if (first > tri.y0)
        for (EdgeWalk& e : tri.edges)
            e.Skip(first - tri.y0);
    for (int y = first; y <= last; ++y) {
        std::int64_t lo = 0, hi = right;
        bool empty = false;
        for (EdgeWalk& e : tri.edges) {
            if (e.side < 0)
                lo = std::max(lo, -e.q);
            else if (e.side > 0)
                hi = std::min(hi, e.q);
            else if (e.q < 0)
                empty = true;
            e.Next();
        }
        if (empty || lo > hi) continue;
        span(c, tri.planes, y, static_cast<int>(lo), static_cast<int>(hi));
    }
}

}  // namespace

void SrTriangle(SrContext& c, const SrVertex& a, const SrVertex& b, const SrVertex& d)
{
    TriangleSetup tri;
    if (SetUpTriangle(c, a, b, d, &tri)) DrawRows(c, tri);
}

namespace {

// A triangle waiting for the flush: its context, the flat colour it was
// given (the context's changes from face to face) and its set-up.
struct Queued {
    SrContext* c;
    int flat_r, flat_g, flat_b;
    TriangleSetup tri;
};

// What a band's worker wrote through one context: merged into the context
// after the bands are drawn.
struct Written {
    SrContext* c;
    int x0, y0, x1, y1;
    std::uint64_t pixels;
};

struct Queue {
    std::vector<Queued> tris;
    int rows = 0;                               // the lowest row any queued triangle reaches, plus one
    int work = 0;                               // rows of all queued triangles together
    std::int64_t pixels = 0;                    // pixels of all queued triangles together
    std::vector<std::vector<Written>> written;  // per band
    SrWorkerChoice choice;                      // whether the workers pay, for this thread's batches
};

// Each drawing thread has its own queue. The queues belong to this
// module's static list, made and ended with the module; the thread finds
// its own through a thread-specific key of the module's, which holds a
// plain pointer and has no destructor. Neither a per-thread object with a
// destructor (registered with the C library for the thread's end, it keeps
// the module mapped after the engine unloads it and unloads it at process
// exit in the middle of other libraries' teardown) nor a thread_local of
// any kind: a module loaded at run time keeps its thread_locals in
// dynamic thread storage, which outlives the module's unloading in the
// threads' records, where a leak checker then reads freed memory.
Queue& TheQueue()
{
    struct Queues {
        Queues() { ready = pthread_key_create(&key, nullptr) == 0; }
        ~Queues()
        {
            if (ready) pthread_key_delete(key);
        }
        std::mutex mutex;
        std::vector<std::unique_ptr<Queue>> all;
        pthread_key_t key{};
        bool ready = false;
    };
    static Queues queues;
    if (queues.ready) {
        if (void* mine = pthread_getspecific(queues.key)) return *static_cast<Queue*>(mine);
    }
    std::lock_guard<std::mutex> lock(queues.mutex);
    // Without a key (none left in the process) every thread shares the
    // first queue, as only the engine's own thread draws.
    if (!queues.ready && !queues.all.empty()) return *queues.all.front();
    queues.all.push_back(std::make_unique<Queue>());
    Queue* mine = queues.all.back().get();
    if (queues.ready) pthread_setspecific(queues.key, mine);
    return *mine;
}

// Draws every queued triangle's rows ya..yb in order, through a copy of
// each context so that bands never share what a span writes.
void DrawBand(Queue& q, int band, int ya, int yb)
{
    std::vector<Written>& out = q.written[static_cast<std::size_t>(band)];
    out.clear();
    SrContext* current = nullptr;
    SrContext local;
    const auto keep = [&] {
        if (current)
            out.push_back({current, local.written_x0, local.written_y0, local.written_x1, local.written_y1,
                           local.pixels_written});
    };
    for (const Queued& t : q.tris) {
        if (t.tri.y1 < ya || t.tri.y0 > yb) continue;
        if (t.c != current) {
            keep();
            current = t.c;
            local = *t.c;
            local.written_x0 = local.written_y0 = 1 << 30;
            local.written_x1 = local.written_y1 = -(1 << 30);
            local.pixels_written = 0;
        }
        local.flat_r = t.flat_r;
        local.flat_g = t.flat_g;
        local.flat_b = t.flat_b;
        TriangleSetup tri = t.tri;
        DrawRows(local, tri, ya, yb);
    }
    keep();
}

}  // namespace

void SrTriangleQueued(SrContext& c, const SrVertex& a, const SrVertex& b, const SrVertex& d)
{
    if (SrThreads() <= 1) {
        SrTriangle(c, a, b, d);
        return;
    }
    Queue& q = TheQueue();
    Queued t{&c, c.flat_r, c.flat_g, c.flat_b, {}};
    if (!SetUpTriangle(c, a, b, d, &t.tri)) return;
    // Chosen here, once, so that every band's copy holds it.
    if (!c.span) c.span = ChooseSpan(c);
    q.rows = std::max(q.rows, t.tri.y1 + 1);
    q.work += t.tri.y1 - t.tri.y0 + 1;
    q.pixels += t.tri.pixels;
    q.tris.push_back(t);
}

void SrFlush()
{
    Queue& q = TheQueue();
    if (q.tris.empty()) return;
    // Bands of whole rows; a few rows each at least, and a batch of little
    // work (a small model far away) drawn here without waking the workers.
    // Without a given thread count, only where the workers were measured
    // to pay (SrWorkerChoice).
    constexpr int kMinRows = 8, kMinWork = 64;
    // ... and on no more threads than there are cores idle.
    const bool measured = SrWorkersMeasured();
    const int threads = measured ? std::min(SrThreads(), SrIdleCores()) : SrThreads();
    const bool workers = threads > 1 && q.work >= kMinWork && (!measured || q.choice.UseWorkers(q.pixels));
    // Twice as many bands as threads, taken by whichever thread is free:
    // a thread held up elsewhere leaves its share to the others.
    const int bands = workers ? std::max(1, std::min(2 * threads, q.rows / kMinRows)) : 1;
    if (static_cast<int>(q.written.size()) < bands) q.written.resize(static_cast<std::size_t>(bands));
    const int rows = q.rows;
    const auto start = measured ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point{};
    SrRunBands(
        bands,
        [&q, bands, rows](int band) {
            const int ya = static_cast<int>(static_cast<std::int64_t>(rows) * band / bands);
            const int yb = static_cast<int>(static_cast<std::int64_t>(rows) * (band + 1) / bands) - 1;
            DrawBand(q, band, ya, yb);
        },
        threads);
    if (measured)
        q.choice.Measured(
            q.pixels,
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count(),
            bands > 1);
    for (int band = 0; band < bands; ++band)
        for (const Written& w : q.written[static_cast<std::size_t>(band)]) {
            SrContext& c = *w.c;
            c.written_x0 = std::min(c.written_x0, w.x0);
            c.written_y0 = std::min(c.written_y0, w.y0);
            c.written_x1 = std::max(c.written_x1, w.x1);
            c.written_y1 = std::max(c.written_y1, w.y1);
            c.pixels_written += w.pixels;
        }
    q.tris.clear();
    q.rows = 0;
    q.work = 0;
    q.pixels = 0;
}

namespace {

void Plot(SrContext& c, int x, int y, float s, int r, int g, int b)
{
    if (x < 0 || y < 0 || x >= c.width || y >= c.height) return;
    std::uint8_t* row = c.colour + y * c.colour_pitch;
    std::uint16_t* zrow =
        c.depth ? reinterpret_cast<std::uint16_t*>(reinterpret_cast<std::uint8_t*>(c.depth) + y * c.depth_pitch)
                : nullptr;
    const std::uint32_t key = c.forced_depth >= 0 ? static_cast<std::uint32_t>(c.forced_depth) : SrDepthKey(s);
    if (zrow && !DepthPass(c.depth_test, key, zrow[x])) return;
    r = std::clamp(r, 0, 255);
    g = std::clamp(g, 0, 255);
    b = std::clamp(b, 0, 255);
    const std::uint32_t p = SrPack(c, r, g, b);
    if (c.colour_type == VX_PMT_INDEX_8)
        row[x] = static_cast<std::uint8_t>(p);
    else
        reinterpret_cast<std::uint16_t*>(row)[x] = static_cast<std::uint16_t>(p);
    if (zrow && c.depth_write) zrow[x] = static_cast<std::uint16_t>(key);
    c.written_x0 = std::min(c.written_x0, x);
    c.written_x1 = std::max(c.written_x1, x);
    c.written_y0 = std::min(c.written_y0, y);
    c.written_y1 = std::max(c.written_y1, y);
    ++c.pixels_written;
}

int Channel(float f) { return static_cast<int>(SrChannel(f)); }

}  // namespace

void SrPoint(SrContext& c, const SrVertex& a)
{
    if (!std::isfinite(a.x) || !std::isfinite(a.y) || std::fabs(a.x) > 1e6f || std::fabs(a.y) > 1e6f) return;
    Plot(c, static_cast<int>(std::floor(a.x)), static_cast<int>(std::floor(a.y)), a.s, Channel(a.r), Channel(a.g),
         Channel(a.b));
}

void SrLine(SrContext& c, const SrVertex& a, const SrVertex& b)
{
    for (const SrVertex* p : {&a, &b})
        if (!std::isfinite(p->x) || !std::isfinite(p->y) || std::fabs(p->x) > 1e6f || std::fabs(p->y) > 1e6f) return;
    const int x0 = static_cast<int>(std::floor(a.x)), y0 = static_cast<int>(std::floor(a.y));
    const int x1 = static_cast<int>(std::floor(b.x)), y1 = static_cast<int>(std::floor(b.y));
    const int n = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    for (int i = 0; i <= n; ++i) {
        const float t = n ? static_cast<float>(i) / static_cast<float>(n) : 0.0f;
        const int x = x0 + static_cast<int>(std::lround((x1 - x0) * static_cast<double>(t)));
        const int y = y0 + static_cast<int>(std::lround((y1 - y0) * static_cast<double>(t)));
        const float s = a.s + (b.s - a.s) * t;
        if (c.smooth)
            Plot(c, x, y, s, Channel(a.r + (b.r - a.r) * t), Channel(a.g + (b.g - a.g) * t),
                 Channel(a.b + (b.b - a.b) * t));
        else
            Plot(c, x, y, s, Channel(a.r), Channel(a.g), Channel(a.b));
    }
}

void SrBuildInverse(std::uint8_t* cube, const std::uint32_t* palette)
{
    for (int i = 0; i < 32768; ++i) {
        const int r = (i >> 10 & 31) << 3 | 4, g = (i >> 5 & 31) << 3 | 4, b = (i & 31) << 3 | 4;
        int best = 0, best_d = 1 << 30;
        for (int k = 0; k < 256; ++k) {
            const int dr = r - static_cast<int>(palette[k] >> 16 & 255);
            const int dg = g - static_cast<int>(palette[k] >> 8 & 255);
            const int db = b - static_cast<int>(palette[k] & 255);
            const int d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
            if (d < best_d) {
                best_d = d;
                best = k;
            }
        }
        cube[i] = static_cast<std::uint8_t>(best);
    }
}

}  // namespace softrend
