/*
 * Checks cohesion through the shared registry and its view and group filters.
 */
#include "framework/steer/KrCohesion.h"

#include <gtest/gtest.h>

#include "framework/steer/tests/KrMotionTestSupport.h"

namespace {

using krtest::near3;
using krtest::TestVehicle;

TEST(CohesionTest, SteersToTheMeanOfTheGroupInView)
{
    const std::int32_t before = Cohesion::registry.getCount();
    TestVehicle me({5, 0, 5}), left({4, 0, 4}), right({6, 1, 4}), behind({5, 0, 7}), stranger({5, 0, 4});
    Cohesion c(me.vehicle), cl(left.vehicle), cr(right.vehicle), cb(behind.vehicle), cs(stranger.vehicle);
    ASSERT_EQ(Cohesion::registry.getCount(), before + 5);
    EXPECT_EQ(Cohesion::registry.get(before), &c);
    EXPECT_EQ(c.nearDist, 3.0f);
    EXPECT_EQ(c.frontAngle, 140.0f);
    cs.groupID = 7;
    KrVector3 out;
    c.steeringForCohesion(&out);
    // Behind sits at +z, outside the view, and the stranger is left out by group. The mean of left
    // and right is therefore (5,0.5,4), and subtracting me at (5,0,5) gives the expected result.
    EXPECT_TRUE(near3(out, {0, 0.5f, -1}));
}

TEST(CohesionTest, NoNeighbourInViewGivesZero)
{
    TestVehicle me, behind({0, 0, 1}), far({0, 0, -4});
    Cohesion c(me.vehicle), cb(behind.vehicle), cf(far.vehicle);
    // A nonzero start shows that the result is written even when nobody is in view.
    KrVector3 out(1, 1, 1);
    c.steeringForCohesion(&out);
    EXPECT_EQ(out, krZeroVector3);
}

}  // namespace
