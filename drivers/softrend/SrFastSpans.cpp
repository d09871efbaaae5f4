#include "drivers/softrend/SrFastSpans.h"

#include <emmintrin.h>
#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "drivers/softrend/SrSpan.h"

#include "engine/pixelmap/VxPixelmap.h"

namespace softrend {

namespace {

using SpanFn = SrSpanFn;

// The texel formats the specialised loops read: none, then the texture
// types in the order of their pixelmap type.
enum TexFormat : int { kNoTexture = 0, kIndex8, kRgb555, kRgb565, kRgb888, kRgbx888, kTexFormats };

// A texel of a known format as 0x00RRGGBB, its raw value in *raw; the
// same values SrRaster's Texel gives.
template <int TF>
inline std::uint32_t TexelOf(const std::uint8_t* row, int x, const std::uint32_t* pal, std::uint32_t* raw)
{
    if constexpr (TF == kIndex8) {
        *raw = row[x];
        return pal[row[x]];
    } else if constexpr (TF == kRgb555) {
        const std::uint32_t p = reinterpret_cast<const std::uint16_t*>(row)[x];
        *raw = p;
        const std::uint32_t r = (p >> 10) & 31, g = (p >> 5) & 31, b = p & 31;
        return ((r << 19 | r << 14) & 0xFF0000) | ((g << 11 | g << 6) & 0xFF00) | (b << 3 | b >> 2);
    } else if constexpr (TF == kRgb565) {
        const std::uint32_t p = reinterpret_cast<const std::uint16_t*>(row)[x];
        *raw = p;
        const std::uint32_t r = (p >> 11) & 31, g = (p >> 5) & 63, b = p & 31;
        return ((r << 19 | r << 14) & 0xFF0000) | ((g << 10 | g << 4) & 0xFF00) | (b << 3 | b >> 2);
    } else {
        const std::uint8_t* p = row + (TF == kRgb888 ? 3 : 4) * x;
        *raw = p[0] | p[1] << 8 | static_cast<std::uint32_t>(p[2]) << 16;
        return *raw;
    }
}

// How a specialised loop colours a pixel: the texel (or the flat colour)
// as it is, the texel times the face's flat colour, or the texel times
// (or without a texture, just) the interpolated colour.
enum ColourMode : int { kPlainColour = 0, kFlatModulated, kSmoothColour, kColourModes };

// Eight 32-bit lanes and eight 16-bit lanes. Written with the compiler's
// vector types, the same code becomes SSE2 (two registers per value) in
// the baseline build and AVX2 where a function is compiled for it.
using Lanes32 = std::uint32_t __attribute__((vector_size(32)));
using Lanes16 = std::uint16_t __attribute__((vector_size(16)));
using Mask16 = std::int16_t __attribute__((vector_size(16)));

// Widens the drawn span's first and last pixels by the lanes of a block
// at x that were drawn.
[[gnu::always_inline]] inline void MarkDrawn(Mask16 drawn, int x, int* first, int* last)
{
    const unsigned bits = static_cast<unsigned>(_mm_movemask_epi8(reinterpret_cast<__m128i>(drawn)));
    if (bits == 0) return;
    if (*first < 0) *first = x + __builtin_ctz(bits) / 2;
    *last = x + (31 - __builtin_clz(bits)) / 2;
}

// Eight pixels x..x+7 of a span that copies an unlit texture of the
// buffer's own format, wrapped on sides of powers of two: depth keys,
// tests and writes eight at a time, the texels read one by one. The same
// pixels as the one-at-a-time loop.
template <int DEST>
[[gnu::always_inline]] inline void RawCopyBlock(std::uint8_t* row, std::uint16_t* zrow, int x, std::uint32_t z,
                                                std::uint32_t dz, std::uint32_t u, std::uint32_t du, std::uint32_t v,
                                                std::uint32_t dv, const std::uint8_t* tex, std::intptr_t tex_pitch,
                                                std::uint32_t mask_u, std::uint32_t mask_v, bool key0, int* first,
                                                int* last)
{
    const Lanes32 iota = {0, 1, 2, 3, 4, 5, 6, 7};
    const Lanes32 keys = ((z + iota * dz) ^ 0x80000000u) >> 16;
    const Lanes32 us = ((u + iota * du) >> 16) & mask_u;
    const Lanes32 vs = ((v + iota * dv) >> 16) & mask_v;
    Lanes16 held16;
    std::memcpy(&held16, zrow + x, sizeof held16);
    const Lanes32 held = __builtin_convertvector(held16, Lanes32);
    Lanes16 texels;
    for (int i = 0; i < 8; ++i)
        texels[i] = reinterpret_cast<const std::uint16_t*>(tex + static_cast<std::intptr_t>(vs[i]) * tex_pitch)[us[i]];
    Mask16 draw16 = __builtin_convertvector(keys < held, Mask16);
    if (key0) draw16 &= texels != 0;
    std::uint16_t* const out = reinterpret_cast<std::uint16_t*>(row) + x;
    Lanes16 colour;
    std::memcpy(&colour, out, sizeof colour);
    if constexpr (DEST == 1) texels &= 0x7FFF;
    colour = draw16 ? texels : colour;
    held16 = draw16 ? __builtin_convertvector(keys, Lanes16) : held16;
    std::memcpy(out, &colour, sizeof colour);
    std::memcpy(zrow + x, &held16, sizeof held16);
    MarkDrawn(draw16, x, first, last);
}

// Eight signed 32-bit lanes: colours, fog amounts and texel coordinates.
using Ints = std::int32_t __attribute__((vector_size(32)));

// What the eight-pixel blocks of a specialised span read but never change:
// the steps per pixel and the texture, colour, fog and blend of the state.
struct BlockConstants {
    std::uint32_t dz, dr, dg, db, df, du, dv;
    const std::uint8_t* tex;
    std::intptr_t tex_pitch;
    int tex_w, tex_h;
    std::uint8_t address_u, address_v;
    bool wrap_pow2;
    int mask_u, mask_v;
    bool key0;
    const std::uint32_t* pal;
    int flat_r, flat_g, flat_b, mr, mg, mb;
    int fog_r, fog_g, fog_b;
    std::uint8_t blend;
    int alpha;
};

// The held pixels of a 16-bit buffer widened to 0..255 per channel, as
// Unpack does one at a time.
template <int DEST>
[[gnu::always_inline]] inline void UnpackLanes(Lanes16 held, Ints& r, Ints& g, Ints& b)
{
    const Ints p = __builtin_convertvector(held, Ints);
    if constexpr (DEST == 1) {
        r = (p >> 10 & 31) << 3 | (p >> 12 & 7);
        g = (p >> 5 & 31) << 3 | (p >> 7 & 7);
    } else {
        r = (p >> 11 & 31) << 3 | (p >> 13 & 7);
        g = (p >> 5 & 63) << 2 | (p >> 9 & 3);
    }
    b = (p & 31) << 3 | (p >> 2 & 7);
}

// Up to eight pixels x..x+n-1 of a specialised span at once: depth keys,
// colour, modulation, fog, blending and packing in lanes, the texels read
// one by one. Every lane does the one-at-a-time loop's arithmetic on the
// values that loop's steps reach, so the pixels are the same; lanes from n
// on are neither drawn nor written.
template <int DEST, int TF, int COL, bool FOG, bool BLEND>
[[gnu::always_inline]] inline void ColourBlock(const BlockConstants& k, std::uint8_t* row, std::uint16_t* zrow, int x,
                                               int n, std::uint32_t z, std::uint32_t r, std::uint32_t g,
                                               std::uint32_t b, std::uint32_t f, std::uint32_t u, std::uint32_t v,
                                               int* first, int* last)
{
    const Lanes32 iota = {0, 1, 2, 3, 4, 5, 6, 7};
    const Ints zero = {};
    const Lanes32 keys = ((z + iota * k.dz) ^ 0x80000000u) >> 16;
    Lanes16 held16;
    std::memcpy(&held16, zrow + x, sizeof held16);
    Ints draw = keys < __builtin_convertvector(held16, Lanes32);
    if (n < 8) draw &= iota < static_cast<std::uint32_t>(n);
    if (_mm_movemask_epi8(reinterpret_cast<__m128i>(__builtin_convertvector(draw, Mask16))) == 0) return;
    Ints cr, cg, cb;
    if constexpr (TF != kNoTexture) {
        // The texels are read in order with the coordinates stepped as the
        // one-at-a-time loop steps them, and gathered into lanes in
        // registers.
        std::uint32_t tu = u, tv = v;
        auto fetch = [&](std::uint32_t* colour) -> std::uint32_t {
            const int iu = static_cast<std::int32_t>(tu) >> 16, iv = static_cast<std::int32_t>(tv) >> 16;
            tu += k.du;
            tv += k.dv;
            int tx_x, tx_y;
            if (k.wrap_pow2) {
                tx_x = iu & k.mask_u;
                tx_y = iv & k.mask_v;
            } else {
                tx_x = Address(iu, k.tex_w, k.address_u);
                tx_y = Address(iv, k.tex_h, k.address_v);
            }
            const std::uint8_t* trow = k.tex + tx_y * k.tex_pitch;
            if constexpr (TF == kRgb555 || TF == kRgb565) {
                return reinterpret_cast<const std::uint16_t*>(trow)[tx_x];
            } else {
                std::uint32_t one;
                *colour = TexelOf<TF>(trow, tx_x, k.pal, &one);
                return one;
            }
        };
        std::uint32_t c0 = 0, c1 = 0, c2 = 0, c3 = 0, c4 = 0, c5 = 0, c6 = 0, c7 = 0;
        const std::uint32_t t0 = fetch(&c0), t1 = fetch(&c1), t2 = fetch(&c2), t3 = fetch(&c3), t4 = fetch(&c4),
                            t5 = fetch(&c5), t6 = fetch(&c6), t7 = fetch(&c7);
        Lanes32 raw, tx;
        if constexpr (TF == kRgb555 || TF == kRgb565) {
            const __m128i raw16 = _mm_setr_epi16(static_cast<short>(t0), static_cast<short>(t1), static_cast<short>(t2),
                                                 static_cast<short>(t3), static_cast<short>(t4), static_cast<short>(t5),
                                                 static_cast<short>(t6), static_cast<short>(t7));
            raw = __builtin_convertvector(reinterpret_cast<Lanes16>(raw16), Lanes32);
        } else {
            raw = Lanes32{t0, t1, t2, t3, t4, t5, t6, t7};
            tx = Lanes32{c0, c1, c2, c3, c4, c5, c6, c7};
        }
        if constexpr (TF == kRgb555) {
            const Lanes32 tr = (raw >> 10) & 31, tg = (raw >> 5) & 31, tb = raw & 31;
            tx = ((tr << 19 | tr << 14) & 0xFF0000) | ((tg << 11 | tg << 6) & 0xFF00) | (tb << 3 | tb >> 2);
        } else if constexpr (TF == kRgb565) {
            const Lanes32 tr = (raw >> 11) & 31, tg = (raw >> 5) & 63, tb = raw & 31;
            tx = ((tr << 19 | tr << 14) & 0xFF0000) | ((tg << 10 | tg << 4) & 0xFF00) | (tb << 3 | tb >> 2);
        }
        if (k.key0) draw &= raw != 0;
        cr = reinterpret_cast<Ints>(tx >> 16 & 255);
        cg = reinterpret_cast<Ints>(tx >> 8 & 255);
        cb = reinterpret_cast<Ints>(tx & 255);
        if constexpr (COL == kSmoothColour) {
            const Ints sr = reinterpret_cast<Ints>(r + iota * k.dr) >> 16;
            const Ints sg = reinterpret_cast<Ints>(g + iota * k.dg) >> 16;
            const Ints sb = reinterpret_cast<Ints>(b + iota * k.db) >> 16;
            cr = cr * (sr + (sr >> 7)) >> 8;
            cg = cg * (sg + (sg >> 7)) >> 8;
            cb = cb * (sb + (sb >> 7)) >> 8;
        } else if constexpr (COL == kFlatModulated) {
            cr = cr * k.mr >> 8;
            cg = cg * k.mg >> 8;
            cb = cb * k.mb >> 8;
        }
    } else if constexpr (COL == kSmoothColour) {
        cr = reinterpret_cast<Ints>(r + iota * k.dr) >> 16;
        cg = reinterpret_cast<Ints>(g + iota * k.dg) >> 16;
        cb = reinterpret_cast<Ints>(b + iota * k.db) >> 16;
    } else {
        cr = zero + k.flat_r;
        cg = zero + k.flat_g;
        cb = zero + k.flat_b;
    }
    if constexpr (FOG) {
        Ints fa = reinterpret_cast<Ints>(f + iota * k.df) >> 16;
        fa = fa < 0 ? zero : fa;
        fa = fa > 256 ? zero + 256 : fa;
        cr += (k.fog_r - cr) * fa >> 8;
        cg += (k.fog_g - cg) * fa >> 8;
        cb += (k.fog_b - cb) * fa >> 8;
    }
    std::uint16_t* const out = reinterpret_cast<std::uint16_t*>(row) + x;
    Lanes16 colour;
    std::memcpy(&colour, out, sizeof colour);
    if constexpr (BLEND) {
        Ints hr, hg, hb;
        UnpackLanes<DEST>(colour, hr, hg, hb);
        const int alpha = k.alpha;
        switch (k.blend) {
        case SR_ADDITIVE:
            cr = hr + (cr * alpha >> 8);
            cg = hg + (cg * alpha >> 8);
            cb = hb + (cb * alpha >> 8);
            cr = cr > 255 ? zero + 255 : cr;
            cg = cg > 255 ? zero + 255 : cg;
            cb = cb > 255 ? zero + 255 : cb;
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
    Ints packed;
    if constexpr (DEST == 1)
        packed = (cr >> 3) << 10 | (cg >> 3) << 5 | (cb >> 3);
    else
        packed = (cr >> 3) << 11 | (cg >> 2) << 5 | (cb >> 3);
    const Mask16 draw16 = __builtin_convertvector(draw, Mask16);
    colour = draw16 ? __builtin_convertvector(packed, Lanes16) : colour;
    held16 = draw16 ? __builtin_convertvector(keys, Lanes16) : held16;
    std::memcpy(out, &colour, sizeof colour);
    std::memcpy(zrow + x, &held16, sizeof held16);
    MarkDrawn(draw16, x, first, last);
}

// A specialised span: 16-bit destination, depth LESS with writes, no
// forced depth, nearest texels. Everything else the general loop decides
// per pixel is fixed here at compile time (destination, texel format,
// colouring, perspective, fog, blending) or read once into locals (the
// addressing, the key, the blend mode), so that the loop keeps it all in
// registers. The arithmetic is the general loop's, step for step, so the
// pixels are the same. With BLOCKS the colouring runs eight pixels at a
// time: that pays where eight 32-bit lanes fill one register (AVX2); on
// SSE2 alone, with two registers per value and no 32-bit multiply, the
// one-at-a-time loop is quicker.
template <int DEST, int TF, int COL, bool PERSP, bool FOG, bool BLEND, bool BLOCKS = false>
[[gnu::always_inline]] inline void FastSpanBody(SrContext& c, const SrSetup& t, int y, int x0, int x1)
{
    constexpr bool kTex = TF != kNoTexture;
    constexpr bool kRawCopy =
        ((DEST == 2 && TF == kRgb565) || (DEST == 1 && TF == kRgb555)) && COL == kPlainColour && !FOG && !BLEND;
    std::uint8_t* const row = c.colour + y * c.colour_pitch;
    std::uint16_t* const zrow =
        reinterpret_cast<std::uint16_t*>(reinterpret_cast<std::uint8_t*>(c.depth) + y * c.depth_pitch);
    const std::uint8_t* const tex = c.tex;
    const std::intptr_t tex_pitch = c.tex_pitch;
    const int tex_w = c.tex_w, tex_h = c.tex_h;
    const std::uint8_t address_u = c.address_u, address_v = c.address_v;
    const bool wrap_pow2 =
        address_u == SR_WRAP && address_v == SR_WRAP && (tex_w & (tex_w - 1)) == 0 && (tex_h & (tex_h - 1)) == 0;
    const int mask_u = tex_w - 1, mask_v = tex_h - 1;
    const bool key0 = c.key0;
    const std::uint32_t* const pal = c.tex_palette;
    const int flat_r = c.flat_r, flat_g = c.flat_g, flat_b = c.flat_b;
    const int mr = flat_r + (flat_r >> 7), mg = flat_g + (flat_g >> 7), mb = flat_b + (flat_b >> 7);
    const int fog_r = c.fog_r, fog_g = c.fog_g, fog_b = c.fog_b;
    const std::uint8_t blend = c.blend;
    const int alpha = c.alpha;

    std::int32_t z = Fixed(t.s.At(x0, y));
    const std::int32_t dz = Fixed(t.s.dx);
    std::int32_t r = 0, g = 0, b = 0, dr = 0, dg = 0, db = 0;
    if constexpr (COL == kSmoothColour) {
        r = Fixed(t.r.At(x0, y));
        g = Fixed(t.g.At(x0, y));
        b = Fixed(t.b.At(x0, y));
        dr = Fixed(t.r.dx);
        dg = Fixed(t.g.dx);
        db = Fixed(t.b.dx);
    }
    std::int32_t f = 0, df = 0;
    if constexpr (FOG) {
        f = Fixed(t.fog.At(x0, y));
        df = Fixed(t.fog.dx);
    }
    std::int32_t u = 0, v = 0, du = 0, dv = 0;
    PerspectiveRuns runs;
    if constexpr (kTex) {
        if constexpr (PERSP) {
            runs.Begin(t, x0, y);
        } else {
            u = Fixed(t.u.At(x0, y));
            v = Fixed(t.v.At(x0, y));
            du = Fixed(t.u.dx);
            dv = Fixed(t.v.dx);
        }
    }
    const int width = c.width;
    const auto bits = [](std::int32_t d) { return static_cast<std::uint32_t>(d); };
    BlockConstants k{bits(dz), bits(dr),  bits(dg),  bits(db),  bits(df), 0,      0,     tex,   tex_pitch, tex_w,
                     tex_h,    address_u, address_v, wrap_pow2, mask_u,   mask_v, key0,  pal,   flat_r,    flat_g,
                     flat_b,   mr,        mg,        mb,        fog_r,    fog_g,  fog_b, blend, alpha};
    int first = -1, last = -1;
    int x = x0;
    while (x <= x1) {
        int end = x1 + 1;
        if constexpr (kTex && PERSP) end = runs.Next(t, x, x1, u, v, du, dv);
        if constexpr (kRawCopy) {
            if (wrap_pow2) {
                for (; x + 8 <= end; x += 8) {
                    RawCopyBlock<DEST>(row, zrow, x, static_cast<std::uint32_t>(z), static_cast<std::uint32_t>(dz),
                                       static_cast<std::uint32_t>(u), static_cast<std::uint32_t>(du),
                                       static_cast<std::uint32_t>(v), static_cast<std::uint32_t>(dv), tex, tex_pitch,
                                       static_cast<std::uint32_t>(mask_u), static_cast<std::uint32_t>(mask_v), key0,
                                       &first, &last);
                    Step(z, static_cast<std::int32_t>(static_cast<std::uint32_t>(dz) * 8u));
                    Step(u, static_cast<std::int32_t>(static_cast<std::uint32_t>(du) * 8u));
                    Step(v, static_cast<std::int32_t>(static_cast<std::uint32_t>(dv) * 8u));
                }
            }
        } else if constexpr (BLOCKS) {
            // Eight pixels at a time, then the rest of the run in one
            // block whose lanes past it are left alone, where the row
            // holds eight pixels from there.
            k.du = bits(du);
            k.dv = bits(dv);
            while (x < end && (x + 8 <= end || x + 8 <= width)) {
                const int n = std::min(8, end - x);
                ColourBlock<DEST, TF, COL, FOG, BLEND>(
                    k, row, zrow, x, n, static_cast<std::uint32_t>(z), static_cast<std::uint32_t>(r),
                    static_cast<std::uint32_t>(g), static_cast<std::uint32_t>(b), static_cast<std::uint32_t>(f),
                    static_cast<std::uint32_t>(u), static_cast<std::uint32_t>(v), &first, &last);
                const auto steps = static_cast<std::uint32_t>(n);
                Step(z, static_cast<std::int32_t>(static_cast<std::uint32_t>(dz) * steps));
                if constexpr (FOG) Step(f, static_cast<std::int32_t>(static_cast<std::uint32_t>(df) * steps));
                if constexpr (COL == kSmoothColour) {
                    Step(r, static_cast<std::int32_t>(static_cast<std::uint32_t>(dr) * steps));
                    Step(g, static_cast<std::int32_t>(static_cast<std::uint32_t>(dg) * steps));
                    Step(b, static_cast<std::int32_t>(static_cast<std::uint32_t>(db) * steps));
                }
                if constexpr (kTex) {
                    Step(u, static_cast<std::int32_t>(static_cast<std::uint32_t>(du) * steps));
                    Step(v, static_cast<std::int32_t>(static_cast<std::uint32_t>(dv) * steps));
                }
                x += n;
            }
        }
        for (; x < end; ++x) {
            const std::uint32_t key = static_cast<std::uint32_t>(z ^ INT32_MIN) >> 16;
            if (key < zrow[x]) {
                if constexpr (kRawCopy) {
                    // The texel is already the pixel: widening its channels
                    // and packing them again gives it back (without the
                    // unused top bit of RGB 555).
                    const int tx_x = wrap_pow2 ? (u >> 16) & mask_u : Address(u >> 16, tex_w, address_u);
                    const int tx_y = wrap_pow2 ? (v >> 16) & mask_v : Address(v >> 16, tex_h, address_v);
                    const std::uint16_t raw = reinterpret_cast<const std::uint16_t*>(tex + tx_y * tex_pitch)[tx_x];
                    if (!(key0 && raw == 0)) {
                        reinterpret_cast<std::uint16_t*>(row)[x] = DEST == 1 ? raw & 0x7FFF : raw;
                        zrow[x] = static_cast<std::uint16_t>(key);
                        first = first < 0 ? x : first;
                        last = x;
                    }
                } else {
                    int cr, cg, cb;
                    bool keyed = false;
                    if constexpr (kTex) {
                        int tx_x, tx_y;
                        if (wrap_pow2) {
                            tx_x = (u >> 16) & mask_u;
                            tx_y = (v >> 16) & mask_v;
                        } else {
                            tx_x = Address(u >> 16, tex_w, address_u);
                            tx_y = Address(v >> 16, tex_h, address_v);
                        }
                        std::uint32_t raw;
                        const std::uint32_t tx = TexelOf<TF>(tex + tx_y * tex_pitch, tx_x, pal, &raw);
                        keyed = key0 && raw == 0;
                        cr = static_cast<int>(tx >> 16 & 255);
                        cg = static_cast<int>(tx >> 8 & 255);
                        cb = static_cast<int>(tx & 255);
                        if constexpr (COL == kSmoothColour) {
                            const int sr = r >> 16, sg = g >> 16, sb = b >> 16;
                            cr = cr * (sr + (sr >> 7)) >> 8;
                            cg = cg * (sg + (sg >> 7)) >> 8;
                            cb = cb * (sb + (sb >> 7)) >> 8;
                        } else if constexpr (COL == kFlatModulated) {
                            cr = cr * mr >> 8;
                            cg = cg * mg >> 8;
                            cb = cb * mb >> 8;
                        }
                    } else if constexpr (COL == kSmoothColour) {
                        cr = r >> 16;
                        cg = g >> 16;
                        cb = b >> 16;
                    } else {
                        cr = flat_r;
                        cg = flat_g;
                        cb = flat_b;
                    }
                    if (!keyed) {
                        if constexpr (FOG) {
                            const int fa = std::clamp(f >> 16, 0, 256);
                            cr += (fog_r - cr) * fa >> 8;
                            cg += (fog_g - cg) * fa >> 8;
                            cb += (fog_b - cb) * fa >> 8;
                        }
                        if constexpr (BLEND) {
                            int hr, hg, hb;
                            Unpack<DEST>(c, row, x, &hr, &hg, &hb);
                            Blend(blend, alpha, hr, hg, hb, cr, cg, cb);
                        }
                        Store<DEST>(row, x, Pack<DEST>(c, cr, cg, cb));
                        zrow[x] = static_cast<std::uint16_t>(key);
                        first = first < 0 ? x : first;
                        last = x;
                    }
                }
            }
            Step(z, dz);
            if constexpr (FOG) Step(f, df);
            if constexpr (COL == kSmoothColour) {
                Step(r, dr);
                Step(g, dg);
                Step(b, db);
            }
            if constexpr (kTex) {
                Step(u, du);
                Step(v, dv);
            }
        }
    }
    NoteRowWritten(c, first, last, y);
}

template <int DEST, int TF, int COL, bool PERSP, bool FOG, bool BLEND>
void FastSpan(SrContext& c, const SrSetup& t, int y, int x0, int x1)
{
    FastSpanBody<DEST, TF, COL, PERSP, FOG, BLEND>(c, t, y, x0, x1);
}

// The texel-copying spans again, compiled for AVX2: chosen at run time on
// processors that have it.
template <int DEST, bool PERSP>
[[gnu::target("avx2")]] void RawCopySpanAvx2(SrContext& c, const SrSetup& t, int y, int x0, int x1)
{
    FastSpanBody<DEST, DEST == 2 ? kRgb565 : kRgb555, kPlainColour, PERSP, false, false>(c, t, y, x0, x1);
}

bool g_avx2_allowed = true;

bool HasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has && g_avx2_allowed;
}

// The specialised loops, indexed by destination (0: RGB 555, 1: RGB 565),
// texel format, colouring, perspective, fog and blending.
constexpr int kFastSpans = 2 * kTexFormats * kColourModes * 2 * 2 * 2;

// The specialised spans again, compiled for AVX2, where the blocks of
// eight pixels fill one register per value.
template <int DEST, int TF, int COL, bool PERSP, bool FOG, bool BLEND>
[[gnu::target("avx2")]] void FastSpanAvx2(SrContext& c, const SrSetup& t, int y, int x0, int x1)
{
    FastSpanBody<DEST, TF, COL, PERSP, FOG, BLEND, true>(c, t, y, x0, x1);
}

template <int I, bool AVX2>
constexpr SpanFn FastSpanAt()
{
    constexpr int blend = I % 2, fog = I / 2 % 2, persp = I / 4 % 2, col = I / 8 % kColourModes,
                  tf = I / (8 * kColourModes) % kTexFormats, dest = I / (8 * kColourModes * kTexFormats);
    if constexpr (AVX2)
        return &FastSpanAvx2<dest + 1, tf, col, persp != 0, fog != 0, blend != 0>;
    else
        return &FastSpan<dest + 1, tf, col, persp != 0, fog != 0, blend != 0>;
}

template <bool AVX2, int... I>
constexpr std::array<SpanFn, kFastSpans> FastSpanTable(std::integer_sequence<int, I...>)
{
    return {FastSpanAt<I, AVX2>()...};
}

constexpr std::array<SpanFn, kFastSpans> kFastSpanTable =
    FastSpanTable<false>(std::make_integer_sequence<int, kFastSpans>{});
constexpr std::array<SpanFn, kFastSpans> kFastSpanTableAvx2 =
    FastSpanTable<true>(std::make_integer_sequence<int, kFastSpans>{});

}  // namespace

void SrAllowAvx2(bool allowed) { g_avx2_allowed = allowed; }

SrSpanFn SrChooseFastSpan(const SrContext& c)
{
    if (c.colour_type != VX_PMT_RGB_555 && c.colour_type != VX_PMT_RGB_565) return nullptr;
    if (!c.depth || !c.depth_write || c.depth_test != SR_LESS || c.forced_depth >= 0 || c.bilinear) return nullptr;
    const bool tex = c.tex != nullptr;
    // Opaque colour without a texture or fog is as quick in the plain loop;
    // only a smooth one drawn eight pixels at a time is quicker.
    if (!tex && !c.fog && c.blend == SR_OPAQUE && !(c.smooth && HasAvx2())) return nullptr;
    // The indexed loop keeps what it draws: its smooth colour rounds by a
    // quarter where the general loop truncates, so its pictures are its own.
    if (tex && c.wrap_pow2_index && c.modulate && !c.fog && !c.key0 && c.blend == SR_OPAQUE) return nullptr;
    int tf = kNoTexture;
    if (tex) {
        switch (c.tex_type) {
        case VX_PMT_INDEX_8: tf = kIndex8; break;
        case VX_PMT_RGB_555: tf = kRgb555; break;
        case VX_PMT_RGB_565: tf = kRgb565; break;
        case VX_PMT_RGB_888: tf = kRgb888; break;
        default: tf = kRgbx888; break;
        }
    }
    const int col = tex ? (c.modulate ? (c.smooth ? kSmoothColour : kFlatModulated) : kPlainColour)
                        : (c.smooth ? kSmoothColour : kPlainColour);
    const int persp = tex && c.perspective ? 1 : 0;
    const int dest = c.colour_type == VX_PMT_RGB_565 ? 1 : 0;
    const int index = ((((dest * kTexFormats + tf) * kColourModes + col) * 2 + persp) * 2 + (c.fog ? 1 : 0)) * 2 +
                      (c.blend != SR_OPAQUE ? 1 : 0);
    if (dest == 0 && tf == kRgb555 && col == kPlainColour && !c.fog && c.blend == SR_OPAQUE && HasAvx2())
        return persp ? &RawCopySpanAvx2<1, true> : &RawCopySpanAvx2<1, false>;
    if (dest == 1 && tf == kRgb565 && col == kPlainColour && !c.fog && c.blend == SR_OPAQUE && HasAvx2())
        return persp ? &RawCopySpanAvx2<2, true> : &RawCopySpanAvx2<2, false>;
    return (HasAvx2() ? kFastSpanTableAvx2 : kFastSpanTable)[static_cast<std::size_t>(index)];
}
}  // namespace softrend
