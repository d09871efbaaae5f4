/*
 * Checks the values each new material copies from the object database's default material, and what
 * VxMaterialUpdate sends to the renderer. RecordedRenderer journals renderer calls as text lines,
 * so a test notes the journal size before an update and compares or searches only the lines added
 * after it. StateCase rows set material fields and list fragments that must appear in the
 * resulting primitive, surface and cull lines.
 */
#include <gtest/gtest.h>

#include "engine/core/VxResource.h"
#include "engine/objdb/VxMaterial.h"
#include "engine/objdb/VxObjDb.h"
#include "engine/objdb/VxRenderer.h"
#include "engine/tests/VxRecordedRenderer.h"
#include "engine/tests/VxTestSupport.h"

namespace {

// Field values of the default material, which a freshly allocated material is expected to match.
void ExpectDefaultValues(const vx_material* m)
{
    EXPECT_EQ(m->colour, 0xFFFFFFu);
    EXPECT_EQ(m->opacity, 255);
    EXPECT_EQ(m->ka, 0.1f);
    EXPECT_EQ(m->kd, 0.7f);
    EXPECT_EQ(m->ks, 0.0f);
    EXPECT_EQ(m->power, 20.0f);
    EXPECT_EQ(m->flags, 1u);
    // Identity map transform: rows 0 and 1 are the axes, row 2 the zero offset.
    const float identity[3][2] = {{1, 0}, {0, 1}, {0, 0}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c)
            EXPECT_EQ(m->map_transform.m[r][c], identity[r][c]);
    EXPECT_EQ(m->index_base, 10);
    EXPECT_EQ(m->index_range, 31);
    EXPECT_EQ(m->colour_map, nullptr);
    EXPECT_EQ(m->screendoor, nullptr);
    EXPECT_EQ(m->index_shade, nullptr);
    EXPECT_EQ(m->index_blend, nullptr);
    EXPECT_EQ(m->index_fog, nullptr);
    EXPECT_EQ(m->extra_surf, nullptr);
    EXPECT_EQ(m->extra_prim, nullptr);
    EXPECT_EQ(m->blender_program, nullptr);
    EXPECT_EQ(m->stored, nullptr);
}

TEST_F(ObjDbFixture, DefaultMaterialAndCopies)
{
    vx_material* def = VxObjDbDefaultMaterial();
    ASSERT_NE(def, nullptr);
    EXPECT_STREQ(def->identifier, "default_mat");
    ExpectDefaultValues(def);

    // A copy takes the default's current values but neither its name nor
    // its renderer state.
    def->kd = 0.5f;
    int state = 0;
    // stored points at a local only to show that a copy does not inherit it; it is nulled again
    // before the named copy below.
    def->stored = &state;
    vx_material* anon = VxMaterialAllocate(nullptr);
    EXPECT_EQ(anon->identifier, nullptr);
    EXPECT_EQ(anon->stored, nullptr);
    EXPECT_EQ(anon->kd, 0.5f);
    // Restored so that the named copy matches ExpectDefaultValues.
    def->kd = 0.7f;
    def->stored = nullptr;
    vx_material* named = VxMaterialAllocate("brick");
    EXPECT_STREQ(named->identifier, "brick");
    // The name is held as a resource child of the material.
    EXPECT_TRUE(VxResIsChild(named, named->identifier));
    ExpectDefaultValues(named);
    VxMaterialFree(anon);
    VxMaterialFree(named);
}

// ---- renderer state ----

using MaterialState = RecordedRenderer;

TEST_F(MaterialState, FirstUpdateMakesTheStateLaterOnesSaveIntoIt)
{
    ASSERT_EQ(VxZbBegin(), VX_OK);
    vx_material* m = VxMaterialAllocate("m");
    // Lines before this point come from VxZbBegin and the allocation, so only later lines are
    // compared.
    const std::size_t start = Journal().size();
    VxMaterialUpdate(m, VX_MATERIAL_UPDATE_MAP_TRANSFORM | VX_MATERIAL_UPDATE_SCREENDOOR);
    ASSERT_NE(m->stored, nullptr);
    // The first update pushes and defaults the state and sets only the parts named by the update
    // flags. It then records the result as new state S2 before popping.
    const std::vector<std::string> first = {
        "push 80000041",
        "default 80000041",
        "set SURFACE MAP_MATRIX_M23_F=1,0,0,1,0,0",
        "set PRIMITIVE SCREEN_DOOR_O=null",
        "state new S2 80000041",
        "pop 80000041",
    };
    EXPECT_EQ(JournalFrom(start), first);
    // With a state already stored, an update with no flags loads S2, sets nothing, and saves back
    // into S2 instead of making another.
    VxMaterialUpdate(m, 0);
    const std::vector<std::string> again = {"push 80000041", "default 80000041", "load S2 80000041", "save S2 80000041",
                                            "pop 80000041"};
    EXPECT_EQ(JournalFrom(start + first.size()), again);
    VxMaterialClear(m);
    EXPECT_EQ(m->stored, nullptr);
    // Clearing frees the renderer state and nulls stored; the free is the last call journaled.
    EXPECT_EQ(Journal().back(), "free S2");
    VxMaterialFree(m);
}

struct StateCase {
    const char* name;
    vx_uint32 flags, mode;
    vx_uint8 opacity, blend_mode, zwrite_mode, depth_test;
    std::vector<std::string> wanted;  // texts the primitive, surface and cull lines hold
};

class MaterialStates : public RecordedRenderer, public ::testing::WithParamInterface<StateCase> {};

TEST_P(MaterialStates, FieldsBecomeTheirTokens)
{
    const StateCase& c = GetParam();
    ASSERT_EQ(VxZbBegin(), VX_OK);
    vx_material* m = VxMaterialAllocate("m");
    m->flags = c.flags;
    m->mode = c.mode;
    m->opacity = c.opacity;
    m->blend_mode = c.blend_mode;
    m->zwrite_mode = c.zwrite_mode;
    m->depth_test = c.depth_test;
    const std::size_t start = Journal().size();
    VxMaterialUpdate(m, VX_MATERIAL_UPDATE_PRIMITIVE | VX_MATERIAL_UPDATE_SURFACE);
    std::string text;
    for (const std::string& l : JournalFrom(start))
        text += l + "\n";
    for (const std::string& w : c.wanted)
        EXPECT_NE(text.find(w), std::string::npos) << w << " in\n" << text;
    VxMaterialFree(m);
}

// Opacity 128 becomes 128/255 = 0.501961 and sets BLEND_B and MODULATE_B. Flags 0x1800 include
// 0x800, which alone gives no culling, yet produce two-sided culling. Mode 0x7 gives clamp on
// width but mirror on height. With fog, opacity 200 is sent as the fog scale. Blend 3, z-write 2
// and depth 5 map to named tokens, while 6, 4 and 6 fall back to NONE, Z_WRITE_CONDITIONAL and
// LESS.
INSTANTIATE_TEST_SUITE_P(
    Cases, MaterialStates,
    ::testing::Values(
        StateCase{"half_opaque_blends",
                  1,
                  0,
                  128,
                  0,
                  0,
                  0,
                  {"OPACITY_F=0.501961 MODULATE_B=1 BLEND_B=1", "LIGHTING_B=1", "set CULL TYPE_T=ONE_SIDED"}},
        StateCase{"two_sided_wins_over_no_culling",
                  0x1800,
                  0,
                  255,
                  0,
                  0,
                  0,
                  {"BLEND_B=0", "MODULATE_B=0", "set CULL TYPE_T=TWO_SIDED"}},
        StateCase{"no_culling", 0x800, 0, 255, 0, 0, 0, {"set CULL TYPE_T=NONE"}},
        StateCase{"clamp_wins_over_mirror",
                  0,
                  0x3 | 0x4,
                  255,
                  0,
                  0,
                  0,
                  {"MAP_WIDTH_LIMIT_T=CLAMP MAP_HEIGHT_LIMIT_T=MIRROR"}},
        StateCase{"prelit_colour_comes_from_the_geometry",
                  0x3,
                  0,
                  255,
                  0,
                  0,
                  0,
                  {"LIGHTING_B=0", "COLOUR_SOURCE_T=GEOMETRY", "MODULATE_B=1"}},
        StateCase{"quad_mapping_wins_over_environment", 0x400018, 0, 255, 0, 0, 0, {"MAPPING_SOURCE_T=QUAD"}},
        StateCase{"fog_sends_its_values",
                  0x80000,
                  0x400,
                  200,
                  0,
                  0,
                  0,
                  {"FOG_B=1 FOG_T=LINEAR FOG_MIN_F=0 FOG_MAX_F=0 FOG_RGB=0 FOG_SCALE_U8=200 USE_CONSTANT_FOG_B=1"}},
        StateCase{"subdivision_replaces_perspective",
                  0x100020,
                  0,
                  255,
                  0,
                  0,
                  0,
                  {"PERSPECTIVE_T=SUBDIVIDE SUBDIVIDE_TOLERANCE_I32=0 DECAL_B=0"}},
        StateCase{"enumerations",
                  0,
                  0,
                  255,
                  3,
                  2,
                  5,
                  {"Z_WRITE_T=Z_WRITE_CONDITIONAL_NO_Z DEPTH_TEST_T=NOT_EQUAL BLEND_MODE_T=STANDARD_BLEND"}},
        StateCase{"enumerations_out_of_range_take_their_defaults",
                  0,
                  0,
                  255,
                  6,
                  4,
                  6,
                  {"Z_WRITE_T=Z_WRITE_CONDITIONAL DEPTH_TEST_T=LESS BLEND_MODE_T=NONE"}}),
    [](const auto& info) { return CaseName(info.param.name); });

}  // namespace
