#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "drivers/softrend/tests/SoftRendScene.h"
#include "engine/objdb/VxEnable.h"

namespace {

using Rows = std::vector<std::string>;

class SoftRend : public SoftRendScene {
protected:
    void SetUp() override { Open(VX_PMT_RGB_565); }
};

std::vector<vx_int32> g_rect;
void OnBounds(vx_actor*, vx_model*, vx_material*, vx_order_table*, vx_uint8, vx_matrix4*, vx_int32 rect[4])
{
    g_rect.assign(rect, rect + 4);
}

TEST_F(SoftRend, LoadedByNameAsTheDefaultRenderer)
{
    vx_object* device = nullptr;
    EXPECT_EQ(VxDevFind(&device, "softrend"), VX_OK);
    vx_object* renderer = VxV1dbRendererQuery();
    vx_value v{};
    ASSERT_EQ(renderer->dispatch->query(renderer, &v, VX_TOKEN_RENDERER_FACILITY_O), VX_OK);
    auto* facility = static_cast<vx_object*>(v.p);
    EXPECT_STREQ(facility->dispatch->identifier(facility), "Default-Renderer");
}

// Two triangles of a quad whose edges run through pixel centres: the
// left and top edges are drawn, the right and bottom ones are not, and
// the shared diagonal is drawn once (additive blending would show twice).
TEST_F(SoftRend, FillRuleOfAQuadOnPixelCentres)
{
    vx_material* m = Material("red", 0x800000);
    m->blend_mode = 5;  // additive: a pixel drawn twice would be brighter
    VxMaterialUpdate(m, VX_MODEL_UPDATE_ALL);
    Place(Quads("q", {Rect(-2, -1, 2, 1, -10)}, {m}));
    Render();
    const vx_uint32 red = P565(0x800000);
    const Rows expected = {
        "......",
        ".####.",
        ".####.",
        "......",
    };
    EXPECT_EQ(Table(13, 10, 18, 13, {{red, '#'}}), expected);
}

// Quads whose edges fall between pixel centres cover the pixels whose
// centres they hold; a row of adjacent quads leaves no gap and no overlap.
TEST_F(SoftRend, AdjacentQuadsTileWithoutGapsOrOverlap)
{
    vx_material* a = Material("a", 0x400000);
    a->blend_mode = 5;
    VxMaterialUpdate(a, VX_MODEL_UPDATE_ALL);
    Place(Quads("q", {Rect(-3.3f, -1.2f, -0.7f, 1.7f, -10), Rect(-0.7f, -1.2f, 2.2f, 1.7f, -10)}, {a}));
    Render();
    const vx_uint32 once = P565(0x400000);
    const Rows expected = {
        ".......", "######.", "######.", "######.", ".......",
    };
    // Columns 13..19, rows 10..14: x from 12.7 to 18.7, y from 10.8 to 13.7.
    EXPECT_EQ(Table(13, 10, 19, 14, {{once, '#'}}), Rows({".......", "######.", "######.", "######.", "......."}));
}

// Depth: clear 0xFFFF, the key the engine computes for a point, the test
// LESS: a nearer quad hides a farther one whichever is drawn first.
TEST_F(SoftRend, DepthKeyIsTheEnginesAndNearerWins)
{
    vx_material* near_m = Material("near", 0x00FF00);
    vx_material* far_m = Material("far", 0x0000FF);
    vx_actor* far_a = Place(Quads("far", {Rect(-4, -4, 4, 4, -50)}, {far_m}));
    Place(Quads("near", {Rect(-2, -2, 2, 2, -10)}, {near_m}));
    (void)far_a;
    Render();
    EXPECT_EQ(Pixel(16, 12), P565(0x00FF00));
    EXPECT_EQ(Pixel(13, 12), P565(0x0000FF));
    EXPECT_EQ(Pixel(2, 2), 0u);
    EXPECT_EQ(Depth(2, 2), 0xFFFF);
    // The engine's key for the near quad's centre.
    ASSERT_EQ(VxZbSceneRenderBegin(world, camera, colour, depth), VX_OK);
    vx_vector3 screen{}, centre{{0, 0, -10}};
    EXPECT_EQ(VxModelPointToScreen(&screen, &centre) & 0xFFF, 0u);
    VxZbSceneRenderEnd();
    EXPECT_EQ(Depth(16, 12), VxFloatToFixedKey(screen.v[2]) >> 16);
    EXPECT_LT(Depth(16, 12), Depth(13, 12));
}

// A clip plane keeping x >= -0.5 of the view (screen x 16) cuts the quad; the bounds test
// of a box beyond it rejects, one across it is partial, one inside accepts.
TEST_F(SoftRend, ClipPlaneCutsAndBoundsTestHonoursIt)
{
    vx_material* m = Material("m", 0xFFFFFF);
    Place(Quads("q", {Rect(-2, -1, 2, 1, -10)}, {m}));
    float plane[4] = {1, 0, 0, 0.5f};
    vx_actor* clip = VxActorAllocate(VX_ACTOR_CLIP_PLANE, plane);
    VxActorAdd(camera, clip);
    VxClipPlaneEnable(clip);
    Render();
    EXPECT_EQ(Table(13, 10, 18, 13), Rows({"......", "...##.", "...##.", "......"}));

    ASSERT_EQ(VxZbSceneRenderBegin(world, camera, colour, depth), VX_OK);
    const struct {
        vx_bounds box;
        vx_token result;
    } cases[] = {
        {{{{-3, -1, -11}}, {{-1, 1, -9}}}, VX_TOKEN_REJECT},
        {{{{-3, -1, -11}}, {{3, 1, -9}}}, VX_TOKEN_PARTIAL},
        {{{{1, -1, -11}}, {{3, 1, -9}}}, VX_TOKEN_ACCEPT},
        {{{{1, -1, -11}}, {{30, 1, -9}}}, VX_TOKEN_PARTIAL},  // past the view's side
    };
    for (const auto& c : cases)
        EXPECT_EQ(VxBoundsViewTest(&c.box), c.result) << c.box.min.v[0] << ".." << c.box.max.v[0];
    VxZbSceneRenderEnd();
    VxClipPlaneDisable(clip);
}

// The rectangle covers the pixels a model wrote, or, for a blended one
// that waits in the order table, the pixels it will write.
TEST_F(SoftRend, RenderBoundsRectangleIsThePixelsWritten)
{
    for (vx_uint8 opacity : {255, 128}) {
        vx_material* m = Material("m", 0xFFFFFF, 0, opacity);
        vx_actor* a = Place(Quads("q", {Rect(-2, -1, 2, 1, -10)}, {m}));
        g_rect.clear();
        VxZbSetRenderBoundsCallback(OnBounds);
        Render();
        VxZbSetRenderBoundsCallback(nullptr);
        // Pixels 14..17 and 11..12, less the origin (16, 12).
        EXPECT_EQ(g_rect, std::vector<vx_int32>({-2, -1, 1, 0})) << int{opacity};
        EXPECT_NE(Pixel(14, 11), 0u);
        VxActorFree(a);
    }
}

// A 4x4 indexed texture drawn 1:1 shows each texel at its pixel.
TEST_F(SoftRend, TexelsAtOneToOne)
{
    vx_pixelmap* tex = VxPixelmapAllocate(VX_PMT_INDEX_8, 4, 4, nullptr, 0);
    vx_pixelmap* pal = VxPixelmapAllocate(VX_PMT_RGBX_888, 1, 256, nullptr, 0);
    for (int i = 0; i < 256; ++i) {
        auto* p = static_cast<vx_uint8*>(pal->pixels) + i * pal->row_bytes;
        p[0] = static_cast<vx_uint8>(i * 16);  // blue
        p[1] = 0;
        p[2] = static_cast<vx_uint8>(255 - i * 16);  // red
    }
    tex->map = pal;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            static_cast<vx_uint8*>(tex->pixels)[y * tex->row_bytes + x] = static_cast<vx_uint8>(y * 4 + x);
    tex->identifier = const_cast<char*>("tex");
    VxMapAdd(tex);
    vx_material* m = Material("t", 0xFFFFFF, 0x40);  // decal
    m->colour_map = tex;
    VxMaterialUpdate(m, VX_MODEL_UPDATE_ALL);
    // Pixel centres fall on texel centres. The quad's v = 0 corners are at
    // the bottom, so texel row 0 shows at the bottom.
    Place(Quads("q", {Rect(-2.5f, -2.5f, 1.5f, 1.5f, -10)}, {m}));
    Render();
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const int i = (3 - y) * 4 + x;
            const vx_uint32 rgb = static_cast<vx_uint32>(255 - i * 16) << 16 | static_cast<vx_uint32>(i * 16);
            EXPECT_EQ(Pixel(14 + x, 11 + y), P565(rgb)) << x << "," << y;
        }
    VxMapRemove(tex);
}

// One-sided faces seen from behind are culled; two-sided and unculled
// materials draw them.
TEST_F(SoftRend, CullingByMaterial)
{
    struct Case {
        vx_uint32 flags;
        bool drawn;
    };
    for (const Case c : {Case{0, false}, Case{0x800, true}, Case{0x1000, true}}) {
        Clear();
        vx_material* m = Material("m", 0xFFFFFF, c.flags);
        auto back = Rect(-2, -1, 2, 1, -10);
        std::swap(back[1], back[3]);  // clockwise seen from the eye
        vx_actor* a = Place(Quads("back", {back}, {m}));
        Render();
        EXPECT_EQ(Pixel(16, 12) != 0, c.drawn) << std::hex << c.flags;
        VxActorFree(a);
    }
}

// Lighting clamps per channel: a large diffuse factor saturates the lit
// channels without spilling into the others.
TEST_F(SoftRend, LightingClampsPerChannel)
{
    vx_material* m = Material("lit", 0x8040FF, 0x1);
    m->ka = 0;
    m->kd = 8;
    VxMaterialUpdate(m, VX_MODEL_UPDATE_ALL);
    Place(Quads("q", {Rect(-2, -2, 2, 2, -10)}, {m}));
    vx_light light{};
    vx_actor* l = VxActorAllocate(VX_ACTOR_LIGHT, nullptr);
    auto* ld = static_cast<vx_light*>(l->type_data);
    ld->type = 1;  // direct, along the camera's view
    ld->colour = 0x00FF00;
    (void)light;
    VxActorAdd(world, l);
    VxLightEnable(l);
    Render();
    // Only green light: red and blue stay 0, green saturates.
    EXPECT_EQ(Pixel(16, 12), P565(0x00FF00));
    VxLightDisable(l);
}

// A lighting value that is not a number lights nothing: the face is drawn
// black at every colour depth, flat and smooth, and no such value reaches
// a colour channel or the 8-bit inverse colour cube as an index.
struct NanLighting {
    const char* name;
    vx_uint32 flags;
    float ka, kd, ks, power, attenuation;
};
class SoftRendNanLighting : public SoftRendScene,
                            public ::testing::WithParamInterface<std::tuple<vx_uint8, NanLighting>> {};

TEST_P(SoftRendNanLighting, DrawsBlack)
{
    const auto& [type, c] = GetParam();
    Open(type);
    vx_material* m = Material("lit", 0x8C7B64, c.flags);
    m->ka = c.ka;
    m->kd = c.kd;
    m->ks = c.ks;
    m->power = c.power;
    VxMaterialUpdate(m, VX_MATERIAL_UPDATE_ALL);
    Place(Quads("q", {Rect(-2, -2, 2, 2, -10)}, {m}));
    vx_actor* l = VxActorAllocate(VX_ACTOR_LIGHT, nullptr);
    auto* light = static_cast<vx_light*>(l->type_data);
    light->type = 0;  // a point at the eye
    light->attenuation_c = c.attenuation;
    VxActorAdd(world, l);
    VxLightEnable(l);
    VxPixelmapFill(colour, 0x1F);
    Render();
    // Drawn (its depth is kept) and black: in 8 bits the inverse cube's
    // cell of black holds the grey ramp's (6, 6, 6), index 217.
    EXPECT_NE(Depth(16, 12), 0xFFFF);
    EXPECT_EQ(Pixel(16, 12), type == VX_PMT_INDEX_8 ? 217u : 0u);
    EXPECT_EQ(Pixel(2, 2), 0x1Fu);
    VxLightDisable(l);
}

const float kNan = std::numeric_limits<float>::quiet_NaN();
INSTANTIATE_TEST_SUITE_P(
    Depths, SoftRendNanLighting,
    ::testing::Combine(::testing::Values(VX_PMT_INDEX_8, VX_PMT_RGB_555, VX_PMT_RGB_565),
                       ::testing::Values(NanLighting{"ka", VX_MATF_LIGHT, kNan, 1, 0, 1, 1},
                                         NanLighting{"kaSmooth", VX_MATF_LIGHT | VX_MATF_SMOOTH, kNan, 1, 0, 1, 1},
                                         NanLighting{"kd", VX_MATF_LIGHT, 0, kNan, 0, 1, 1},
                                         NanLighting{"power", VX_MATF_LIGHT, 0, 1, 1, kNan, 1},
                                         NanLighting{"attenuation", VX_MATF_LIGHT | VX_MATF_SMOOTH, 0, 1, 0, 1, kNan})),
    [](const auto& info) {
        const vx_uint8 type = std::get<0>(info.param);
        const int bits = type == VX_PMT_INDEX_8 ? 8 : type == VX_PMT_RGB_555 ? 15 : 16;
        return std::string(std::get<1>(info.param).name) + "Bits" + std::to_string(bits);
    });

// A placement or a vertex that is not finite culls what it touches, with
// a light on: a broken camera or actor draws nothing, a broken corner
// loses the faces that use it and leaves the rest of the model.
TEST_F(SoftRend, NonFinitePlacementsAndVerticesCullWhatTheyTouch)
{
    const float inf = std::numeric_limits<float>::infinity();
    vx_actor* l = VxActorAllocate(VX_ACTOR_LIGHT, nullptr);
    static_cast<vx_light*>(l->type_data)->type = 0;  // a point at the eye, lighting by position
    VxActorAdd(world, l);
    VxLightEnable(l);
    vx_material* m = Material("lit", 0xFFFFFF, VX_MATF_LIGHT);
    m->ka = 0;
    m->kd = 1;
    VxMaterialUpdate(m, VX_MATERIAL_UPDATE_ALL);
    enum Broken { Camera, Actor, Vertex };
    struct Case {
        Broken broken;
        float value;
        Rows drawn;  // columns 12..19, rows 10..14
    };
    const Rows none = {"........", "........", "........", "........", "........"};
    const Rows right = {"........", "....###.", "....###.", "....###.", "........"};
    const Case cases[] = {
        {Camera, kNan, none},
        {Camera, inf, none},
        {Actor, kNan, none},
        {Actor, -inf, none},
        // The left quad's first corner, which both its faces use and which
        // starts the model's bounds: they go, the right quad stays.
        {Vertex, kNan, right},
        {Vertex, inf, right},
    };
    for (const Case& c : cases) {
        Clear();
        vx_model* q = Quads("q", {Rect(-3, -2, 0, 1, -10), Rect(0, -2, 3, 1, -10)}, {m});
        if (c.broken == Vertex) {
            q->vertices[0].p.v[1] = c.value;
            VxModelUpdate(q, VX_MODEL_UPDATE_ALL);
        }
        vx_actor* a = Place(q);
        const vx_transform kept = camera->t;
        vx_actor* moved = c.broken == Camera ? camera : c.broken == Actor ? a : nullptr;
        if (moved) {
            moved->t.type = VX_TRANSFORM_TRANSLATION;
            VxVector3Set(&moved->t.t.translate.t, 0, c.value, 0);
        }
        Render();
        EXPECT_EQ(Table(12, 10, 19, 14), c.drawn) << c.broken << " " << c.value;
        camera->t = kept;
        VxActorFree(a);
        VxModelRemove(q);
        VxModelFree(q);
    }
    VxLightDisable(l);
}

TEST_F(SoftRend, PointsAndEdgesByRenderStyle)
{
    vx_material* m = Material("m", 0xFFFFFF);
    vx_actor* a = Place(Quads("q", {Rect(-2, -2, 2, 2, -10)}, {m}));
    a->render_style = 3;  // edges
    Render();
    // The outline without the diagonal; corners at pixel (14..18, 10..14).
    EXPECT_EQ(Table(14, 10, 18, 14), Rows({"#####", "#...#", "#...#", "#...#", "#####"}));
    Clear();
    a->render_style = 2;  // points
    Render();
    EXPECT_EQ(Table(14, 10, 18, 14), Rows({"#...#", ".....", ".....", ".....", "#...#"}));
}

}  // namespace

namespace {

// Lighting a model's vertices writes each colour packed as the engine
// packs them, the index placed in the material's index range; loading the
// material's state for it keeps the lights.
TEST_F(SoftRend, LightingVerticesPacksColourAndIndex)
{
    vx_material* m = Material("lit", 0xFFFFFF, VX_MATF_LIGHT);
    m->ka = 0.5f;
    m->kd = 0.25f;
    m->index_base = 10;
    m->index_range = 31;
    VxMaterialUpdate(m, VX_MODEL_UPDATE_ALL);
    vx_model* q = Quads("q", {Rect(-2, -2, 2, 2, -10)}, {m});
    vx_actor* a = Place(q);
    vx_actor* l = VxActorAllocate(VX_ACTOR_LIGHT, nullptr);
    static_cast<vx_light*>(l->type_data)->type = 1;  // direct, along the view
    VxActorAdd(world, l);
    VxLightEnable(l);
    Render();  // sends the light
    VxModelLightVertices(q, m, nullptr, nullptr);
    const vx_prepared_group& g = q->prepared->groups[0];
    ASSERT_GT(g.nvertices, 0);
    // White times 0.5 ambient and 0.25 diffuse from the light: 191.
    const vx_uint32 index = 10 + 191 * 31 / 256;
    for (int i = 0; i < g.nvertices; ++i)
        EXPECT_EQ(g.vertex_colours[i], index << 24 | 0xBFBFBF) << i;
    VxLightDisable(l);
    (void)a;
}

}  // namespace

namespace {

// Seen from behind, a two-sided face is lit on its back; an unculled
// one-sided face shows its unlit back.
TEST_F(SoftRend, TwoSidedFacesAreLitOnTheirBacks)
{
    vx_actor* l = VxActorAllocate(VX_ACTOR_LIGHT, nullptr);
    static_cast<vx_light*>(l->type_data)->type = 1;  // direct, along the view
    VxActorAdd(world, l);
    VxLightEnable(l);
    struct Case {
        vx_uint32 flags;
        vx_uint32 expected;
    };
    for (const Case c :
         {Case{0x1000 | VX_MATF_LIGHT, P565(0xFFFFFF)}, Case{0x1000 | VX_MATF_LIGHT | VX_MATF_SMOOTH, P565(0xFFFFFF)},
          Case{0x800 | VX_MATF_LIGHT, 0}}) {
        Clear();
        vx_material* m = Material("m", 0xFFFFFF, c.flags);
        m->ka = 0;
        m->kd = 1;
        VxMaterialUpdate(m, VX_MODEL_UPDATE_ALL);
        auto back = Rect(-2, -1, 2, 1, -10);
        std::swap(back[1], back[3]);  // its front looks away from the eye
        vx_actor* a = Place(Quads("back", {back}, {m}));
        Render();
        EXPECT_EQ(Pixel(16, 12), c.expected) << std::hex << c.flags;
        VxActorFree(a);
    }
    VxLightDisable(l);
}

}  // namespace

namespace {

// Each render style draws its kind of a model of two small squares in
// opposite corners of its bounds (x and y -3 to 3, z -12 to -8): the
// squares' faces, corners or outlines, or the faces, corners or outline
// of the bounding box. The box's sides, seen edge-on, add nothing.
struct StyleCase {
    const char* name;
    vx_uint8 style;
    std::vector<std::string> picture;  // pixels 12..20 across, 8..16 down
};

class SoftRendStyle : public SoftRendScene, public ::testing::WithParamInterface<StyleCase> {
protected:
    void SetUp() override { Open(VX_PMT_RGB_565); }
};

TEST_P(SoftRendStyle, DrawsItsKind)
{
    vx_material* m = Material("m", 0xFFFFFF);
    vx_actor* a = Place(Quads("two", {Rect(-3, -3, -1, -1, -8), Rect(1, 1, 3, 3, -12)}, {m}));
    a->render_style = GetParam().style;
    Render();
    EXPECT_EQ(Table(12, 8, 20, 16), GetParam().picture);
}

INSTANTIATE_TEST_SUITE_P(Styles, SoftRendStyle,
                         ::testing::Values(StyleCase{"default",
                                                     VX_RSTYLE_DEFAULT,
                                                     {".........", ".....##..", ".....##..", ".........", ".........",
                                                      ".##......", ".##......", ".........", "........."}},
                                           StyleCase{"none",
                                                     VX_RSTYLE_NONE,
                                                     {".........", ".........", ".........", ".........", ".........",
                                                      ".........", ".........", ".........", "........."}},
                                           StyleCase{"points",
                                                     VX_RSTYLE_POINTS,
                                                     {".........", ".....#.#.", ".........", ".....#.#.", ".........",
                                                      ".#.#.....", ".........", ".#.#.....", "........."}},
                                           StyleCase{"edges",
                                                     VX_RSTYLE_EDGES,
                                                     {".........", ".....###.", ".....#.#.", ".....###.", ".........",
                                                      ".###.....", ".#.#.....", ".###.....", "........."}},
                                           StyleCase{"faces",
                                                     VX_RSTYLE_FACES,
                                                     {".........", ".....##..", ".....##..", ".........", ".........",
                                                      ".##......", ".##......", ".........", "........."}},
                                           StyleCase{"bounding_points",
                                                     VX_RSTYLE_BOUNDING_POINTS,
                                                     {".........", ".#.....#.", ".........", ".........", ".........",
                                                      ".........", ".........", ".#.....#.", "........."}},
                                           StyleCase{"bounding_edges",
                                                     VX_RSTYLE_BOUNDING_EDGES,
                                                     {".........", ".#######.", ".#.....#.", ".#.....#.", ".#.....#.",
                                                      ".#.....#.", ".#.....#.", ".#######.", "........."}},
                                           StyleCase{"bounding_faces",
                                                     VX_RSTYLE_BOUNDING_FACES,
                                                     {".........", ".######..", ".######..", ".######..", ".######..",
                                                      ".######..", ".######..", ".........", "........."}}),
                         [](const ::testing::TestParamInfo<StyleCase>& i) { return std::string(i.param.name); });

}  // namespace

namespace {

// A colour buffer that is a sub-rectangle of a larger pixelmap, with the
// depth buffer matched to it, shows the picture a whole buffer of its size
// shows, reports the same rectangle, and leaves the rest of the larger
// pixelmap alone. The picture: a quad filling the view behind a nearer
// one that is drawn first, so that the depth buffer decides.
TEST_F(SoftRend, SubRectangleColourBufferDrawsAsAWholeOne)
{
    Place(Quads("back", {Rect(-20, -20, 20, 20, -50)}, {Material("back", 0x0000FF)}));
    Place(Quads("front", {Rect(-5, -3, 9, 6, -10)}, {Material("front", 0xFF0000)}));
    g_rect.clear();
    VxZbSetRenderBoundsCallback(OnBounds);
    Render();
    const std::vector<vx_int32> whole_rect = g_rect;
    // The back quad fills the view; the front one covers its middle.
    ASSERT_EQ(Table(0, 0, width - 1, height - 1, {{P565(0x0000FF), 'b'}, {P565(0xFF0000), 'f'}})[12],
              "bbbbbbbbbbbffffffffffffffbbbbbbb");

    constexpr vx_uint16 kOutside = 0x1234;
    const struct {
        int x, y;
    } offsets[] = {{0, 0}, {16, 0}, {5, 3}, {32, 16}};
    for (const auto& o : offsets) {
        vx_pixelmap* parent = VxPixelmapAllocate(VX_PMT_RGB_565, 2 * width, 2 * height, nullptr, 0);
        ASSERT_NE(parent, nullptr);
        VxPixelmapFill(parent, kOutside);
        vx_pixelmap* sub = nullptr;
        const vx_rectangle r = {o.x, o.y, width, height};
        ASSERT_EQ(parent->dispatch->allocateSub(parent, &sub, &r), VX_OK);
        sub->origin_x = colour->origin_x;
        sub->origin_y = colour->origin_y;
        vx_pixelmap* sub_depth = VxPixelmapMatch(sub, VX_PMMATCH_DEPTH_16);
        ASSERT_NE(sub_depth, nullptr);
        VxPixelmapFill(sub, 0);
        VxPixelmapFill(sub_depth, 0xFFFF);
        g_rect.clear();
        ASSERT_EQ(VxZbSceneRender(world, camera, sub, sub_depth), VX_OK);
        EXPECT_EQ(g_rect, whole_rect) << o.x << "," << o.y;
        int differ = 0, outside_changed = 0;
        for (int y = 0; y < parent->height; ++y)
            for (int x = 0; x < parent->width; ++x) {
                const vx_uint32 p = VxPixelmapPixelQuery(parent, x, y);
                const bool inside = x >= o.x && x < o.x + width && y >= o.y && y < o.y + height;
                if (inside)
                    differ += p != Pixel(x - o.x, y - o.y);
                else
                    outside_changed += p != kOutside;
            }
        EXPECT_EQ(differ, 0) << o.x << "," << o.y;
        EXPECT_EQ(outside_changed, 0) << o.x << "," << o.y;
        VxPixelmapFree(sub_depth);
        VxPixelmapFree(sub);
        VxPixelmapFree(parent);
    }
    VxZbSetRenderBoundsCallback(nullptr);
}

}  // namespace
