/*
 * Keeps each registry as a vx_list of small link blocks, each holding one item pointer. The links
 * are allocated under the engine anchor with class REGISTRY. New links go to the head, so Find,
 * FindMany and Count, which walk from the head, see the newest item first. Enum walks from the
 * tail and sees the oldest first. Items are read only for the name pointer in their second word,
 * which every search passes to VxNamePatternMatch.
 */
#include "engine/core/VxRegistry.h"

#include "engine/core/VxResource.h"

namespace {

// Only ASCII a to z are folded; every other byte compares as it is.
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

const char* Identifier(void* item) { return static_cast<vx_registry_item*>(item)->identifier; }

vx_registry_link* LinkOf(vx_node* node)
{
    return reinterpret_cast<vx_registry_link*>(node);  // node is the first member
}

}  // namespace

int VxNamePatternMatch(const char* pattern, const char* name)
{
    if (!pattern) return 1;
    if (!name) return 0;
    // Greedy matching that, on a mismatch, lets only the latest "*" take one
    // more character. An earlier star never needs to: whatever it would give
    // up, the later one can absorb. So a pattern of many stars costs at most
    // pattern length x name length steps, never exponential time.
    const char* star = nullptr;    // the pattern just after the latest "*"
    const char* resume = nullptr;  // where that star's run of the name ends
    // Example with pattern "a*c" and name "abc". The 'a' matches, and the star sets star to "c"
    // and resume to "bc". 'c' fails against 'b', so the star takes the 'b' and matching retries at
    // "c". Then 'c' matches, and both strings end together, giving 1.
    for (;;) {
        const char p = *pattern;
        const bool end = p == '\0' || p == '/';
        if (p == '*') {
            star = ++pattern;
            resume = name;
            continue;
        }
        // Once the name is used up, the result is whether the pattern is too. "wheel/hub" against
        // "wheel" stops at '/' and gives 1. "*x" against "ab" stops at 'x' and gives 0.
        if (*name == '\0') return end;
        if (!end && (p == '?' || Upper(p) == Upper(*name))) {
            ++pattern;
            ++name;
            continue;
        }
        // A '/' also lands here while the name goes on, so "wheel/hub" does not match "wheels".
        if (!star) return 0;
        pattern = star;
        name = ++resume;
    }
}

vx_registry* VxRegistryNew(vx_registry* registry)
{
    VxNewList(&registry->list);
    registry->count = 0;
    registry->find_failed_hook = nullptr;
    return registry;
}

void VxRegistryClear(vx_registry* registry)
{
    // Each link is unlinked before it is freed, and the loop ends when VxRemHead finds the list
    // empty.
    while (vx_node* n = VxRemHead(&registry->list))
        VxResFree(LinkOf(n));
    registry->count = 0;
}

void* VxRegistryAdd(vx_registry* registry, void* item)
{
    auto* link = static_cast<vx_registry_link*>(
        VxResAllocate(VxResAnchorQuery(), sizeof(vx_registry_link), VX_RES_CLASS_REGISTRY));
    if (!link) return nullptr;
    link->item = item;
    // Adding at the head is what makes Find return the newest of two items registered under the
    // same name.
    VxAddHead(&registry->list, &link->node);
    registry->count++;
    return item;
}

vx_int32 VxRegistryAddMany(vx_registry* registry, void** items, vx_int32 n)
{
    for (vx_int32 i = 0; i < n; ++i)
        VxRegistryAdd(registry, items[i]);
    return n;
}

void* VxRegistryRemove(vx_registry* registry, void* item)
{
    for (vx_node* n = registry->list.head; n->next; n = n->next) {
        vx_registry_link* link = LinkOf(n);
        if (link->item == item) {
            // The node lives inside the link block, so it is unlinked before that block is freed.
            VxRemove(n);
            VxResFree(link);
            registry->count--;
            return item;
        }
    }
    return nullptr;
}

vx_int32 VxRegistryRemoveMany(vx_registry* registry, void** items, vx_int32 n)
{
    vx_int32 removed = 0;
    for (vx_int32 i = 0; i < n; ++i)
        if (VxRegistryRemove(registry, items[i])) ++removed;
    return removed;
}

void* VxRegistryFind(vx_registry* registry, const char* pattern)
{
    for (vx_node* n = registry->list.head; n->next; n = n->next) {
        void* item = LinkOf(n)->item;
        if (VxNamePatternMatch(pattern, Identifier(item))) return item;
    }
    // The hook receives the same pattern and runs only when no registered item matched.
    return registry->find_failed_hook ? registry->find_failed_hook(pattern) : nullptr;
}

vx_int32 VxRegistryFindMany(vx_registry* registry, const char* pattern, void** items, vx_int32 max)
{
    vx_int32 found = 0;
    // The walk stops as soon as max items are stored, so items needs room for max pointers. A max
    // of 0 or less stores nothing.
    for (vx_node* n = registry->list.head; n->next && found < max; n = n->next) {
        void* item = LinkOf(n)->item;
        if (VxNamePatternMatch(pattern, Identifier(item))) items[found++] = item;
    }
    return found;
}

vx_int32 VxRegistryCount(vx_registry* registry, const char* pattern)
{
    // A null pattern matches everything, so the stored count answers without a walk.
    if (!pattern) return registry->count;
    vx_int32 count = 0;
    for (vx_node* n = registry->list.head; n->next; n = n->next)
        if (VxNamePatternMatch(pattern, Identifier(LinkOf(n)->item))) ++count;
    return count;
}

vx_uint32 VxRegistryEnum(vx_registry* registry, const char* pattern, vx_registry_enum_cbfn callback, void* arg)
{
    // Starting at the tail gives the oldest item first, because additions go to the head.
    vx_node* n = registry->list.tail;
    while (n->prev) {
        vx_node* prev = n->prev;  // the callback may remove its own item
        void* item = LinkOf(n)->item;
        if (!pattern || VxNamePatternMatch(pattern, Identifier(item)))
            if (vx_uint32 r = callback(item, arg)) return r;
        n = prev;
    }
    return 0;
}

void* VxRegistryNewStatic(vx_registry*, void*, vx_int32) { return nullptr; }

void* VxRegistryAddStatic(vx_registry*, void*) { return nullptr; }

void* VxRegistryRemoveStatic(vx_registry*, void*) { return nullptr; }
