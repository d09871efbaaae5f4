/*
 * Exercises the single scratchpad block: while it is held, a second allocation returns null and a
 * flush is refused, each reporting one failure to the recorder. Once it is freed, a smaller
 * request gets the same block back, a larger one gets a block of exactly that size, and a flush
 * after freeing empties it.
 */
#include <gtest/gtest.h>

#include "engine/core/VxScratch.h"
#include "engine/tests/VxTestSupport.h"

namespace {

TEST(Scratch, SecondAllocateWithoutFreeIsRefused)
{
    DiagRecorder rec;
    void* a = VxScratchAllocate(100);
    ASSERT_NE(a, nullptr);
    EXPECT_GE(VxScratchInquire(), 100u);
    EXPECT_EQ(VxScratchAllocate(10), nullptr);
    VxScratchFlush();
    ASSERT_EQ(DiagRecorder::failures.size(), 2u);
    EXPECT_EQ(DiagRecorder::failures[0], "Failure: Scratchpad not available");
    EXPECT_EQ(DiagRecorder::failures[1], "Failure: Scratchpad cannot be flushed while in use");
    VxScratchFree(a);
    EXPECT_EQ(VxScratchAllocate(50), a);  // big enough: the same block
    VxScratchFree(a);
    void* b = VxScratchAllocate(1000);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(VxScratchInquire(), 1000u);
    VxScratchFree(b);
    VxScratchFlush();
    EXPECT_EQ(VxScratchInquire(), 0u);
    EXPECT_EQ(VxScratchStringSize(), 512u);
    EXPECT_EQ(DiagRecorder::failures.size(), 2u);
}

}  // namespace
