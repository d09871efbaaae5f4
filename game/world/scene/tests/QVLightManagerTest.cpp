// Lights: which actors are collected and in what order, the limit, the
// task's life with the level, the flicker under the runtime's random
// draws, and the two coloured lights that turn about their Y axis.
#include "game/world/scene/QVLightManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "engine/VxEngine.h"
#include "engine/core/VxDiag.h"
#include "engine/core/VxResource.h"
#include "engine/math/VxAngle.h"
#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxObjDb.h"
#include "framework/KrForum.h"
#include "framework/KrLoad.h"
#include "framework/KrSched.h"
#include "framework/KrTitle.h"
#include "framework/display/KrDisplayHost.h"
#include "framework/forum3d/Kr3dForum.h"
#include "game/base/QVActorHold.h"
#include "game/base/QVCallJournal.h"
#include "platform/CRuntime.h"
#include "platform/Debug.h"

namespace {

using Lines = std::vector<std::string>;

Lines& Reports()
{
    static Lines lines;
    return lines;
}

// The 3D forum with its tree and a title whose scheduler takes the
// lights' task; lights hang under the forum's "Globals" as a level's do.
class QVLightManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Reports().clear();
        diag_.identifier = "light tests";
        diag_.warning = [](const char* m) { Reports().emplace_back(m); };
        diag_.failure = [](const char* m) { Reports().emplace_back(m); };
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
        platform::ClearTraceLog();
    }
    void TearDown() override
    {
        QVLightManager::Destroy();
        krRTDeleteForums();
        for (KrRTForumEntry& entry : krRTForumTable)
            entry.creator = nullptr;
        krRT3dForumViewport = nullptr;
        krMediaTypeCreators[0] = krMediaTypeCreators[1] = nullptr;
        krHostSetRoot(nullptr);
        VxObjDbEnd();
        VxFwEnd();
        theTitle = nullptr;
        VxDiagHandlerSet(previousDiag_);
    }

    // An actor under parent ("Globals" when null); added later, an actor
    // comes first among its siblings.
    vx_actor* Actor(const char* name, vx_uint8 type = VX_ACTOR_LIGHT, vx_actor* parent = nullptr)
    {
        vx_actor* actor = VxActorAllocate(type, nullptr);
        actor->identifier = VxResStrDup(actor, name);
        VxActorAdd(parent != nullptr ? parent : forum_->globals, actor);
        return actor;
    }
    static int Tasks()
    {
        int n = 0;
        for (KrSchedItem* item = krTheActorPhase->next; item; item = item->next)
            if (item->tag == &QVLightManager::Level()) ++n;
        return n;
    }
    static bool Enabled(vx_actor* light)
    {
        const vx_enable_list& list = VxObjDbState()->lights;
        return std::find(list.slots, list.slots + list.count, light) != list.slots + list.count;
    }
    static std::vector<vx_actor*> Lights()
    {
        std::vector<vx_actor*> lights(QVLightManager::MaxLights + 1, nullptr);
        lights.resize(static_cast<std::size_t>(QVLightManager::GetLights(lights.data(), QVLightManager::MaxLights)));
        return lights;
    }
    static bool Traced(const std::string& text)
    {
        const Lines log = platform::TraceLog();
        return std::find(log.begin(), log.end(), text) != log.end();
    }
    void Pass() { sched_.runPhase(krTheActorPhase); }

    KrSched sched_{6, 200};
    Kr3dForum* forum_ = nullptr;

private:
    KrTitleEnv title_{};
    vx_diaghandler diag_{};
    vx_diaghandler* previousDiag_ = nullptr;
};

// Light actors are collected children first, siblings in list order, the
// other actors passed over; their number is traced and one game-logic
// task animates them until the level goes.
TEST_F(QVLightManagerTest, TheLevelsLightsAreCollectedChildrenFirst)
{
    vx_actor* group = Actor("lamps", VX_ACTOR_NONE);
    vx_actor* inner = Actor("inner", VX_ACTOR_LIGHT, group);
    vx_actor* wall = Actor("wall", VX_ACTOR_MODEL);
    vx_actor* under = Actor("under", VX_ACTOR_LIGHT, wall);
    vx_actor* top = Actor("top");
    QVLightManager::Init();
    EXPECT_EQ(Lights(), (std::vector<vx_actor*>{top, under, inner}));
    EXPECT_TRUE(Traced("There are 3 Lights\n"));
    EXPECT_EQ(Tasks(), 1);
    vx_actor* two[2] = {};
    EXPECT_EQ(QVLightManager::GetLights(two, 2), 2);
    EXPECT_EQ(two[1], under);

    // A second load lets the first go: still one task.
    QVLightManager::Init();
    EXPECT_EQ(QVLightManager::LightCount(), 3);
    EXPECT_EQ(Tasks(), 1);
    QVLightManager::Destroy();
    EXPECT_EQ(QVLightManager::LightCount(), 0);
    EXPECT_EQ(Tasks(), 0);
    EXPECT_EQ(QVCallJournal::Lines(),
              (Lines{"QVLightManager::Init", "QVLightManager::Init", "QVLightManager::Destroy"}));
    EXPECT_EQ(Reports(), Lines{});
}

TEST_F(QVLightManagerTest, ALevelWithoutLightsSchedulesNothing)
{
    Actor("wall", VX_ACTOR_MODEL);
    QVLightManager::Init();
    EXPECT_TRUE(Traced("There are 0 Lights\n"));
    EXPECT_EQ(QVLightManager::LightCount(), 0);
    EXPECT_EQ(Tasks(), 0);
}

// The first 200 lights are kept; each one more raises the engine warning.
TEST_F(QVLightManagerTest, AtMostTwoHundredLights)
{
    const struct {
        int lights;
        std::size_t warnings;
    } kCases[] = {{200, 0}, {201, 1}, {203, 3}};
    for (const auto& c : kCases) {
        Reports().clear();
        vx_actor* group = Actor("group", VX_ACTOR_NONE);
        std::vector<vx_actor*> made;
        for (int i = 0; i < c.lights; ++i)
            made.push_back(Actor("lamp", VX_ACTOR_LIGHT, group));
        QVLightManager::Init();
        const std::vector<vx_actor*> kept = Lights();
        ASSERT_EQ(kept.size(), 200u) << c.lights;
        // The newest first: the last 200 made.
        EXPECT_EQ(kept.front(), made.back()) << c.lights;
        EXPECT_EQ(kept.back(), made[static_cast<std::size_t>(c.lights - 200)]) << c.lights;
        EXPECT_EQ(Reports(), Lines(c.warnings, "Warning: Maximum light limit reached.")) << c.lights;
        QVLightManager::Destroy();
        VxActorFree(group);
    }
}

// "5 20 .001" is off on each pass whose draw falls below a tenth of the
// runtime's range and on otherwise; a name that only begins so is left
// alone.
TEST_F(QVLightManagerTest, TheFlickerFollowsTheRandomDraws)
{
    vx_actor* almost = Actor("5 20 .001 ");
    vx_actor* flicker = Actor("5 20 .001");
    QVLightManager::Init();
    constexpr int Passes = 40;
    crt::srand(1234);
    std::vector<int> draws;
    for (int i = 0; i < Passes; ++i)
        draws.push_back(crt::rand());
    crt::srand(1234);
    int off = 0;
    for (int i = 0; i < Passes; ++i) {
        Pass();
        const bool lit = draws[static_cast<std::size_t>(i)] / 32767.0 >= 0.1;
        EXPECT_EQ(Enabled(flicker), lit) << "pass " << i << ", draw " << draws[static_cast<std::size_t>(i)];
        EXPECT_FALSE(Enabled(almost)) << "pass " << i;
        off += lit ? 0 : 1;
    }
    // The seed gives both kinds of pass.
    EXPECT_GT(off, 0);
    EXPECT_LT(off, Passes);
}

// A light that goes during the level (freed at the gate, its group freed
// there, or taken out of the tree there and freed by whoever took it, as
// a script's DESTROYOBJ does with an object's copy) is passed over by the
// passes after it: the others still flicker and turn, and only the lights
// still there are handed out.
TEST_F(QVLightManagerTest, ALightFreedAtTheGateMidLevelIsPassedOver)
{
    enum How { Freed, GroupFreed, Unlinked };
    for (const How how : {Freed, GroupFreed, Unlinked}) {
        vx_actor* group = Actor("lamps", VX_ACTOR_NONE);
        vx_actor* going = Actor("5 15 .001", VX_ACTOR_LIGHT, group);
        vx_actor* flicker = Actor("5 20 .001");
        vx_actor* red = Actor("5 15 .002");
        QVLightManager::Init();
        ASSERT_EQ(Lights(), (std::vector<vx_actor*>{red, flicker, going})) << how;
        Pass();
        if (how == Freed) QVActorHold::Free(going);
        if (how == GroupFreed) QVActorHold::Free(group);
        if (how == Unlinked) VxActorFree(QVActorHold::Unlink(going));
        static_cast<vx_light*>(red->type_data)->colour = 0;
        crt::srand(1);
        for (int i = 0; i < 3; ++i)
            Pass();
        EXPECT_EQ(static_cast<vx_light*>(red->type_data)->colour, 0xFF0000u) << how;
        EXPECT_EQ(Lights(), (std::vector<vx_actor*>{red, flicker})) << how;
        EXPECT_EQ(QVLightManager::LightCount(), 3) << how;
        QVLightManager::Destroy();
        QVActorHold::Free(flicker);
        QVActorHold::Free(red);
        if (how != GroupFreed) QVActorHold::Free(group);
    }
    EXPECT_EQ(QVActorHold::Count(), 0u);
}

// The pre-rotations mix two rows of the 3x3 part as the turn's axis says
// and keep the translation; an unknown axis leaves the matrix alone.
TEST(QVLightManagerTurns, PreRotationAboutEachAxis)
{
    EXPECT_EQ(QVLightManager::AngleOfDegrees(6.0), 1092);
    EXPECT_EQ(QVLightManager::AngleOfDegrees(90.0), 16380);
    using Rows = std::array<std::array<float, 3>, 4>;
    const Rows start{{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}}};
    const struct {
        int mode;
        Rows quarter;  // after a quarter turn (16384 units)
    } kCases[] = {
        {0, {{{1, 2, 3}, {7, 8, 9}, {-4, -5, -6}, {10, 11, 12}}}},
        {1, {{{-7, -8, -9}, {4, 5, 6}, {1, 2, 3}, {10, 11, 12}}}},
        {2, {{{4, 5, 6}, {-1, -2, -3}, {7, 8, 9}, {10, 11, 12}}}},
        {3, start},
        {-1, start},
    };
    for (const auto& c : kCases) {
        vx_matrix34 m;
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 3; ++k)
                m.m[r][k] = start[static_cast<std::size_t>(r)][static_cast<std::size_t>(k)];
        QVLightManager::PreRotate(m, VX_ANGLE_QUARTER_TURN, c.mode);
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(m.m[r][k], c.quarter[static_cast<std::size_t>(r)][static_cast<std::size_t>(k)], 1e-5)
                    << "mode " << c.mode << " row " << r << " column " << k;
    }
}

// "5 15 .001" turns blue and "5 15 .002" red; both turn 1092 units about
// their own Y axis each pass, from wherever they stand, whatever form
// their placement had. Other lights keep theirs.
TEST_F(QVLightManagerTest, TheColouredLightsTurnAboutTheirYAxis)
{
    vx_actor* blue = Actor("5 15 .001");
    blue->t.type = VX_TRANSFORM_TRANSLATION;
    blue->t.t.translate.t = vx_vector3{{3, 4, 5}};
    vx_actor* red = Actor("5 15 .002");
    red->t.type = VX_TRANSFORM_MATRIX34;
    VxMatrix34Translate(&red->t.t.mat, -1, 0, 2);
    vx_actor* plain = Actor("5 15 .0021");
    static_cast<vx_light*>(plain->type_data)->colour = 0x123456;
    plain->t.type = VX_TRANSFORM_TRANSLATION;
    QVLightManager::Init();
    constexpr int Passes = 15;
    for (int i = 0; i < Passes; ++i)
        Pass();
    EXPECT_EQ(static_cast<vx_light*>(blue->type_data)->colour, 0x0000FFu);
    EXPECT_EQ(static_cast<vx_light*>(red->type_data)->colour, 0xFF0000u);
    EXPECT_EQ(static_cast<vx_light*>(plain->type_data)->colour, 0x123456u);
    EXPECT_EQ(plain->t.type, VX_TRANSFORM_TRANSLATION);

    const double turned = Passes * 1092 * VX_ANGLE_TO_RADIAN;
    const float c = static_cast<float>(std::cos(turned)), s = static_cast<float>(std::sin(turned));
    const struct {
        vx_actor* light;
        std::array<float, 3> at;
    } kCases[] = {{blue, {3, 4, 5}}, {red, {-1, 0, 2}}};
    for (const auto& k : kCases) {
        ASSERT_EQ(k.light->t.type, VX_TRANSFORM_MATRIX34);
        const vx_matrix34& m = k.light->t.t.mat;
        const float rows[4][3] = {{c, 0, -s}, {0, 1, 0}, {s, 0, c}, {k.at[0], k.at[1], k.at[2]}};
        for (int r = 0; r < 4; ++r)
            for (int j = 0; j < 3; ++j)
                EXPECT_NEAR(m.m[r][j], rows[r][j], 1e-5) << k.light->identifier << " row " << r << " column " << j;
    }
}

}  // namespace
