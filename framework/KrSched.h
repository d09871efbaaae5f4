// The phase scheduler. A pass runs the phases in array order and, within
// a phase, its items in insertion order; an item's callback runs when its
// countdown reaches zero, after which the countdown is reloaded from the
// interval. Time is counted in passes.
//
// Tasks may insert and remove items and phases while a pass runs:
//  - a callback may remove its own item; it is released once it returns;
//  - removing any other item unlinks it at once (the pass skips it);
//  - items appended to the running phase or a later one run this pass;
//  - the pass walks the phase array by index, so removing the running
//    phase or an earlier one skips the phase that moves into the current
//    slot, and inserting one at or before it runs the current phase again.
// Removing a phase from the array keeps its items, so it can come back;
// removal by tag still reaches them there.
#pragma once

#include <cstdint>

struct KrSchedItem;

// Shared first word of a phase cell and an item: the link to the next item.
// An item's prev points at the link before it, which is the phase cell for
// the first item of a phase.
struct KrSchedLink {
    KrSchedItem* next;
};

// A phase is one heap cell holding its first item; its address names it.
struct KrSchedPhase : KrSchedLink {};

using KrSchedCallback = void (*)(void* data);

struct KrSchedItem : KrSchedLink {
    KrSchedLink* prev;
    KrSchedCallback callback;
    void* data;
    void* tag;
    std::uint32_t countdown;
    std::uint32_t interval;
    char* name;
};

class KrSched {
public:
    KrSched(std::uint32_t phases, std::uint32_t itemsPerBlock);
    virtual ~KrSched();
    KrSched(const KrSched&) = delete;
    KrSched& operator=(const KrSched&) = delete;

    // Creates the six standard phases in order and stores them in the
    // krThe...Phase globals.
    void createStandardPhases();

    // Inserts phase (a new empty one when null) before `before`, or at the
    // end when `before` is null or absent. Null when memory runs out.
    KrSchedPhase* insertPhase(KrSchedPhase* phase, KrSchedPhase* before);
    // Takes the phase out of the array; its cell and items stay.
    void removePhase(KrSchedPhase* phase);

    // Appends a task at the tail of the phase. An interval or countdown of
    // 0 counts as 1, so the task can never wait for the counter to wrap.
    KrSchedItem* insertFunc(KrSchedPhase* phase, KrSchedCallback callback, void* data, void* tag,
                            std::uint32_t interval, std::uint32_t countdown, const char* name);
    // Releases every item whose tag matches, in every phase: those in the
    // array and those taken out of it (a suspended game's), so that an
    // object leaves no task behind to come back with its phase.
    void remove(void* tag);
    // Releases the items of the one phase (in the array or not) whose tag
    // matches: an owner's task in a phase of its own, its others kept.
    void remove(KrSchedPhase* phase, void* tag);
    void release(KrSchedItem* item);

    void runPhase(KrSchedPhase* phase);
    void runAllPhases();
    void dump() const;

    // Read access for iterators and diagnostics.
    std::uint32_t phaseCount() const { return count; }
    KrSchedPhase* phaseAt(std::uint32_t index) const { return index < count ? phaseArray[index] : nullptr; }
    std::uint32_t blockCount() const;
    const KrSchedItem* running() const { return iterator; }

private:
    bool newBlock();
    void unlinkAndFree(KrSchedItem* item);
    std::uint32_t indexOf(const KrSchedPhase* phase) const;

    KrSchedPhase** phaseArray;
    KrSchedItem* freeItems;
    KrSchedItem* iterator;
    KrSchedItem* pendingRelease;
    KrSchedItem* blocks;  // first record of each block, linked through next
    std::uint32_t capacity;
    std::uint32_t count;
    std::uint32_t itemsPerBlock;
};

// Walks the live phase array by index.
class KrSchedIter {
public:
    explicit KrSchedIter(const KrSched* scheduler) : scheduler(scheduler), index(0) {}
    KrSchedPhase* first();
    KrSchedPhase* next();

private:
    const KrSched* scheduler;
    std::uint32_t index;
};

// The standard phases, in pass order: game logic, collision, camera, an
// always-empty anchor to insert phases before, presentation, end of frame.
extern KrSchedPhase* krTheActorPhase;
extern KrSchedPhase* krTheCollisionPhase;
extern KrSchedPhase* krTheCameraPhase;
extern KrSchedPhase* krTheAnchorPhase;
extern KrSchedPhase* krThePresentationPhase;
extern KrSchedPhase* krTheEndFramePhase;
