// DEVICE records of a level map file: the input is written as the map
// file (every slash and backslash turned into "_", so that the 3DA files
// its actions name are files of the scratch folder: "door.3da" and the
// demo's "..\media\door_slide.3da" hold a door's slide, "lift.3da" and
// "..\media\lift_rise.3da" a lift's rise, in the small world of the 3DA
// harnesses). Devices are read one after another until the file ends;
// each read moves on through the file. Every action is then driven
// through the state codes, ticked, paused, jumped and hidden, and the
// collision tick pushes a body; each state's frames stay inside its count.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/VxLevelBudget.h"
#include "fuzz/Fuzz3da.h"
#include "game/world/anim/QV3DAnimAction.h"
#include "game/world/anim/QV3DAnimDevice.h"
#include "game/world/beings/HobbinsBeing.h"
#include "game/world/collision/QV3DCollDispatch.h"
#include "game/world/collision/QV3DCollMover.h"
#include "platform/FileSystem.h"

namespace {

constexpr int MaxDevices = 16;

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

struct Body : HobbinsBeing {
    Body()
        : HobbinsBeing(static_cast<GameObjID>(10)),
          position{1.0f, 1.0f, 1.0f},
          body(&position, &velocity, &orientation, 0.0f, this)
    {
        body.SetRadius(1.0f);
        body.SyncFromOwner();
    }
    KrVector3 position;
    KrVector3 velocity{0.0f, 0.0f, 0.0f};
    KrRotation orientation{0.0f, 0.0f, 0.0f, 1.0f};
    QV3DCollMover body;
};

QV3DCollDispatch* g_engine = nullptr;

void Drive(QV3DAnimDevice& device)
{
    for (QV3DAnimAction* action : device.actions) {
        const char* name = action->Name();
        for (int code : {int{PING}, int{LOOP}, int{PONG}, int{PING_PONG}, int{PLAY_ONCE}, int{PAUSE}, int{RESUME},
                         int{STOP}, int{WAIT}, 12}) {
            device.SetActionState(name, code);
            for (int i = 0; i < 3; ++i) {
                device.Tick();
                device.CollisionTick();
                fuzz3da::Check(*action);
            }
        }
        device.IsActionPlaying(name);
        device.SetPauseFrame(name, 1);
        action->JumpToFrame(action->endFrame);
        fuzz3da::Check(*action);
        action->Hide();
        action->Reveal();
    }
}

void Run(const std::uint8_t* data, std::size_t size)
{
    const std::string path = fuzz3da::WriteLevelMap(data, size);
    std::vector<vx_model*> models;
    vx_actor* root = fuzz3da::DeviceScene(models);
    auto body = std::make_unique<Body>();
    g_engine->AddMover(&body->body);

    std::vector<std::unique_ptr<QV3DAnimDevice>> devices;
    if (std::FILE* map = std::fopen(path.c_str(), "rb")) {
        for (int i = 0; i < MaxDevices && !std::feof(map); ++i) {
            const long before = std::ftell(map);
            devices.push_back(std::make_unique<QV3DAnimDevice>(map));
            if (std::ftell(map) <= before && !std::feof(map)) fuzz::Broken("a device read did not move on");
        }
        std::fclose(map);
    }
    for (auto& device : devices)
        Drive(*device);

    g_engine->Reset();
    devices.clear();
    body.reset();
    fuzz3da::EndScene(root, models);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz3da::Initialize("device_record");
    for (const char* name : {"door.3da", ".._media_door_slide.3da"})
        fuzz3da::WriteScratch(name, Slide);
    for (const char* name : {"lift.3da", ".._media_lift_rise.3da"})
        fuzz3da::WriteScratch(name, Rise);
    platform::SetCurrentDirectory(fuzz::ScratchFolder("device_record"));
    g_engine = new QV3DCollDispatch;
    processCollDispatch = g_engine;
    // One run first, so that what the first run of a process sets up once
    // does not count as a run's leak.
    const std::string seed = "DEVICE door action slide PING door.3da MOVINGSOUND Ldoor";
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
