/*
 * Tests the scene render front end by driving it against a recording renderer that journals one
 * text line per call, then comparing slices of that journal with expected lines. The fixture
 * builds a world actor, a camera five units along +z and a prepared cube model. ModelAt hangs cube
 * actors on the tree, and Walk filters a journal slice down to the traversal lines. Callbacks for
 * bounds and custom models append to global vectors that the tests read afterwards. Further tests
 * cover point projection, screen depth back to camera space, fixed sort keys, vertex lighting, and
 * the flushing of order tables at frame end.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/math/VxTransform.h"
#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxEnable.h"
#include "engine/objdb/VxMaterial.h"
#include "engine/objdb/VxModel.h"
#include "engine/objdb/VxModelPrep.h"
#include "engine/objdb/VxObjRegistry.h"
#include "engine/objdb/VxOrderTable.h"
#include "engine/objdb/VxSceneRender.h"
#include "engine/tests/VxRecordedRenderer.h"

namespace {

using Texts = std::vector<std::string>;

// One call of the bounds callback: the actor and a copy of the screen rectangle it was given.
struct BoundsCall {
    vx_actor* actor;
    vx_int32 rect[4];
};
// Filled by OnBounds and cleared in SetUp, so each test sees only its own calls.
std::vector<BoundsCall> g_bounds_calls;

void OnBounds(vx_actor* actor, vx_model*, vx_material*, vx_order_table*, vx_uint8, vx_matrix4*, vx_int32 rect[4])
{
    // The four rectangle values are copied, so the record does not depend on the caller's array
    // once the call returns.
    g_bounds_calls.push_back({actor, {rect[0], rect[1], rect[2], rect[3]}});
}

// A world with a camera five units back along z, looking at the origin.
class SceneRender : public RecordedRenderer {
protected:
    vx_actor* world = nullptr;
    vx_actor* camera = nullptr;
    vx_model* cube = nullptr;

    void SetUp() override
    {
        RecordedRenderer::SetUp();
        g_bounds_calls.clear();
        // VxZbBegin must succeed first; the callback test further down shows the bounds callback
        // setter refusing to work without it.
        ASSERT_EQ(VxZbBegin(), VX_OK);
        // The origin at the centre, as the stage window sets it.
        screen->origin_x = 160;
        screen->origin_y = 100;
        world = VxActorAllocate(VX_ACTOR_NONE, nullptr);
        camera = VxActorAllocate(VX_ACTOR_CAMERA, nullptr);
        // Camera at z = 5, so points at world z = 0 sit at view depth 5, as the projection tests
        // use.
        VxMatrix34Translate(&camera->t.t.mat, 0, 0, 5);
        VxActorAdd(world, camera);
        cube = VxModelAllocate("cube", 0, 0);
        *cube = *VxObjDbDefaultModel();
        cube->identifier = const_cast<char*>("cube");
        cube->prepared = nullptr;
        cube->flags = VX_MODF_UPDATEABLE;
        VxModelUpdate(cube, VX_MODEL_UPDATE_ALL);
    }
    void TearDown() override
    {
        VxActorFree(world);
        RecordedRenderer::TearDown();
    }
    vx_actor* ModelAt(vx_actor* parent, vx_scalar x, vx_scalar y, vx_scalar z, const char* name)
    {
        // Each call makes a new model actor sharing the fixture's cube, placed by a pure
        // translation and added as the newest child of parent.
        vx_actor* a = VxActorAllocate(VX_ACTOR_MODEL, nullptr);
        a->identifier = const_cast<char*>(name);
        a->model = cube;
        VxMatrix34Translate(&a->t.t.mat, x, y, z);
        VxActorAdd(parent, a);
        return a;
    }
    // The name the recorder gave the state made since journal line from.
    static std::string StateMadeSince(std::size_t from)
    {
        // Only the first line of the form "state new NAME" counts, with NAME read up to 15
        // characters; the result is "?" if the slice made no state.
        for (const std::string& l : JournalFrom(from)) {
            char name[16] = {};
            if (std::sscanf(l.c_str(), "state new %15s", name) == 1) return name;
        }
        return "?";
    }
    // The journal lines of the walk: matrix pushes, pops and products,
    // bounds tests and draws.
    static Texts Walk(std::size_t from)
    {
        Texts out;
        // rfind(p, 0) == 0 tests that the line starts with p; other lines, such as state sets, are
        // dropped.
        for (const std::string& l : JournalFrom(from))
            for (const char* p :
                 {"push", "pop", "mul", "bounds", "draw", "default", "query BOUNDS", "buckets", "frame end"})
                if (l.rfind(p, 0) == 0) out.push_back(l);
        return out;
    }
};

TEST_F(SceneRender, TwoActorsACulledSubtreeAndTheBoundsCallback)
{
    vx_actor* a = ModelAt(world, -1, 0, 0, "a");
    vx_actor* box = VxActorAllocate(VX_ACTOR_BOUNDS, nullptr);
    // The bounds actor's type data is its box. Placed at 100 to 101 on every axis, it lies far off
    // the view, so the renderer rejects it.
    auto* b = static_cast<vx_bounds*>(box->type_data);
    VxVector3Set(&b->min, 100, 100, 100);
    VxVector3Set(&b->max, 101, 101, 101);
    VxActorAdd(world, box);
    // This model below the rejected box is never reached: the walk shows no push for it.
    ModelAt(box, 0, 0, 0, "hidden");
    vx_actor* c = ModelAt(world, 2, 0, 0, "c");
    c->render_style = 9;  // past the style table: drawn as the default
    EXPECT_EQ(VxZbSetRenderBoundsCallback(OnBounds), nullptr);

    const std::size_t start = Journal().size();
    EXPECT_EQ(VxZbSceneRender(world, camera, screen, nullptr), VX_OK);
    const Texts begin = JournalFrom(start);
    ASSERT_GE(begin.size(), 8u);
    // The view-to-screen values are copied from the journal itself, so only the rest of that line
    // is checked. MODEL_TO_VIEW is the camera's own matrix, with z = 5, followed by an invert.
    const Texts expected_begin = {
        "set OUTPUT COLOUR_BUFFER_O=ptr DEPTH_BUFFER_O=null",
        "set HIDDEN_SURFACE V1ORDER_TABLE_P=ptr V1PRIMITIVE_HEAP_P=ptr TYPE_T=BUCKET_SORT DIVERT_T=BLENDED",
        "set MATRIX VIEW_TO_SCREEN_M4_F=" +
            begin[2].substr(begin[2].find('=') + 1, begin[2].find(' ', 26) - begin[2].find('=') - 1) +
            " VIEW_TO_SCREEN_HINT_T=PERSPECTIVE HITHER_Z_F=1 YON_Z_F=10",
        "set MATRIX MODEL_TO_VIEW_M34_F=1,0,0,0,1,0,0,0,1,0,0,5",
        "set MATRIX MODEL_TO_VIEW_HINT_T=NONE",
        "invert",
        "query MATRIX MODEL_TO_VIEW_M34_F",
        "set MATRIX VIEW_TO_ENVIRONMENT_HINT_T=DONT_CARE",
    };
    EXPECT_EQ(Texts(begin.begin(), begin.begin() + 8), expected_begin);

    // Children most recently added first: c, the culled box, a; the camera
    // is not a model and has no children.
    const Texts walk = {
        "push 2",
        "mul 1,0,0,0,1,0,0,0,1,2,0,0",
        "bounds -1,-1,-1 1,1,1 PARTIAL",
        "default 20",
        "draw S1 TRIANGLE",
        "query BOUNDS MIN_V2_F=null MAX_V2_F=null -> 0.402478,-0.603717,1.81115,0.603717",
        "pop 2",
        "push 2",
        "mul 1,0,0,0,1,0,0,0,1,0,0,0",
        "bounds 100,100,100 101,101,101 REJECT",
        "pop 2",
        "push 2",
        "mul 1,0,0,0,1,0,0,0,1,-1,0,0",
        "bounds -1,-1,-1 1,1,1 PARTIAL",
        "default 20",
        "draw S1 TRIANGLE",
        "query BOUNDS MIN_V2_F=null MAX_V2_F=null -> -1.20743,-0.603717,0,0.603717",
        "pop 2",
        "buckets 256 0",
        "frame end 0",
    };
    // Each model actor is pushed, multiplied by its translation, bounds-tested, drawn and popped.
    // The rejected box is popped straight after its REJECT, and the frame ends with the flush
    // lines.
    EXPECT_EQ(Walk(start), walk);

    // The callback runs only for drawn actors, c and then a in walk order; the rejected box gets
    // none.
    ASSERT_EQ(g_bounds_calls.size(), 2u);
    EXPECT_EQ(g_bounds_calls[0].actor, c);
    EXPECT_EQ(g_bounds_calls[1].actor, a);
    // The renderer's bounds in half widths for both axes, to pixels, held
    // to the buffer and taken relative to its origin (160, 100).
    const std::vector<vx_int32> rect_c(g_bounds_calls[0].rect, g_bounds_calls[0].rect + 4);
    const std::vector<vx_int32> rect_a(g_bounds_calls[1].rect, g_bounds_calls[1].rect + 4);
    // Tracing x for c: the projected range 0.402478 to 1.81115, times 160 plus 160, gives about
    // 224 and 450 pixels. The upper end is held at 319, and less 160 they give 64 and 159. For a,
    // -1.20743 is held at 0, giving -160, and 0 gives 160, then 0.
    EXPECT_EQ(rect_c, (std::vector<vx_int32>{64, -37, 159, 99}));
    EXPECT_EQ(rect_a, (std::vector<vx_int32>{-160, -37, 0, 99}));
}

TEST_F(SceneRender, AcceptedBoundsDrawTheirChildrenOnScreenWithoutFurtherTests)
{
    vx_actor* box = VxActorAllocate(VX_ACTOR_BOUNDS_CORRECT, nullptr);
    auto* b = static_cast<vx_bounds*>(box->type_data);
    VxVector3Set(&b->min, -0.5f, -0.5f, -0.5f);
    VxVector3Set(&b->max, 0.5f, 0.5f, 0.5f);
    // An identity transform gives the box no push of its own, so its bounds test is the first walk
    // line.
    box->t.type = VX_TRANSFORM_IDENTITY;
    VxActorAdd(world, box);
    ModelAt(box, 0, 0, 0, "inside");
    const std::size_t start = Journal().size();
    VxZbSceneRender(world, camera, screen, nullptr);
    const Texts walk = {
        "bounds -0.5,-0.5,-0.5 0.5,0.5,0.5 ACCEPT",
        "push 2",
        "mul 1,0,0,0,1,0,0,0,1,0,0,0",
        "draw on screen S1 TRIANGLE",
        "pop 2",
        "buckets 256 0",
        "frame end 0",
    };
    // After ACCEPT the child is pushed and drawn "on screen", with no bounds test of its own.
    EXPECT_EQ(Walk(start), walk);
}

TEST_F(SceneRender, StylesInheritAndNoneSkipsTheSubtree)
{
    vx_actor* group = VxActorAllocate(VX_ACTOR_NONE, nullptr);
    // EDGES on the group is inherited by children that leave their style unset.
    group->render_style = VX_RSTYLE_EDGES;
    group->t.type = VX_TRANSFORM_IDENTITY;
    VxActorAdd(world, group);
    vx_actor* none = ModelAt(group, 0, 0, 0, "none");
    // NONE skips this actor and its whole subtree, including "below none".
    none->render_style = VX_RSTYLE_NONE;
    ModelAt(none, 0, 0, 0, "below none");
    ModelAt(group, 0, 0, 0, "edges");
    const std::size_t start = Journal().size();
    VxZbSceneRender(world, camera, screen, nullptr);
    Texts draws;
    for (const std::string& l : Walk(start))
        if (l.rfind("draw", 0) == 0) draws.push_back(l);
    // Only the "edges" actor draws, and it draws lines.
    EXPECT_EQ(draws, Texts({"draw S1 LINE"}));
}

TEST_F(SceneRender, FaultsReportAndDrawNothingOfWhatTheyConcern)
{
    // A model that was never prepared is left out after its report.
    vx_model* bare = VxModelAllocate("bare", 0, 0);
    vx_actor* a = ModelAt(world, 0, 0, 0, "bare");
    a->model = bare;
    std::size_t start = Journal().size();
    VxZbSceneRender(world, camera, screen, nullptr);
    // The failure is reported, and the actor is still pushed and bounds-tested as an empty box at
    // the origin that is accepted. Nothing is drawn, and no bucket flush line follows.
    EXPECT_EQ(diag.failures, Texts({"Failure: Tried to render un-prepared model bare"}));
    EXPECT_EQ(Walk(start),
              Texts({"push 2", "mul 1,0,0,0,1,0,0,0,1,0,0,0", "bounds 0,0,0 0,0,0 ACCEPT", "pop 2", "frame end 0"}));
    // Restored to the cube, so the next cases fail only over the camera.
    a->model = cube;

    // A camera outside the world's tree.
    vx_actor* elsewhere = VxActorAllocate(VX_ACTOR_NONE, nullptr);
    // With the camera now under another parent and not in the world tree, the render reports it
    // and only ends the frame.
    VxActorAdd(elsewhere, camera);
    diag.failures.clear();
    start = Journal().size();
    VxZbSceneRender(world, camera, screen, nullptr);
    EXPECT_EQ(diag.failures, Texts({"Failure: camera is not in world hierachy"}));
    EXPECT_EQ(Walk(start), Texts({"frame end 0"}));

    // A camera deeper than the camera path.
    vx_actor* parent = world;
    // Adding depth − 1 links below the world puts the camera exactly at VX_CAMERA_PATH_DEPTH,
    // which gives one failure and no walk.
    for (int depth = 1; depth < VX_CAMERA_PATH_DEPTH; ++depth) {
        vx_actor* link = VxActorAllocate(VX_ACTOR_NONE, nullptr);
        VxActorAdd(parent, link);
        parent = link;
    }
    VxActorAdd(parent, camera);
    ASSERT_EQ(camera->depth, VX_CAMERA_PATH_DEPTH);
    diag.failures.clear();
    start = Journal().size();
    VxZbSceneRender(world, camera, screen, nullptr);
    EXPECT_EQ(diag.failures.size(), 1u);
    EXPECT_EQ(Walk(start), Texts({"frame end 0"}));
    VxActorFree(elsewhere);
}

TEST_F(SceneRender, PointsProjectToPixelCentresAndBehindTheCameraOnlyGetOutcodes)
{
    // VxModelPointToScreen uses the transforms set by the begin call, so it runs between begin and
    // end.
    ASSERT_EQ(VxZbSceneRenderBegin(world, camera, screen, nullptr), VX_OK);
    vx_vector3 s = V3(-7, -7, -7);
    const vx_vector3 centre = V3(0, 0, 0);
    // With no bits set in the low twelve, the origin is inside; it lands on the centre pixel (160,
    // 100) plus 0.5.
    EXPECT_EQ(VxModelPointToScreen(&s, &centre) & 0xFFF, 0u);
    EXPECT_FLOAT_EQ(s.v[0], 160.5f);
    EXPECT_FLOAT_EQ(s.v[1], 100.5f);
    const vx_vector3 behind = V3(0, 0, 10);
    s = V3(-7, -7, -7);
    // At z = 10 the point is behind the camera at z = 5: some low outcode bit is set, and s keeps
    // its -7s.
    EXPECT_NE(VxModelPointToScreen(&s, &behind) & 0x3F, 0u);
    ExpectNear3(s, -7, -7, -7);
    VxZbSceneRenderEnd();
}

TEST_F(SceneRender, AnOrderTableTakesItsRangeFromTheModelAndJoinsTheFrame)
{
    // With RANGE_EVERY_MODEL the model sets the table's depth range; with SORT_MAX the sort value
    // comes out as the far end, 6.
    vx_order_table* table = VxZsOrderTableAllocate(256, VX_OTF_RANGE_EVERY_MODEL | VX_OTF_SORT_MAX, VX_SORT_AVERAGE);
    vx_actor* a = ModelAt(world, 0, 0, 0, "sorted");
    VxZsActorOrderTableSet(a, table);
    const std::size_t start = Journal().size();
    VxZbSceneRender(world, camera, screen, nullptr);
    // The cube spans view depths 4 to 6.
    EXPECT_FLOAT_EQ(table->min_z, 4.0f);
    EXPECT_FLOAT_EQ(table->max_z, 6.0f);
    // scale is buckets over range: 256 / (6 − 4) = 128.
    EXPECT_FLOAT_EQ(table->scale, 128.0f);
    EXPECT_FLOAT_EQ(table->sort_value, 6.0f);
    EXPECT_EQ(table->visits, 0);  // reset by the flush
    Texts flushed;
    for (const std::string& l : JournalFrom(start))
        if (l.rfind("buckets", 0) == 0 || l.rfind("set HIDDEN_SURFACE V1ORDER_TABLE_P", 0) == 0) flushed.push_back(l);
    // Besides the frame's own hidden-surface set, the table gets a bare order-table set of its
    // own, and one 256-bucket flush line appears.
    EXPECT_EQ(flushed, Texts({"set HIDDEN_SURFACE V1ORDER_TABLE_P=ptr V1PRIMITIVE_HEAP_P=ptr TYPE_T=BUCKET_SORT "
                              "DIVERT_T=BLENDED",
                              "set HIDDEN_SURFACE V1ORDER_TABLE_P=ptr", "buckets 256 0"}));
    VxZsOrderTableFree(table);
}

TEST_F(SceneRender, AddDrawsASubtreeWithWhatItsAncestorsGiveIt)
{
    vx_actor* group = VxActorAllocate(VX_ACTOR_NONE, nullptr);
    group->render_style = VX_RSTYLE_POINTS;
    VxMatrix34Translate(&group->t.t.mat, 0, 1, 0);
    VxActorAdd(world, group);
    vx_actor* a = ModelAt(group, 1, 0, 0, "added");
    // VxZsSceneRenderAdd runs inside a begun frame, which is closed with VxZbSceneRenderEnd.
    ASSERT_EQ(VxZsSceneRenderBegin(world, camera, screen), VX_OK);
    const std::size_t start = Journal().size();
    VxZsSceneRenderAdd(a);
    // The group's translation (0, 1, 0) is pushed before the actor's own (1, 0, 0). The group's
    // POINTS style makes the draw a POINT, and the group itself has no bounds line.
    EXPECT_EQ(Walk(start), Texts({"push 2", "mul 1,0,0,0,1,0,0,0,1,0,1,0", "push 2", "mul 1,0,0,0,1,0,0,0,1,1,0,0",
                                  "bounds -1,-1,-1 1,1,1 PARTIAL", "draw S1 POINT", "pop 2", "pop 2"}));
    VxZbSceneRenderEnd();
}

TEST_F(SceneRender, ZSortBeginSortsEverythingWithoutADepthBuffer)
{
    const std::size_t start = Journal().size();
    ASSERT_EQ(VxZsSceneRenderBegin(world, camera, screen), VX_OK);
    const Texts begin = JournalFrom(start);
    ASSERT_GE(begin.size(), 2u);
    // The Z-sort begin sets no depth buffer and asks for DIVERT_T=ALL, where VxZbSceneRender asks
    // for BLENDED.
    EXPECT_EQ(begin[0], "set OUTPUT COLOUR_BUFFER_O=ptr DEPTH_BUFFER_O=null");
    EXPECT_EQ(begin[1],
              "set HIDDEN_SURFACE V1ORDER_TABLE_P=ptr V1PRIMITIVE_HEAP_P=ptr TYPE_T=BUCKET_SORT DIVERT_T=ALL");
    // rendering is 2 while the frame is open and back to 0 after the end.
    EXPECT_EQ(VxObjDbState()->rendering, 2);
    VxZbSceneRenderEnd();
    EXPECT_EQ(VxObjDbState()->rendering, 0);
}

TEST(SceneRenderCallback, SettingTheBoundsCallbackBeforeTheFrontEndIsBegunFails)
{
    // With no fixture here, a local DiagRecorder collects the failure reports.
    DiagRecorder diag;
    ASSERT_EQ(VxObjDbBegin(), VX_OK);
    // Without VxZbBegin the setter reports and returns null; rendering with all-null arguments
    // then returns 0.
    EXPECT_EQ(VxZbSetRenderBoundsCallback(OnBounds), nullptr);
    EXPECT_EQ(diag.failures, Texts({"Failure: VxZbSetRenderBoundsCallback called before VxZbBegin"}));
    EXPECT_EQ(VxZbSceneRender(nullptr, nullptr, nullptr, nullptr), 0);
    VxObjDbEnd();
}

TEST_F(SceneRender, PointsToScreenXYWithoutClipping)
{
    // A right-angled view: one unit at depth 5 is a fifth of the half
    // width (160) and of the half height (100).
    auto* cam = static_cast<vx_camera*>(camera->type_data);
    cam->field_of_view = 16384;
    ASSERT_EQ(VxZbSceneRenderBegin(world, camera, screen, nullptr), VX_OK);
    const struct {
        vx_vector3 point;
        int result;
        bool written;
        vx_scalar x, y;
    } kCases[] = {
        {{{1, 0.5f, 0}}, 1, true, 192.5f, 90.5f},    // in front
        {{{21, 0, -100}}, 1, true, 192.5f, 100.5f},  // beyond yon: not clipped
        {{{1, 0, 10}}, 0, true, 128.5f, 100.5f},     // behind the eye
        {{{3, 3, 5}}, 0, false, 0, 0},               // in the eye's plane
    };
    // Tracing the first case at depth 5: x = 160 + 1 × 32 + 0.5 = 192.5 and y = 100 − 0.5 × 20 +
    // 0.5 = 90.5. Beyond yon, 21 at depth 105 again gives 32 pixels. Behind the eye, at depth −5,
    // x flips to 160 − 32 + 0.5 = 128.5 and the result is 0. A point at depth 0 gets no values
    // written.
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.point.v[0] << "," << c.point.v[1] << "," << c.point.v[2]);
        vx_vector2 s{{-7, -7}};
        EXPECT_EQ(VxPointToScreenXY(&s, &c.point), c.result);
        EXPECT_FLOAT_EQ(s.v[0], c.written ? c.x : -7);
        EXPECT_FLOAT_EQ(s.v[1], c.written ? c.y : -7);
    }

    // The array form: outcodes for all, screen values for the inside one.
    const vx_vector3 points[3] = {V3(0, 0, 0), V3(0, 0, 10), V3(10, 0, 0)};
    vx_vector3 screens[3] = {V3(-7, -7, -7), V3(-7, -7, -7), V3(-7, -7, -7)};
    vx_uint32 outcodes[3] = {};
    VxPointToScreenXYZOMany(screens, outcodes, points, 3);
    EXPECT_EQ(outcodes[0], 0x0FFF0000u);
    EXPECT_EQ(outcodes[1], 0x0FE0001Fu);
    EXPECT_EQ(outcodes[2], 0x0FFD0002u);
    // Depth 5 between hither 1 and yon 10: z / w = -7/9.
    ExpectNear3(screens[0], 160.5f, 100.5f, 32767.0f * 7 / 9, 1e-2f);
    ExpectNear3(screens[1], -7, -7, -7);
    ExpectNear3(screens[2], -7, -7, -7);
    VxZbSceneRenderEnd();
}

TEST_F(SceneRender, ScreenDepthsAndPixelsBackToTheCamera)
{
    // hither 1, yon 3; a parallel view 4 by 2 and a right-angled
    // perspective, both with aspect 2; the pixel (80, 50) from the origin
    // of the 320 by 200 viewport is half way right and half way down.
    auto* cam = static_cast<vx_camera*>(camera->type_data);
    cam->hither_z = 1;
    cam->yon_z = 3;
    cam->aspect = 2;
    cam->width = 4;
    cam->height = 2;
    cam->field_of_view = 16384;
    const struct {
        vx_uint8 type;
        vx_scalar s;
        vx_scalar depth;
        vx_scalar camera_z;
        vx_vector3 point;
    } kCases[] = {
        {VX_CAMERA_PARALLEL, -40000, -1, 1, {{2, -0.5f, -1}}},
        {VX_CAMERA_PARALLEL, -32768, -1, 1, {{2, -0.5f, -1}}},
        {VX_CAMERA_PARALLEL, 0, -2, 2, {{2, -0.5f, -2}}},
        {VX_CAMERA_PARALLEL, 16384, -2.5f, 2.5f, {{2, -0.5f, -2.5f}}},
        {VX_CAMERA_PARALLEL, 32768, -3, 3, {{2, -0.5f, -3}}},
        {VX_CAMERA_PERSPECTIVE, -32768, -1, 1, {{1, -0.5f, -1}}},
        {VX_CAMERA_PERSPECTIVE, -16384, -1.2f, 1.5f, {{1.2f, -0.6f, -1.2f}}},
        {VX_CAMERA_PERSPECTIVE, 0, -1.5f, 2, {{1.5f, -0.75f, -1.5f}}},
        {VX_CAMERA_PERSPECTIVE, 16384, -2, 2.5f, {{2, -1, -2}}},
        {VX_CAMERA_PERSPECTIVE, 99999, -3, 3, {{3, -1.5f, -3}}},
        {2, 0, 0, 2, {{0, 0, 0}}},
        {2, 16384, 0, 2.5f, {{0, 0, 0}}},
    };
    // Screen z runs from -32768 at hither to 32768 at yon and is held there outside that range
    // (-40000, 99999). A parallel camera steps evenly in depth: 0 gives 2 and 16384 gives 2.5. A
    // perspective camera steps evenly in 1/z: at 0, 1/z is midway between 1 and 1/3, so depth 1.5;
    // at -16384 it is 5/6, so 1.2. Camera z stays linear for every type, and type 2 gives zero
    // depth and a zero point.
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << "type " << int{c.type} << " screen z " << c.s);
        cam->type = c.type;
        EXPECT_FLOAT_EQ(VxScreenZToDepth(camera, c.s), c.depth);
        EXPECT_FLOAT_EQ(VxScreenZToCameraZ(c.s, cam), c.camera_z);
        vx_vector3 p = V3(-7, -7, -7);
        // The returned pointer is the output argument.
        EXPECT_EQ(VxScreenXYZToCamera(&p, camera, screen, 80, 50, c.s), &p);
        ExpectNear3(p, c.point.v[0], c.point.v[1], c.point.v[2], 1e-5f);
    }
}

TEST_F(SceneRender, APointProjectedAndTurnedBackIsWhereItWas)
{
    // An origin away from the centre moves the view; pixels counted from
    // the origin do not see it.
    screen->origin_x = 100;
    screen->origin_y = 60;
    ASSERT_EQ(VxZbSceneRenderBegin(world, camera, screen, nullptr), VX_OK);
    const vx_vector3 point = V3(1, 0.5f, -2);  // view point (1, 0.5, -7)
    vx_vector3 s;
    ASSERT_EQ(VxModelPointToScreen(&s, &point) & 0xFFF, 0u);
    vx_vector3 back;
    // The projection scales depths by 32767, the way back by 32768.
    VxScreenXYZToCamera(&back, camera, screen, s.v[0] - 0.5f - 100, s.v[1] - 0.5f - 60, s.v[2] * 32768 / 32767);
    ExpectNear3(back, 1, 0.5f, -7, 1e-3f);
    VxZbSceneRenderEnd();
}

TEST(FixedKeys, KeepTheOrderOfTheirValuesAndTurnBack)
{
    // In value order; the in-range ones turn back exactly.
    const struct {
        vx_scalar value;
        vx_uint32 key;
        bool exact;
    } kCases[] = {
        {-1e9f, 0x00000000u, false}, {-32768, 0x00000000u, true},       {-32767.5f, 0x00008000u, true},
        {-1, 0x7FFF0000u, true},     {-0.5f, 0x7FFF8000u, true},        {-1.0f / 65536, 0x7FFFFFFFu, true},
        {0, 0x80000000u, true},      {1.0f / 65536, 0x80000001u, true}, {0.5f, 0x80008000u, true},
        {1, 0x80010000u, true},      {32767.5f, 0xFFFF8000u, true},     {32768, 0xFFFFFFFFu, false},
        {1e9f, 0xFFFFFFFFu, false},
    };
    vx_uint32 previous = 0;
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << "value " << c.value);
        // Keys are (value + 32768) × 65536, held to the 32-bit range: 1 gives 32769 × 65536 =
        // 0x80010000 and 0 gives 0x80000000. Values below -32768 go to 0 and those from 32768 up
        // go to 0xFFFFFFFF, so those do not turn back.
        const vx_uint32 key = VxFloatToFixedKey(c.value);
        EXPECT_EQ(key, c.key);
        // Cases are listed in rising value, so the keys must never fall.
        EXPECT_GE(key, previous);
        previous = key;
        if (c.exact) {
            EXPECT_EQ(VxFixedKeyToFloat(key), c.value);
        }
    }
    // The largest key turns back to one step below 32768.
    EXPECT_EQ(VxFixedKeyToFloat(0xFFFFFFFFu), 32768 - 1.0f / 65536);
}

// One call of the custom draw callback, with every argument kept.
struct CustomCall {
    vx_actor* actor;
    vx_model* model;
    vx_material* material;
    vx_order_table* table;
    vx_uint8 style;
    vx_token on_screen;
};
std::vector<CustomCall> g_custom_calls;

vx_error OnCustom(vx_actor* actor, vx_model* model, vx_material* material, vx_order_table* table, vx_uint8 style,
                  vx_token on_screen)
{
    g_custom_calls.push_back({actor, model, material, table, style, on_screen});
    // These tests never check the value returned.
    return 0x1234;
}

TEST_F(SceneRender, ACustomModelIsDrawnByItsCallbackAlone)
{
    g_custom_calls.clear();
    // Never prepared: the callback draws it, so nothing is reported.
    vx_model* custom = VxModelAllocate("custom", 0, 0);
    custom->flags = VX_MODF_CUSTOM;
    // A model flagged custom with a callback is handed to the callback instead of being drawn,
    // even though it was never prepared.
    custom->custom = OnCustom;
    vx_actor* a = ModelAt(world, 0, 0, 0, "custom");
    a->model = custom;
    a->render_style = VX_RSTYLE_EDGES;
    // The flag without a callback draws as usual.
    vx_actor* b = ModelAt(world, 0, 0, 0, "flag only");
    // The flag goes on the shared cube after b is placed; SetUp allocates a new cube for each
    // test.
    cube->flags |= VX_MODF_CUSTOM;
    VxZbSetRenderBoundsCallback(OnBounds);
    const std::size_t start = Journal().size();
    VxZbSceneRender(world, camera, screen, nullptr);
    EXPECT_TRUE(diag.failures.empty());
    ASSERT_EQ(g_custom_calls.size(), 1u);
    const CustomCall& c = g_custom_calls[0];
    EXPECT_EQ(c.actor, a);
    EXPECT_EQ(c.model, custom);
    EXPECT_EQ(c.material, VxObjDbDefaultMaterial());
    EXPECT_EQ(c.table, VxObjDbState()->default_order_table);
    EXPECT_EQ(c.style, VX_RSTYLE_EDGES);
    // The callback gets the default material, the default order table, the actor's EDGES style,
    // and ACCEPT from the empty box at the origin.
    EXPECT_EQ(c.on_screen, VX_TOKEN_ACCEPT);
    ASSERT_EQ(g_bounds_calls.size(), 1u);
    // The bounds callback fires for b only; the custom model's actor gets none.
    EXPECT_EQ(g_bounds_calls[0].actor, b);
    // Only the bounds test goes to the renderer for the custom model.
    const Texts walk = {
        "push 2",
        "mul 1,0,0,0,1,0,0,0,1,0,0,0",
        "bounds -1,-1,-1 1,1,1 ACCEPT",
        "default 20",
        "draw on screen S1 TRIANGLE",
        "query BOUNDS MIN_V2_F=null MAX_V2_F=null -> -0.603717,-0.603717,0.603717,0.603717",
        "pop 2",
        "push 2",
        "mul 1,0,0,0,1,0,0,0,1,0,0,0",
        "bounds 0,0,0 0,0,0 ACCEPT",
        "pop 2",
        "buckets 256 0",
        "frame end 0",
    };
    // b is the newest child, so it comes first and draws as usual; a gets only its empty-box test.
    EXPECT_EQ(Walk(start), walk);
    Texts table_sets;
    for (const std::string& l : JournalFrom(start))
        if (l == "set HIDDEN_SURFACE V1ORDER_TABLE_P=ptr") table_sets.push_back(l);
    EXPECT_EQ(table_sets.size(), 1u);  // for the usual draw only
}

TEST_F(SceneRender, LightingGoesGroupByGroupThroughThePlacedModel)
{
    std::size_t mark = Journal().size();
    vx_material* red = VxMaterialAdd(VxMaterialAllocate("red"));
    // Each material added makes one renderer state; its journal name is kept so the expected lines
    // can refer to it.
    const std::string red_state = StateMadeSince(mark);
    mark = Journal().size();
    vx_material* given = VxMaterialAdd(VxMaterialAllocate("given"));
    const std::string given_state = StateMadeSince(mark);

    // A square of two triangles, the first of its own material.
    vx_model* m = VxModelAllocate("square", 4, 2);
    const vx_scalar corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) {
        vx_vertex& v = m->vertices[i];
        VxVector3Set(&v.p, corners[i][0], corners[i][1], 0);
        // Each vertex gets distinct index and colour bytes, so every packed colour can be told
        // apart.
        v.index = static_cast<vx_uint8>(i + 1);
        v.red = static_cast<vx_uint8>(0x10 * (i + 1));
        v.grn = static_cast<vx_uint8>(0x20 + i);
        v.blu = static_cast<vx_uint8>(0xA0 + i);
    }
    const vx_uint16 faces[2][3] = {{0, 1, 2}, {0, 2, 3}};
    for (int f = 0; f < 2; ++f)
        for (int k = 0; k < 3; ++k)
            m->faces[f].vertices[k] = faces[f][k];
    // Only the first face has a material; the second is left to the one given when lighting, which
    // makes two groups.
    m->faces[0].material = red;
    m->flags = VX_MODF_UPDATEABLE;
    VxModelUpdate(m, VX_MODEL_UPDATE_ALL);
    ASSERT_NE(m->prepared, nullptr);
    ASSERT_EQ(m->prepared->ngroups, 2);

    vx_actor* a = ModelAt(world, 1, 2, 3, "square");
    a->model = m;
    ASSERT_EQ(VxZbSceneRenderBegin(world, camera, screen, nullptr), VX_OK);
    VxZbSceneRenderEnd();
    const std::size_t start = Journal().size();
    VxModelLightVertices(m, given, world, a);
    // The view-to-model matrix: the camera five units back along z, the
    // square at (1, 2, 3).
    const Texts expected = {
        "push ffffffff",
        "load " + given_state + " ffffffff",
        "set MATRIX MODEL_TO_VIEW_M34_F=1,0,0,0,1,0,0,0,1,-1,-2,2",
        "invert",
        "load " + red_state + " ffffffff",
        "light 32 32 4 40 3 p0,0,0 n0,0,1 v0=11020a0 p1,0,0 n0,0,1 v1=22021a1 p1,1,0 n0,0,1 v2=33022a2",
        "load " + given_state + " ffffffff",
        "light 32 32 4 40 3 p0,0,0 n0,0,1 v0=11020a0 p0,1,0 n0,0,1 v3=44023a3 p1,1,0 n0,0,1 v2=33022a2",
        "pop ffffffff",
    };
    // The given material's state is loaded, and the placed model's matrix is set and inverted.
    // Each group then loads its own state, red for the first face and the given one for the
    // second, and lights its three vertices. A push and pop enclose it all.
    EXPECT_EQ(JournalFrom(start), expected);
    // The colours the lighting wrote are each group's own.
    for (int g = 0; g < 2; ++g) {
        const vx_prepared_group& grp = m->prepared->groups[g];
        for (int i = 0; i < grp.nvertices; ++i) {
            const vx_vertex& v = m->vertices[grp.vertex_numbers[i]];
            EXPECT_EQ(grp.vertex_colours[i], VxPackColour(v.index, v.red, v.grn, v.blu)) << g << " " << i;
        }
    }
}

TEST_F(SceneRender, APrimaryTableIsDrawnBucketByBucketWithTheOthersFallingInBetween)
{
    // The primary table spans depths 0 to 4 in four buckets of one unit;
    // the frame's other tables, far ones first, are told apart by size.
    vx_order_table* primary = VxZsOrderTableAllocate(4, 0, VX_SORT_AVERAGE);
    primary->min_z = 0;
    primary->max_z = 4;
    void* far_primitive = nullptr;
    void* near_primitive = nullptr;
    // Primitives at depths 3 and 1 land in buckets 3 and 1 of the four one-unit buckets.
    VxZsOrderTablePrimitiveInsert(primary, &far_primitive, 3);
    VxZsOrderTablePrimitiveInsert(primary, &near_primitive, 1);
    const vx_scalar sort_values[4] = {5, 3.5f, 2.5f, 0.5f};
    vx_order_table* tables[4];
    for (int i = 0; i < 4; ++i) {
        // Sizes 5 to 8 make each flush line name its table; sort values 5, 3.5, 2.5 and 0.5 run
        // from far to near.
        tables[i] = VxZsOrderTableAllocate(static_cast<vx_uint16>(5 + i), 0, VX_SORT_AVERAGE);
        tables[i]->sort_value = sort_values[i];
    }
    const struct {
        const char* name;
        vx_uint16 primary_visits;
        Texts drawn;
    } kCases[] = {
        {"visited",
         1,
         {"buckets 5 0", "buckets 1 1", "buckets 6 0", "buckets 7 0", "buckets 1 1", "buckets 8 0", "frame end 0"}},
        {"unvisited", 0, {"buckets 5 0", "buckets 6 0", "buckets 7 0", "buckets 8 0", "frame end 0"}},
    };
    // When visited, the primary's buckets are drawn far to near, with each other table after the
    // bucket its sort value falls in. So 5, beyond the range, comes first, then bucket 3 and 3.5,
    // then 2.5 (its bucket is empty and draws nothing), then bucket 1 and 0.5. Unvisited, the
    // primary draws nothing and the others keep their order.
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(VxZsSceneRenderBegin(world, camera, screen), VX_OK);
        vx_objdb_state* st = VxObjDbState();
        // The primary table and the list of other tables are set by hand after begin, so the end
        // flushes them.
        st->primary_order_table = primary;
        primary->visits = c.primary_visits;
        for (int i = 0; i < 4; ++i) {
            tables[i]->visits = 1;
            tables[i]->next = i < 3 ? tables[i + 1] : nullptr;
        }
        st->order_table_list = tables[0];
        const std::size_t start = Journal().size();
        VxZbSceneRenderEnd();
        EXPECT_EQ(JournalFrom(start), c.drawn);
        // The end empties the list and resets every visit count.
        EXPECT_EQ(st->order_table_list, nullptr);
        EXPECT_EQ(primary->visits, 0);
        for (vx_order_table* t : tables)
            EXPECT_EQ(t->visits, 0);
    }
    VxZsOrderTablePrimaryDisable();
}

}  // namespace
