// The cell-and-portal renderer's level set-up (cells, flattening, portals,
// clip planes, terrain, the start cell), its teardown, the portal
// callback's facing test and planes, the collision engine's portal
// crossing, and the polygon clipper kept with it. The frame render itself
// is seen on the demo's level 2 (DemoViewTest).
#include "game/base/GameLevel.h"
#include "game/base/PlayerPlace.h"
#include "game/world/render/QVPortalRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <vector>

#include "engine/core/VxDiag.h"
#include "engine/objdb/VxModel.h"
#include "engine/tests/VxTestSupport.h"
#include "framework/KrTrace.h"
#include "framework/display/KrDisplayHost.h"
#include "game/base/QVCallJournal.h"
#include "game/base/QVStatus.h"
#include "game/media/QVModelHeader.h"
#include "game/world/collision/tests/CollisionTestSupport.h"
#include "game/world/scene/CameraProp.h"
#include "platform/Debug.h"

namespace {

using colltest::Being;
using colltest::V3;

constexpr int PortalLevel = 7;
constexpr int PlainLevel = 8;
constexpr int PlayerId = 0;
constexpr int CreatureId = 10;

struct Seen {
    std::vector<std::string> status;
    int stops = 0;
    KrVector3 player{-8.0f, 5.0f, 0.0f};
};
Seen g_seen;

class PortalRendererTest : public colltest::CollisionWorld {
protected:
    void SetUp() override
    {
        CollisionWorld::SetUp();
        g_seen = Seen{};
        GameLevel::Set(PortalLevel);
        PlayerPlace::Track(&g_seen.player);
        Status.SetRecorder([](const char* text) { g_seen.status.emplace_back(text); });
        CameraProp::SetStart(PortalLevel, {-8.0f, 2.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}, "cell_a");
        CameraProp::SetStart(PlainLevel, {0.0f, 2.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}, "");
        previousStop_ = kr::setStopHook([] { ++g_seen.stops; });
        krHostSetRoot(reinterpret_cast<vx_object*>(root_));
        QVCallJournal::Clear();
    }
    void TearDown() override
    {
        QVPortalRenderer::FreeCleanupList();
        if (camera_ != nullptr) VxActorFree(camera_);
        krHostSetRoot(nullptr);
        kr::setStopHook(previousStop_);
        CameraProp::ClearStarts();
        Status.SetRecorder(nullptr);
        GameLevel::Set(GameLevel::First);
        PlayerPlace::Track(nullptr);
        CollisionWorld::TearDown();
    }

    vx_actor* Node(const char* name, vx_actor* parent, vx_uint8 type = VX_ACTOR_NONE)
    {
        vx_actor* a = VxActorAllocate(type, nullptr);
        a->identifier = VxResStrDup(a, name);
        VxActorAdd(parent, a);
        return a;
    }
    // The doorway at x = 0 between the two cells, 6 wide and 9 high; its
    // faces point into -x (facing) or +x.
    vx_actor* Doorway(const char* name, vx_actor* parent, bool facingMinusX)
    {
        std::vector<std::array<int, 3>> faces = {{0, 1, 2}, {0, 2, 3}};
        if (!facingMinusX) faces = {{0, 2, 1}, {0, 3, 2}};
        return Surface(name, {V3(0, 0, -3), V3(0, 0, 3), V3(0, 9, 3), V3(0, 9, -3)}, faces, parent);
    }
    // Two cells side by side, as a level's media would hang them under a
    // fixed element: cell_a (x < 0) holds a floor, a nested group with a
    // pillar, and the doorway into cell_b; cell_b a floor and the doorway
    // back.
    void TwoCells()
    {
        Node("Globals", root_);
        vx_actor* scene = Node("scene", Node("Transforms(delegate)", root_));
        vx_actor* a = Node("cell_a", scene);
        vx_actor* b = Node("cell_b", scene);
        Surface("floor_a", {V3(-16, 0, -10), V3(-16, 0, 10), V3(0, 0, -10), V3(0, 0, 10)}, {{0, 1, 2}, {2, 1, 3}}, a);
        Surface("pillar", {V3(-12, 0, 5), V3(-12, 6, 5), V3(-11, 0, 5)}, {{0, 1, 2}}, Node("nest", a));
        Doorway("portal_a_cell_b", a, true);
        Surface("floor_b", {V3(0, 0, -10), V3(0, 0, 10), V3(16, 0, -10), V3(16, 0, 10)}, {{0, 1, 2}, {2, 1, 3}}, b);
        Doorway("portal_b_cell_a", b, false);
    }
    vx_actor* Cell(const char* name) { return FindCell(root_, name); }
    static std::vector<std::string> Names(vx_actor* parent)
    {
        std::vector<std::string> names;
        for (auto* n = parent != nullptr ? parent->children.head : nullptr; n != nullptr; n = n->next) {
            const char* id = reinterpret_cast<vx_actor*>(n)->identifier;
            names.emplace_back(id != nullptr ? id : "(none)");
        }
        return names;
    }
    // A camera at the eye; the render (which draws nothing without a
    // renderer) makes it the frame's camera.
    void Eye(float x, float y, float z)
    {
        if (camera_ == nullptr) camera_ = VxActorAllocate(VX_ACTOR_CAMERA, nullptr);
        camera_->t.type = VX_TRANSFORM_TRANSLATION;
        VxVector3Set(&camera_->t.t.translate.t, x, y, z);
        QVPortalRenderer::Render(Cell("cell_a"), nullptr, nullptr, camera_, root_);
    }
    static float Side(const float plane[4], const vx_vector3& p)
    {
        return plane[0] * p.v[0] + plane[1] * p.v[1] + plane[2] * p.v[2] + plane[3];
    }

    vx_actor* camera_ = nullptr;
    kr::StopHook previousStop_ = nullptr;
};

// The level's tree rebuilt: one group per cell under the root with its
// four groups in order, the cell's pieces flattened into "static", the
// portals moved into "portals" with their records, the clip-plane chain,
// one terrain per static group and the start cell current; the teardown
// frees all of it.
TEST_F(PortalRendererTest, InitRebuildsTheCellsAndTheTeardownFreesThem)
{
    TwoCells();
    QVPortalRenderer::Init(root_);
    vx_actor* a = Cell("cell_a");
    vx_actor* b = Cell("cell_b");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(Names(a), (std::vector<std::string>{"portals", "static", "dynamic", "ghost"}));
    const std::vector<std::string> statics = Names(GetStaticGroup(a));
    EXPECT_EQ(std::set<std::string>(statics.begin(), statics.end()), (std::set<std::string>{"floor_a", "pillar"}));
    EXPECT_EQ(Names(GetPortalGroup(a)), (std::vector<std::string>{"portal_a_cell_b"}));
    EXPECT_EQ(Names(GetPortalGroup(b)), (std::vector<std::string>{"portal_b_cell_a"}));
    EXPECT_TRUE(Names(GetDynamicGroup(a)).empty());
    EXPECT_TRUE(Names(GetGhostGroup(a)).empty());
    EXPECT_EQ(Names(VxActorSearch(root_, "Transforms(delegate)/scene")).size(), 0u);

    vx_actor* portal = VxActorSearch(a, "portals/portal_a_cell_b");
    ASSERT_NE(portal, nullptr);
    const QVPortalInfo* info = GetPortalInfo(portal->model);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->neighborCell, b);
    EXPECT_EQ(info->visible, 0);
    ASSERT_EQ(info->faceNormals.size(), 2u);
    EXPECT_FLOAT_EQ(info->faceNormals[0].v[0], -1.0f);
    EXPECT_EQ(info->vertexBuffer.size(), 16u);
    EXPECT_TRUE(portal->model->flags & VX_MODF_CUSTOM);
    EXPECT_NE(portal->model->custom, nullptr);
    EXPECT_EQ(GetPortalInfo(VxActorSearch(b, "portals/portal_b_cell_a")->model)->neighborCell, a);

    EXPECT_NE(VxActorSearch(root_, "top_clip/left_clip/bot_clip/right_clip"), nullptr);
    EXPECT_EQ(QVPortalRenderer::CleanupCount(), 10);
    ASSERT_EQ(engine_->TerrainCount(), 2);
    std::set<vx_actor*> terrain{engine_->TerrainAt(0)->node, engine_->TerrainAt(1)->node};
    EXPECT_EQ(terrain, (std::set<vx_actor*>{GetStaticGroup(a), GetStaticGroup(b)}));
    EXPECT_EQ(GetTopLevelAncestor(VxActorSearch(a, "static/pillar")), a);
    EXPECT_EQ(GetTopLevelAncestor(a), root_);
    EXPECT_EQ(QVPortalRenderer::GetCurrentCell(), a);
    EXPECT_STREQ(QVPortalRenderer::GetCurrentCellName(), "cell_a");
    EXPECT_EQ(QVCallJournal::Lines(), (std::vector<std::string>{"QVPortalRenderer::SetCurrentCell cell_a"}));

    // Only cells become current, found by name with the case aside.
    EXPECT_EQ(QVPortalRenderer::SetCurrentCell("CELL_B"), b);
    EXPECT_EQ(QVPortalRenderer::SetCurrentCell("Globals"), nullptr);
    EXPECT_EQ(QVPortalRenderer::SetCurrentCell("top_clip"), nullptr);
    EXPECT_EQ(QVPortalRenderer::SetCurrentCell("cell_c"), nullptr);

    QVPortalRenderer::FreeCleanupList();
    EXPECT_EQ(Cell("cell_a"), nullptr);
    EXPECT_EQ(VxActorSearch(root_, "top_clip"), nullptr);
    EXPECT_EQ(QVPortalRenderer::CleanupCount(), 0);
    // The level's portals go with its teardown.
    EXPECT_FALSE(QVPortalRenderer::LevelHasPortals());
    EXPECT_EQ(QVPortalRenderer::GetCurrentCell(), nullptr);
    // The start cell was the level's: no level has portals until the next
    // set-up (a save loaded meanwhile looks for no cell).
    EXPECT_FALSE(QVPortalRenderer::LevelHasPortals());
    EXPECT_EQ(g_seen.stops, 0);
    EXPECT_TRUE(g_seen.status.empty());
}

// A level without a start cell: its top-level actors but "Globals..."
// become terrain, and no cell is current.
TEST_F(PortalRendererTest, ALevelWithoutAStartCellOnlyGetsTerrain)
{
    GameLevel::Set(PlainLevel);
    TwoCells();
    Surface("loose_floor", {V3(0, -1, 0), V3(0, -1, 1), V3(1, -1, 0)}, {{0, 1, 2}});
    Node("lamp", root_, VX_ACTOR_LIGHT);
    QVPortalRenderer::Init(root_);
    EXPECT_FALSE(QVPortalRenderer::LevelHasPortals());
    ASSERT_EQ(engine_->TerrainCount(), 2);
    std::set<std::string> nodes{engine_->TerrainAt(0)->node->identifier, engine_->TerrainAt(1)->node->identifier};
    EXPECT_EQ(nodes, (std::set<std::string>{"Transforms(delegate)", "loose_floor"}));
    EXPECT_EQ(Cell("cell_a"), nullptr);
    EXPECT_EQ(QVPortalRenderer::CleanupCount(), 0);
    EXPECT_EQ(QVPortalRenderer::GetCurrentCell(), nullptr);
    EXPECT_EQ(QVCallJournal::Lines(), (std::vector<std::string>{"QVPortalRenderer::SetCurrentCell (null)"}));
}

// Broken level data is reported and the level still loads: a "cell_" with
// a model is no cell; a portal whose identifier is too short to name a
// neighbour, one naming no cell, and one without geometry stay in the
// static group without a record.
TEST_F(PortalRendererTest, BrokenCellsAndPortalsAreReportedAndSkipped)
{
    TwoCells();
    vx_actor* a = VxActorSearch(root_, "Transforms(delegate)/scene/cell_a");
    Surface("cell_bad", {V3(0, 0, 0), V3(0, 1, 0), V3(1, 0, 0)}, {{0, 1, 2}}, root_);
    Doorway("portal", a, true);
    Doorway("portal_a_cell_z", a, true);
    Node("portal_a_cell_b_empty", a, VX_ACTOR_MODEL);
    platform::ClearTraceLog();
    QVPortalRenderer::Init(root_);
    EXPECT_EQ(g_seen.status,
              (std::vector<std::string>{"WARNING: Bad Cell found. cell_bad has geometry attached to it."}));
    const std::vector<std::string> trace = platform::TraceLog();
    for (const char* line : {"Couldn't find cell  to connect portal: portal\n",
                             "Couldn't find cell cell_z to connect portal: portal_a_cell_z\n",
                             "Couldn't find cell cell_b_empty to connect portal: portal_a_cell_b_empty\n"})
        EXPECT_NE(std::find(trace.begin(), trace.end(), line), trace.end()) << line;
    EXPECT_EQ(Cell("cell_bad")->model != nullptr, true);
    vx_actor* cell = Cell("cell_a");
    EXPECT_EQ(Names(GetPortalGroup(cell)), (std::vector<std::string>{"portal_a_cell_b"}));
    for (const char* left : {"static/portal", "static/portal_a_cell_z", "static/portal_a_cell_b_empty"}) {
        vx_actor* portal = VxActorSearch(cell, left);
        ASSERT_NE(portal, nullptr) << left;
        EXPECT_EQ(GetPortalInfo(portal->model), nullptr) << left;
    }
    // Not a cell, so never current.
    EXPECT_EQ(QVPortalRenderer::SetCurrentCell("cell_bad"), nullptr);
    EXPECT_EQ(g_seen.stops, 0);
}

// A portal with a neighbour but no geometry is reported and skipped.
TEST_F(PortalRendererTest, APortalWithoutGeometryIsReportedAndSkipped)
{
    TwoCells();
    Node("portal_a_cell_b", VxActorSearch(root_, "Transforms(delegate)/scene/cell_a"), VX_ACTOR_MODEL);
    platform::ClearTraceLog();
    QVPortalRenderer::Init(root_);
    const std::vector<std::string> trace = platform::TraceLog();
    EXPECT_NE(std::find(trace.begin(), trace.end(), "Portal portal_a_cell_b has no geometry.\n"), trace.end());
    EXPECT_EQ(Names(GetPortalGroup(Cell("cell_a"))).size(), 1u);
}

// The clean-up list grows past 400 actors (five per cell) and reports the
// level once when it does; the teardown frees every cell.
TEST_F(PortalRendererTest, TheCleanupListGrowsPastItsReportedSize)
{
    Node("Globals", root_);
    for (int i = 0; i < 81; ++i)
        Node(("cell_" + std::to_string(i)).c_str(), root_);
    QVPortalRenderer::Init(root_);
    EXPECT_EQ(QVPortalRenderer::CleanupCount(), 405);
    EXPECT_EQ(g_seen.status, (std::vector<std::string>{"ERROR: There are too many cells in the level."}));
    ASSERT_NE(Cell("cell_80"), nullptr);
    EXPECT_EQ(Names(Cell("cell_80")), (std::vector<std::string>{"portals", "static", "dynamic", "ghost"}));
    QVPortalRenderer::FreeCleanupList();
    EXPECT_EQ(Names(root_), (std::vector<std::string>{"Globals"}));
}

// The callback is the portal's only drawing: a portal facing the player
// is marked visible and gets four planes through the eye and the
// outline's sides that keep what is seen through the opening; from
// behind it is not visible.
TEST_F(PortalRendererTest, TheCallbackMarksFacingPortalsAndClipsToTheirOutline)
{
    TwoCells();
    QVPortalRenderer::Init(root_);
    vx_actor* portal = VxActorSearch(Cell("cell_a"), "portals/portal_a_cell_b");
    QVPortalInfo* info = GetPortalInfo(portal->model);
    Eye(-8.0f, 5.0f, 0.0f);
    auto call = [&] { portal->model->custom(portal, portal->model, nullptr, nullptr, VX_RSTYLE_FACES, 0); };

    g_seen.player = {8.0f, 5.0f, 0.0f};
    call();
    EXPECT_EQ(info->visible, 0);

    g_seen.player = {-8.0f, 5.0f, 0.0f};
    call();
    EXPECT_EQ(info->visible, 1);
    const struct {
        const char* where;
        vx_vector3 p;
        bool top, bot, left, right;  // on the kept side of each plane
    } kPoints[] = {
        {"through the opening", V3(8, 5, 0), true, true, true, true},
        {"above it", V3(8, 20, 0), false, true, true, true},
        {"below it", V3(8, -12, 0), true, false, true, true},
        {"beside it at -z", V3(8, 5, -12), true, true, false, true},
        {"beside it at +z", V3(8, 5, 12), true, true, true, false},
    };
    for (const auto& k : kPoints) {
        SCOPED_TRACE(k.where);
        EXPECT_EQ(Side(info->topPlane, k.p) >= 0, k.top);
        EXPECT_EQ(Side(info->botPlane, k.p) >= 0, k.bot);
        EXPECT_EQ(Side(info->leftPlane, k.p) >= 0, k.left);
        EXPECT_EQ(Side(info->rightPlane, k.p) >= 0, k.right);
    }
    // Every plane passes through the eye.
    for (const float* plane : {info->topPlane, info->botPlane, info->leftPlane, info->rightPlane})
        EXPECT_NEAR(Side(plane, V3(-8, 5, 0)), 0.0f, 1e-4f);
    EXPECT_TRUE(g_seen.status.empty());
}

// A portal across z (all vertices one z) takes x as its horizontal axis;
// one whose vertices share x and y is reported as infinitely tiny.
TEST_F(PortalRendererTest, TheOutlineAxesFollowThePortalsPlane)
{
    TwoCells();
    vx_actor* a = VxActorSearch(root_, "Transforms(delegate)/scene/cell_a");
    Surface("portal_c_cell_b", {V3(-13, 0, 0), V3(-7, 0, 0), V3(-7, 9, 0), V3(-13, 9, 0)}, {{0, 2, 1}, {0, 3, 2}}, a);
    Surface("portal_d_cell_b", {V3(-2, 1, -3), V3(-2, 1, 0), V3(-2, 1, 3)}, {{0, 1, 2}}, a);
    QVPortalRenderer::Init(root_);
    Eye(-10.0f, 5.0f, -8.0f);
    g_seen.player = {-10.0f, 5.0f, -8.0f};
    vx_actor* across = VxActorSearch(Cell("cell_a"), "portals/portal_c_cell_b");
    ASSERT_NE(across, nullptr);
    QVPortalInfo* info = GetPortalInfo(across->model);
    ASSERT_FLOAT_EQ(info->faceNormals[0].v[2], -1.0f);
    across->model->custom(across, across->model, nullptr, nullptr, VX_RSTYLE_FACES, 0);
    ASSERT_EQ(info->visible, 1);
    // Seen from z = -8 towards +z: left and right are along x.
    EXPECT_GE(Side(info->leftPlane, V3(-10, 5, 8)), 0.0f);
    EXPECT_GE(Side(info->rightPlane, V3(-10, 5, 8)), 0.0f);
    EXPECT_LT(Side(info->leftPlane, V3(-30, 5, 8)) * Side(info->rightPlane, V3(-30, 5, 8)), 0.0f);
    EXPECT_LT(Side(info->leftPlane, V3(10, 5, 8)) * Side(info->rightPlane, V3(10, 5, 8)), 0.0f);

    vx_actor* tiny = VxActorSearch(Cell("cell_a"), "portals/portal_d_cell_b");
    ASSERT_NE(tiny, nullptr);
    g_seen.player = {-2.0f, 5.0f, 0.0f};
    tiny->model->custom(tiny, tiny->model, nullptr, nullptr, VX_RSTYLE_FACES, 0);
    EXPECT_EQ(g_seen.status, (std::vector<std::string>{"ERROR: Found a portal with infinitely tiny faces."}));
}

// The collision engine moves the current cell with the player's head
// point: through the doorway into cell_b and back; a creature's body, and
// a motion that stays in the cell, change nothing.
TEST_F(PortalRendererTest, ThePlayersHeadCarriesTheCurrentCellThroughThePortal)
{
    TwoCells();
    QVPortalRenderer::Init(root_);
    vx_actor* a = Cell("cell_a");
    vx_actor* b = Cell("cell_b");
    const struct {
        const char* what;
        int body;
        float fromX, toX;
        vx_actor* before;
        vx_actor* after;
    } kCases[] = {
        {"the player within cell_a", PlayerId, -8.0f, -4.0f, a, a},
        {"the player into cell_b", PlayerId, -1.0f, 1.0f, a, b},
        {"the player back into cell_a", PlayerId, 1.0f, -1.0f, b, a},
        {"a creature into cell_b", CreatureId, -1.0f, 1.0f, a, a},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        SetCurrentCellActor(c.before);
        Being& being = Make(c.body, {c.fromX, 3.0f, 0.0f});
        being.Want({c.toX - c.fromX, 0.0f, 0.0f});
        engine_->RunPass();
        EXPECT_EQ(being.position.x, c.toX);
        EXPECT_EQ(QVPortalRenderer::GetCurrentCell(), c.after);
        engine_->RemoveMover(&being.body);
    }
    // No cell current: nothing to cross.
    QVPortalRenderer::SetCurrentCell(nullptr);
    Being& being = Make(PlayerId, {-1.0f, 3.0f, 0.0f});
    being.Want({2.0f, 0.0f, 0.0f});
    engine_->RunPass();
    EXPECT_EQ(QVPortalRenderer::GetCurrentCell(), nullptr);
}

// The groups of a cell are found by name: "static" over six letters, the
// others over seven (so "ghost" alone); an actor without them is no cell
// group and has none, which is an answer, not a failed check (a level's
// files may name any actor).
TEST_F(PortalRendererTest, TheCellGroupsAreFoundByName)
{
    vx_actor* cell = Node("cell_x", root_);
    for (const char* name : {"ghosts", "dynamic", "statics", "portals"})
        Node(name, cell);
    EXPECT_NE(GetPortalGroup(cell), nullptr);
    EXPECT_NE(GetStaticGroup(cell), nullptr);
    EXPECT_NE(GetDynamicGroup(cell), nullptr);
    EXPECT_EQ(GetGhostGroup(cell), nullptr);
    EXPECT_FALSE(IsCellGroup(cell));
    EXPECT_EQ(GetPortalGroup(Node("cell_y", root_)), nullptr);
    EXPECT_EQ(GetPortalGroup(nullptr), nullptr);
    EXPECT_EQ(g_seen.stops, 0);
    SetCurrentCellActor(nullptr);
    EXPECT_EQ(g_seen.stops, 1);

    TwoCells();
    QVPortalRenderer::Init(root_);
    vx_actor* a = Cell("cell_a");
    EXPECT_TRUE(IsCellGroup(a));
    for (vx_actor* group : {GetPortalGroup(a), GetStaticGroup(a), GetDynamicGroup(a), GetGhostGroup(a)}) {
        EXPECT_FALSE(IsCellGroup(group));
        EXPECT_TRUE(IsCellStructure(group));
        EXPECT_EQ(CellOfPart(group), nullptr);
    }
    EXPECT_TRUE(IsCellStructure(a));
    vx_actor* floor = VxActorSearch(a, "static/floor_a");
    EXPECT_FALSE(IsCellStructure(floor));
    EXPECT_EQ(CellOfPart(floor), a);
    EXPECT_EQ(CellOfPart(VxActorSearch(a, "portals/portal_a_cell_b")), nullptr);
    EXPECT_EQ(g_seen.stops, 1);
}

// A portal whose model a wall shows too (the wall's terrain would take the
// place of the portal's record) is not connected: one warning names it,
// the actor file and the wall, the portal stays where it was, and the
// frames are rendered without a failed check.
TEST_F(PortalRendererTest, APortalSharingAWallsModelIsLeftOutAndNamed)
{
    DiagRecorder diag;
    TwoCells();
    vx_actor* portal = VxActorSearch(root_, "Transforms(delegate)/scene/cell_a/portal_a_cell_b");
    vx_actor* wall = VxActorSearch(root_, "Transforms(delegate)/scene/cell_a/floor_a");
    portal->model = wall->model;
    QVPortalRenderer::Init(root_, "..\\media\\demo2.act");
    vx_actor* a = Cell("cell_a");
    EXPECT_TRUE(Names(GetPortalGroup(a)).empty());
    EXPECT_EQ(portal->parent, GetStaticGroup(a));
    EXPECT_EQ(GetPortalInfo(portal->model), nullptr);
    EXPECT_EQ(Names(GetPortalGroup(Cell("cell_b"))), (std::vector<std::string>{"portal_b_cell_a"}));
    const std::string said =
        "Portal portal_a_cell_b in actor file ..\\media\\demo2.act shares its model with floor_a; "
        "it is left out";
    EXPECT_EQ(g_seen.status, std::vector<std::string>{"ERROR: " + said});
    Eye(-8.0f, 5.0f, 0.0f);
    Eye(-8.0f, 5.0f, 0.0f);
    EXPECT_EQ(DiagRecorder::warnings, std::vector<std::string>{"Warning: " + said});
    EXPECT_TRUE(DiagRecorder::failures.empty());
    EXPECT_EQ(g_seen.stops, 0);
}

// A connected portal whose model lost its record later is passed over in
// the frames, with one warning naming it and the actor file.
TEST_F(PortalRendererTest, APortalThatLostItsRecordIsWarnedAboutOnceAndPassedOver)
{
    DiagRecorder diag;
    TwoCells();
    QVPortalRenderer::Init(root_, "level.act");
    vx_actor* portal = VxActorSearch(Cell("cell_a"), "portals/portal_a_cell_b");
    ASSERT_NE(portal, nullptr);
    delete static_cast<QVModelHeader*>(portal->model->user);
    portal->model->user = nullptr;
    portal->model->flags &= ~VX_MODF_CUSTOM;
    Eye(-8.0f, 5.0f, 0.0f);
    Eye(-8.0f, 5.0f, 0.0f);
    EXPECT_EQ(DiagRecorder::warnings,
              std::vector<std::string>{
                  "Warning: Portal portal_a_cell_b in actor file level.act lost its portal record; it is left out"});
    EXPECT_TRUE(DiagRecorder::failures.empty());
    EXPECT_EQ(g_seen.stops, 0);
}

// The polygon clipper: inside points stay, a crossing edge gets the point
// where it leaves (computed from its inside end), a point behind the eye
// is cut at w = 0.
TEST(QVClipPolygonTest, ClipsAgainstTheViewVolume)
{
    const std::vector<QVClipPoint> inside = {{{0, 0, 0, 1}}, {{0.5f, 0, 0, 1}}, {{0, 0.5f, 0, 1}}};
    EXPECT_EQ(QVClipPolygon(inside).size(), 3u);
    // A ratio exactly at the bound is inside.
    EXPECT_EQ(QVClipPolygon({{{1, 1, 1, 1}}, {{-1, -1, -1, 1}}, {{1, -1, 0, 1}}}).size(), 3u);

    const std::vector<QVClipPoint> out = QVClipPolygon({{{0, 0, 0, 1}}, {{3, 0, 0, 1}}, {{0, 0.5f, 0, 1}}});
    ASSERT_EQ(out.size(), 4u);
    EXPECT_FLOAT_EQ(out[1].v[0], 1.0f);
    EXPECT_FLOAT_EQ(out[1].v[3], 1.0f);
    for (const QVClipPoint& p : out)
        EXPECT_LE(p.v[0], p.v[3] + 1e-6f);

    const std::vector<QVClipPoint> behind = QVClipPolygon({{{0, 0, 0, 1}}, {{0, 0, 0, -1}}, {{0, 0.5f, 0, 1}}});
    bool cut = false;
    for (const QVClipPoint& p : behind)
        cut = cut || p.v[3] == 0.0f;
    EXPECT_TRUE(cut);
    EXPECT_TRUE(QVClipPolygon({{{0, 0, 0, -1}}, {{1, 0, 0, -1}}, {{0, 1, 0, -1}}}).empty());
}

TEST(QVClipPolygonTest, PointListsAndRectangles)
{
    std::vector<QVClipPoint> list = {{{1, 2, 3, 4}}};
    QVAppendNewPoints(list, {{{1, 2, 3, 4}}, {{1, 2, 3, 5}}, {{1, 2, 3, 5}}});
    EXPECT_EQ(list.size(), 2u);
    const int a[4] = {0, 0, 10, 10}, b[4] = {5, 5, 20, 20}, c[4] = {10, 0, 20, 10};
    int out[4];
    ASSERT_TRUE(QVIntersectRects(a, b, out));
    EXPECT_EQ(std::vector<int>(out, out + 4), (std::vector<int>{5, 5, 10, 10}));
    EXPECT_FALSE(QVIntersectRects(a, c, out));
}

}  // namespace
