// The robot TV: a flyer that patrols its path and shoots a player who has
// stood still too long. It remembers where the player stood and when he
// last moved (by more than MoveTolerance on some axis); for WaitSeconds
// after that it patrols, then it climbs to AttackHeight above the player
// and fires once he is within its fire range on every axis and almost
// straight across from it. A shot counts as a move ShotPause seconds in
// the future, so the next attack is more than ShotPause + WaitSeconds
// away; a move of the player restarts the wait.
//
// The first pass remembers the player as having just moved. Without a
// path the robot keeps its place while it would patrol.
#pragma once

#include <cstdint>

#include "framework/math/KrVector.h"
#include "game/creatures/kinds/QVFlyer.h"

class KrPath;

class QVRobotTV : public QVFlyer {
public:
    // The flyer with the robot's distances, height, speed and turn.
    QVRobotTV();

    // The BEAST record's set-up (Init): the model "creatures\mac" without
    // animation where the record names none. The mode is not the robot's.
    ModelNames ModelFor(const CreatureSetup&) override { return {DefaultModel, DefaultAnimation}; }
    void Think() override;

    static constexpr const char* DefaultModel = "creatures\\mac";
    static constexpr const char* DefaultAnimation = "null";
    static constexpr float MoveTolerance = 1.0f;
    static constexpr std::int64_t WaitSeconds = 5;
    static constexpr std::int64_t ShotPause = 6;
    static constexpr float PatrolLookAhead = 4.0f;
    static constexpr float AttackHeight = 6.0f;
    static constexpr float AimWidth = 0.22f;
    static constexpr float ConeAngle = 0.05f;
    static constexpr std::int32_t WallPauseMs = 400;

    // Where the player stood when last seen to move, and when (seconds of
    // crt::time, which is 64-bit: a 32-bit copy would fail past 2038).
    KrVector3 lastHeroPosition{0.0f, 0.0f, 0.0f};
    std::int64_t lastMoveTime = 0;
    float fireRange = 16.0f;
    // False until the first pass has remembered the player.
    bool heroRemembered = false;

private:
    void Patrol(const KrVector3& hero);
    void Attack(const KrVector3& hero, std::int64_t now);
    void HoldAndFace(const KrVector3& hero);
};
