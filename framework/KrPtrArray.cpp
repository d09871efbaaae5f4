/*
 * Keeps pointers in one block with a count and a capacity; add grows it by doubling through
 * krRealloc, and remove closes the gap by shifting the tail down.
 */
#include "framework/KrPtrArray.h"

#include <cstring>
#include <limits>

#include "framework/KrMemory.h"

KrPtrArray::KrPtrArray(std::int32_t initialCapacity)
    : count(0), capacity(initialCapacity > 0 ? initialCapacity : 0), items(nullptr)
{
    if (capacity > 0) {
        items = static_cast<void**>(krMalloc(sizeof(void*) * static_cast<std::size_t>(capacity)));
        // When the first block cannot be had, the array starts empty but usable, as add then grows
        // it from 0 to 1 slot.
        if (!items) capacity = 0;
    }
}

KrPtrArray::~KrPtrArray() { krFree(items); }

bool KrPtrArray::add(void* p)
{
    if (count == capacity) {
        // An empty array (capacity 0) grows to one slot instead of staying stuck.
        if (capacity > std::numeric_limits<std::int32_t>::max() / 2) return false;
        std::int32_t grown = capacity > 0 ? capacity * 2 : 1;
        void** larger = static_cast<void**>(krRealloc(items, sizeof(void*) * static_cast<std::size_t>(grown)));
        if (!larger) return false;
        items = larger;
        capacity = grown;
    }
    items[count++] = p;
    return true;
}

void KrPtrArray::remove(void* p)
{
    for (std::int32_t i = 0; i < count; ++i) {
        if (items[i] == p) {
            // Example: removing b from a, b, c moves c down one slot, leaving a, c with count 2.
            std::memmove(items + i, items + i + 1, sizeof(void*) * static_cast<std::size_t>(count - i - 1));
            --count;
            return;
        }
    }
}
