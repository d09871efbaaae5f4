// The particle systems of the current level and their per-pass update.
//
// This is the stand-in that serves until the world is built: each entry
// point only writes its call to the call journal (KrCallJournal.h).
#pragma once

class QVParticleSystemManager {
public:
    // Creates the particle-system list and schedules its update.
    static void Init();
    // Unschedules the update and deletes every system.
    static void Destroy();
};
