/*
 * Tests of exception frames. VxExceptionTry runs a body under a frame, and a throw resumes at the
 * innermost frame with the thrown type. Resources allocated under the frame's resource are freed,
 * and the thrown value can be fetched afterwards. A throw with no frame open is reported as a
 * failure. Each test registers a class numbered 200 whose free callback counts calls, and removes
 * it afterwards.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "engine/core/VxException.h"
#include "engine/core/VxResource.h"
#include "engine/tests/VxTestSupport.h"

namespace {

int g_freed = 0;
void CountFree(void*, vx_uint8, vx_uint32) { ++g_freed; }

class Exceptions : public ::testing::Test {
protected:
    DiagRecorder rec;
    vx_resource_class counted{0, "COUNTED", 200, CountFree, 0};
    void SetUp() override
    {
        g_freed = 0;
        VxResClassIndexSet(200, &counted);
    }
    void TearDown() override { VxResClassIndexSet(200, nullptr); }
};

void AllocateThenThrow(void*)
{
    // Both blocks sit in the frame's resource tree, one as the other's child, so the throw frees
    // two.
    void* parent = VxExceptionResource();
    void* a = VxResAllocate(parent, 10, 200);
    VxResAllocate(a, 10, 200);
    VxExceptionThrow(7, 1234);
    ADD_FAILURE() << "throw returned";
}

TEST_F(Exceptions, ThrowResumesWithTypeAndFreesTheFrameSubtree)
{
    EXPECT_EQ(VxExceptionTry(AllocateThenThrow, nullptr), 7);
    EXPECT_EQ(g_freed, 2);
    std::intptr_t value = 0;
    EXPECT_EQ(VxExceptionValueFetch(7, &value), 7);
    EXPECT_EQ(value, 1234);
    // Once Try returns, no frame is left, so there is no frame resource.
    EXPECT_EQ(VxExceptionResource(), nullptr);
    EXPECT_TRUE(DiagRecorder::failures.empty());
}

void NestedBody(void* result)
{
    *static_cast<int*>(result) = VxExceptionTry(AllocateThenThrow, nullptr);
    // Thrown to the outer frame after the inner Try has already returned 7.
    VxExceptionThrow(9, 0);
}

TEST_F(Exceptions, InnerFramesCatchFirst)
{
    int inner = 0;
    EXPECT_EQ(VxExceptionTry(NestedBody, &inner), 9);
    EXPECT_EQ(inner, 7);
    // A body that returns normally makes Try return 0.
    EXPECT_EQ(VxExceptionTry([](void*) {}, nullptr), 0);
    EXPECT_EQ(VxExceptionResource(), nullptr);
}

TEST_F(Exceptions, SavedFrameWithTheMacro)
{
    // Volatile so the 1 written before the throw is still read when control comes back through the
    // macro.
    volatile int reached = 0;
    vx_exception_frame* frame = VxExceptionBegin();
    ASSERT_NE(frame, nullptr);
    // The macro gives 0 on first return and the thrown type on resume, so the default case turns 1
    // into 11 and the line setting 2 never runs.
    switch (VX_EXCEPTION_SAVE(frame)) {
    case 0:
        reached = 1;
        VxExceptionThrow(3, 0);
        reached = 2;
        break;
    default: reached = reached + 10; break;
    }
    EXPECT_EQ(reached, 11);
    EXPECT_EQ(VxExceptionResource(), nullptr);
}

TEST_F(Exceptions, EmptyStackReportsUnhandled)
{
    // Ending with no frame open is reported as the first failure; the throw with none open is the
    // second, naming type 5.
    VxExceptionEnd();
    VxExceptionThrow(5, 0);
    ASSERT_EQ(DiagRecorder::failures.size(), 2u);
    EXPECT_EQ(DiagRecorder::failures[0], "Failure: Unhandled exception: 0");
    EXPECT_EQ(DiagRecorder::failures[1], "Failure: Unhandled exception: 5");
    std::intptr_t v = 99;
    EXPECT_EQ(VxExceptionValueFetch(0, &v), 0);
    EXPECT_EQ(v, 99);
}

}  // namespace
