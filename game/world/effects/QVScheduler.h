// The level's schedulables: the list of timed world actions of the current
// level and its per-pass tick.
//
// This is the stand-in that serves until the world is built: each entry
// point only writes its call to the call journal (KrCallJournal.h).
#pragma once

class QVScheduler {
public:
    // Creates the level's schedulable list and schedules its tick.
    static void Init();
    // Unschedules the tick and deletes every schedulable.
    static void Destroy();
};
