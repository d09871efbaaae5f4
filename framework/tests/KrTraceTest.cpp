/*
 * Tests the trace and failure reports: formatted trace text reaches the debugger output cut to 255
 * characters, call lines reach only a listener that has been set, and each assertion or error
 * failure prints one line and counts one stop. Most tests first build a krtest::TraceCapture,
 * which collects the printed lines and replaces the default stop hook while it lives. The death
 * test builds none, so the default hook ends the program.
 */
#include "framework/KrTrace.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/tests/KrTestSupport.h"

namespace {

TEST(KrTrace, HandsFormattedTextToDebuggerOutputAndReturnsZero)
{
    krtest::TraceCapture capture;
    EXPECT_EQ(0, krTrace("There are %i Lights\n", 3));
    ASSERT_EQ(1u, capture.lines.size());
    EXPECT_EQ("There are 3 Lights\n", capture.lines[0]);
}

TEST(KrTrace, CutsLongTextTo255Characters)
{
    krtest::TraceCapture capture;
    std::string longText(400, 'a');
    krTrace("%s", longText.c_str());
    ASSERT_EQ(1u, capture.lines.size());
    // The 400 characters come back as 255, with no newline added.
    EXPECT_EQ(std::string(255, 'a'), capture.lines[0]);
}

// The call trace goes to the listener alone, formatted and cut like a
// trace line; without a listener it goes nowhere.
std::vector<std::string> g_calls;
void ListenToCalls(const char* line) { g_calls.emplace_back(line); }

TEST(KrTrace, CallLinesReachTheListenerOnly)
{
    krtest::TraceCapture capture;
    g_calls.clear();
    const kr::CallListener previous = kr::setCallListener(&ListenToCalls);
    krTraceCall("KrScene::load %d", 8);
    krTraceCall("%s", std::string(400, 'a').c_str());
    // setCallListener hands back the listener it replaces, so the call after it reaches no
    // listener.
    EXPECT_EQ(kr::setCallListener(nullptr), &ListenToCalls);
    krTraceCall("krHostFreeBuffers");
    // Putting the earlier listener back keeps this test's listener out of later tests.
    kr::setCallListener(previous);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"KrScene::load 8", std::string(255, 'a')}));
    EXPECT_TRUE(capture.lines.empty());
}

TEST(KrTrace, AssertionLineAndStop)
{
    krtest::TraceCapture capture;
    krAssertFailed("c:\\qel\\src\\main", 42, "theTitle");
    ASSERT_EQ(1u, capture.lines.size());
    EXPECT_EQ("Assert Failure: c:\\qel\\src\\main: 42: theTitle failed!\n", capture.lines[0]);
    EXPECT_EQ(1, krtest::stopCount());
}

TEST(KrTrace, ErrorLineAndStop)
{
    krtest::TraceCapture capture;
    krErrorFailed("pp", 7, "krPPDescend(getFp(),&formInfo,NULL,type)", -3);
    ASSERT_EQ(1u, capture.lines.size());
    EXPECT_EQ("Error: pp: 7: krPPDescend(getFp(),&formInfo,NULL,type) failed! rval = -3\n", capture.lines[0]);
    EXPECT_EQ(1, krtest::stopCount());
}

// The hook learns what the stop was for: the line without its kind, the
// source without its folders. Only the default hook is the default.
TEST(KrTrace, TheStopsReasonNamesTheSourceByItsFileName)
{
    // The hook is the default only before the capture takes it over.
    EXPECT_TRUE(kr::stopHookIsDefault());
    krtest::TraceCapture capture;
    EXPECT_FALSE(kr::stopHookIsDefault());
    krAssertFailed("c:\\qel\\src\\main", 42, "theTitle");
    // The "Assert Failure: " kind and the newline are dropped, and the folders are cut at
    // backslashes as well as slashes.
    EXPECT_STREQ(kr::stopReason(), "main: 42: theTitle failed!");
    krAssertFailed("/work/framework/KrSched.cpp", 142, "NULL != phase");
    EXPECT_STREQ(kr::stopReason(), "KrSched.cpp: 142: NULL != phase failed!");
    krErrorFailed("framework/pp/KrPPFile.cpp", 7, "krPPAscend(getFp(),&formInfo,0)", 0);
    EXPECT_STREQ(kr::stopReason(), "KrPPFile.cpp: 7: krPPAscend(getFp(),&formInfo,0) failed! rval = 0");
    EXPECT_EQ(3, krtest::stopCount());
}

int failingCall() { return 5; }
int succeedingCall() { return 0; }

TEST(KrTrace, VerifyReportsOnlyNonZeroResults)
{
    krtest::TraceCapture capture;
    // KR_VERIFY yields the call's own result and reports only when it is not zero.
    EXPECT_EQ(0, KR_VERIFY(succeedingCall()));
    EXPECT_TRUE(capture.lines.empty());
    EXPECT_EQ(5, KR_VERIFY(failingCall()));
    ASSERT_EQ(1u, capture.lines.size());
    // rfind from position 0 checks only that the line begins with "Error: ".
    EXPECT_EQ(0u, capture.lines[0].rfind("Error: ", 0));
    EXPECT_NE(std::string::npos, capture.lines[0].find(": failingCall() failed! rval = 5\n"));
}

TEST(KrTraceDeathTest, FailedAssertionStopsTheProgramByDefault)
{
    // The empty pattern accepts any output, so only the program's death is checked.
    EXPECT_DEATH(
        {
            int* p = nullptr;
            KR_ASSERT(p != nullptr);
        },
        "");
}

}  // namespace
