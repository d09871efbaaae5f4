#include <gtest/gtest.h>

#include "engine/core/VxResource.h"
#include "engine/objdb/VxMaterial.h"
#include "engine/objdb/VxObjDb.h"
#include "engine/tests/VxTestSupport.h"

namespace {

void ExpectDefaultValues(const vx_material* m)
{
    EXPECT_EQ(m->colour, 0xFFFFFFu);
    EXPECT_EQ(m->opacity, 255);
    EXPECT_EQ(m->ka, 0.1f);
    EXPECT_EQ(m->kd, 0.7f);
    EXPECT_EQ(m->ks, 0.0f);
    EXPECT_EQ(m->power, 20.0f);
    EXPECT_EQ(m->flags, 1u);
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
    def->stored = &state;
    vx_material* anon = VxMaterialAllocate(nullptr);
    EXPECT_EQ(anon->identifier, nullptr);
    EXPECT_EQ(anon->stored, nullptr);
    EXPECT_EQ(anon->kd, 0.5f);
    def->kd = 0.7f;
    def->stored = nullptr;
    vx_material* named = VxMaterialAllocate("brick");
    EXPECT_STREQ(named->identifier, "brick");
    EXPECT_TRUE(VxResIsChild(named, named->identifier));
    ExpectDefaultValues(named);
    VxMaterialFree(anon);
    VxMaterialFree(named);
}

}  // namespace
