/*
 * The patrol guard's pass: after the Alive gate and obstacle steering, a nonzero flee value sends
 * it along its path. Otherwise it seeks a noticed player whose social value is at most 0, or else
 * wanders the home range that SetUpOwn set.
 */
#include "game/creatures/kinds/GuardPatrol.h"

#include "game/creatures/CreatureMakers.h"
#include "game/creatures/kinds/GuardCommon.h"

GuardPatrol::GuardPatrol() : QVWalker(CreatureManager::GuardPatrolKind) { homeRadius = PatrolRadius; }

// homeRadius already holds PatrolRadius from the constructor, so a mode without a number keeps
// 120.
void GuardPatrol::SetUpOwn(const CreatureSetup& setup) { SetWanderHome(guards::HomeRadiusOf(setup.mode, homeRadius)); }

void GuardPatrol::Think()
{
    if (!guards::Alive(*this)) return;
    if (SteerAroundOthers(false)) return;
    if (guards::FleeValue() != 0.0f)
        guards::FollowPathOrHold(*this, LookAhead);
    else if (awareness > 1.0f && guards::PlayerSocial() <= ChaseSocial)
        seek.SeekPlayer();
    else
        wander.Wander();
}

QVCreature* creaturekinds::MakeGuardPatrol(const CreatureSetup& setup) { return MakeSteered<GuardPatrol>(setup); }
