/*
 * Helpers the guard kinds call from their Think. They give a gate that ends the pass for a paused
 * or dead guard, reads of two globals with fallbacks when the manager or player is missing, a home
 * radius parsed from a mode string, and two ways to hold the guard still. None of them keeps state
 * of its own.
 */
#include "game/creatures/kinds/GuardCommon.h"

#include <cmath>
#include <cstdlib>

#include "game/creatures/CreatureManager.h"
#include "game/creatures/FollowCam.h"
#include "game/creatures/kinds/QVWalker.h"

namespace guards {

bool Alive(QVWalker& guard)
{
    // Pause is tested first, so a paused guard at zero health is not killed until it resumes.
    if (guard.IsPaused()) return false;
    if (guard.Health() == 0) {
        guard.Die(1, 0, 0);
        return false;
    }
    return true;
}

float FleeValue() { return levelCreatureManager != nullptr ? levelCreatureManager->flee : 0.0f; }

float PlayerSocial() { return theHero != nullptr ? theHero->TransferSocial : FullSocial; }

float HomeRadiusOf(const char* mode, float fallback)
{
    if (mode == nullptr || mode[0] == '\0') return fallback;
    char* end = nullptr;
    // strtof reads a leading number and ignores the rest: "45m" gives 45, while "abc" leaves end
    // at mode.
    const float value = std::strtof(mode, &end);
    // A radius that is no number would send the wander target nowhere.
    if (end == mode || !std::isfinite(value)) return fallback;
    return value;
}

void HoldAndFace(QVWalker& guard)
{
    guard.seek.HoldPosition();
    // Zeroing the vertical velocity keeps a held guard from drifting up or down.
    guard.vehicle.velocity.y = 0.0f;
    if (posOfHero != nullptr && posOfHero->position != nullptr) guard.vehicle.TurnToward(*posOfHero->position);
}

void FollowPathOrHold(QVWalker& guard, float lookAhead)
{
    if (guard.pathFollow.path == nullptr) {
        guard.seek.HoldPosition();
        return;
    }
    guard.FollowPath(lookAhead);
}

}  // namespace guards
