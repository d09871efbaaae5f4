// Snow: 150 flakes that drift down around the player (PlayerPlace.h; the
// origin without a player), turning as they fall. A flake that strays more
// than 50 units from the player comes back within 50 units of it, from
// above. The flakes step at most once every 6 ms of the millisecond clock
// (timeGetTime), however often the task runs.
// The flakes are a sprite pool (SpritePool) of the snowflake media.
//
// Nothing in the game starts the snow: a level or command that wants it
// calls Init once the level's scene is loaded and Destroy at its teardown.
#pragma once

#include <cstdint>

#include "engine/core/VxTypes.h"
#include "game/world/effects/SpritePool.h"
#include "platform/Win32Types.h"

class QvSnow {
public:
    // The one snow of the game. Lifetime: the level (a level's effect, from its Init to its
    // Destroy).
    static QvSnow& Level();

    static constexpr int FlakeCount = 150;
    // How far a flake may stray from the player, and the reach of a new
    // flake's place round it.
    static constexpr float Reach = 50.0f;
    static constexpr win32::DWORD StepMs = SpritePool::StepMs;
    // Each step turns a flake by this about X and then about Z (2 degrees)
    // and lets it fall by FallPerStep.
    static constexpr vx_angle TurnPerStep = 364;
    static constexpr float FallPerStep = 0.1f;

    static constexpr const char* MaterialFile = "..\\media\\snoflake.brm";
    static constexpr const char* TextureFile = "..\\media\\snoflake.pct";
    static constexpr const char* ModelFile = "..\\media\\snoflake.brg";

    QvSnow() = default;
    virtual ~QvSnow();
    QvSnow(const QvSnow&) = delete;
    QvSnow& operator=(const QvSnow&) = delete;

    // Loads the flake material and texture (either missing: no snow),
    // builds the flakes under "/Globals/Objects" of the current forum and
    // schedules the step as a game-logic task. Snow already falling is
    // taken down first.
    void Init();
    // Unschedules the step and frees the flakes, the material and the
    // texture; nothing when no material was loaded.
    void Destroy();
    // The task (data: the snow).
    static void Update(void* snow);

    vx_actor* Flake(int i) const { return flakes.Sprite(i); }
    vx_material* Material() const { return flakes.Material(); }
    vx_pixelmap* Texture() const { return flakes.Texture(); }

private:
    void Place(vx_actor* flake) const;
    void Step();

    SpritePool flakes{FlakeCount, {MaterialFile, TextureFile, ModelFile}};
};
