// The pigeon: a flyer that keeps loosely together with the other pigeons,
// sits still while the player is far, stops turning as he comes nearer and
// flies off, away and upward, once it notices him.
//
// Each pass (while not paused) the pigeon keeps its distance from its
// neighbours on a random half of the passes; on the other half, while it
// does not notice the player, it draws toward its flock in the seconds
// divisible by its startle time. Without such a pull it pushes off a wall
// it touched (or, now and then, forgets the wall), else flees from a point
// FleeDrop below the player (awareness above 1), stops turning (awareness
// from 0.3) or holds its place under gravity and settles. A contact normal
// of zero counts as a floor.
#pragma once

#include <cstdint>

#include "framework/steer/KrCohesion.h"
#include "game/creatures/kinds/QVFlyer.h"

class KrPath;

class QVPigeon : public QVFlyer {
public:
    // The flyer with the pigeon's values (see the .cpp) and its cohesion.
    QVPigeon();
    ~QVPigeon() override;

    // The BEAST record's set-up (Init): DefaultModel where the record names
    // none, no animation unless named; the record's path is ignored. The
    // mode is not used.
    ModelNames ModelFor(const CreatureSetup&) override { return {DefaultModel, DefaultAnimation}; }
    void SetUpOwn(const CreatureSetup&) override;
    void Think() override;

    // The startle time in seconds; values below 1 are refused (the time of
    // day is taken modulo it) and leave it as it was. True when taken.
    bool SetStartleTime(std::int32_t seconds);

    static constexpr const char* DefaultModel = "creatures\\ratpigeon";
    static constexpr const char* DefaultAnimation = "null";
    static constexpr float CohesionDistance = 60.0f;
    static constexpr std::int32_t DefaultStartleTime = 20;
    // How far below the player the point lies that the pigeon flees from.
    static constexpr float FleeDrop = 8.0f;
    // A draw above this pushes off a wall; at or below it the wall is
    // forgotten.
    static constexpr float WallPushChance = 0.05f;
    static constexpr float StopTurningAwareness = 0.3f;

    Cohesion cohesion;
    std::int32_t startleTime = DefaultStartleTime;  // seconds, at least 1
};
