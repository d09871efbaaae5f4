// The post guard: a walker that keeps to its post (a home range of
// PostRadius round its start, or the radius the record's mode gives). It
// goes for a player it notices whose social value is down to ChaseSocial;
// otherwise, while the manager's flee value (FLEE) is not 0, it walks its
// path (holding its place without one); else it wanders during the
// seconds whose time() % startleTime is 0 or 1 and holds its place the
// rest of the time, turning to a player it half notices.
#pragma once

#include <cstdint>

#include "game/creatures/kinds/QVWalker.h"

class KrPath;

class GuardPost : public QVWalker {
public:
    GuardPost();

    // As GuardPatrol's set-up, with the post's radius.
    ModelNames ModelFor(const CreatureSetup&) override { return {DefaultModel, DefaultAnimation}; }
    void SetUpOwn(const CreatureSetup& setup) override;
    void Think() override;

    // The startle time in seconds; values below 1 are refused (the time
    // is taken modulo it) and leave it as it was. True when taken.
    bool SetStartleTime(std::int32_t seconds);

    static constexpr const char* DefaultModel = "creatures\\guardobj";
    static constexpr const char* DefaultAnimation = "null";
    static constexpr float PostRadius = 5.0f;
    static constexpr float ChaseSocial = 10.0f;
    static constexpr float FaceAwareness = 0.7f;
    static constexpr float LookAhead = 8.0f;
    static constexpr std::int32_t DefaultStartleTime = 23;

    std::int32_t startleTime = DefaultStartleTime;  // seconds, at least 1
};
