// The rasteriser's specialised span loops against its plain ones: the same
// triangles drawn through both must leave the same colour and depth
// buffers, byte for byte, and the same written rectangle, for every
// destination, texel format and state.
#include "drivers/softrend/SrFastSpans.h"
#include "drivers/softrend/SrRaster.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/pixelmap/VxPixelmap.h"

namespace softrend {
namespace {

constexpr int kW = 40, kH = 32;

// A fixed stream of numbers, the same on every run.
class Numbers {
public:
    float Next(float lo, float hi)
    {
        state_ = state_ * 1664525u + 1013904223u;
        return lo + (hi - lo) * static_cast<float>(state_ >> 8) / 16777216.0f;
    }

private:
    std::uint32_t state_ = 12345;
};

// A texture of w x h texels of one type; every seventh texel is 0, so a
// key has something to leave out.
struct Texture {
    std::vector<std::uint8_t> texels;
    std::intptr_t pitch = 0;
    int w = 0, h = 0;
    std::uint8_t type = 0;

    Texture(std::uint8_t t, int width, int height) : w(width), h(height), type(t)
    {
        const int bytes = t == VX_PMT_INDEX_8 ? 1 : t == VX_PMT_RGB_888 ? 3 : t == VX_PMT_RGBX_888 ? 4 : 2;
        pitch = w * bytes + 4;  // rows longer than their texels
        texels.assign(static_cast<std::size_t>(pitch * h), 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int i = y * w + x;
                const std::uint32_t value = i % 7 == 0 ? 0u : 0x9E3779B9u * static_cast<std::uint32_t>(i + 1);
                for (int k = 0; k < bytes; ++k)
                    texels[static_cast<std::size_t>(y * pitch + x * bytes + k)] =
                        static_cast<std::uint8_t>(value >> (8 * k));
            }
    }
};

// A colour buffer with a pattern to blend over and a depth buffer with
// near, middle and far keys.
struct Target {
    std::vector<std::uint16_t> colour, depth;
    Target() : colour(kW * kH), depth(kW * kH)
    {
        for (int i = 0; i < kW * kH; ++i) {
            colour[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(i * 2654435761u >> 7);
            depth[static_cast<std::size_t>(i)] = i % 5 == 0 ? 0x6000 : i % 5 == 1 ? 0xA000 : 0xFFFF;
        }
    }
};

// What a case varies beyond the destination and the texel format.
struct State {
    int colouring;  // 0 plain, 1 flat modulated, 2 smooth
    bool perspective, fog, key;
    std::uint8_t blend, address;
};

SrContext MakeContext(Target& target, std::uint8_t dest, const Texture* tex, const State& s)
{
    SrContext c;
    c.colour = reinterpret_cast<std::uint8_t*>(target.colour.data());
    c.colour_pitch = kW * 2;
    c.colour_type = dest;
    c.depth = target.depth.data();
    c.depth_pitch = kW * 2;
    c.width = kW;
    c.height = kH;
    if (tex) {
        c.tex = tex->texels.data();
        c.tex_pitch = tex->pitch;
        c.tex_w = tex->w;
        c.tex_h = tex->h;
        c.tex_type = tex->type;
        c.address_u = s.address;
        c.address_v = s.address;
        c.key0 = s.key;
        const bool pow2 = (tex->w & (tex->w - 1)) == 0 && (tex->h & (tex->h - 1)) == 0;
        c.wrap_pow2_index = tex->type == VX_PMT_INDEX_8 && pow2 && s.address == SR_WRAP;
        c.mask_u = tex->w - 1;
        c.mask_v = tex->h - 1;
        for (int i = 0; i < 256; ++i)
            c.tex_palette[i] = static_cast<std::uint32_t>(i) * 0x0103F7u & 0xFFFFFF;
    }
    c.smooth = s.colouring == 2;
    c.modulate = tex && s.colouring != 0;
    c.flat_r = 200;
    c.flat_g = 129;
    c.flat_b = 37;
    c.perspective = s.perspective;
    c.fog = s.fog;
    c.fog_r = 30;
    c.fog_g = 140;
    c.fog_b = 250;
    c.blend = s.blend;
    c.alpha = s.blend == SR_OPAQUE ? 256 : 170;
    return c;
}

// Draws the same fixed set of triangles: large and small, both windings,
// overlapping, partly off the buffer, each drawn twice at the same
// depths, with texture coordinates far outside the texture and colours
// and fog over their whole range.
void DrawTriangles(SrContext& c)
{
    Numbers n;
    for (int i = 0; i < 14; ++i) {
        SrVertex v[3];
        for (SrVertex& p : v) {
            p.x = n.Next(-8, kW + 8);
            p.y = n.Next(-8, kH + 8);
            p.s = n.Next(-32000, 32000);
            p.iw = n.Next(0.1f, 2.0f);
            p.r = n.Next(0, 255);
            p.g = n.Next(0, 255);
            p.b = n.Next(0, 255);
            p.u = n.Next(-40, 60);
            p.v = n.Next(-40, 60);
            p.fog = n.Next(0, 1);
        }
        SrTriangle(c, v[0], v[1], v[2]);
        // Again at the same depths with other texels and colours: a test
        // that lets equal depths through shows here.
        for (SrVertex& p : v) {
            p.u += 5;
            p.v += 3;
            p.r = 255 - p.r;
        }
        SrTriangle(c, v[0], v[1], v[2]);
    }
}

// Whether the pixel (i, j) lies in the triangle by its three edge
// functions in sixteenths of a pixel, with the top-left rule: the
// definition the rasteriser's row bounds must meet.
bool Covers(const SrVertex* v, int i, int j)
{
    std::int64_t X[3], Y[3];
    for (int k = 0; k < 3; ++k) {
        X[k] = std::llround(static_cast<double>(v[k].x) * 16);
        Y[k] = std::llround(static_cast<double>(v[k].y) * 16);
    }
    const std::int64_t area = (X[1] - X[0]) * (Y[2] - Y[0]) - (X[2] - X[0]) * (Y[1] - Y[0]);
    if (area == 0) return false;
    if (area < 0) {
        std::swap(X[1], X[2]);
        std::swap(Y[1], Y[2]);
    }
    const std::int64_t px = 16 * i + 8, py = 16 * j + 8;
    for (int k = 0; k < 3; ++k) {
        const int l = (k + 1) % 3;
        const std::int64_t ex = X[l] - X[k], ey = Y[l] - Y[k];
        const bool top_left = ey < 0 || (ey == 0 && ex > 0);
        if (ex * (py - Y[k]) - ey * (px - X[k]) < (top_left ? 0 : 1)) return false;
    }
    return true;
}

// Rows are bounded by edges walked from row to row: slivers, horizontal
// and vertical edges, corners on pixel centres and corners far off the
// buffer cover exactly the pixels their edge functions hold.
TEST(SrRaster, TrianglesCoverThePixelsTheirEdgesHold)
{
    struct Case {
        float x[3], y[3];
    };
    const Case cases[] = {
        {{2.5f, 30.5f, 2.5f}, {2.5f, 2.5f, 20.5f}},        // corners on pixel centres
        {{0.3f, 39.7f, 20.1f}, {0.2f, 1.1f, 31.9f}},       // wide, near the buffer's sides
        {{-5000, 5000, 17.25f}, {-300.5f, 12.75f, 9000}},  // far off the buffer
        {{3.1f, 37.9f, 3.2f}, {4.0f, 5.1f, 28.7f}},        // a long sliver
        {{10, 10.0625f, 30}, {1, 31, 16}},                 // a vertical left edge
        {{5.5f, 35.5f, 20}, {10.5f, 10.5f, 30}},           // a horizontal top edge
        {{5.5f, 35.5f, 20}, {20.5f, 20.5f, 1}},            // a horizontal bottom edge
        {{12.03f, 12.97f, 25.4f}, {-1e5f, 1e5f, 16.6f}},   // a needle through every row
        {{-1e6f, 1e6f, 0}, {-1e6f, -1e6f, 1e6f}},          // the whole buffer
        {{2.5f, 12.5f, 30.5f}, {2.5f, 22.5f, 2.5f}},       // edges through every other pixel centre
        {{20.5f, 10.5f, 0.5f}, {1.5f, 21.5f, 11.5f}},
    };
    for (const Case& k : cases) {
        for (const bool reverse : {false, true}) {
            SrVertex v[3] = {};
            for (int n = 0; n < 3; ++n) {
                const int m = reverse ? 2 - n : n;
                v[n].x = k.x[m];
                v[n].y = k.y[m];
            }
            std::vector<std::uint16_t> colour(kW * kH, 0), depth(kW * kH, 0xFFFF);
            SrContext c;
            c.colour = reinterpret_cast<std::uint8_t*>(colour.data());
            c.colour_pitch = kW * 2;
            c.colour_type = VX_PMT_RGB_565;
            c.depth = depth.data();
            c.depth_pitch = kW * 2;
            c.width = kW;
            c.height = kH;
            c.depth_test = SR_ALWAYS;
            SrTriangle(c, v[0], v[1], v[2]);
            std::string drawn, expected;
            for (int j = 0; j < kH; ++j) {
                for (int i = 0; i < kW; ++i) {
                    drawn += colour[static_cast<std::size_t>(j * kW + i)] ? '#' : '.';
                    expected += Covers(v, i, j) ? '#' : '.';
                }
                drawn += '\n';
                expected += '\n';
            }
            EXPECT_EQ(drawn, expected) << "corners (" << k.x[0] << ", " << k.y[0] << ") (" << k.x[1] << ", " << k.y[1]
                                       << ") (" << k.x[2] << ", " << k.y[2] << ")";
            EXPECT_NE(drawn.find('#'), std::string::npos);
        }
    }
}

using Param = std::tuple<std::uint8_t, int>;  // destination, texel format (-1: none)

class SrRasterSpans : public ::testing::TestWithParam<Param> {};

TEST_P(SrRasterSpans, SpecialisedLoopsDrawAsThePlainOnes)
{
    const auto [dest, format] = GetParam();
    int covered = 0;
    for (const bool avx2 : {true, false})
        for (const bool pow2 : {true, false}) {
            SrAllowAvx2(avx2);
            std::vector<Texture> textures;
            if (format >= 0) textures.emplace_back(static_cast<std::uint8_t>(format), pow2 ? 16 : 12, pow2 ? 8 : 6);
            for (int colouring = 0; colouring < 3; ++colouring)
                for (const bool perspective : {false, true})
                    for (const bool fog : {false, true})
                        for (const bool key : {false, true})
                            for (const std::uint8_t blend : {SR_OPAQUE, SR_STANDARD, SR_ADDITIVE, SR_REDUCE})
                                for (const std::uint8_t address : {SR_WRAP, SR_CLAMP, SR_MIRROR}) {
                                    if (format < 0 && (colouring == 1 || perspective || key || address != SR_WRAP))
                                        continue;
                                    if (format < 0 && !pow2) continue;
                                    const State s{colouring, perspective, fog, key, blend, address};
                                    const Texture* tex = textures.empty() ? nullptr : &textures[0];
                                    Target plain_target, fast_target;
                                    SrContext plain = MakeContext(plain_target, dest, tex, s);
                                    plain.plain_loops = true;
                                    SrContext fast = MakeContext(fast_target, dest, tex, s);
                                    DrawTriangles(plain);
                                    DrawTriangles(fast);
                                    SCOPED_TRACE("avx2 " + std::to_string(avx2) + " pow2 " + std::to_string(pow2) +
                                                 " colouring " + std::to_string(colouring) + " perspective " +
                                                 std::to_string(perspective) + " fog " + std::to_string(fog) + " key " +
                                                 std::to_string(key) + " blend " + std::to_string(blend) + " address " +
                                                 std::to_string(address));
                                    ASSERT_GT(plain.pixels_written, 100u);
                                    ASSERT_EQ(fast_target.colour, plain_target.colour);
                                    ASSERT_EQ(fast_target.depth, plain_target.depth);
                                    EXPECT_EQ(fast.pixels_written, plain.pixels_written);
                                    EXPECT_EQ(std::make_tuple(fast.written_x0, fast.written_y0, fast.written_x1,
                                                              fast.written_y1),
                                              std::make_tuple(plain.written_x0, plain.written_y0, plain.written_x1,
                                                              plain.written_y1));
                                    if (fast.span != plain.span) ++covered;
                                }
        }
    SrAllowAvx2(true);
    // Every state is drawn by a specialised loop, with AVX2 and without,
    // but the indexed loop's own (modulated, sides of powers of two,
    // wrapped, opaque, no fog or key) and opaque colour without a texture
    // or fog, which the plain loop draws as fast, but for smooth colour
    // with AVX2, which eight pixels at a time draw quicker.
    const int states = 2 * (format < 0 ? 2 * 2 * 4 : 2 * 3 * 2 * 2 * 2 * 4 * 3);
    const int plain = format == VX_PMT_INDEX_8 ? 2 * 2 * 2 : format < 0 ? 2 * 2 - 1 : 0;
    EXPECT_EQ(covered, states - plain);
}

INSTANTIATE_TEST_SUITE_P(FormatsAndStates, SrRasterSpans,
                         ::testing::Combine(::testing::Values(VX_PMT_RGB_555, VX_PMT_RGB_565),
                                            ::testing::Values(-1, VX_PMT_INDEX_8, VX_PMT_RGB_555, VX_PMT_RGB_565,
                                                              VX_PMT_RGB_888, VX_PMT_RGBX_888)));

}  // namespace
}  // namespace softrend
