// A particle-effect file (".pef"): the input is written as the file and
// read into a fresh system in text mode, as a script's particle system
// reads it; the system then runs some passes emitting and, stopped, until
// it finishes (or a bound of passes). Its live list must hold the live
// count, within the pool and the maximum, every particle's place must be
// finite, every live triangle must stand where its particle is, and every
// dead one parked.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxMaterial.h"
#include "engine/objdb/VxObjDb.h"
#include "framework/KrLoad.h"
#include "framework/forum3d/Kr3dForum.h"
#include "fuzz/FuzzSupport.h"
#include "game/base/QVCallJournal.h"
#include "game/world/particles/QVParticleSystem.h"
#include "platform/Debug.h"

namespace {

// Passes while emitting, and at most while stopping.
constexpr int EmittingPasses = 4;
constexpr int StoppingPasses = 40;

void Check(const QVParticleSystem& system)
{
    const QVParticleEmitter& e = system.GetEmitter();
    int live = 0;
    const QVParticle* previous = nullptr;
    for (const QVParticle* p = e.liveList; p != nullptr; p = p->next) {
        if (p->previous != previous) fuzz::Broken("a live list link that does not lead back");
        if (++live > QVParticleSystem::PoolSize) fuzz::Broken("a live list longer than the pool");
        if (!std::isfinite(p->position.x) || !std::isfinite(p->position.y) || !std::isfinite(p->position.z))
            fuzz::Broken("a particle's place that is not finite");
        const vx_matrix34& m = p->actor->t.t.mat;
        if (!(m.m[3][0] == p->position.x || (m.m[3][0] != m.m[3][0] && p->position.x != p->position.x)))
            fuzz::Broken("a live triangle away from its particle");
        for (int k = 0; k < 3; ++k)
            if (!(p->colour[k] >= 0.0f && p->colour[k] <= 1.0f)) fuzz::Broken("a colour out of 0..1");
        if (p->material->colour > 0xFFFFFFu) fuzz::Broken("a material colour wider than 24 bits");
        previous = p;
    }
    if (live != e.liveCount) fuzz::Broken("the live count is not the live list");
    if (live > e.maxParticles && live > 0) fuzz::Broken("more live particles than the maximum");
}

void Run(const std::uint8_t* data, std::size_t size)
{
    const std::string path = fuzz::ScratchPath("effect.pef");
    fuzz::WriteFile(path, data, size);
    {
        QVParticleSystem system;
        system.Read(path.c_str());
        for (int pass = 0; pass < EmittingPasses; ++pass) {
            system.Step();
            Check(system);
        }
        system.GetEmitter().state = PARTICLE_STOPPING;
        for (int pass = 0; pass < StoppingPasses && system.GetEmitter().state != PARTICLE_FINISHED; ++pass) {
            system.Step();
            Check(system);
        }
        for (int i = 0; i < QVParticleSystem::PoolSize; ++i) {
            const QVParticle& p = system.Particle(i);
            bool live = false;
            for (const QVParticle* q = system.GetEmitter().liveList; q != nullptr && !live; q = q->next)
                live = q == &p;
            if (!live && p.actor->t.t.mat.m[3][1] != QVParticleSystem::ParkedAt)
                fuzz::Broken("a dead particle that is not parked");
        }
    }
    QVCallJournal::Clear();
    platform::ClearTraceLog();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::PrivateSettings("particle_effect");
    fuzz::QuietDiagnostics();
    if (VxBegin() != VX_OK) fuzz::Broken("engine begin failed");
    // The engine ends with the process, so that what it holds is freed
    // before the leak check looks.
    std::atexit([] { VxEnd(); });
    // The 3D forum gives the scene its "/camera" and "/Globals/Objects".
    kr3dInstallForums();
    if (krRTGetForum(krRT3dForumId) == nullptr) fuzz::Broken("no 3D forum");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Run(data, size);
    return 0;
}
