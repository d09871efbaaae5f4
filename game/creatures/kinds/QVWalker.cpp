/*
 * Gives walkers shared ground defaults (sensing distances, a slow top speed, a wide turn, no
 * flight) and a go-to-and-stop steer toward the player, turned into the vehicle's local frame.
 */
#include "game/creatures/kinds/QVWalker.h"

#include "game/creatures/FollowCam.h"

namespace {

constexpr SteeredDefaults WalkerDefaults = {
    .nonvisualDist = 50.0f,
    .visualDist = 40.0f,
    .topSpeed = 0.4f,
    .maxTurn = 2.0f,
    .flies = false,
};

}  // namespace

QVWalker::QVWalker(CreatureManager::Kind kind) : SteeredCreature(WalkerDefaults, kind) {}

void QVWalker::ApproachPlayer(KrVector3& out)
{
    if (posOfHero == nullptr || posOfHero->position == nullptr) return;
    KrVector3 world;
    pursueEvade.steeringForGoToStopAt(posOfHero->position, ApproachSlowing, &world);
    vehicle.worldToLocal(world, out);
}
