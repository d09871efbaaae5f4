// A pool of sprites: a fixed number of small model actors, each with its
// own copy of one model file, hung under "/Globals/Objects" of the current
// forum and drawn with one shared material whose colour map is one
// texture, and one game-logic task that moves them at most once every
// StepMs of the millisecond clock (timeGetTime), however often it runs.
//
// The fire's flames and the snow's flakes are such pools. The pool loads,
// builds, schedules, paces and frees the sprites; its owner says where a
// sprite appears and how it moves, flags the shared material, and decides
// what a missing material or texture means.
#pragma once

#include <functional>

#include "engine/core/VxTypes.h"
#include "game/media/QVMediaHolds.h"
#include "platform/Win32Types.h"

struct vx_actor;
struct vx_material;
struct vx_pixelmap;

class SpritePool {
public:
    // The media: the shared material, its texture and the sprites' model.
    struct Files {
        const char* material;
        const char* texture;
        const char* model;
    };
    static constexpr win32::DWORD StepMs = 6;
    // Each sprite's model flags.
    static constexpr vx_uint16 SpriteModelFlags = 2;

    SpritePool(int count, const Files& files) : count(count), files(files) {}
    SpritePool(const SpritePool&) = delete;
    SpritePool& operator=(const SpritePool&) = delete;

    // Loads the shared material and, when it loads, its texture, which is
    // registered (held by the pool) and becomes the material's colour map. The material is not
    // registered yet: the owner sets its flags and then calls AddMaterial.
    // True when both loaded; a missing one is null.
    bool LoadMaterial();
    // Registers and prepares the shared material; nothing without one.
    void AddMaterial();
    // Registers a material of a sprite's own, which the owner made and
    // gave the sprite; held by the pool until Destroy.
    void AddSpriteMaterial(vx_material* own);
    // Builds every sprite: its actor under "/Globals/Objects" of the current
    // forum (unparented without a forum), then its own model from the model
    // file, registered, and a 3x4 matrix. appear is called with each sprite
    // that has its model, to dress and place it, before the model is
    // prepared. A sprite whose model does not load keeps its slot without
    // one; one whose actor cannot be made or hung leaves its slot empty.
    void Build(const std::function<void(vx_actor* sprite)>& appear);
    // Schedules task as a game-logic task with data (the owner) as its
    // data and its tag; nothing without a scheduler.
    void Schedule(void (*task)(void*), void* data);
    // Whether StepMs have passed since the last step; when they have, now
    // is the last step.
    bool StepDue();
    // Unschedules the task, frees the sprites' actors and lets go of what
    // the pool registered (each sprite's model and own material, the
    // shared material and its texture): each leaves the engine with its
    // last holder. Nothing when the pool holds nothing.
    void Destroy();

    int Count() const { return count; }
    vx_actor* Sprite(int i) const { return sprites != nullptr && i >= 0 && i < count ? sprites[i] : nullptr; }
    vx_material* Material() const { return material; }
    vx_pixelmap* Texture() const { return texture; }

    // A draw of the runtime's generator as a fraction from 0 to 1, what the
    // sprites' places and motions are made of.
    static double Draw();

private:
    void BuildSprite(int i, vx_actor* objects, const std::function<void(vx_actor*)>& appear);

    const int count;
    const Files files;
    vx_actor** sprites = nullptr;  // own: made here, freed at the gate
    vx_material* material = nullptr;
    vx_pixelmap* texture = nullptr;
    // Everything the pool registered.
    QVMediaHolds holds;
    // The scheduled task's tag; null while none is scheduled.
    void* owner = nullptr;
    // The clock at the last step.
    win32::DWORD lastStep = 0;
};
