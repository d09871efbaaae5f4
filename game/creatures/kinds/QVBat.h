// The bat: a flyer that flocks, wanders in a home range round where it was
// placed and attacks the player from above, biting.
//
// Each pass (while not paused) the bat steers round obstacles, else keeps
// its distance from its neighbours on a random half of the passes, else
// draws toward its flock on a random half. Without such a steer it wanders
// while it does not notice the player (awareness at most 1) and has not
// bitten for BitePause seconds; otherwise it attacks: the player's position
// is raised by the bat's attack offset (drawn once, AttackBase up to just
// under AttackBase + AttackSpread above him) for the step, and within
// BiteDistance (measured to the player himself) the bat bites on every
// pass, else it flies to the raised point.
#pragma once

#include <cstdint>

#include "framework/steer/KrCohesion.h"
#include "game/creatures/kinds/QVFlyer.h"

class KrPath;

class QVBat : public QVFlyer {
public:
    // The flyer with the bat's values (see the .cpp), its cohesion and its
    // attack offset (one draw).
    QVBat();
    ~QVBat() override;

    // The BEAST record's set-up (Init): DefaultModel and DefaultAnimation
    // where the record names none; the home range of HomeRadius round the
    // placed position. The mode is not used.
    ModelNames ModelFor(const CreatureSetup&) override { return {DefaultModel, DefaultAnimation}; }
    void SetUpOwn(const CreatureSetup&) override;
    void Think() override;

    static constexpr const char* DefaultModel = "creatures\\bataction";
    static constexpr const char* DefaultAnimation = "..\\media\\creatures\\bataction.3da";
    static constexpr float AttackBase = 4.4f;
    // The offset's height is AttackBase + rand() x AttackStep, so below
    // AttackBase + 6.
    static constexpr float AttackStep = 0.00018310547f;
    static constexpr float BiteDistance = 6.5f;
    static constexpr std::int64_t BitePause = 3;  // seconds

    Cohesion cohesion;
    KrVector3 attackOffset{0.0f, 0.0f, 0.0f};
};
