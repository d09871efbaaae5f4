/*
 * Checks model allocation, the built-in default model and the texture-coordinate helpers against
 * hand-computed values. Each test runs in ObjDbFixture. Allocation results are inspected field by
 * field. VxModelApplyMap is driven through a single vertex per case, and VxModelFitMap is checked
 * against one fixed bounding box whose expected matrices are worked out by hand.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/core/VxResource.h"
#include "engine/math/VxMatrix.h"
#include "engine/objdb/VxModel.h"
#include "engine/objdb/VxObjDb.h"
#include "engine/tests/VxTestSupport.h"

namespace {

// ---- allocation and the default model ----

TEST_F(ObjDbFixture, ModelAllocation)
{
    vx_model* m = VxModelAllocate("cube", 8, 12);
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(m->identifier, "cube");
    EXPECT_EQ(m->nvertices, 8);
    EXPECT_EQ(m->nfaces, 12);
    EXPECT_TRUE(VxResIsChild(m, m->vertices));
    EXPECT_TRUE(VxResIsChild(m, m->faces));
    EXPECT_EQ(VxResClass(m->vertices), VX_RES_CLASS_VERTICES);
    EXPECT_EQ(VxResClass(m->faces), VX_RES_CLASS_FACES);
    // The test fixes each vertex at 40 bytes, so the 8-vertex array must be 320 bytes.
    EXPECT_EQ(VxResSize(m->vertices), 8u * 40);
    EXPECT_EQ(m->prepared, nullptr);
    VxModelFree(m);

    // A null name with zero counts still yields a model, just one with no arrays to point at.
    vx_model* empty = VxModelAllocate(nullptr, 0, 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->identifier, nullptr);
    EXPECT_EQ(empty->vertices, nullptr);
    EXPECT_EQ(empty->faces, nullptr);
    VxModelFree(empty);

    // Counts are 16 bits wide; anything else is refused.
    EXPECT_EQ(VxModelAllocate("big", 0x10000, 1), nullptr);
    EXPECT_EQ(VxModelAllocate("neg", 3, -1), nullptr);
    // Only the two refused calls above report failures; the valid allocations report none.
    EXPECT_EQ(DiagRecorder::failures.size(), 2u);
}

TEST_F(ObjDbFixture, DefaultModelIsTheUnitCube)
{
    const vx_model* m = VxObjDbDefaultModel();
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(m->identifier, "default_model");
    ASSERT_EQ(m->nvertices, 8);
    ASSERT_EQ(m->nfaces, 12);
    EXPECT_EQ(m->flags, VX_MODF_UPDATEABLE);
    // Each row is x, y, z, then u, v. The first four corners sit at z = 1 and the last four at z =
    // -1, and mapped coordinates stop at 0.99 rather than 1.
    const float corners[8][5] = {{-1, -1, 1, 0, 0.99f}, {1, -1, 1, 0.99f, 0.99f}, {1, 1, 1, 0.99f, 0.99f},
                                 {-1, 1, 1, 0, 0.99f},  {-1, -1, -1, 0, 0},       {1, -1, -1, 0.99f, 0},
                                 {1, 1, -1, 0.99f, 0},  {-1, 1, -1, 0, 0}};
    for (int i = 0; i < 8; ++i) {
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(m->vertices[i].p.v[k], corners[i][k]) << i;
        EXPECT_EQ(m->vertices[i].map.v[0], corners[i][3]) << i;
        EXPECT_EQ(m->vertices[i].map.v[1], corners[i][4]) << i;
    }
    // Twelve triangles, two per cube side; the expected flags alternate between even and odd face
    // indices.
    const int faces[12][3] = {{0, 1, 2}, {0, 2, 3}, {0, 4, 5}, {0, 5, 1}, {1, 5, 6}, {1, 6, 2},
                              {2, 6, 7}, {2, 7, 3}, {3, 7, 4}, {3, 4, 0}, {4, 7, 6}, {4, 6, 5}};
    for (int i = 0; i < 12; ++i) {
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(m->faces[i].vertices[k], faces[i][k]) << i;
        EXPECT_EQ(m->faces[i].smoothing, 1) << i;
        EXPECT_EQ(m->faces[i].flags, i % 2 == 0 ? 4 : 1) << i;
    }
}

// ---- texture coordinates ----

struct MapCase {
    // mapping selects the VX_APPLY_* mode, x, y, z is the vertex position, and u, v are the
    // coordinates it should receive.
    int mapping;
    float x, y, z;
    float u, v;
};

class ModelApplyMap : public ObjDbFixture, public ::testing::WithParamInterface<MapCase> {};

TEST_P(ModelApplyMap, HandComputed)
{
    const MapCase& k = GetParam();
    vx_model* m = VxModelAllocate("m", 1, 0);
    VxVector3Set(&m->vertices[0].p, k.x, k.y, k.z);
    // Starting from -7, -7 makes a mode that writes nothing, such as the unknown value 9, leave a
    // visible mark.
    VxVector2Set(&m->vertices[0].map, -7, -7);
    // For the plane case, u = (x + 1) / 2 = 0.75 and v = (y + 1) / 2 = 0.25 from (0.5, -0.5, 9); z
    // plays no part.
    EXPECT_EQ(VxModelApplyMap(m, k.mapping, nullptr), m);
    // Angles pass through 16-bit engine units.
    EXPECT_NEAR(m->vertices[0].map.v[0], k.u, 1e-4) << k.mapping;
    EXPECT_NEAR(m->vertices[0].map.v[1], k.v, 1e-4) << k.mapping;
    VxModelFree(m);
}

// The mapping and the point, e.g. "sphere_at_0_0_minus_1".
std::string MapCaseName(const ::testing::TestParamInfo<MapCase>& info)
{
    const MapCase& k = info.param;
    static const char* const kMappings[] = {"plane", "sphere", "cylinder", "disc", "none"};
    const std::string mapping =
        k.mapping >= 0 && k.mapping < 5 ? kMappings[k.mapping] : "mapping_" + std::to_string(k.mapping);
    char point[64];
    // %g prints -1 rather than -1.000000, which keeps case names short.
    std::snprintf(point, sizeof point, "%g %g %g", k.x, k.y, k.z);
    return mapping + "_at_" + CaseName(point);
}

// The disc case at (3, 4, 0) expects v = 5, the distance from the origin in the xy plane, and u =
// 55864/65536 (about 0.8524), the angle from +x turned toward -y as a fraction of a turn; (0, -1,
// 0) gives a quarter turn, 0.25.
INSTANTIATE_TEST_SUITE_P(
    Mappings, ModelApplyMap,
    ::testing::Values(MapCase{VX_APPLY_PLANE, 0.5f, -0.5f, 9, 0.75f, 0.25f}, MapCase{VX_APPLY_SPHERE, 1, 0, 0, 0, 0.5f},
                      MapCase{VX_APPLY_SPHERE, 0, 0, -1, 0.25f, 0.5f}, MapCase{VX_APPLY_SPHERE, 0, 1, 0, 0, 1},
                      MapCase{VX_APPLY_SPHERE, 0, 0, 1, 0.75f, 0.5f},
                      MapCase{VX_APPLY_CYLINDER, -1, 0.5f, 0, 0.5f, 0.75f}, MapCase{VX_APPLY_DISC, 0, -1, 0, 0.25f, 1},
                      MapCase{VX_APPLY_DISC, 3, 4, 0, 55864.0f / 65536, 5}, MapCase{VX_APPLY_NONE, 3, 4, 5, 0, 0},
                      MapCase{9, 3, 4, 5, -7, -7}),
    MapCaseName);

TEST_F(ObjDbFixture, ApplyMapUsesMatrix)
{
    vx_model* m = VxModelAllocate("m", 1, 0);
    VxVector3Set(&m->vertices[0].p, 1, 1, 0);
    vx_matrix34 mat;
    // Scaling first moves the point (1, 1, 0) to (0.5, -1, 0), which the plane rule maps to u =
    // 0.75, v = 0.
    VxMatrix34Scale(&mat, 0.5f, -1, 1);
    VxModelApplyMap(m, VX_APPLY_PLANE, &mat);
    EXPECT_FLOAT_EQ(m->vertices[0].map.v[0], 0.75f);
    EXPECT_FLOAT_EQ(m->vertices[0].map.v[1], 0.0f);
    VxModelFree(m);
}

struct FitCase {
    // u and v index the six axes in the order +x, +y, +z, -x, -y, -z; m is the expected matrix,
    // three axis rows followed by the offset row.
    int u, v;
    float m[4][3];
};

class ModelFitMap : public ObjDbFixture, public ::testing::WithParamInterface<FitCase> {};

// Bounds x 0..4, y -1..1, z 2..2 (flat in z: that axis is scaled by 1).
TEST_P(ModelFitMap, HandComputed)
{
    const FitCase& k = GetParam();
    vx_model* m = VxModelAllocate("m", 0, 0);
    // For the +x, +y case, x spans 4, so it is scaled by 2 / 4 = 0.5 and offset by -1 to land in
    // -1..1; y already spans 2; z is only moved by -2 onto zero.
    m->bounds = vx_bounds{{{0, -1, 2}}, {{4, 1, 2}}};
    vx_matrix34 mat;
    // The result is the caller's matrix pointer, filled in place.
    EXPECT_EQ(VxModelFitMap(m, k.u, k.v, &mat), &mat);
    ExpectMatrix34(mat, k.m, "fit");
    VxModelFree(m);
}

// The two axes, e.g. "u_minus_z_v_minus_x".
std::string FitCaseName(const ::testing::TestParamInfo<FitCase>& info)
{
    static const char* const kAxes[] = {"plus_x", "plus_y", "plus_z", "minus_x", "minus_y", "minus_z"};
    return std::string("u_") + kAxes[info.param.u] + "_v_" + kAxes[info.param.v];
}

INSTANTIATE_TEST_SUITE_P(Axes, ModelFitMap,
                         ::testing::Values(FitCase{0, 1, {{0.5f, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-1, 0, -2}}},
                                           // U = -Z, V = -X, W = U x V = +Y.
                                           FitCase{5, 3, {{0, -0.5f, 0}, {0, 0, 1}, {-1, 0, 0}, {2, 1, 0}}}),
                         FitCaseName);

}  // namespace
