/*
 * Tests KrSched, a phased task scheduler. runAllPhases walks an array of phases in order, and each
 * phase holds a linked list of items that run every interval passes after an initial countdown.
 * The fixture's add wraps a named Task, so each run appends the task's name to log, and pass runs
 * one full scheduler pass and returns the names joined with spaces, so a run order reads as a
 * string such as "a b c ". Most tests change phases or items from inside a running callback, to
 * pin down how the walk reacts to removal, reinsertion and phase changes in the middle of a pass.
 * Others cover the item block pool, allocation failure, the dump text and assertion traces.
 */
#include "framework/KrSched.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "framework/KrMemory.h"
#include "framework/tests/KrTestSupport.h"

namespace {

// Each test gets its own scheduler and a deque of Tasks; deque emplace_back never moves existing
// elements, so the Task pointers handed to the scheduler as data and tag stay valid as more tasks
// are added.
class KrSchedTest : public ::testing::Test {
protected:
    // Context of one scheduled callback: owner gives runTask the fixture's log, and action is
    // optional extra work done after logging.
    struct Task {
        KrSchedTest* owner;
        std::string name;
        std::function<void()> action;
    };

    // Callback of every fixture task; the scheduler hands back the Task pointer it was given as
    // data.
    static void runTask(void* data)
    {
        auto* task = static_cast<Task*>(data);
        task->owner->log.push_back(task->name);
        // A copy, so that an action may replace itself while it runs.
        std::function<void()> action = task->action;
        if (action) action();
    }

    // Inserts a task that logs its name and then runs the action; the task
    // itself is the tag.
    KrSchedItem* add(KrSchedPhase* phase, const std::string& name, std::function<void()> action = {},
                     std::uint32_t interval = 1, std::uint32_t countdown = 1)
    {
        // The same pointer goes in as data and as tag, so tagOf(name) can find it again for
        // remove; interval and countdown both default to 1, which means running on every pass
        // starting with the first.
        Task* task = &tasks.emplace_back(Task{this, name, std::move(action)});
        return sched.insertFunc(phase, &runTask, task, task, interval, countdown, nullptr);
    }

    // Linear search by name that returns the first task with that name, or nullptr if there is
    // none.
    void* tagOf(const std::string& name)
    {
        for (Task& t : tasks)
            if (t.name == name) return &t;
        return nullptr;
    }

    // Clears the log first so the result holds only this pass; each name is followed by a space,
    // so an empty pass gives "" and a single task gives "t ".
    std::string pass()
    {
        log.clear();
        sched.runAllPhases();
        std::string s;
        for (const std::string& n : log)
            s += n + " ";
        return s;
    }

    // Walks the phase's own list through next, so it also counts the items of a phase that has
    // been taken out of the scheduler's array.
    int itemCount(KrSchedPhase* phase) const
    {
        int n = 0;
        for (KrSchedItem* i = phase->next; i; i = i->next)
            ++n;
        return n;
    }

    // The block tests depend on the 200: they expect one block to hold exactly 200 items.
    KrSched sched{6, 200};
    std::deque<Task> tasks;
    std::vector<std::string> log;
};

// One parameter row: the interval and countdown given to a single task, and the passes on which it
// is expected to run.
struct CountCase {
    std::uint32_t interval;
    std::uint32_t countdown;
    std::vector<int> passes;  // within passes 1 to 7
};

class KrSchedCountTest : public KrSchedTest, public ::testing::WithParamInterface<CountCase> {};

TEST_P(KrSchedCountTest, CallbackRunsOnTheExpectedPasses)
{
    const CountCase& c = GetParam();
    KrSchedPhase* phase = sched.insertPhase(nullptr, nullptr);
    add(phase, "t", {}, c.interval, c.countdown);
    std::vector<int> ran;
    // With one task in one phase, a pass logs either "t " or nothing.
    for (int p = 1; p <= 7; ++p)
        if (pass() == "t ") ran.push_back(p);
    EXPECT_EQ(c.passes, ran);
}

// Worked rows: countdown 1 with interval 3 runs on pass 1 and then on every third pass, giving 1,
// 4, 7; countdown 3 with interval 2 first runs on pass 3, then on 5 and 7; countdown 2 with
// interval 0 starts on pass 2 and then runs on every pass.
INSTANTIATE_TEST_SUITE_P(Counts, KrSchedCountTest,
                         ::testing::Values(CountCase{1, 1, {1, 2, 3, 4, 5, 6, 7}}, CountCase{3, 1, {1, 4, 7}},
                                           CountCase{2, 3, {3, 5, 7}},
                                           // A zero counter counts as 1 instead of waiting 2^32 passes.
                                           CountCase{0, 0, {1, 2, 3, 4, 5, 6, 7}}, CountCase{0, 2, {2, 3, 4, 5, 6, 7}},
                                           CountCase{3, 0, {1, 4, 7}}),
                         [](const ::testing::TestParamInfo<CountCase>& info) {
                             // Names each instance after its numbers, for example
                             // interval_2_countdown_3, which keeps to the letters, digits and
                             // underscores gtest accepts.
                             return "interval_" + std::to_string(info.param.interval) + "_countdown_" +
                                    std::to_string(info.param.countdown);
                         });

TEST_F(KrSchedTest, StandardPhasesAreSixInOrder)
{
    // The expected array is filled after this call, so createStandardPhases must already have set
    // the global krThe*Phase pointers.
    sched.createStandardPhases();
    KrSchedPhase* expected[] = {krTheActorPhase,  krTheCollisionPhase,    krTheCameraPhase,
                                krTheAnchorPhase, krThePresentationPhase, krTheEndFramePhase};
    ASSERT_EQ(6u, sched.phaseCount());
    for (std::uint32_t i = 0; i < 6; ++i) {
        EXPECT_NE(nullptr, expected[i]);
        EXPECT_EQ(expected[i], sched.phaseAt(i));
    }
    // The items are added out of phase order, yet the pass string follows phase position, not
    // insertion order across phases.
    add(krThePresentationPhase, "render");
    add(krTheActorPhase, "logic");
    add(krTheEndFramePhase, "paint");
    add(krTheCameraPhase, "camera");
    EXPECT_EQ("logic camera render paint ", pass());
}

TEST_F(KrSchedTest, ItemsRunInInsertionOrder)
{
    KrSchedPhase* p = sched.insertPhase(nullptr, nullptr);
    add(p, "a");
    add(p, "b");
    add(p, "c");
    EXPECT_EQ("a b c ", pass());
}

TEST_F(KrSchedTest, CallbackRemovingItsOwnItemAndReinsertingRunsTheNewOneThisPass)
{
    KrSchedPhase* p = sched.insertPhase(nullptr, nullptr);
    KrSchedPhase* later = sched.insertPhase(nullptr, nullptr);
    KrSchedItem* self = add(p, "self");
    add(p, "next");
    // The action removes every item tagged with this task, which at that moment is only the
    // running "self" item, and then adds one copy to p and one to later. The expected string shows
    // that the walk survives the removal: "next" still runs, then the copy appended to p, then the
    // one in later.
    tasks[0].action = [&] {
        sched.remove(&tasks[0]);
        // The running item is still linked until it returns.
        EXPECT_EQ(self, p->next);
        // Cleared before reinserting, so the new copies only log and do not repeat the removal on
        // later passes.
        tasks[0].action = {};
        sched.insertFunc(p, &runTask, &tasks[0], &tasks[0], 1, 1, nullptr);
        sched.insertFunc(later, &runTask, &tasks[0], &tasks[0], 1, 1, nullptr);
    };
    EXPECT_EQ("self next self self ", pass());
    EXPECT_EQ(2, itemCount(p));
    EXPECT_EQ("next self self ", pass());
}

TEST_F(KrSchedTest, RemovingTheNextItemSkipsIt)
{
    KrSchedPhase* p = sched.insertPhase(nullptr, nullptr);
    // Removes the item that follows the running one, before the walk steps onto it.
    add(p, "a", [&] { sched.remove(tagOf("b")); });
    add(p, "b");
    add(p, "c");
    EXPECT_EQ("a c ", pass());
    EXPECT_EQ(2, itemCount(p));
}

TEST_F(KrSchedTest, RemovingAnEarlierItemDuringAPassKeepsTheWalkIntact)
{
    KrSchedPhase* p = sched.insertPhase(nullptr, nullptr);
    add(p, "a");
    // Removes an item that already ran in this pass; c still runs, and on the next pass only b and
    // c remain.
    add(p, "b", [&] { sched.remove(tagOf("a")); });
    add(p, "c");
    EXPECT_EQ("a b c ", pass());
    EXPECT_EQ("b c ", pass());
}

TEST_F(KrSchedTest, AppendingToTheRunningOrALaterPhaseRunsThisPassButNotToAnEarlierOne)
{
    KrSchedPhase* first = sched.insertPhase(nullptr, nullptr);
    KrSchedPhase* second = sched.insertPhase(nullptr, nullptr);
    KrSchedPhase* third = sched.insertPhase(nullptr, nullptr);
    add(first, "f");
    add(second, "s", [&] {
        tasks[1].action = {};
        // Items appended to the running phase or to a later one run in this pass. The one appended
        // to first, which has already finished, waits until the next pass, where it follows f.
        add(second, "same");
        add(third, "later");
        add(first, "earlier");
    });
    EXPECT_EQ("f s same later ", pass());
    EXPECT_EQ("f earlier s same later ", pass());
}

TEST_F(KrSchedTest, RemovingTheNextPhaseSkipsItThisPass)
{
    KrSchedPhase* p1 = sched.insertPhase(nullptr, nullptr);
    KrSchedPhase* p2 = sched.insertPhase(nullptr, nullptr);
    KrSchedPhase* p3 = sched.insertPhase(nullptr, nullptr);
    add(p1, "one", [&] { sched.removePhase(p2); });
    add(p2, "two");
    add(p3, "three");
    EXPECT_EQ("one three ", pass());
    // The removed phase keeps its items and runs again once re-inserted.
    sched.insertPhase(p2, p3);
    // Stops one from removing p2 again during the second pass.
    tasks[0].action = {};
    EXPECT_EQ("one two three ", pass());
}

TEST_F(KrSchedTest, RemovingTheRunningPhaseSkipsThePhaseMovingIntoItsPlace)
{
    KrSchedPhase* p1 = sched.insertPhase(nullptr, nullptr);
    KrSchedPhase* p2 = sched.insertPhase(nullptr, nullptr);
    KrSchedPhase* p3 = sched.insertPhase(nullptr, nullptr);
    add(p1, "one");
    // p2 removes itself while running; p3 moves into its place and does not run in this pass, so
    // neither three nor four is logged.
    add(p2, "two", [&] { sched.removePhase(p2); });
    add(p3, "three");
    add(p3, "four");
    EXPECT_EQ("one two ", pass());
    // A phase taken out of the array belongs to whoever took it out.
    krFree(p2);
}

TEST_F(KrSchedTest, InsertingAPhaseBeforeTheRunningOneRunsItAgain)
{
    KrSchedPhase* p1 = sched.insertPhase(nullptr, nullptr);
    KrSchedPhase* p2 = sched.insertPhase(nullptr, nullptr);
    add(p1, "one");
    add(p2, "two", [&] {
        tasks[1].action = {};
        // The inserted phase is empty. The second "two" comes from p2 itself: the insertion shifts
        // p2 one slot later, where the walk meets it again.
        sched.insertPhase(nullptr, p2);
    });
    EXPECT_EQ("one two two ", pass());
    EXPECT_EQ(3u, sched.phaseCount());
}

// A suspended game's phases are out of the array while a level change
// deletes the objects whose tasks they hold: removal by tag reaches them
// there (running, and not), and the phases come back without those tasks.
TEST_F(KrSchedTest, RemovalByTagReachesPhasesTakenOutOfTheArray)
{
    sched.createStandardPhases();
    // Placed before the presentation phase, so it stays in the array when the four game phases are
    // taken out.
    KrSchedPhase* own = sched.insertPhase(nullptr, krThePresentationPhase);
    int creature = 0;
    // The creature's items carry no Task. They never run, because their phases are out of the
    // array during the pass and their items are removed in that same pass.
    sched.insertFunc(krTheActorPhase, &runTask, nullptr, &creature, 1, 1, nullptr);
    add(krTheActorPhase, "player");
    sched.insertFunc(krTheCameraPhase, &runTask, nullptr, &creature, 1, 1, nullptr);
    // The carousel's own task deletes the creature while the game phases
    // are out.
    add(own, "carousel", [&] {
        // Removal by tag reaches the actor and camera phases while they are out of the array, and
        // the second removal takes out the running carousel item itself.
        sched.remove(&creature);
        sched.remove(tagOf("carousel"));
    });
    add(krThePresentationPhase, "render");
    // Only own, presentation and end-frame remain in the array to run.
    for (KrSchedPhase* phase : {krTheActorPhase, krTheCollisionPhase, krTheCameraPhase, krTheAnchorPhase})
        sched.removePhase(phase);
    EXPECT_EQ("carousel render ", pass());
    EXPECT_EQ(1, itemCount(krTheActorPhase));
    EXPECT_EQ(0, itemCount(krTheCameraPhase));
    EXPECT_EQ(0, itemCount(own));
    for (KrSchedPhase* phase : {krTheActorPhase, krTheCollisionPhase, krTheCameraPhase, krTheAnchorPhase})
        sched.insertPhase(phase, own);
    // The creature's items already went during the pass, so this finds nothing and leaves the
    // player item.
    sched.remove(&creature);
    EXPECT_EQ(1, itemCount(krTheActorPhase));
    // own is empty now, so only the player and render run.
    EXPECT_EQ("player render ", pass());
}

// The pause prompt's own task goes by itself: the player's tasks in the
// phases the pause took out stay for the resumption.
TEST_F(KrSchedTest, RemovalFromOnePhaseKeepsTheOwnersOtherTasks)
{
    sched.createStandardPhases();
    int player = 0;
    KrSchedPhase* prompt = sched.insertPhase(nullptr, krThePresentationPhase);
    sched.insertFunc(krTheActorPhase, &runTask, nullptr, &player, 1, 1, nullptr);
    sched.insertFunc(krTheCameraPhase, &runTask, nullptr, &player, 1, 1, nullptr);
    sched.insertFunc(prompt, &runTask, nullptr, &player, 1, 1, nullptr);
    add(prompt, "other");
    // The actor phase is out of the array when the removal restricted to one phase runs.
    sched.removePhase(krTheActorPhase);
    // With a phase given, only that phase's items with the tag go; the player items in the actor
    // and camera phases stay.
    sched.remove(prompt, &player);
    EXPECT_EQ(1, itemCount(prompt));
    EXPECT_EQ(1, itemCount(krTheActorPhase));
    EXPECT_EQ(1, itemCount(krTheCameraPhase));
    sched.remove(nullptr, &player);  // no phase: nothing
    EXPECT_EQ(1, itemCount(krTheActorPhase));
    // Inserting before nullptr appends the phase, returning it to the array at the end of the
    // test.
    sched.insertPhase(krTheActorPhase, nullptr);
}

TEST_F(KrSchedTest, SecondRemoveOfATagFindsNothing)
{
    KrSchedPhase* p = sched.insertPhase(nullptr, nullptr);
    KrSchedPhase* q = sched.insertPhase(nullptr, nullptr);
    int owner = 0;
    sched.insertFunc(p, &runTask, nullptr, &owner, 1, 1, nullptr);
    sched.insertFunc(q, &runTask, nullptr, &owner, 1, 1, nullptr);
    add(p, "kept");
    // Without a phase the removal covers every phase; the kept item carries a different tag.
    sched.remove(&owner);
    EXPECT_EQ(1, itemCount(p));
    EXPECT_EQ(0, itemCount(q));
    // A second removal of the same tag finds nothing and leaves the other items untouched.
    sched.remove(&owner);
    EXPECT_EQ(1, itemCount(p));
    EXPECT_EQ("kept ", pass());
}

TEST_F(KrSchedTest, InsertPhasePositions)
{
    KrSchedPhase* a = sched.insertPhase(nullptr, nullptr);
    KrSchedPhase* b = sched.insertPhase(nullptr, nullptr);
    // A phase that was never inserted, used both as an unknown position and as an unknown phase to
    // remove.
    KrSchedPhase stranger = {};
    KrSchedPhase* c = sched.insertPhase(nullptr, &stranger);  // unknown before: appended
    KrSchedPhase* d = sched.insertPhase(nullptr, a);          // before the first
    ASSERT_EQ(4u, sched.phaseCount());
    EXPECT_EQ(d, sched.phaseAt(0));
    EXPECT_EQ(a, sched.phaseAt(1));
    EXPECT_EQ(b, sched.phaseAt(2));
    EXPECT_EQ(c, sched.phaseAt(3));
    sched.removePhase(&stranger);  // ignored
    EXPECT_EQ(4u, sched.phaseCount());
}

TEST_F(KrSchedTest, InsertingAPresentPhaseOnlyWarns)
{
    krtest::TraceCapture capture;
    KrSchedPhase* a = sched.insertPhase(nullptr, nullptr);
    KrSchedPhase* b = sched.insertPhase(nullptr, nullptr);
    // Inserting b again before a returns b and leaves the order as it was; the only effect is a
    // single warning trace.
    EXPECT_EQ(b, sched.insertPhase(b, a));
    EXPECT_EQ(a, sched.phaseAt(0));
    EXPECT_EQ(b, sched.phaseAt(1));
    ASSERT_EQ(1u, capture.lines.size());
    EXPECT_EQ("Warning: tried to insert a pre-existing phase\n", capture.lines[0]);
}

TEST_F(KrSchedTest, PhaseArrayDoublesWhenFull)
{
    // With 1 as the first argument, five inserts need the array to grow more than once (1 to 2 to
    // 4 to 8 if it doubles each time), and every phase keeps its position.
    KrSched small(1, 4);
    KrSchedPhase* phases[5];
    for (KrSchedPhase*& p : phases)
        p = small.insertPhase(nullptr, nullptr);
    ASSERT_EQ(5u, small.phaseCount());
    for (std::uint32_t i = 0; i < 5; ++i)
        EXPECT_EQ(phases[i], small.phaseAt(i));
}

TEST_F(KrSchedTest, InsertPhaseOutOfMemoryReturnsNullAndKeepsTheArray)
{
    KrSched small(1, 4);
    KrSchedPhase* a = small.insertPhase(nullptr, nullptr);
    // As the cases show, setAllocFailAfter(n) lets n more allocations succeed and fails the rest,
    // and -1 turns the failures off.
    kr::setAllocFailAfter(0);
    EXPECT_EQ(nullptr, small.insertPhase(nullptr, nullptr));  // no cell
    kr::setAllocFailAfter(1);
    // The array is full with one phase, so this insert needs a new phase cell and a larger array;
    // failing the second allocation must leave the old array and its one phase as they were.
    EXPECT_EQ(nullptr, small.insertPhase(nullptr, a));  // cell, but the array cannot grow
    kr::setAllocFailAfter(-1);
    ASSERT_EQ(1u, small.phaseCount());
    EXPECT_EQ(a, small.phaseAt(0));
}

TEST_F(KrSchedTest, The201stItemTakesASecondBlock)
{
    KrSchedPhase* p = sched.insertPhase(nullptr, nullptr);
    int tag = 0;
    // One block exists before any item is inserted.
    EXPECT_EQ(1u, sched.blockCount());
    for (int i = 0; i < 200; ++i)
        sched.insertFunc(p, &runTask, nullptr, &tag, 1, 1, nullptr);
    EXPECT_EQ(1u, sched.blockCount());
    // The first block holds exactly 200 items, so the 201st needs another.
    sched.insertFunc(p, &runTask, nullptr, &tag, 1, 1, nullptr);
    EXPECT_EQ(2u, sched.blockCount());
    EXPECT_EQ(201, itemCount(p));
}

TEST_F(KrSchedTest, ReleasedItemsAreReusedWithoutNewBlocks)
{
    KrSchedPhase* p = sched.insertPhase(nullptr, nullptr);
    int tag = 0;
    for (int round = 0; round < 5; ++round) {
        for (int i = 0; i < 200; ++i)
            sched.insertFunc(p, &runTask, nullptr, &tag, 1, 1, "named");
        // Removing all 200 items frees them for reuse, so each round's inserts take those items
        // back and five rounds of 200 still fit in one block.
        sched.remove(&tag);
    }
    EXPECT_EQ(1u, sched.blockCount());
    EXPECT_EQ(0, itemCount(p));
}

TEST_F(KrSchedTest, PassesAllocateNothing)
{
    sched.createStandardPhases();
    add(krTheActorPhase, "a", [&] { sched.remove(tagOf("b")); });
    add(krTheActorPhase, "b");
    add(krTheCameraPhase, "c", [&] { sched.remove(tagOf("c")); });
    // With every allocation failing, both passes must still succeed. In the first, a removes b,
    // and c runs and removes itself, giving "a c "; the second pass has only a left.
    kr::setAllocFailAfter(0);
    std::string first = pass();
    std::string second = pass();
    kr::setAllocFailAfter(-1);
    EXPECT_EQ("a c ", first);
    EXPECT_EQ("a ", second);
}

TEST_F(KrSchedTest, DumpTexts)
{
    KrSchedPhase* p = sched.insertPhase(nullptr, nullptr);
    // Pointers made from plain integers so that the dump shows known digits; the dump only prints
    // them.
    auto* data = reinterpret_cast<void*>(std::uintptr_t{0x1234});
    auto* tag = reinterpret_cast<void*>(std::uintptr_t{0xbeef});
    sched.insertFunc(p, &runTask, data, tag, 3, 2, "tick");
    sched.insertFunc(p, &runTask, nullptr, tag, 1, 1, nullptr);
    // The capture starts after the inserts, so it collects only the dump's lines.
    krtest::TraceCapture capture;
    sched.dump();

    char phaseLine[64], item0[128], item1[128];
    // The expected lines use the same formats. Pointers appear as eight hex digits after 0x, so
    // 0x1234 prints as 0x00001234. The counter comes before the interval: item 0 was inserted with
    // interval 3 and countdown 2 and shows 2 then 3. A missing name prints as NULL.
    std::snprintf(phaseLine, sizeof phaseLine, "    PHASE %zx\n",
                  static_cast<std::size_t>(reinterpret_cast<std::uintptr_t>(p)));
    auto fn = static_cast<std::size_t>(reinterpret_cast<std::uintptr_t>(&runTask));
    std::snprintf(item0, sizeof item0, "          0 0x%08zx 0x00001234 0x0000beef   2   3 tick\n", fn);
    std::snprintf(item1, sizeof item1, "          1 0x%08zx 0x00000000 0x0000beef   1   1 NULL\n", fn);
    std::vector<std::string> expected = {"SCHEDULER STRUCTURES\n", phaseLine,
                                         "        IDX FUNCPTR  USERDATA TAG      CNT IVL NAME\n", item0, item1};
    EXPECT_EQ(expected, capture.lines);
}

TEST_F(KrSchedTest, ItemNameIsAPrivateCopy)
{
    KrSchedPhase* p = sched.insertPhase(nullptr, nullptr);
    char name[] = "mover";
    KrSchedItem* item = sched.insertFunc(p, &runTask, nullptr, nullptr, 1, 1, name);
    // Changing the caller's buffer after the insert must not change the item's name.
    name[0] = 'X';
    ASSERT_NE(nullptr, item->name);
    EXPECT_STREQ("mover", item->name);
}

TEST_F(KrSchedTest, IteratorReadsTheLiveArray)
{
    KrSchedPhase* a = sched.insertPhase(nullptr, nullptr);
    KrSchedPhase* b = sched.insertPhase(nullptr, nullptr);
    KrSchedIter it(&sched);
    EXPECT_EQ(a, it.first());
    // A phase added after first() is still reached, so the iterator reads the scheduler's array on
    // each call.
    sched.insertPhase(nullptr, nullptr);
    EXPECT_EQ(b, it.next());
    EXPECT_NE(nullptr, it.next());
    // There are three phases, so the fourth call returns nullptr.
    EXPECT_EQ(nullptr, it.next());
    // A scheduler with no phases gives nullptr from first().
    KrSched empty(2, 2);
    KrSchedIter none(&empty);
    EXPECT_EQ(nullptr, none.first());
}

// One assertion to trigger: the expression text the trace must end with, and a call that trips it.
struct AssertCase {
    const char* expression;
    std::function<void(KrSched&)> act;
};

TEST_F(KrSchedTest, AssertionsTraceTheirExpressionAndStop)
{
    // Static so that the nested callback, a lambda without captures converted to a plain function
    // pointer, can reach the scheduler.
    static KrSched* running = nullptr;
    KrSchedPhase* p = sched.insertPhase(nullptr, nullptr);
    KrSchedPhase stranger = {};
    const AssertCase cases[] = {
        {"NULL != phase", [](KrSched& s) { s.insertFunc(nullptr, &runTask, nullptr, nullptr, 1, 1, nullptr); }},
        {"NULL != phase", [](KrSched& s) { s.runPhase(nullptr); }},
        {"TRUE == phaseFound", [&](KrSched& s) { s.runPhase(&stranger); }},
        {"iterator == NULL",
         [&](KrSched& s) {
             running = &s;
             auto nested = [](void* phase) { running->runPhase(static_cast<KrSchedPhase*>(phase)); };
             // The item runs its own phase while that phase is running, a nested run that trips
             // "iterator == NULL"; the item is released afterwards so it does not fire in the
             // following cases.
             KrSchedItem* item = s.insertFunc(p, nested, p, nullptr, 1, 1, nullptr);
             s.runPhase(p);
             s.release(item);
         }},
        {"NULL != scheduler", [](KrSched&) { KrSchedIter(nullptr).first(); }},
        {"phases > 0", [](KrSched&) { KrSched zero(0, 4); }},
    };
    for (const AssertCase& c : cases) {
        // A fresh capture for each case resets stopCount and turns the stop into a count instead
        // of ending the process.
        krtest::TraceCapture capture;
        c.act(sched);
        ASSERT_EQ(1u, capture.lines.size()) << c.expression;
        const std::string& line = capture.lines[0];
        // rfind starting at position 0 checks that the line begins with the prefix.
        EXPECT_EQ(0u, line.rfind("Assert Failure: ", 0)) << line;
        std::string tail = std::string(": ") + c.expression + " failed!\n";
        ASSERT_GE(line.size(), tail.size());
        EXPECT_EQ(tail, line.substr(line.size() - tail.size())) << line;
        EXPECT_NE(std::string::npos, line.find("KrSched.cpp: ")) << line;
        EXPECT_EQ(1, krtest::stopCount());
    }
    // After every case, the nested run included, the scheduler must no longer report a running
    // phase.
    EXPECT_EQ(nullptr, sched.running());
}

TEST(KrSchedDeathTest, NestedRunStopsTheProgram)
{
    // No TraceCapture replaces the stop hook here, so the nested run is expected to end the child
    // process; the empty pattern accepts any output, and the statics let the callback without
    // captures reach s and p.
    EXPECT_DEATH(
        {
            static KrSched s(2, 4);
            static KrSchedPhase* p = s.insertPhase(nullptr, nullptr);
            s.insertFunc(
                p, [](void*) { s.runPhase(p); }, nullptr, nullptr, 1, 1, nullptr);
            s.runPhase(p);
        },
        "");
}

}  // namespace
