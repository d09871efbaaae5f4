// The rat: a walker that wanders in a home range round where it was placed
// and runs at the player once it notices him, biting within BiteDistance.
//
// Each pass (while not paused) the rat steers round obstacles (looking
// behind it: the avoidance is taken with its velocity reversed), else
// keeps its distance from its neighbours on a random half of the passes.
// Without such a steer it wanders while it does not notice the player
// (awareness below 1) or has tried a bite within the last BitePause
// seconds; past the pause, noticing him (awareness above 1), it bites
// within BiteDistance and runs to him otherwise. An awareness of exactly 1
// past the pause leaves it as it was.
//
// The dog shares this routine (Roam), walking its path where the rat
// wanders.
#pragma once

#include <cstdint>

#include "game/creatures/kinds/QVWalker.h"

class KrPath;

class QVRat : public QVWalker {
public:
    // The walker with the rat's height, neighbour distance, speed, turn,
    // activation distance, damage and hit chance.
    QVRat();
    ~QVRat() override;

    // The BEAST record's set-up (Init): DefaultModel and DefaultAnimation
    // where the record names none; a collision value also sizes the
    // collision body; the home range of HomeRadius round the placed
    // position. The mode is not used.
    ModelNames ModelFor(const CreatureSetup&) override { return {DefaultModel, DefaultAnimation}; }
    void SetUpOwn(const CreatureSetup& setup) override;
    void Think() override;

    // How a walker that does not bite yet moves: one wander step in its
    // home range, or along its path.
    enum class Roam { Wander, WalkPath };
    // The rat's routine for any walker; the dog roams along its path.
    static void ThinkAsRat(QVWalker& walker, Roam roam);

    static constexpr const char* DefaultModel = "creatures\\rat";
    static constexpr const char* DefaultAnimation = "..\\media\\creatures\\rat.3da";
    static constexpr float BiteDistance = 2.0f;
    static constexpr std::int64_t BitePause = 3;  // seconds
    static constexpr float PathLookAhead = 4.0f;
};
