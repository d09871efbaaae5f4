// A creature's clip list: the input is written as "guard.vtl" in the
// harness's folder, which also holds the clip files the seeds name:
// "a.mod" (3 frames), "b.mod" (2), "c.mod" (1), "e.mod" (empty) and
// "x.mod" (not a model file). The list animates the actor "guard".
//
// After the load every slot lies inside the models array, and then every
// slot is played both ways with requests queued and switched to, with
// jumps: the actor shows its own model or a model of the set, never none.
// Freeing the set leaves only the frame shown registered, which the
// harness frees as the creature would.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/VxLevelBudget.h"
#include "engine/core/VxResource.h"
#include "engine/datafile/VxModelDatafile.h"
#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxModel.h"
#include "engine/objdb/VxObjDb.h"
#include "engine/objdb/VxObjRegistry.h"
#include "framework/KrForum.h"
#include "framework/forum3d/Kr3dForum.h"
#include "fuzz/FuzzSupport.h"
#include "game/base/QVStatus.h"
#include "game/world/anim/VtaSet.h"
#include "game/world/scene/ActorBinding.h"
#include "platform/Debug.h"
#include "platform/FileSystem.h"

namespace {

vx_actor* g_guard = nullptr;
vx_model* g_own = nullptr;

void IgnoreStatus(const char*) {}

void WriteClip(const char* file, const char* clip, int frames)
{
    std::vector<vx_model*> models;
    for (int i = 0; i < frames; ++i) {
        // "guard" and 8 characters more.
        const std::string name = std::string("guard_") + clip + "_fram" + std::to_string(i);
        vx_model* m = VxModelAllocate(name.c_str(), 3, 1);
        if (m == nullptr) fuzz::Broken("a model could not be made");
        m->vertices[1].p.v[1] = 1.0f;
        m->vertices[2].p.v[0] = static_cast<float>(i + 1);
        m->faces[0].vertices[1] = 1;
        m->faces[0].vertices[2] = 2;
        models.push_back(m);
    }
    if (VxModelSaveMany(fuzz::ScratchPath(file).c_str(), models.data(), static_cast<vx_uint16>(frames)) !=
        static_cast<vx_uint32>(frames))
        fuzz::Broken("a clip file could not be written");
    for (vx_model* m : models)
        VxModelFree(m);
}

bool OfTheSet(const VtaSet& set, const vx_model* model)
{
    if (model == g_own) return true;
    for (int i = 0; i < set.modelSlots; ++i)
        if (set.models[i] != nullptr && set.models[i] == model) return true;
    return false;
}

void Check(const VtaSet& set)
{
    if (g_guard->model == nullptr || !OfTheSet(set, g_guard->model))
        fuzz::Broken("the actor shows no model of the set");
}

void Play(VtaSet& set)
{
    for (int slot = 0; slot < VtaSet::SlotCount; ++slot) {
        const int first = set.slotFirstFrame[slot];
        const int count = set.slotFrameCount[slot];
        if (first < 0 || count < 0 || (count > 0 && first + count > set.modelSlots))
            fuzz::Broken("a slot lies outside the models array");
    }
    static const int types[] = {LOOP, PING_PONG, PLAY_ONCE, PING, PONG, WAIT, -1, 12};
    for (int slot = -1; slot <= VtaSet::SlotCount; ++slot) {
        for (int type : types) {
            set.currentSlot = 0;
            set.paused = false;
            set.PlayNextQueued(slot, type);
            set.QueueAnim((slot + 3) % VtaSet::SlotCount, type);
            set.QueueAnim(slot, PING);
            for (int direction = 0; direction < 2; ++direction) {
                set.SetDirection(direction);
                for (int i = 0; i < 12; ++i) {
                    set.Step();
                    Check(set);
                }
            }
            set.JumpToFrame(slot * 7 - 20);
            Check(set);
            set.SetAction(type);
            set.GoToLastFrame();
            Check(set);
            set.GoToFirstFrame();
            Check(set);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::PrivateSettings("vta_set");
    fuzz::QuietDiagnostics();
    if (VxBegin() != VX_OK) fuzz::Broken("engine begin failed");
    std::atexit([] { VxEnd(); });
    Status.SetRecorder(&IgnoreStatus);
    kr3dInstallForums();
    Kr3dForum* forum = Kr3dForum::fromForum(krRTGetForum(krRT3dForumId));
    if (forum == nullptr || forum->anims == nullptr) fuzz::Broken("no 3D forum");
    WriteClip("a.mod", "a", 3);
    WriteClip("b.mod", "b", 2);
    WriteClip("c.mod", "c", 1);
    static const std::uint8_t nothing[1] = {0};
    fuzz::WriteFile(fuzz::ScratchPath("e.mod"), nothing, 0);
    static const std::uint8_t notAModel[] = "not a model file\n";
    fuzz::WriteFile(fuzz::ScratchPath("x.mod"), notAModel, sizeof notAModel - 1);
    if (!platform::SetCurrentDirectory(fuzz::ScratchFolder("vta_set"))) fuzz::Broken("no working folder");
    g_guard = VxActorAllocate(VX_ACTOR_MODEL, nullptr);
    g_guard->identifier = VxResStrDup(g_guard, "guard");
    g_own = VxModelAllocate("guard's own", 3, 1);
    g_guard->model = g_own;
    VxActorAdd(forum->root, g_guard);
    // The guard stands for a piece of the level's scene, which its files
    // made.
    MarkMadeBy(&g_guard, 1, ActorMaker::LevelScene);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Each input is a level of its own, with the level's memory budget whole.
    VxLevelBudgetNewLevel();
    fuzz::WriteFile(fuzz::ScratchPath("guard.vtl"), data, size);
    {
        VtaSet set("guard.vtl", "guard");
        if (set.actor != nullptr && set.actor != g_guard) fuzz::Broken("another actor was bound");
        if (set.actor != nullptr) Play(set);
    }
    // The creature's teardown: the frame left on the actor goes too.
    if (g_guard->model != g_own) {
        VxModelRemove(g_guard->model);
        VxModelFree(g_guard->model);
        g_guard->model = g_own;
    }
    if (VxModelCount("*") != 0) fuzz::Broken("frames were left registered");
    platform::ClearTraceLog();
    return 0;
}
