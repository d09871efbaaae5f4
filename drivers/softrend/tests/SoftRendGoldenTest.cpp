// Golden images: small scenes drawn by the software renderer and compared
// byte for byte (colour and depth buffers) with the files under golden/.
// With SOFTREND_GOLDEN_UPDATE set in the environment the files are written
// instead.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "drivers/softrend/tests/SoftRendScene.h"
#include "engine/objdb/VxEnable.h"

namespace {

// One scene per colour buffer type; name is both the test's suffix and the golden file's base
// name, so each must be unique and usable in a path.
struct GoldenCase {
    const char* name;
    vx_uint8 type;
};

class SoftRendGolden : public SoftRendScene, public ::testing::WithParamInterface<GoldenCase> {
protected:
    vx_actor* light = nullptr;

    // The 64 by 48 buffer size fixes both the camera aspect set in Scene and the length of the
    // stored image.
    void SetUp() override { Open(GetParam().type, 64, 48); }
    void TearDown() override
    {
        // Scene enables the light, so it is disabled here before the base TearDown frees the world
        // and ends the engine; if Scene never ran, light is still null and this is skipped.
        if (light) VxLightDisable(light);
        SoftRendScene::TearDown();
    }

    // Builds an 8 by 8 indexed texture of 2 by 2 checks with its own 256-entry palette, registers
    // it under name and returns it.
    static vx_pixelmap* Checks(const char* name)
    {
        vx_pixelmap* pal = VxPixelmapAllocate(VX_PMT_RGBX_888, 1, 256, nullptr, 0);
        for (int i = 0; i < 256; ++i) {
            auto* p = static_cast<vx_uint8*>(pal->pixels) + i * pal->row_bytes;
            // As in SoftRendScene's palette, byte 0 is blue and byte 2 red: blue is 40 or 230,
            // green is i * 2 cut to eight bits (i = 200 gives 144), and red falls from 255.
            p[0] = static_cast<vx_uint8>(i < 128 ? 40 : 230);
            p[1] = static_cast<vx_uint8>(i * 2);
            p[2] = static_cast<vx_uint8>(255 - i);
        }
        vx_pixelmap* tex = VxPixelmapAllocate(VX_PMT_INDEX_8, 8, 8, nullptr, 0);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                static_cast<vx_uint8*>(tex->pixels)[y * tex->row_bytes + x] =
                    static_cast<vx_uint8>(((x / 2 + y / 2) % 2) * 200 + x * 4 + y);
        tex->map = pal;
        tex->identifier = const_cast<char*>(name);
        VxMapAdd(tex);
        return tex;
    }

    // A perspective camera, a lit textured box turned towards the eye, a
    // prelit floor in fog, a half-transparent quad and an additive one.
    void Scene()
    {
        cam.type = 1;
        cam.field_of_view = 12000;
        cam.hither_z = 1;
        cam.yon_z = 60;
        // The aspect comes from the buffer, 64 / 48, about 1.33.
        cam.aspect = static_cast<vx_scalar>(width) / static_cast<vx_scalar>(height);
        VxMatrix34Translate(&camera->t.t.mat, 0, 1.8f, 6);

        vx_material* boxm = Material("box", 0xFFFFFF, VX_MATF_LIGHT | VX_MATF_SMOOTH | VX_MATF_PERSPECTIVE);
        boxm->colour_map = Checks("checks");
        boxm->ka = 0.2f;
        boxm->kd = 0.9f;
        boxm->ks = 0.6f;
        boxm->power = 8;
        VxMaterialUpdate(boxm, VX_MODEL_UPDATE_ALL);
        vx_model* box = VxModelAllocate("box", 0, 0);
        *box = *VxObjDbDefaultModel();
        box->identifier = const_cast<char*>("box");
        box->prepared = nullptr;
        box->stored = nullptr;
        box->flags = VX_MODF_UPDATEABLE;
        for (int f = 0; f < box->nfaces; ++f)
            box->faces[f].material = boxm;
        for (int v = 0; v < box->nvertices; ++v) {
            // Doubling the map coordinates draws the 8 by 8 texture twice across the span it
            // covered once.
            box->vertices[v].map.v[0] *= 2;
            box->vertices[v].map.v[1] *= 2;
        }
        VxModelUpdate(box, VX_MODEL_UPDATE_ALL);
        vx_actor* b = Place(box);
        const vx_vector3 axis{{0.3f, 1, 0.2f}};
        VxMatrix34Rotate(&b->t.t.mat, 6000, &axis);
        // Row 3 holds the translation, so the box is raised to y 1.2 after the rotation is set.
        b->t.t.mat.m[3][1] = 1.2f;

        vx_material* floorm = Material("floor", 0xFFFFFF, VX_MATF_PRELIT | VX_MATF_SMOOTH | 0x80000);
        floorm->fog_min = 8;
        floorm->fog_max = 40;
        floorm->fog_colour = 0x304060;
        VxMaterialUpdate(floorm, VX_MODEL_UPDATE_ALL);
        vx_model* floor = Quads("floor", {{{{-20, 0, 10}}, {{20, 0, 10}}, {{20, 0, -40}}, {{-20, 0, -40}}}}, {floorm});
        // One prelit colour per floor corner, in the vertex order Quads uses, replacing the white
        // it gives; the smooth material blends them across the floor.
        const vx_uint8 shades[4][3] = {{255, 40, 40}, {40, 255, 40}, {40, 40, 255}, {255, 255, 40}};
        for (int v = 0; v < 4; ++v) {
            floor->vertices[v].red = shades[v][0];
            floor->vertices[v].grn = shades[v][1];
            floor->vertices[v].blu = shades[v][2];
        }
        VxModelUpdate(floor, VX_MODEL_UPDATE_ALL);
        Place(floor);

        // An opacity of 128 out of 255 makes the glass about half transparent; it lies at z 2,
        // between the box and the camera at z 6.
        vx_material* glass = Material("glass", 0x20E0FF, 0, 128);
        Place(Quads("glass", {Rect(-3, 0.2f, -0.2f, 2.2f, 2)}, {glass}));
        vx_material* glow = Material("glow", 0xC04000, 0);
        glow->blend_mode = 5;
        VxMaterialUpdate(glow, VX_MODEL_UPDATE_ALL);
        Place(Quads("glow", {Rect(0.8f, 1.6f, 2.6f, 3, 1)}, {glow}));

        light = VxActorAllocate(VX_ACTOR_LIGHT, nullptr);
        static_cast<vx_light*>(light->type_data)->type = 0;  // point
        VxMatrix34Translate(&light->t.t.mat, 5, 6, 8);
        VxActorAdd(world, light);
        VxLightEnable(light);
    }

    // Joins the colour buffer, then the depth buffer, row by row, taking only width times bytes of
    // each row so that row padding is never compared; for 565 that is 6144 + 6144 bytes.
    std::vector<char> Image() const
    {
        std::vector<char> out;
        for (const vx_pixelmap* pm : {colour, depth}) {
            const int bytes = VxPixelmapTypeInfo(pm->type)->bytes;
            for (int y = 0; y < pm->height; ++y) {
                const char* row = static_cast<const char*>(pm->pixels) + y * pm->row_bytes;
                out.insert(out.end(), row, row + pm->width * bytes);
            }
        }
        return out;
    }
};

TEST_P(SoftRendGolden, MatchesStoredImage)
{
    Scene();
    Render();
    const std::vector<char> got = Image();
    const std::string path = std::string(QEL_SOURCE_DIR) + "/drivers/softrend/tests/golden/" + GetParam().name + ".bin";
    if (std::getenv("SOFTREND_GOLDEN_UPDATE")) {
        // Update mode writes whatever was drawn and skips the test, so it can never fail.
        std::ofstream(path, std::ios::binary).write(got.data(), static_cast<std::streamsize>(got.size()));
        GTEST_SKIP() << "wrote " << path;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << "missing " << path;
    const std::vector<char> want((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A size mismatch stops here, before the loop that reads want at each index of got.
    ASSERT_EQ(got.size(), want.size());
    // first starts at got.size() to mean no difference found yet; only the first differing offset
    // is kept, along with the count.
    std::size_t differ = 0, first = got.size();
    for (std::size_t i = 0; i < got.size(); ++i)
        if (got[i] != want[i]) {
            ++differ;
            if (first == got.size()) first = i;
        }
    EXPECT_EQ(differ, 0u) << "first difference at byte " << first;
}

// The name generator returns the case name, so each test is named after its golden file.
INSTANTIATE_TEST_SUITE_P(Scenes, SoftRendGolden,
                         ::testing::Values(GoldenCase{"scene565", VX_PMT_RGB_565},
                                           GoldenCase{"scene555", VX_PMT_RGB_555},
                                           GoldenCase{"scene8", VX_PMT_INDEX_8}),
                         [](const ::testing::TestParamInfo<GoldenCase>& i) { return std::string(i.param.name); });

}  // namespace
