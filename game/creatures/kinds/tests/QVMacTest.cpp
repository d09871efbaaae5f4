// The Mac: its values, the mode strings, the model each mode loads, a mode
// that does nothing, facing, the wander home round its start without a
// path, and the sinking of a fleeing Mac that hangs high above the player.
#include "game/creatures/kinds/QVMac.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "game/base/QVStatus.h"
#include "game/creatures/tests/CreatureTestSupport.h"

namespace {

using creaturetest::CreatureWorld;

std::vector<std::string>& Texts()
{
    static std::vector<std::string> texts;
    return texts;
}

class QVMacTest : public CreatureWorld {
protected:
    void SetUp() override
    {
        CreatureWorld::SetUp();
        Texts().clear();
        Status.SetRecorder([](const char* text) { Texts().emplace_back(text); });
    }
    // The status texts (the loader's) that name the file.
    static bool Named(const std::string& file)
    {
        for (const std::string& text : Texts())
            if (text.find(file) != std::string::npos) return true;
        return false;
    }
};

TEST_F(QVMacTest, TheConstructorTakesTheMacsOwnValues)
{
    QVMac m;
    EXPECT_EQ(m.closeness, 7.0f);
    EXPECT_EQ(m.whatToDo, QVMac::Follow);
}

TEST(QVMacMode, TheModeStringGivesANumberOrANamedMode)
{
    struct Case {
        const char* text;
        std::int32_t mode;
    } const cases[] = {
        {"", 9},       {"7", 7},      {"0", 0},    {"12abc", 12}, {"99999999999", INT_MAX},
        {"follow", 1}, {"FOLLOW", 1}, {"Face", 2}, {"flee", 3},   {"sNeAk", 4},
        {"sneaky", 9}, {"-3", 9},     {"run", 9},  {" 2", 9},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QVMac::ModeOf(c.text, 9), c.mode) << '"' << c.text << '"';
    EXPECT_EQ(QVMac::ModeOf(nullptr, 9), 9);
}

// Follow loads the gyrobot with its animation; the other modes the Mac's
// model without one. A named model or animation goes before either.
TEST_F(QVMacTest, TheModeChoosesTheDefaultModel)
{
    struct Case {
        const char* mode;
        std::int32_t whatToDo;
        const char* model;
        bool animated;
    } const cases[] = {
        {"FOLLOW", 1, "creatures\\gyrobot.act", true},
        {"", 1, "creatures\\gyrobot.act", true},
        {"face", 2, "creatures\\mac.act", false},
        {"7", 7, "creatures\\mac.act", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Texts().clear();
        QVMac m;
        m.Init(creaturetest::Setup(0, 0, 0, "", "", 0, 0, nullptr, c.mode, "mac"));
        EXPECT_EQ(m.whatToDo, c.whatToDo);
        EXPECT_TRUE(Named(c.model));
        EXPECT_EQ(m.anim3D != nullptr, c.animated);
        EXPECT_STREQ(m.name, "mac");
    }
    Texts().clear();
    QVMac named;
    named.Init(creaturetest::Setup(0, 0, 0, "null", "creatures\\other", 0, 0, nullptr, "follow", "m2"));
    EXPECT_TRUE(Named("creatures\\other.act"));
    EXPECT_FALSE(Named("gyrobot"));
    EXPECT_EQ(named.anim3D, nullptr);
}

// Mode 7 does nothing but the health test: no steering, no turning, the
// Mac stays where it started. Mode 2 turns toward the player and holds.
TEST_F(QVMacTest, ModeSevenDoesNothingAndFaceTurnsTowardThePlayer)
{
    struct Case {
        const char* mode;
        bool turns;
    } const cases[] = {{"7", false}, {"face", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        QVMac m;
        m.Init(creaturetest::Setup(10, 0, 0, "null", "creatures\\none", 0, 0, nullptr, c.mode, "mac"));
        const KrVector3 start = m.position;
        for (int pass = 0; pass < 5; ++pass) {
            m.vehicle.angularVelocity = KrVector3(0, 0, 0);
            Pass();
            EXPECT_EQ(m.vehicle.angularVelocity.x != 0.0f, c.turns);
        }
        EXPECT_EQ(m.vehicle.steeringForce, KrVector3(0, 0, 0));
        EXPECT_NEAR(m.position.x, start.x, 1e-5f);
        EXPECT_NEAR(m.position.y, start.y, 1e-5f);
        EXPECT_NEAR(m.position.z, start.z, 1e-5f);
    }
}

// Beyond 150 from the player and without a path, a following Mac wanders
// round its start within its home radius (not round the world's origin,
// where the player stands).
TEST_F(QVMacTest, WithoutAPathItWandersRoundItsStart)
{
    QVMac m;
    m.Init(creaturetest::Setup(200, 0, 40, "null", "creatures\\none", 0, 0, nullptr, "follow", "mac"));
    EXPECT_EQ(m.wander.wanderCentre, m.startPosition);
    EXPECT_EQ(m.wander.wanderRadius, 120.0f);
    for (int pass = 0; pass < 60; ++pass) {
        Pass();
        const KrVector3 off = m.wander.wanderTarget - m.startPosition;
        ASSERT_LE(std::fabs(off.x), 120.0f);
        ASSERT_LE(std::fabs(off.y), 120.0f);
        ASSERT_LE(std::fabs(off.z), 120.0f);
        ASSERT_NE(m.wander.wanderTarget, KrVector3(0, 0, 0));
    }
    EXPECT_NE(m.position, m.startPosition);
}

// Fleeing, far above a player it hardly notices: it holds its place and
// sinks under the level's gravity.
TEST_F(QVMacTest, AFleeingMacHighAboveThePlayerSinks)
{
    QVMac m;
    m.Init(creaturetest::Setup(0, 60, 0, "null", "creatures\\none", 0, 0, nullptr, "flee", "mac"));
    const float start = m.position.y;
    for (int pass = 0; pass < 10; ++pass) {
        Pass();
        ASSERT_LT(m.awareness, 2.0f);
    }
    EXPECT_LT(m.position.y, start - 0.5f);
    EXPECT_NEAR(m.position.x, 0.0f, 1e-3f);
    EXPECT_NEAR(m.position.z, 0.0f, 1e-3f);
}

}  // namespace
