// The level's schedulables: small world actions (the fog and texture
// pulses) that act every n-th pass for a while and then go. The list is
// made for each level (Init, with its task in the game-logic phase), owns
// every schedulable handed to it, and is emptied with the level (Destroy);
// between levels there is no list.
//
// QVScheduler's Init and Destroy write their calls to the call journal
// (QVCallJournal.h).
#pragma once

#include <cstddef>
#include <cstdint>

template <class T>
class LList;

// A world action ticked once per pass. Every period-th tick it executes;
// when an execution says it is finished, the list frees it.
class QVSchedulable {
public:
    QVSchedulable() = default;
    QVSchedulable(const QVSchedulable&) = delete;
    QVSchedulable& operator=(const QVSchedulable&) = delete;
    // The list frees its schedulables through this base.
    virtual ~QVSchedulable() = default;

    // Counts one tick. On the period-th tick since the last execution (the
    // first time on the period-th tick) the counter restarts and the answer
    // is Execute's; on every other tick the answer is true. A period below 1
    // never executes.
    bool Tick();

    // One action; true keeps the schedulable listed, false frees it. The
    // base has nothing to do and is finished at once.
    virtual bool Execute();

    // Ticks between two executions, and ticks since the last one.
    std::int32_t period = 1;
    std::int32_t counter = 0;
};

class QVScheduler {
public:
    // Makes the level's empty list and inserts its task (Update) into the
    // game-logic phase, once per pass. A list still there from before is
    // emptied first.
    static void Init();
    // Removes the task and frees every listed schedulable and the list.
    // Harmless without a list.
    static void Destroy();
    // Lists the schedulable at the head, newest first; the list owns it from
    // then on. Without a list (no level loaded, as in a script run at
    // start-up before the first level) it is freed at once.
    static void Add(QVSchedulable* schedulable);

    // The task: ticks every listed schedulable once, newest first, and frees
    // each that is finished; the one after a freed one is still ticked.
    static void Update(void* scheduler);

    // How many schedulables are listed; 0 without a list.
    static std::size_t Count();

private:
    void Release();

    LList<QVSchedulable*>* list = nullptr;
};
