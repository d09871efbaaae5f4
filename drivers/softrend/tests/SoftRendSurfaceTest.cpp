// Colour, texture, depth and blending of the software renderer, drawn
// through the engine's scene render with the parallel camera of
// SoftRendScene (view x maps to pixel x + 16.5 across, y to 12.5 - y).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drivers/softrend/tests/SoftRendScene.h"
#include "engine/objdb/VxEnable.h"

namespace {

// The red, green and blue of a 565 pixel, widened to eight bits.
struct Rgb {
    int r, g, b;
};
Rgb Of565(vx_uint32 p)
{
    return {static_cast<int>((p >> 11 & 31) << 3), static_cast<int>((p >> 5 & 63) << 2),
            static_cast<int>((p & 31) << 3)};
}

class SoftRendSurface : public SoftRendScene {
protected:
    void SetUp() override { Open(VX_PMT_RGB_565); }

    // An indexed texture of the given texels (rows top to bottom) whose
    // palette entry i is red i * 60, green i * 30, blue 0.
    vx_pixelmap* Texture(const char* name, int w, int h, const std::vector<vx_uint8>& texels)
    {
        vx_pixelmap* pal = VxPixelmapAllocate(VX_PMT_RGBX_888, 1, 256, nullptr, 0);
        for (int i = 0; i < 256; ++i) {
            auto* p = static_cast<vx_uint8*>(pal->pixels) + i * pal->row_bytes;
            p[1] = static_cast<vx_uint8>(i * 30);
            p[2] = static_cast<vx_uint8>(i * 60);
        }
        vx_pixelmap* tex = VxPixelmapAllocate(VX_PMT_INDEX_8, w, h, nullptr, 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                static_cast<vx_uint8*>(tex->pixels)[y * tex->row_bytes + x] =
                    texels[static_cast<std::size_t>(y * w + x)];
        tex->map = pal;
        tex->identifier = const_cast<char*>(name);
        VxMapAdd(tex);
        return tex;
    }
    static vx_uint32 TexelColour(int i)
    {
        return P565(static_cast<vx_uint32>(i * 60 & 255) << 16 | static_cast<vx_uint32>(i * 30 & 255) << 8);
    }
    // Renders one more scene into the same buffers with only actor a
    // (besides the camera), then frees it.
    void RenderAlone(vx_actor* a)
    {
        Render();
        VxActorFree(a);
    }
};

TEST_F(SoftRendSurface, SmoothColoursInterpolateFlatFacesKeepTheirOwn)
{
    vx_material* smooth = Material("smooth", 0xFFFFFF, VX_MATF_PRELIT | VX_MATF_SMOOTH);
    vx_model* q = Quads("ramp", {Rect(-4.5f, -0.5f, 3.5f, 0.5f, -10)}, {smooth});
    for (int v : {0, 3})
        q->vertices[v].red = q->vertices[v].grn = q->vertices[v].blu = 0;
    VxModelUpdate(q, VX_MODEL_UPDATE_ALL);
    RenderAlone(Place(q));
    // Red at pixel centres: 255 (i + 0.5) / 8, then cut to five bits.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(Pixel(12 + i, 12) >> 11, static_cast<vx_uint32>(255 * (2 * i + 1) / 16 >> 3)) << i;

    Clear();
    vx_material* flat = Material("flat", 0xFFFFFF, VX_MATF_PRELIT);
    vx_model* f = Quads("faces", {Rect(-4, -4, 4, 4, -10)}, {flat});
    f->faces[0].red = 255;  // the lower right half
    f->faces[1].blu = 255;  // the upper left half
    VxModelUpdate(f, VX_MODEL_UPDATE_ALL);
    RenderAlone(Place(f));
    EXPECT_EQ(Pixel(19, 15), P565(0xFF0000));
    EXPECT_EQ(Pixel(13, 9), P565(0x0000FF));
}

struct AddressCase {
    const char* name;
    vx_uint32 mode;
    int texels[8];
};

class SoftRendAddress : public SoftRendSurface, public ::testing::WithParamInterface<AddressCase> {};

// Four texels across, mapped twice over eight pixels: one texel a pixel.
TEST_P(SoftRendAddress, TexelsAcrossARow)
{
    vx_pixelmap* tex = Texture("row", 4, 1, {1, 2, 3, 4});
    vx_material* m = Material("m", 0xFFFFFF, VX_MATF_DECAL);
    m->colour_map = tex;
    m->mode = GetParam().mode;
    m->map_transform.m[0][0] = 2;
    VxMaterialUpdate(m, VX_MODEL_UPDATE_ALL);
    RenderAlone(Place(Quads("q", {Rect(-4.5f, -0.5f, 3.5f, 0.5f, -10)}, {m})));
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(Pixel(12 + i, 12), TexelColour(GetParam().texels[i])) << "pixel " << i;
}

INSTANTIATE_TEST_SUITE_P(Modes, SoftRendAddress,
                         ::testing::Values(AddressCase{"wrap", 0, {1, 2, 3, 4, 1, 2, 3, 4}},
                                           AddressCase{"clamp", 0x2, {1, 2, 3, 4, 4, 4, 4, 4}},
                                           AddressCase{"mirror", 0x1, {1, 2, 3, 4, 4, 3, 2, 1}},
                                           AddressCase{"clamp wins over mirror", 0x3, {1, 2, 3, 4, 4, 4, 4, 4}}),
                         [](const ::testing::TestParamInfo<AddressCase>& i) {
                             std::string s = i.param.name;
                             for (char& c : s)
                                 if (c == ' ') c = '_';
                             return s;
                         });

// A floor running away from a perspective camera, two texels deep: the
// change of texel lies where the floor's middle projects, not half-way
// down its picture.
TEST_F(SoftRendSurface, PerspectiveCorrectTexels)
{
    cam.type = 1;
    cam.field_of_view = 16384;
    cam.aspect = 32.0f / 24.0f;
    vx_pixelmap* tex = Texture("rows", 1, 2, {1, 2});
    vx_material* m = Material("m", 0xFFFFFF, VX_MATF_DECAL | VX_MATF_PERSPECTIVE);
    m->colour_map = tex;
    VxMaterialUpdate(m, VX_MODEL_UPDATE_ALL);
    // v = 0 at the near edge (z = -2, row 21.5), 1 at the far edge
    // (z = -8, row 14.75); the middle (z = -5) lies at row 16.1, while
    // half-way down the picture is row 18.1.
    Place(Quads("floor", {{{{-3, -1.5f, -2}}, {{3, -1.5f, -2}}, {{3, -1.5f, -8}}, {{-3, -1.5f, -8}}}}, {m}));
    Render();
    ASSERT_EQ(VxZbSceneRenderBegin(world, camera, colour, depth), VX_OK);
    vx_vector3 mid{}, point{{0, -1.5f, -5}};
    ASSERT_EQ(VxModelPointToScreen(&mid, &point) & 0xFFF, 0u);
    VxZbSceneRenderEnd();
    const int row = static_cast<int>(mid.v[1]);
    ASSERT_EQ(row, 16);
    // Texel row 0 of the map is v 0..0.5: the near half, below the middle.
    EXPECT_EQ(Pixel(16, row - 1), TexelColour(2));
    EXPECT_EQ(Pixel(16, row), TexelColour(1));
    // Above half-way down the picture, yet near: affine mapping gets it wrong.
    EXPECT_EQ(Pixel(16, row + 1), TexelColour(1));
}

// Texels of index 0 are not drawn with z transparency: neither colour nor
// depth changes there.
TEST_F(SoftRendSurface, IndexZeroTexelsAreTransparent)
{
    vx_material* back = Material("back", 0x0000FF);
    RenderAlone(Place(Quads("back", {Rect(-8, -4, 8, 4, -50)}, {back})));
    const vx_uint16 back_depth = Depth(14, 12);
    vx_pixelmap* tex = Texture("holes", 2, 1, {0, 3});
    vx_material* m = Material("m", 0xFFFFFF, VX_MATF_DECAL | 0x200000);
    m->colour_map = tex;
    VxMaterialUpdate(m, VX_MODEL_UPDATE_ALL);
    RenderAlone(Place(Quads("q", {Rect(-2.5f, -0.5f, -0.5f, 0.5f, -10)}, {m})));
    EXPECT_EQ(Pixel(14, 12), P565(0x0000FF));
    EXPECT_EQ(Depth(14, 12), back_depth);
    EXPECT_EQ(Pixel(15, 12), TexelColour(3));
    EXPECT_LT(Depth(15, 12), back_depth);
}

// Modulate multiplies the texel by the lit colour; decal shows the texel.
TEST_F(SoftRendSurface, DecalAndModulate)
{
    vx_pixelmap* tex = Texture("one", 1, 1, {2});  // red 120, green 60
    struct Case {
        vx_uint32 flags;
        vx_uint32 expected;
    };
    // Lit by its ambient factor only: colour 0x808080 times 1.
    for (const Case c : {Case{VX_MATF_LIGHT, P565(0x3C1E00)}, Case{VX_MATF_LIGHT | VX_MATF_DECAL, TexelColour(2)}}) {
        Clear();
        vx_material* m = Material("m", 0x808080, c.flags);
        m->colour_map = tex;
        m->ka = 1;
        m->kd = 0;
        VxMaterialUpdate(m, VX_MODEL_UPDATE_ALL);
        RenderAlone(Place(Quads("q", {Rect(-2, -2, 2, 2, -10)}, {m})));
        EXPECT_EQ(Pixel(16, 12), c.expected) << std::hex << c.flags;
    }
}

// Linear fog by the distance in front of the eye: half-way from its start
// to its end gives half the fog colour.
TEST_F(SoftRendSurface, LinearFog)
{
    vx_material* m = Material("m", 0xFFFFFF, 0x80000);
    m->fog_min = 0;
    m->fog_max = 20;
    m->fog_colour = 0x000000;
    VxMaterialUpdate(m, VX_MODEL_UPDATE_ALL);
    RenderAlone(Place(Quads("q", {Rect(-2, -2, 2, 2, -10)}, {m})));
    EXPECT_EQ(Pixel(16, 12), P565(0x7F7F7F));
}

// Depth tests and z-write modes against a quad already drawn at depth -20:
// whether the second quad shows and whether the depth changes.
struct DepthCase {
    const char* name;
    vx_uint8 depth_test, zwrite;
    vx_uint32 flags;
    float z;
    bool drawn, depth_changed;
};

class SoftRendDepth : public SoftRendSurface, public ::testing::WithParamInterface<DepthCase> {};

TEST_P(SoftRendDepth, AgainstADrawnQuad)
{
    const DepthCase& c = GetParam();
    RenderAlone(Place(Quads("first", {Rect(-4, -4, 4, 4, -20)}, {Material("first", 0x0000FF)})));
    const vx_uint16 before = Depth(16, 12);
    vx_material* m = Material("second", 0xFF0000, c.flags);
    m->depth_test = c.depth_test;
    m->zwrite_mode = c.zwrite;
    VxMaterialUpdate(m, VX_MODEL_UPDATE_ALL);
    RenderAlone(Place(Quads("second", {Rect(-2, -2, 2, 2, c.z)}, {m})));
    EXPECT_EQ(Pixel(16, 12) == P565(0xFF0000), c.drawn);
    EXPECT_EQ(Depth(16, 12) != before, c.depth_changed);
}

INSTANTIATE_TEST_SUITE_P(Modes, SoftRendDepth,
                         ::testing::Values(DepthCase{"less_nearer", 0, 0, 0, -10, true, true},
                                           DepthCase{"less_farther", 0, 0, 0, -30, false, false},
                                           DepthCase{"less_same", 0, 0, 0, -20, false, false},
                                           DepthCase{"less_or_equal_same", 2, 0, 0, -20, true, false},
                                           DepthCase{"greater_farther", 1, 0, 0, -30, true, true},
                                           DepthCase{"write_never_nearer", 0, 3, 0, -10, true, false},
                                           DepthCase{"write_always_farther", 0, 1, 0, -30, true, true},
                                           DepthCase{"force_front_farther", 0, 0, VX_MATF_FORCE_FRONT, -30, true, true},
                                           DepthCase{"force_back_nearer", 0, 0, 0x800000, -10, false, false}),
                         [](const ::testing::TestParamInfo<DepthCase>& i) { return std::string(i.param.name); });

// Two half-transparent quads handed over nearest first are drawn farthest
// first: the near one's colour lies on top.
TEST_F(SoftRendSurface, BlendedFacesDrawBackToFront)
{
    Place(Quads("far", {Rect(-4, -4, 4, 4, -40)}, {Material("far", 0xFF0000, 0, 128)}));
    Place(Quads("near", {Rect(-2, -2, 2, 2, -10)}, {Material("near", 0x00FF00, 0, 128)}));
    Render();
    const Rgb c = Of565(Pixel(16, 12));
    // Near over far: green a, red a (1 - a). Drawn as handed over, the
    // near one's depth would have kept the far one out: no red.
    EXPECT_GT(c.g, c.r);
    EXPECT_GT(c.r, 0);
    const Rgb far_only = Of565(Pixel(13, 9));
    EXPECT_GT(far_only.r, c.r);
    EXPECT_EQ(far_only.g, 0);
}

// A material's opacity reaches the renderer as the primitive's and as the
// surface's; red of opacity o over green is drawn at o / 255 once. Blending
// works on eight-bit channels in 256ths: o / 255 is 64, 129 or 193 of them,
// so red is 63, 128 or 192 and green 191, 126 or 62 before packing.
struct OpacityCase {
    const char* name;
    vx_uint8 type;
    vx_uint8 opacity;
    vx_uint32 pixel;
};

class SoftRendOpacity : public SoftRendScene, public ::testing::WithParamInterface<OpacityCase> {
protected:
    void SetUp() override { Open(GetParam().type); }
};

TEST_P(SoftRendOpacity, RedOverGreenAtTheMaterialsOpacity)
{
    Place(Quads("green", {Rect(-4, -4, 4, 4, -20)}, {Material("green", 0x00FF00)}));
    Place(Quads("red", {Rect(-2, -2, 2, 2, -10)}, {Material("red", 0xFF0000, 0, GetParam().opacity)}));
    Render();
    EXPECT_EQ(Pixel(16, 12), GetParam().pixel) << std::hex << Pixel(16, 12);
}

INSTANTIATE_TEST_SUITE_P(Opacities, SoftRendOpacity,
                         ::testing::Values(OpacityCase{"rgb565_64", VX_PMT_RGB_565, 64, 0x3DE0},
                                           OpacityCase{"rgb565_128", VX_PMT_RGB_565, 128, 0x83E0},
                                           OpacityCase{"rgb565_192", VX_PMT_RGB_565, 192, 0xC1E0},
                                           OpacityCase{"rgb555_64", VX_PMT_RGB_555, 64, 0x1EE0},
                                           OpacityCase{"rgb555_128", VX_PMT_RGB_555, 128, 0x41E0},
                                           OpacityCase{"rgb555_192", VX_PMT_RGB_555, 192, 0x60E0}),
                         [](const ::testing::TestParamInfo<OpacityCase>& i) { return std::string(i.param.name); });

// A material whose opacity changes through its surface part alone (as a
// fading particle's does, its primitive part left as it was made, opaque)
// is drawn at the new opacity: red over green, standard or added.
struct SurfaceFadeCase {
    const char* name;
    vx_uint8 blend_mode;
    vx_uint8 opacity;
    vx_uint32 pixel;
};

class SoftRendSurfaceFade : public SoftRendScene, public ::testing::WithParamInterface<SurfaceFadeCase> {
protected:
    void SetUp() override { Open(VX_PMT_RGB_565); }
};

TEST_P(SoftRendSurfaceFade, RedOverGreenAtTheSurfacesOpacity)
{
    Place(Quads("green", {Rect(-4, -4, 4, 4, -20)}, {Material("green", 0x00FF00)}));
    vx_material* red = Material("red", 0xFF0000);
    red->blend_mode = GetParam().blend_mode;
    VxMaterialUpdate(red, VX_MODEL_UPDATE_ALL);
    red->opacity = GetParam().opacity;
    VxMaterialUpdate(red, VX_MATERIAL_UPDATE_SURFACE);
    Place(Quads("red", {Rect(-2, -2, 2, 2, -10)}, {red}));
    Render();
    EXPECT_EQ(Pixel(16, 12), GetParam().pixel) << std::hex << Pixel(16, 12);
}

INSTANTIATE_TEST_SUITE_P(Fades, SoftRendSurfaceFade,
                         ::testing::Values(SurfaceFadeCase{"standard_128", 0, 128, 0x83E0},
                                           SurfaceFadeCase{"standard_0", 0, 0, 0x07E0},
                                           SurfaceFadeCase{"added_255", 5, 255, 0xFFE0},
                                           SurfaceFadeCase{"added_128", 5, 128, 0x87E0},
                                           SurfaceFadeCase{"added_0", 5, 0, 0x07E0}),
                         [](const ::testing::TestParamInfo<SurfaceFadeCase>& i) { return std::string(i.param.name); });

// Textures are read when drawn: swapping a map's pixels shows at the next
// frame without any update.
TEST_F(SoftRendSurface, SwappedTexturePixelsShowAtOnce)
{
    vx_pixelmap* tex = Texture("anim", 1, 1, {1});
    vx_material* m = Material("m", 0xFFFFFF, VX_MATF_DECAL);
    m->colour_map = tex;
    VxMaterialUpdate(m, VX_MODEL_UPDATE_ALL);
    vx_actor* a = Place(Quads("q", {Rect(-2, -2, 2, 2, -10)}, {m}));
    Render();
    EXPECT_EQ(Pixel(16, 12), TexelColour(1));
    vx_uint8 other[32] = {3};
    void* kept = tex->pixels;
    tex->pixels = other;
    Clear();
    Render();
    EXPECT_EQ(Pixel(16, 12), TexelColour(3));
    tex->pixels = kept;
    VxActorFree(a);
}

class SoftRend8 : public SoftRendScene {
protected:
    void SetUp() override { Open(VX_PMT_INDEX_8); }
};

// Without the game's tables an 8-bit buffer gets the nearest colour of its
// palette (a 6x6x6 cube, then greys).
TEST_F(SoftRend8, NearestPaletteIndex)
{
    struct Case {
        vx_uint32 rgb;
        vx_uint32 index;
    };
    for (const Case c : {Case{0xFF0000, 180}, Case{0x00FF00, 30}, Case{0x0000FF, 5}, Case{0xFFFFFF, 215},
                         Case{0x336699, 1 * 36 + 2 * 6 + 3}}) {
        Clear();
        vx_actor* a = Place(Quads("q", {Rect(-2, -2, 2, 2, -10)}, {Material("m", c.rgb)}));
        Render();
        EXPECT_EQ(Pixel(16, 12), c.index) << std::hex << c.rgb;
        VxActorFree(a);
    }
}

}  // namespace

namespace {

// The game's tables, when a material gives them, decide 8-bit pixels: the
// shade table by brightness and texel, the blend table by source and held
// index.
TEST_F(SoftRend8, GameTablesWhenGiven)
{
    auto filled = [](const char* name, int w, int h, vx_uint8 value) {
        vx_pixelmap* t = VxPixelmapAllocate(VX_PMT_INDEX_8, w, h, nullptr, 0);
        VxPixelmapFill(t, value);
        t->identifier = const_cast<char*>(name);
        return t;
    };
    vx_pixelmap* shade = filled("shade", 256, 4, 0);
    static_cast<vx_uint8*>(shade->pixels)[3 * shade->row_bytes + 9] = 77;  // full brightness, texel 9
    VxTableAdd(shade);
    vx_pixelmap* tex = filled("tex", 1, 1, 9);
    VxMapAdd(tex);
    vx_material* lit = Material("lit", 0xFFFFFF, VX_MATF_LIGHT);
    lit->colour_map = tex;
    lit->index_shade = shade;
    lit->ka = 1;
    lit->kd = 0;
    VxMaterialUpdate(lit, VX_MODEL_UPDATE_ALL);
    vx_actor* a = Place(Quads("q", {Rect(-2, -2, 2, 2, -10)}, {lit}));
    Render();
    EXPECT_EQ(Pixel(16, 12), 77u);
    VxActorFree(a);

    vx_pixelmap* blend = filled("blend", 256, 256, 0);
    static_cast<vx_uint8*>(blend->pixels)[180 * blend->row_bytes + 77] = 99;  // red over index 77
    VxTableAdd(blend);
    vx_material* glass = Material("glass", 0xFF0000, 0, 128);
    glass->index_blend = blend;
    VxMaterialUpdate(glass, VX_MODEL_UPDATE_ALL);
    a = Place(Quads("g", {Rect(-2, -2, 2, 2, -5)}, {glass}));
    Render();
    EXPECT_EQ(Pixel(16, 12), 99u);
    VxActorFree(a);
}

}  // namespace

namespace {

// Faces forced to the front, as the game's overlay pictures are, pass
// every depth test: a later one lies over an earlier one.
TEST_F(SoftRendSurface, ForcedFrontFacesStackInDrawingOrder)
{
    RenderAlone(Place(Quads("a", {Rect(-4, -4, 4, 4, -90)}, {Material("a", 0xFF0000, 0x2800)})));
    RenderAlone(Place(Quads("b", {Rect(-2, -2, 2, 2, -95)}, {Material("b", 0x00FF00, 0x2800)})));
    EXPECT_EQ(Pixel(16, 12), P565(0x00FF00));
    EXPECT_EQ(Pixel(13, 9), P565(0xFF0000));
    EXPECT_EQ(Depth(16, 12), 0);
}

// An environment map is looked up by the eye's ray reflected in the
// surface: straight back from a face turned to the eye, the map's middle.
TEST_F(SoftRendSurface, EnvironmentMapByReflection)
{
    // Three by three: the middle texel's centre is the map's.
    vx_pixelmap* tex = Texture("env", 3, 3, {0, 1, 2, 3, 4, 5, 6, 7, 8});
    vx_material* m = Material("chrome", 0xFFFFFF, VX_MATF_DECAL | VX_MATF_ENVIRONMENT_I);
    m->colour_map = tex;
    VxMaterialUpdate(m, VX_MODEL_UPDATE_ALL);
    RenderAlone(Place(Quads("q", {Rect(-2, -2, 2, 2, -10)}, {m})));
    EXPECT_EQ(Pixel(16, 12), TexelColour(4));
}

}  // namespace

namespace {

// With the engine's primitive heap, blended faces wait in it and are drawn
// far first; when it has no room they are drawn at once, in the order they
// come (the near one first, whose depth then hides the far one).
TEST_F(SoftRendSurface, BlendedFacesUseTheEnginesHeapAndDrawAtOnceWhenFull)
{
    struct Case {
        std::size_t heap_size;
        bool sorted;
    };
    for (const Case c : {Case{1 << 16, true}, Case{64, false}}) {
        Clear();
        std::vector<unsigned char> heap(c.heap_size);
        ASSERT_EQ(VxZsBegin(0, heap.data(), static_cast<vx_uint32>(heap.size())), VX_OK);
        vx_actor* f = Place(Quads("far", {Rect(-4, -4, 4, 4, -40)}, {Material("far", 0xFF0000, 0, 128)}));
        vx_actor* n = Place(Quads("near", {Rect(-2, -2, 2, 2, -10)}, {Material("near", 0x00FF00, 0, 128)}));
        Render();
        const Rgb rgb = Of565(Pixel(16, 12));
        EXPECT_GT(rgb.g, 0) << c.heap_size;
        EXPECT_EQ(rgb.r > 0, c.sorted) << c.heap_size;
        VxActorFree(f);
        VxActorFree(n);
        VxZsEnd();
    }
}

}  // namespace

namespace {

// Linear map interpolation blends the texels around each pixel's point:
// two texels stretched over eight pixels ramp from one to the other.
TEST_F(SoftRendSurface, LinearMapInterpolationRamps)
{
    vx_pixelmap* tex = Texture("two", 2, 1, {1, 4});
    vx_material* m = Material("m", 0xFFFFFF, VX_MATF_DECAL | 0x20000);
    m->colour_map = tex;
    m->mode = 0x2;  // clamped across
    VxMaterialUpdate(m, VX_MODEL_UPDATE_ALL);
    RenderAlone(Place(Quads("q", {Rect(-4.5f, -0.5f, 3.5f, 0.5f, -10)}, {m})));
    EXPECT_EQ(Pixel(12, 12), TexelColour(1));
    EXPECT_EQ(Pixel(19, 12), TexelColour(4));
    // Pixel 3 lies 3/8 of the way from texel 0's centre to texel 1's: red
    // (60 * 160 + 240 * 96) / 256.
    EXPECT_EQ(Pixel(15, 12) >> 11, static_cast<vx_uint32>(127 >> 3));
    for (int i = 0; i < 7; ++i)
        EXPECT_LE(Pixel(12 + i, 12) >> 11, Pixel(13 + i, 12) >> 11) << i;
}

}  // namespace

namespace {

// Every primitive the z-sort puts into an order table is handed to the
// insert callback with the actor, model and material being drawn; once
// the callback is cleared, the next scene calls nothing.
struct Inserted {
    void* primitive;
    void* actor;
    void* model;
    void* material;
};
std::vector<Inserted> g_inserted;
void OnInsert(void* primitive, void* actor, void* model, void* material)
{
    g_inserted.push_back({primitive, actor, model, material});
}

TEST_F(SoftRendSurface, ZSortHandsEachInsertedPrimitiveToTheCallback)
{
    std::vector<unsigned char> heap(1 << 16);
    ASSERT_EQ(VxZsBegin(0, heap.data(), static_cast<vx_uint32>(heap.size())), VX_OK);
    vx_material* m = Material("m", 0xFF0000);
    vx_model* q = Quads("q", {Rect(-2, -2, 2, 2, -10)}, {m});
    vx_actor* a = Place(q);
    a->material = m;
    const unsigned char* const start = heap.data();
    const unsigned char* const end = start + heap.size();
    for (const vx_primitive_insert_cbfn callback : {OnInsert, static_cast<vx_primitive_insert_cbfn>(nullptr)}) {
        Clear();
        g_inserted.clear();
        VxZsPrimitiveCallbackSet(callback);
        ASSERT_EQ(VxZsSceneRenderBegin(world, camera, colour), VX_OK);
        VxZsSceneRenderAdd(a);
        VxZbSceneRenderEnd();
        EXPECT_EQ(Pixel(16, 12), P565(0xFF0000));
        if (!callback) {
            EXPECT_TRUE(g_inserted.empty());
            continue;
        }
        // The quad's two triangles, each a primitive of the engine's heap.
        ASSERT_EQ(g_inserted.size(), 2u);
        EXPECT_NE(g_inserted[0].primitive, g_inserted[1].primitive);
        for (const Inserted& i : g_inserted) {
            const auto* p = static_cast<const unsigned char*>(i.primitive);
            EXPECT_TRUE(p >= start && p < end);
            EXPECT_EQ(i.actor, a);
            EXPECT_EQ(i.model, q);
            EXPECT_EQ(i.material, m);
        }
    }
    VxZsEnd();
}

}  // namespace
