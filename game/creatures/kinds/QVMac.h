// The Mac: a companion-like flyer with one of four behaviours, chosen per
// creature by the mode string of its record (or set later by script):
//   1 follow: flies after the player, holds and faces him when close, and
//     beyond FollowRange follows its path or wanders;
//   2 face: holds its place and faces the player, nothing else;
//   3 flee: turns off walls, flees a player it notices strongly, else
//     follows its path, stops turning or sinks while it hangs above him;
//   4 sneak: comes up behind a player who faces away and keeps off one
//     who faces it.
// Any other mode does nothing but die when its health is gone. Where the
// Mac goes to the player it aims Offset above him, and "close" measures
// from there too.
//
// A Mac without a path wanders round its start within its home radius.
#pragma once

#include <cstdint>

#include "framework/math/KrVector.h"
#include "game/creatures/kinds/QVFlyer.h"

class KrPath;

class QVMac : public QVFlyer {
public:
    enum Mode : std::int32_t { Follow = 1, Face = 2, Flee = 3, Sneak = 4 };

    // The flyer with the Mac's distances, height, speed and turn.
    QVMac();

    // The BEAST record's set-up (Init): the mode first, then the model of
    // the mode (follow: "creatures\gyrobot" with its animation; otherwise
    // "creatures\mac" without); the wander home round its start.
    ModelNames ModelFor(const CreatureSetup& setup) override;
    void SetUpOwn(const CreatureSetup&) override;
    void Think() override;

    // The mode a mode string gives: empty keeps current; a leading digit
    // gives the number the digits make (held to the int range); else
    // "follow", "face", "flee" or "sneak", any case; other texts keep
    // current.
    static std::int32_t ModeOf(const char* mode, std::int32_t current);

    static constexpr const char* FollowModel = "creatures\\gyrobot";
    static constexpr const char* FollowAnimation = "..\\media\\creatures\\gyrobot.3da";
    static constexpr const char* OtherModel = "creatures\\mac";
    static constexpr const char* OtherAnimation = "null";
    static constexpr float Offset = 2.0f;
    static constexpr float FollowRange = 150.0f;
    static constexpr float LookAhead = 4.0f;
    static constexpr float WallTurnChance = 0.05f;
    static constexpr float WallReach = 2.0f;
    static constexpr float SinkHeight = 4.0f;

    float closeness = 7.0f;
    std::int32_t whatToDo = Follow;

private:
    // The player within closeness of the point Offset below the Mac.
    bool IsClose(const KrVector3& hero) const;
    // Seeks (or flees) the player as if he stood Offset higher.
    void GoToPlayer();
    void FleeRaised();
    void HoldAndFace(const KrVector3& hero);
    // The path point LookAhead on, or a wander step without a path.
    void PathOrWander();
    // Steps off a wall of the body's last contact; true when it was one.
    bool TurnOffWall();
    void FollowThink(const KrVector3& hero);
    void FleeThink(const KrVector3& hero);
    void SneakThink(const KrVector3& hero);
};
