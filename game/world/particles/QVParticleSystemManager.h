// The particle systems of the current level: scripts create them, load
// their effect files, place them, hang them on an actor and stop them; the
// manager steps every system once a pass in the game-logic phase, newest
// first, and deletes a system in the pass in which it finishes (stopped
// and its last particle dead). Between levels there is no list, and
// creating a system then gives none.
//
// Init and Destroy are written to the call journal (QVCallJournal.h).
#pragma once

#include <cstdint>
#include <list>
#include <memory>

#include "game/world/particles/QVParticleSystem.h"

struct vx_actor;

class QVParticleSystemManager {
public:
    // The one instance. Lifetime: the level (a part of the level's record, WorldLevel.h).
    static QVParticleSystemManager& Level();

    QVParticleSystemManager() = default;
    virtual ~QVParticleSystemManager();
    QVParticleSystemManager(const QVParticleSystemManager&) = delete;
    QVParticleSystemManager& operator=(const QVParticleSystemManager&) = delete;

    // Per level load: an empty list and the update task (phase 1).
    static void Init();
    // Every system goes, whatever its state, with the list and the task.
    static void Destroy();

    // A new default system with that id at the head of the list; null
    // when there is no list.
    static QVParticleSystem* CreateSystem(std::int32_t id);
    // Reads an effect file into the system; nothing for a null system or
    // name.
    static bool LoadSystem(QVParticleSystem* system, const char* fileName);
    static void MoveSystem(QVParticleSystem* system, float x, float y, float z);
    // Stops the newest system of that id: it gives no more births and
    // goes once its particles have died.
    static void DestroySystem(std::int32_t id);
    // The newest system of that id, or null.
    static QVParticleSystem* FindSystem(std::int32_t id);

    // The update task: one step of every system, head to tail.
    static void Update(void* manager);

    static int SystemCount();

private:
    // The one instance's systems: null when none were made, and once the
    // instance is destroyed at the process's end, for the destructors of
    // other globals that run after it.
    static std::list<std::unique_ptr<QVParticleSystem>>* List();

    std::unique_ptr<std::list<std::unique_ptr<QVParticleSystem>>> systems;
};
