// A whole level map file through the animation dispatcher's scan: the
// input is written as the map file (every slash and backslash turned into
// "_", so that the files its records name are files of the scratch
// folder: "door.3da" a door's slide, "lift.3da" a lift's rise, in the
// small world of the 3DA harnesses, and "stray.3da", whose nodes name the
// camera, "Globals" and "Anims") and read as the game reads it (text
// mode), without a creature manager. The devices and flip-books are then
// ticked, their state text written, the level loaded again and the text
// read back; every action's frames stay inside its count, and the game's
// own actors stay where they were made.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/VxLevelBudget.h"
#include "fuzz/Fuzz3da.h"
#include "game/world/anim/QV3DAnimAction.h"
#include "game/world/anim/QV3DAnimDevice.h"
#include "game/world/anim/QV3DAnimDispatch.h"
#include "game/world/anim/Vta.h"
#include "game/world/collision/QV3DCollDispatch.h"
#include "platform/CRuntime.h"
#include "platform/FileSystem.h"

namespace {

const char* const Slide =
    "PELORA_3DA_A_001\nframecount 4\nnodecount 1\n"
    "frame 0\ntransform \"door_panel\" 1 0 0 0 1 0 0 0 1 0 0 0\n"
    "frame 1\ntransform \"door_panel\" 1 0 0 0 1 0 0 0 1 0 0 2\n"
    "frame 2\ntransform \"door_panel\" 1 0 0 0 1 0 0 0 1 0 0 4\n"
    "frame 3\ntransform \"door_panel\" 1 0 0 0 1 0 0 0 1 0 0 6\n";
const char* const Rise =
    "framecount 3\nnodecount 2\n"
    "frame 0\ntransform \"lift_platform\" 1 0 0 0 1 0 0 0 1 0 0 0\ntransform \"GlassA\" 1 0 0 0 1 0 0 0 1 0 0 0\n"
    "frame 1\ntransform \"lift_platform\" 1 0 0 0 1 0 0 0 1 0 1 0\ntransform \"GlassA\" 1 0 0 0 1 0 0 0 1 0 1 0\n"
    "frame 2\ntransform \"lift_platform\" 1 0 0 0 1 0 0 0 1 0 2 0\ntransform \"GlassA\" 1 0 0 0 1 0 0 0 1 0 2 0\n";

const char* const Stray =
    "framecount 2\nnodecount 4\n"
    "frame 0\ntransform \"camera\" 1 0 0 0 1 0 0 0 1 0 0 0\ntransform \"Globals\" 1 0 0 0 1 0 0 0 1 0 0 0\n"
    "transform \"Anims\" 1 0 0 0 1 0 0 0 1 0 0 0\ntransform \"door_panel\" 1 0 0 0 1 0 0 0 1 0 0 0\n"
    "frame 1\ntransform \"camera\" 1 0 0 0 1 0 0 0 1 0 1 0\ntransform \"Globals\" 1 0 0 0 1 0 0 0 1 0 1 0\n"
    "transform \"Anims\" 1 0 0 0 1 0 0 0 1 0 1 0\ntransform \"door_panel\" 1 0 0 0 1 0 0 0 1 0 1 0\n";

QV3DCollDispatch* g_engine = nullptr;

void IgnoreTrace(const char*) {}

void Check()
{
    for (int i = 0; i < levelAnimDispatch.DeviceCount(); ++i)
        for (QV3DAnimAction* action : levelAnimDispatch.DeviceAt(i)->actions)
            fuzz3da::Check(*action);
    for (int i = 0; i < levelAnimDispatch.AnimMeshCount(); ++i) {
        const Vta* mesh = levelAnimDispatch.AnimMeshAt(i);
        if (mesh->frameCount > 0 && (mesh->currentFrame < 0 || mesh->currentFrame >= mesh->frameCount))
            fuzz::Broken("a flip-book's frame left its frames");
    }
}

void LoadLevel(const std::string& path)
{
    std::FILE* map = crt::fopen(path.c_str(), "r");
    levelAnimDispatch.Load(map);
    if (map != nullptr) std::fclose(map);
    if (levelAnimDispatch.AnimMeshCount() > QV3DAnimDispatch::MaxAnimMeshes) fuzz::Broken("too many flip-books kept");
}

void Run(const std::uint8_t* data, std::size_t size)
{
    const std::string path = fuzz3da::WriteLevelMap(data, size);
    std::vector<vx_model*> models;
    vx_actor* root = fuzz3da::DeviceScene(models);
    // The scene's first actors: the camera, then "Globals" over "Anims".
    vx_actor* camera = reinterpret_cast<vx_actor*>(root->children.head);
    vx_actor* globals = reinterpret_cast<vx_actor*>(camera->node.next);
    vx_actor* anims = reinterpret_cast<vx_actor*>(globals->children.head);

    LoadLevel(path);
    fuzz3da::CheckGamesOwn(root, camera, globals, anims);
    for (int i = 0; i < 3; ++i) {
        g_engine->RunPass();
        Check();
    }
    const std::string state = levelAnimDispatch.SaveState();
    levelAnimDispatch.Clear();
    LoadLevel(path);
    levelAnimDispatch.RestoreState(state.c_str());
    Check();
    g_engine->RunPass();
    Check();
    levelAnimDispatch.Clear();

    g_engine->Reset();
    fuzz3da::EndScene(root, models);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz3da::Initialize("anim_dispatch");
    // The status line is quiet from the 3da set-up on.
    static const QV3DAnimDispatchTestServices silent{&IgnoreTrace};
    QV3DAnimDispatch::SetTestServices(&silent);
    QV3DAnimDispatch::SetServices(nullptr);
    fuzz3da::WriteScratch("door.3da", Slide);
    fuzz3da::WriteScratch("lift.3da", Rise);
    fuzz3da::WriteScratch("stray.3da", Stray);
    platform::SetCurrentDirectory(fuzz::ScratchFolder("anim_dispatch"));
    g_engine = new QV3DCollDispatch;
    processCollDispatch = g_engine;
    // One run first, so that what the first run of a process sets up once
    // does not count as a run's leak.
    const std::string seed = "DEVICE door action slide PING door.3da\nANIMMESH flip none.dat\n";
    Run(reinterpret_cast<const std::uint8_t*>(seed.data()), seed.size());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Each input is a level of its own, with the level's memory budget whole.
    VxLevelBudgetNewLevel();
    Run(data, size);
    return 0;
}
