/*
 * Keeps one list of schedulables for the level and drives it from a scheduler task. Init frees any
 * earlier list and inserts Update. Add puts items at the head, Update ticks each item and frees
 * the finished ones, and Destroy releases everything.
 */
#include "game/world/effects/QVScheduler.h"

#include "framework/KrSched.h"
#include "framework/KrTitle.h"
#include "game/base/LList.h"
#include "game/base/QVCallJournal.h"

namespace {

// The one list of the game; its address is the task's data and tag.
// Lifetime: the level (a part of the level's record, WorldLevel.h).
QVScheduler schedulables;

KrSched* Scheduler() { return theTitle != nullptr ? theTitle->scheduler : nullptr; }

}  // namespace

bool QVSchedulable::Tick()
{
    // With period 3 the counter goes 1, 2, 3, and the third tick resets it to 0 and executes, so
    // executions fall on ticks 3, 6 and 9.
    ++counter;
    if (counter != period) return true;
    counter = 0;
    return Execute();
}

bool QVSchedulable::Execute() { return false; }

void QVScheduler::Init()
{
    QVCallJournal::Write("QVScheduler::Init");
    // Releasing first frees a list left over from an earlier Init, so its schedulables are not
    // lost when the pointer is replaced.
    schedulables.Release();
    schedulables.list = new LList<QVSchedulable*>;
    if (KrSched* sched = Scheduler(); sched != nullptr && krTheActorPhase != nullptr)
        sched->insertFunc(krTheActorPhase, &QVScheduler::Update, &schedulables, &schedulables, 1, 1, nullptr);
}

void QVScheduler::Destroy()
{
    QVCallJournal::Write("QVScheduler::Destroy");
    schedulables.Release();
}

void QVScheduler::Release()
{
    if (KrSched* sched = Scheduler(); sched != nullptr) sched->remove(this);
    if (list == nullptr) return;
    for (auto* cell = list->GetHead(); cell != nullptr; cell = cell->GetCellTailwise())
        delete cell->GetItem();
    delete list;
    list = nullptr;
}

void QVScheduler::Add(QVSchedulable* schedulable)
{
    if (schedulable == nullptr) return;
    // Without a list nothing would ever tick or free the item, so it is deleted here and the
    // caller must not use it after Add.
    if (schedulables.list == nullptr) {
        delete schedulable;
        return;
    }
    schedulables.list->AddAtHead(schedulable);
}

void QVScheduler::Update(void* scheduler)
{
    LList<QVSchedulable*>* list = static_cast<QVScheduler*>(scheduler)->list;
    if (list == nullptr) return;
    auto* cell = list->GetHead();
    while (cell != nullptr) {
        if (cell->GetItem()->Tick()) {
            cell = cell->GetCellTailwise();
        } else {
            // The item is deleted before its cell leaves the list, and Remove's result becomes the
            // next cell, so the walk continues without skipping one.
            delete cell->GetItem();
            cell = list->Remove(cell);
        }
    }
}

std::size_t QVScheduler::Count() { return schedulables.list != nullptr ? schedulables.list->GetSize() : 0; }
