// The robot TV: its values, the first pass that remembers the player, the
// wait of five still seconds before it fires (on the virtual clock, also
// past 2038), the pause after a shot, a moving player never shot, and the
// patrol on its path or, without one, in its place.
#include "game/creatures/kinds/QVRobotTV.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "framework/steer/KrPath.h"
#include "game/creatures/kinds/QVProjectile.h"
#include "game/creatures/tests/CreatureTestSupport.h"
#include "platform/CRuntime.h"
#include "platform/backend/HeadlessBackend.h"

namespace {

using creaturetest::CreatureWorld;

// Five passes a second of virtual time.
constexpr std::uint32_t PassMs = 200;

class QVRobotTVTest : public CreatureWorld {
protected:
    // One pass, then the clock moves on.
    void Step()
    {
        Pass();
        platform::headless::AdvanceClock(PassMs);
    }
    // The clock moved on until crt::time() reaches at least seconds.
    // False when the seconds do not follow the virtual clock (a program
    // run without QEL_PLATFORM=headless reads the calendar).
    static bool ClockTo(long long seconds)
    {
        while (crt::time() < seconds) {
            const long long before = crt::time();
            platform::headless::AdvanceClock(
                static_cast<std::uint32_t>(std::min<long long>((seconds - before) * 1000, 4000000000LL)));
            if (crt::time() == before) return false;
        }
        return true;
    }
    // A robot before the player (who stands at the origin), straight along
    // its own forward axis, in its fire range.
    static void Ready(QVRobotTV& robot, KrPath* path = nullptr)
    {
        robot.Init(creaturetest::Setup(0, 4, -12, "null", "creatures\\none", 0, 0, path, "", "tv"));
    }
};

TEST_F(QVRobotTVTest, TheConstructorTakesTheRobotsOwnValues)
{
    QVRobotTV r;
    EXPECT_EQ(r.fireRange, 16.0f);
    EXPECT_FALSE(r.heroRemembered);
}

TEST_F(QVRobotTVTest, InitPlacesTheRobotAndTakesTheRecordsValues)
{
    QVRobotTV r;
    r.Init(creaturetest::Setup(1, 2, 3, "null", "creatures\\none", 4.5f, 1.5f, nullptr, "", "tv1"));
    EXPECT_STREQ(r.name, "tv1");
    EXPECT_EQ(r.position, KrVector3(1.0f, 4.5f, 3.0f));  // raised by the height it started with
    EXPECT_EQ(r.separation.nearDist, 4.5f);
    EXPECT_EQ(r.collisionHeight, 1.5f);
    EXPECT_EQ(r.anim3D, nullptr);
    EXPECT_EQ(r.homeRadius, 120.0f);
    EXPECT_EQ(Tasks(&r), 2);  // its tick and its model's task
}

// The remembered position and time are set by the first pass, as if the
// player had just moved there.
TEST_F(QVRobotTVTest, TheFirstPassRemembersThePlayerAsJustMoved)
{
    hero_->position = KrVector3(0.5f, 0.25f, -0.5f);
    QVRobotTV r;
    Ready(r);
    EXPECT_FALSE(r.heroRemembered);
    const long long now = crt::time();
    Pass();
    EXPECT_TRUE(r.heroRemembered);
    EXPECT_EQ(r.lastHeroPosition, KrVector3(0.5f, 0.25f, -0.5f));
    EXPECT_EQ(r.lastMoveTime, now);
}

struct Epoch {
    const char* name;
    long long seconds;  // where the clock stands at the first pass (0: as it is)
};

class QVRobotTVWaitTest : public QVRobotTVTest, public ::testing::WithParamInterface<Epoch> {
protected:
    // A clock moved on by decades would stay so for the tests run after this
    // one in the process (whose millisecond times then pass 32 bits): it
    // starts again where a new process has it.
    void TearDown() override
    {
        QVRobotTVTest::TearDown();
        if (GetParam().seconds != 0) platform::headless::RestartClock();
    }
};

// A still player is shot once the clock's whole seconds show more than
// five since he last moved (so at the sixth), and the shot counts as a move
// six seconds ahead: the next one comes twelve seconds after it. Past
// 2038 the seconds do not fit 32 bits, and the wait is the same.
TEST_P(QVRobotTVWaitTest, FiresOnlyAfterThePlayerStoodStillFiveSeconds)
{
    if (GetParam().seconds != 0 && !ClockTo(GetParam().seconds)) GTEST_SKIP() << "the seconds are the calendar's";
    QVRobotTV r;
    Ready(r);
    const long long start = crt::time();
    std::vector<long long> shots;
    // The shot flies straight down the robot's line at the player and
    // hits him in the pass it is fired.
    hero_->lifeStatus = enHERO_ALIVE;
    for (int pass = 0; pass < 5 * 30 && shots.size() < 2; ++pass) {
        const int health = hero_->Health();
        // The clock stands still through the pass.
        const long long now = crt::time();
        Step();
        if (hero_->Health() < health) shots.push_back(now - start);
    }
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_EQ(shots[0], 6);
    EXPECT_EQ(shots[1], 18);
    EXPECT_EQ(r.lastMoveTime, start + 18 + 6);
}

INSTANTIATE_TEST_SUITE_P(Epochs, QVRobotTVWaitTest,
                         ::testing::Values(Epoch{"Now", 0},
                                           Epoch{"Past2038", std::numeric_limits<std::int32_t>::max() + 100LL}),
                         [](const ::testing::TestParamInfo<Epoch>& info) { return info.param.name; });

TEST_F(QVRobotTVTest, APlayerWhoKeepsMovingIsNeverShot)
{
    QVRobotTV r;
    Ready(r);
    hero_->lifeStatus = enHERO_ALIVE;
    const int health = hero_->Health();
    long long last = 0;
    for (int pass = 0; pass < 5 * 30; ++pass) {
        // Back and forth by more than a unit each pass.
        hero_->position.x = pass % 2 == 0 ? 0.8f : -0.8f;
        last = crt::time();
        Step();
    }
    EXPECT_EQ(hero_->Health(), health);
    EXPECT_EQ(r.lastMoveTime, last);
    EXPECT_EQ(r.lastHeroPosition.x, -0.8f);
}

// While it patrols, a robot on a path flies toward the path's point four
// beyond the one nearest it; a robot without a path keeps its place.
TEST_F(QVRobotTVTest, PatrolsItsPathOrHoldsItsPlaceWithoutOne)
{
    const KrVector3 corners[] = {{40, 6.5f, -12}, {40, 6.5f, 40}};
    KrPath path(2, corners, 4.0f, 0);
    struct Case {
        KrPath* path;
        bool moves;
    } const cases[] = {{nullptr, false}, {&path, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path != nullptr ? "path" : "no path");
        QVRobotTV r;
        Ready(r, c.path);
        const KrVector3 start = r.position;
        r.msSinceWallHit = 1000;
        hero_->lifeStatus = enHERO_ALIVE;
        const int health = hero_->Health();
        for (int pass = 0; pass < 10; ++pass)
            Step();
        EXPECT_EQ(hero_->Health(), health);
        if (c.moves) {
            EXPECT_GT(r.position.x, start.x + 1.0f);
        } else {
            EXPECT_NEAR(r.position.x, start.x, 1e-4f);
            EXPECT_NEAR(r.position.y, start.y, 1e-4f);
            EXPECT_NEAR(r.position.z, start.z, 1e-4f);
        }
    }
}

}  // namespace
