/*
 * The Mac flyer acts by whatToDo, which comes from the record's mode (a number or one of four
 * names) when its model is chosen, or later from SetMacValue. Think gates on pause, death and a
 * present player, then dispatches to follow, face, flee or sneak. The follow, flee and sneak
 * routines first let obstacle steering take the pass. Seeking and raised fleeing aim at the player
 * lifted by Offset, done by writing the shared player position for the call and then restoring it.
 */
#include "game/creatures/kinds/QVMac.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "engine/core/VxStdLib.h"
#include "game/creatures/CreatureKinds.h"
#include "game/creatures/CreatureMakers.h"
#include "game/gem/Gem.h"
#include "game/world/collision/QV3DCollMover.h"
#include "platform/CRuntime.h"

namespace {

// Seeks or flees through seek with the player's position raised by
// height for the call, and put back exactly afterwards.
template <class Call>
void WithHeroRaised(float height, Call call)
{
    if (posOfHero == nullptr || posOfHero->position == nullptr) return;
    KrVector3& hero = *posOfHero->position;
    const float y = hero.y;
    hero.y = y + height;
    call();
    // The saved y is written back, not y minus height, so float rounding cannot shift the player's
    // height.
    hero.y = y;
}

}  // namespace

QVMac::QVMac() : QVFlyer(CreatureManager::MacKind) {}

std::int32_t QVMac::ModeOf(const char* mode, std::int32_t current)
{
    if (mode == nullptr || mode[0] == '\0') return current;
    if (std::isdigit(static_cast<unsigned char>(mode[0]))) {
        // "3" gives 3 and "12abc" gives 12; a value above INT_MAX is clamped. A number that
        // matches no mode makes Think do nothing.
        const long value = std::strtol(mode, nullptr, 10);
        if (value > INT_MAX) return INT_MAX;
        return static_cast<std::int32_t>(value);
    }
    struct Name {
        const char* text;
        Mode mode;
    };
    static constexpr Name Names[] = {{"follow", Follow}, {"face", Face}, {"flee", Flee}, {"sneak", Sneak}};
    for (const Name& name : Names)
        if (VxStrICmp(mode, name.text) == 0) return name.mode;
    return current;
}

QVMac::ModelNames QVMac::ModelFor(const CreatureSetup& setup)
{
    // The mode is settled here because a Follow Mac takes a different model from the others.
    whatToDo = ModeOf(setup.mode, whatToDo);
    if (whatToDo == Follow) return {FollowModel, FollowAnimation};
    return {OtherModel, OtherAnimation};
}

// Round its start, within the home radius the model load set.
void QVMac::SetUpOwn(const CreatureSetup&) { SetWanderHome(homeRadius); }

void QVMac::Think()
{
    if (IsPaused()) return;
    if (Health() == 0) {
        Die(1, 0, 0);
        return;
    }
    // Without a player the Mac waits.
    if (posOfHero == nullptr || posOfHero->position == nullptr) return;
    // A copy is taken, so the routines compare against the unraised player even while
    // WithHeroRaised writes the shared position.
    const KrVector3 hero = *posOfHero->position;
    switch (whatToDo) {
    case Follow: FollowThink(hero); break;
    case Face: HoldAndFace(hero); break;
    case Flee: FleeThink(hero); break;
    case Sneak: SneakThink(hero); break;
    default: break;
    }
}

bool QVMac::IsClose(const KrVector3& hero) const
{
    // A box test on each axis, not a distance, with the Mac lowered by Offset to match the raised
    // target. With closeness 2, being 1.5 off on each axis still counts as close.
    return std::fabs(position.x - hero.x) < closeness && std::fabs(position.y - Offset - hero.y) < closeness &&
           std::fabs(position.z - hero.z) < closeness;
}

void QVMac::GoToPlayer()
{
    WithHeroRaised(Offset, [this] { seek.SeekPlayer(); });
}

void QVMac::FleeRaised()
{
    WithHeroRaised(Offset, [this] { seek.Flee(); });
}

void QVMac::HoldAndFace(const KrVector3& hero)
{
    seek.HoldPosition();
    vehicle.velocity.y = 0.0f;
    vehicle.TurnToward(hero);
}

void QVMac::PathOrWander()
{
    if (pathFollow.path != nullptr)
        FollowPath(LookAhead);
    else
        wander.Wander();
}

bool QVMac::TurnOffWall()
{
    if (collisionBody == nullptr) return false;
    const KrVector3 normal = collisionBody->contactNormal;
    if (!IsWallNormal(normal)) return false;
    const float r = static_cast<float>(crt::rand()) / 32767.0f;
    // Above WallTurnChance it steers WallReach out along the wall's normal; otherwise the normal
    // is cleared, so the next pass does not react to the same wall. Either way the pass ends.
    if (r > WallTurnChance)
        critter.Steer(position + normal * WallReach);
    else
        collisionBody->contactNormal = KrVector3(0.0f, 0.0f, 0.0f);
    return true;
}

void QVMac::FollowThink(const KrVector3& hero)
{
    if (SteerAroundOthers(true)) return;
    // Within closeness it hovers facing the player; within FollowRange on every axis it closes in;
    // beyond that it patrols.
    if (IsClose(hero)) {
        HoldAndFace(hero);
    } else if (std::fabs(position.x - hero.x) <= FollowRange &&
               std::fabs(position.y - Offset - hero.y) <= FollowRange &&
               std::fabs(position.z - hero.z) <= FollowRange) {
        GoToPlayer();
    } else {
        PathOrWander();
    }
}

void QVMac::FleeThink(const KrVector3& hero)
{
    if (SteerAroundOthers(true)) return;
    if (TurnOffWall()) return;
    if (awareness > 5.0f) {
        seek.Flee();
    } else if (pathFollow.path != nullptr) {
        FollowPath(LookAhead);
    } else if (awareness >= 2.0f) {
        // With no path, awareness from 2 up to 5 stops turning, and below 2 it holds.
        seek.StopTurning();
    } else {
        seek.HoldPosition();
        // It sinks under gravity only while more than SinkHeight above the player.
        if (hero.y + SinkHeight < position.y) ApplyGravity();
    }
}

void QVMac::SneakThink(const KrVector3& hero)
{
    if (SteerAroundOthers(true)) return;
    if (TurnOffWall()) return;
    if (awareness <= 1.0f) {
        PathOrWander();
        return;
    }
    // The player's own +z axis in the world: the way his back faces.
    KrVector3 back;
    // posOfHero is present here because Think returns without a player.
    posOfHero->localToWorld(KrVector3(0.0f, 0.0f, 1.0f), back);
    const KrVector3 toHero = hero - position;
    // A negative product puts the Mac on the side the player's back faces, so it closes in unseen.
    if (toHero.dot(back) < 0.0f) {
        if (IsClose(hero))
            HoldAndFace(hero);
        else
            GoToPlayer();
    } else if (awareness > 2.25f) {
        FleeRaised();
    } else if (awareness >= 1.5f) {
        HoldAndFace(hero);
    } else {
        GoToPlayer();
    }
}

QVCreature* creaturekinds::MakeMac(const CreatureSetup& setup) { return MakeSteered<QVMac>(setup); }

void creaturekinds::SetMacValue(QVCreature& creature, Parameter parameter, float value)
{
    auto& mac = static_cast<QVMac&>(creature);
    // The creature must be a QVMac, because the cast does not check. Any other parameter is
    // ignored.
    if (parameter == parameters::WhatToDo) mac.whatToDo = GEM::TruncateToInt(value);
    if (parameter == parameters::Closeness) mac.closeness = value;
}
