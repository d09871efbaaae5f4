/*
 * Exercises KrEventTable, which keeps a node per message holding handler records in priority
 * order. Dispatch calls each enabled handler in turn and returns an answer set by the last handler
 * it reaches, with a disabled one giving the disabled answer, or 2 when the message has no node or
 * no handlers. Nodes and handlers can be disabled, removed or reprioritised, even from inside a
 * running dispatch. A fixture owns the probe handlers and a log of which ran, and
 * kr::setAllocFailAfter forces allocation failures.
 */
#include "framework/KrEventTable.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/tests/VxTestCaseName.h"
#include "framework/KrMemory.h"
#include "framework/KrPriorityQueue.h"
#include "framework/tests/KrTestSupport.h"

namespace {

using win32::WM_KEYDOWN;
using win32::WM_PAINT;

// A handler object: logs its name, runs an optional action and answers.
struct Probe {
    std::string name;
    int answer;
    std::vector<std::string>* log;
    std::function<void()> action;
};

int probeHandler(std::uint32_t, KrEventRecord*, void* object)
{
    auto* probe = static_cast<Probe*>(object);
    probe->log->push_back(probe->name);
    // Copied before the call because the action may reset probe->action, which would otherwise
    // destroy the closure while it runs.
    std::function<void()> action = probe->action;
    if (action) action();
    return probe->answer;
}

class KrEventTableTest : public ::testing::Test {
protected:
    // Probes are heap-allocated so the returned reference stays valid as the vector grows; the
    // destructor frees them.
    Probe& probe(const std::string& name, int answer)
    {
        probes.push_back(new Probe{name, answer, &log, {}});
        return *probes.back();
    }
    ~KrEventTableTest() override
    {
        for (Probe* p : probes)
            delete p;
    }
    // Clears the log so each check sees only the handlers of this dispatch.
    int dispatch(std::uint32_t message)
    {
        log.clear();
        KrEventRecord record = {nullptr, message, 0, 0};
        return table.dispatch(message, &record);
    }

    KrEventTable table;
    std::vector<Probe*> probes;
    std::vector<std::string> log;
};

struct DispatchCase {
    const char* what;
    std::vector<int> answers;  // one handler per answer, registered in order
    int disabledHandler;       // index of a disabled handler, or -1
    bool nodeDisabled;
    int expected;
    std::vector<std::string> ran;
};

// Runs the same fixture once per DispatchCase value.
class KrEventDispatchTest : public KrEventTableTest, public ::testing::WithParamInterface<DispatchCase> {};

TEST_P(KrEventDispatchTest, ResultAndHandlerOrder)
{
    const DispatchCase& c = GetParam();
    std::vector<KrEventHandler*> records;
    for (std::size_t i = 0; i < c.answers.size(); ++i)
        records.push_back(table.addHandler(WM_PAINT, &probeHandler, &probe("h" + std::to_string(i), c.answers[i])));
    if (c.disabledHandler >= 0) {
        // Disabling returns 1 when the message and record are found.
        EXPECT_EQ(1, table.disableHandler(WM_PAINT, records[c.disabledHandler]));
    }
    if (c.nodeDisabled) {
        EXPECT_EQ(1, table.disableMessage(WM_PAINT));
    }
    EXPECT_EQ(c.expected, dispatch(WM_PAINT)) << c.what;
    EXPECT_EQ(c.ran, log) << c.what;
}

// Each handler runs whatever earlier ones answered. The result follows the last handler in the
// list, and a disabled one there gives Disabled even after h0 handled.
INSTANTIATE_TEST_SUITE_P(
    Cases, KrEventDispatchTest,
    ::testing::Values(DispatchCase{"one handler that handles", {1}, -1, false, KrEventTable::Handled, {"h0"}},
                      DispatchCase{"one handler that declines", {0}, -1, false, KrEventTable::NotHandled, {"h0"}},
                      DispatchCase{
                          "the later handler declines", {1, 0}, -1, false, KrEventTable::NotHandled, {"h0", "h1"}},
                      DispatchCase{"the later handler handles", {0, 7}, -1, false, KrEventTable::Handled, {"h0", "h1"}},
                      DispatchCase{"disabled last handler", {1, 1}, 1, false, KrEventTable::Disabled, {"h0"}},
                      DispatchCase{"disabled first handler", {1, 0}, 0, false, KrEventTable::NotHandled, {"h1"}},
                      DispatchCase{"disabled node", {1, 1}, -1, true, KrEventTable::Disabled, {}}),
    [](const ::testing::TestParamInfo<DispatchCase>& info) { return CaseName(info.param.what); });

TEST_F(KrEventTableTest, MessageWithoutNodeAsksForDefaultProcessing)
{
    table.addHandler(WM_PAINT, &probeHandler, &probe("p", 1));
    // WM_KEYDOWN has no node, so no handler runs and 2 is returned.
    EXPECT_EQ(2, dispatch(WM_KEYDOWN));
    EXPECT_TRUE(log.empty());
}

TEST_F(KrEventTableTest, NodeWithAllHandlersRemovedAnswersTwo)
{
    KrEventHandler* h = table.addHandler(WM_PAINT, &probeHandler, &probe("p", 1));
    EXPECT_EQ(1, table.removeHandler(WM_PAINT, h));
    // Removing the last handler keeps the node; a second removal of the same record finds nothing
    // and returns 0.
    EXPECT_NE(nullptr, table.findNode(WM_PAINT));
    EXPECT_EQ(2, dispatch(WM_PAINT));
    EXPECT_EQ(0, table.removeHandler(WM_PAINT, h));
}

TEST_F(KrEventTableTest, FillBuildsNodesWithTheRowFlags)
{
    Probe& a = probe("a", 1);
    Probe& b = probe("b", 0);
    const KrEventEntry rows[] = {
        {WM_PAINT, &probeHandler, &a, 2},
        {WM_KEYDOWN, &probeHandler, &b, 0},  // node created disabled
        {WM_PAINT, &probeHandler, &b, 0},    // second row of a message keeps the node's flags
    };
    // Bit 0x2 in a row's flags enables the node, so the WM_KEYDOWN node starts disabled and
    // answers 3 until enableMessage, after which b's 0 is returned.
    EXPECT_EQ(1, table.fill(rows, 3));
    EXPECT_EQ(3, dispatch(WM_KEYDOWN));
    // a answers 1, then b answers 0, and the later answer wins.
    EXPECT_EQ(0, dispatch(WM_PAINT));
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), log);
    EXPECT_EQ(1, table.enableMessage(WM_KEYDOWN));
    EXPECT_EQ(0, dispatch(WM_KEYDOWN));
}

TEST_F(KrEventTableTest, NodeFlagsKeepTheirOtherBits)
{
    const KrEventEntry rows[] = {{WM_PAINT, &probeHandler, &probe("a", 1), 0x13}};
    table.fill(rows, 1);
    table.disableMessage(WM_PAINT);
    // Only bit 0x2 is toggled; the other flag bits survive disable and enable.
    EXPECT_EQ(0x11u, table.findNode(WM_PAINT)->flags);
    table.enableMessage(WM_PAINT);
    EXPECT_EQ(0x13u, table.findNode(WM_PAINT)->flags);
}

TEST_F(KrEventTableTest, NullRowsAssert)
{
    krtest::TraceCapture capture;
    // A null row array is rejected with exactly one assertion line and a result of 0.
    EXPECT_EQ(0, table.fill(nullptr, 3));
    ASSERT_EQ(1u, capture.lines.size());
    const std::string& line = capture.lines[0];
    EXPECT_EQ(0u, line.rfind("Assert Failure: ", 0));
    EXPECT_NE(std::string::npos, line.find(": eventTable failed!\n"));
    EXPECT_EQ(1, krtest::stopCount());
}

TEST_F(KrEventTableTest, HandlerAddedDuringDispatchWaitsForTheNextOne)
{
    Probe& later = probe("later", 1);
    Probe& first = probe("first", 1);
    first.action = [&] {
        // The action clears itself so later is added only once.
        first.action = {};
        table.addHandler(WM_PAINT, &probeHandler, &later);
    };
    table.addHandler(WM_PAINT, &probeHandler, &first);
    dispatch(WM_PAINT);
    EXPECT_EQ((std::vector<std::string>{"first"}), log);
    dispatch(WM_PAINT);
    EXPECT_EQ((std::vector<std::string>{"first", "later"}), log);
}

TEST_F(KrEventTableTest, HandlerRemovingItselfDuringDispatchIsFreedAfterIt)
{
    Probe& self = probe("self", 1);
    Probe& other = probe("other", 0);
    KrEventHandler* selfRecord = table.addHandler(WM_PAINT, &probeHandler, &self);
    table.addHandler(WM_PAINT, &probeHandler, &other);
    // removeHandler reports 1 at once, and the dispatch carries on to other, whose 0 is the
    // result.
    self.action = [&] { EXPECT_EQ(1, table.removeHandler(WM_PAINT, selfRecord)); };
    EXPECT_EQ(0, dispatch(WM_PAINT));  // the record stays valid until the dispatch ends
    EXPECT_EQ((std::vector<std::string>{"self", "other"}), log);
    EXPECT_EQ(0, dispatch(WM_PAINT));
    EXPECT_EQ((std::vector<std::string>{"other"}), log);
}

TEST_F(KrEventTableTest, HandlerRemovedByAnEarlierOneIsNotCalled)
{
    Probe& first = probe("first", 1);
    Probe& second = probe("second", 0);
    table.addHandler(WM_PAINT, &probeHandler, &first);
    KrEventHandler* secondRecord = table.addHandler(WM_PAINT, &probeHandler, &second);
    first.action = [&] { table.removeHandler(WM_PAINT, secondRecord); };
    // second is removed before its turn, so first's answer 1 decides the result, 4.
    EXPECT_EQ(4, dispatch(WM_PAINT));
    EXPECT_EQ((std::vector<std::string>{"first"}), log);
}

TEST_F(KrEventTableTest, RemovingTheWholeMessageDuringItsDispatchIsSafe)
{
    Probe& first = probe("first", 1);
    table.addHandler(WM_PAINT, &probeHandler, &first);
    table.addHandler(WM_PAINT, &probeHandler, &probe("second", 1));
    first.action = [&] { EXPECT_EQ(1, table.removeAll()); };
    // The dispatch stops after first once its node is gone, and the next dispatch finds no node.
    EXPECT_EQ(4, dispatch(WM_PAINT));
    EXPECT_EQ((std::vector<std::string>{"first"}), log);
    EXPECT_EQ(2, dispatch(WM_PAINT));
}

TEST_F(KrEventTableTest, RemoveMessageAndRemoveAll)
{
    EXPECT_EQ(0, table.removeAll());
    table.addHandler(WM_PAINT, &probeHandler, &probe("a", 1));
    table.addHandler(WM_KEYDOWN, &probeHandler, &probe("b", 1));
    table.addHandler(WM_KEYDOWN, &probeHandler, &probe("c", 1));
    // Removing a message returns 1 once, then 0; afterwards WM_KEYDOWN behaves as a message
    // without a node.
    EXPECT_EQ(1, table.removeMessage(WM_KEYDOWN));
    EXPECT_EQ(0, table.removeMessage(WM_KEYDOWN));
    EXPECT_EQ(2, dispatch(WM_KEYDOWN));
    // The list stays usable after removing its last node.
    table.addHandler(WM_KEYDOWN, &probeHandler, &probe("d", 1));
    EXPECT_EQ(4, dispatch(WM_KEYDOWN));
    EXPECT_EQ(1, table.removeAll());
    EXPECT_EQ(2, dispatch(WM_PAINT));
    EXPECT_EQ(0, table.removeAll());
}

TEST_F(KrEventTableTest, EnableAndDisableAnswers)
{
    KrEventHandler* h = table.addHandler(WM_PAINT, &probeHandler, &probe("a", 1));
    // Calls naming an unknown message or a null record return 0 and change nothing.
    EXPECT_EQ(0, table.enableMessage(WM_KEYDOWN));
    EXPECT_EQ(0, table.disableMessage(WM_KEYDOWN));
    EXPECT_EQ(0, table.disableHandler(WM_KEYDOWN, h));
    EXPECT_EQ(0, table.disableHandler(WM_PAINT, nullptr));
    EXPECT_EQ(1, table.disableHandler(WM_PAINT, h));
    // With its only handler disabled, the message answers 3.
    EXPECT_EQ(3, dispatch(WM_PAINT));
    EXPECT_EQ(1, table.enableHandler(WM_PAINT, h));
    EXPECT_EQ(4, dispatch(WM_PAINT));
}

TEST_F(KrEventTableTest, PriorityDecidesTheOrder)
{
    KrEventHandler* a = table.addHandler(WM_PAINT, &probeHandler, &probe("a", 1));
    table.addHandler(WM_PAINT, &probeHandler, &probe("b", 0));
    table.addHandler(WM_PAINT, &probeHandler, &probe("c", 0));
    // A lower priority moves a behind b and c, so a runs last and its answer 1 gives 4.
    EXPECT_EQ(1, table.setHandlerPriority(WM_PAINT, a, -5));
    EXPECT_EQ(4, dispatch(WM_PAINT));
    ASSERT_EQ(3u, log.size());
    EXPECT_EQ("a", log.back());
    EXPECT_EQ(0, table.setHandlerPriority(WM_KEYDOWN, a, 1));
    // A record not in the table is refused with 0.
    KrEventHandler stranger = {};
    EXPECT_EQ(0, table.setHandlerPriority(WM_PAINT, &stranger, 1));
}

TEST_F(KrEventTableTest, OutOfMemoryKeepsTheRowsBefore)
{
    Probe& a = probe("a", 1);
    const KrEventEntry rows[] = {{WM_PAINT, &probeHandler, &a, 2}, {WM_KEYDOWN, &probeHandler, &a, 2}};
    // fill builds the first row, then runs out on the second and returns 0, keeping the WM_PAINT
    // handler while WM_KEYDOWN never gets a node.
    kr::setAllocFailAfter(3);  // node, its queue, the first record
    EXPECT_EQ(0, table.fill(rows, 2));
    kr::setAllocFailAfter(-1);
    EXPECT_EQ(4, dispatch(WM_PAINT));
    EXPECT_EQ(2, dispatch(WM_KEYDOWN));
    // With no allocation allowed, addHandler returns null.
    kr::setAllocFailAfter(0);
    EXPECT_EQ(nullptr, table.addHandler(WM_KEYDOWN, &probeHandler, &a));
    kr::setAllocFailAfter(-1);
}

TEST_F(KrEventTableTest, HandlerReceivesTheRecordAndObject)
{
    struct Seen {
        std::uint32_t message = 0;
        KrEventRecord record = {};
    } seen;
    auto handler = [](std::uint32_t message, KrEventRecord* record, void* object) {
        auto* s = static_cast<Seen*>(object);
        s->message = message;
        s->record = *record;
        return 1;
    };
    table.addHandler(WM_KEYDOWN, handler, &seen);
    KrEventRecord record = {nullptr, WM_KEYDOWN, 0x41, 7};
    // The handler receives the message and the record's fields as passed to dispatch.
    EXPECT_EQ(4, table.dispatch(WM_KEYDOWN, &record));
    EXPECT_EQ(WM_KEYDOWN, seen.message);
    EXPECT_EQ(0x41u, seen.record.wParam);
    EXPECT_EQ(7, seen.record.lParam);
}

}  // namespace
