/*
 * Tests KrPath. The segment helpers clamp to the segment ends. An empty path keeps its defaults,
 * and its queries leave their outputs alone. pointAtDistance clamps on both open and closed paths.
 * nearestPoint and distanceAlongPath resolve ties toward the earlier segment and stop searching at
 * 10000 units. setPoint appends or grows the point array. Closing the square adds the segment from
 * the last point back to the first, which raises its length from 30 to 40.
 */
#include "framework/steer/KrPath.h"

#include <gtest/gtest.h>

#include "framework/KrMemory.h"
#include "framework/steer/tests/KrMotionTestSupport.h"

namespace {

using krtest::near3;

// A square of side 10 in the ground plane.
const KrVector3 square[] = {{0, 0, 0}, {10, 0, 0}, {10, 0, -10}, {0, 0, -10}};

// Each case checks krNearestPointOnSegment and both krDistanceToSegment overloads against the same
// expected point.
TEST(KrPathTest, SegmentHelpers)
{
    struct Case {
        KrVector3 p, a, b, want;
    } cases[] = {
        {{5, 3, 0}, {0, 0, 0}, {10, 0, 0}, {5, 0, 0}},
        {{-2, 1, 0}, {0, 0, 0}, {10, 0, 0}, {0, 0, 0}},   // before the start
        {{12, 1, 0}, {0, 0, 0}, {10, 0, 0}, {10, 0, 0}},  // past the end
        {{10, 4, 0}, {0, 0, 0}, {10, 0, 0}, {10, 0, 0}},  // at the end
        {{3, 4, 5}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}},     // a segment of length 0
    };
    for (const Case& c : cases) {
        KrVector3 out;
        krNearestPointOnSegment(c.p, c.a, c.b, out);
        EXPECT_TRUE(near3(out, c.want)) << c.p;
        KrVector3 nearest;
        EXPECT_FLOAT_EQ(krDistanceToSegment(c.p, c.a, c.b, nearest), (c.p - c.want).length());
        EXPECT_TRUE(near3(nearest, c.want));
        EXPECT_FLOAT_EQ(krDistanceToSegment(c.p, c.a, c.b), (c.p - c.want).length());
    }
}

TEST(KrPathTest, EmptyPath)
{
    KrPath path;
    EXPECT_EQ(path.count, 0);
    EXPECT_EQ(path.points, nullptr);
    EXPECT_EQ(path.width, 1.0f);
    EXPECT_EQ(path.closed, 0);
    EXPECT_EQ(path.length(), 0.0f);
    KrVector3 out(7, 7, 7);
    // With no points, the distance query leaves out untouched.
    path.pointAtDistance(3, &out);
    EXPECT_EQ(out, KrVector3(7, 7, 7));
    path.nearestPoint(&out, &out);
    EXPECT_EQ(out, KrVector3(7, 7, 7));
    EXPECT_EQ(path.distanceAlongPath(&out), 0.0f);
    // Unlike the other queries, firstPoint and lastPoint write zero on an empty path.
    path.firstPoint(&out);
    EXPECT_EQ(out, krZeroVector3);
    out = {7, 7, 7};
    path.lastPoint(&out);
    EXPECT_EQ(out, krZeroVector3);
}

TEST(KrPathTest, OpenAndClosedSquare)
{
    KrPath path(4, square, 4.0f, 0);
    EXPECT_EQ(path.count, 4);
    EXPECT_NE(path.points, square);  // a copy
    EXPECT_EQ(path.width, 4.0f);
    // Open, the length is three sides of 10, which gives 30.
    EXPECT_FLOAT_EQ(path.length(), 30.0f);
    KrVector3 out;
    path.firstPoint(&out);
    EXPECT_EQ(out, square[0]);
    path.lastPoint(&out);
    EXPECT_EQ(out, square[3]);

    struct Case {
        KrScalar d;
        KrVector3 open, closed;
    } cases[] = {
        {-1, {0, 0, 0}, {0, 0, 0}},    {0, {0, 0, 0}, {0, 0, 0}},      {4, {4, 0, 0}, {4, 0, 0}},
        {10, {10, 0, 0}, {10, 0, 0}},  {25, {5, 0, -10}, {5, 0, -10}}, {30, {0, 0, -10}, {0, 0, -10}},
        {35, {0, 0, -10}, {0, 0, -5}},  // halfway back along the closing segment
        {40, {0, 0, -10}, {0, 0, 0}},  {99, {0, 0, -10}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        // The path's closedness is switched for each case so the same distance is checked both
        // ways.
        path.setClosed(0);
        path.pointAtDistance(c.d, &out);
        EXPECT_TRUE(near3(out, c.open)) << "open at " << c.d;
        path.setClosed(1);
        path.pointAtDistance(c.d, &out);
        EXPECT_TRUE(near3(out, c.closed)) << "closed at " << c.d;
    }
    // The loop leaves the path closed, so its length counts the closing segment of 10.
    EXPECT_FLOAT_EQ(path.length(), 40.0f);
}

TEST(KrPathTest, NearestPointAndDistanceAlong)
{
    KrPath path(4, square, 4.0f, 1);
    struct Case {
        KrVector3 p, nearest;
        KrScalar along;
    } cases[] = {
        {{3, 2, 1}, {3, 0, 0}, 3},     {{11, 0, -4}, {10, 0, -4}, 14},
        {{7, 0, -9}, {7, 0, -10}, 23}, {{-1, 0, -2}, {0, 0, -2}, 38},  // on the closing segment
        {{5, 0, -5}, {5, 0, 0}, 5},                                    // equally near all four: the first segment
        {{12, 0, 2}, {10, 0, 0}, 10},                                  // the corner: the earlier segment
    };
    for (const Case& c : cases) {
        KrVector3 out;
        path.nearestPoint(&c.p, &out);
        EXPECT_TRUE(near3(out, c.nearest)) << c.p;
        EXPECT_FLOAT_EQ(path.distanceAlongPath(&c.p), c.along) << c.p;
    }
    // Open, the closing segment does not count.
    path.setClosed(0);
    const KrVector3 p(-1, 0, -2);
    KrVector3 out;
    // Without the closing segment, (0, 0, 0) at distance sqrt 5 is nearer than any other point on
    // the remaining sides.
    path.nearestPoint(&p, &out);
    EXPECT_TRUE(near3(out, {0, 0, 0}));
    EXPECT_FLOAT_EQ(path.distanceAlongPath(&p), 0.0f);
}

TEST(KrPathTest, SearchesStopAtTenThousandUnits)
{
    KrPath path(4, square, 4.0f, 0);
    // far is exactly 10000 from its nearest point, (0, 0, 0), and the search finds nothing there,
    // so the limit is strict.
    KrVector3 far(0, 10000, 0), out(1, 2, 3);
    path.nearestPoint(&far, &out);
    EXPECT_EQ(out, KrVector3(1, 2, 3));
    EXPECT_EQ(path.distanceAlongPath(&far), 0.0f);
    KrVector3 near(10, 9999, -4);
    path.nearestPoint(&near, &out);
    // At 9999 away the search still finds the point.
    EXPECT_TRUE(near3(out, {10, 0, -4}));
    EXPECT_FLOAT_EQ(path.distanceAlongPath(&near), 14.0f);
}

TEST(KrPathTest, SetPointAppendsAndGrowsWithZeroPoints)
{
    KrPath path;
    // Index -1 appends and returns the new index.
    EXPECT_EQ(path.setPoint(-1, {1, 2, 3}), 0);
    EXPECT_EQ(path.count, 1);
    EXPECT_EQ(path.setPoint(-1, {4, 5, 6}), 1);
    EXPECT_EQ(path.count, 2);
    EXPECT_EQ(path.setPoint(0, {7, 8, 9}), 0);  // replaces
    EXPECT_EQ(path.count, 2);

    // An index past the end grows the path to index + 1 points and fills the gap with zero
    // vectors.
    EXPECT_EQ(path.setPoint(5, {1, 1, 1}), 5);
    ASSERT_EQ(path.count, 6);
    EXPECT_EQ(path.points[0], KrVector3(7, 8, 9));
    EXPECT_EQ(path.points[1], KrVector3(4, 5, 6));
    for (int i = 2; i < 5; ++i)
        EXPECT_EQ(path.points[i], krZeroVector3) << i;
    EXPECT_EQ(path.points[5], KrVector3(1, 1, 1));

    // Out of memory: the path stays as it was.
    kr::setAllocFailAfter(0);
    EXPECT_EQ(path.setPoint(-1, {2, 2, 2}), -1);
    // Restores normal allocation before the checks, so later allocations are unaffected.
    kr::setAllocFailAfter(-1);
    EXPECT_EQ(path.count, 6);
}

}  // namespace
