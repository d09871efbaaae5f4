/*
 * The post guard's pass picks, in order: chase a noticed player whose social value is low, walk
 * the path while the flee value is set, wander in short bursts timed by the clock, or hold and
 * maybe face. startleTime is its only added state; the parameter setter changes it through
 * SetStartleTime.
 */
#include "game/creatures/kinds/GuardPost.h"

#include "game/creatures/CreatureKinds.h"
#include "game/creatures/CreatureMakers.h"
#include "game/creatures/FollowCam.h"
#include "game/creatures/kinds/GuardCommon.h"
#include "game/gem/Gem.h"
#include "platform/CRuntime.h"

GuardPost::GuardPost() : QVWalker(CreatureManager::GuardPostKind) { homeRadius = PostRadius; }

void GuardPost::SetUpOwn(const CreatureSetup& setup) { SetWanderHome(guards::HomeRadiusOf(setup.mode, homeRadius)); }

bool GuardPost::SetStartleTime(std::int32_t seconds)
{
    // Zero or a negative value such as -3 is refused, and the current time stays.
    if (seconds < 1) return false;
    startleTime = seconds;
    return true;
}

void GuardPost::Think()
{
    if (!guards::Alive(*this)) return;
    if (SteerAroundOthers(false)) return;
    // The chase is tested before flee, so a player at social 10 or below is sought even while FLEE
    // is set.
    if (awareness > 1.0f && guards::PlayerSocial() <= ChaseSocial) {
        seek.SeekPlayer();
        return;
    }
    // With the default 23 the guard wanders while time() % 23 is 0 or 1, which is two seconds in
    // every 23.
    const std::int64_t now = crt::time();
    if (guards::FleeValue() != 0.0f) {
        guards::FollowPathOrHold(*this, LookAhead);
    } else if (startleTime > 0 && now % startleTime <= 1) {
        // (SetStartleTime keeps the time at 1 or more; a 0 written past it
        // holds the guard at its post rather than dividing by it.)
        wander.Wander();
    } else {
        seek.HoldPosition();
        // FaceAwareness 0.7 lies below the chase level of 1, so a half-aware guard turns to the
        // player without leaving its post.
        if (awareness > FaceAwareness && posOfHero != nullptr && posOfHero->position != nullptr)
            vehicle.TurnToward(*posOfHero->position);
    }
}

QVCreature* creaturekinds::MakeGuardPost(const CreatureSetup& setup) { return MakeSteered<GuardPost>(setup); }

void creaturekinds::SetGuardPostValue(QVCreature& creature, Parameter parameter, float value)
{
    // The creature must be a GuardPost, because the cast does not check. Any other parameter is
    // ignored.
    if (parameter == parameters::StartleTime)
        static_cast<GuardPost&>(creature).SetStartleTime(GEM::TruncateToInt(value));
}
