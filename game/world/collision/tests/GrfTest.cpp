// The collision geometry: face data on models, the sphere sweeps against
// faces, edges, points and whole models, and the small helpers.
#include "game/world/collision/Grf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "engine/VxEngine.h"
#include "engine/core/VxDiag.h"
#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxModel.h"
#include "engine/objdb/VxObjDb.h"
#include "engine/objdb/VxSceneRender.h"
#include "engine/pixelmap/VxPixelmap.h"
#include "framework/display/tests/KrDisplayTestSupport.h"
#include "game/media/QVModelHeader.h"
#include "platform/Debug.h"

namespace {

vx_vector3 V3(float x, float y, float z) { return vx_vector3{{x, y, z}}; }

vx_vector3 Sub(const vx_vector3& a, const vx_vector3& b)
{
    return V3(a.v[0] - b.v[0], a.v[1] - b.v[1], a.v[2] - b.v[2]);
}

void ExpectVector(const vx_vector3& v, const vx_vector3& expected, const std::string& what, float tolerance = 1e-6f)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(v.v[i], expected.v[i], tolerance) << what << " component " << i;
}

int CountTraces(const char* text)
{
    const std::vector<std::string> log = platform::TraceLog();
    return static_cast<int>(std::count(log.begin(), log.end(), std::string(text)));
}

constexpr char kFreakout[] = "prevented collision freakout\n";

// Every sweep runs at the top of the resolution unless it says otherwise.
class GrfTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GrSetCollisionDepth(0);
        platform::ClearTraceLog();
    }
    void TearDown() override { GrSetCollisionDepth(0); }
};

// ---- face normals and slivers ----

TEST_F(GrfTest, FaceNormalsAreUnitSnappedAndFallBackToX)
{
    const struct {
        const char* name;
        vx_vector3 v0, v1, v2;
        vx_vector3 normal;
    } kCases[] = {
        {"floor", V3(0, 0, 0), V3(0, 0, 1), V3(1, 0, 0), V3(0, 1, 0)},
        {"ceiling (other winding)", V3(0, 0, 0), V3(1, 0, 0), V3(0, 0, 1), V3(0, -1, 0)},
        {"slope", V3(0, 0, 0), V3(0, 0, 1), V3(1, 1, 0), V3(-0.70710678f, 0.70710678f, 0)},
        // The x component comes out near -1e-6 and snaps to 0.
        {"nearly flat", V3(0, 0, 0), V3(0, 0, 1), V3(1, 1e-6f, 0), V3(0, 1, 0)},
        {"two equal vertices", V3(1, 2, 3), V3(1, 2, 3), V3(4, 0, 0), V3(1, 0, 0)},
        {"collinear", V3(0, 0, 0), V3(1, 1, 1), V3(2, 2, 2), V3(1, 0, 0)},
        // The cross product is 1e-8 long, below 2^-22.
        {"tiny", V3(0, 0, 0), V3(0, 0, 1e-4f), V3(1e-4f, 0, 0), V3(1, 0, 0)},
    };
    for (const auto& c : kCases) {
        vx_vector3 n = V3(9, 9, 9);
        GrFaceNormal(n, c.v0, c.v1, c.v2);
        ExpectVector(n, c.normal, c.name);
        if (c.normal.v[1] == 0 && c.normal.v[2] == 0) {
            EXPECT_EQ(n.v[1], 0.0f) << c.name;
            EXPECT_EQ(n.v[2], 0.0f) << c.name;
        }
    }
    vx_vector3 n;
    GrFaceNormal(n, V3(0, 0, 0), V3(0, 0, 1), V3(1, 1e-6f, 0));
    EXPECT_EQ(n.v[0], 0.0f) << "snapped exactly";
}

TEST_F(GrfTest, ASliverHasItsTwoEdgesFromTheFirstVertexAlmostParallel)
{
    const struct {
        const char* name;
        vx_vector3 v0, v1, v2;
        bool sliver;
    } kCases[] = {
        {"right triangle", V3(0, 0, 0), V3(1, 0, 0), V3(0, 1, 0), false},
        {"collinear", V3(0, 0, 0), V3(1, 0, 0), V3(2, 0, 0), true},
        {"collinear, first vertex between", V3(0, 0, 0), V3(1, 0, 0), V3(-1, 0, 0), true},
        {"dot 0.9999995", V3(0, 0, 0), V3(1, 0, 0), V3(1, 0.001f, 0), true},
        {"dot 0.99995", V3(0, 0, 0), V3(1, 0, 0), V3(1, 0.01f, 0), false},
        // A zero edge counts as (1, 0, 0).
        {"first two equal, third across", V3(2, 2, 2), V3(2, 2, 2), V3(2, 3, 2), false},
        {"first two equal, third along x", V3(2, 2, 2), V3(2, 2, 2), V3(5, 2, 2), true},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(GrIsSliverFace(c.v0, c.v1, c.v2), c.sliver) << c.name;
}

// ---- one face ----

// A floor triangle in y = 0 facing up, covering x >= -10, z >= -10,
// x + z <= 10; the sphere's radius is 1.
struct FaceCase {
    const char* name;
    vx_vector3 S, E;
    bool hit;
    float t;
    vx_vector3 normal;
};

const vx_vector3 kV0 = V3(-10, 0, -10);
const vx_vector3 kV1 = V3(-10, 0, 20);
const vx_vector3 kV2 = V3(20, 0, -10);
const vx_vector3 kUp = V3(0, 1, 0);

TEST_F(GrfTest, SweepsAgainstOneFace)
{
    const vx_vector3 none = V3(7, 7, 7);
    const FaceCase kCases[] = {
        // d0 = 2, d1 = -2: stops 0.02 short, (2 - 0.02) / 4.
        {"head-on", V3(0, 3, 0), V3(0, -1, 0), true, 0.495f, kUp},
        {"oblique into the interior", V3(1, 3, 2), V3(3, -1, 2), true, 0.495f, kUp},
        {"resting and pushed in", V3(0, 1, 0), V3(0, 0, 0), true, -0.05f, kUp},
        // Resting a rounding step below or above the plane (a float's step
        // at 1) is resting all the same: not taken for cutting the plane,
        // whose far edges alone it would then meet.
        {"resting a rounding step deep", V3(0, 0.99999994f, 0), V3(0, 0, 0), true, -0.05f, kUp},
        {"resting a rounding step high", V3(0, 1.0000001f, 0), V3(0, 0, 0), true, -0.05f, kUp},
        // A contact on an edge's line counts as inside within the face ...
        {"onto the edge x = -10", V3(-10, 3, 0), V3(-10, -1, 0), true, 0.495f, kUp},
        // ... but not on the line of V1-V2 beyond V2, where the other two
        // sides disagree; the corner V2 is out of reach.
        {"onto the line of V1-V2 beyond the face", V3(25, 3, -15), V3(25, -1, -15), false, 2.0f, none},
        {"ends before the plane", V3(0, 5, 0), V3(0, 2, 0), false, 2.0f, none},
        {"moving away", V3(0, 3, 0), V3(0, 5, 0), false, 2.0f, none},
        {"starting behind", V3(0, -0.5f, 0), V3(0, -3, 0), false, 2.0f, none},
        {"parallel, not reaching", V3(0, 3, 0), V3(5, 3, 0), false, 2.0f, none},
        // Cutting the plane: only the edges count, and none is near.
        {"parallel, cutting the plane", V3(0, 0.5f, 0), V3(1, 0.5f, 0), false, 2.0f, none},
        // Resting and sliding along: no single plane contact, edges far.
        {"resting and sliding", V3(0, 1, 0), V3(1, 1, 0), false, 2.0f, none},
        // Cutting the plane and sliding into the edge x = -10: the centre
        // meets its cylinder at x = -10 + sqrt(0.75).
        {"cutting the plane into an edge", V3(-8, 0.5f, 0), V3(-10, 0.5f, 0), true, 0.5669873f,
         V3(0.8660254f, 0.5f, 0)},
        // Falling just outside the edge x = -10: the plane contact lies
        // outside, the edge is met at height sqrt(0.75).
        {"edge from above", V3(-10.5f, 3, 0), V3(-10.5f, -1, 0), true, 0.53349365f, V3(-0.5f, 0.8660254f, 0)},
        // Outside the corner V0: the edge's cylinder is met beyond its end,
        // so the vertex decides, at height sqrt(0.5).
        {"vertex from above", V3(-10.5f, 3, -10.5f), V3(-10.5f, -1, -10.5f), true, 0.5732233f,
         V3(-0.5f, 0.70710678f, -0.5f)},
        {"falling past the corner", V3(-12, 3, -12), V3(-12, -1, -12), false, 2.0f, none},
        // Cutting the plane and moving away from it, but towards the edge
        // x = -10 beyond which the face ends (a head rising past a
        // lintel): the edge's cylinder is met on the way, at
        // (3.12 - sqrt(3.12^2 - 4 x 2.72 x 0.46)) / (2 x 2.72).
        {"leaving the plane into an edge", V3(-8.9f, 0.5f, 0), V3(-10.5f, 0.9f, 0), true, 0.1737566f,
         V3(0.8219895f, 0.5695026f, 0)},
        // Leaving the plane and an edge the sphere already overlaps.
        {"leaving the plane and an edge", V3(-10.2f, 0.5f, 0), V3(-10.3f, 0.9f, 0), false, 2.0f, none},
    };
    for (const auto& c : kCases) {
        float t = -7;
        vx_vector3 normal = none;
        const vx_vector3 M = Sub(c.E, c.S);
        EXPECT_EQ(GrSweepSphereFace(kV0, kV1, kV2, kUp, c.E, 1.0f, M, c.S, t, normal), c.hit) << c.name;
        EXPECT_NEAR(t, c.t, 1e-6f) << c.name;
        ExpectVector(normal, c.normal, c.name);
    }
    EXPECT_EQ(CountTraces(kFreakout), 0);
}

// A sphere starting 0.001 above the plane and moving 0.002 into it would
// back off 9.5 motions: held to -0.1, with a trace.
TEST_F(GrfTest, AHitFarBehindTheStartIsHeldAndTraced)
{
    const vx_vector3 S = V3(0, 1.001f, 0);
    const vx_vector3 E = V3(0, 0.999f, 0);
    float t = 0;
    vx_vector3 normal = V3(7, 7, 7);
    ASSERT_TRUE(GrSweepSphereFace(kV0, kV1, kV2, kUp, E, 1.0f, Sub(E, S), S, t, normal));
    EXPECT_EQ(t, -0.1f);
    ExpectVector(normal, kUp, "normal");
    EXPECT_EQ(CountTraces(kFreakout), 1);
}

// ---- one edge ----

// The edge from the origin to (10, 0, 0), radius 1.
TEST_F(GrfTest, SweepsAgainstOneEdge)
{
    const vx_vector3 none = V3(7, 7, 7);
    const struct {
        const char* name;
        vx_vector3 S, E, P, Q;
        bool hit;
        float t;
        vx_vector3 closest;
    } kCases[] = {
        {"across", V3(5, 3, 0), V3(5, -1, 0), V3(0, 0, 0), V3(10, 0, 0), true, 0.5f, V3(5, 0, 0)},
        {"across, slanting edge", V3(0, 3, 0), V3(0, -1, 0), V3(-5, 0, -5), V3(5, 0, 5), true, 0.5f, V3(0, 0, 0)},
        {"passing by", V3(5, 3, 0), V3(5, 3, 5), V3(0, 0, 0), V3(10, 0, 0), false, 2.0f, none},
        {"leaving", V3(5, 3, 0), V3(5, 5, 0), V3(0, 0, 0), V3(10, 0, 0), false, 2.0f, none},
        {"stopping short", V3(5, 5, 0), V3(5, 2, 0), V3(0, 0, 0), V3(10, 0, 0), false, 2.0f, none},
        // Beyond the P end the point P decides: height sqrt(0.75).
        {"beyond P", V3(-0.5f, 3, 0), V3(-0.5f, -1, 0), V3(0, 0, 0), V3(10, 0, 0), true, 0.53349365f, V3(0, 0, 0)},
        {"beyond P, missing P", V3(-3, 3, 0), V3(-3, -1, 0), V3(0, 0, 0), V3(10, 0, 0), false, 2.0f, none},
        // Already overlapping the edge: the earlier root is negative.
        {"overlapping", V3(5, 0.5f, 0), V3(5, -0.5f, 0), V3(0, 0, 0), V3(10, 0, 0), true, -0.5f, V3(5, 0, 0)},
        // Overlapping it and moving away (a small step, straight out or at
        // a slant): the sphere leaves the edge, nothing stops it.
        {"overlapping, leaving", V3(5, 0.5f, 0), V3(5, 0.55f, 0), V3(0, 0, 0), V3(10, 0, 0), false, 2.0f, none},
        {"overlapping, leaving at a slant", V3(5, 0.5f, 0), V3(5.05f, 0.52f, 0.01f), V3(0, 0, 0), V3(10, 0, 0), false,
         2.0f, none},
    };
    for (const auto& c : kCases) {
        float t = -7;
        vx_vector3 closest = none;
        EXPECT_EQ(GrSweepSphereEdge(c.S, c.E, 1.0f, c.P, c.Q, t, closest), c.hit) << c.name;
        EXPECT_NEAR(t, c.t, 1e-6f) << c.name;
        ExpectVector(closest, c.closest, c.name);
    }
}

// The recursion of the resolution takes an overlap (negative time) at
// its first two levels only.
TEST_F(GrfTest, AnEdgeOverlapCountsOnlyBelowDepthTwo)
{
    const struct {
        int depth;
        bool hit;
        float t;
    } kCases[] = {{0, true, -0.5f}, {1, true, -0.5f}, {2, false, 2.0f}, {3, false, 2.0f}};
    for (const auto& c : kCases) {
        GrSetCollisionDepth(c.depth);
        EXPECT_EQ(GrCollisionDepth(), c.depth);
        float t = -7;
        vx_vector3 closest;
        EXPECT_EQ(GrSweepSphereEdge(V3(5, 0.5f, 0), V3(5, -0.5f, 0), 1.0f, V3(0, 0, 0), V3(10, 0, 0), t, closest),
                  c.hit)
            << "depth " << c.depth;
        EXPECT_EQ(t, c.t) << "depth " << c.depth;
    }
}

// Deep in the recursion a sphere that only touches an edge or its end, a
// rounding step inside its radius (where a response that brought the
// body to the contact leaves it), and moves on into it still meets it;
// dropped, the slid motion went straight through the edge into the solid
// below it. Moving away from it, or cut a hundredth into it, it is no
// hit there, as before.
TEST_F(GrfTest, DeepInTheRecursionAnEdgeTouchedAndMovedIntoIsStillMet)
{
    // The last contacts of a body that landed on a ledge's edge (the
    // ledge's top at y 1, its side at x -5.5) running towards +x, with a
    // wall and a ceiling taking the rest of its motion along the edge.
    const vx_vector3 ledgeS = V3(-6.89940596f, 2.42886758f, -7.52518702f);
    const vx_vector3 ledgeE = V3(-6.89940596f + 1.81084764f, 2.42886758f, -7.52518702f);
    const vx_vector3 ledgeP = V3(-5.5f, 1.0f, -10.0f), ledgeQ = V3(-5.5f, 1.0f, -4.5f);
    const struct {
        const char* name;
        vx_vector3 S, E, P, Q;
        bool hit;
    } kCases[] = {
        {"touching, moving straight in", V3(5, 1.999999f, 0), V3(5, 1, 0), V3(0, 0, 0), V3(10, 0, 0), true},
        {"touching, moving in at a slant", V3(5, 1.999999f, 0), V3(5.5f, 1.5f, 0.5f), V3(0, 0, 0), V3(10, 0, 0), true},
        {"the ledge's edge, moving level into it", ledgeS, ledgeE, ledgeP, ledgeQ, true},
        {"the ledge's edge the other way round", ledgeS, ledgeE, ledgeQ, ledgeP, true},
        // 1.99998 from the end (0, 0, 0).
        {"touching its end, moving in", V3(-1.4142f, 1.4142f, 0), V3(-0.9142f, 0.4142f, 0), V3(0, 0, 0), V3(10, 0, 0),
         true},
        {"touching, moving away", V3(5, 1.999999f, 0), V3(5, 3, 0), V3(0, 0, 0), V3(10, 0, 0), false},
        {"a hundredth inside, moving in", V3(5, 1.99f, 0), V3(5, 1, 0), V3(0, 0, 0), V3(10, 0, 0), false},
    };
    for (const int depth : {2, 3, 9}) {
        GrSetCollisionDepth(depth);
        for (const auto& c : kCases) {
            SCOPED_TRACE(std::string(c.name) + ", depth " + std::to_string(depth));
            float t = -7;
            vx_vector3 closest = V3(7, 7, 7);
            EXPECT_EQ(GrSweepSphereEdge(c.S, c.E, 2.0f, c.P, c.Q, t, closest), c.hit);
            if (!c.hit) {
                EXPECT_EQ(t, 2.0f);
                continue;
            }
            EXPECT_LE(t, 0.0f);
            EXPECT_GT(t, -1e-4f);
            // The contact normal points from the edge back at the sphere.
            const vx_vector3 away = Sub(c.S, closest);
            const vx_vector3 motion = Sub(c.E, c.S);
            EXPECT_LT(VxVector3Dot(&away, &motion), 0.0f);
            EXPECT_NEAR(VxVector3Length(&away), 2.0f, 1e-4f);
        }
    }
}

// Motion along the edge (or none) leaves the distance to the line as it
// is: the quadratic has no first term and there is nothing to solve.
TEST_F(GrfTest, MotionThatKeepsItsDistanceFromAnEdgeIsNoHit)
{
    const struct {
        const char* name;
        vx_vector3 S, E;
    } kCases[] = {
        {"along, inside the reach", V3(2, 0.5f, 0), V3(8, 0.5f, 0)},
        {"along, outside the reach", V3(2, 3, 0), V3(8, 3, 0)},
        {"still, inside the reach", V3(5, 0.5f, 0), V3(5, 0.5f, 0)},
    };
    for (const auto& c : kCases) {
        float t = -7;
        vx_vector3 closest = V3(7, 7, 7);
        EXPECT_FALSE(GrSweepSphereEdge(c.S, c.E, 1.0f, V3(0, 0, 0), V3(10, 0, 0), t, closest)) << c.name;
        EXPECT_EQ(t, 2.0f) << c.name;
        ExpectVector(closest, V3(7, 7, 7), c.name);
    }
}

// An edge of length 0 is its one point.
TEST_F(GrfTest, AZeroLengthEdgeIsSweptAsItsPoint)
{
    const struct {
        const char* name;
        vx_vector3 S, E;
        bool hit;
        float t;
    } kCases[] = {
        {"head-on", V3(3, 3, 3), V3(3, -1, 3), true, 0.5f},
        {"grazing at sqrt(0.75)", V3(3.5f, 3, 3), V3(3.5f, -1, 3), true, 0.53349365f},
        {"missing", V3(5, 3, 3), V3(5, -1, 3), false, 2.0f},
    };
    const vx_vector3 P = V3(3, 0, 3);
    for (const auto& c : kCases) {
        float t = -7;
        vx_vector3 closest = V3(7, 7, 7);
        EXPECT_EQ(GrSweepSphereEdge(c.S, c.E, 1.0f, P, P, t, closest), c.hit) << c.name;
        EXPECT_NEAR(t, c.t, 1e-6f) << c.name;
        if (c.hit) ExpectVector(closest, P, c.name);
    }
}

// A sphere resting on a floor, at exactly its radius above an edge or a
// corner of the floor beneath it, walks over them: a path that comes less
// than a ten-thousandth inside the radius only grazes. One that comes a
// hundredth inside is a hit.
TEST_F(GrfTest, APathThatOnlyGrazesAnEdgeOrAPointIsNoHit)
{
    const struct {
        const char* name;
        float height;  // of the centre over the edge and the point
        bool hit;
    } kCases[] = {
        {"resting on it", 2.0f, false},
        {"a hair inside", 1.99995f, false},
        {"a hundredth inside", 1.99f, true},
    };
    const vx_vector3 P = V3(-5, 0, 0), Q = V3(5, 0, 0), X = V3(0, 0, 0);
    for (const auto& c : kCases) {
        const vx_vector3 S = V3(0, c.height, -0.5f), E = V3(0, c.height, 0.5f);
        float t = -7;
        vx_vector3 closest;
        EXPECT_EQ(GrSweepSphereEdge(S, E, 2.0f, P, Q, t, closest), c.hit) << c.name;
        EXPECT_EQ(GrSweepSpherePoint(S, E, 2.0f, X, t), c.hit) << c.name;
    }
}

// ---- one point ----

TEST_F(GrfTest, SweepsAgainstOnePoint)
{
    const struct {
        const char* name;
        vx_vector3 S, E;
        bool hit;
        float t;
    } kCases[] = {
        {"head-on", V3(3, 0, 0), V3(-1, 0, 0), true, 0.5f},
        // |0.5 + 2.5 s| = 1: s = -0.6 or 0.2.
        {"starting inside", V3(0.5f, 0, 0), V3(3, 0, 0), true, -0.6f},
        {"passing by", V3(3, 2, 0), V3(-1, 2, 0), false, 2.0f},
        // |3 + 2 s| = 1: s = -2 or -1, both behind the start: the sphere
        // moves away from a point it never touches.
        {"moving away from it", V3(3, 0, 0), V3(5, 0, 0), false, 2.0f},
        {"moving away past it", V3(0, 0.5f, 3), V3(0, 0.5f, 5), false, 2.0f},
        {"still", V3(0.5f, 0, 0), V3(0.5f, 0, 0), false, 2.0f},
        // |3 + 2 s| = 1 at s = -1 and -2: passed before the start, moving
        // away.
        {"passed before the start", V3(3, 0, 0), V3(5, 0, 0), false, 2.0f},
    };
    for (const auto& c : kCases) {
        float t = -7;
        EXPECT_EQ(GrSweepSpherePoint(c.S, c.E, 1.0f, V3(0, 0, 0), t), c.hit) << c.name;
        EXPECT_NEAR(t, c.t, 1e-6f) << c.name;
    }
    // Reaching the point only after the motion: the root 2 is no hit.
    float t = -7;
    EXPECT_FALSE(GrSweepSpherePoint(V3(5, 0, 0), V3(3, 0, 0), 1.0f, V3(0, 0, 0), t));
}

// ---- models ----

class GrfModelTest : public GrfTest {
protected:
    void SetUp() override
    {
        GrfTest::SetUp();
        ASSERT_EQ(VxFwBegin(), VX_OK);
        ASSERT_EQ(VxObjDbBegin(), VX_OK);
        actor = VxActorAllocate(VX_ACTOR_MODEL, nullptr);
        ASSERT_NE(actor, nullptr);
        actor->identifier = actorName;
    }
    void TearDown() override
    {
        if (model != nullptr) {
            delete static_cast<QVModelHeader*>(model->user);
            model->user = nullptr;
            VxModelFree(model);
        }
        actor->model = nullptr;
        VxActorFree(actor);
        VxObjDbEnd();
        VxFwEnd();
        GrfTest::TearDown();
    }
    // A model of the given vertices and faces (three indices each).
    void Build(const std::vector<vx_vector3>& vertices, const std::vector<std::array<int, 3>>& faces)
    {
        model = VxModelAllocate("grf", static_cast<int>(vertices.size()), static_cast<int>(faces.size()));
        ASSERT_NE(model, nullptr);
        for (std::size_t i = 0; i < vertices.size(); ++i)
            model->vertices[i].p = vertices[i];
        for (std::size_t i = 0; i < faces.size(); ++i)
            for (int k = 0; k < 3; ++k)
                model->faces[i].vertices[k] = static_cast<vx_uint16>(faces[i][static_cast<std::size_t>(k)]);
        actor->model = model;
    }
    static inline char actorName[] = "Ground";
    vx_actor* actor = nullptr;
    vx_model* model = nullptr;
};

// A floor face, a collinear sliver and a face with two equal vertices.
TEST_F(GrfModelTest, PreparingAModelHangsItsNormalsAndSliverFlagsOnIt)
{
    Build({V3(-10, 0, -10), V3(-10, 0, 20), V3(20, 0, -10), V3(-5, 0, 0), V3(0, 0, 0), V3(5, 0, 0)},
          {{0, 1, 2}, {3, 4, 5}, {0, 0, 1}, {2, 1, 0}});
    EXPECT_EQ(GrGetFaceData(model), nullptr);
    GrPrepHobbinsModel(actor);
    const GrModelFaceData* data = GrGetFaceData(model);
    ASSERT_NE(data, nullptr);
    ASSERT_NE(model->user, nullptr);
    EXPECT_EQ(static_cast<QVModelHeader*>(model->user)->GetKind(), QVModelHeader::CollisionFaceData);
    ASSERT_EQ(data->normals.size(), 4u);
    ExpectVector(data->normals[0], V3(0, 1, 0), "floor");
    ExpectVector(data->normals[1], V3(1, 0, 0), "sliver");
    ExpectVector(data->normals[2], V3(1, 0, 0), "two equal vertices");
    ExpectVector(data->normals[3], V3(0, -1, 0), "floor turned over");
    // The face with two equal vertices has the zero edge taken as x, and
    // its other edge along z: not a sliver.
    EXPECT_EQ(data->slivers, (std::vector<std::int32_t>{0, 1, 0, 0}));
}

struct Counted {
    static inline int destroyed = 0;
    ~Counted() { ++destroyed; }
};

// The user field holds one header: preparing the model again, or over a
// header of another kind, deletes the older one with its payload.
TEST_F(GrfModelTest, PreparingReplacesAndDeletesAnOlderHeader)
{
    Build({V3(0, 0, 0), V3(0, 0, 1), V3(1, 0, 0)}, {{0, 1, 2}});
    Counted::destroyed = 0;
    model->user = new QVModelHeader(new Counted, QVModelHeader::PortalRecord);
    EXPECT_EQ(GrGetFaceData(model), nullptr) << "a portal record is no face data";
    GrPrepHobbinsModel(actor);
    EXPECT_EQ(Counted::destroyed, 1);
    const GrModelFaceData* first = GrGetFaceData(model);
    ASSERT_NE(first, nullptr);
    GrPrepHobbinsModel(actor);
    const GrModelFaceData* second = GrGetFaceData(model);
    ASSERT_NE(second, nullptr);
    ExpectVector(second->normals[0], V3(0, 1, 0), "normal");
}

std::vector<std::string>& Failures()
{
    static std::vector<std::string> failures;
    return failures;
}
void NoteFailure(const char* message) { Failures().emplace_back(message); }
void NoteWarning(const char*) {}

TEST_F(GrfModelTest, ANullActorIsTracedAndAnActorWithoutModelIsAnEngineFailure)
{
    GrPrepHobbinsModel(nullptr);
    EXPECT_EQ(CountTraces("GrPrepHobbinsModel passed a NULL actor\n"), 1);

    vx_diaghandler handler{"grf test", &NoteWarning, &NoteFailure};
    vx_diaghandler* previous = VxDiagHandlerSet(&handler);
    Failures().clear();
    actor->model = nullptr;
    GrPrepHobbinsModel(actor);
    VxDiagHandlerSet(previous);
    EXPECT_EQ(Failures(),
              (std::vector<std::string>{"Failure: super error:  the actor Ground has no model associated\n"}));
}

// Two floors, the lower one first: the nearer face wins. A collinear
// sliver in the path is skipped by the terrain sweep but not by the mesh
// sweep, which takes every face.
TEST_F(GrfModelTest, TheModelSweepTakesTheNearestFaceAndSkipsSlivers)
{
    Build({V3(-10, -2, -10), V3(-10, -2, 20), V3(20, -2, -10), V3(-10, 0, -10), V3(-10, 0, 20), V3(20, 0, -10),
           V3(-5, 0, 0), V3(0, 0, 0), V3(5, 0, 0)},
          {{0, 1, 2}, {3, 4, 5}});
    GrPrepHobbinsModel(actor);
    vx_vector3 normal = V3(7, 7, 7);
    float t = -7;
    const vx_vector3 S = V3(0, 3, 0), E = V3(0, -4, 0);
    ASSERT_TRUE(GrSweepSphereModel(E, 1.0f, actor, normal, Sub(E, S), S, t, 1));
    // The upper floor: d0 = 2, d1 = -5.
    EXPECT_FLOAT_EQ(t, 1.98f / 7);
    ExpectVector(normal, V3(0, 1, 0), "normal");

    EXPECT_FALSE(GrSweepSphereModel(E, 1.0f, actor, normal, Sub(E, S), S, t, 0)) << "disabled";
    EXPECT_EQ(t, 1.0f);

    // Without its face data a model is no terrain.
    delete static_cast<QVModelHeader*>(model->user);
    model->user = nullptr;
    t = -7;
    EXPECT_FALSE(GrSweepSphereModel(E, 1.0f, actor, normal, Sub(E, S), S, t, 1)) << "not prepared";
    EXPECT_EQ(t, 1.0f);
}

// A damaged model whose face refers past its vertices: the face gets the
// fallback normal and counts as a sliver, and no sweep reads past the
// vertices (the sanitizer build would see it); the good face still works.
TEST_F(GrfModelTest, AFaceReferringPastTheVerticesIsNeverSwept)
{
    Build({V3(-10, 0, -10), V3(-10, 0, 20), V3(20, 0, -10)}, {{0, 1, 900}, {0, 1, 2}});
    GrPrepHobbinsModel(actor);
    const GrModelFaceData* data = GrGetFaceData(model);
    ASSERT_NE(data, nullptr);
    ExpectVector(data->normals[0], V3(1, 0, 0), "damaged face");
    EXPECT_EQ(data->slivers, (std::vector<std::int32_t>{1, 0}));
    vx_vector3 normal;
    float t = -7;
    const vx_vector3 S = V3(0, 3, 0), E = V3(0, -4, 0);
    EXPECT_TRUE(GrSweepSphereModel(E, 1.0f, actor, normal, Sub(E, S), S, t, 1));
    const vx_vector3 frame[3] = {model->vertices[0].p, model->vertices[1].p, model->vertices[2].p};
    EXPECT_TRUE(GrSweepSphereMesh(E, 1.0f, actor, frame, data->normals.data(), normal, Sub(E, S), S, t, 1));
    EXPECT_FALSE(GrSphereOverlapsModel(V3(100, 0, 100), 1.0f, actor));
}

// A sphere overlaps a model when a face (not a sliver) comes nearer than
// its radius: over the inside, beside an edge and beyond a corner of one
// triangle; touching is no overlap.
TEST_F(GrfModelTest, ASphereOverlapsAModelWhenAFaceComesInsideItsRadius)
{
    Build({V3(0, 0, 0), V3(0, 0, 4), V3(4, 0, 0), V3(-5, 0, 0), V3(-3, 0, 0), V3(-1, 0, 0)}, {{0, 1, 2}, {3, 4, 5}});
    GrPrepHobbinsModel(actor);
    const struct {
        const char* name;
        vx_vector3 C;
        bool overlaps;
    } kCases[] = {
        {"over the inside, touching", V3(1, 2, 1), false},
        {"over the inside, a hundredth in", V3(1, 1.99f, 1), true},
        {"beside the long edge", V3(2 + 1.2f, 0, 2 + 1.2f), true},
        {"beside the long edge, clear", V3(2 + 1.5f, 0, 2 + 1.5f), false},
        {"beyond a corner", V3(5.5f, 0, -1), true},
        {"below, inside", V3(1, -1, 1), true},
        {"over the sliver only", V3(-3, 1, 0), false},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(GrSphereOverlapsModel(c.C, 2.0f, actor), c.overlaps) << c.name;
    delete static_cast<QVModelHeader*>(model->user);
    model->user = nullptr;
    EXPECT_FALSE(GrSphereOverlapsModel(V3(1, 1, 1), 2.0f, actor)) << "not prepared";
}

TEST_F(GrfModelTest, TheTerrainSweepSkipsSliversAndTheMeshSweepDoesNot)
{
    Build({V3(-5, 0, 0), V3(0, 0, 0), V3(5, 0, 0)}, {{0, 1, 2}});
    GrPrepHobbinsModel(actor);
    const GrModelFaceData* data = GrGetFaceData(model);
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->slivers[0], 1);
    // Falling onto the sliver's first edge beside its plane x = -5.
    const vx_vector3 S = V3(-4.5f, 3, 0), E = V3(-4.5f, -1, 0);
    vx_vector3 normal = V3(7, 7, 7);
    float t = -7;
    EXPECT_FALSE(GrSweepSphereModel(E, 1.0f, actor, normal, Sub(E, S), S, t, 1));
    EXPECT_EQ(t, 1.0f);

    const vx_vector3 vertices[3] = {model->vertices[0].p, model->vertices[1].p, model->vertices[2].p};
    ASSERT_TRUE(GrSweepSphereMesh(E, 1.0f, actor, vertices, data->normals.data(), normal, Sub(E, S), S, t, 1));
    EXPECT_FLOAT_EQ(t, 0.5f);
    ExpectVector(normal, V3(0, 1, 0), "mesh normal");
    t = -7;
    ASSERT_TRUE(GrSweepSphereMeshDelta(1.0f, actor, vertices, data->normals.data(), normal, Sub(E, S), S, t, 1));
    EXPECT_FLOAT_EQ(t, 0.5f);
}

// ---- helpers ----

TEST_F(GrfTest, BoxesOverlapUnlessSeparatedOnSomeAxis)
{
    const vx_bounds unit{V3(0, 0, 0), V3(1, 1, 1)};
    const struct {
        const char* name;
        vx_bounds other;
        bool overlap;
    } kCases[] = {
        {"sharing a face", {V3(1, 0, 0), V3(2, 1, 1)}, true},
        {"sharing a corner", {V3(1, 1, 1), V3(2, 2, 2)}, true},
        {"inside", {V3(0.25f, 0.25f, 0.25f), V3(0.5f, 0.5f, 0.5f)}, true},
        {"apart on x", {V3(1.001f, 0, 0), V3(2, 1, 1)}, false},
        {"apart on y, below", {V3(0, -2, 0), V3(1, -0.001f, 1)}, false},
        {"apart on z", {V3(0, 0, 1.5f), V3(1, 1, 2)}, false},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(GrBoundsOverlap(unit, c.other), c.overlap) << c.name;
        EXPECT_EQ(GrBoundsOverlap(c.other, unit), c.overlap) << c.name;
    }
}

TEST_F(GrfTest, SegmentBoxesAndUnions)
{
    vx_bounds box;
    GrSegmentBounds(box, V3(1, 5, -2), V3(3, 0, 4), 0.5f);
    ExpectVector(box.min, V3(0.5f, -0.5f, -2.5f), "min");
    ExpectVector(box.max, V3(3.5f, 5.5f, 4.5f), "max");
    vx_bounds both;
    GrBoundsUnion(both, box, vx_bounds{V3(-1, 1, 1), V3(2, 8, 2)});
    ExpectVector(both.min, V3(-1, -0.5f, -2.5f), "union min");
    ExpectVector(both.max, V3(3.5f, 8, 4.5f), "union max");
}

TEST_F(GrfTest, PointsTransformAsRowVectors)
{
    const float values[12] = {1, 0, 0, 0, 0, 1, 0, -1, 0, 10, 20, 30};
    vx_matrix34 m;
    GrMatrix34FromFloats(m, values);
    EXPECT_EQ(m.m[1][2], 1.0f);
    EXPECT_EQ(m.m[3][0], 10.0f);
    vx_vector3 out;
    GrTransformPoint(out, V3(1, 2, 3), m);
    ExpectVector(out, V3(11, 17, 32), "transformed");
    GrRotatePoint(out, V3(1, 2, 3), m);
    ExpectVector(out, V3(1, -3, 2), "rotated");
    EXPECT_FLOAT_EQ(GrPlaneDistance(V3(0, 2, 0), V3(0, 1, 0), V3(5, -1, 3)), -3.0f);
}

TEST_F(GrfTest, ComponentsStrictlyNearZeroSnapToZero)
{
    const struct {
        float in, out;
    } kCases[] = {{0.000005f, 0}, {-0.000005f, 0}, {0.00001f, 0.00001f}, {-0.00001f, -0.00001f},
                  {0.5f, 0.5f},   {0, 0},          {1e-30f, 0}};
    for (const auto& c : kCases)
        EXPECT_EQ(GrSnapScalarNearZero(c.in), c.out) << c.in;
    vx_vector3 v = V3(0.000009f, -2, -0.000009f);
    GrSnapPointNearZero(v);
    EXPECT_EQ(v.v[0], 0.0f);
    EXPECT_EQ(v.v[1], -2.0f);
    EXPECT_EQ(v.v[2], 0.0f);
    KrVector3 k(-0.000001f, 0.00002f, 0.000001f);
    GrSnapNearZero(k);
    EXPECT_EQ(k.x, 0.0f);
    EXPECT_EQ(k.y, 0.00002f);
    EXPECT_EQ(k.z, 0.0f);
}

TEST_F(GrfTest, PointsCoincideCloserThanSevenHundredths)
{
    const struct {
        vx_vector3 d;
        bool same;
    } kCases[] = {{V3(0.069f, 0, 0), true},
                  {V3(0.07f, 0, 0), false},
                  {V3(0.05f, 0.05f, 0), false},
                  {V3(0, 0.000009f, -0.069f), true}};
    const vx_vector3 P = V3(1, 2, 3);
    for (const auto& c : kCases) {
        const vx_vector3 Q = V3(P.v[0] + c.d.v[0], P.v[1] + c.d.v[1], P.v[2] + c.d.v[2]);
        EXPECT_EQ(GrPointsCoincide(P, Q), c.same) << c.d.v[0] << " " << c.d.v[1] << " " << c.d.v[2];
    }
}

TEST_F(GrfTest, ClosestPointsOfTwoSegments)
{
    const struct {
        const char* name;
        vx_vector3 P1, P2, P3, P4;
        bool found;
        vx_vector3 Pa, Pb;
        float mua, mub, distance;
    } kCases[] = {
        {"crossing", V3(-1, 0, 0), V3(1, 0, 0), V3(0, -1, 1), V3(0, 1, 1), true, V3(0, 0, 0), V3(0, 0, 1), 0.5f, 0.5f,
         1.0f},
        // The lines meet at x = 3, beyond P2: Pa is held at P2, mua is not.
        {"beyond the first end", V3(0, 0, 0), V3(1, 0, 0), V3(3, -1, 1), V3(3, 1, 1), true, V3(1, 0, 0), V3(3, 0, 1),
         3.0f, 0.5f, 2.236068f},
        // Pb would lie before P3 on a segment along -y: held at P3.
        {"before the second start", V3(0, 5, 0), V3(0, 5, 2), V3(1, 3, 0), V3(1, 1, 0), true, V3(0, 5, 0), V3(1, 3, 0),
         0.0f, -1.0f, 2.236068f},
        {"parallel", V3(0, 0, 0), V3(1, 0, 0), V3(0, 1, 0), V3(2, 1, 0), false, vx_vector3{}, vx_vector3{}, 0, 0, 0},
        {"first is a point", V3(1, 1, 1), V3(1, 1, 1), V3(0, 1, 0), V3(2, 1, 0), false, vx_vector3{}, vx_vector3{}, 0,
         0, 0},
        {"second is a point", V3(0, 0, 0), V3(1, 0, 0), V3(2, 1, 0), V3(2, 1, 0), false, vx_vector3{}, vx_vector3{}, 0,
         0, 0},
    };
    for (const auto& c : kCases) {
        vx_vector3 Pa = V3(7, 7, 7), Pb = V3(7, 7, 7);
        float mua = 7, mub = 7, distance = 7;
        ASSERT_EQ(GrClosestPointsOnLines(c.P1, c.P2, c.P3, c.P4, Pa, Pb, mua, mub, distance), c.found) << c.name;
        if (!c.found) continue;
        ExpectVector(Pa, c.Pa, c.name);
        ExpectVector(Pb, c.Pb, c.name);
        EXPECT_FLOAT_EQ(mua, c.mua) << c.name;
        EXPECT_FLOAT_EQ(mub, c.mub) << c.name;
        EXPECT_FLOAT_EQ(distance, c.distance) << c.name;
    }
}

// Without a scene render in progress there is no view to be seen in.
TEST_F(GrfTest, NoPointIsVisibleOutsideARender) { EXPECT_FALSE(GrPointVisible(V3(0, 0, 0))); }

// ---- visibility ----

// The headless display's buffers, a camera 5 in front of the origin
// looking down -z, and a scene render in progress.
class GrfVisibilityTest : public krtest::DisplayTest {
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        ASSERT_EQ(openStage(), 0);
        depth = krHostDepthBuffer();
        ASSERT_NE(depth, nullptr);
        world = VxActorAllocate(VX_ACTOR_NONE, nullptr);
        camera = VxActorAllocate(VX_ACTOR_CAMERA, nullptr);
        VxMatrix34Translate(&camera->t.t.mat, 0, 0, 5);
        VxActorAdd(world, camera);
        ASSERT_EQ(VxZbSceneRenderBegin(world, camera, krHostBackBuffer(), depth), VX_OK);
        rendering = true;
    }
    void TearDown() override
    {
        if (rendering) VxZbSceneRenderEnd();
        if (world != nullptr) VxActorFree(world);
        DisplayTest::TearDown();
    }
    // The depth buffer pixel under the point and the point's depth key.
    void Project(const vx_vector3& point, vx_int32& x, vx_int32& y, vx_uint32& key)
    {
        vx_vector3 screen;
        vx_vector3 p = point;
        ASSERT_EQ(VxModelPointToScreen(&screen, &p) & 0xFFF, 0u);
        x = static_cast<vx_int32>(screen.v[0]) - depth->origin_x;
        y = static_cast<vx_int32>(screen.v[1]) - depth->origin_y;
        key = VxFloatToFixedKey(screen.v[2]) >> 16;
    }
    vx_pixelmap* depth = nullptr;
    vx_actor* world = nullptr;
    vx_actor* camera = nullptr;
    bool rendering = false;
};

TEST_F(GrfVisibilityTest, APointIsSeenWhenNothingNearerIsDrawnUnderIt)
{
    const vx_vector3 point = V3(0.5f, 0.25f, 0);
    vx_int32 x = 0, y = 0;
    vx_uint32 key = 0;
    Project(point, x, y, key);
    ASSERT_GT(key, 0u);
    ASSERT_LT(key, 65534u);

    const struct {
        const char* name;
        vx_uint32 fill, pixel;
        bool visible;
    } kCases[] = {
        {"nothing drawn", 0xFFFFFFFFu, 0xFFFFFFFFu, true},
        {"drawn just behind", 0, key + 1, true},
        {"drawn at the same depth", 0xFFFFFFFFu, key, false},
        {"drawn in front", 0xFFFFFFFFu, key - 1, false},
        {"drawn everywhere near", 0, 0, false},
    };
    for (const auto& c : kCases) {
        VxPixelmapFill(depth, c.fill);
        VxPixelmapPixelSet(depth, x, y, c.pixel);
        EXPECT_EQ(GrPointVisible(point), c.visible) << c.name;
    }
}

TEST_F(GrfVisibilityTest, APointOffScreenOrBehindTheEyeIsNotSeen)
{
    VxPixelmapFill(depth, 0xFFFFFFFFu);
    EXPECT_TRUE(GrPointVisible(V3(0, 0, 0)));
    EXPECT_FALSE(GrPointVisible(V3(0, 0, 10))) << "behind the camera";
    EXPECT_FALSE(GrPointVisible(V3(100, 0, 0))) << "far to the right";
    EXPECT_FALSE(GrPointVisible(V3(0, -100, 0))) << "far below";
}

}  // namespace
