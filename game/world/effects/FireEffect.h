// Fire: 100 flame sprites that rise and fade above a base point, each
// flame red that darkens by a random step as it climbs and turns. A flame
// that has faded (red 10 or less) or risen too high starts again at the
// base in full red, and now and then a run of flames from the first starts
// again at once. The flames step at most once every 6 ms of the
// millisecond clock (timeGetTime), however often the task runs. The
// flames are a sprite pool (SpritePool) of the fire media, each flame with
// a material of its own for its colour.
//
// Nothing in the game lights a fire: a level or command that wants one
// calls Start once the level's scene is loaded and Destroy at its
// teardown.
#pragma once

#include <cstdint>

#include "engine/core/VxTypes.h"
#include "game/world/effects/SpritePool.h"
#include "platform/Win32Types.h"

class FireEffect {
public:
    static constexpr int FlameCount = 100;
    static constexpr win32::DWORD StepMs = SpritePool::StepMs;
    // A new or reborn flame's colour.
    static constexpr vx_uint32 FullRed = 0xFF0000;
    // At this red or below a flame is reborn.
    static constexpr std::uint32_t FadedRed = 10;
    // A flame lives on while its height above the base is at most
    // LowestReach plus up to 2 more (a fresh draw each step).
    static constexpr double LowestReach = 4.0;
    // The engine angle of a degree, as the turns count it.
    static constexpr vx_angle AngleUnitsPerDegree = 182;
    // The fire material's flags and its blend mode.
    static constexpr vx_uint32 FireMaterialFlags = 0x21004;
    static constexpr vx_uint8 FireBlendMode = 3;
    // Each flame's own material.
    static constexpr const char* FlameMaterialName = "fire";
    static constexpr vx_uint32 FlameMaterialFlags = 0x1000;

    static constexpr const char* MaterialFile = "..\\media\\fire.brm";
    static constexpr const char* TextureFile = "..\\media\\fire.pct";
    static constexpr const char* ModelFile = "..\\media\\fire.brg";

    // Seeds the runtime's generator with the time, builds the fire at
    // (x, y, z) under "/Globals/Objects" of the current forum and schedules
    // the step as a game-logic task. A fire already burning is put out
    // first.
    void Start(float x, float y, float z);
    // Unschedules the step and frees the flames, the fire material and its
    // texture; nothing when no fire was started.
    void Destroy();
    // The task (data: the fire).
    static void Update(void* fire);

    vx_actor* Flame(int i) const { return flames.Sprite(i); }
    vx_material* Material() const { return flames.Material(); }
    vx_pixelmap* Texture() const { return flames.Texture(); }

private:
    // A new flame's own material, in full red, and its place.
    void Kindle(vx_actor* flame);
    void Place(vx_actor* flame) const;
    void Reborn(vx_actor* flame) const;
    void Step();

    SpritePool flames{FlameCount, {MaterialFile, TextureFile, ModelFile}};
    float baseX = 0.0f, baseY = 0.0f, baseZ = 0.0f;
};

// The one fire of the game. Lifetime: the level (a level's effect, from
// its Init to its Destroy).
extern FireEffect levelFire;
