#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "engine/core/VxMem.h"
#include "engine/core/VxResource.h"
#include "engine/tests/VxTestSupport.h"

namespace {

std::vector<std::string> g_log;

void LogFree(void* block, vx_uint8, vx_uint32) { g_log.push_back(static_cast<const char*>(block)); }

constexpr vx_uint8 kLogged = 201;
constexpr vx_uint8 kAligned16 = 202;
constexpr vx_uint8 kPlain = 203;

class Resources : public ::testing::Test {
protected:
    DiagRecorder rec;
    vx_resource_class logged{0, "LOGGED", kLogged, LogFree, 0};
    vx_resource_class aligned{0, "ALIGNED", kAligned16, nullptr, 16};
    void SetUp() override
    {
        g_log.clear();
        VxResClassIndexSet(kLogged, &logged);
        VxResClassIndexSet(kAligned16, &aligned);
    }
    void TearDown() override
    {
        VxResClassIndexSet(kLogged, nullptr);
        VxResClassIndexSet(kAligned16, nullptr);
    }
    // A block of the logged class whose text names it in the free log.
    static char* Named(void* parent, const char* name)
    {
        char* p = static_cast<char*>(VxResAllocate(parent, 16, kLogged));
        std::strcpy(p, name);
        return p;
    }
};

TEST_F(Resources, FreeRunsParentCallbackThenChildrenNewestFirst)
{
    char* root = Named(nullptr, "root");
    char* a = Named(root, "a");
    Named(root, "b");
    Named(a, "a1");
    VxResFree(root);
    EXPECT_EQ(g_log, (std::vector<std::string>{"root", "b", "a", "a1"}));
}

TEST_F(Resources, FreeNoCallbackSkipsOnlyTheBlockItself)
{
    char* root = Named(nullptr, "root");
    Named(root, "child");
    VxResFreeNoCallback(root);
    EXPECT_EQ(g_log, (std::vector<std::string>{"child"}));
}

// A free callback that frees its own parent: the block being freed is
// marked, so the second free returns at once instead of looping.
void* g_parentOfCycle = nullptr;
void FreeParent(void*, vx_uint8, vx_uint32) { VxResFree(g_parentOfCycle); }

TEST_F(Resources, CallbackFreeingItsParentIsCutShort)
{
    vx_resource_class cyc{0, "CYCLE", kPlain, FreeParent, 0};
    VxResClassIndexSet(kPlain, &cyc);
    g_parentOfCycle = Named(nullptr, "parent");
    VxResAllocate(g_parentOfCycle, 8, kPlain);
    VxResFree(g_parentOfCycle);
    EXPECT_EQ(g_log, (std::vector<std::string>{"parent"}));
    VxResClassIndexSet(kPlain, nullptr);
}

TEST_F(Resources, SizesAndClass)
{
    void* root = VxResAllocate(nullptr, 1, kPlain);
    EXPECT_EQ(VxResSize(root), 4u);
    EXPECT_EQ(VxResClass(root), kPlain);
    void* child = VxResAllocate(root, 10, kPlain);
    EXPECT_EQ(VxResSize(child), 12u);
    EXPECT_EQ(VxResSizeTotal(root), 16u);
    auto* bytes = static_cast<unsigned char*>(child);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(bytes[i], 0);
    EXPECT_EQ(VxResCheck(child, 0), 1);
    VxResFree(root);
}

TEST_F(Resources, DefaultAlignmentSuitsPointersAndDoubles)
{
    for (vx_uint32 size : {1u, 7u, 24u}) {
        void* p = VxResAllocate(nullptr, size, kPlain);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 16, 0u);
        VxResFree(p);
    }
}

TEST_F(Resources, BlockTooLargeForTheStoredSizeIsRefused)
{
    // 24 bits of 4-byte units, header included.
    const vx_uint32 tooBig = VX_RES_MAX_UNITS * 4u;
    EXPECT_EQ(VxResAllocate(nullptr, tooBig, kPlain), nullptr);
    EXPECT_EQ(VxResAllocate(nullptr, 0xFFFFFFFFu, kPlain), nullptr);
    EXPECT_TRUE(DiagRecorder::failures.empty());
}

TEST_F(Resources, AddMovesAndIsChildFollows)
{
    void* p1 = VxResAllocate(nullptr, 4, kPlain);
    void* p2 = VxResAllocate(nullptr, 4, kPlain);
    void* c = VxResAllocate(p1, 4, kPlain);
    EXPECT_EQ(VxResIsChild(p1, c), 1);
    EXPECT_EQ(VxResAdd(p2, c), c);
    EXPECT_EQ(VxResIsChild(p1, c), 0);
    EXPECT_EQ(VxResIsChild(p2, c), 1);
    EXPECT_EQ(VxResRemove(c), c);
    EXPECT_EQ(VxResIsChild(p2, c), 0);
    VxResFree(p1);
    VxResFree(p2);
    VxResFree(c);
}

vx_uint32 CollectChild(void* child, void* arg)
{
    auto* out = static_cast<std::vector<std::string>*>(arg);
    out->push_back(static_cast<const char*>(child));
    return out->size() == 2 ? 55u : 0u;
}

TEST_F(Resources, ChildEnumNewestFirstAndStopsOnNonZero)
{
    char* root = Named(nullptr, "root");
    Named(root, "one");
    Named(root, "two");
    Named(root, "three");
    std::vector<std::string> seen;
    EXPECT_EQ(VxResChildEnum(root, CollectChild, &seen), 55u);
    EXPECT_EQ(seen, (std::vector<std::string>{"three", "two"}));
    VxResFree(root);
}

TEST_F(Resources, StrDupAndClassIdentifier)
{
    void* root = VxResAllocate(nullptr, 4, kPlain);
    char* s = VxResStrDup(root, "name");
    EXPECT_STREQ(s, "name");
    EXPECT_EQ(VxResClass(s), VX_RES_CLASS_STRING);
    EXPECT_EQ(VxResIsChild(root, s), 1);
    VxResFree(root);
    EXPECT_STREQ(VxResClassIdentifier(kLogged), "LOGGED");
    EXPECT_STREQ(VxResClassIdentifier(kPlain), "<NULL>");
}

// An allocator that hands out addresses 8 bytes past a 16-byte boundary
// (and says it aligns to 8: the header holds pointers), and that never
// gives memory back, so freed headers can still be inspected.
struct OffsetArena {
    static inline std::vector<void*> blocks;
    static inline vx_int32 claimedAlign = 8;
    static void* Allocate(vx_uint32 size, vx_uint8)
    {
        auto* base = static_cast<unsigned char*>(std::aligned_alloc(16, (size + 64 + 15) / 16 * 16));
        blocks.push_back(base);
        return base + 8;
    }
    static void Free(void*) {}
    static vx_int32 Align(vx_uint8) { return claimedAlign; }
    static void Release()
    {
        for (void* b : blocks)
            std::free(b);
        blocks.clear();
    }
};

vx_allocator g_offsetAllocator = {"offset", OffsetArena::Allocate, OffsetArena::Free, nullptr, OffsetArena::Align};

TEST_F(Resources, ClassAlignmentAcrossTheZeroGap)
{
    vx_allocator* old = VxAllocatorSet(&g_offsetAllocator);
    OffsetArena::claimedAlign = 8;
    void* root = VxResAllocate(nullptr, 20, kAligned16);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(root) % 16, 0u);
    EXPECT_EQ(VxResClass(root), kAligned16);
    EXPECT_EQ(VxResSize(root), 20u);
    char* child = Named(root, "inner");
    EXPECT_EQ(VxResIsChild(root, child), 1);
    VxResFree(root);
    EXPECT_EQ(g_log, (std::vector<std::string>{"inner"}));
    // The memory is still there: the released header no longer checks.
    EXPECT_EQ(VxResCheck(root, 0), 0);
    EXPECT_EQ(VxResCheck(child, 0), 0);
    VxAllocatorSet(old);
    OffsetArena::Release();
}

TEST_F(Resources, AllocatorThatBreaksItsAlignmentIsReportedAndRefused)
{
    vx_allocator* old = VxAllocatorSet(&g_offsetAllocator);
    OffsetArena::claimedAlign = 16;  // a lie: blocks are 8 past a boundary
    EXPECT_EQ(VxResAllocate(nullptr, 20, kAligned16), nullptr);
    ASSERT_EQ(DiagRecorder::failures.size(), 1u);
    EXPECT_EQ(DiagRecorder::failures[0], "Failure: Memory allocator broke alignment");
    VxAllocatorSet(old);
    OffsetArena::Release();
    OffsetArena::claimedAlign = 8;
}

// An allocator that promises only 4-byte alignment and keeps to the
// letter of it: every block starts 4 bytes past a 16-byte boundary (so 4
// past an 8-byte one too). Blocks are exactly the size asked for, so the
// sanitizers see any step outside them, and free checks that it gets back
// what it handed out.
struct ShiftedHeap {
    static inline std::set<void*> live;
    static inline int strayFrees = 0;
    static void* Allocate(vx_uint32 size, vx_uint8)
    {
        auto* base = static_cast<unsigned char*>(std::malloc(size + 4));
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(base) % 16, 0u);
        live.insert(base + 4);
        return base + 4;
    }
    static void Free(void* block)
    {
        if (!live.erase(block)) {
            ++strayFrees;
            return;
        }
        std::free(static_cast<unsigned char*>(block) - 4);
    }
    static vx_int32 Align(vx_uint8) { return 4; }
};

vx_allocator g_shiftedAllocator = {"shifted", ShiftedHeap::Allocate, ShiftedHeap::Free, nullptr, ShiftedHeap::Align};

constexpr vx_uint8 kShifted = 204;

class ShiftedResources : public Resources, public ::testing::WithParamInterface<vx_int32> {};

// Headers hold pointers: they must sit on a pointer boundary even when the
// allocator aligns to 4 only, while the user pointer keeps the class's
// alignment and the header is still found across the gap.
TEST_P(ShiftedResources, HeadersStayAlignedUnderAnAllocatorThatAlignsToFour)
{
    const vx_int32 align = GetParam();
    vx_resource_class shifted{0, "SHIFTED", kShifted, LogFree, align};
    VxResClassIndexSet(kShifted, &shifted);
    vx_allocator* old = VxAllocatorSet(&g_shiftedAllocator);
    ShiftedHeap::strayFrees = 0;

    char* root = static_cast<char*>(VxResAllocate(nullptr, 13, kShifted));
    ASSERT_NE(root, nullptr);
    std::strcpy(root, "root");
    char* a = static_cast<char*>(VxResAllocate(root, 16, kShifted));
    ASSERT_NE(a, nullptr);
    std::strcpy(a, "a");
    char* b = Named(root, "b");
    char* inner = static_cast<char*>(VxResAllocate(a, 1, kShifted));
    ASSERT_NE(inner, nullptr);
    std::strcpy(inner, "i");
    for (void* p : {static_cast<void*>(root), static_cast<void*>(a), static_cast<void*>(inner)})
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % static_cast<std::uintptr_t>(align), 0u);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b) % 16, 0u);

    EXPECT_EQ(VxResClass(root), kShifted);
    EXPECT_EQ(VxResClass(b), kLogged);
    EXPECT_EQ(VxResSize(root), 16u);
    EXPECT_EQ(VxResSize(inner), 4u);
    EXPECT_EQ(VxResSizeTotal(root), 16u + 16u + 16u + 4u);
    EXPECT_EQ(VxResCheck(inner, 0), 1);
    EXPECT_EQ(VxResIsChild(a, inner), 1);
    EXPECT_EQ(VxResAdd(b, inner), inner);
    EXPECT_EQ(VxResIsChild(a, inner), 0);
    EXPECT_EQ(VxResIsChild(b, inner), 1);

    VxResFree(root);
    EXPECT_EQ(g_log, (std::vector<std::string>{"root", "b", "i", "a"}));
    EXPECT_TRUE(ShiftedHeap::live.empty());
    EXPECT_EQ(ShiftedHeap::strayFrees, 0);
    EXPECT_TRUE(DiagRecorder::failures.empty());
    VxAllocatorSet(old);
    VxResClassIndexSet(kShifted, nullptr);
}

INSTANTIATE_TEST_SUITE_P(ClassAlignments, ShiftedResources, ::testing::Values(4, 8, 16, 32));

// A pointer that is no block (memory a caller owns) is no child, and
// asking does not read in front of it.
TEST_F(Resources, ForeignMemoryIsNoChild)
{
    void* parent = VxResAllocate(nullptr, 4, kPlain);
    VxResAllocate(parent, 4, kPlain);
    auto* foreign = static_cast<unsigned char*>(std::malloc(4));
    EXPECT_EQ(VxResIsChild(parent, foreign), 0);
    std::free(foreign);
    VxResFree(parent);
}

TEST_F(Resources, ClassRegistryFindsAndCounts)
{
    vx_resource_class extra{0, "EXTRA_CLASS", kPlain, nullptr, 0};
    const vx_int32 before = VxResClassCount(nullptr);
    EXPECT_EQ(VxResClassAdd(&extra), &extra);
    EXPECT_EQ(VxResClassIndexQuery(kPlain), &extra);
    EXPECT_EQ(VxResClassFind("extra_*"), &extra);
    EXPECT_EQ(VxResClassCount(nullptr), before + 1);
    EXPECT_EQ(VxResClassRemove(&extra), &extra);
    EXPECT_EQ(VxResClassIndexQuery(kPlain), nullptr);
    EXPECT_EQ(VxResClassFind("EXTRA_CLASS"), nullptr);
    EXPECT_EQ(VxResClassCount(nullptr), before);
}

}  // namespace
