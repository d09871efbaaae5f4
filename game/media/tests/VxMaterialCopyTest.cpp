/*
 * Checks that VxMaterialCopy makes an unregistered material that shares every field of its source
 * except two. Its identifier is a separate string and its stored render state starts null. A null
 * source gives a null result. The test sets each field to a value other than its default, copies,
 * compares field by field, then frees both materials itself.
 */
#include "game/media/VxMaterialCopy.h"

#include <gtest/gtest.h>

#include "engine/objdb/VxMaterial.h"
#include "engine/objdb/VxObjRegistry.h"
#include "engine/tests/VxTestSupport.h"

namespace {

using MaterialCopy = ObjDbFixture;

TEST_F(MaterialCopy, TheCopyHoldsEveryPropertyButNotTheRenderState)
{
    vx_material* source = VxMaterialAllocate("source");
    // These pointers are only compared and never dereferenced, so the addresses of distinct local
    // ints are enough to tell the fields apart.
    int maps[5] = {};
    int lists[2] = {};
    int program = 0;
    source->colour = 0x123456;
    source->opacity = 77;
    source->ka = 0.25f;
    source->kd = 0.5f;
    source->ks = 0.75f;
    source->power = 3.0f;
    // Every field gets a value no fresh material would have, so a field the copy left at its
    // default fails its own comparison.
    source->flags = 0x80025;
    // Only the first three rows and two columns of map_transform are set and compared below.
    source->map_transform.m[2][0] = 4.0f;
    source->map_transform.m[0][1] = -1.0f;
    source->index_base = 3;
    source->index_range = 200;
    source->colour_map = reinterpret_cast<vx_pixelmap*>(&maps[0]);
    source->screendoor = reinterpret_cast<vx_pixelmap*>(&maps[1]);
    source->index_shade = reinterpret_cast<vx_pixelmap*>(&maps[2]);
    source->index_blend = reinterpret_cast<vx_pixelmap*>(&maps[3]);
    source->index_fog = reinterpret_cast<vx_pixelmap*>(&maps[4]);
    source->extra_surf = reinterpret_cast<vx_token_value*>(&lists[0]);
    source->extra_prim = reinterpret_cast<vx_token_value*>(&lists[1]);
    source->fog_min = 10.0f;
    source->fog_max = 500.0f;
    source->fog_colour = 0x102030;
    source->mode = VX_MATM_CLAMP_U | VX_MATM_CONSTANT_FOG;
    source->blend_mode = 3;
    source->zwrite_mode = 2;
    source->depth_test = 4;
    source->subdivide_tolerance = 9;
    source->blender_program = &program;
    int state = 0;
    source->stored = &state;

    // The copy is made while the source still holds its stored state, so the null checked below
    // comes from the copy itself and not from an empty source.
    vx_material* copy = VxMaterialCopy(source, "copy");
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->identifier, "copy");
    // A different pointer with equal text shows that the copy owns its own identifier string, so
    // freeing one material leaves the other's name intact.
    EXPECT_NE(copy->identifier, source->identifier);
    // Two materials holding one state would free it twice.
    EXPECT_EQ(copy->stored, nullptr);
    // Every other field is the source's.
    EXPECT_EQ(copy->colour, source->colour);
    EXPECT_EQ(copy->opacity, source->opacity);
    EXPECT_EQ(copy->ka, source->ka);
    EXPECT_EQ(copy->kd, source->kd);
    EXPECT_EQ(copy->ks, source->ks);
    EXPECT_EQ(copy->power, source->power);
    EXPECT_EQ(copy->flags, source->flags);
    EXPECT_EQ(copy->index_base, source->index_base);
    EXPECT_EQ(copy->index_range, source->index_range);
    EXPECT_EQ(copy->colour_map, source->colour_map);
    EXPECT_EQ(copy->screendoor, source->screendoor);
    EXPECT_EQ(copy->index_shade, source->index_shade);
    EXPECT_EQ(copy->index_blend, source->index_blend);
    EXPECT_EQ(copy->index_fog, source->index_fog);
    EXPECT_EQ(copy->extra_surf, source->extra_surf);
    EXPECT_EQ(copy->extra_prim, source->extra_prim);
    EXPECT_EQ(copy->fog_min, source->fog_min);
    EXPECT_EQ(copy->fog_max, source->fog_max);
    EXPECT_EQ(copy->fog_colour, source->fog_colour);
    EXPECT_EQ(copy->mode, source->mode);
    EXPECT_EQ(copy->blend_mode, source->blend_mode);
    EXPECT_EQ(copy->zwrite_mode, source->zwrite_mode);
    EXPECT_EQ(copy->depth_test, source->depth_test);
    EXPECT_EQ(copy->subdivide_tolerance, source->subdivide_tolerance);
    EXPECT_EQ(copy->blender_program, source->blender_program);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c)
            EXPECT_EQ(copy->map_transform.m[r][c], source->map_transform.m[r][c]);
    // Not registered.
    EXPECT_EQ(VxMaterialFind("copy"), nullptr);

    // The stored state points at a local int, so it is cleared before the source is freed.
    source->stored = nullptr;
    // The copy was never added to the registry, so it is freed directly. It goes first, while the
    // source it was taken from still exists.
    VxMaterialFree(copy);
    VxMaterialFree(source);
    // A null source yields null with no material made.
    EXPECT_EQ(VxMaterialCopy(nullptr, "x"), nullptr);
}

}  // namespace
