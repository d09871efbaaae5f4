#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <string>

#include "engine/core/VxDiag.h"
#include "engine/core/VxException.h"
#include "engine/core/VxMem.h"
#include "engine/core/VxResource.h"
#include "engine/core/VxScratch.h"
#include "engine/core/VxStdLib.h"
#include "engine/tests/VxTestSupport.h"

namespace {

class Diag : public ::testing::Test {
protected:
    DiagRecorder rec;
};

TEST_F(Diag, MessagesReachTheHandlerInTheirExactForm)
{
    VxWarning("x=%d", 5);
    VxFailure("bad %s", "thing");
    VxFatal("model.c", 42, "lost %d", 3);
    VxAssert("n > 0", "list.c", 7);
    VxUAssert("p != 0", "res.c", 9);
    ASSERT_EQ(DiagRecorder::warnings.size(), 1u);
    EXPECT_EQ(DiagRecorder::warnings[0], "Warning: x=5");
    ASSERT_EQ(DiagRecorder::failures.size(), 4u);
    EXPECT_EQ(DiagRecorder::failures[0], "Failure: bad thing");
    EXPECT_EQ(DiagRecorder::failures[1], "FATAL model.c:42\nlost 3");
    EXPECT_EQ(DiagRecorder::failures[2], "ASSERTION FAILED list.c:7: \"n > 0\"\n");
    EXPECT_EQ(DiagRecorder::failures[3], "ASSERTION FAILED res.c:9: \"p != 0\"\n");
}

TEST_F(Diag, LongMessagesAreCutToTheBuffer)
{
    const std::string longText(300, 'a');
    VxWarning("%s", longText.c_str());
    ASSERT_EQ(DiagRecorder::warnings.size(), 1u);
    EXPECT_EQ(DiagRecorder::warnings[0].size(), static_cast<size_t>(VX_DIAG_MESSAGE_SIZE - 1));
    EXPECT_EQ(DiagRecorder::warnings[0], "Warning: " + longText.substr(0, VX_DIAG_MESSAGE_SIZE - 1 - 9));
}

TEST_F(Diag, ArgumentsFromTheScratchStringSurviveFormatting)
{
    std::strcpy(VxScratchString(), "shared");
    VxFailure("%s/%s", VxScratchString(), VxScratchString());
    EXPECT_EQ(DiagRecorder::failures.at(0), "Failure: shared/shared");
}

TEST_F(Diag, SettingNullRestoresTheDefaults)
{
    vx_diaghandler* mine = VxDiagHandlerQuery();
    EXPECT_EQ(VxDiagHandlerSet(nullptr), mine);
    EXPECT_STREQ(VxDiagHandlerQuery()->identifier, "Stdio DiagHandler");
    VxDiagHandlerSet(mine);

    vx_allocator other = *VxAllocatorDefault();
    other.identifier = "other";
    VxAllocatorSet(&other);
    EXPECT_EQ(VxAllocatorSet(nullptr), &other);
    EXPECT_STREQ(VxAllocatorQuery()->identifier, "malloc");
}

TEST(DiagDefault, FailureEndsTheCoreAndExitsWithTen)
{
    EXPECT_EXIT(
        {
            VxDiagHandlerSet(nullptr);
            VxDiagCoreEndSet([]() -> vx_error {
                std::fputs("core ended\n", stderr);
                return 0;
            });
            VxFailure("x=%d", 5);
        },
        ::testing::ExitedWithCode(10), "core ended\nFailure: x=5\n");
}

TEST(DiagDefault, WarningGoesToStandardErrorWithALineFeed)
{
    vx_diaghandler* old = VxDiagHandlerSet(nullptr);
    ::testing::internal::CaptureStderr();
    VxWarning("careful %d", 2);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Warning: careful 2\n");
    VxDiagHandlerSet(old);
}

TEST(DiagDefault, MissingOperationAborts)
{
    static vx_diaghandler noFailure{"no failure", DiagRecorder::Warning, nullptr};
    EXPECT_EXIT(
        {
            VxDiagHandlerSet(&noFailure);
            VxFailure("gone");
        },
        ::testing::KilledBySignal(SIGABRT), "");
}

TEST(Log, PrintfIsCutToTheScratchString)
{
    const std::string longText(700, 'z');
    ::testing::internal::CaptureStderr();
    const int n = VxLogPrintf("%s", longText.c_str());
    const std::string out = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(n, 511);
    EXPECT_EQ(out, longText.substr(0, 511));
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(VxLogPrintf("n=%d\n", 4), 4);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "n=4\n");
}

TEST(LastError, SetReturnsTypeAndGetReadsIt)
{
    EXPECT_EQ(VxLastErrorSet(3, 77), 3u);
    EXPECT_EQ(VxLastErrorGet(), 3u);
    EXPECT_EQ(VxLastErrorValueGet(), 77);
}

// ---------------------------------------------------------------- memory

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
    for (int i = 0; i < 12; ++i) EXPECT_EQ(p[i], 0) << i;
    VxMemFree(p);
    EXPECT_EQ(VxMemAlign(0), 0);  // no align operation
    EXPECT_EQ(VxMemInquire(0), 0u);
    VxAllocatorSet(old);
    EXPECT_EQ(VxMemAlign(0), 16);
}

TEST(Memory, CallocRefusesAProductThatOverflows)
{
    EXPECT_EQ(VxMemCalloc(0x10000, 0x10001, 0), nullptr);
}

TEST(Memory, StrDup)
{
    char* s = VxMemStrDup("hello");
    EXPECT_STREQ(s, "hello");
    VxMemFree(s);
}

// ---------------------------------------------------------------- formatting

int CallVSprintfN(char* buffer, vx_uint32 size, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int n = VxVSprintfN(buffer, size, format, args);
    va_end(args);
    return n;
}

struct BoundedCase {
    vx_uint32 size;
    const char* text;
    int vReturn;     // VxVSprintfN: characters written
    int nReturn;     // VxSprintfN: the whole length
    const char* expect;
};

class Bounded : public ::testing::TestWithParam<BoundedCase> {};

TEST_P(Bounded, NeverWritesPastTheSize)
{
    const BoundedCase& c = GetParam();
    for (int form = 0; form < 2; ++form) {
        char buffer[2100];
        std::memset(buffer, '#', sizeof buffer);
        const int n = form == 0 ? CallVSprintfN(buffer, c.size, "%s", c.text) : VxSprintfN(buffer, c.size, "%s", c.text);
        EXPECT_EQ(n, form == 0 ? c.vReturn : c.nReturn);
        if (c.size > 0) {
            EXPECT_STREQ(buffer, c.expect);
        }
        EXPECT_EQ(buffer[c.size], '#') << "wrote past the size";
    }
}

const std::string kLong(2000, 'q');

INSTANTIATE_TEST_SUITE_P(Format, Bounded,
                         ::testing::Values(BoundedCase{4, "0123456789", 3, 10, "012"},
                                           BoundedCase{11, "0123456789", 10, 10, "0123456789"},
                                           BoundedCase{1, "abc", 0, 3, ""}, BoundedCase{0, "abc", 0, 3, ""},
                                           BoundedCase{2050, kLong.c_str(), 2000, 2000, kLong.c_str()}));

TEST(Format, WrappersKeepStandardMeaningsWithNormalisedSigns)
{
    char buffer[32];
    EXPECT_EQ(VxSprintf(buffer, "%d-%s", 12, "ab"), 5);
    EXPECT_STREQ(buffer, "12-ab");
    int a = 0, b = 0;
    EXPECT_EQ(VxSScanf("3 4", "%d %d", &a, &b), 2);
    EXPECT_EQ(a + b, 7);
    EXPECT_EQ(VxMemCmp("abc", "abd", 3), -1);
    EXPECT_EQ(VxMemCmp("abz", "abd", 3), 1);
    EXPECT_EQ(VxStrCmp("b", "a"), 1);
    EXPECT_EQ(VxStrCmp("a", "a"), 0);
    EXPECT_EQ(VxStrICmp("ABC", "abc"), 0);
    EXPECT_EQ(VxStrNICmp("ABCx", "abcy", 3), 0);
    EXPECT_EQ(VxStrToL("0x10", nullptr, 16), 16);
}

// ---------------------------------------------------------------- exceptions

int g_freed = 0;
void CountFree(void*, vx_uint8, vx_uint32)
{
    ++g_freed;
}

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
    EXPECT_EQ(VxExceptionResource(), nullptr);
    EXPECT_TRUE(DiagRecorder::failures.empty());
}

void NestedBody(void* result)
{
    *static_cast<int*>(result) = VxExceptionTry(AllocateThenThrow, nullptr);
    VxExceptionThrow(9, 0);
}

TEST_F(Exceptions, InnerFramesCatchFirst)
{
    int inner = 0;
    EXPECT_EQ(VxExceptionTry(NestedBody, &inner), 9);
    EXPECT_EQ(inner, 7);
    EXPECT_EQ(VxExceptionTry([](void*) {}, nullptr), 0);
    EXPECT_EQ(VxExceptionResource(), nullptr);
}

TEST_F(Exceptions, SavedFrameWithTheMacro)
{
    volatile int reached = 0;
    vx_exception_frame* frame = VxExceptionBegin();
    ASSERT_NE(frame, nullptr);
    switch (VX_EXCEPTION_SAVE(frame)) {
    case 0:
        reached = 1;
        VxExceptionThrow(3, 0);
        reached = 2;
        break;
    default:
        reached = reached + 10;
        break;
    }
    EXPECT_EQ(reached, 11);
    EXPECT_EQ(VxExceptionResource(), nullptr);
}

TEST_F(Exceptions, EmptyStackReportsUnhandled)
{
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
