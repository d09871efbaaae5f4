/*
 * Tests KrPriorityQueue, a max-heap of priority and data pairs reached by 1-based positions, where
 * position 0 is invalid. insertAll tags each pair with its 1-based insertion number cast to a
 * pointer, so equal priorities can be told apart. popPriorities drains the queue into a list. The
 * tests cover growth, allocation failure through kr::setAllocFailAfter, the invalid pair, removal
 * by position, search, extraction, replaceTop, copying, merging, sorting and printing.
 */
#include "framework/KrPriorityQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <vector>

#include "framework/KrMemory.h"

namespace {

// The pointer is only compared, never dereferenced.
void* tagOf(int i) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(i)); }

void insertAll(KrPriorityQueue& q, const std::vector<int>& priorities)
{
    int n = 0;
    for (int p : priorities) {
        // The pre-increment makes the first tag 1, so no tag is null.
        KrPriorityPair pair = {p, tagOf(++n)};
        ASSERT_EQ(1, q.insert(&pair));
    }
}

std::vector<int> popPriorities(KrPriorityQueue& q)
{
    std::vector<int> out;
    KrPriorityPair pair;
    // pop returns 0 on an empty queue, which ends the loop.
    while (q.pop(&pair))
        out.push_back(pair.priority);
    return out;
}

TEST(KrPriorityQueue, PopsInNonIncreasingOrder)
{
    const std::vector<int> sets[] = {
        {5, 1, 9, 3, 9, -4, 0, 7},
        {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
        {-1, -1, -1},
        {100, -32000, 32766, 0},
    };
    for (const auto& priorities : sets) {
        // A capacity of 3 against up to 11 priorities forces growth; the sets include duplicates,
        // negatives and extreme values.
        KrPriorityQueue q(3);  // grows past its capacity
        insertAll(q, priorities);
        std::vector<int> popped = popPriorities(q);
        ASSERT_EQ(priorities.size(), popped.size());
        for (std::size_t i = 1; i < popped.size(); ++i)
            EXPECT_GE(popped[i - 1], popped[i]);
    }
}

TEST(KrPriorityQueue, EqualPriorityInsertRisesAboveTheOthers)
{
    KrPriorityQueue q(10);
    // The second 0 (tag 2) ends at position 1, above the equal first one.
    insertAll(q, {0, 0});
    KrPriorityPair top;
    ASSERT_TRUE(q.get(1, &top));
    EXPECT_EQ(tagOf(2), top.data);
}

TEST(KrPriorityQueue, EmptyPopAndInvalidGetGiveTheInvalidPair)
{
    KrPriorityQueue q;
    KrPriorityPair out = {1, tagOf(1)};
    EXPECT_EQ(0, q.pop(&out));
    // An empty pop writes the invalid pair: priority -32768 and null data.
    EXPECT_EQ(-32768, out.priority);
    EXPECT_EQ(nullptr, out.data);
    insertAll(q, {4});
    out = {1, tagOf(1)};
    // Position 0 and position 2 of a one-entry queue are invalid; position 1 holds the entry.
    EXPECT_EQ(0, q.get(0, &out));
    EXPECT_EQ(-32768, out.priority);
    EXPECT_EQ(0, q.get(2, &out));
    EXPECT_EQ(1, q.get(1, &out));
    EXPECT_EQ(4, out.priority);
}

TEST(KrPriorityQueue, QueueWithoutEntriesGrowsOnFirstInsert)
{
    KrPriorityQueue q;
    EXPECT_EQ(0u, q.capacity());
    insertAll(q, {2, 8});
    // A queue without entries grows to GrowStep on its first insert.
    EXPECT_EQ(KrPriorityQueue::GrowStep, q.capacity());
    EXPECT_EQ((std::vector<int>{8, 2}), popPriorities(q));
}

TEST(KrPriorityQueue, FailedGrowthFailsTheInsertWithoutWriting)
{
    KrPriorityQueue q(1);
    insertAll(q, {3});
    // 0 makes the next allocation fail and -1 turns failing off; the insert returns 0, and count,
    // capacity and contents stay as they were.
    kr::setAllocFailAfter(0);
    KrPriorityPair pair = {9, tagOf(9)};
    EXPECT_EQ(0, q.insert(&pair));
    kr::setAllocFailAfter(-1);
    EXPECT_EQ(1u, q.count());
    EXPECT_EQ(1u, q.capacity());
    EXPECT_EQ((std::vector<int>{3}), popPriorities(q));
}

TEST(KrPriorityQueue, PrioritiesAtOrAboveTheSentinelStayInTheHeap)
{
    KrPriorityQueue q(4);
    // Priorities of 32767 and 40000 are stored and popped in order like any others.
    insertAll(q, {5, 32767, 40000, 1});
    EXPECT_EQ((std::vector<int>{40000, 32767, 5, 1}), popPriorities(q));
}

TEST(KrPriorityQueue, RemoveAtLastPositionOnlyDecrementsTheCount)
{
    KrPriorityQueue q(8);
    insertAll(q, {9, 5, 7, 1});
    KrPriorityPair before[3];
    for (std::uint32_t i = 0; i < 3; ++i)
        q.get(i + 1, &before[i]);
    // Removing the last position leaves positions 1 to 3 untouched.
    q.removeAt(4);
    ASSERT_EQ(3u, q.count());
    for (std::uint32_t i = 0; i < 3; ++i) {
        KrPriorityPair p;
        q.get(i + 1, &p);
        EXPECT_EQ(before[i], p);
    }
    // Position 0 and a position past the count (4 of 3) change nothing.
    q.removeAt(0);
    q.removeAt(4);
    EXPECT_EQ(3u, q.count());
}

TEST(KrPriorityQueue, RemoveAtKeepsTheHeapOrder)
{
    const std::vector<int> priorities = {10, 9, 8, 2, 1, 7, 6, 0, 0, 0, 12, 3};
    // Each of the 12 positions is removed in turn; the drained queue must equal the input minus
    // one copy of the removed priority, sorted descending.
    for (std::uint32_t pos = 1; pos <= priorities.size(); ++pos) {
        KrPriorityQueue q(16);
        insertAll(q, priorities);
        KrPriorityPair removed;
        q.get(pos, &removed);
        q.removeAt(pos);
        std::vector<int> expected = priorities;
        expected.erase(std::find(expected.begin(), expected.end(), removed.priority));
        std::sort(expected.rbegin(), expected.rend());
        EXPECT_EQ(expected, popPriorities(q)) << "position " << pos;
    }
}

TEST(KrPriorityQueue, FindContainAndChangePriority)
{
    KrPriorityQueue q(8);
    insertAll(q, {3, 6, 1});
    KrPriorityPair pair = {1, tagOf(3)};
    // findPair matches priority and data together, so tag 2 with priority 1 is not found.
    EXPECT_NE(0u, q.findPair(&pair));
    EXPECT_TRUE(q.containsPair(&pair));
    pair.data = tagOf(2);
    EXPECT_FALSE(q.containsPair(&pair));
    EXPECT_TRUE(q.containsPriority(6));
    EXPECT_FALSE(q.containsPriority(7));
    std::uint32_t pos = q.findPriority(1);
    ASSERT_NE(0u, pos);
    // Raising the pair's priority to 50 moves it to the top with its data; a position past the
    // count returns 0.
    EXPECT_EQ(1, q.changePriority(pos, 50));
    KrPriorityPair top;
    q.get(1, &top);
    EXPECT_EQ(50, top.priority);
    EXPECT_EQ(tagOf(3), top.data);
    EXPECT_EQ(0, q.changePriority(9, 1));
    // findIf passes each entry and the context pointer to the predicate and returns the position
    // of a match.
    auto isSix = [](const KrPriorityPair* e, void*) { return e->priority == 6 ? 1 : 0; };
    std::uint32_t six = q.findIf(isSix, nullptr);
    ASSERT_NE(0u, six);
    q.get(six, &pair);
    EXPECT_EQ(tagOf(2), pair.data);
}

TEST(KrPriorityQueue, ExtractAndRemovePriority)
{
    KrPriorityQueue q(8);
    insertAll(q, {2, 5, 2, 7, 2});
    KrPriorityPair* out = nullptr;
    std::uint32_t n = 99;
    // All three pairs of priority 2 move into a new array freed with krFree, and n is set to 3; a
    // second call finds none and returns 0, null and 0.
    ASSERT_EQ(1, q.extractPriority(2, &out, &n));
    ASSERT_EQ(3u, n);
    for (std::uint32_t i = 0; i < n; ++i)
        EXPECT_EQ(2, out[i].priority);
    krFree(out);
    EXPECT_EQ(2u, q.count());
    EXPECT_EQ(0, q.extractPriority(2, &out, &n));
    EXPECT_EQ(nullptr, out);
    EXPECT_EQ(0u, n);
    q.removePriority(7);
    EXPECT_EQ((std::vector<int>{5}), popPriorities(q));
}

TEST(KrPriorityQueue, ReplaceTopReportsWhetherItSankAway)
{
    KrPriorityQueue q(8);
    insertAll(q, {9, 4});
    KrPriorityPair big = {20, tagOf(7)};
    // replaceTop returns 0 when the new pair stays on top (20 over 4) and 1 when it sinks (1 under
    // 4), leaving 4 and 1.
    EXPECT_EQ(0, q.replaceTop(&big));
    KrPriorityPair small = {1, tagOf(8)};
    EXPECT_EQ(1, q.replaceTop(&small));
    EXPECT_EQ((std::vector<int>{4, 1}), popPriorities(q));
    EXPECT_EQ(0, q.replaceTop(&small));  // nothing to replace
    EXPECT_EQ(0u, q.count());
}

TEST(KrPriorityQueue, AssignCopyOutMergeAndSort)
{
    KrPriorityQueue a(4), b(4), c;
    insertAll(a, {1, 8});
    insertAll(b, {5});
    // assign copies the entries and leaves a as it was; copyOut later still finds 2.
    c.assign(a);
    EXPECT_EQ((std::vector<int>{8, 1}), popPriorities(c));

    KrPriorityPair* out = nullptr;
    // copyOut returns the count and an array freed with krFree, here in order 8, 1; an empty queue
    // gives 0 and null.
    EXPECT_EQ(2u, a.copyOut(&out));
    EXPECT_EQ(8, out[0].priority);
    EXPECT_EQ(1, out[1].priority);
    krFree(out);
    EXPECT_EQ(0u, c.copyOut(&out));
    EXPECT_EQ(nullptr, out);

    KrPriorityQueue* m = KrPriorityQueue::merge(a, b);
    ASSERT_NE(nullptr, m);
    // The merged queue's capacity is exactly the sum of the counts, 2 + 1; the caller deletes it,
    // and two empty queues merge to null.
    EXPECT_EQ(3u, m->capacity());
    EXPECT_EQ((std::vector<int>{8, 5, 1}), popPriorities(*m));
    delete m;
    KrPriorityQueue e1, e2;
    EXPECT_EQ(nullptr, KrPriorityQueue::merge(e1, e2));

    KrPriorityPair pairs[] = {{3, nullptr}, {-1, nullptr}, {7, nullptr}, {3, nullptr}, {0, nullptr}};
    // sortPairs orders ascending, the reverse of the pop order.
    KrPriorityQueue::sortPairs(pairs, 5);
    const int expected[] = {-1, 0, 3, 3, 7};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(expected[i], pairs[i].priority);
}

TEST(KrPriorityQueue, PrintListsEntries)
{
    KrPriorityQueue q(4);
    KrPriorityPair pair = {3, nullptr};
    q.insert(&pair);
    std::ostringstream out, sorted;
    q.print(out);
    q.printSorted(sorted);
    EXPECT_NE(std::string::npos, out.str().find("Queue Item: "));
    EXPECT_NE(std::string::npos, out.str().find("\tPriority: 3"));
    EXPECT_NE(std::string::npos, out.str().find("\tData: "));
    EXPECT_NE(std::string::npos, sorted.str().find("Priority: 3"));
    EXPECT_NE(std::string::npos, sorted.str().find("Data: "));
}

}  // namespace
