/*
 * Checks that each Separation joins a shared registry in construction order and leaves it on
 * destruction. It also checks that steeringForSeparation sums, over registered neighbours with the
 * same groupID that pass the view and distance tests, the unit vector pointing away from each
 * neighbour divided by its distance.
 */
#include "framework/steer/KrSeparation.h"

#include <gtest/gtest.h>

#include "framework/steer/tests/KrMotionTestSupport.h"

namespace {

using krtest::near3;
using krtest::TestVehicle;

TEST(SeparationTest, RegistryFollowsConstructionAndDestruction)
{
    // Other Separations may already be registered, so indices are checked relative to this count.
    const std::int32_t before = Separation::registry.getCount();
    TestVehicle a, b;
    Separation sa(a.vehicle);
    {
        Separation sb(b.vehicle);
        ASSERT_EQ(Separation::registry.getCount(), before + 2);
        EXPECT_EQ(Separation::registry.get(before), &sa);
        EXPECT_EQ(Separation::registry.get(before + 1), &sb);
    }
    EXPECT_EQ(Separation::registry.getCount(), before + 1);
    EXPECT_EQ(sa.nearDist, 3.0f);
    EXPECT_EQ(sa.frontAngle, 140.0f);
    EXPECT_EQ(sa.groupID, 0);
    EXPECT_EQ(&sa.vehicle, &a.vehicle);
}

TEST(SeparationTest, FacingNeighboursPushEachOtherApart)
{
    // a faces -z toward b, b faces +z toward a, 2 units apart.
    TestVehicle a({0, 0, 0}), b({0, 0, -2}, krtest::yaw(0.5f));
    Separation sa(a.vehicle), sb(b.vehicle);
    KrVector3 out;
    sa.steeringForSeparation(&out);
    // Distance 2 straight ahead gives (0, 0, 1) / 2 for a, and the mirror of it for b.
    EXPECT_TRUE(near3(out, {0, 0, 0.5f}));
    sb.steeringForSeparation(&out);
    EXPECT_TRUE(near3(out, {0, 0, -0.5f}));

    // Different groups ignore each other in both directions.
    sb.groupID = 1;
    sa.steeringForSeparation(&out);
    EXPECT_EQ(out, krZeroVector3);
    sb.steeringForSeparation(&out);
    EXPECT_EQ(out, krZeroVector3);
}

TEST(SeparationTest, OnlyNeighboursInViewCountEachByItsDistance)
{
    TestVehicle me({0, 0, 0});
    TestVehicle near({1, 0, 0}), far({0, 0, -2.5f}), behind({0, 0, 1}), outOfRange({0, 0, -3.5f});
    // With the default nearDist 3 and frontAngle 140, behind (directly back) and outOfRange (3.5
    // ahead) add nothing.
    Separation s(me.vehicle), s1(near.vehicle), s2(far.vehicle), s3(behind.vehicle), s4(outOfRange.vehicle);
    KrVector3 out;
    s.steeringForSeparation(&out);
    // (-1, 0, 0) / 1 from the side, (0, 0, 1) / 2.5 from ahead.
    EXPECT_TRUE(near3(out, {-1, 0, 0.4f}));
}

TEST(SeparationTest, ANeighbourAtTheOwnPositionContributesNothing)
{
    TestVehicle me({2, 0, 2}), twin({2, 0, 2}), other({2, 0, 0});
    Separation s(me.vehicle), st(twin.vehicle), so(other.vehicle);
    s.frontAngle = 180.0f;  // so the twin passes the view test
    KrVector3 out;
    // Only other counts, 2 ahead, giving (0, 0, 1) / 2; the twin at zero distance adds nothing.
    s.steeringForSeparation(&out);
    EXPECT_TRUE(near3(out, {0, 0, 0.5f}));
}

}  // namespace
