#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/VxDiag.h"
#include "engine/core/VxLevelBudget.h"
#include "engine/core/VxMem.h"
#include "engine/core/VxResource.h"
#include "engine/core/VxScratch.h"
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

// While a file is named, a failure ends with the file being read (the
// innermost, its line end kept last) unless its words name the file
// already, by its whole name or its last part; a warning stays as it is.
// An empty name hides the ones around it; each scope's end names the one
// around it again.
TEST_F(Diag, AFailureNamesTheFileBeingRead)
{
    EXPECT_EQ(VxDiagFileQuery(), nullptr);
    {
        const VxDiagFileScope map("demo2.map");
        {
            const VxDiagFileScope model("..\\media\\demo2.mod");
            EXPECT_STREQ(VxDiagFileQuery(), "..\\media\\demo2.mod");
            VxFailure("model has no faces (%s)", "door_panel");
            VxFailure("PRELIGHT: Bad number of vertices.\n");
            VxFailure("Could not read demo2.mod.");
            VxWarning("Model %s has no faces.", "door_panel");
            VxFatal("datafile", 1824, "Invald file primitive call");
            {
                const VxDiagFileScope none(nullptr);
                EXPECT_EQ(VxDiagFileQuery(), nullptr);
                VxFailure("unnamed");
            }
        }
        VxFailure("Error opening Map file demo2.map.");
        VxFailure("level");
    }
    EXPECT_EQ(VxDiagFileQuery(), nullptr);
    VxFailure("after");
    EXPECT_EQ(
        DiagRecorder::failures,
        (std::vector<std::string>{"Failure: model has no faces (door_panel) (reading ..\\media\\demo2.mod)",
                                  "Failure: PRELIGHT: Bad number of vertices. (reading ..\\media\\demo2.mod)\n",
                                  "Failure: Could not read demo2.mod.",
                                  "FATAL datafile:1824\nInvald file primitive call (reading ..\\media\\demo2.mod)",
                                  "Failure: unnamed", "Failure: Error opening Map file demo2.map.",
                                  "Failure: level (reading demo2.map)", "Failure: after"}));
    EXPECT_EQ(DiagRecorder::warnings, std::vector<std::string>{"Warning: Model door_panel has no faces."});
}

// Every failure reported is counted, whatever the handler does with it;
// warnings are not.
TEST_F(Diag, FailuresAreCountedAndWarningsAreNot)
{
    const vx_uint32 before = VxDiagFailureCount();
    VxWarning("a warning");
    EXPECT_EQ(VxDiagFailureCount(), before);
    VxFailure("one");
    VxFatal("datafile", 1, "two");
    VxAssert("three", "file", 3);
    EXPECT_EQ(VxDiagFailureCount(), before + 3);
    EXPECT_EQ(DiagRecorder::failures.size(), 3u);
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

// The level's memory budget: what fits is charged; a piece that would pass
// it is refused, the level not charged, and the first refusal of a file in
// a level warned about naming the file and the piece; a new level starts
// with nothing charged and warns again; a give-back of an earlier level's
// charge changes nothing of the new one's.
TEST_F(Diag, TheLevelsMemoryBudgetRefusesWhatWouldPassItNamingTheFileOnce)
{
    VxLevelBudgetNewLevel();
    const std::uint32_t level = VxLevelBudgetLevel();
    EXPECT_TRUE(VxLevelBudgetTake(VX_LEVEL_BUDGET_BYTES - 1024, "a.mod", "model %s", "big"));
    EXPECT_FALSE(VxLevelBudgetTake(2048, "a.mod", "model %s", "door"));
    EXPECT_FALSE(VxLevelBudgetTake(4096, "a.mod", "model %s", "lift"));
    {
        const VxDiagFileScope reading("b.pix");
        EXPECT_FALSE(VxLevelBudgetTake(VX_LEVEL_BUDGET_BYTES, nullptr, "picture %s", "sky"));
    }
    EXPECT_TRUE(VxLevelBudgetTake(1024, "a.mod", "model %s", "key"));
    EXPECT_EQ(VxLevelBudgetCharged(), VX_LEVEL_BUDGET_BYTES);
    EXPECT_EQ(
        DiagRecorder::warnings,
        (std::vector<std::string>{"Warning: a.mod: model door (2 KB) would pass the level's memory budget; left out",
                                  "Warning: b.pix: picture sky (" + std::to_string(VX_LEVEL_BUDGET_BYTES / 1024) +
                                      " KB) would pass the level's memory budget; left out"}));

    VxLevelBudgetNewLevel();
    EXPECT_NE(VxLevelBudgetLevel(), level);
    EXPECT_EQ(VxLevelBudgetCharged(), 0u);
    EXPECT_TRUE(VxLevelBudgetTake(4096, "a.mod", "model %s", "lift"));
    VxLevelBudgetGiveBack(4096, level);
    EXPECT_EQ(VxLevelBudgetCharged(), 4096u);
    EXPECT_FALSE(VxLevelBudgetTake(VX_LEVEL_BUDGET_BYTES, "a.mod", "model %s", "big"));
    EXPECT_EQ(DiagRecorder::warnings.size(), 3u);
    VxLevelBudgetNewLevel();
}

// A charge held: given back when its holder goes or takes again, passed on
// when moved, and given back to no later level.
TEST_F(Diag, ALevelChargeIsGivenBackByItsHolderOnce)
{
    VxLevelBudgetNewLevel();
    {
        VxLevelCharge first;
        EXPECT_TRUE(first.Take(1000, "a.3da", "door's frames"));
        EXPECT_TRUE(first.Take(3000, "a.3da", "door's frames"));
        EXPECT_EQ(VxLevelBudgetCharged(), 3000u);
        VxLevelCharge second = std::move(first);
        EXPECT_EQ(first.Bytes(), 0u);
        EXPECT_EQ(second.Bytes(), 3000u);
        EXPECT_FALSE(first.Take(VX_LEVEL_BUDGET_BYTES, "a.3da", "lift's tables"));
        EXPECT_EQ(VxLevelBudgetCharged(), 3000u);
    }
    EXPECT_EQ(VxLevelBudgetCharged(), 0u);
    VxLevelCharge old;
    EXPECT_TRUE(old.Take(5000, "a.3da", "door's frames"));
    VxLevelBudgetNewLevel();
    EXPECT_TRUE(VxLevelBudgetTake(100, "a.mod", "model %s", "key"));
    old.GiveBack();
    EXPECT_EQ(VxLevelBudgetCharged(), 100u);
    VxLevelBudgetNewLevel();
}

// An allocation a file sizes that the allocator cannot give is a failure
// naming the piece and the file being read, not an end by abort.
TEST_F(Diag, AnAllocationTheAllocatorCannotGiveIsAFailureNamingTheFile)
{
    const VxDiagFileScope reading("..\\media\\door_slide.3da");
    bool after = false;
    EXPECT_FALSE(VxLevelAllocate("an animated node's frames", [&] {
        throw std::bad_alloc();
        after = true;
    }));
    EXPECT_FALSE(after);
    EXPECT_EQ(DiagRecorder::failures, std::vector<std::string>{"Failure: Out of memory for an animated node's frames "
                                                               "(reading ..\\media\\door_slide.3da)"});
    int made = 0;
    EXPECT_TRUE(VxLevelAllocate("a table", [&] { made = 1; }));
    EXPECT_EQ(made, 1);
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

}  // namespace
