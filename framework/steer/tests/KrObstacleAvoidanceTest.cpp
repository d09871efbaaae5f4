/*
 * Tests obstacle avoidance. Constructing an Obstacle registers it in a shared registry and
 * destroying it unregisters it. steeringForObstacleAvoidance picks the nearest threatening
 * obstacle, judged in the vehicle's own frame, and answers the offset from that obstacle to the
 * vehicle, or zero when nothing threatens. findPenetration and resolveCollision push an
 * overlapping vehicle out and damp its motion. Every obstacle lives in a test's scope, so the
 * registry count falls back when the scope ends.
 */
#include "framework/steer/KrObstacleAvoidance.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "framework/steer/tests/KrMotionTestSupport.h"

namespace {

using krtest::near3;
using krtest::TestVehicle;

// Holds the position and radius an Obstacle points at, so each Rock must outlive its Obstacle.
struct Rock {
    KrVector3 position;
    KrScalar radius;
};

TEST(ObstacleAvoidanceTest, RegistryFollowsConstructionAndDestruction)
{
    // Counting first keeps the test independent of obstacles registered elsewhere; the new one is
    // expected at index before.
    const std::int32_t before = Obstacle::registry.getCount();
    KrVector3 p(1, 2, 3);
    KrScalar r = 4;
    {
        Obstacle o(&p, &r);
        ASSERT_EQ(Obstacle::registry.getCount(), before + 1);
        EXPECT_EQ(Obstacle::registry.get(before), &o);
        // The obstacle keeps the given pointers, not copies of the values.
        EXPECT_EQ(o.position, &p);
        EXPECT_EQ(o.radius, &r);
    }
    EXPECT_EQ(Obstacle::registry.getCount(), before);
}

TEST(ObstacleAvoidanceTest, SteersAwayFromTheNearestThreat)
{
    // Moving forward at 0.1: look ahead 0.4 * 0.09375 / 0.01 = 3.75; radius 1.
    // A rock of radius 2 counts as 1, so clear = 2.
    const Rock glancing{{0.5f, 0, -2.5f}, 2};  // ahead = 2.5 - sqrt(4 - 0.25) = 0.56
    // Head-on, the counted radius 1 plus the vehicle's radius 1 is 2, so the rock's near side is
    // 2.2 - 2 = 0.2 ahead.
    const Rock headOn{{0, 0, -2.2f}, 2};       // ahead = 2.2 - 2 = 0.2
    const Rock aside{{3, 0, -1}, 2};           // lateral 3 is beyond clear
    const Rock distant{{0, 0, -20}, 2};        // out of reach
    const Rock farAhead{{0, 0, -4}, 2};        // ahead = 2, not below the radius
    struct Case {
        const char* what;
        std::vector<Rock> rocks;
        const Rock* want;
    } cases[] = {
        {"none in reach", {distant, aside}, nullptr},
        {"one ahead, too far to threaten yet", {farAhead}, nullptr},
        {"a glancing rock", {glancing, aside}, &glancing},
        {"the nearer threat wins, listed first", {headOn, glancing}, &headOn},
        {"the nearer threat wins, listed last", {glancing, headOn, distant}, &headOn},
    };
    // Registered but far away, so it only stands for a stale threat.
    const Rock elsewhere{{1000, 0, 0}, 1};
    Obstacle sentinel(&elsewhere.position, &elsewhere.radius);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestVehicle me;
        me.vehicle.velocity = {0, 0, -0.1f};
        std::vector<std::unique_ptr<Obstacle>> obstacles;
        const Obstacle* wantObstacle = nullptr;
        for (const Rock& rock : c.rocks) {
            obstacles.push_back(std::make_unique<Obstacle>(&rock.position, &rock.radius));
            // The cases hold copies of the rocks, so the wanted one is matched by position rather
            // than by address.
            if (c.want && rock.position == c.want->position) wantObstacle = obstacles.back().get();
        }
        ObstacleAvoidance avoid(&me.vehicle);
        avoid.threat = &sentinel;  // every query sets it afresh
        // Filled with nines so that a zero answer shows the query wrote it.
        KrVector3 out(9, 9, 9);
        avoid.steeringForObstacleAvoidance(&out);
        EXPECT_EQ(avoid.threat, wantObstacle);
        if (c.want)
            EXPECT_TRUE(near3(out, me.position - c.want->position));
        else
            EXPECT_EQ(out, krZeroVector3);
    }
}

TEST(ObstacleAvoidanceTest, ThreatsAreSeenInTheVehiclesOwnFrame)
{
    // Heading +x (a quarter turn about y): the rock on +x is ahead.
    TestVehicle me({0, 0, 0}, krtest::yaw(-0.25f));
    // The velocity points along the turned heading, so the rock on +x lies ahead of the vehicle.
    me.vehicle.velocity = {0.1f, 0, 0};
    Rock rock{{2.2f, 0, 0}, 2};
    Obstacle o(&rock.position, &rock.radius);
    ObstacleAvoidance avoid(&me.vehicle);
    KrVector3 out;
    avoid.steeringForObstacleAvoidance(&out);
    EXPECT_EQ(avoid.threat, &o);
    // The answer is still taken in world space: the vehicle at the origin minus the rock at (2.2,
    // 0, 0).
    EXPECT_TRUE(near3(out, {-2.2f, 0, 0}));
}

TEST(ObstacleAvoidanceTest, ResolveCollisionPushesOutAndDampsTheMotion)
{
    TestVehicle me;
    me.vehicle.velocity = {0, 0, -0.1f};
    ObstacleAvoidance avoid(&me.vehicle);
    // With no obstacle registered there is nothing to resolve, and the position stays unchanged.
    EXPECT_FALSE(avoid.resolveCollision());
    EXPECT_EQ(me.position, krZeroVector3);

    // A rock of radius 2 one unit ahead overlaps: reach 1 + 1 = 2.
    Rock rock{{0, 0, -1}, 2};
    Obstacle o(&rock.position, &rock.radius);
    KrVector3 push, impulse;
    avoid.findPenetration(push, impulse);
    // The reach of 2 less the distance of 1 pushes the vehicle 1 along the normal from the rock
    // toward it, +z; the impulse of 0.1 matches the speed into the rock.
    EXPECT_TRUE(near3(push, {0, 0, 1}));
    EXPECT_TRUE(near3(impulse, {0, 0, 0.1f}));
    EXPECT_TRUE(avoid.resolveCollision());
    EXPECT_TRUE(near3(me.position, {0, 0, 1}));
    // Resolving moves the vehicle by the push and cuts the speed from 0.1 to 0.09.
    EXPECT_TRUE(near3(me.vehicle.acceleration, {0, 0, 0.06f}));
    EXPECT_TRUE(near3(me.vehicle.velocity, {0, 0, -0.09f}));
}

TEST(ObstacleAvoidanceTest, PenetrationAtTheCentreAndByTheLastRockInReach)
{
    TestVehicle me({5, 5, 5});
    ObstacleAvoidance avoid(&me.vehicle);
    Rock centre{{5, 5, 5}, 2};
    Obstacle first(&centre.position, &centre.radius);
    KrVector3 push, impulse;
    avoid.findPenetration(push, impulse);
    // At zero distance the full reach of 2 is the depth.
    EXPECT_TRUE(near3(push, {0, 0, -2}));  // the normal falls back to +z
    Rock side{{6, 5, 5}, 2};
    Obstacle second(&side.position, &side.radius);
    avoid.findPenetration(push, impulse);
    // Both rocks are in reach, and the later-registered one decides: it is 1 away with reach 2, so
    // the push is 1 along -x, from x = 6 toward x = 5.
    EXPECT_TRUE(near3(push, {-1, 0, 0}));
}

}  // namespace
