// The camera probe: a live picture of the level on an in-world screen. A
// camera hung below the actor "cambox" renders the whole scene every pass
// into a 256 x 256 8-bit texture, which takes the place of the colour map
// of the first material whose name ends in "monitor". When the probe is
// destroyed the monitor shows its own texture again. The camera is looked
// up below its box each time it is used: a box that goes while the probe
// runs takes the camera along, and the monitor keeps its last picture.
//
// Nothing in the game starts the probe: a level or command that wants it
// calls Init once the level's scene is loaded and Destroy at its teardown.
// Without a "cambox" or a monitor material nothing is made or scheduled.
#pragma once

#include "engine/core/VxTypes.h"

struct vx_actor;
struct vx_material;
struct vx_pixelmap;

class QVCamProbe {
public:
    // The one probe of the game. Lifetime: the level (from its Init to its Destroy).
    static QVCamProbe& Level();

    static constexpr vx_int32 TargetSize = 256;
    static constexpr const char* CameraName = "motion camera";
    static constexpr const char* BoxName = "cambox";
    static constexpr const char* MonitorPattern = "*monitor";
    // The probe camera's lens, and its place and roll below the box.
    static constexpr vx_uint8 CameraType = 4;
    static constexpr vx_angle FieldOfView = 8190;  // 45 degrees
    static constexpr float Hither = 1.2f;
    static constexpr float Yon = 400.0f;
    static constexpr float Aspect = 1.46f;
    static constexpr float BackOffset = -1.0f;
    static constexpr vx_angle Roll = 39146;  // about 215 degrees, about Z

    QVCamProbe() = default;
    virtual ~QVCamProbe();
    QVCamProbe(const QVCamProbe&) = delete;
    QVCamProbe& operator=(const QVCamProbe&) = delete;

    // Builds the camera under "cambox" of the current forum's tree, takes
    // the monitor material, makes the texture and its depth buffer, and
    // schedules the update as a game-logic task. A probe still running is
    // destroyed first.
    void Init();
    // Gives the monitor its own texture back, lets go of the texture (it
    // leaves the engine with its last holder), frees the depth buffer and
    // unschedules the update.
    void Destroy();
    // The task (data: the probe): renders the scene into the texture.
    static void Update(void* probe);

    // The camera below its box, while the probe runs and both are there.
    vx_actor* Camera() const;
    vx_material* Monitor() const;
    vx_pixelmap* Target() const;
    vx_pixelmap* Depth() const;

private:
    void Render();

    // The monitor's own colour map, given back at Destroy; held in holds
    // meanwhile, as the monitor lets go of it when it is drawn with
    // another (a script's texture change while the probe runs).
    vx_pixelmap* originalMap = nullptr;
};
