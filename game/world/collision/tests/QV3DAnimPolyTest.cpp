// The animated node: its per-frame tables, the change matrices and move
// boxes between frames, the motion at a point, standing on it, and the
// collision pass's carry and push with hand-made parts in the collision
// engine's small world.
#include "game/base/tests/StatusLineRecording.h"
#include "game/world/collision/QV3DAnimPoly.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/VxDiag.h"
#include "engine/core/VxLevelBudget.h"
#include "engine/math/VxTransform.h"
#include "game/base/QVStatus.h"
#include "game/world/collision/QV3DCollMoveSphere.h"
#include "game/world/collision/tests/CollisionTestSupport.h"

namespace {

using colltest::Being;
using colltest::Player;
using colltest::Square;
using colltest::Steps;
using colltest::Translation;
using colltest::V3;
using Lines = std::vector<std::string>;

constexpr int PlayerId = 0;
constexpr int CreatureId = 10;
const KrRotation Unturned{0.0f, 0.0f, 0.0f, 1.0f};

Lines& Reports()
{
    static Lines lines;
    return lines;
}
using statustest::StatusLines;

vx_matrix34 Rows(std::initializer_list<float> values)
{
    vx_matrix34 m;
    GrMatrix34FromFloats(m, std::vector<float>(values).data());
    return m;
}

// 90 degrees about +y, then up 2: (1, 0, 0) goes to (0, 2, -1).
const vx_matrix34 QuarterTurnUp = Rows({0, 0, -1, 0, 1, 0, 1, 0, 0, 0, 2, 0});

vx_matrix34 Identity() { return Translation(0, 0, 0); }

void ExpectMatrix(const vx_matrix34& m, const vx_matrix34& want, float within = 0.0f)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) {
            if (within == 0.0f)
                EXPECT_EQ(m.m[r][c], want.m[r][c]) << "row " << r << " column " << c;
            else
                EXPECT_NEAR(m.m[r][c], want.m[r][c], within) << "row " << r << " column " << c;
        }
}

void ExpectPoint(const vx_vector3& p, float x, float y, float z, const std::string& what = "")
{
    EXPECT_EQ(p.v[0], x) << what;
    EXPECT_EQ(p.v[1], y) << what;
    EXPECT_EQ(p.v[2], z) << what;
}

void ExpectBox(const vx_bounds& box, vx_vector3 min, vx_vector3 max, const std::string& what = "")
{
    ExpectPoint(box.min, min.v[0], min.v[1], min.v[2], what + " min");
    ExpectPoint(box.max, max.v[0], max.v[1], max.v[2], what + " max");
}

void ExpectAt(const KrVector3& v, float x, float y, float z, const std::string& what = "")
{
    EXPECT_EQ(v.x, x) << what;
    EXPECT_EQ(v.y, y) << what;
    EXPECT_EQ(v.z, z) << what;
}

class AnimPolyTest : public colltest::CollisionWorld {
protected:
    void SetUp() override
    {
        CollisionWorld::SetUp();
        // Each test is a level of its own, with the level's memory budget
        // whole.
        VxLevelBudgetNewLevel();
        Reports().clear();
        previous_ = VxDiagHandlerSet(&handler_);
        statustest::RecordStatusLines();
    }
    void TearDown() override
    {
        statustest::StopRecordingStatusLines();
        VxDiagHandlerSet(previous_);
        CollisionWorld::TearDown();
    }
    // One triangle facing down plus a loose vertex, in frame-0 space.
    QV3DAnimPoly* Triangle(const char* name, const std::vector<vx_matrix34>& frames)
    {
        return Part(name, {V3(0, 0, 0), V3(1, 0, 0), V3(0, 0, 1), V3(1, 0, 1)}, {{0, 1, 2}}, frames);
    }

    vx_diaghandler handler_{"test", [](const char* m) { Reports().emplace_back(m); },
                            [](const char* m) { Reports().emplace_back(m); }};
    vx_diaghandler* previous_ = nullptr;
};

// ---- construction and frames ----

// The node moves under its new parent keeping its world placement, drops
// the world-space collision data its model carried, and starts at frame 0
// of F, running, shown and collidable.
TEST_F(AnimPolyTest, ConstructionRelinksTheActorAndDropsItsModelsCollisionData)
{
    vx_actor* door = Floor("door_panel", 0.0f, 2.0f);
    door->t.type = VX_TRANSFORM_MATRIX34;
    VxMatrix34Translate(&door->t.t.mat, 5.0f, 0.0f, 0.0f);
    vx_actor* anims = VxActorAllocate(VX_ACTOR_NONE, nullptr);
    VxActorAdd(root_, anims);
    anims->t.type = VX_TRANSFORM_MATRIX34;
    VxMatrix34Translate(&anims->t.t.mat, 0.0f, 3.0f, 0.0f);
    GrPrepHobbinsModel(door);
    ASSERT_NE(GrGetFaceData(door->model), nullptr);

    QV3DAnimPoly node(16, door, anims);
    EXPECT_EQ(door->parent, anims);
    vx_matrix34 world;
    ASSERT_EQ(VxActorToRoot(door, root_, &world), 1);
    ExpectMatrix(world, Translation(5.0f, 0.0f, 0.0f));
    EXPECT_EQ(door->model->user, nullptr);
    EXPECT_EQ(node.node, door);
    EXPECT_EQ(node.vertexCount, 4);
    EXPECT_EQ(node.faceCount, 2);
    EXPECT_EQ(node.frameCount, 16);
    EXPECT_EQ(node.endFrame, 15);
    EXPECT_EQ(node.currentFrame, 0);
    EXPECT_EQ(node.previousFrame, 0);
    EXPECT_EQ(node.stopped, 0);
    EXPECT_EQ(node.hidden, 0);
    EXPECT_EQ(node.collidable, 1);
    EXPECT_EQ(node.matrices.size(), 16u);
    EXPECT_FALSE(node.HasCollisionData());
}

// Showing a frame puts its matrix on the actor and remembers the frame
// left; a frame outside the animation changes nothing.
TEST_F(AnimPolyTest, SetFrameShowsTheFramesMatrix)
{
    QV3DAnimPoly* part = Triangle("lid", Steps(3, V3(0, 1, 0)));
    part->SetFrame(2);
    EXPECT_EQ(part->previousFrame, 0);
    EXPECT_EQ(part->currentFrame, 2);
    EXPECT_EQ(part->node->t.type, VX_TRANSFORM_MATRIX34);
    ExpectMatrix(part->node->t.t.mat, Translation(0, 2, 0));
    for (int outside : {3, -1}) {
        part->SetFrame(outside);
        EXPECT_EQ(part->previousFrame, 0);
        EXPECT_EQ(part->currentFrame, 2);
    }
    part->SetFrame(1);
    EXPECT_EQ(part->previousFrame, 2);
    ExpectMatrix(part->node->t.t.mat, Translation(0, 1, 0));
}

// Hidden: drawn with no faces and not collided with; shown again: both.
TEST_F(AnimPolyTest, HideAndRevealSwitchDrawingAndCollision)
{
    QV3DAnimPoly* part = Triangle("lid", Steps(2, V3(0, 1, 0)));
    part->Hide();
    EXPECT_EQ(part->hidden, 1);
    EXPECT_EQ(part->node->render_style, VX_RSTYLE_NONE);
    EXPECT_EQ(part->collidable, 0);
    part->Reveal();
    EXPECT_EQ(part->hidden, 0);
    EXPECT_EQ(part->node->render_style, VX_RSTYLE_FACES);
    EXPECT_EQ(part->collidable, 1);
}

// Preparing folds the inverse of frame 0 into the model and places the
// actor at frame 0: the model looks where it was. A frame 0 that cannot
// be inverted is reported and the model is left alone.
TEST_F(AnimPolyTest, PrepareFoldsTheFirstFrameIntoTheModel)
{
    vx_actor* actor = Floor("platform", 4.0f, 1.0f);
    QV3DAnimPoly node(2, actor, root_);
    node.matrices = {Translation(0, 4, 0), Translation(0, 5, 0)};
    ASSERT_TRUE(node.Prepare());
    ExpectPoint(actor->model->vertices[0].p, -1.0f, 0.0f, -1.0f);
    ExpectPoint(actor->model->vertices[3].p, 1.0f, 0.0f, 1.0f);
    EXPECT_EQ(actor->t.type, VX_TRANSFORM_MATRIX34);
    ExpectMatrix(actor->t.t.mat, Translation(0, 4, 0));
    // The model keeps its vertices for the collision tables.
    ASSERT_TRUE(node.BuildCollisionData());
    ExpectPoint(node.TransformedVertices(1)[0], -1.0f, 5.0f, -1.0f);
    EXPECT_EQ(Reports(), Lines{});

    vx_actor* flat = Floor("flat", 1.0f, 1.0f);
    QV3DAnimPoly squashed(1, flat, root_);
    squashed.matrices = {Rows({1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0})};
    EXPECT_FALSE(squashed.Prepare());
    EXPECT_EQ(Reports(), Lines{"Failure: Inversion failed on matrix for actor flat"});
    EXPECT_EQ(StatusLines(), Lines{"Inversion failed on matrix for actor flat"});
    ExpectPoint(flat->model->vertices[0].p, -1.0f, 1.0f, -1.0f);
}

// ---- the tables ----

// The tables in their order: points by each frame's matrix (row vector
// times the 3x3 part plus the translation row) snapped near 0; the face
// normals of those points; the boxes; the change matrices to the next and
// the previous frame (both wrapping); the move boxes (the last with frame
// 0) and their centres.
TEST_F(AnimPolyTest, TheTablesAreBuiltFromEachFramesMatrix)
{
    // Frame 2 lifts by less than the snapping limit.
    QV3DAnimPoly* part = Triangle("lid", {Identity(), QuarterTurnUp, Translation(3.0f, 0.000004f, 0.0f)});
    ASSERT_TRUE(part->HasCollisionData());
    EXPECT_EQ(part->collidable, 1);
    EXPECT_EQ(part->normalFaceCount, 1);

    const struct {
        int frame;
        std::vector<vx_vector3> points;
        vx_bounds box;
        vx_bounds move;
        vx_vector3 centre;
    } kFrames[] = {
        {0,
         {V3(0, 0, 0), V3(1, 0, 0), V3(0, 0, 1), V3(1, 0, 1)},
         {V3(0, 0, 0), V3(1, 0, 1)},
         {V3(0, 0, -1), V3(1, 2, 1)},
         V3(0.5f, 1, 0)},
        {1,
         {V3(0, 2, 0), V3(0, 2, -1), V3(1, 2, 0), V3(1, 2, -1)},
         {V3(0, 2, -1), V3(1, 2, 0)},
         {V3(0, 0, -1), V3(4, 2, 1)},
         V3(2, 1, 0)},
        {2,
         {V3(3, 0, 0), V3(4, 0, 0), V3(3, 0, 1), V3(4, 0, 1)},
         {V3(3, 0, 0), V3(4, 0, 1)},
         {V3(0, 0, 0), V3(4, 0, 1)},
         V3(2, 0, 0.5f)},
    };
    for (const auto& f : kFrames) {
        SCOPED_TRACE(f.frame);
        const vx_vector3* points = part->TransformedVertices(f.frame);
        for (std::size_t v = 0; v < f.points.size(); ++v)
            ExpectPoint(points[v], f.points[v].v[0], f.points[v].v[1], f.points[v].v[2], "vertex " + std::to_string(v));
        ExpectPoint(part->FaceNormals(f.frame)[0], 0.0f, -1.0f, 0.0f, "normal");
        ExpectBox(part->bounds[static_cast<std::size_t>(f.frame)], f.box.min, f.box.max, "box");
        ExpectBox(part->moveBounds[static_cast<std::size_t>(f.frame)], f.move.min, f.move.max, "move");
        ExpectPoint(part->moveBoundsCentres[static_cast<std::size_t>(f.frame)], f.centre.v[0], f.centre.v[1],
                    f.centre.v[2], "centre");
    }
    // Delta f takes frame f's points to frame f+1's (2 to 0), reverse f to
    // frame f-1's (0 to 2).
    const int next[] = {1, 2, 0};
    const int previous[] = {2, 0, 1};
    for (int f = 0; f < 3; ++f) {
        SCOPED_TRACE(f);
        for (int v = 0; v < 4; ++v) {
            vx_vector3 p;
            GrTransformPoint(p, part->TransformedVertices(f)[v], part->deltaMatrices[static_cast<std::size_t>(f)]);
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(p.v[k], part->TransformedVertices(next[f])[v].v[k], 1e-5f);
            GrTransformPoint(p, part->TransformedVertices(f)[v],
                             part->reverseDeltaMatrices[static_cast<std::size_t>(f)]);
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(p.v[k], part->TransformedVertices(previous[f])[v].v[k], 1e-5f);
        }
    }
    ExpectMatrix(part->deltaMatrices[0], QuarterTurnUp);
    ExpectMatrix(part->reverseDeltaMatrices[0], Translation(3.0f, 0.000004f, 0.0f));
    part->SetFrame(2);
    ExpectMatrix(part->ReverseDelta(), part->reverseDeltaMatrices[2]);

    // Released: everything but the centres.
    part->ReleaseCollisionData();
    EXPECT_FALSE(part->HasCollisionData());
    EXPECT_TRUE(part->transformedVertices.empty());
    EXPECT_TRUE(part->faceNormals.empty());
    EXPECT_TRUE(part->moveBounds.empty());
    EXPECT_TRUE(part->deltaMatrices.empty());
    EXPECT_TRUE(part->reverseDeltaMatrices.empty());
    EXPECT_EQ(part->moveBoundsCentres.size(), 3u);
}

// A one-frame animation: the change matrices are exactly the identity and
// the move box is the frame's box.
TEST_F(AnimPolyTest, AOneFrameAnimationNeverMoves)
{
    QV3DAnimPoly* part = Triangle("lid", {QuarterTurnUp});
    ExpectMatrix(part->deltaMatrices[0], Identity());
    ExpectMatrix(part->reverseDeltaMatrices[0], Identity());
    ExpectBox(part->moveBounds[0], part->bounds[0].min, part->bounds[0].max);
    vx_matrix34 change;
    EXPECT_TRUE(part->GetChangeMatrix(0, 0, change));
    ExpectMatrix(change, Identity());
    EXPECT_EQ(Reports(), Lines{});
}

// Frame pairs of a four-frame lift moving 1 along x a frame: one step
// either way, the wraps last -> 0 and 0 -> last, no step, and two steps
// at once (warned; the identity and the current frame's box, never what
// the caller's variables held).
TEST_F(AnimPolyTest, ChangeMatricesAndMoveBoxesGoByTheFrameDifference)
{
    QV3DAnimPoly* lift = Plate("lift", 0.0f, Steps(4, V3(1, 0, 0)), 1.0f);
    auto box = [&](float fromX, float toX) { return vx_bounds{V3(fromX - 1, 0, -1), V3(toX + 1, 0, 1)}; };
    const std::string changeWarning = "Warning: Inconsistent frame delta in GetChangeMatrix.";
    const std::string boundsWarning = "Warning: Inconsistent frame delta in GetMoveBounds for object lift.";
    const std::string boundsStatus = "ERROR: Inconsistent frame delta in GetMoveBounds for object lift.";
    const struct {
        int previous, current;
        bool consistent;
        float moveX;
        vx_bounds box;
    } kCases[] = {
        {1, 1, true, 0.0f, box(1, 1)},  {1, 2, true, 1.0f, box(1, 2)},  {2, 1, true, -1.0f, box(1, 2)},
        {3, 0, true, -3.0f, box(0, 3)}, {0, 3, true, 3.0f, box(0, 3)},  {0, 2, false, 0.0f, box(2, 2)},
        {3, 1, false, 0.0f, box(1, 1)}, {2, 0, false, 0.0f, box(0, 0)},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::to_string(c.previous) + " -> " + std::to_string(c.current));
        Reports().clear();
        StatusLines().clear();
        vx_matrix34 change = Rows({9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9});
        vx_bounds moved{V3(9, 9, 9), V3(9, 9, 9)};
        EXPECT_EQ(lift->GetChangeMatrix(c.previous, c.current, change), c.consistent);
        EXPECT_EQ(lift->GetMoveBounds(c.previous, c.current, moved), c.consistent);
        ExpectMatrix(change, Translation(c.moveX, 0, 0));
        ExpectBox(moved, c.box.min, c.box.max);
        EXPECT_EQ(Reports(), (c.consistent ? Lines{} : Lines{changeWarning, boundsWarning}));
        EXPECT_EQ(StatusLines(), (c.consistent ? Lines{} : Lines{boundsStatus}));
    }
}

// A node whose actor has no model: no counts, no tables, never collided
// with, and its questions answer "no motion".
TEST_F(AnimPolyTest, ANodeWithoutAModelHasNoCollision)
{
    vx_actor* empty = VxActorAllocate(VX_ACTOR_NONE, nullptr);
    VxActorAdd(root_, empty);
    QV3DAnimPoly node(3, empty, root_);
    node.matrices = Steps(3, V3(0, 1, 0));
    EXPECT_EQ(node.vertexCount, 0);
    EXPECT_EQ(node.faceCount, 0);
    EXPECT_FALSE(node.BuildCollisionData());
    EXPECT_FALSE(node.HasCollisionData());
    EXPECT_EQ(node.collidable, 0);
    node.Reveal();
    EXPECT_EQ(node.collidable, 0);
    EXPECT_EQ(node.TransformedVertices(0), nullptr);
    node.SetFrame(1);
    vx_matrix34 change = Rows({9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9});
    EXPECT_FALSE(node.GetChangeMatrix(0, 1, change));
    ExpectMatrix(change, Identity());
    KrVector3 moved;
    KrRotation turned;
    node.GetMotionAt({1.0f, 1.0f, 1.0f}, moved, turned);
    ExpectAt(moved, 0.0f, 0.0f, 0.0f);
    Being& b = Make(CreatureId, {0.0f, 0.5f, 0.0f});
    KrVector3 push;
    EXPECT_FALSE(QV3DCollPushProbe(b.body, node, push));
    EXPECT_EQ(Reports(), Lines{});
}

// A frame matrix that cannot be inverted drops that node's tables and
// collision (reported); another node of the same animation still builds.
TEST_F(AnimPolyTest, ASingularFrameDropsOnlyThatNodesCollision)
{
    std::vector<vx_matrix34> frames = Steps(3, V3(0, 1, 0));
    frames[2] = Rows({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0});
    QV3DAnimPoly* broken = Triangle("flap", frames);
    QV3DAnimPoly* sound = Triangle("lid", Steps(3, V3(0, 1, 0)));
    EXPECT_FALSE(broken->HasCollisionData());
    EXPECT_EQ(broken->collidable, 0);
    EXPECT_EQ(Reports(), Lines{"Warning: Inversion failed on matrix for actor flap"});
    EXPECT_EQ(StatusLines(), Lines{"Inversion failed on matrix for actor flap"});
    EXPECT_TRUE(sound->HasCollisionData());
    EXPECT_EQ(sound->collidable, 1);

    // The broken node still shows its frames and is never hit.
    broken->SetFrame(1);
    ExpectMatrix(broken->node->t.t.mat, Translation(0, 1, 0));
    const std::vector<QV3DAnimPoly*> group{broken};
    engine_->AddLooseParts(&group);
    Being& b = Make(CreatureId, {0.5f, 4.0f, 0.5f});
    b.Want({0.0f, -4.0f, 0.0f});
    engine_->RunPass();
    EXPECT_FALSE(b.body.collided);
}

// Tables that would take more than a node may take are not asked for: the
// node gets none and does not collide (warned, naming it and its counts);
// one frame fewer builds them.
TEST_F(AnimPolyTest, TablesLargerThanANodeMayTakeAreNotBuilt)
{
    const int most = static_cast<int>(QV3DAnimPoly::MaxTableBytes / QV3DAnimPoly::TableBytes(1, 4, 1));
    QV3DAnimPoly* over = Triangle("slab", Steps(most + 1, V3(0, 1, 0)));
    EXPECT_FALSE(over->HasCollisionData());
    EXPECT_EQ(over->collidable, 0);
    EXPECT_TRUE(over->transformedVertices.empty());
    EXPECT_EQ(Reports(), Lines{"Warning: " + std::to_string(most + 1) +
                               " frames of slab's 4 vertices are too many for its collision tables"});
    Reports().clear();
    QV3DAnimPoly* fits = Triangle("slate", Steps(most, V3(0, 1, 0)));
    EXPECT_TRUE(fits->HasCollisionData());
    EXPECT_EQ(Reports(), Lines{});
}

// Tables within what a node may take are charged to the level's memory
// budget: a second node whose tables would pass it has none (one warning
// names it), and the first one's tables, released, give their charge back.
TEST_F(AnimPolyTest, TablesAreChargedToTheLevelsBudgetAndGivenBackWhenReleased)
{
    const int frames = static_cast<int>(VX_LEVEL_BUDGET_BYTES * 5 / 8 / QV3DAnimPoly::TableBytes(1, 4, 1));
    const std::uint64_t bytes = QV3DAnimPoly::TableBytes(frames, 4, 1);
    QV3DAnimPoly* first = Triangle("slab", Steps(frames, V3(0, 1, 0)));
    EXPECT_TRUE(first->HasCollisionData());
    EXPECT_EQ(VxLevelBudgetCharged(), bytes);
    QV3DAnimPoly* second = Triangle("slate", Steps(frames, V3(0, 1, 0)));
    EXPECT_FALSE(second->HasCollisionData());
    EXPECT_EQ(second->collidable, 0);
    EXPECT_EQ(Reports(), Lines{"Warning: slate's collision tables (" + std::to_string((bytes + 1023) / 1024) +
                               " KB) would pass the level's memory budget; left out"});
    first->ReleaseCollisionData();
    EXPECT_EQ(VxLevelBudgetCharged(), 0u);
    EXPECT_TRUE(second->BuildCollisionData());
    EXPECT_EQ(VxLevelBudgetCharged(), bytes);
}

// What the tables take: per frame the points, the normals and the centre
// (12 bytes each), two boxes, two change matrices and an inverse. The
// demo's door (16 frames of a box) takes under 8 KB; its model given
// 65,000 vertices and its animation 20,000 frames, 15.6 GB.
TEST(AnimPolyTables, TheirSizeGrowsWithFramesTimesVerticesAndFaces)
{
    EXPECT_EQ(QV3DAnimPoly::TableBytes(1, 4, 1), 6u * 12u + 2u * 24u + 3u * 48u);
    EXPECT_EQ(QV3DAnimPoly::TableBytes(16, 8, 12), 16u * (21u * 12u + 192u));
    EXPECT_EQ(QV3DAnimPoly::TableBytes(0, 8, 12), 0u);
    EXPECT_EQ(QV3DAnimPoly::TableBytes(-5, 8, 12), 0u);
    EXPECT_EQ(QV3DAnimPoly::TableBytes(20000, 65000, 12), 20000ull * (65013ull * 12ull + 192ull));
    EXPECT_GT(QV3DAnimPoly::TableBytes(20000, 65000, 12), QV3DAnimPoly::MaxTableBytes);
}

// ---- standing on a part ----

// Standing needs a contact normal more than 0.3 up: exactly 0.3 (about
// 72.5 degrees from the vertical) is refused. Accepted, the body stands
// on this part and on no terrain, and the face is recorded.
TEST_F(AnimPolyTest, OnlyAContactMoreThanSlightlyUpwardIsStoodOn)
{
    QV3DAnimPoly* part = Plate("ramp", 0.0f, Steps(2, V3(0, 1, 0)));
    Floor("floor", -10.0f);
    QV3DCollTerrain* terrain = Terrain();
    const struct {
        KrVector3 normal;
        bool stands;
    } kCases[] = {
        {{0.0f, 1.0f, 0.0f}, true},        {{0.0f, 0.30001f, 0.95394f}, true}, {{0.0f, 0.3f, 0.9539392f}, false},
        {{0.9539392f, 0.3f, 0.0f}, false}, {{1.0f, 0.0f, 0.0f}, false},        {{0.0f, -1.0f, 0.0f}, false},
    };
    int face = 0;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.normal.y);
        Being& b = Make(CreatureId, {0.0f, 2.5f, 0.0f});
        b.body.standingTerrain = terrain;
        part->contactFace = -1;
        ++face;
        EXPECT_EQ(part->AcceptContact(b.body, c.normal, face), c.stands);
        EXPECT_EQ(b.body.standingPoly, c.stands ? part : nullptr);
        EXPECT_EQ(b.body.standingTerrain, c.stands ? nullptr : terrain);
        EXPECT_EQ(part->contactFace, c.stands ? face : -1);
    }
}

// ---- motion at a point ----

// A part that only turns moves a point on it by the turn; its pivot does
// not move. Between equal frames nothing moves.
TEST_F(AnimPolyTest, APointOnATurningPartMovesByTheTurn)
{
    const vx_matrix34 quarter = Rows({0, 0, -1, 0, 1, 0, 1, 0, 0, 0, 0, 0});
    QV3DAnimPoly* gate = Triangle("gate", {Identity(), quarter});
    KrVector3 moved;
    KrRotation turned;
    gate->GetMotionAt({1.0f, 0.0f, 0.0f}, moved, turned);
    ExpectAt(moved, 0.0f, 0.0f, 0.0f, "same frame");
    EXPECT_EQ(turned, Unturned);

    gate->SetFrame(1);
    gate->GetMotionAt({1.0f, 0.0f, 0.0f}, moved, turned);
    ExpectAt(moved, -1.0f, 0.0f, -1.0f, "rim");
    KrVector3 x;
    turned.rotateVector({1.0f, 0.0f, 0.0f}, x);
    EXPECT_NEAR(x.x, 0.0f, 1e-6f);
    EXPECT_NEAR(x.y, 0.0f, 1e-6f);
    EXPECT_NEAR(x.z, -1.0f, 1e-6f);
    gate->GetMotionAt({0.0f, 5.0f, 0.0f}, moved, turned);
    ExpectAt(moved, 0.0f, 0.0f, 0.0f, "pivot");

    // Back from the last frame to 0 is the same turn undone.
    gate->SetFrame(0);
    gate->GetMotionAt({0.0f, 0.0f, -1.0f}, moved, turned);
    ExpectAt(moved, 1.0f, 0.0f, 1.0f, "back");
}

// ---- the collision pass ----

class AnimPolyPassTest : public AnimPolyTest {
protected:
    // A lift rising 1 a frame, stepped by the animation tick of the pass.
    void Tick(QV3DAnimPoly* part)
    {
        ticked() = part;
        QV3DCollTestServices hooks;
        hooks.tickAnimations = [] { ticked()->SetFrame(ticked()->currentFrame + 1); };
        QV3DCollDispatch::SetTestServices(&hooks);
    }
    static QV3DAnimPoly*& ticked()
    {
        static QV3DAnimPoly* part = nullptr;
        return part;
    }
    // A deck's corner: its top, 2 either way of x = 0 and z = 0 at y = 0,
    // facing up, and its side at x = 2 from the top down to y = -2 (z
    // within 1), facing +x: the edge between them is the one a body beside
    // a box touches.
    QV3DAnimPoly* Deck(const std::vector<vx_matrix34>& frames)
    {
        std::vector<vx_vector3> corners = Square(V3(0, 0, 0), V3(1, 0, 0), V3(0, 0, 1), 2.0f);
        for (const vx_vector3& v : Square(V3(2, -1, 0), V3(0, 0, 1), V3(0, 1, 0), 1.0f))
            corners.push_back(v);
        return Part("deck", corners, {{0, 1, 2}, {2, 1, 3}, {4, 5, 6}, {6, 5, 7}}, frames);
    }
    std::vector<QV3DAnimPoly*> group_;
};

// A body standing on a rising lift rides up by the lift's displacement,
// and its own move applies on top; the lift's own push leaves it alone.
TEST_F(AnimPolyPassTest, ABodyStandingOnARisingLiftRidesUp)
{
    QV3DAnimPoly* lift = Plate("lift", 0.0f, Steps(4, V3(0, 1, 0)));
    group_ = {lift};
    engine_->AddLooseParts(&group_);
    Tick(lift);
    Being& b = Make(PlayerId, {0.0f, 2.5f, 0.0f});
    ASSERT_TRUE(lift->AcceptContact(b.body, {0.0f, 1.0f, 0.0f}, 0));
    b.Want({1.0f, 0.0f, 0.0f});
    engine_->RunPass();
    ExpectAt(b.position, 1.0f, 3.5f, 0.0f);
    ExpectAt(b.body.GetPosition(), 1.0f, 3.5f, 0.0f);
    EXPECT_EQ(Player().crushes, 0);
}

// Landing on the lift makes the body stand on it; each pass then carries
// it up by exactly the lift's rise while gravity keeps it down on it.
TEST_F(AnimPolyPassTest, ABodyLandedOnALiftKeepsRiding)
{
    QV3DAnimPoly* lift = Plate("lift", 0.0f, Steps(8, V3(0, 1, 0)));
    group_ = {lift};
    engine_->AddLooseParts(&group_);
    Being& b = Make(CreatureId, {0.0f, 2.5f, 0.0f});
    b.Want({0.0f, -1.0f, 0.0f});
    engine_->RunPass();
    ASSERT_EQ(b.body.standingPoly, lift);
    const float rest = b.position.y;
    EXPECT_GT(rest, 2.0f);
    Tick(lift);
    for (int pass = 1; pass <= 3; ++pass) {
        SCOPED_TRACE(pass);
        b.Want({0.0f, -0.25f, 0.0f});
        engine_->RunPass();
        EXPECT_EQ(b.body.standingPoly, lift);
        // Carried up 1, then its own fall stops on the lift again.
        EXPECT_NEAR(b.position.y, rest + static_cast<float>(pass), 0.01f);
    }
}

// A body beside a wall closing in is pushed by the wall's step scaled by
// how early the wall meets it; a body already standing on the wall is not
// pushed by it.
TEST_F(AnimPolyPassTest, ABodyBesideAMovingPartIsPushed)
{
    QV3DAnimPoly* wall = Part("wall", Square(V3(0, 4, 0), V3(0, 0, 1), V3(0, 1, 0), 20.0f), {{0, 1, 2}, {2, 1, 3}},
                              Steps(4, V3(1, 0, 0)));
    group_ = {wall};
    engine_->AddLooseParts(&group_);
    Tick(wall);
    Being& beside = Make(CreatureId, {2.5f, 2.0f, 0.0f});
    engine_->RunPass();
    // The leading point was 0.5 from the wall and the wall stepped 1.
    const float t = (0.5f - 0.02f) / (0.5f - -0.5f);
    ExpectAt(beside.position, 2.5f + 1.0f * ((2.0f - t) / 2.0f), 2.0f, 0.0f);
    EXPECT_EQ(beside.body.standingPoly, nullptr);

    // Standing on it: the push skips the body.
    const KrVector3 before = beside.position;
    beside.body.standingPoly = wall;
    wall->SetFrame(2);
    wall->Push(*engine_);
    ExpectAt(beside.position, before.x, before.y, before.z);
}

// A body that the wall cannot push free because terrain stands behind it
// is crushed: the player's death is triggered, a creature is left alone.
TEST_F(AnimPolyPassTest, ABodyThatCannotBePushedFreeIsCrushed)
{
    // Terrain facing -x just behind the body.
    Plane("stone_wall", V3(4.6f, 4, 0), V3(0, 1, 0), V3(0, 0, 1), 20.0f);
    Terrain();
    QV3DAnimPoly* wall = Part("wall", Square(V3(0, 4, 0), V3(0, 0, 1), V3(0, 1, 0), 20.0f), {{0, 1, 2}, {2, 1, 3}},
                              Steps(4, V3(1, 0, 0)));
    const struct {
        int id;
        int crushes;
    } kCases[] = {{CreatureId, 0}, {PlayerId, 1}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.id);
        Player().crushes = 0;
        wall->SetFrame(0);
        Being& b = Make(c.id, {2.5f, 2.0f, 0.0f});
        wall->SetFrame(1);
        wall->Push(*engine_);
        EXPECT_EQ(Player().crushes, c.crushes);
        // Not moved into the terrain, and the pending move left as it was.
        ExpectAt(b.position, 2.5f, 2.0f, 0.0f);
        engine_->RemoveMover(&b.body);
    }
}

// A door panel (0.05 either side of x = 0) sliding along +z towards the
// wall ahead of it, into a player standing against its side in the corner
// in front of that wall, a little nearer the wall than a contact stops: its
// edge pushes him into the wall, and the straight way out of the panel,
// mostly aside and a little into the wall, is stopped by the wall whole.
// He is nobody caught: he steps aside along the wall, clear of the panel,
// and is not crushed.
TEST_F(AnimPolyPassTest, ADoorsEdgeSlidingIntoABodyInACornerPushesItAside)
{
    Plane("wall_ahead", V3(0, 5, 10), V3(1, 0, 0), V3(0, 1, 0), 20.0f);
    Terrain();
    const colltest::BoxMesh panel = colltest::Box(V3(-0.05f, 0, -3), V3(0.05f, 9, 3));
    QV3DAnimPoly* door = Part("door_panel", panel.corners, panel.faces, Steps(16, V3(0, 0, 0.4f)));
    door->SetFrame(11);
    const KrVector3 corner{-2.03167057f, 2.02f, 7.99753141f};
    Being& b = Make(PlayerId, corner);
    door->SetFrame(12);
    door->Push(*engine_);
    EXPECT_EQ(Player().crushes, 0);
    KrVector3 out;
    EXPECT_EQ(QV3DCollPartDepth(b.body, *door, out), 0.0f) << "clear of the panel";
    EXPECT_LT(b.position.x, corner.x) << "aside";
    EXPECT_EQ(b.position.y, corner.y);
    EXPECT_LE(b.position.z, corner.z) << "not into the wall";
    EXPECT_EQ(b.body.GetPosition(), b.position);
}

// A deck's corner: its top, 2 either way of x = 0 and z = 0 at y = 0,
// facing up, and its side at x = 2 from the top down to y = -2, facing +x
// (the side of a box, whose edge with the top a body beside it touches).
// A deck's edge beside a body that touches it a hair deep (as a sweep
// leaves a body at an edge): sinking away from the body it leaves it where
// it stands; rising into it, it pushes it out of its way.
// Neither is a crush: nothing holds the body in the deck's way.
TEST_F(AnimPolyPassTest, ADecksEdgeBesideABodyPushesItOnlyWhenItComesAtIt)
{
    const float sink = -0.0625f;
    QV3DAnimPoly* deck = Deck(Steps(3, V3(0, sink, 0)));
    // 1.9896 from the edge of the deck's top where frame 1 has it, at
    // x = 2, y = sink.
    const KrVector3 beside{3.72f, 1.0f + sink, 0.0f};
    const struct {
        const char* name;
        int from, to;
        bool pushed;
    } kCases[] = {{"sinking", 1, 2, false}, {"rising", 1, 0, true}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        deck->SetFrame(c.from);
        Being& b = Make(PlayerId, beside);
        deck->SetFrame(c.to);
        deck->Push(*engine_);
        EXPECT_EQ(Player().crushes, 0);
        if (c.pushed) {
            EXPECT_GE(b.position.x, beside.x);
            EXPECT_GT(b.position.y, beside.y);
            KrVector3 out;
            EXPECT_EQ(QV3DCollPartDepth(b.body, *deck, out), 0.0f) << "clear of the deck";
        } else {
            ExpectAt(b.position, beside.x, beside.y, beside.z);
        }
        EXPECT_EQ(b.body.GetPosition(), b.position);
        engine_->RemoveMover(&b.body);
    }
}

// A body standing on a sinking deck's edge rides down with it.
TEST_F(AnimPolyPassTest, ABodyOnASinkingDecksEdgeRidesDown)
{
    QV3DAnimPoly* deck = Deck(Steps(3, V3(0, -0.0625f, 0)));
    // On the edge x = 2, 1 beyond it and a hair less than sqrt(3) above
    // it: a few ten-thousandths deep, as a sweep that met the edge leaves
    // a body.
    const KrVector3 onTheEdge{3.0f, std::sqrt(3.0f) - 0.0005f, 0.0f};
    Being& b = Make(PlayerId, onTheEdge);
    ASSERT_TRUE(deck->AcceptContact(b.body, {0.5f, std::sqrt(3.0f) / 2.0f, 0.0f}, 0));
    deck->SetFrame(1);
    deck->Carry(b.body);
    EXPECT_EQ(Player().crushes, 0);
    ExpectAt(b.position, onTheEdge.x, onTheEdge.y - 0.0625f, onTheEdge.z);
    ExpectAt(b.body.GetPosition(), onTheEdge.x, onTheEdge.y - 0.0625f, onTheEdge.z);
}

// A lift that carries a body into a ceiling crushes it.
TEST_F(AnimPolyPassTest, ALiftCarryingABodyIntoACeilingCrushesIt)
{
    Floor("ceiling", 8.6f, 50.0f, true);
    Terrain();
    QV3DAnimPoly* lift = Plate("lift", 0.0f, Steps(4, V3(0, 1, 0)));
    Being& b = Make(PlayerId, {0.0f, 2.5f, 0.0f});
    ASSERT_TRUE(lift->AcceptContact(b.body, {0.0f, 1.0f, 0.0f}, 0));
    lift->SetFrame(1);
    lift->Carry(b.body);
    EXPECT_EQ(Player().crushes, 1);
    ExpectAt(b.position, 0.0f, 2.5f, 0.0f);

    // With head room the same carry moves body and owner up by 1.
    Being& free = Make(PlayerId, {30.0f, -20.0f, 0.0f});
    QV3DAnimPoly* low = Plate("low_lift", -22.5f, Steps(4, V3(0, 1, 0)), 10.0f, nullptr, 30.0f);
    ASSERT_TRUE(low->AcceptContact(free.body, {0.0f, 1.0f, 0.0f}, 0));
    low->SetFrame(1);
    low->Carry(free.body);
    EXPECT_EQ(Player().crushes, 1);
    ExpectAt(free.body.GetPosition(), 30.0f, -19.0f, 0.0f);
    ExpectAt(free.position, 30.0f, -19.0f, 0.0f);
}

// A turning platform carries a body standing on its rim around its pivot.
TEST_F(AnimPolyPassTest, ATurningPlatformCarriesABodyRoundItsPivot)
{
    const vx_matrix34 quarter = Rows({0, 0, -1, 0, 1, 0, 1, 0, 0, 0, 0, 0});
    QV3DAnimPoly* turntable = Plate("turntable", 0.0f, {Identity(), quarter});
    Being& b = Make(CreatureId, {4.0f, 2.5f, 0.0f});
    ASSERT_TRUE(turntable->AcceptContact(b.body, {0.0f, 1.0f, 0.0f}, 0));
    turntable->SetFrame(1);
    turntable->Carry(b.body);
    ExpectAt(b.body.GetPosition(), 0.0f, 2.5f, -4.0f);
    ExpectAt(b.position, 0.0f, 2.5f, -4.0f);
}

}  // namespace
