// The level's schedulables: a schedulable executes on every period-th
// tick; the list ticks the newest first, frees the finished ones (through
// the base, their own destructors running) without skipping the one after,
// frees what is added while no level has a list, and leaves no task behind.
#include "game/world/effects/QVScheduler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/base/QVCallJournal.h"
#include "game/world/effects/tests/SchedulablesTestSupport.h"

namespace {

using Log = std::vector<std::string>;

// Writes "<name>" to the log on each execution and "~<name>" when freed;
// finished after its lifetime of executions.
class Probe : public QVSchedulable {
public:
    Probe(Log& log, std::string name, int lifetime, int every = 1) : log(log), name(std::move(name)), left(lifetime)
    {
        period = every;
    }
    ~Probe() override { log.push_back("~" + name); }
    bool Execute() override
    {
        log.push_back(name);
        return --left > 0;
    }

private:
    Log& log;
    std::string name;
    int left;
};

struct TickCase {
    int period;
    std::vector<int> executedOn;  // of ticks 1 to 10
};

class SchedulableTick : public ::testing::TestWithParam<TickCase> {};

TEST_P(SchedulableTick, ExecutesOnEveryPeriodthTick)
{
    Log log;
    Probe probe(log, "p", 1000, GetParam().period);
    std::vector<int> executedOn;
    for (int tick = 1; tick <= 10; ++tick) {
        const std::size_t before = log.size();
        EXPECT_TRUE(probe.Tick()) << tick;
        if (log.size() != before) executedOn.push_back(tick);
    }
    EXPECT_EQ(executedOn, GetParam().executedOn);
}

INSTANTIATE_TEST_SUITE_P(Periods, SchedulableTick,
                         ::testing::Values(TickCase{1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}, TickCase{3, {3, 6, 9}},
                                           TickCase{10, {10}}, TickCase{11, {}}, TickCase{0, {}}, TickCase{-2, {}}));

// Tick hands on Execute's answer, and the base schedulable is finished at
// once.
TEST(QVSchedulableTest, TickAnswersWithTheExecutionAndTheBaseIsFinished)
{
    Log log;
    Probe twice(log, "p", 2, 2);
    EXPECT_TRUE(twice.Tick());
    EXPECT_TRUE(twice.Tick());
    EXPECT_TRUE(twice.Tick());
    EXPECT_FALSE(twice.Tick());
    EXPECT_EQ(log, (Log{"p", "p"}));
    EXPECT_EQ(twice.counter, 0);

    QVSchedulable base;
    EXPECT_EQ(base.period, 1);
    EXPECT_EQ(base.counter, 0);
    EXPECT_FALSE(base.Tick());
}

class QVSchedulerTest : public schedtest::SchedulerFixture {};

// Newest first; freeing a schedulable (the newest, two side by side, the
// oldest) never keeps the next one from its tick in the same pass; each is
// freed through its own destructor.
TEST_F(QVSchedulerTest, TicksNewestFirstAndARemovalDoesNotSkipTheNext)
{
    Log log;
    QVScheduler::Init();
    QVScheduler::Add(new Probe(log, "a", 3));
    QVScheduler::Add(new Probe(log, "b", 1));
    QVScheduler::Add(new Probe(log, "c", 1));
    QVScheduler::Add(new Probe(log, "d", 2));
    QVScheduler::Add(new Probe(log, "e", 1));
    EXPECT_EQ(QVScheduler::Count(), 5u);

    Pass();
    EXPECT_EQ(log, (Log{"e", "~e", "d", "c", "~c", "b", "~b", "a"}));
    EXPECT_EQ(QVScheduler::Count(), 2u);
    log.clear();
    Pass();
    EXPECT_EQ(log, (Log{"d", "~d", "a"}));
    log.clear();
    Pass();
    EXPECT_EQ(log, (Log{"a", "~a"}));
    EXPECT_EQ(QVScheduler::Count(), 0u);
    log.clear();
    Pass();
    EXPECT_TRUE(log.empty());
}

// One task in the game-logic phase whatever the number of loads; the list
// and its task go with Destroy, which frees what is still listed, and a
// second Destroy does nothing.
TEST_F(QVSchedulerTest, OneTaskInTheGameLogicPhaseUntilDestroy)
{
    Log log;
    QVCallJournal::Clear();
    QVScheduler::Init();
    EXPECT_EQ(TasksIn(krTheActorPhase), 1);
    EXPECT_EQ(SchedulerTasks(), 1);
    QVScheduler::Add(new Probe(log, "old", 100));
    // A load without a teardown before it starts an empty list.
    QVScheduler::Init();
    EXPECT_EQ(log, (Log{"~old"}));
    EXPECT_EQ(SchedulerTasks(), 1);
    EXPECT_EQ(QVScheduler::Count(), 0u);

    log.clear();
    QVScheduler::Add(new Probe(log, "slow", 100, 2));
    QVScheduler::Add(new Probe(log, "fast", 100));
    Pass();
    Pass();
    EXPECT_EQ(log, (Log{"fast", "fast", "slow"}));

    log.clear();
    QVScheduler::Destroy();
    EXPECT_EQ(log, (Log{"~fast", "~slow"}));
    EXPECT_EQ(SchedulerTasks(), 0);
    EXPECT_EQ(QVScheduler::Count(), 0u);
    Pass();
    QVScheduler::Destroy();
    EXPECT_EQ(log, (Log{"~fast", "~slow"}));
    EXPECT_EQ(QVCallJournal::Lines(),
              (Log{"QVScheduler::Init", "QVScheduler::Init", "QVScheduler::Destroy", "QVScheduler::Destroy"}));
}

// Before the first level (a start-up script's LOADING trap) and after a
// teardown there is no list: what is added is freed at once and nothing
// ticks it.
TEST_F(QVSchedulerTest, AddWithoutAListFreesTheSchedulable)
{
    Log log;
    QVScheduler::Add(new Probe(log, "early", 5));
    EXPECT_EQ(log, (Log{"~early"}));
    EXPECT_EQ(QVScheduler::Count(), 0u);

    QVScheduler::Init();
    QVScheduler::Destroy();
    log.clear();
    QVScheduler::Add(new Probe(log, "late", 5));
    Pass();
    EXPECT_EQ(log, (Log{"~late"}));
    QVScheduler::Add(nullptr);
    EXPECT_EQ(QVScheduler::Count(), 0u);
}

// Without a title the list still takes schedulables; nothing ticks them
// and Destroy frees them.
TEST(QVSchedulerNoTitleTest, ListsWithoutATaskAndDestroyFrees)
{
    ASSERT_EQ(theTitle, nullptr);
    Log log;
    QVScheduler::Init();
    QVScheduler::Add(new Probe(log, "x", 1));
    EXPECT_EQ(QVScheduler::Count(), 1u);
    QVScheduler::Destroy();
    EXPECT_EQ(log, (Log{"~x"}));
}

}  // namespace
