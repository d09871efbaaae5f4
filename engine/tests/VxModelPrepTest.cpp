/*
 * Exercises VxModelUpdate, which turns a model's vertices and faces into a prepared block of
 * per-material groups. Each group holds its own vertex copies, face planes, edge numbers, colours
 * and maps back to the model's numbering. Every test begins the object database in SetUp and ends
 * it in TearDown, and builds its models with the Cube or Grid helpers or by hand. A test first
 * runs a full update, and some then run partial updates that must refresh the data in place.
 * Failures are read from DiagRecorder's list. The last test points the database's renderer and
 * model geometry at fake objects to watch how prepared data is handed over and freed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/VxResource.h"
#include "engine/device/VxObject.h"
#include "engine/objdb/VxMaterial.h"
#include "engine/objdb/VxModel.h"
#include "engine/objdb/VxModelPrep.h"
#include "engine/objdb/VxObjDb.h"
#include "engine/objdb/VxRenderer.h"
#include "engine/tests/VxTestSupport.h"

namespace {

// The cube from -1 to 1, two triangles per side, sides in the order
// +z, -y, +x, +y, -x, -z.
const float kCorners[8][3] = {{-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1},
                              {-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}};
// Face f lies on side f / 2, which PerSide relies on. Corner 0 appears in faces 0 and 1 (+z), 2
// and 3 (-y) and 9 (-x), the five faces the normal checks below sum.
const vx_uint16 kCubeFaces[12][3] = {{0, 1, 2}, {0, 2, 3}, {0, 4, 5}, {0, 5, 1}, {1, 5, 6}, {1, 6, 2},
                                     {2, 6, 7}, {2, 7, 3}, {3, 7, 4}, {3, 4, 0}, {4, 7, 6}, {4, 6, 5}};

class ModelPrep : public ::testing::Test {
protected:
    DiagRecorder diag;
    // ASSERT_EQ stops the test if the database cannot be begun, before any model is made.
    void SetUp() override { ASSERT_EQ(VxObjDbBegin(), VX_OK); }
    void TearDown() override { VxObjDbEnd(); }

    // Smoothing comes per face from the callback. The default flag keeps the source arrays after a
    // full update, which the later partial updates and the loops over m->faces depend on.
    static vx_model* Cube(vx_uint16 (*smoothing)(int face), vx_uint16 flags = VX_MODF_UPDATEABLE)
    {
        vx_model* m = VxModelAllocate("cube", 8, 12);
        for (int i = 0; i < 8; ++i)
            VxVector3Set(&m->vertices[i].p, kCorners[i][0], kCorners[i][1], kCorners[i][2]);
        for (int f = 0; f < 12; ++f) {
            for (int c = 0; c < 3; ++c)
                m->faces[f].vertices[c] = kCubeFaces[f][c];
            m->faces[f].smoothing = smoothing(f);
        }
        m->flags = flags;
        return m;
    }
    // The prepared vertex of group g that face f's corner c uses.
    static const vx_prepared_vertex& Corner(const vx_model* m, int g, int f, int c)
    {
        const vx_prepared_group& grp = m->prepared->groups[g];
        return grp.vertices[grp.faces[f].vertices[c]];
    }
    static void ExpectVector(const vx_vector3& v, float x, float y, float z, const std::string& what)
    {
        EXPECT_NEAR(v.v[0], x, 1e-6) << what;
        EXPECT_NEAR(v.v[1], y, 1e-6) << what;
        EXPECT_NEAR(v.v[2], z, 1e-6) << what;
    }
};

// One puts every face in bit 0. Zero leaves faces ungrouped, and the update rewrites 0 to 0xFFFF,
// which shares every bit. PerSide gives side s the bit 1 << s, so no two sides share a bit.
// TopApart puts the +z side's two faces in group 1 and all the rest in group 2.
vx_uint16 One(int) { return 1; }
vx_uint16 Zero(int) { return 0; }
vx_uint16 PerSide(int f) { return static_cast<vx_uint16>(1u << (f / 2)); }
vx_uint16 TopApart(int f) { return f < 2 ? 1 : 2; }

// ---- smoothing and splitting ----

TEST_F(ModelPrep, CubeInOneSmoothingGroupSharesEightVertices)
{
    for (auto smoothing : {One, Zero}) {
        vx_model* m = Cube(smoothing);
        VxModelUpdate(m, VX_MODEL_UPDATE_ALL);
        ASSERT_NE(m->prepared, nullptr);
        ASSERT_EQ(m->prepared->ngroups, 1);
        const vx_prepared_group& g = m->prepared->groups[0];
        EXPECT_EQ(g.nvertices, 8);
        EXPECT_EQ(g.nfaces, 12);
        // Corner (-1,-1,1) is used by two faces on +z, two on -y, one on -x.
        const float k = 1.0f / 3;
        ExpectVector(Corner(m, 0, 0, 0).n, -k, -2 * k, 2 * k, "corner 0");
        ExpectVector(Corner(m, 0, 0, 0).p, -1, -1, 1, "corner 0 position");
        if (smoothing == Zero) {
            for (int f = 0; f < 12; ++f)
                EXPECT_EQ(m->faces[f].smoothing, 0xFFFF);
        }
        VxModelFree(m);
    }
}

TEST_F(ModelPrep, CubeWithASmoothingGroupPerSideHas24Vertices)
{
    vx_model* m = Cube(PerSide);
    VxModelUpdate(m, VX_MODEL_UPDATE_ALL);
    const vx_prepared_group& g = m->prepared->groups[0];
    // With no bit shared across sides, each of the 6 sides keeps its own copy of its 4 corners: 6
    // x 4 = 24. Every corner normal then equals its face's plane normal.
    EXPECT_EQ(g.nvertices, 24);
    for (int f = 0; f < 12; ++f)
        for (int c = 0; c < 3; ++c) {
            const vx_vector3& n = Corner(m, 0, f, c).n;
            ExpectVector(n, g.faces[f].n.v[0], g.faces[f].n.v[1], g.faces[f].n.v[2], "flat side");
        }
    VxModelFree(m);
}

TEST_F(ModelPrep, CubeWithTwoSmoothingGroupsSplitsTheTopRim)
{
    vx_model* m = Cube(TopApart);
    VxModelUpdate(m, VX_MODEL_UPDATE_ALL);
    const vx_prepared_group& g = m->prepared->groups[0];
    // The four top corners each get a +z copy and a side copy, and the four bottom corners one
    // copy each: 4 x 2 + 4 = 12.
    EXPECT_EQ(g.nvertices, 12);
    ExpectVector(Corner(m, 0, 0, 0).n, 0, 0, 1, "top copy of corner 0");
    // The side copy of corner 0: two faces on -y and one on -x.
    const float s = 1.0f / std::sqrt(5.0f);
    // The -y faces give (0,-2,0) and face 9 gives (-1,0,0), summing to (-1,-2,0), whose length is
    // sqrt 5.
    ExpectVector(Corner(m, 0, 2, 0).n, -s, -2 * s, 0, "side copy of corner 0");
    EXPECT_NE(g.faces[0].vertices[0], g.faces[2].vertices[0]);
    // Both copies map back to model vertex 0, so the split shows only in the prepared numbering.
    EXPECT_EQ(g.vertex_numbers[g.faces[0].vertices[0]], 0);
    EXPECT_EQ(g.vertex_numbers[g.faces[2].vertices[0]], 0);
    VxModelFree(m);
}

// A crease angle in units where 65536 is a full turn, and the prepared vertex count expected with
// it.
struct CreaseCase {
    vx_angle crease;
    int vertices;
};

class ModelPrepCrease : public ModelPrep, public ::testing::WithParamInterface<CreaseCase> {};

// Faces at 90 degrees share normals only when the crease angle is wider.
TEST_P(ModelPrepCrease, SharesOnlyWithinTheCreaseAngle)
{
    // Every face shares smoothing group 1, so only the crease test can split the corners where
    // sides meet at 90 degrees.
    vx_model* m = Cube(One, VX_MODF_UPDATEABLE | VX_MODF_CREASE);
    m->crease_angle = GetParam().crease;
    VxModelUpdate(m, VX_MODEL_UPDATE_ALL);
    EXPECT_EQ(m->prepared->groups[0].nvertices, GetParam().vertices) << GetParam().crease;
    VxModelFree(m);
}

// 30 degrees is narrower than the 90 between sides, so each side keeps its own corners (24). 100
// degrees is wider, so all eight are shared. 0 splits like 30.
INSTANTIATE_TEST_SUITE_P(Angles, ModelPrepCrease,
                         ::testing::Values(CreaseCase{5461, 24},  // 30 degrees
                                           CreaseCase{18204, 8},  // 100 degrees
                                           CreaseCase{0, 24}),
                         [](const ::testing::TestParamInfo<CreaseCase>& info) {
                             // For 18204 this is 18204 * 360 / 65536 = 99.998..., which rounds to
                             // 100 and gives the name 100_degrees.
                             const long degrees = std::lround(info.param.crease * 360.0 / 65536);
                             return std::to_string(degrees) + "_degrees";
                         });

TEST_F(ModelPrep, TwoMaterialsMakeTwoGroups)
{
    vx_material* red = VxMaterialAllocate("red");
    vx_material* blue = VxMaterialAllocate("blue");
    int state = 0;
    // A material's group copies the material's stored pointer into material_state; blue has none,
    // so its group's stays null.
    red->stored = &state;
    vx_model* m = Cube(One);
    // Faces 0 to 5 (the +z, -y and +x sides) are red; faces 6 to 11 (+y, -x and -z) are blue.
    for (int f = 0; f < 12; ++f)
        m->faces[f].material = f < 6 ? red : blue;
    VxModelUpdate(m, VX_MODEL_UPDATE_ALL);
    ASSERT_EQ(m->prepared->ngroups, 2);
    EXPECT_EQ(m->flags & VX_MODF_FACES_WITHOUT_MATERIAL, 0);
    const vx_prepared_group& a = m->prepared->groups[0];
    const vx_prepared_group& b = m->prepared->groups[1];
    EXPECT_EQ(a.material_state, &state);
    EXPECT_EQ(b.material_state, nullptr);
    EXPECT_EQ(a.nfaces, 6);
    EXPECT_EQ(b.nfaces, 6);
    EXPECT_EQ(a.nvertices, 7);  // corners 0 to 6
    EXPECT_EQ(b.nvertices, 7);  // corners 0, 2 to 7
    // Groups keep their faces in model order, and face_numbers maps each one back to its model
    // face.
    for (int f = 0; f < 6; ++f) {
        EXPECT_EQ(a.face_numbers[f], f);
        EXPECT_EQ(b.face_numbers[f], f + 6);
    }
    // Sorted first, because the order of vertices within a group is not asserted.
    std::vector<int> used(a.vertex_numbers, a.vertex_numbers + a.nvertices);
    std::sort(used.begin(), used.end());
    EXPECT_EQ(used, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    // Within its group corner 0 only sees the red faces: two on +z, two on -y.
    const float s = 1.0f / std::sqrt(2.0f);
    ExpectVector(Corner(m, 0, 0, 0).n, 0, -s, s, "red corner 0");

    // A face without material gets a group of its own and marks the model.
    m->faces[11].material = nullptr;
    VxModelUpdate(m, VX_MODEL_UPDATE_ALL);
    EXPECT_EQ(m->prepared->ngroups, 3);
    EXPECT_NE(m->flags & VX_MODF_FACES_WITHOUT_MATERIAL, 0);
    // The flag is worked out again on every full update, so giving the face its material back
    // clears it.
    m->faces[11].material = blue;
    VxModelUpdate(m, VX_MODEL_UPDATE_ALL);
    EXPECT_EQ(m->flags & VX_MODF_FACES_WITHOUT_MATERIAL, 0);
    VxModelFree(m);
    red->stored = nullptr;  // not a renderer object
    VxMaterialFree(red);
    VxMaterialFree(blue);
}

// Two triangles of a square whose diagonal corners are duplicated.
TEST_F(ModelPrep, DuplicateVerticesMergeUnlessKeptApart)
{
    for (vx_uint16 keep : {vx_uint16(0), VX_MODF_KEEP_DUPLICATES}) {
        vx_model* m = VxModelAllocate("square", 6, 2);
        // Vertices 4 and 5 repeat the positions of 0 and 2, and the second face uses these copies
        // besides vertex 3.
        const float p[6][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}, {1, 1}};
        for (int i = 0; i < 6; ++i)
            VxVector3Set(&m->vertices[i].p, p[i][0], p[i][1], 0);
        const vx_uint16 f[2][3] = {{0, 1, 2}, {4, 5, 3}};
        for (int i = 0; i < 2; ++i)
            for (int c = 0; c < 3; ++c)
                m->faces[i].vertices[c] = f[i][c];
        m->flags = VX_MODF_UPDATEABLE | keep;
        VxModelUpdate(m, VX_MODEL_UPDATE_ALL);
        const vx_prepared_group& g = m->prepared->groups[0];
        // Merged, the square has 4 corners and 5 edges. Kept apart, each face has its own 3 edges,
        // 6 in all. Both edge counts include one more for the reserved number 0.
        EXPECT_EQ(g.nvertices, keep ? 6 : 4) << keep;
        // The diagonal is one shared edge only when its ends are shared.
        EXPECT_EQ(g.nedges, keep ? 7 : 6) << keep;
        VxModelFree(m);
    }
}

// ---- edges ----

TEST_F(ModelPrep, SharedEdgeGetsOneNumberAndFlaggedEdgeNone)
{
    for (vx_uint8 flag : {vx_uint8(0), VX_FACEF_EDGE2}) {
        vx_model* m = VxModelAllocate("square", 4, 2);
        const float p[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (int i = 0; i < 4; ++i)
            VxVector3Set(&m->vertices[i].p, p[i][0], p[i][1], 0);
        // Face 0 runs 0-1, 1-2, 2-0 and face 1 runs 0-2, 2-3, 3-0, so the diagonal is face 0's
        // third edge and face 1's first.
        const vx_uint16 f[2][3] = {{0, 1, 2}, {0, 2, 3}};
        for (int i = 0; i < 2; ++i)
            for (int c = 0; c < 3; ++c)
                m->faces[i].vertices[c] = f[i][c];
        m->faces[0].flags = flag;
        m->flags = VX_MODF_UPDATEABLE;
        VxModelUpdate(m, VX_MODEL_UPDATE_ALL);
        const vx_prepared_group& g = m->prepared->groups[0];
        const vx_uint16* e0 = g.faces[0].edges;
        const vx_uint16* e1 = g.faces[1].edges;
        if (flag) {
            // Edge number 0 means no edge, so the flagged edge gets 0 and the other face's
            // diagonal gets a number of its own.
            EXPECT_EQ(e0[2], 0);
            EXPECT_NE(e1[0], 0);
            EXPECT_EQ(g.face_flags[0], VX_FACEF_EDGE2);
        } else {
            EXPECT_EQ(e0[2], e1[0]);
        }
        std::vector<int> numbers{e0[0], e0[1], e0[2], e1[0], e1[1], e1[2]};
        std::sort(numbers.begin(), numbers.end());
        if (flag) {
            EXPECT_EQ(numbers, (std::vector<int>{0, 1, 2, 3, 4, 5}));
        } else {
            // Five distinct edges are numbered from 1, with the shared diagonal appearing twice as
            // 3.
            EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3, 3, 4, 5}));
        }
        // Both cases number five edges, and nedges counts them plus the reserved 0.
        EXPECT_EQ(g.nedges, 6);
        VxModelFree(m);
    }
}

// An edge takes the number of the newest unmatched edge running the other
// way between the same corners, however many faces lie on them.
TEST_F(ModelPrep, FacesOnTheSameCornersPairTheirEdgesNewestFirst)
{
    const struct {
        int copies;                // of the pair below, one after the other
        std::vector<int> numbers;  // of the first pair's six edges, in order
        vx_uint32 nedges;
    } cases[] = {
        // (0,1,2) then (2,1,0): the second runs each edge of the first back.
        {1, {1, 2, 3, 2, 1, 3}, 4},
        // Two (0,1,2) first: the reversed faces take the newest numbers.
        {0, {1, 2, 3, 5, 4, 6}, 7},
        // A thousand pairs close their own edges and no others.
        {1000, {1, 2, 3, 2, 1, 3}, 3001},
    };
    for (const auto& c : cases) {
        // Zero copies stands for the three-face case; otherwise there are that many pairs of a
        // forward and a reversed face.
        const int nfaces = c.copies > 0 ? 2 * c.copies : 3;
        vx_model* m = VxModelAllocate("fan", 3, nfaces);
        VxVector3Set(&m->vertices[1].p, 1, 0, 0);
        VxVector3Set(&m->vertices[2].p, 0, 1, 0);
        const vx_uint16 ahead[3] = {0, 1, 2}, back[3] = {2, 1, 0};
        for (int f = 0; f < nfaces; ++f) {
            // Without copies: (0,1,2), (0,1,2), (2,1,0).
            const bool reversed = c.copies > 0 ? f % 2 == 1 : f == 2;
            for (int k = 0; k < 3; ++k)
                m->faces[f].vertices[k] = reversed ? back[k] : ahead[k];
            m->faces[f].smoothing = 1;
        }
        m->flags = VX_MODF_UPDATEABLE;
        VxModelUpdate(m, VX_MODEL_UPDATE_ALL);
        ASSERT_NE(m->prepared, nullptr) << c.copies;
        const vx_prepared_group& g = m->prepared->groups[0];
        const int second = c.copies > 0 ? 1 : 2;
        const std::vector<int> numbers{g.faces[0].edges[0],      g.faces[0].edges[1],      g.faces[0].edges[2],
                                       g.faces[second].edges[0], g.faces[second].edges[1], g.faces[second].edges[2]};
        // Face 0's edges 0-1, 1-2, 2-0 get 1, 2, 3. In the three-face case face 1 gets 4, 5, 6,
        // and face 2, running 2-1, 1-0, 0-2, matches the newest of each: 5, 4, 6.
        EXPECT_EQ(numbers, c.numbers) << c.copies;
        // Counts the numbered edges plus the reserved 0: 3 + 1, 6 + 1 and 3000 + 1.
        EXPECT_EQ(g.nedges, c.nedges) << c.copies;
        VxModelFree(m);
    }
}

TEST_F(ModelPrep, DefaultCubeHasTwelveEdges)
{
    // The database's own model, so the test does not free it.
    vx_model* m = VxObjDbDefaultModel();
    VxModelUpdate(m, VX_MODEL_UPDATE_ALL);
    ASSERT_NE(m->prepared, nullptr);
    EXPECT_EQ(m->prepared->groups[0].nvertices, 8);
    // Twelve numbered edges plus the reserved number 0.
    EXPECT_EQ(m->prepared->groups[0].nedges, 13);
    EXPECT_EQ(m->nfaces, 12);  // updateable: kept
    // Corner (1,1,1) is sqrt 3 from the origin.
    EXPECT_FLOAT_EQ(m->radius, std::sqrt(3.0f));
}

// ---- refresh, strip, bounds and colours ----

TEST_F(ModelPrep, PositionRefreshKeepsLayout)
{
    vx_model* m = Cube(One);
    VxModelUpdate(m, VX_MODEL_UPDATE_ALL);
    vx_prepared_model* before = m->prepared;
    // Copied by value, so the pointers and counts from before the refresh can be compared with the
    // live group after it.
    const vx_prepared_group g0 = before->groups[0];
    const vx_uint16 corner = g0.faces[0].vertices[0];
    const vx_uint32 colour = g0.vertex_colours[corner];

    VxVector3Set(&m->vertices[0].p, -1, -1, 3);  // pull corner 0 up
    m->vertices[0].red = 9;
    // A positions-only update refreshes positions, planes, corner normals and bounds in the same
    // block, keeping the face layout and the vertex numbering.
    VxModelUpdate(m, VX_MODEL_UPDATE_POSITIONS);
    ASSERT_EQ(m->prepared, before);
    const vx_prepared_group& g = m->prepared->groups[0];
    EXPECT_EQ(g.faces, g0.faces);
    EXPECT_EQ(g.nvertices, g0.nvertices);
    EXPECT_EQ(g.faces[0].vertices[0], corner);
    ExpectVector(g.vertices[corner].p, -1, -1, 3, "moved");
    EXPECT_EQ(g.vertex_colours[corner], colour);  // colours are not refreshed
    // Face (0,1,2) now leans: (2,0,-2) x (2,2,-2) = (4,0,4), through (-1,-1,3).
    const float k = 1.0f / std::sqrt(2.0f);
    ExpectVector(g.faces[0].n, k, 0, k, "leaning face");
    // The plane distance is n . p = (k,0,k) . (-1,-1,3) = 2k.
    EXPECT_NEAR(g.faces[0].d, 2 * k, 1e-6);
    // Corner 0's normal is rebuilt from the new planes: the leaning face,
    // (0,2,3) now leaning the other way, and the sides -y and -x.
    vx_vector3 sum{{0, 0, 0}};
    // Sums the planes of every face that uses the prepared corner, then normalises the sum, the
    // same rule as for a corner in one smoothing group.
    for (int f = 0; f < g.nfaces; ++f)
        for (int c = 0; c < 3; ++c)
            if (g.faces[f].vertices[c] == corner) VxVector3Accumulate(&sum, &g.faces[f].n);
    VxVector3Normalise(&sum, &sum);
    ExpectVector(g.vertices[corner].n, sum.v[0], sum.v[1], sum.v[2], "rebuilt normal");
    EXPECT_EQ(m->bounds.max.v[2], 3.0f);

    VxModelUpdate(m, VX_MODEL_UPDATE_VERTEX_COLOURS);
    // Red is VxPackColour's second argument, so red 9 packs to 0x00090000.
    EXPECT_EQ(g.vertex_colours[corner], VxPackColour(0, 9, 0, 0));
    VxModelFree(m);
}

TEST_F(ModelPrep, ColoursAreRefreshedAndPacked)
{
    // The first argument lands in the top byte and the last in the bottom byte.
    EXPECT_EQ(VxPackColour(1, 2, 3, 4), 0x01020304u);
    vx_model* m = Cube(One);
    VxModelUpdate(m, VX_MODEL_UPDATE_ALL);
    m->faces[5].index = 0xAB;
    m->faces[5].blu = 0x11;
    VxModelUpdate(m, VX_MODEL_UPDATE_FACE_COLOURS);
    const vx_prepared_group& g = m->prepared->groups[0];
    // The face's index takes the top byte and its blu the bottom byte: 0xAB000011.
    EXPECT_EQ(g.face_colours[5], 0xAB000011u);
    VxVector2Set(&m->vertices[3].map, 0.25f, 0.5f);
    VxModelUpdate(m, VX_MODEL_UPDATE_MAPS);
    // Model vertex 3 may have several prepared copies, and each must carry the new map.
    for (int v = 0; v < g.nvertices; ++v)
        if (g.vertex_numbers[v] == 3) {
            EXPECT_EQ(g.vertices[v].map.v[1], 0.5f);
        }
    VxModelFree(m);
}

TEST_F(ModelPrep, SuppliedNormalsAreCopied)
{
    // With supplied normals the update copies each vertex's normal instead of building it from
    // face planes. Giving vertex i the normal (0, i, 0) lets each prepared vertex be checked
    // against its vertex number.
    vx_model* m = Cube(One, VX_MODF_UPDATEABLE | VX_MODF_CUSTOM_NORMALS);
    for (int i = 0; i < 8; ++i)
        VxVector3Set(&m->vertices[i].n, 0, static_cast<float>(i), 0);
    VxModelUpdate(m, VX_MODEL_UPDATE_ALL);
    const vx_prepared_group& g = m->prepared->groups[0];
    for (int v = 0; v < g.nvertices; ++v)
        EXPECT_EQ(g.vertices[v].n.v[1], float(g.vertex_numbers[v]));
    VxVector3Set(&m->vertices[2].n, 0, 0, 7);
    // A normals-only update copies the changed normal into every prepared copy of vertex 2.
    VxModelUpdate(m, VX_MODEL_UPDATE_NORMALS);
    for (int v = 0; v < g.nvertices; ++v)
        if (g.vertex_numbers[v] == 2) {
            EXPECT_EQ(g.vertices[v].n.v[2], 7.0f);
        }
    VxModelFree(m);
}

TEST_F(ModelPrep, BoundsRadiusAndPivot)
{
    vx_model* m = Cube(One);
    for (int i = 0; i < 8; ++i)
        m->vertices[i].p.v[0] += 1;  // x from 0 to 2
    VxVector3Set(&m->pivot, 1, 0, 0);
    VxModelUpdate(m, VX_MODEL_UPDATE_ALL);
    // The radius is measured from the model origin, not the pivot: the far corners (2, +-1, +-1)
    // lie sqrt(4 + 1 + 1) = sqrt 6 away.
    EXPECT_FLOAT_EQ(m->radius, std::sqrt(6.0f));
    ExpectVector(m->bounds.min, 0, -1, -1, "min");
    ExpectVector(m->bounds.max, 2, 1, 1, "max");
    // Prepared positions are relative to the pivot; so is the plane distance.
    ExpectVector(Corner(m, 0, 0, 0).p, -1, -1, 1, "pivoted corner 0");
    // Face 0 on +z has normal (0,0,1) and z = 1 in either space. Corner 0 at (0,-1,1), less the
    // pivot (1,0,0), gives the (-1,-1,1) checked above.
    EXPECT_FLOAT_EQ(m->prepared->groups[0].faces[0].d, 1.0f);
    EXPECT_FLOAT_EQ(m->faces[0].d, 1.0f);
    // The model-space face keeps the plane x = 2, not the pivot-relative 1.
    EXPECT_FLOAT_EQ(m->faces[4].d, 2.0f);  // the +x side, in model space

    // With bounds supplied they are left alone.
    m->flags |= VX_MODF_CUSTOM_BOUNDS;
    // A value no computation gives, so any recomputation would show.
    m->radius = 99;
    VxModelUpdate(m, VX_MODEL_UPDATE_ALL);
    EXPECT_EQ(m->radius, 99.0f);
    VxModelFree(m);
}

TEST_F(ModelPrep, NoUpdateFlagLeavesModelAlone)
{
    // The flag makes a full update do nothing: no block, no bounds and no failure.
    vx_model* m = Cube(One, VX_MODF_NO_UPDATE);
    VxModelUpdate(m, VX_MODEL_UPDATE_ALL);
    EXPECT_EQ(m->prepared, nullptr);
    EXPECT_EQ(m->radius, 0.0f);
    EXPECT_TRUE(DiagRecorder::failures.empty());
    VxModelFree(m);
}

TEST_F(ModelPrep, StrippedUnlessUpdateable)
{
    struct Case {
        vx_uint16 flags;
        bool kept;
    };
    // Only flags 0 strip the model. VX_MODF_UPDATEABLE, 0x2 and 0x4 each keep the arrays, and
    // every case still gets a prepared block.
    for (Case k : {Case{0, false}, Case{VX_MODF_UPDATEABLE, true}, Case{0x2, true}, Case{0x4, true}}) {
        vx_model* m = Cube(One, k.flags);
        VxModelUpdate(m, VX_MODEL_UPDATE_ALL);
        ASSERT_NE(m->prepared, nullptr) << k.flags;
        // Stripping frees the source arrays and zeroes their counts.
        EXPECT_EQ(m->vertices != nullptr, k.kept) << k.flags;
        EXPECT_EQ(m->faces != nullptr, k.kept) << k.flags;
        EXPECT_EQ(m->nvertices, k.kept ? 8 : 0) << k.flags;
        EXPECT_EQ(m->nfaces, k.kept ? 12 : 0) << k.flags;
        VxModelFree(m);
    }
}

TEST_F(ModelPrep, EmptyModelsAreReported)
{
    vx_model* named = Cube(One, 0);
    VxModelUpdate(named, VX_MODEL_UPDATE_ALL);  // strips it
    // The stripped model has nothing to prepare, so the update reports it by its identifier.
    VxModelUpdate(named, VX_MODEL_UPDATE_POSITIONS);
    vx_model* nameless = VxModelAllocate(nullptr, 3, 0);
    // With no faces and no name, the update reports <NULL> and makes no block.
    VxModelUpdate(nameless, VX_MODEL_UPDATE_ALL);
    EXPECT_EQ(DiagRecorder::failures,
              (std::vector<std::string>{"Failure: VxModelUpdate: model has no faces or vertices (cube)",
                                        "Failure: VxModelUpdate: model has no faces or vertices (<NULL>)"}));
    EXPECT_EQ(nameless->prepared, nullptr);
    VxModelFree(named);
    VxModelFree(nameless);
}

// A corner past the vertex count is reported and its face left out.
TEST_F(ModelPrep, FaceWithInvalidVertexIsSkipped)
{
    vx_model* m = Cube(One);
    // 8 is one past the last of the cube's 8 vertices, and 0xFFFF is far beyond it. Each failure
    // names the face and the corner.
    m->faces[1].vertices[2] = 8;
    m->faces[7].vertices[0] = 0xFFFF;
    VxModelUpdate(m, VX_MODEL_UPDATE_ALL);
    EXPECT_EQ(DiagRecorder::failures, (std::vector<std::string>{"Failure: face references invalid vertex f=1 v=2",
                                                                "Failure: face references invalid vertex f=7 v=0"}));
    ASSERT_NE(m->prepared, nullptr);
    const vx_prepared_group& g = m->prepared->groups[0];
    // Both bad faces are left out, leaving 10 of 12, and no prepared vertex refers to a vertex at
    // or past 8.
    EXPECT_EQ(g.nfaces, 10);
    for (int f = 0; f < g.nfaces; ++f) {
        EXPECT_NE(g.face_numbers[f], 1);
        EXPECT_NE(g.face_numbers[f], 7);
    }
    for (int v = 0; v < g.nvertices; ++v)
        EXPECT_LT(g.vertex_numbers[v], 8);
    VxModelFree(m);
}

// ---- the prepared block ----

// One material per face: twelve groups, whose records and arrays must all
// fit the block without overlapping.
TEST_F(ModelPrep, PreparedBlockHoldsEveryPart)
{
    std::vector<vx_material*> mats;
    vx_model* m = Cube(One);
    for (int f = 0; f < 12; ++f) {
        mats.push_back(VxMaterialAllocate("m"));
        m->faces[f].material = mats.back();
    }
    VxModelUpdate(m, VX_MODEL_UPDATE_ALL);
    const vx_prepared_model* pm = m->prepared;
    ASSERT_EQ(pm->ngroups, 12);
    // The block starts on a 32-byte boundary, and every part within it starts at a multiple of 32
    // from the block's start.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(pm) % 32, 0u);
    EXPECT_LE(pm->size, VxResSize(m->prepared));
    const auto base = reinterpret_cast<std::uintptr_t>(pm);
    // Each part is a half-open byte range. After sorting, each must end within pm->size and no
    // later than the next one starts.
    std::vector<std::pair<std::uintptr_t, std::uintptr_t>> parts{{base, base + sizeof(vx_prepared_model)}};
    auto add = [&](const void* p, std::size_t bytes) {
        const auto a = reinterpret_cast<std::uintptr_t>(p);
        EXPECT_EQ((a - base) % 32, 0u);
        parts.emplace_back(a, a + bytes);
    };
    add(pm->groups, pm->ngroups * sizeof(vx_prepared_group));
    for (int i = 0; i < pm->ngroups; ++i) {
        const vx_prepared_group& g = pm->groups[i];
        EXPECT_EQ(g.nfaces, 1);
        EXPECT_EQ(g.nvertices, 3);
        add(g.faces, g.nfaces * sizeof(vx_prepared_face));
        // Colours take 4 bytes per entry, number maps 2 and face flags 1.
        add(g.face_colours, g.nfaces * 4);
        add(g.face_numbers, g.nfaces * 2);
        add(g.face_flags, g.nfaces);
        add(g.vertices, g.nvertices * sizeof(vx_prepared_vertex));
        add(g.vertex_colours, g.nvertices * 4);
        add(g.vertex_numbers, g.nvertices * 2);
    }
    std::sort(parts.begin(), parts.end());
    for (std::size_t i = 0; i < parts.size(); ++i) {
        EXPECT_LE(parts[i].second, base + pm->size) << i;
        if (i) {
            EXPECT_LE(parts[i - 1].second, parts[i].first) << i;
        }
    }
    // A second preparation into a block that is large enough reuses it.
    const vx_prepared_model* first = m->prepared;
    for (int f = 0; f < 12; ++f)
        m->faces[f].material = mats[0];
    VxModelUpdate(m, VX_MODEL_UPDATE_ALL);
    EXPECT_EQ(m->prepared, first);
    EXPECT_EQ(m->prepared->ngroups, 1);
    VxModelClear(m);
    EXPECT_EQ(m->prepared, nullptr);
    VxModelFree(m);
}

// A heightfield grid of n x n squares with uneven heights.
vx_model* Grid(const char* name, int n, vx_uint16 flags)
{
    // An n x n grid has (n+1)^2 vertices and two triangles per square; for n = 180 that is 32761
    // vertices and 64800 faces.
    const int side = n + 1;
    vx_model* m = VxModelAllocate(name, side * side, 2 * n * n);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            VxVector3Set(&m->vertices[y * side + x].p, float(x), float(y), float((x * 7 + y * 13) % 5));
    int f = 0;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Corner a is at (x,y), b to its right, c above b and d above a, so both triangles
            // share the diagonal a-c.
            const vx_uint16 a = vx_uint16(y * side + x), b = vx_uint16(a + 1), c = vx_uint16(a + side + 1),
                            d = vx_uint16(a + side);
            m->faces[f].vertices[0] = a;
            m->faces[f].vertices[1] = b;
            m->faces[f].vertices[2] = c;
            m->faces[f + 1].vertices[0] = a;
            m->faces[f + 1].vertices[1] = c;
            m->faces[f + 1].vertices[2] = d;
            m->faces[f].smoothing = m->faces[f + 1].smoothing = 1;
            f += 2;
        }
    m->flags = flags;
    return m;
}

// Per-group counts are 16 bits wide: a model whose vertices or edges would
// outgrow them is refused rather than wrapped.
TEST_F(ModelPrep, TooLargeForSixteenBitCountsIsRefused)
{
    struct Case {
        const char* name;
        vx_uint16 flags;  // crease angle 0: every face keeps its own corners
    };
    for (Case k : {Case{"split", VX_MODF_UPDATEABLE | VX_MODF_CREASE}, Case{"edges", VX_MODF_UPDATEABLE}}) {
        DiagRecorder::failures.clear();
        // Split at crease 0, 64800 faces need 3 vertices each, 194400 in all, past 65535. Merged,
        // the 180*181*2 + 180*180 = 97560 edges are past it too.
        vx_model* m = Grid(k.name, 180, k.flags);  // 64800 faces, 97560 edges
        VxModelUpdate(m, VX_MODEL_UPDATE_ALL);
        EXPECT_EQ(DiagRecorder::failures,
                  std::vector<std::string>{std::string("Failure: VxModelUpdate: model too large to prepare (") +
                                           k.name + ")"});
        EXPECT_EQ(m->prepared, nullptr) << k.name;
        // Refusal does not strip the model: its faces are still there.
        EXPECT_EQ(m->nfaces, 64800) << k.name;
        VxModelFree(m);
    }
    vx_model* fits = Grid("fits", 100, VX_MODF_UPDATEABLE);
    VxModelUpdate(fits, VX_MODEL_UPDATE_ALL);
    ASSERT_NE(fits->prepared, nullptr);
    EXPECT_EQ(fits->prepared->groups[0].nvertices, 101 * 101);
    // 100*101 horizontal and 100*101 vertical edges, one diagonal per square, plus the reserved 0
    // make 30201. With 10201 vertices, both counts stay under 65536.
    EXPECT_EQ(fits->prepared->groups[0].nedges, 100 * 101 * 2 + 100 * 100 + 1);
    VxModelFree(fits);
}

// ---- stored geometry ----

struct FakeRenderer {
    // Statics record what Store was given and how often the stored object was freed, so the test
    // can read them after VxModelUpdate returns.
    static inline int frees = 0;
    static inline vx_boolean shared = 0;
    static inline void* handed = nullptr;
    static inline vx_token_value* list = nullptr;
    static inline vx_token type = 0;

    static void Free(vx_object*) { ++frees; }
    // Answers only token 109, with the value held in shared; any other query fails.
    static vx_error Query(vx_object*, vx_value* pvalue, vx_token token)
    {
        if (token != 109) return VX_ERROR_FAILED;
        pvalue->b = shared;
        return VX_OK;
    }
    // Dispatch for the object Store hands back; its free only counts.
    static inline vx_object_dispatch storedTable = [] {
        vx_object_dispatch d{};
        d.free = &FakeRenderer::Free;
        d.query = &FakeRenderer::Query;
        return d;
    }();
    static inline vx_object stored{&storedTable};

    // Records the prepared block, type and token list it receives and hands back the single static
    // stored object.
    static vx_error Store(vx_object*, vx_object*, vx_object** out, void* prepared, vx_token t, vx_token_value* l)
    {
        handed = prepared;
        type = t;
        list = l;
        *out = &stored;
        return VX_OK;
    }
};

TEST_F(ModelPrep, StoredGeometryLeavesNoDanglingPreparedData)
{
    vx_model_geometry_dispatch table{};
    table.store = &FakeRenderer::Store;
    vx_object geometry{&table};
    vx_object renderer{nullptr};
    // Both point at locals of this test, so they are reset at the end, before those objects go out
    // of scope.
    VxObjDbState()->renderer = &renderer;
    VxObjDbState()->model_geometry = &geometry;
    for (vx_boolean shared : {0, 1}) {
        FakeRenderer::shared = shared;
        FakeRenderer::frees = 0;
        // Stored geometry without UPDATEABLE, so the update hands the prepared block to the store
        // call.
        vx_model* m = Cube(One, VX_MODF_STORED_GEOMETRY);
        VxModelUpdate(m, VX_MODEL_UPDATE_ALL);
        EXPECT_NE(FakeRenderer::handed, nullptr);
        EXPECT_EQ(FakeRenderer::type, 267u);  // TRIANGLE
        EXPECT_EQ(m->stored, &FakeRenderer::stored);
        // Unshared: the renderer copied the data and the block is gone.
        EXPECT_EQ(m->prepared != nullptr, shared != 0) << shared;
        // Clearing frees the stored object once through its dispatch and drops any block left.
        VxModelClear(m);
        EXPECT_EQ(FakeRenderer::frees, 1);
        EXPECT_EQ(m->stored, nullptr);
        EXPECT_EQ(m->prepared, nullptr);
        VxModelFree(m);
    }
    // Updateable models never get stored geometry.
    vx_model* m = Cube(One, VX_MODF_STORED_GEOMETRY | VX_MODF_UPDATEABLE);
    VxModelUpdate(m, VX_MODEL_UPDATE_ALL);
    EXPECT_EQ(m->stored, nullptr);
    VxModelFree(m);
    VxObjDbState()->renderer = nullptr;
    VxObjDbState()->model_geometry = nullptr;
}

}  // namespace
