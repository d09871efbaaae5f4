/*
 * Runs the robot TV's pass: it tracks whether the player has moved, patrols while he moved
 * recently and attacks once he has stood still past the wait. In the WallPauseMs after a wall hit,
 * Patrol and Attack may each hold and face the player instead, by opposite cone tests.
 */
#include "game/creatures/kinds/QVRobotTV.h"

#include <cmath>

#include "framework/steer/KrPath.h"
#include "game/creatures/CreatureMakers.h"
#include "platform/CRuntime.h"

QVRobotTV::QVRobotTV() : QVFlyer(CreatureManager::RobotTVKind) {}

void QVRobotTV::Think()
{
    if (IsPaused()) return;
    const std::int64_t now = crt::time();
    const bool hasHero = posOfHero != nullptr && posOfHero->position != nullptr;
    // Without a player the robot's own position is used, and Think never attacks.
    const KrVector3 hero = hasHero ? *posOfHero->position : position;
    // The first pass takes the player as having just moved.
    if (!heroRemembered) {
        heroRemembered = true;
        lastHeroPosition = hero;
        lastMoveTime = now;
    }
    // Unlike the pigeon, the robot ends the pass after Die.
    if (Health() == 0) {
        Die(1, 0, 0);
        return;
    }
    if (SteerAroundOthers(true)) return;
    // A move over 1 on any axis, such as 1.5 in x, restarts the wait and ends the pass without a
    // steer.
    const KrVector3 moved = hero - lastHeroPosition;
    if (std::fabs(moved.x) > MoveTolerance || std::fabs(moved.y) > MoveTolerance ||
        std::fabs(moved.z) > MoveTolerance) {
        lastHeroPosition = hero;
        lastMoveTime = now;
        return;
    }
    // Without a player there is no one to attack.
    if (!hasHero || now <= lastMoveTime + WaitSeconds)
        Patrol(hero);
    else
        Attack(hero, now);
}

void QVRobotTV::Patrol(const KrVector3& hero)
{
    const KrPath* path = pathFollow.path;
    if (path == nullptr) {
        seek.HoldPosition();
        return;
    }
    KrVector3 target = position;
    // The target is the path point PatrolLookAhead past the robot's own distance along the path.
    path->pointAtDistance(path->distanceAlongPath(&position) + PatrolLookAhead, &target);
    // The wall pause is inclusive here but exclusive in Attack.
    if (msSinceWallHit <= WallPauseMs && !IsOutsideCone(target, ConeAngle))
        HoldAndFace(hero);
    else
        critter.Steer(target);
}

void QVRobotTV::Attack(const KrVector3& hero, std::int64_t now)
{
    if (msSinceWallHit < WallPauseMs && IsOutsideCone(hero, ConeAngle)) {
        HoldAndFace(hero);
        return;
    }
    critter.Steer(hero + KrVector3(0.0f, AttackHeight, 0.0f));
    const KrVector3 gap = position - lastHeroPosition;
    // The gap is taken from where the player last moved; with fireRange 16, a robot 10 across and
    // 17 above that point does not fire.
    if (!(std::fabs(gap.x) < fireRange && std::fabs(gap.y) < fireRange && std::fabs(gap.z) < fireRange)) return;
    KrVector3 local;
    vehicle.worldToLocal(hero - position, local);
    if (std::fabs(local.x) >= AimWidth) return;
    Fire();
    // With ShotPause 6 and WaitSeconds 5, a shot at second 100 keeps the robot patrolling through
    // second 111.
    lastMoveTime = now + ShotPause;
}

void QVRobotTV::HoldAndFace(const KrVector3& hero)
{
    seek.HoldPosition();
    // Zeroing the vertical velocity stops any climb or sink while it turns.
    vehicle.velocity.y = 0.0f;
    vehicle.TurnToward(hero);
}

QVCreature* creaturekinds::MakeRobotTV(const CreatureSetup& setup) { return MakeSteered<QVRobotTV>(setup); }
