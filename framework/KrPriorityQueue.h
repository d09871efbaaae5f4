// Binary max-heap of {priority, data} pairs. Entries are kept from
// position 1; position 0 is a sentinel. An entry inserted with the same
// priority as others rises above them, which the event table relies on
// for its handler order.
#pragma once

#include <cstdint>
#include <iosfwd>

struct KrPriorityPair {
    std::int32_t priority;
    void* data;

    bool operator==(const KrPriorityPair& o) const { return priority == o.priority && data == o.data; }
};

class KrPriorityQueue {
public:
    // What an empty pop or an invalid position yields.
    static constexpr KrPriorityPair Invalid = {-32768, nullptr};
    static constexpr std::int32_t SentinelPriority = 32767;
    static constexpr std::uint32_t GrowStep = 64;

    using Predicate = int (*)(const KrPriorityPair* entry, void* arg);

    KrPriorityQueue();
    explicit KrPriorityQueue(std::uint32_t capacity);
    KrPriorityQueue(const KrPriorityQueue&) = delete;
    KrPriorityQueue& operator=(const KrPriorityQueue&) = delete;

    virtual ~KrPriorityQueue();
    // Returns 0 (queue unchanged) when the queue is full and cannot grow.
    virtual int insert(const KrPriorityPair* pair);
    virtual int extractPriority(std::int32_t priority, KrPriorityPair** out, std::uint32_t* outCount);
    virtual int pop(KrPriorityPair* out);
    virtual int replaceTop(const KrPriorityPair* pair);
    virtual void removePriority(std::int32_t priority);
    virtual void removeTop();
    virtual int containsPair(const KrPriorityPair* pair) const;
    virtual int containsPriority(std::int32_t priority) const;
    virtual void clear();
    virtual std::uint32_t findIf(Predicate predicate, void* arg) const;
    virtual std::uint32_t findPair(const KrPriorityPair* pair) const;
    virtual std::uint32_t findPriority(std::int32_t priority) const;
    virtual void removeAt(std::uint32_t pos);
    virtual int changePriority(std::uint32_t pos, std::int32_t priority);
    virtual int get(std::uint32_t pos, KrPriorityPair* out) const;

    std::uint32_t count() const { return used; }
    std::uint32_t capacity() const { return room; }
    // Adds room for n more entries; 0 when the block cannot be had.
    int grow(std::uint32_t n);
    // Becomes a copy of other, built by inserting other's entries in its
    // array order. Returns 0 when an entry could not be inserted.
    int assign(const KrPriorityQueue& other);
    // New array (release with krFree) of the entries in array order; returns
    // the count, with null for an empty queue.
    std::uint32_t copyOut(KrPriorityPair** out) const;
    // New queue holding the entries of both, or null when both are empty.
    static KrPriorityQueue* merge(const KrPriorityQueue& a, const KrPriorityQueue& b);
    // Heap sort: the array ends in ascending priority order.
    static void sortPairs(KrPriorityPair* array, int n);
    void print(std::ostream& out) const;
    void printSorted(std::ostream& out) const;
    void print() const;
    void printSorted() const;

private:
    void siftUp(std::uint32_t i);
    void siftDown(std::uint32_t i);

    KrPriorityPair* entries;  // room + 1 pairs, entry 0 the sentinel
    std::uint32_t room;
    std::uint32_t used;
};
