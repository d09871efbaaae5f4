/*
 * Checks the order-table helpers. A parameter table feeds VxZsPrimitiveBucketSelect depths, ranges
 * and sort types, and one test covers bucket insertion, clearing and attaching a table to an
 * actor.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/objdb/VxModelPrep.h"
#include "engine/objdb/VxObjDb.h"
#include "engine/objdb/VxOrderTable.h"
#include "engine/objdb/VxRenderer.h"
#include "engine/tests/VxTestSupport.h"

namespace {

// A line reads two depths and a point reads one; depths past those are ignored.
struct BucketCase {
    const char* name;
    vx_scalar depths[3];
    vx_token type;
    vx_scalar min_z, max_z;
    vx_uint16 size, sort_type;
    vx_uint16 bucket;
};

class BucketSelect : public ::testing::TestWithParam<BucketCase> {};

TEST_P(BucketSelect, PicksTheBucketOfThePrimitivesDepth)
{
    const BucketCase& c = GetParam();
    EXPECT_EQ(VxZsPrimitiveBucketSelect(c.depths, c.type, c.min_z, c.max_z, c.size, c.sort_type), c.bucket);
}

constexpr vx_scalar kNaN = std::numeric_limits<vx_scalar>::quiet_NaN();

// Worked cases with range 1 to 10: farthest 9 gives 8/9·256 = 227.6, so bucket 227. The average 6
// gives 142.2, so 142. Nearest 4 with size 9 gives 3. Results past the range clamp to size−1, and
// NaN goes there too.
INSTANTIATE_TEST_SUITE_P(
    Cases, BucketSelect,
    ::testing::Values(BucketCase{"farthest_of_a_triangle", {4, 5, 9}, VX_TOKEN_TRIANGLE, 1, 10, 256, 3, 227},
                      BucketCase{"beyond_the_range", {40, 50, 90}, VX_TOKEN_TRIANGLE, 1, 10, 256, 3, 255},
                      BucketCase{"before_the_range", {0, 0, 0}, VX_TOKEN_TRIANGLE, 1, 10, 256, 1, 0},
                      BucketCase{"average_of_a_triangle", {4, 5, 9}, VX_TOKEN_TRIANGLE, 1, 10, 256, 1, 142},
                      BucketCase{"nearest_of_a_line", {7, 4, 0}, VX_TOKEN_LINE, 1, 10, 9, 2, 3},
                      BucketCase{"a_point_takes_its_depth", {5.5f, 0, 0}, VX_TOKEN_POINT, 1, 10, 9, 3, 4},
                      BucketCase{"an_empty_range_scales_by_1000", {1.0025f, 0, 0}, VX_TOKEN_POINT, 1, 1, 1000, 1, 2},
                      BucketCase{
                          "a_depth_that_is_no_number_goes_last", {kNaN, 0, 0}, VX_TOKEN_POINT, 1, 10, 16, 1, 15}),
    [](const auto& info) { return CaseName(info.param.name); });

TEST(OrderTable, PrimitivesChainAtTheHeadOfTheirBucket)
{
    ASSERT_EQ(VxObjDbBegin(), VX_OK);
    // Four buckets, indices 0 to 3, so index 4 below is outside.
    vx_order_table* t = VxZsOrderTableAllocate(4, VX_OTF_SORT_MIN, VX_SORT_NEAREST);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->size, 4);
    EXPECT_EQ(t->sort_type, VX_SORT_NEAREST);
    void* a[2] = {};
    void* b[2] = {};
    VxZsOrderTablePrimitiveInsert(t, a, 2);
    VxZsOrderTablePrimitiveInsert(t, b, 2);
    VxZsOrderTablePrimitiveInsert(t, a, 4);  // outside: ignored
    // Each insert stores the old bucket head in the primitive's first slot and becomes the head,
    // so b links to a, and a, inserted into an empty bucket, ends the chain.
    EXPECT_EQ(t->buckets[2], b);
    EXPECT_EQ(b[0], a);
    EXPECT_EQ(a[0], nullptr);
    EXPECT_EQ(VxZsOrderTableClear(t)->buckets[2], nullptr);
    vx_actor* actor = VxActorAllocate(VX_ACTOR_NONE, nullptr);
    EXPECT_EQ(VxZsActorOrderTableSet(actor, t), t);
    EXPECT_EQ(VxZsActorOrderTableGet(actor), t);
    VxActorFree(actor);
    VxZsOrderTableFree(t);
    VxObjDbEnd();
}

}  // namespace
