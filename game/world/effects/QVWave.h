// Waves: the level's water models and their per-pass motion.
//
// This is the stand-in that serves until the world is built: each entry
// point only writes its call to the call journal (KrCallJournal.h).
#pragma once

class QVWave {
public:
    // Collects the wave models and schedules their update.
    static void Init();
    // Frees them and unschedules the update.
    static void Destroy();
};
