// Driver-visible: a driver module may include this header and call what it declares.
//
// Registries: named-item collections on a vx_list, and the wildcard name
// matcher that every find by name in the engine uses.
//
// A registered item is any record whose second pointer-sized word is a
// pointer to its name text (vx_registry_item shows the layout); engine
// records held in registries keep their identifier there.
#pragma once

#include "engine/core/VxList.h"
#include "engine/core/VxTypes.h"

struct vx_registry_item {
    void* first_word;
    char* identifier;
};
static_assert(offsetof(vx_registry_item, identifier) == sizeof(void*));

using vx_find_failed_cbfn = void* (*)(const char* pattern);
using vx_registry_enum_cbfn = vx_uint32 (*)(void* item, void* arg);

struct vx_registry {
    vx_list list;  // of registry links, newest at the head
    vx_int32 count;
    vx_find_failed_cbfn find_failed_hook;  // optional
};

// One link: a resource block of class REGISTRY under the engine's anchor.
struct vx_registry_link {
    vx_node node;
    void* item;
};

// 1 when name matches pattern. "*" matches any run of characters, "?" any
// one character, letters a to z match without case, and "/" ends the
// pattern (so "wheel/hub" matches "wheel"). A null pattern matches
// everything; a null name matches nothing else.
int VxNamePatternMatch(const char* pattern, const char* name);

vx_registry* VxRegistryNew(vx_registry* registry);
// Unlinks and frees every link (the items are untouched).
void VxRegistryClear(vx_registry* registry);
// Adds at the head; returns item (null when the link cannot be allocated).
void* VxRegistryAdd(vx_registry* registry, void* item);
// Adds items[0] .. items[n-1] in order; returns n.
vx_int32 VxRegistryAddMany(vx_registry* registry, void** items, vx_int32 n);
// Removes the first link holding exactly item; returns item, or null when
// it is not registered.
void* VxRegistryRemove(vx_registry* registry, void* item);
// Removes each in order; returns how many were removed.
vx_int32 VxRegistryRemoveMany(vx_registry* registry, void** items, vx_int32 n);
// The newest item whose identifier matches; else the find-failed hook's
// result, or null.
void* VxRegistryFind(vx_registry* registry, const char* pattern);
// Up to max matching items, newest first; returns the number stored.
vx_int32 VxRegistryFindMany(vx_registry* registry, const char* pattern, void** items, vx_int32 max);
// The stored count for a null pattern, else the number of current matches.
vx_int32 VxRegistryCount(vx_registry* registry, const char* pattern);
// Calls callback for each matching item in the order of addition (oldest
// first); stops at and returns the first non-zero result.
vx_uint32 VxRegistryEnum(vx_registry* registry, const char* pattern, vx_registry_enum_cbfn callback, void* arg);

// There are no static registries: these accept their arguments and
// return 0.
void* VxRegistryNewStatic(vx_registry* registry, void* items, vx_int32 max);
void* VxRegistryAddStatic(vx_registry* registry, void* item);
void* VxRegistryRemoveStatic(vx_registry* registry, void* item);
