/*
 * Implements the phase scheduler: a growable array of phase cells, each heading a doubly linked
 * list of task items, and an item pool carved from calloc'd blocks. Record 0 of each block chains
 * the blocks, and records 1 to itemsPerBlock are items, which sit on the free list while idle.
 * insertFunc takes an item from the free list and appends it to a phase. runPhase walks a phase
 * through `iterator`, and release defers freeing the running item through pendingRelease until the
 * walk has stepped past it. createStandardPhases fills the six standard phase globals, and the
 * destructor nulls any of them whose cell it frees.
 */
#include "framework/KrSched.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "framework/KrMemory.h"
#include "framework/KrTrace.h"
#include "platform/Win32Types.h"

KrSchedPhase* krTheActorPhase = nullptr;
KrSchedPhase* krTheCollisionPhase = nullptr;
KrSchedPhase* krTheCameraPhase = nullptr;
KrSchedPhase* krTheAnchorPhase = nullptr;
KrSchedPhase* krThePresentationPhase = nullptr;
KrSchedPhase* krTheEndFramePhase = nullptr;

namespace {

// The result indexOf gives for a phase not in the array; insertPhase treats it as "append at the
// end".
constexpr std::uint32_t NotFound = UINT32_MAX;

}  // namespace

KrSched::KrSched(std::uint32_t phases, std::uint32_t perBlock)
    : phaseArray(nullptr),
      freeItems(nullptr),
      iterator(nullptr),
      pendingRelease(nullptr),
      blocks(nullptr),
      capacity(0),
      count(0),
      itemsPerBlock(perBlock)
{
    KR_ASSERT(phases > 0);
    // Release builds skip the assertion, so a zero request falls back to one slot.
    if (phases == 0) phases = 1;
    phaseArray = static_cast<KrSchedPhase**>(krCalloc(phases, sizeof(KrSchedPhase*)));
    // When calloc fails, capacity stays 0 and the first insertPhase goes straight to the growth
    // path.
    if (phaseArray) capacity = phases;
    // A failed block is ignored here; insertFunc tries again when it finds the free list empty.
    newBlock();
}

KrSched::~KrSched()
{
    KrSchedPhase** standard[] = {&krTheActorPhase,  &krTheCollisionPhase,    &krTheCameraPhase,
                                 &krTheAnchorPhase, &krThePresentationPhase, &krTheEndFramePhase};
    while (count > 0) {
        // Always slot 0, because removePhase shifts the rest down; the loop ends when count
        // reaches 0.
        KrSchedPhase* phase = phaseArray[0];
        removePhase(phase);
        for (KrSchedPhase** slot : standard)
            if (*slot == phase) *slot = nullptr;
        krFree(phase);
    }
    krFree(phaseArray);
    while (blocks) {
        KrSchedItem* block = blocks;
        blocks = block->next;
        // Items still in use may hold a name copy; free records hold null.
        for (std::uint32_t i = 1; i <= itemsPerBlock; ++i)
            krFree(block[i].name);
        krFree(block);
    }
}

bool KrSched::newBlock()
{
    // itemsPerBlock + 1 records, so 200 gives 201. calloc zeroes every prev, which is how
    // remove(tag) tells a free record from one in use.
    auto* block = static_cast<KrSchedItem*>(krCalloc(static_cast<std::size_t>(itemsPerBlock) + 1, sizeof(KrSchedItem)));
    if (!block) return false;
    block[0].next = blocks;
    blocks = block;
    // Only called with an empty free list: the block's items become the list.
    for (std::uint32_t i = 1; i <= itemsPerBlock; ++i)
        block[i].next = i < itemsPerBlock ? &block[i + 1] : nullptr;
    // With zero items per block the list stays null, and insertFunc then returns null.
    freeItems = itemsPerBlock > 0 ? &block[1] : nullptr;
    return true;
}

std::uint32_t KrSched::blockCount() const
{
    std::uint32_t n = 0;
    for (const KrSchedItem* b = blocks; b; b = b->next)
        ++n;
    return n;
}

std::uint32_t KrSched::indexOf(const KrSchedPhase* phase) const
{
    for (std::uint32_t i = 0; i < count; ++i)
        if (phaseArray[i] == phase) return i;
    return NotFound;
}

void KrSched::createStandardPhases()
{
    KrSchedPhase** standard[] = {&krTheActorPhase,  &krTheCollisionPhase,    &krTheCameraPhase,
                                 &krTheAnchorPhase, &krThePresentationPhase, &krTheEndFramePhase};
    for (KrSchedPhase** slot : standard)
        *slot = insertPhase(nullptr, nullptr);
}

KrSchedPhase* KrSched::insertPhase(KrSchedPhase* phase, KrSchedPhase* before)
{
    bool created = false;
    // `created` marks a cell made here, so a failed growth frees only that cell and never the
    // caller's.
    if (!phase) {
        phase = static_cast<KrSchedPhase*>(krCalloc(1, sizeof(KrSchedPhase)));
        if (!phase) return nullptr;
        created = true;
    } else if (indexOf(phase) != NotFound) {
        krTrace("Warning: tried to insert a pre-existing phase\n");
        return phase;
    }

    std::uint32_t at = before ? indexOf(before) : NotFound;
    // Example: with count 3 and `before` at index 1, at is 1 and slots 1..2 move up to 2..3.
    if (at == NotFound) at = count;

    if (count == capacity) {
        // Doubling: 6 becomes 12, then 24; from 0 the first growth gives 1.
        std::uint32_t grown = capacity ? capacity * 2 : 1;
        auto* larger =
            static_cast<KrSchedPhase**>(krRealloc(phaseArray, sizeof(KrSchedPhase*) * static_cast<std::size_t>(grown)));
        if (!larger) {
            if (created) krFree(phase);
            return nullptr;
        }
        phaseArray = larger;
        capacity = grown;
    }
    // When appending, count - at is 0 and nothing moves.
    std::memmove(phaseArray + at + 1, phaseArray + at, sizeof(KrSchedPhase*) * (count - at));
    phaseArray[at] = phase;
    ++count;
    return phase;
}

void KrSched::removePhase(KrSchedPhase* phase)
{
    std::uint32_t at = indexOf(phase);
    if (at == NotFound) return;
    // Moves the count - at - 1 pointers that follow the removed slot down by one.
    std::memmove(phaseArray + at, phaseArray + at + 1, sizeof(KrSchedPhase*) * (count - at - 1));
    --count;
}

KrSchedItem* KrSched::insertFunc(KrSchedPhase* phase, KrSchedCallback callback, void* data, void* tag,
                                 std::uint32_t interval, std::uint32_t countdown, const char* name)
{
    KR_ASSERT(NULL != phase);
    if (!phase) return nullptr;
    if (!freeItems) newBlock();
    KrSchedItem* freeItem = freeItems;
    KR_ASSERT(freeItem != NULL);
    if (!freeItem) return nullptr;
    // newBlock fills freeItems only when it succeeds; otherwise the null check above has already
    // returned.
    freeItems = freeItem->next;

    freeItem->next = nullptr;
    freeItem->callback = callback;
    freeItem->data = data;
    freeItem->tag = tag;
    // A zero counter would first wrap round and wait 2^32 passes.
    freeItem->interval = interval ? interval : 1;
    freeItem->countdown = countdown ? countdown : 1;
    freeItem->name = nullptr;
    if (name) {
        // Copies the terminator too. If krMalloc fails, name stays null and the item is still
        // linked.
        std::size_t len = std::strlen(name) + 1;
        freeItem->name = static_cast<char*>(krMalloc(len));
        if (freeItem->name) std::memcpy(freeItem->name, name, len);
    }

    // The walk starts at the phase cell, so in an empty phase the item hangs directly off the
    // cell.
    KrSchedLink* tail = phase;
    while (tail->next)
        tail = tail->next;
    tail->next = freeItem;
    // The first item's prev is the phase cell itself, which lets unlinkAndFree write prev->next
    // without a special case.
    freeItem->prev = tail;
    return freeItem;
}

void KrSched::unlinkAndFree(KrSchedItem* item)
{
    item->prev->next = item->next;
    if (item->next) item->next->prev = item->prev;
    krFree(item->name);
    item->name = nullptr;
    item->prev = nullptr;
    // The item goes to the front of the free list; its null prev marks it as free for remove(tag).
    item->next = freeItems;
    freeItems = item;
}

void KrSched::release(KrSchedItem* item)
{
    if (!item) return;
    if (item == iterator) {
        // Still needed by the pass to find the next item.
        pendingRelease = item;
        return;
    }
    unlinkAndFree(item);
}

void KrSched::remove(void* tag)
{
    // The blocks hold every item, whether its phase is in the array or set
    // aside (a suspended game's phases are out of it while a level change
    // deletes the objects whose tasks they hold). An item in use is linked
    // into a phase and so has a prev; a free record has none.
    for (KrSchedItem* block = blocks; block; block = block->next) {
        for (std::uint32_t i = 1; i <= itemsPerBlock; ++i) {
            KrSchedItem* item = &block[i];
            if (item->prev && item->tag == tag && item != pendingRelease) release(item);
        }
    }
}

void KrSched::remove(KrSchedPhase* phase, void* tag)
{
    KrSchedItem* item = phase ? phase->next : nullptr;
    while (item) {
        // Read before release, because unlinkAndFree overwrites next with the free-list link.
        KrSchedItem* following = item->next;
        if (item->tag == tag && item != pendingRelease) release(item);
        item = following;
    }
}

void KrSched::runPhase(KrSchedPhase* phase)
{
    KR_ASSERT(NULL != phase);
    KR_ASSERT(iterator == NULL);
    // A call made from inside a callback returns without running, since it would overwrite the
    // outer pass's iterator.
    if (!phase || iterator) return;
    bool phaseFound = indexOf(phase) != NotFound;
    using win32::TRUE;
    KR_ASSERT(TRUE == phaseFound);
    if (!phaseFound) return;

    // Starts at the first item; the cell itself is only a link.
    iterator = phase->next;
    while (iterator) {
        // Example: countdown 1 and interval 3 run on the first pass, then every third pass after
        // that (3 to 2, 2 to 1, 1 to 0).
        if (--iterator->countdown == 0) {
            iterator->callback(iterator->data);
            // Reloaded after the callback, so a callback that writes its own countdown has that
            // value replaced.
            iterator->countdown = iterator->interval;
        }
        // The successor is read first, because unlinkAndFree rewrites the pending item's next.
        iterator = iterator->next;
        if (pendingRelease) {
            unlinkAndFree(pendingRelease);
            pendingRelease = nullptr;
        }
    }
}

void KrSched::runAllPhases()
{
    // KrSchedIter reads the array by index with the live count.
    KrSchedIter it(this);
    for (KrSchedPhase* phase = it.first(); phase; phase = it.next())
        runPhase(phase);
}

void KrSched::dump() const
{
    krTrace("SCHEDULER STRUCTURES\n");
    for (std::uint32_t i = 0; i < count; ++i) {
        krTrace("    PHASE %zx\n", static_cast<std::size_t>(reinterpret_cast<std::uintptr_t>(phaseArray[i])));
        krTrace("        IDX FUNCPTR  USERDATA TAG      CNT IVL NAME\n");
        int index = 0;
        for (const KrSchedItem* item = phaseArray[i]->next; item; item = item->next, ++index) {
            krTrace("        %3d 0x%08zx 0x%08zx 0x%08zx %3u %3u %s\n", index,
                    static_cast<std::size_t>(reinterpret_cast<std::uintptr_t>(item->callback)),
                    static_cast<std::size_t>(reinterpret_cast<std::uintptr_t>(item->data)),
                    static_cast<std::size_t>(reinterpret_cast<std::uintptr_t>(item->tag)), item->countdown,
                    item->interval, item->name ? item->name : "NULL");
        }
    }
}

KrSchedPhase* KrSchedIter::first()
{
    KR_ASSERT(NULL != scheduler);
    index = 0;
    // phaseAt returns null past the count, so an empty array ends runAllPhases at once.
    return scheduler ? scheduler->phaseAt(0) : nullptr;
}

KrSchedPhase* KrSchedIter::next()
{
    if (!scheduler) return nullptr;
    // first() returned slot 0, so each call moves on by one before reading.
    ++index;
    return scheduler->phaseAt(index);
}
