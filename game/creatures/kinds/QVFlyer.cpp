/*
 * The base of the flying kinds, started from FlyerDefaults. It gives two helpers that work in the
 * vehicle's own frame: a cone test on a target's bearing, and the static pursuit of the player.
 */
#include "game/creatures/kinds/QVFlyer.h"

#include <cmath>

#include "game/creatures/FollowCam.h"

namespace {

constexpr SteeredDefaults FlyerDefaults = {
    .nonvisualDist = 9.0f,
    .visualDist = 12.0f,
    .topSpeed = 1.1f,
    .maxTurn = 1.4f,
    .flies = true,
};

}  // namespace

QVFlyer::QVFlyer(CreatureManager::Kind kind) : SteeredCreature(FlyerDefaults, kind) {}

bool QVFlyer::IsOutsideCone(const KrVector3& target, float angle) const
{
    KrVector3 local;
    vehicle.worldToLocal(target - position, local);
    // atan2(-x, -z) is the bearing off the -z axis: local (0,0,-5) gives 0, a target straight to
    // the side gives ±π/2, and one behind gives ±π.
    return std::fabs(std::atan2(-local.x, -local.z)) > angle;
}

void QVFlyer::PursuePlayer(KrVector3& out)
{
    if (posOfHero == nullptr || posOfHero->position == nullptr) return;
    KrVector3 world;
    pursueEvade.steeringForStaticPursuit(posOfHero->position, &world);
    // The pursuit gives a world vector, which is turned into the vehicle's frame for out.
    vehicle.worldToLocal(world, out);
}
