// Driver-visible: the order-table and primitive-heap records a renderer reads; the bookkeeping is the engine's own.
//
// Order tables: arrays of buckets, each the head of a chain of primitives
// (a primitive's first word links it to the next), into which z-sorted
// primitives are dropped by depth and then drawn bucket by bucket, far
// ones first. The primitive heap is the memory the renderer takes those
// primitives from during a scene.
#pragma once

#include <cstddef>

#include "engine/core/VxTypes.h"
#include "engine/math/VxVector.h"
#include "engine/token/VxToken.h"

struct vx_actor;

constexpr vx_uint8 VX_RES_CLASS_ORDER_TABLE = 43;

struct vx_order_table {
    void** buckets;  // size chain heads, a child block of the table
    vx_uint16 size;
    vx_order_table* next;  // the list of tables met in a frame
    vx_scalar min_z;
    vx_scalar max_z;
    vx_scalar sort_value;
    vx_scalar scale;
    vx_uint32 flags;
    vx_uint16 sort_type;
    vx_uint16 visits;
};
static_assert(offsetof(vx_order_table, size) == sizeof(void*));
static_assert(offsetof(vx_order_table, next) == 2 * sizeof(void*));
static_assert(offsetof(vx_order_table, min_z) == 3 * sizeof(void*));
static_assert(offsetof(vx_order_table, flags) == 3 * sizeof(void*) + 16);
static_assert(offsetof(vx_order_table, visits) == 3 * sizeof(void*) + 22);

struct vx_primitive_heap {
    void* start;
    vx_uint32 size;
    void* current;
};
static_assert(offsetof(vx_primitive_heap, size) == sizeof(void*));
static_assert(offsetof(vx_primitive_heap, current) == 2 * sizeof(void*));

// Called by the renderer with each primitive it puts into an order table
// and the three words the engine gave it for the model being drawn.
using vx_primitive_insert_cbfn = void (*)(void* primitive, void* arg1, void* arg2, void* arg3);

// Order-table flags.
constexpr vx_uint32 VX_OTF_RANGE_EVERY_MODEL = 0x1;
constexpr vx_uint32 VX_OTF_RANGE_ONE_MODEL = 0x2;
constexpr vx_uint32 VX_OTF_SORT_MIN = 0x8;
constexpr vx_uint32 VX_OTF_SORT_MAX = 0x10;
constexpr vx_uint32 VX_OTF_SORT_MIDDLE = 0x20;

// Sort types: a primitive's depth is the average, the nearest or the
// farthest of its vertex depths.
constexpr vx_uint16 VX_SORT_AVERAGE = 1;
constexpr vx_uint16 VX_SORT_NEAREST = 2;
constexpr vx_uint16 VX_SORT_FARTHEST = 3;

// ---- the engine's side ----

// A table of size buckets under the object database's root; z values,
// sort value and scale 0. Null when the database is not begun.
vx_order_table* VxZsOrderTableAllocate(vx_uint16 size, vx_uint32 flags, vx_uint16 sort_type);
void VxZsOrderTableFree(vx_order_table* table);
vx_order_table* VxZsActorOrderTableSet(vx_actor* actor, vx_order_table* table);
vx_order_table* VxZsActorOrderTableGet(vx_actor* actor);
vx_order_table* VxZsOrderTableClear(vx_order_table* table);
// Links primitive at the head of bucket index (ignored outside the table).
void VxZsOrderTablePrimitiveInsert(vx_order_table* table, void* primitive, vx_uint16 index);
// The bucket of a primitive of the given type with its vertex depths.
vx_uint16 VxZsPrimitiveBucketSelect(const vx_scalar* depths, vx_token primitive_type, vx_scalar min_z, vx_scalar max_z,
                                    vx_uint16 size, vx_uint16 sort_type);
void VxZsOrderTablePrimaryDisable();
// The static table a z-sort scene starts with.
vx_order_table* VxZsOrderTableDefault();
