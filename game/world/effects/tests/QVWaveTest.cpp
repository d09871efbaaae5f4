// Waves: which actors make W and V models, the limit of each kind, the
// update gate on the millisecond clock, the motion of both kinds with a V
// model's top edge fixed, and the task's life with the level.
#include "game/world/effects/QVWave.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "engine/VxEngine.h"
#include "engine/core/VxDiag.h"
#include "engine/core/VxResource.h"
#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxModel.h"
#include "engine/objdb/VxObjDb.h"
#include "framework/KrForum.h"
#include "framework/KrLoad.h"
#include "framework/KrSched.h"
#include "framework/KrTitle.h"
#include "framework/display/KrDisplayHost.h"
#include "framework/forum3d/Kr3dForum.h"
#include "framework/forum3d/Kr3dSceneMedia.h"
#include "game/base/QVCallJournal.h"
#include "game/media/QVModelHeader.h"
#include "game/world/collision/Grf.h"
#include "platform/backend/HeadlessBackend.h"

namespace hl = platform::headless;

namespace {

using Faces = std::vector<std::array<int, 3>>;

std::vector<std::string>& Failures()
{
    static std::vector<std::string> failures;
    return failures;
}

// The 3D forum with its tree, a title whose scheduler takes the waves'
// task, the clock stopped, and models hung under the forum's "Globals" as
// a level's scene hangs there.
class QVWaveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        hl::Reset();
        hl::SetClockStep(0);
        Failures().clear();
        diag_.identifier = "wave tests";
        diag_.warning = [](const char*) {};
        diag_.failure = [](const char* m) { Failures().emplace_back(m); };
        previousDiag_ = VxDiagHandlerSet(&diag_);
        sched_.createStandardPhases();
        title_.scheduler = &sched_;
        theTitle = &title_;
        ASSERT_EQ(VxFwBegin(), VX_OK);
        ASSERT_EQ(VxObjDbBegin(), VX_OK);
        kr3dInstallForums();
        forum_ = Kr3dForum::fromForum(krRTGetForum(krRT3dForumId));
        ASSERT_NE(forum_, nullptr);
        QVCallJournal::Clear();
    }
    void TearDown() override
    {
        QVWave::Destroy();
        krRTDeleteForums();
        for (KrRTForumEntry& entry : krRTForumTable)
            entry.creator = nullptr;
        krRT3dForumViewport = nullptr;
        krMediaTypeCreators[0] = krMediaTypeCreators[1] = nullptr;
        // The forum leaves its root to the host, which must not keep it past
        // the engine's end.
        krHostSetRoot(nullptr);
        for (vx_model* model : models_) {
            delete static_cast<QVModelHeader*>(model->user);
            model->user = nullptr;
            VxModelFree(model);
        }
        VxObjDbEnd();
        VxFwEnd();
        theTitle = nullptr;
        VxDiagHandlerSet(previousDiag_);
        EXPECT_TRUE(Failures().empty()) << Failures().front();
        hl::Reset();
    }

    // A model actor named `name` under `parent` ("Globals" when null), kept
    // updateable as the level loader keeps its models. Added later, an
    // actor comes first among its siblings.
    vx_actor* Model(const char* name, const std::vector<vx_vector3>& vertices, const Faces& faces,
                    vx_actor* parent = nullptr)
    {
        vx_model* model = VxModelAllocate(name, static_cast<int>(vertices.size()), static_cast<int>(faces.size()));
        models_.push_back(model);
        model->flags = VX_MODF_UPDATEABLE;
        for (std::size_t i = 0; i < vertices.size(); ++i)
            model->vertices[i].p = vertices[i];
        for (std::size_t i = 0; i < faces.size(); ++i)
            for (std::size_t k = 0; k < 3; ++k)
                model->faces[i].vertices[k] = static_cast<vx_uint16>(faces[i][k]);
        vx_actor* actor = VxActorAllocate(VX_ACTOR_MODEL, nullptr);
        actor->identifier = VxResStrDup(actor, name);
        actor->model = model;
        VxActorAdd(parent != nullptr ? parent : forum_->globals, actor);
        return actor;
    }
    // A triangle at height y.
    vx_actor* Triangle(const char* name, float y = 0.0f, vx_actor* parent = nullptr)
    {
        return Model(name, {{{0, y, 0}}, {{1, y, 0}}, {{0, y, 1}}}, {{0, 1, 2}}, parent);
    }
    // A triangle with its vertex 0 one below the other two.
    vx_actor* Tent(const char* name) { return Model(name, {{{0, 0, 0}}, {{1, 1, 0}}, {{0, 1, 1}}}, {{0, 1, 2}}); }
    // A group without a model.
    vx_actor* Group(const char* name)
    {
        vx_actor* actor = VxActorAllocate(VX_ACTOR_NONE, nullptr);
        actor->identifier = VxResStrDup(actor, name);
        VxActorAdd(forum_->globals, actor);
        return actor;
    }
    // The scheduler's game-logic pass, after the clock moved on.
    void PassAfter(std::uint32_t milliseconds)
    {
        hl::AdvanceClock(milliseconds);
        sched_.runPhase(krTheActorPhase);
    }
    static int Tasks()
    {
        int n = 0;
        for (KrSchedItem* item = krTheActorPhase->next; item; item = item->next)
            if (item->tag == &QVWave::Level()) ++n;
        return n;
    }
    static std::vector<std::string> Names(int count, const QVWaveModel& (QVWave::*record)(int) const)
    {
        std::vector<std::string> names;
        for (int i = 0; i < count; ++i)
            names.emplace_back((QVWave::Level().*record)(i).actor->identifier);
        return names;
    }
    static std::vector<std::string> WNames() { return Names(QVWave::Level().WCount(), &QVWave::WModel); }
    static std::vector<std::string> VNames() { return Names(QVWave::Level().VCount(), &QVWave::VModel); }

    KrSched sched_{6, 16};
    KrTitleEnv title_{};
    Kr3dForum* forum_ = nullptr;
    std::vector<vx_model*> models_;
    vx_diaghandler diag_{};
    vx_diaghandler* previousDiag_ = nullptr;
};

TEST_F(QVWaveTest, TheFirstWordOfTheNameMakesAWOrAVModel)
{
    struct Case {
        const char* name;
        char kind;  // 'W', 'V' or 0
    } cases[] = {
        {"WaterW", 'W'}, {"Velvet", 'V'},  {"water_wave", 0},   {"velvet", 0},     {"VW", 'W'},
        {"aVbW", 'W'},   {"pool Wave", 0}, {"pool Velvet", 0},  {"Wet pool", 'W'}, {"Vat of Water", 'V'},
        {" Wet", 'W'},   {"cell_a", 0},    {"Damage_floor", 0}, {"LensFlare", 0},
    };
    std::vector<std::string> w, v;
    for (const Case& c : cases) {
        Triangle(c.name);
        // Added later, walked first.
        if (c.kind == 'W') w.insert(w.begin(), c.name);
        if (c.kind == 'V') v.insert(v.begin(), c.name);
    }
    // A capital W on an actor without a model counts for nothing.
    Group("Wgroup");

    QVWave::Init();
    EXPECT_EQ(WNames(), w);
    EXPECT_EQ(VNames(), v);
}

TEST_F(QVWaveTest, ChildrenAreCollectedBeforeTheirParent)
{
    vx_actor* parent = Triangle("Wparent");
    Triangle("Wchild", 0.0f, parent);
    Triangle("Vchild", 0.0f, parent);
    Triangle("Wsibling");
    QVWave::Init();
    EXPECT_EQ(WNames(), (std::vector<std::string>{"Wsibling", "Wchild", "Wparent"}));
    EXPECT_EQ(VNames(), (std::vector<std::string>{"Vchild"}));
}

TEST_F(QVWaveTest, AHundredOfEachKindWaveAndTheRestStandStill)
{
    char name[16];
    for (int i = 0; i <= QVWave::MaxModels; ++i) {
        std::snprintf(name, sizeof name, "W%03d", i);
        Tent(name);
        std::snprintf(name, sizeof name, "V%03d", i);
        Tent(name);
    }
    QVWave::Init();
    ASSERT_EQ(QVWave::Level().WCount(), 100);
    ASSERT_EQ(QVWave::Level().VCount(), 100);
    // The walk meets the last added first: the first added is the 101st.
    EXPECT_EQ(WNames().front(), "W100");
    EXPECT_EQ(WNames().back(), "W001");
    EXPECT_EQ(VNames().front(), "V100");
    EXPECT_EQ(VNames().back(), "V001");

    PassAfter(QVWave::UpdateGapMs + 1);
    for (vx_model* model : models_) {
        const std::string id = model->identifier;
        // Vertex 0 (phase 2 pi / 3) rises by 0.5 sin(4 pi^2 / 3), a W
        // model's straight up, a V model's along its sway, up too without
        // face data.
        const float y = model->vertices[0].p.v[1];
        if (id == "W000" || id == "V000")
            EXPECT_EQ(y, 0.0f) << id;
        else
            EXPECT_NEAR(y, 0.2794679f, 2e-5f) << id;
    }
}

TEST_F(QVWaveTest, UpdatesComeMoreThanAHundredMillisecondsApart)
{
    // Four vertices at height 1: vertex i's phase is (i + 1) pi / 2, so its
    // height is 1 + 0.5 sin((i + 1) pi^2 + 2 pi t) at wave time t.
    Model("WaterW", {{{0, 1, 0}}, {{4, 1, 0}}, {{0, 1, 4}}, {{4, 1, 4}}}, {{0, 2, 1}, {1, 2, 3}});
    QVWave::Init();
    ASSERT_EQ(QVWave::Level().WCount(), 1);
    const vx_model* model = QVWave::Level().WModel(0).model;
    auto heights = [&] {
        std::vector<float> y;
        for (int i = 0; i < 4; ++i)
            y.push_back(model->vertices[i].p.v[1]);
        return y;
    };
    auto expectHeights = [&](const std::vector<float>& expected, const char* when) {
        const std::vector<float> y = heights();
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(y[i], expected[i], 2e-5f) << when << ", vertex " << i;
    };
    const std::vector<float> rest = heights();

    PassAfter(QVWave::UpdateGapMs + 1);
    // t = 0.
    const std::vector<float> first = {1 - 0.2151506f, 1 + 0.3884266f, 1 - 0.4861034f, 1 + 0.4891703f};
    expectHeights(first, "the first update");
    // x and z stay.
    EXPECT_EQ(model->vertices[3].p.v[0], 4.0f);
    EXPECT_EQ(model->vertices[3].p.v[2], 4.0f);

    // 50 ms later: nothing; 100 ms after the update: still nothing.
    PassAfter(50);
    expectHeights(first, "50 ms later");
    PassAfter(50);
    expectHeights(first, "100 ms later");
    // t = 0.05.
    PassAfter(1);
    expectHeights({1 - 0.3440929f, 1 + 0.4667068f, 1 - 0.4984859f, 1 + 0.4332450f}, "101 ms later");
    EXPECT_NE(heights(), rest);
}

TEST_F(QVWaveTest, AVModelSwaysAlongItsMeanFaceNormalWithItsTopEdgeFixed)
{
    // Two faces facing +z and one facing +x; vertices 2 and 4 are the top
    // edge at y = 2; vertex 5 stands just below it.
    vx_actor* actor =
        Model("Velvet", {{{0, 0, 0}}, {{1, 0, 0}}, {{0, 2, 0}}, {{0, 0, -1}}, {{1, 2, 0}}, {{1, 1.9999999f, -1}}},
              {{0, 1, 2}, {0, 3, 2}, {1, 4, 2}});
    // The collision engine hangs the face data on level geometry.
    GrPrepHobbinsModel(actor);
    QVWave::Init();
    ASSERT_EQ(QVWave::Level().VCount(), 1);
    const QVWaveModel& wave = QVWave::Level().VModel(0);
    EXPECT_FLOAT_EQ(wave.sway.v[0], 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(wave.sway.v[1], 0.0f);
    EXPECT_FLOAT_EQ(wave.sway.v[2], 2.0f / 3.0f);

    PassAfter(QVWave::UpdateGapMs + 1);
    // Vertex i's phase is (i + 1) pi / 3: at t = 0 it sways by
    // 0.5 sin((i + 1) 2 pi^2 / 3) along (1/3, 0, 2/3).
    const struct {
        int vertex;
        float x, y, z;
    } expected[] = {
        {0, 0.0487039f, 0.0f, 0.0974078f},
        {1, 1.0931560f, 0.0f, 0.1863120f},
        {2, 0.0f, 2.0f, 0.0f},
        {3, 0.1544919f, 0.0f, -0.6910162f},
        {4, 1.0f, 2.0f, 0.0f},
        {5, 1.1630568f, 1.9999999f, -0.6738865f},
    };
    for (const auto& e : expected) {
        const vx_vector3& p = actor->model->vertices[e.vertex].p;
        EXPECT_NEAR(p.v[0], e.x, 2e-5f) << "vertex " << e.vertex;
        EXPECT_NEAR(p.v[1], e.y, 2e-5f) << "vertex " << e.vertex;
        EXPECT_NEAR(p.v[2], e.z, 2e-5f) << "vertex " << e.vertex;
    }
    // The top edge has not moved at all.
    EXPECT_EQ(actor->model->vertices[2].p.v[0], 0.0f);
    EXPECT_EQ(actor->model->vertices[2].p.v[2], 0.0f);
    EXPECT_EQ(actor->model->vertices[4].p.v[0], 1.0f);
    EXPECT_EQ(actor->model->vertices[4].p.v[2], 0.0f);
}

TEST_F(QVWaveTest, AVModelWithoutFaceDataSwaysUp)
{
    // Vertex 0 (phase 2 pi / 3) sways by 0.5 sin(4 pi^2 / 3) = 0.2794679.
    vx_actor* actor = Model("Vat", {{{3, 0, 5}}, {{4, 1, 5}}, {{3, 1, 6}}}, {{0, 1, 2}});
    QVWave::Init();
    ASSERT_EQ(QVWave::Level().VCount(), 1);
    EXPECT_EQ(QVWave::Level().VModel(0).sway.v[1], 1.0f);
    PassAfter(QVWave::UpdateGapMs + 1);
    const vx_vector3& p = actor->model->vertices[0].p;
    EXPECT_EQ(p.v[0], 3.0f);
    EXPECT_NEAR(p.v[1], 0.2794679f, 2e-5f);
    EXPECT_EQ(p.v[2], 5.0f);
    // The top vertices stay.
    EXPECT_EQ(actor->model->vertices[1].p.v[1], 1.0f);
    EXPECT_EQ(actor->model->vertices[2].p.v[1], 1.0f);
}

TEST_F(QVWaveTest, TheTaskLivesWithTheLevel)
{
    // No wave model: no task.
    Triangle("cell_a");
    QVWave::Init();
    EXPECT_EQ(Tasks(), 0);
    QVWave::Destroy();

    // V models only: one task, gone at the teardown with the models.
    Triangle("Velvet");
    QVWave::Init();
    EXPECT_EQ(QVWave::Level().VCount(), 1);
    EXPECT_EQ(Tasks(), 1);
    // A second load without a teardown does not schedule twice.
    QVWave::Init();
    EXPECT_EQ(Tasks(), 1);
    QVWave::Destroy();
    EXPECT_EQ(Tasks(), 0);
    EXPECT_EQ(QVWave::Level().VCount(), 0);
    EXPECT_EQ(QVWave::Level().WCount(), 0);
    EXPECT_EQ(QVCallJournal::Lines(), (std::vector<std::string>{"QVWave::Init", "QVWave::Destroy", "QVWave::Init",
                                                                "QVWave::Init", "QVWave::Destroy"}));
}

TEST_F(QVWaveTest, AModelTheEngineStrippedStopsWavingQuietly)
{
    // Not kept updateable: the engine's first preparation frees its arrays.
    vx_actor* actor = Triangle("WaterW");
    actor->model->flags = 0;
    QVWave::Init();
    PassAfter(QVWave::UpdateGapMs + 1);
    EXPECT_EQ(actor->model->vertices, nullptr);
    PassAfter(QVWave::UpdateGapMs + 1);
    EXPECT_EQ(QVWave::Level().WCount(), 1);
}

class QVWaveRippleTest : public QVWaveTest {
protected:
    // A 3 x 3 grid of vertices, two triangles a square.
    vx_actor* Grid(const char* name)
    {
        std::vector<vx_vector3> vertices;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                vertices.push_back({{static_cast<float>(c), 0.0f, static_cast<float>(r)}});
        Faces faces;
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 2; ++c) {
                const int a = r * 3 + c;
                faces.push_back({a, a + 1, a + 3});
                faces.push_back({a + 1, a + 4, a + 3});
            }
        return Model(name, vertices, faces);
    }
    static std::vector<int> NeighboursOf(const QVWaveVertex& v)
    {
        return std::vector<int>(v.neighbours, v.neighbours + v.neighbourCount);
    }
    // A record of the model as the waves keep one, its neighbours built.
    static QVWaveModel Record(vx_actor* actor)
    {
        QVWaveModel record{};
        record.model = actor->model;
        record.actor = actor;
        record.vertices.resize(static_cast<std::size_t>(actor->model->nvertices));
        QVWave::BuildNeighbours(record);
        return record;
    }
};

// Each vertex lists the other vertices of its faces in face order, each
// once; the places left stay -1. A wave model starts without any.
TEST_F(QVWaveRippleTest, NeighboursAreTheVerticesSharingAFaceInFaceOrder)
{
    vx_actor* grid = Grid("Wgrid");
    QVWave::Init();
    ASSERT_EQ(QVWave::Level().WCount(), 1);
    for (const QVWaveVertex& v : QVWave::Level().WModel(0).vertices) {
        EXPECT_EQ(v.neighbourCount, 0);
        for (int n : v.neighbours)
            EXPECT_EQ(n, -1);
    }

    const QVWaveModel record = Record(grid);
    const std::vector<std::vector<int>> wanted = {{1, 3},       {0, 3, 4, 2},       {1, 4, 5},
                                                  {0, 1, 4, 6}, {1, 3, 2, 5, 6, 7}, {2, 4, 7, 8},
                                                  {3, 4, 7},    {4, 6, 5, 8},       {5, 7}};
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        const QVWaveVertex& v = record.vertices[i];
        EXPECT_EQ(NeighboursOf(v), wanted[i]) << i;
        for (int n = v.neighbourCount; n < QVWaveVertex::MaxNeighbours; ++n)
            EXPECT_EQ(v.neighbours[n], -1) << i;
    }
}

// A fan of 20 triangles round vertex 0, every face given twice and one
// folded onto vertex 0: the centre keeps its first 15 neighbours, none
// twice and never itself.
TEST_F(QVWaveRippleTest, AVertexKeepsItsFirstFifteenNeighbours)
{
    std::vector<vx_vector3> vertices(22, vx_vector3{{0.0f, 0.0f, 0.0f}});
    Faces faces = {{0, 0, 1}};
    for (int i = 1; i <= 20; ++i) {
        faces.push_back({0, i, i + 1});
        faces.push_back({0, i, i + 1});
    }
    const QVWaveModel record = Record(Model("Wfan", vertices, faces));
    std::vector<int> first15;
    for (int i = 1; i <= 15; ++i)
        first15.push_back(i);
    EXPECT_EQ(NeighboursOf(record.vertices[0]), first15);
    EXPECT_EQ(NeighboursOf(record.vertices[1]), (std::vector<int>{0, 2}));
    EXPECT_EQ(NeighboursOf(record.vertices[21]), (std::vector<int>{0, 20}));
}

// The ripple: each velocity becomes half its neighbours' phases less the
// old velocity, then each phase falls by a sixteenth of its velocity,
// held to -3.14 .. 3.14.
TEST_F(QVWaveRippleTest, TheRippleStepMovesEachPhaseByItsNeighbours)
{
    QVWaveModel record = Record(Grid("Wgrid"));
    for (QVWaveVertex& v : record.vertices)
        v.phase = 0.1f;
    record.vertices[4].phase = 1.0f;
    QVWave::Ripple(record);
    const struct {
        int vertex;
        float velocity, phase;
    } kFirst[] = {{0, 0.1f, 0.09375f}, {1, 0.65f, 0.059375f}, {4, 0.3f, 0.98125f}, {8, 0.1f, 0.09375f}};
    for (const auto& c : kFirst) {
        EXPECT_FLOAT_EQ(record.vertices[c.vertex].phaseVelocity, c.velocity) << c.vertex;
        EXPECT_FLOAT_EQ(record.vertices[c.vertex].phase, c.phase) << c.vertex;
    }
    QVWave::Ripple(record);
    // The old velocity comes off the new half-sum.
    EXPECT_FLOAT_EQ(record.vertices[0].phaseVelocity, 0.059375f - 0.1f);
    EXPECT_FLOAT_EQ(record.vertices[0].phase, 0.09375f + 0.040625f / 16.0f);

    const struct {
        float others, corner;
        float cornerAfter, otherCornerAfter;
    } kClamps[] = {{3.0f, -3.1f, -3.14f, 2.8125f}, {-3.0f, 3.1f, 3.14f, -2.8125f}};
    for (const auto& c : kClamps) {
        for (QVWaveVertex& v : record.vertices) {
            v.phase = c.others;
            v.phaseVelocity = 0.0f;
        }
        record.vertices[0].phase = c.corner;
        QVWave::Ripple(record);
        EXPECT_EQ(record.vertices[0].phase, c.cornerAfter) << c.corner;
        EXPECT_FLOAT_EQ(record.vertices[8].phase, c.otherCornerAfter) << c.corner;
    }
}

}  // namespace
