/*
 * Manages z-sort order tables: one static default table that is reset for each scene, tables
 * allocated as resource blocks under the object database root, and the link from an actor to its
 * table. Primitives are chained into buckets through their first word, and
 * VxZsPrimitiveBucketSelect maps a primitive's vertex depths to a bucket index spread over the
 * table's z range.
 */
#include "engine/objdb/VxOrderTable.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/VxResource.h"
#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxModelPrep.h"
#include "engine/objdb/VxObjDb.h"
#include "engine/objdb/VxRenderer.h"

namespace {

// The table z-sort scenes start with; reset by each scene begin.
vx_order_table g_default_table;
// The default table's 256 chain heads, zeroed on each VxZsOrderTableDefault call.
void* g_default_buckets[256];

// Gives buckets per unit of depth; a range under 0.001, negative ones included, gives 1000
// instead.
vx_scalar Scale(vx_uint16 size, vx_scalar min_z, vx_scalar max_z)
{
    const vx_scalar range = max_z - min_z;
    return range < 0.001f ? 1000.0f : size / range;
}

}  // namespace

vx_order_table* VxZsOrderTableDefault()
{
    g_default_table = vx_order_table{};
    g_default_table.buckets = g_default_buckets;
    g_default_table.size = 256;
    g_default_table.min_z = 1.0f;
    g_default_table.max_z = 10.0f;
    // Equals 1 / (max_z - min_z) for the z bounds set above.
    g_default_table.scale = 1.0f / 9.0f;
    g_default_table.sort_type = VX_SORT_AVERAGE;
    std::memset(g_default_buckets, 0, sizeof g_default_buckets);
    return &g_default_table;
}

vx_order_table* VxZsOrderTableAllocate(vx_uint16 size, vx_uint32 flags, vx_uint16 sort_type)
{
    void* root = VxObjDbRoot();
    if (!root || size == 0) return nullptr;
    auto* t = static_cast<vx_order_table*>(VxResAllocate(root, sizeof(vx_order_table), VX_RES_CLASS_ORDER_TABLE));
    if (!t) return nullptr;
    // Bucket contents are not set here; VxZsOrderTableClear empties them.
    t->buckets = static_cast<void**>(VxResAllocate(t, size * sizeof(void*), VX_RES_CLASS_ORDER_TABLE));
    if (!t->buckets) {
        VxResFree(t);
        return nullptr;
    }
    t->size = size;
    t->flags = flags;
    t->sort_type = sort_type;
    return t;
}

void VxZsOrderTableFree(vx_order_table* table)
{
    if (table) VxResFree(table);
}

vx_order_table* VxZsActorOrderTableSet(vx_actor* actor, vx_order_table* table)
{
    // Get casts render_data back, so whatever is stored there is read as an order table.
    if (actor) actor->render_data = table;
    return table;
}

vx_order_table* VxZsActorOrderTableGet(vx_actor* actor)
{
    return actor ? static_cast<vx_order_table*>(actor->render_data) : nullptr;
}

vx_order_table* VxZsOrderTableClear(vx_order_table* table)
{
    if (table && table->buckets) std::fill(table->buckets, table->buckets + table->size, nullptr);
    return table;
}

void VxZsOrderTablePrimitiveInsert(vx_order_table* table, void* primitive, vx_uint16 index)
{
    // The primitive's first word is overwritten with the link, and the newest insert heads the
    // chain.
    if (!table || !primitive || index >= table->size) return;
    *static_cast<void**>(primitive) = table->buckets[index];
    table->buckets[index] = primitive;
}

vx_uint16 VxZsPrimitiveBucketSelect(const vx_scalar* depths, vx_token primitive_type, vx_scalar min_z, vx_scalar max_z,
                                    vx_uint16 size, vx_uint16 sort_type)
{
    vx_scalar z = 0.0f;
    // A point uses its one depth; an unknown type keeps z at 0 and lands in bucket 0.
    if (primitive_type == VX_TOKEN_POINT) {
        z = depths[0];
    } else if (primitive_type == VX_TOKEN_LINE) {
        switch (sort_type) {
        case VX_SORT_AVERAGE: z = (depths[0] + depths[1]) * 0.5f; break;
        case VX_SORT_NEAREST: z = std::min(depths[0], depths[1]); break;
        case VX_SORT_FARTHEST: z = std::max(depths[0], depths[1]); break;
        default: z = depths[0]; break;
        }
    } else if (primitive_type == VX_TOKEN_TRIANGLE) {
        switch (sort_type) {
        case VX_SORT_AVERAGE: z = (depths[0] + depths[1] + depths[2]) * 0.33333334f; break;
        case VX_SORT_NEAREST: z = std::min({depths[0], depths[1], depths[2]}); break;
        case VX_SORT_FARTHEST: z = std::max({depths[0], depths[1], depths[2]}); break;
        default: z = depths[0]; break;
        }
    }
    if (size == 0) return 0;
    // Taken in double and bounded before the conversion: a depth far
    // beyond the range (or not a number) lands in the last bucket.
    const double at = static_cast<double>(Scale(size, min_z, max_z)) * std::max(z - min_z, 0.0f);
    // Example with size 256, min_z 1 and max_z 10 (scale 28.44): z 5.5 gives 128, z 0.5 is clamped
    // to 0 and gives bucket 0, and z 20 gives 540, which becomes 255.
    if (!(at < size)) return static_cast<vx_uint16>(size - 1);
    return static_cast<vx_uint16>(at);
}

// Clears the object database's primary order table pointer.
void VxZsOrderTablePrimaryDisable() { VxObjDbState()->primary_order_table = nullptr; }
