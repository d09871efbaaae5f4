#include "game/world/particles/QVParticleSystemManager.h"

#include "engine/objdb/VxActor.h"
#include "framework/KrSched.h"
#include "framework/KrTitle.h"
#include "game/base/QVCallJournal.h"

namespace {

// The one instance. Lifetime: the level (a part of the level's record, WorldLevel.h).
QVParticleSystemManager levelParticleSystemManager;

// Set when the global manager is destroyed at the process's end. Other
// globals' destructors (the game objects letting go of their actors) may
// run after it, in whatever order the exit takes: they then find no
// systems rather than the destroyed manager's. A plain flag, valid before
// and after every constructor and destructor.
bool g_managerGone = false;

KrSched* Scheduler() { return theTitle != nullptr ? theTitle->scheduler : nullptr; }

}  // namespace

QVParticleSystemManager& QVParticleSystemManager::Level() { return levelParticleSystemManager; }

QVParticleSystemManager::~QVParticleSystemManager()
{
    if (this == &levelParticleSystemManager) g_managerGone = true;
}

std::list<std::unique_ptr<QVParticleSystem>>* QVParticleSystemManager::List()
{
    return g_managerGone ? nullptr : levelParticleSystemManager.systems.get();
}

void QVParticleSystemManager::Init()
{
    QVCallJournal::Write("QVParticleSystemManager::Init");
    if (g_managerGone) return;
    QVParticleSystemManager& manager = levelParticleSystemManager;
    if (manager.systems != nullptr) Destroy();
    manager.systems = std::make_unique<std::list<std::unique_ptr<QVParticleSystem>>>();
    if (KrSched* sched = Scheduler(); sched != nullptr && krTheActorPhase != nullptr)
        sched->insertFunc(krTheActorPhase, &QVParticleSystemManager::Update, &manager, &manager, 1, 1, nullptr);
}

void QVParticleSystemManager::Destroy()
{
    QVCallJournal::Write("QVParticleSystemManager::Destroy");
    if (g_managerGone) return;
    QVParticleSystemManager& manager = levelParticleSystemManager;
    manager.systems.reset();
    if (KrSched* sched = Scheduler(); sched != nullptr) sched->remove(&manager);
}

QVParticleSystem* QVParticleSystemManager::CreateSystem(std::int32_t id)
{
    auto* systems = List();
    if (systems == nullptr) return nullptr;
    auto system = std::make_unique<QVParticleSystem>();
    system->GetEmitter().id = id;
    systems->push_front(std::move(system));
    return systems->front().get();
}

bool QVParticleSystemManager::LoadSystem(QVParticleSystem* system, const char* fileName)
{
    if (system == nullptr || fileName == nullptr) return false;
    return system->Read(fileName);
}

void QVParticleSystemManager::MoveSystem(QVParticleSystem* system, float x, float y, float z)
{
    if (system != nullptr) system->GetEmitter().position = KrVector3(x, y, z);
}

void QVParticleSystemManager::DestroySystem(std::int32_t id)
{
    if (QVParticleSystem* system = FindSystem(id)) system->GetEmitter().state = PARTICLE_STOPPING;
}

QVParticleSystem* QVParticleSystemManager::FindSystem(std::int32_t id)
{
    auto* systems = List();
    if (systems == nullptr) return nullptr;
    for (auto& system : *systems)
        if (system->GetEmitter().id == id) return system.get();
    return nullptr;
}

void QVParticleSystemManager::Update(void* data)
{
    auto& systems = static_cast<QVParticleSystemManager*>(data)->systems;
    if (systems == nullptr) return;
    for (auto it = systems->begin(); it != systems->end();) {
        (*it)->Step();
        if ((*it)->GetEmitter().state == PARTICLE_FINISHED)
            it = systems->erase(it);
        else
            ++it;
    }
}

int QVParticleSystemManager::SystemCount()
{
    auto* systems = List();
    return systems != nullptr ? static_cast<int>(systems->size()) : 0;
}
