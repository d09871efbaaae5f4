/*
 * Tests KrPtrArray: add doubles the capacity when full (8 to 16 on the ninth pointer) and grows
 * from a capacity of 0. A failed allocation makes add return false and leaves the array unchanged.
 * remove drops only the first match and keeps the order of the rest. The typed wrapper returns
 * typed pointers.
 */
#include "framework/KrPtrArray.h"

#include <gtest/gtest.h>

#include "framework/KrMemory.h"

namespace {

// Its elements give distinct stable addresses; only the pointers are stored.
int cells[20];

TEST(KrPtrArray, NinthPointerDoublesCapacityOfEightToSixteen)
{
    KrPtrArray a(8);
    for (int i = 0; i < 9; ++i)
        ASSERT_TRUE(a.add(&cells[i]));
    EXPECT_EQ(9, a.getCount());
    EXPECT_EQ(16, a.getCapacity());
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(&cells[i], a.get(i));
}

TEST(KrPtrArray, RemoveTakesOnlyTheFirstOccurrenceAndKeepsOrder)
{
    KrPtrArray a(4);
    a.add(&cells[0]);
    a.add(&cells[1]);
    a.add(&cells[0]);
    a.add(&cells[2]);
    a.remove(&cells[0]);
    ASSERT_EQ(3, a.getCount());
    EXPECT_EQ(&cells[1], a.get(0));
    EXPECT_EQ(&cells[0], a.get(1));
    EXPECT_EQ(&cells[2], a.get(2));
    // Removing an absent pointer changes nothing.
    a.remove(&cells[5]);
    EXPECT_EQ(3, a.getCount());
}

TEST(KrPtrArray, FailedGrowthRejectsTheInsertAndKeepsTheArray)
{
    KrPtrArray a(2);
    a.add(&cells[0]);
    a.add(&cells[1]);
    kr::setAllocFailAfter(0);
    EXPECT_FALSE(a.add(&cells[2]));
    kr::setAllocFailAfter(-1);
    EXPECT_EQ(2, a.getCount());
    EXPECT_EQ(2, a.getCapacity());
    EXPECT_EQ(&cells[1], a.get(1));
    EXPECT_TRUE(a.add(&cells[2]));
    // After the failure, the retry doubles 2 to 4.
    EXPECT_EQ(4, a.getCapacity());
}

TEST(KrPtrArray, ZeroCapacityStillGrows)
{
    // A capacity of 0 still accepts adds; the array grows on the first one.
    KrPtrArray a(0);
    EXPECT_TRUE(a.add(&cells[0]));
    EXPECT_TRUE(a.add(&cells[1]));
    EXPECT_EQ(2, a.getCount());
    EXPECT_EQ(&cells[1], a.get(1));
}

TEST(KrTPtrArray, TypedAccess)
{
    KrTPtrArray<int> a(1);
    a.add(&cells[3]);
    a.add(&cells[4]);
    EXPECT_EQ(&cells[4], a.get(1));
}

}  // namespace
