/*
 * Tests the engine's memory calls. It swaps in an allocator that leaves its blocks dirty, to show
 * that VxMemCalloc zeroes them and that alignment follows the allocator in use, then restores the
 * old allocator.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "engine/core/VxMem.h"
#include "engine/core/VxResource.h"

namespace {

// An allocator that fills its blocks with garbage, so zeroing shows.
void* DirtyAllocate(vx_uint32 size, vx_uint8)
{
    void* p = std::malloc(size ? size : 1);
    std::memset(p, 0xAA, size);
    return p;
}

vx_allocator g_dirty = {"dirty", DirtyAllocate, std::free, nullptr, nullptr};

TEST(Memory, EveryBlockIsZeroed)
{
    vx_allocator* old = VxAllocatorSet(&g_dirty);
    auto* p = static_cast<unsigned char*>(VxMemCalloc(3, 4, VX_RES_CLASS_STRING));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(p[i], 0) << i;
    VxMemFree(p);
    EXPECT_EQ(VxMemAlign(0), 0);  // no align operation
    EXPECT_EQ(VxMemInquire(0), 0u);
    VxAllocatorSet(old);
    EXPECT_EQ(VxMemAlign(0), 16);
}

// 0x10000 x 0x10001 = 0x100010000, which needs 33 bits, so the block's size cannot be formed.
TEST(Memory, CallocRefusesAProductThatOverflows) { EXPECT_EQ(VxMemCalloc(0x10000, 0x10001, 0), nullptr); }

TEST(Memory, StrDup)
{
    char* s = VxMemStrDup("hello");
    EXPECT_STREQ(s, "hello");
    VxMemFree(s);
}

}  // namespace
