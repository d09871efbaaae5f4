/*
 * Keeps the heap in one krCalloc block of room + 1 pairs, with live entries at positions 1 to used
 * and the children of position i at 2i and 2i + 1. Insertion and removal restore the max-heap
 * order through siftUp and siftDown. The lookups and removals by priority or pair scan positions
 * in array order, not heap order, so a found position is the first match in the array and may move
 * after any change.
 */
#include "framework/KrPriorityQueue.h"

#include <cstring>
#include <iostream>
#include <limits>

#include "framework/KrMemory.h"

KrPriorityQueue::KrPriorityQueue() : entries(nullptr), room(0), used(0) {}

// A failed block leaves room at 0, and the first insert then grows by GrowStep.
KrPriorityQueue::KrPriorityQueue(std::uint32_t capacity) : entries(nullptr), room(0), used(0)
{
    entries = static_cast<KrPriorityPair*>(krCalloc(static_cast<std::size_t>(capacity) + 1, sizeof(KrPriorityPair)));
    if (entries) room = capacity;
}

KrPriorityQueue::~KrPriorityQueue() { krFree(entries); }

int KrPriorityQueue::grow(std::uint32_t n)
{
    // Rejects growth where room + n + 1 pairs would not fit in 32 bits.
    if (n > std::numeric_limits<std::uint32_t>::max() - 1 - room) return 0;
    std::size_t pairs = static_cast<std::size_t>(room) + n + 1;
    auto* larger = static_cast<KrPriorityPair*>(krCalloc(pairs, sizeof(KrPriorityPair)));
    if (!larger) return 0;
    // Copies room + 1 pairs, so the sentinel slot comes along with the entries.
    if (entries) std::memcpy(larger, entries, sizeof(KrPriorityPair) * (static_cast<std::size_t>(room) + 1));
    krFree(entries);
    entries = larger;
    room += n;
    return 1;
}

void KrPriorityQueue::siftUp(std::uint32_t i)
{
    // Holds the moving pair aside and shifts parents down into the hole; the <= test lets it pass
    // parents of equal priority, which puts the newest of equal pairs above older ones.
    KrPriorityPair moving = entries[i];
    entries[0].priority = SentinelPriority;
    // The explicit i > 1 bound keeps a priority at or above the sentinel's
    // from climbing into position 0.
    while (i > 1 && entries[i / 2].priority <= moving.priority) {
        entries[i] = entries[i / 2];
        i /= 2;
    }
    entries[i] = moving;
}

void KrPriorityQueue::siftDown(std::uint32_t i)
{
    KrPriorityPair moving = entries[i];
    // Only positions up to used / 2 have a child; with used 5, positions 1 and 2 do. The hole
    // follows the larger child until the moving pair is at least as large.
    while (i <= used / 2) {
        std::uint32_t child = 2 * i;
        if (child + 1 <= used && entries[child + 1].priority > entries[child].priority) ++child;
        if (moving.priority >= entries[child].priority) break;
        entries[i] = entries[child];
        i = child;
    }
    entries[i] = moving;
}

int KrPriorityQueue::insert(const KrPriorityPair* pair)
{
    // A full queue grows by GrowStep; if that fails nothing is written.
    if (used == room && !grow(GrowStep)) return 0;
    entries[++used] = *pair;
    siftUp(used);
    return 1;
}

int KrPriorityQueue::extractPriority(std::int32_t priority, KrPriorityPair** out, std::uint32_t* outCount)
{
    // Counting first sizes the output block; with no match or no block, 0 is returned and the
    // queue is unchanged.
    std::uint32_t matches = 0;
    for (std::uint32_t i = 1; i <= used; ++i)
        if (entries[i].priority == priority) ++matches;
    *out = nullptr;
    *outCount = 0;
    if (matches == 0) return 0;
    auto* found = static_cast<KrPriorityPair*>(krMalloc(sizeof(KrPriorityPair) * matches));
    if (!found) return 0;
    std::uint32_t n = 0;
    // Each removal may move other entries, so the search restarts from position 1 after every one.
    for (std::uint32_t pos = findPriority(priority); pos != 0; pos = findPriority(priority)) {
        found[n++] = entries[pos];
        removeAt(pos);
    }
    *out = found;
    *outCount = n;
    return 1;
}

int KrPriorityQueue::pop(KrPriorityPair* out)
{
    if (used == 0) {
        *out = Invalid;
        return 0;
    }
    *out = entries[1];
    // The last entry fills the root and sinks; when the popped pair was the only entry, nothing is
    // left to sift.
    entries[1] = entries[used--];
    if (used > 0) siftDown(1);
    return 1;
}

int KrPriorityQueue::replaceTop(const KrPriorityPair* pair)
{
    // An empty queue has no top to replace.
    if (used == 0) return 0;
    entries[1] = *pair;
    siftDown(1);
    // Returns 1 when the new pair sank below the top, 0 when it stayed there.
    return entries[1] == *pair ? 0 : 1;
}

void KrPriorityQueue::removePriority(std::int32_t priority)
{
    for (std::uint32_t pos = findPriority(priority); pos != 0; pos = findPriority(priority))
        removeAt(pos);
}

void KrPriorityQueue::removeTop() { removeAt(1); }

int KrPriorityQueue::containsPair(const KrPriorityPair* pair) const { return findPair(pair) != 0; }

int KrPriorityQueue::containsPriority(std::int32_t priority) const { return findPriority(priority) != 0; }

void KrPriorityQueue::clear() { used = 0; }

std::uint32_t KrPriorityQueue::findIf(Predicate predicate, void* arg) const
{
    for (std::uint32_t i = 1; i <= used; ++i)
        if (predicate(&entries[i], arg)) return i;
    return 0;
}

std::uint32_t KrPriorityQueue::findPair(const KrPriorityPair* pair) const
{
    for (std::uint32_t i = 1; i <= used; ++i)
        if (entries[i] == *pair) return i;
    return 0;
}

std::uint32_t KrPriorityQueue::findPriority(std::int32_t priority) const
{
    for (std::uint32_t i = 1; i <= used; ++i)
        if (entries[i].priority == priority) return i;
    return 0;
}

void KrPriorityQueue::removeAt(std::uint32_t pos)
{
    if (pos < 1 || pos > used) return;
    // Example: removing priority 8 at position 2 when the last entry has 3 puts 3 there and sifts
    // it down; a larger last entry sifts up, an equal one stays.
    std::int32_t removed = entries[pos].priority;
    entries[pos] = entries[used--];
    // Removing the last position needs no sift.
    if (pos > used) return;
    if (entries[pos].priority < removed)
        siftDown(pos);
    else if (entries[pos].priority > removed)
        siftUp(pos);
}

int KrPriorityQueue::changePriority(std::uint32_t pos, std::int32_t priority)
{
    if (pos < 1 || pos > used) return 0;
    KrPriorityPair moved = {priority, entries[pos].data};
    removeAt(pos);
    // Removing freed a slot, so the insert cannot need to grow.
    return insert(&moved);
}

int KrPriorityQueue::get(std::uint32_t pos, KrPriorityPair* out) const
{
    if (pos < 1 || pos > used) {
        *out = Invalid;
        return 0;
    }
    *out = entries[pos];
    return 1;
}

int KrPriorityQueue::assign(const KrPriorityQueue& other)
{
    if (&other == this) return 1;
    // Entries inserted before a failed insert stay in this queue.
    if (used != 0) clear();
    for (std::uint32_t i = 1; i <= other.used; ++i)
        if (!insert(&other.entries[i])) return 0;
    return 1;
}

std::uint32_t KrPriorityQueue::copyOut(KrPriorityPair** out) const
{
    *out = nullptr;
    if (used == 0) return 0;
    *out = static_cast<KrPriorityPair*>(krMalloc(sizeof(KrPriorityPair) * used));
    if (!*out) return 0;
    // Copies positions 1 to used, so the array is in heap order, not sorted.
    std::memcpy(*out, entries + 1, sizeof(KrPriorityPair) * used);
    return used;
}

KrPriorityQueue* KrPriorityQueue::merge(const KrPriorityQueue& a, const KrPriorityQueue& b)
{
    if (a.used == 0 && b.used == 0) return nullptr;
    auto* q = new KrPriorityQueue(a.used + b.used);
    for (std::uint32_t i = 1; i <= a.used; ++i)
        q->insert(&a.entries[i]);
    for (std::uint32_t i = 1; i <= b.used; ++i)
        q->insert(&b.entries[i]);
    return q;
}

void KrPriorityQueue::sortPairs(KrPriorityPair* array, int n)
{
    if (!array || n < 2) return;
    // Classic in-place heap sort with a max-heap over array[0..n-1].
    auto sift = [array](int start, int end) {
        int root = start;
        while (2 * root + 1 <= end) {
            int child = 2 * root + 1;
            if (child + 1 <= end && array[child].priority < array[child + 1].priority) ++child;
            if (array[root].priority >= array[child].priority) return;
            KrPriorityPair t = array[root];
            array[root] = array[child];
            array[child] = t;
            root = child;
        }
    };
    // Builds the heap from the last parent down, then each round swaps the maximum to the end and
    // shrinks the heap by one. For n = 5 the build starts at index 1.
    for (int start = (n - 2) / 2; start >= 0; --start)
        sift(start, n - 1);
    for (int end = n - 1; end > 0; --end) {
        KrPriorityPair t = array[0];
        array[0] = array[end];
        array[end] = t;
        sift(0, end - 1);
    }
}

void KrPriorityQueue::print(std::ostream& out) const
{
    for (std::uint32_t i = 1; i <= used; ++i) {
        out << "Queue Item: " << i << "\n"
            << "\tPriority: " << entries[i].priority << "\n"
            << "\tData: " << entries[i].data << "\n";
    }
}

void KrPriorityQueue::printSorted(std::ostream& out) const
{
    KrPriorityPair* sorted = nullptr;
    // Sorts a copy so the queue's heap order stays intact; an empty queue gives n = 0 and prints
    // nothing.
    std::uint32_t n = copyOut(&sorted);
    sortPairs(sorted, static_cast<int>(n));
    for (std::uint32_t i = 0; i < n; ++i)
        out << "Priority: " << sorted[i].priority << " Data: " << sorted[i].data << "\n";
    krFree(sorted);
}

void KrPriorityQueue::print() const { print(std::cout); }

void KrPriorityQueue::printSorted() const { printSorted(std::cout); }
