/*
 * Tests the doubly linked LList and its LCell cells: adding at both ends and around cells,
 * removing, disconnecting, moving cells and lookup by position. Each result is checked by
 * ExpectList. It walks the list in both directions and checks the size and both end links, so a
 * broken link in either direction shows up as a mismatch.
 */
#include "game/base/LList.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int> Walk(const LList<int>& list)
{
    std::vector<int> values;
    for (LCell<int>* cell = list.GetHead(); cell != nullptr; cell = cell->GetCellTailwise())
        values.push_back(cell->GetItem());
    return values;
}

// The same list walked from the tail, reversed: both directions must agree.
std::vector<int> WalkBack(const LList<int>& list)
{
    std::vector<int> values;
    // Inserting at the front turns the tail-to-head walk back into head order for comparison.
    for (LCell<int>* cell = list.GetTail(); cell != nullptr; cell = cell->GetCellHeadwise())
        values.insert(values.begin(), cell->GetItem());
    return values;
}

void ExpectList(const LList<int>& list, const std::vector<int>& expected)
{
    EXPECT_EQ(Walk(list), expected);
    EXPECT_EQ(WalkBack(list), expected);
    EXPECT_EQ(list.GetSize(), expected.size());
    if (list.GetHead() != nullptr) {
        // The head must have no headwise neighbour and the tail no tailwise one.
        EXPECT_EQ(list.GetHead()->GetCellHeadwise(), nullptr);
        EXPECT_EQ(list.GetTail()->GetCellTailwise(), nullptr);
    }
}

TEST(LList, FirstCellIsHeadAndTailAndRemovingItEmptiesTheList)
{
    LList<int> list;
    LCell<int>* cell = list.AddAtTail(7);
    EXPECT_EQ(list.GetHead(), cell);
    EXPECT_EQ(list.GetTail(), cell);
    // Remove returns the cell after the removed one. Here that is null, since the only cell was
    // also the tail.
    EXPECT_EQ(list.Remove(cell), nullptr);
    EXPECT_EQ(list.GetHead(), nullptr);
    EXPECT_EQ(list.GetTail(), nullptr);
    EXPECT_TRUE(list.IsEmpty());
}

TEST(LList, AddingAtEndsAndAroundCells)
{
    LList<int> list;
    LCell<int>* two = list.AddAtHead(2);
    list.AddAtHead(1);
    LCell<int>* four = list.AddAtTail(4);
    list.AddBefore(four, 3);
    list.AddAfter(four, 5);
    // Inserting before an inner cell puts 15 between 1 and 2.
    list.AddBefore(two, 15);
    ExpectList(list, {1, 15, 2, 3, 4, 5});
}

TEST(LList, RemoveReturnsTheNextCellSoAWalkCanRemoveAsItGoes)
{
    LList<int> list;
    for (int i = 1; i <= 6; ++i)
        list.AddAtTail(i);
    LCell<int>* cell = list.GetHead();
    while (cell != nullptr)
        cell = cell->GetItem() % 2 == 0 ? list.Remove(cell) : cell->GetCellTailwise();
    ExpectList(list, {1, 3, 5});
    EXPECT_EQ(list.Remove(list.GetTail()), nullptr);
    ExpectList(list, {1, 3});
}

TEST(LList, DisconnectFixesHeadAndTailAndClearsTheCellsLinks)
{
    LList<int> list;
    LCell<int>* a = list.AddAtTail(1);
    list.AddAtTail(2);
    LCell<int>* c = list.AddAtTail(3);
    // Disconnect unlinks the cell without freeing it, so the test owns a and c afterwards and
    // deletes them.
    EXPECT_EQ(list.Disconnect(a), a);
    EXPECT_EQ(a->GetCellTailwise(), nullptr);
    EXPECT_EQ(list.Disconnect(c), c);
    EXPECT_EQ(c->GetCellHeadwise(), nullptr);
    ExpectList(list, {2});
    delete a;
    delete c;
}

TEST(LList, MovingCells)
{
    LList<int> list;
    LCell<int>* one = list.AddAtTail(1);
    LCell<int>* two = list.AddAtTail(2);
    LCell<int>* three = list.AddAtTail(3);
    list.HopHeadwise(one);  // already at the head
    ExpectList(list, {1, 2, 3});
    // A hop swaps the cell with its neighbour in that direction.
    list.HopTailwise(one);
    ExpectList(list, {2, 1, 3});
    list.HopHeadwise(three);
    ExpectList(list, {2, 3, 1});
    // SendToTail and SendToHead move a cell from anywhere to that end.
    list.SendToTail(two);
    ExpectList(list, {3, 1, 2});
    list.SendToHead(two);
    ExpectList(list, {2, 3, 1});
    list.HopTailwise(one);  // already at the tail
    ExpectList(list, {2, 3, 1});
}

TEST(LList, IndexingFromTheHead)
{
    LList<int> list;
    list.AddAtTail(10);
    LCell<int>* twenty = list.AddAtTail(20);
    list.AddAtTail(30);
    EXPECT_EQ(list[1], twenty);
    // An index past the end gives null.
    EXPECT_EQ(list[3], nullptr);
    EXPECT_EQ(list.GetIndex(twenty), 1);
    // GetIndex accepts a cell or a value and returns -1 for a value not in the list.
    EXPECT_EQ(list.GetIndex(30), 2);
    EXPECT_EQ(list.GetIndex(99), -1);
    // DupArray returns a new[] array of the items in head order, which the caller frees with
    // delete[]. An empty list gives null.
    int* values = list.DupArray();
    ASSERT_NE(values, nullptr);
    EXPECT_EQ(values[0], 10);
    EXPECT_EQ(values[2], 30);
    delete[] values;
    LList<int> empty;
    EXPECT_EQ(empty.DupArray(), nullptr);
    EXPECT_EQ(empty[0], nullptr);
}

}  // namespace
