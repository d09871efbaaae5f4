// The patrol guard: a walker that wanders its home range (HomeRadius
// round its start, or the radius the record's mode gives) and goes for a
// player it notices whose social value is down to ChaseSocial. While the
// manager's flee value (FLEE) is not 0 it walks its path instead, or
// holds its place when it has none.
#pragma once

#include "game/creatures/kinds/QVWalker.h"

class KrPath;

class GuardPatrol : public QVWalker {
public:
    GuardPatrol();

    // The BEAST record's set-up (Init): DefaultModel where the record names
    // none; the home radius from a non-empty mode, the wander home round
    // the place.
    ModelNames ModelFor(const CreatureSetup&) override { return {DefaultModel, DefaultAnimation}; }
    void SetUpOwn(const CreatureSetup& setup) override;
    void Think() override;

    static constexpr const char* DefaultModel = "creatures\\guardobj";
    static constexpr const char* DefaultAnimation = "null";
    static constexpr float PatrolRadius = 120.0f;
    static constexpr float ChaseSocial = 0.0f;
    static constexpr float LookAhead = 8.0f;
};
