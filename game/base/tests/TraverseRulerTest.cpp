/*
 * TraverseRuler holds an integer value between a minimum and a maximum, plus a target. It starts
 * with the target equal to its value. Adding or subtracting clamps the result, even for changes
 * near INT_MAX or INT_MIN. The maximum is applied before the minimum, so an inverted range settles
 * on the minimum. StepTowardTarget moves the value by a step and lands exactly on the target
 * without passing it.
 */
#include "game/base/TraverseRuler.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

TEST(TraverseRuler, StartsOnItsValueAsTarget)
{
    TraverseRuler ruler(100, 0, 100);
    EXPECT_EQ(ruler.GetValue(), 100);
    EXPECT_EQ(ruler.GetTarget(), 100);
}

TEST(TraverseRuler, ChangesAreClamped)
{
    TraverseRuler ruler(0, -50, 100);
    ruler += 70;
    EXPECT_EQ(ruler.GetValue(), 70);
    ruler += 70;
    EXPECT_EQ(ruler.GetValue(), 100);
    ruler -= 500;
    EXPECT_EQ(ruler.GetValue(), -50);
    // Huge changes clamp instead of wrapping around.
    ruler += INT_MAX;
    EXPECT_EQ(ruler.GetValue(), 100);
    // Subtracting INT_MIN, whose negation does not fit in an int, still clamps to the maximum.
    ruler -= INT_MIN;
    EXPECT_EQ(ruler.GetValue(), 100);
}

// The maximum is applied first and the minimum last, so a ruler whose
// minimum lies above its maximum always ends on the minimum.
TEST(TraverseRuler, TheMinimumIsAppliedLast)
{
    const struct {
        int value, minimum, maximum, change, locked;
    } cases[] = {
        {5, 10, 0, 0, 10},    {-5, 10, 0, 0, 10}, {50, 10, 0, 0, 10}, {5, 10, 0, 100, 10},
        {5, 10, 0, -100, 10}, {5, 0, 10, 0, 5},   {50, 0, 10, 0, 10}, {-5, 0, 10, 0, 0},
    };
    for (const auto& c : cases) {
        TraverseRuler ruler(c.value, c.minimum, c.maximum);
        if (c.change == 0)
            ruler.LockBetweenMinAndMax();
        else
            ruler += c.change;
        EXPECT_EQ(ruler.GetValue(), c.locked)
            << c.value << " in " << c.minimum << ".." << c.maximum << " after " << c.change;
    }
}

TEST(TraverseRuler, StepsTowardTheTargetAndLandOnIt)
{
    struct Case {
        int start, target, step;
        std::vector<int> values;
    };
    const Case cases[] = {
        {0, 10, 4, {4, 8, 10, 10}}, {0, 10, 20, {10}}, {10, 0, 4, {6, 2, 0}}, {5, 5, 3, {5}}, {0, 9, 3, {3, 6, 9}},
    };
    for (const Case& c : cases) {
        // The bounds are wide enough that clamping never touches these steps.
        TraverseRuler ruler(c.start, -100, 100);
        ruler.SetTarget(c.target);
        for (int expected : c.values) {
            ruler.StepTowardTarget(c.step);
            EXPECT_EQ(ruler.GetValue(), expected) << c.start << " -> " << c.target << " by " << c.step;
        }
    }
}

}  // namespace
