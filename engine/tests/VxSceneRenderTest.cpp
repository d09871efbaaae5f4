#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/math/VxTransform.h"
#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxEnable.h"
#include "engine/objdb/VxModel.h"
#include "engine/objdb/VxModelPrep.h"
#include "engine/objdb/VxObjRegistry.h"
#include "engine/objdb/VxOrderTable.h"
#include "engine/objdb/VxSceneRender.h"
#include "engine/tests/VxRecordedRenderer.h"

namespace {

using Texts = std::vector<std::string>;

struct BoundsCall {
    vx_actor* actor;
    vx_int32 rect[4];
};
std::vector<BoundsCall> g_bounds_calls;

void OnBounds(vx_actor* actor, vx_model*, vx_material*, vx_order_table*, vx_uint8, vx_matrix4*, vx_int32 rect[4])
{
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
        ASSERT_EQ(VxZbBegin(), VX_OK);
        // The origin at the centre, as the stage window sets it.
        screen->origin_x = 160;
        screen->origin_y = 100;
        world = VxActorAllocate(VX_ACTOR_NONE, nullptr);
        camera = VxActorAllocate(VX_ACTOR_CAMERA, nullptr);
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
        vx_actor* a = VxActorAllocate(VX_ACTOR_MODEL, nullptr);
        a->identifier = const_cast<char*>(name);
        a->model = cube;
        VxMatrix34Translate(&a->t.t.mat, x, y, z);
        VxActorAdd(parent, a);
        return a;
    }
    // The journal lines of the walk: matrix pushes, pops and products,
    // bounds tests and draws.
    static Texts Walk(std::size_t from)
    {
        Texts out;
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
    auto* b = static_cast<vx_bounds*>(box->type_data);
    VxVector3Set(&b->min, 100, 100, 100);
    VxVector3Set(&b->max, 101, 101, 101);
    VxActorAdd(world, box);
    ModelAt(box, 0, 0, 0, "hidden");
    vx_actor* c = ModelAt(world, 2, 0, 0, "c");
    c->render_style = 9;  // past the style table: drawn as the default
    EXPECT_EQ(VxZbSetRenderBoundsCallback(OnBounds), nullptr);

    const std::size_t start = Journal().size();
    EXPECT_EQ(VxZbSceneRender(world, camera, screen, nullptr), VX_OK);
    const Texts begin = JournalFrom(start);
    ASSERT_GE(begin.size(), 8u);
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
    EXPECT_EQ(Walk(start), walk);

    ASSERT_EQ(g_bounds_calls.size(), 2u);
    EXPECT_EQ(g_bounds_calls[0].actor, c);
    EXPECT_EQ(g_bounds_calls[1].actor, a);
    // The renderer's bounds in half widths for both axes, to pixels, held
    // to the buffer and taken relative to its origin (160, 100).
    const std::vector<vx_int32> rect_c(g_bounds_calls[0].rect, g_bounds_calls[0].rect + 4);
    const std::vector<vx_int32> rect_a(g_bounds_calls[1].rect, g_bounds_calls[1].rect + 4);
    EXPECT_EQ(rect_c, (std::vector<vx_int32>{64, -37, 159, 99}));
    EXPECT_EQ(rect_a, (std::vector<vx_int32>{-160, -37, 0, 99}));
}

TEST_F(SceneRender, AcceptedBoundsDrawTheirChildrenOnScreenWithoutFurtherTests)
{
    vx_actor* box = VxActorAllocate(VX_ACTOR_BOUNDS_CORRECT, nullptr);
    auto* b = static_cast<vx_bounds*>(box->type_data);
    VxVector3Set(&b->min, -0.5f, -0.5f, -0.5f);
    VxVector3Set(&b->max, 0.5f, 0.5f, 0.5f);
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
    EXPECT_EQ(Walk(start), walk);
}

TEST_F(SceneRender, StylesInheritAndNoneSkipsTheSubtree)
{
    vx_actor* group = VxActorAllocate(VX_ACTOR_NONE, nullptr);
    group->render_style = VX_RSTYLE_EDGES;
    group->t.type = VX_TRANSFORM_IDENTITY;
    VxActorAdd(world, group);
    vx_actor* none = ModelAt(group, 0, 0, 0, "none");
    none->render_style = VX_RSTYLE_NONE;
    ModelAt(none, 0, 0, 0, "below none");
    ModelAt(group, 0, 0, 0, "edges");
    const std::size_t start = Journal().size();
    VxZbSceneRender(world, camera, screen, nullptr);
    Texts draws;
    for (const std::string& l : Walk(start))
        if (l.rfind("draw", 0) == 0) draws.push_back(l);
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
    EXPECT_EQ(diag.failures, Texts({"Failure: Tried to render un-prepared model bare"}));
    EXPECT_EQ(Walk(start),
              Texts({"push 2", "mul 1,0,0,0,1,0,0,0,1,0,0,0", "bounds 0,0,0 0,0,0 ACCEPT", "pop 2", "frame end 0"}));
    a->model = cube;

    // A camera outside the world's tree.
    vx_actor* elsewhere = VxActorAllocate(VX_ACTOR_NONE, nullptr);
    VxActorAdd(elsewhere, camera);
    diag.failures.clear();
    start = Journal().size();
    VxZbSceneRender(world, camera, screen, nullptr);
    EXPECT_EQ(diag.failures, Texts({"Failure: camera is not in world hierachy"}));
    EXPECT_EQ(Walk(start), Texts({"frame end 0"}));

    // A camera deeper than the camera path.
    vx_actor* parent = world;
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
    ASSERT_EQ(VxZbSceneRenderBegin(world, camera, screen, nullptr), VX_OK);
    vx_vector3 s = V3(-7, -7, -7);
    const vx_vector3 centre = V3(0, 0, 0);
    EXPECT_EQ(VxModelPointToScreen(&s, &centre) & 0xFFF, 0u);
    EXPECT_FLOAT_EQ(s.v[0], 160.5f);
    EXPECT_FLOAT_EQ(s.v[1], 100.5f);
    const vx_vector3 behind = V3(0, 0, 10);
    s = V3(-7, -7, -7);
    EXPECT_NE(VxModelPointToScreen(&s, &behind) & 0x3F, 0u);
    ExpectNear3(s, -7, -7, -7);
    VxZbSceneRenderEnd();
}

TEST_F(SceneRender, AnOrderTableTakesItsRangeFromTheModelAndJoinsTheFrame)
{
    vx_order_table* table = VxZsOrderTableAllocate(256, VX_OTF_RANGE_EVERY_MODEL | VX_OTF_SORT_MAX, VX_SORT_AVERAGE);
    vx_actor* a = ModelAt(world, 0, 0, 0, "sorted");
    VxZsActorOrderTableSet(a, table);
    const std::size_t start = Journal().size();
    VxZbSceneRender(world, camera, screen, nullptr);
    // The cube spans view depths 4 to 6.
    EXPECT_FLOAT_EQ(table->min_z, 4.0f);
    EXPECT_FLOAT_EQ(table->max_z, 6.0f);
    EXPECT_FLOAT_EQ(table->scale, 128.0f);
    EXPECT_FLOAT_EQ(table->sort_value, 6.0f);
    EXPECT_EQ(table->visits, 0);  // reset by the flush
    Texts flushed;
    for (const std::string& l : JournalFrom(start))
        if (l.rfind("buckets", 0) == 0 || l.rfind("set HIDDEN_SURFACE V1ORDER_TABLE_P", 0) == 0) flushed.push_back(l);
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
    ASSERT_EQ(VxZsSceneRenderBegin(world, camera, screen), VX_OK);
    const std::size_t start = Journal().size();
    VxZsSceneRenderAdd(a);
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
    EXPECT_EQ(begin[0], "set OUTPUT COLOUR_BUFFER_O=ptr DEPTH_BUFFER_O=null");
    EXPECT_EQ(begin[1],
              "set HIDDEN_SURFACE V1ORDER_TABLE_P=ptr V1PRIMITIVE_HEAP_P=ptr TYPE_T=BUCKET_SORT DIVERT_T=ALL");
    EXPECT_EQ(VxObjDbState()->rendering, 2);
    VxZbSceneRenderEnd();
    EXPECT_EQ(VxObjDbState()->rendering, 0);
}

TEST(SceneRenderCallback, SettingTheBoundsCallbackBeforeTheFrontEndIsBegunFails)
{
    DiagRecorder diag;
    ASSERT_EQ(VxObjDbBegin(), VX_OK);
    EXPECT_EQ(VxZbSetRenderBoundsCallback(OnBounds), nullptr);
    EXPECT_EQ(diag.failures, Texts({"Failure: VxZbSetRenderBoundsCallback called before VxZbBegin"}));
    EXPECT_EQ(VxZbSceneRender(nullptr, nullptr, nullptr, nullptr), 0);
    VxObjDbEnd();
}

}  // namespace
