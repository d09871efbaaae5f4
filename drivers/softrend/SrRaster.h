// The software renderer's rasteriser: triangles, lines and points of
// projected vertices into a colour buffer (8-bit indexed, RGB 555 or RGB
// 565) and a 16-bit depth buffer.
//
// Triangles are set up in 28.4 fixed point with a top-left fill rule:
// each row's span comes from the three edge functions solved exactly in
// integers, so that triangles sharing an edge neither overlap nor leave a
// gap. The span routine is chosen per draw from a table of specialised
// loops (destination type, textured or not, flat or smooth colour,
// perspective or affine, and a general loop for blending, fog and keyed
// texels), or from the specialised loops of 16-bit buffers with their SIMD
// (SrFastSpans). Perspective spans divide once every 16 pixels and step
// affinely in between. Nothing here allocates.
#pragma once

#include <cstdint>

#include "engine/core/VxTypes.h"

namespace softrend {

// A vertex on the screen: position in the engine's screen mapping (pixel
// (i, j) is sampled at i + 0.5, j + 0.5), the screen depth value
// (-32767 z/w), 1/w, colour 0..255 per channel, texture coordinates in
// texels and the fog amount 0..1.
struct SrVertex {
    float x, y, s, iw;
    float r, g, b;
    float u, v;
    float fog;
};

// Texture addressing per axis.
enum SrAddress : std::uint8_t { SR_WRAP = 0, SR_CLAMP = 1, SR_MIRROR = 2 };

// Blending of a pixel with what the colour buffer holds.
enum SrBlend : std::uint8_t { SR_OPAQUE = 0, SR_STANDARD = 1, SR_ADDITIVE = 2, SR_REDUCE = 3 };

// Depth tests; SR_ALWAYS passes every pixel.
enum SrDepthTest : std::uint8_t {
    SR_LESS = 0,
    SR_LESS_EQUAL,
    SR_GREATER,
    SR_GREATER_EQUAL,
    SR_EQUAL,
    SR_NOT_EQUAL,
    SR_ALWAYS
};

struct SrContext;
// A triangle's attribute planes, made by its set-up and read by its spans.
struct SrSetup;
// Draws the pixels x0..x1 of row y of a triangle.
using SrSpanFn = void (*)(SrContext& c, const SrSetup& t, int y, int x0, int x1);

// Everything a span needs, resolved from the renderer state once per draw.
struct SrContext {
    // Destination.
    std::uint8_t* colour = nullptr;  // pixel (0, 0)
    std::intptr_t colour_pitch = 0;  // bytes
    std::uint8_t colour_type = 0;    // VX_PMT_INDEX_8, _RGB_555 or _RGB_565
    std::uint16_t* depth = nullptr;  // pixel (0, 0), or null for no depth buffer
    std::intptr_t depth_pitch = 0;   // bytes
    int width = 0, height = 0;
    // Inverse colour cube for 8-bit destinations: 5 bits of red, green and
    // blue to the nearest palette index; the destination palette as RGB.
    const std::uint8_t* inverse = nullptr;
    const std::uint32_t* dest_palette = nullptr;
    // Texture: texel rows, size, type and its palette as 0x00RRGGBB.
    const std::uint8_t* tex = nullptr;
    std::intptr_t tex_pitch = 0;
    int tex_w = 0, tex_h = 0;
    std::uint8_t tex_type = 0;
    std::uint8_t address_u = SR_WRAP, address_v = SR_WRAP;
    bool key0 = false;      // texels of value 0 are not drawn
    bool bilinear = false;  // blend the four nearest texels
    // An indexed texture of power-of-two sides, wrapped both ways: the
    // masks of its sides.
    bool wrap_pow2_index = false;
    int mask_u = 0, mask_v = 0;
    std::uint32_t tex_palette[256] = {};
    // Colour: flat colour 0..255 per channel (used when not smooth) and
    // whether the texel is multiplied by the colour.
    bool smooth = false;
    bool modulate = true;
    int flat_r = 255, flat_g = 255, flat_b = 255;
    // Depth.
    std::uint8_t depth_test = SR_LESS;
    bool depth_write = true;
    int forced_depth = -1;  // -1: the interpolated key; else this key
    // Blending, opacity 0..256, fog.
    std::uint8_t blend = SR_OPAQUE;
    int alpha = 256;
    bool fog = false;
    int fog_r = 0, fog_g = 0, fog_b = 0;
    bool perspective = false;
    // The game's 8-bit tables, when it gives them (else null): shade and
    // fog tables of 256 columns and a row per level (the last row full
    // brightness, full fog), a blend table of 256 rows by source index and
    // 256 columns by the index held.
    const std::uint8_t* shade_table = nullptr;
    std::intptr_t shade_pitch = 0;
    int shade_rows = 0;
    const std::uint8_t* fog_table = nullptr;
    std::intptr_t fog_pitch = 0;
    int fog_rows = 0;
    const std::uint8_t* blend_table = nullptr;
    std::intptr_t blend_pitch = 0;
    // The rectangle of pixels written, widened by every draw.
    int written_x0 = 1 << 30, written_y0 = 1 << 30, written_x1 = -(1 << 30), written_y1 = -(1 << 30);
    std::uint64_t pixels_written = 0;
    // The span loop for this state, chosen at the first triangle drawn
    // with it. Whoever changes a field the choice reads (anything but the
    // flat colour) after drawing sets it back to null.
    SrSpanFn span = nullptr;
    // Draws with the plain loops only (the general loop and the indexed
    // texture loop), never a specialised one: the yardstick the
    // specialised loops are checked against.
    bool plain_loops = false;
};

// The depth key of a screen depth value, as the engine orders points: the
// 16.16 fixed value truncated towards zero with its sign bit flipped,
// shifted down by 16.
inline std::uint16_t SrDepthKey(float s)
{
    if (s != s) return 0x8000;  // as the engine orders a NaN: zero
    if (s <= -32768.0f) return 0;
    if (s >= 32768.0f) return 0xFFFF;
    const auto fixed = static_cast<std::int32_t>(s * 65536.0f);
    return static_cast<std::uint16_t>((static_cast<std::uint32_t>(fixed) ^ 0x80000000u) >> 16);
}

// A colour channel bounded to 0..255; what is not a number is 0, so that
// a broken lighting value draws black rather than an index far outside
// the inverse colour cube.
inline float SrChannel(float v) { return v > 0.0f ? (v < 255.0f ? v : 255.0f) : 0.0f; }

// A colour 0x00RRGGBB as a destination pixel value.
std::uint32_t SrPack(const SrContext& c, int r, int g, int b);

// Draws a triangle; vertices may come in either winding.
void SrTriangle(SrContext& c, const SrVertex& a, const SrVertex& b, const SrVertex& d);
// Sets up a triangle and, with worker threads on, keeps it for SrFlush;
// with them off draws it at once. The context must stay unchanged (but for
// its flat colour, which is kept per triangle) until the flush.
void SrTriangleQueued(SrContext& c, const SrVertex& a, const SrVertex& b, const SrVertex& d);
// Draws the kept triangles in bands of rows, one band per worker, in the
// order they were given, and adds what each wrote to its context: the
// pixels and bounds are exactly those of drawing them one after another.
void SrFlush();
// Draws a line with its end pixels, and one point, in the colour of the
// first vertex (smooth lines interpolate), depth tested.
void SrLine(SrContext& c, const SrVertex& a, const SrVertex& b);
void SrPoint(SrContext& c, const SrVertex& a);

// Fills the inverse colour cube (32768 entries) from a palette of 256.
void SrBuildInverse(std::uint8_t* cube, const std::uint32_t* palette);

}  // namespace softrend
