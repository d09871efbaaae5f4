// Ladders: which actors are ladders, their collection in walk order up to
// the limit, those that leave the list as their actors go, and the sweep
// ahead that finds one (reach, order, actors without a model).
#include "game/world/logic/QVLadder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/VxDiag.h"
#include "engine/core/VxResource.h"
#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxModel.h"
#include "engine/objdb/VxObjRegistry.h"
#include "framework/display/tests/KrDisplayTestSupport.h"
#include "game/base/QVActorHold.h"
#include "game/base/QVCallJournal.h"
#include "game/media/QVModelHeader.h"
#include "game/world/collision/Grf.h"

namespace {

using Lines = std::vector<std::string>;

Lines& Warnings()
{
    static Lines lines;
    return lines;
}

TEST(QVLadderName, HoldsLadderInLowerCaseAnywhere)
{
    struct Case {
        const char* identifier;
        bool ladder;
    } const cases[] = {
        {"ladder01", true}, {"Rope_ladder", true}, {"ladder", true}, {"the_ladder_up", true},
        {"Ladder", false},  {"LADDER", false},     {"ladde", false}, {"lad_der", false},
        {"", false},        {nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.identifier != nullptr ? c.identifier : "(null)");
        EXPECT_EQ(QVLadder::IsLadderName(c.identifier), c.ladder);
    }
}

// The 3D forum on the headless display; ladders are upright squares built
// in world coordinates under "Globals" and prepared as terrain is.
class QVLadderTest : public krtest::BackBufferTest {
protected:
    void SetUp() override
    {
        BackBufferTest::SetUp();
        forum = krtest::Install3dForum(1.0f);
        ASSERT_NE(forum, nullptr);
        Warnings().clear();
        diag_.identifier = "ladder tests";
        diag_.warning = [](const char* m) { Warnings().emplace_back(m); };
        diag_.failure = [](const char* m) { Warnings().emplace_back(m); };
        previousDiag_ = VxDiagHandlerSet(&diag_);
        QVCallJournal::Clear();
    }
    void TearDown() override
    {
        QVLadder::Destroy();
        for (auto actor = actors_.rbegin(); actor != actors_.rend(); ++actor)
            VxActorFree(*actor);
        // The face data the preparation hung on each model is the
        // game's, not the engine's, to free.
        for (vx_model* model : models_) {
            delete static_cast<QVModelHeader*>(model->user);
            model->user = nullptr;
            VxModelFree(model);
        }
        krtest::Remove3dForums();
        krHostSetRoot(nullptr);
        VxDiagHandlerSet(previousDiag_);
        BackBufferTest::TearDown();
    }

    // An actor under parent ("Globals" when null); added later, an actor
    // comes first among its siblings.
    vx_actor* Actor(const char* name, vx_uint8 type, vx_actor* parent = nullptr)
    {
        vx_actor* actor = VxActorAllocate(type, nullptr);
        actor->identifier = VxResStrDup(actor, name);
        VxActorAdd(parent != nullptr ? parent : forum->globals, actor);
        actors_.push_back(actor);
        return actor;
    }
    // A two-unit square whose four corners are given, bottom left first,
    // counter-clockwise as seen from its front.
    vx_actor* Square(const char* name, const vx_vector3 (&corners)[4], vx_actor* parent = nullptr)
    {
        vx_model* model = VxModelAllocate(name, 4, 2);
        models_.push_back(model);
        // Kept whole when registered, as the level's terrain models are.
        model->flags = VX_MODF_UPDATEABLE;
        for (int i = 0; i < 4; ++i)
            model->vertices[i].p = corners[i];
        const vx_uint16 faces[2][3] = {{0, 1, 2}, {0, 2, 3}};
        for (int f = 0; f < 2; ++f)
            for (int k = 0; k < 3; ++k)
                model->faces[f].vertices[k] = faces[f][k];
        VxModelAdd(model);
        vx_actor* actor = Actor(name, VX_ACTOR_MODEL, parent);
        actor->model = model;
        GrPrepHobbinsModel(actor);
        return actor;
    }
    // Upright, across the way, at depth z, facing +z.
    vx_actor* Wall(const char* name, float z, vx_actor* parent = nullptr)
    {
        return Square(name, {{{-1, -1, z}}, {{1, -1, z}}, {{1, 1, z}}, {{-1, 1, z}}}, parent);
    }
    // Leaning back from z (bottom) to z - 1 (top), facing up and +z.
    vx_actor* Leaning(const char* name, float z, vx_actor* parent = nullptr)
    {
        return Square(name, {{{-1, -1, z}}, {{1, -1, z}}, {{1, 1, z - 1}}, {{-1, 1, z - 1}}}, parent);
    }

    static bool Ahead(KrVector3& normal) { return QVLadder::FindLadderAhead({0, 0, 0}, {0, 0, -1}, normal); }

    Kr3dForum* forum = nullptr;
    std::vector<vx_actor*> actors_;
    std::vector<vx_model*> models_;
    vx_diaghandler diag_{};
    vx_diaghandler* previousDiag_ = nullptr;
};

TEST_F(QVLadderTest, LaddersAreCollectedChildrenFirstInListOrder)
{
    vx_actor* group = Actor("ladder_group", VX_ACTOR_NONE);
    vx_actor* low = Wall("ladder_low", -3.0f, group);
    vx_actor* high = Wall("ladder_high", -3.0f, group);
    Wall("wall", -3.0f);
    vx_actor* rope = Wall("Rope_ladder", -3.0f);
    Wall("Ladder", -3.0f);
    QVLadder::Init();
    // Later additions come first among their siblings.
    ASSERT_EQ(QVLadder::LadderCount(), 4);
    EXPECT_EQ(QVLadder::Ladder(0), rope);
    EXPECT_EQ(QVLadder::Ladder(1), high);
    EXPECT_EQ(QVLadder::Ladder(2), low);
    EXPECT_EQ(QVLadder::Ladder(3), group);
    EXPECT_EQ(QVLadder::Ladder(4), nullptr);
    EXPECT_TRUE(Warnings().empty());

    QVLadder::Destroy();
    EXPECT_EQ(QVLadder::LadderCount(), 0);
    EXPECT_EQ(QVLadder::Ladder(0), nullptr);
    EXPECT_EQ(QVCallJournal::Lines(), (Lines{"QVLadder::Init", "QVLadder::Destroy"}));
}

// An actor taken out of the tree (or freed) at the gate takes the ladders
// at and below it out of the list; the others keep their order.
TEST_F(QVLadderTest, AnActorThatGoesTakesItsLaddersOutOfTheList)
{
    vx_actor* group = Actor("ladder_group", VX_ACTOR_NONE);
    vx_actor* low = Wall("ladder_low", -3.0f, group);
    vx_actor* high = Wall("ladder_high", -3.0f, group);
    vx_actor* wall = Wall("wall", -3.0f);
    vx_actor* rope = Wall("Rope_ladder", -3.0f);
    struct Case {
        const char* what;
        vx_actor* gone;
        std::vector<vx_actor*> left;
    } const cases[] = {
        {"one ladder", high, {rope, low, group}},         {"the first", rope, {high, low, group}},
        {"a group and the ladders in it", group, {rope}}, {"no ladder", wall, {rope, high, low, group}},
        {"nothing", nullptr, {rope, high, low, group}},
    };
    // Each actor's place, to put the tree back as it was after each case:
    // linked again in the order they were made, each comes first again.
    std::vector<std::pair<vx_actor*, vx_actor*>> places;
    for (vx_actor* actor : {group, low, high, wall, rope})
        places.emplace_back(actor->parent, actor);
    for (const Case& c : cases) {
        QVLadder::Init();
        QVActorHold::Unlink(c.gone);
        std::vector<vx_actor*> left;
        for (int i = 0; i < QVLadder::LadderCount(); ++i)
            left.push_back(QVLadder::Ladder(i));
        EXPECT_EQ(left, c.left) << c.what;
        for (const auto& [parent, actor] : places)
            VxActorAdd(parent, actor);
    }
    // The last one gone, none is looked for.
    QVLadder::Init();
    QVActorHold::Unlink(rope);
    QVActorHold::Unlink(group);
    EXPECT_EQ(QVLadder::LadderCount(), 0);
    KrVector3 normal(7, 7, 7);
    EXPECT_FALSE(Ahead(normal));
}

TEST_F(QVLadderTest, TheHundredAndFirstLadderIsLeftOutWithOneWarning)
{
    std::vector<vx_actor*> made;
    for (int i = 0; i < 101; ++i)
        made.push_back(Actor(("ladder" + std::to_string(i)).c_str(), VX_ACTOR_NONE));
    QVLadder::Init();
    ASSERT_EQ(QVLadder::LadderCount(), 100);
    // Walked last added first: the one added first is the one left out.
    EXPECT_EQ(QVLadder::Ladder(0), made[100]);
    EXPECT_EQ(QVLadder::Ladder(99), made[1]);
    EXPECT_EQ(Warnings(), (Lines{"Warning: Maximum Ladder Limit reached.\n"}));
}

TEST_F(QVLadderTest, ALevelWithoutLaddersFindsNone)
{
    Wall("wall", -3.0f);
    QVLadder::Init();
    EXPECT_EQ(QVLadder::LadderCount(), 0);
    KrVector3 normal(7, 7, 7);
    EXPECT_FALSE(Ahead(normal));
    EXPECT_FLOAT_EQ(normal.x, 7.0f);
}

TEST_F(QVLadderTest, ALadderIsFoundWithinTheSweepAhead)
{
    struct Case {
        float z;
        bool found;
    } const cases[] = {{-3.0f, true}, {-4.1f, true}, {-4.3f, false}, {3.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.z);
        Wall("ladder", c.z);
        QVLadder::Init();
        KrVector3 normal(7, 7, 7);
        EXPECT_EQ(Ahead(normal), c.found);
        if (c.found) {
            EXPECT_FLOAT_EQ(normal.x, 0.0f);
            EXPECT_FLOAT_EQ(normal.y, 0.0f);
            EXPECT_FLOAT_EQ(normal.z, 1.0f);
        }
        VxActorRemove(actors_.back());
    }
}

TEST_F(QVLadderTest, TheFirstLadderInWalkOrderGivesTheNormal)
{
    // Walked last added first: the leaning one decides, though the upright
    // one stands nearer.
    Wall("ladder_upright", -3.0f);
    vx_actor* leaning = Leaning("ladder_leaning", -3.0f);
    QVLadder::Init();
    ASSERT_EQ(QVLadder::Ladder(0), leaning);
    KrVector3 normal;
    ASSERT_TRUE(Ahead(normal));
    EXPECT_FLOAT_EQ(normal.x, 0.0f);
    EXPECT_NEAR(normal.y, 0.4472136f, 1e-6f);
    EXPECT_NEAR(normal.z, 0.8944272f, 1e-6f);
}

TEST_F(QVLadderTest, ALadderActorWithoutAModelIsSkipped)
{
    Wall("ladder_real", -3.0f);
    vx_actor* empty = Actor("ladder_empty", VX_ACTOR_MODEL);
    ASSERT_EQ(empty->model, nullptr);
    QVLadder::Init();
    ASSERT_EQ(QVLadder::LadderCount(), 2);
    ASSERT_EQ(QVLadder::Ladder(0), empty);
    KrVector3 normal;
    ASSERT_TRUE(Ahead(normal));
    EXPECT_FLOAT_EQ(normal.z, 1.0f);
}

}  // namespace
