// The path guard: a walker that patrols its path, driven by the clips of
// its flip-book set (the record's animation option names a ".vtl" list).
// The clip in play decides how it moves:
//   slots 0 and 9: the path (or, once it notices the player, the player);
//     slot 9 doubles its speed;
//   slot 1: holds still and stops turning;
//   slots 2 to 7: holds still and faces the player;
//   slot 8: holds still.
// When a PING or PING_PONG clip has ended with nothing queued it queues
// the next by its awareness: above 4 slot 1 (PING_PONG), between 1 and 1.5
// slot 9 (PING), else slot 0 looping. While it notices the player it turns
// to him within WallReaction ms of a wall contact (slot 2, 1 or 3 by his
// side), warns at most every WarningPause seconds (slot 1 at once when
// strongly aware, and now and then the shot, slot 6, queued while the
// player stands before it) and fires on slot 6's frame ShotFrame.
//
// A guard without a clip set moves as in slot 0 and plays no clips; one
// without a path holds its place where it would follow it.
#pragma once

#include <cstdint>

#include "game/creatures/kinds/QVWalker.h"

class Bullet;
class KrPath;

class GuardPath : public QVWalker {
public:
    // The walker with the path guard's values (see the .cpp).
    GuardPath();

    // The BEAST record's set-up (Init): DefaultModel where the record names
    // none, with its clip list. The mode is not used.
    ModelNames ModelFor(const CreatureSetup&) override { return {DefaultModel, DefaultAnimation}; }
    void Think() override;
    // One bullet from the muzzle, along the model's look vector, on the
    // bullet model BulletModel. The bullet, or null when none was made.
    Bullet* FireBullet();

    // The slot of the clip in play: 0 without a clip set.
    std::int32_t CurrentSlot() const;
    // The lateral offset of the player in the guard's own frame (x of
    // player - guard turned into the vehicle's frame); 0 without a player.
    float PlayerSide() const;

    static constexpr const char* DefaultModel = "creatures\\guardobj";
    static constexpr const char* DefaultAnimation = "null";
    static constexpr const char* BulletModel = "objects\\bullet";
    static constexpr float WalkSpeed = 0.4f;
    static constexpr float RunSpeed = 0.8f;
    static constexpr std::int32_t RunSlot = 9;
    static constexpr std::int32_t AlarmSlot = 1;
    static constexpr std::int32_t ShotSlot = 6;
    static constexpr std::int32_t ShotFrame = 15;
    static constexpr std::int32_t WallReaction = 400;  // ms
    static constexpr float SideMargin = 0.05f;
    static constexpr std::int64_t WarningPause = 5;  // seconds
    static constexpr float WarningChance = 0.03f;
    static constexpr float AimWidth = 0.22f;
    static constexpr float LookAhead = 8.0f;
    // The size the guard's collision body keeps (its radius is the
    // collision height, set as it starts).
    static constexpr float BodySize = 2.0f;
    // Where the bullet leaves, in the guard's own frame.
    static constexpr float MuzzleX = -1.3f, MuzzleY = 1.6f, MuzzleZ = 0.0f;

    // Seconds, as crt::time gives them.
    std::int64_t lastWarning = 0;

private:
    // The clip logic: the next clip when the current one ended, then the
    // reactions to a noticed player.
    void PlayClips();
    void ReactToPlayer();
};
