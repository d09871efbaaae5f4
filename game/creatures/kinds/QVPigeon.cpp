/*
 * Implements the pigeon's construction, its startle-time setter and its per-pass choice among
 * separation, cohesion, a wall push, flight and rest, plus its maker and the script setter for its
 * startle time. Think takes one branch per pass: a non-zero separation or cohesion steer returns
 * at once, so the wall and awareness cases run only when neither pulled.
 */
#include "game/creatures/kinds/QVPigeon.h"

#include "game/creatures/CreatureKinds.h"
#include "game/creatures/CreatureMakers.h"
#include "game/creatures/FollowCam.h"
#include "game/creatures/kinds/CreatureModel.h"
#include "game/gem/Gem.h"
#include "game/world/collision/QV3DCollMover.h"
#include "platform/CRuntime.h"

namespace {

// A random fraction, crt::rand divided by 32767, compared with SeparationChance and
// WallPushChance.
float Draw() { return static_cast<float>(crt::rand()) / 32767.0f; }

}  // namespace

// The cohesion works on the flyer's vehicle; separation's front angle is widened to 180.
QVPigeon::QVPigeon() : QVFlyer(CreatureManager::PigeonKind), cohesion(vehicle)
{
    cohesion.nearDist = CohesionDistance;
    separation.frontAngle = 180.0f;
}

QVPigeon::~QVPigeon() = default;

// A pigeon follows no path.
void QVPigeon::SetUpOwn(const CreatureSetup&) { pathFollow.path = nullptr; }

bool QVPigeon::SetStartleTime(std::int32_t seconds)
{
    // A zero here would make the modulo in Think divide by zero.
    if (seconds < 1) return false;
    startleTime = seconds;
    return true;
}

void QVPigeon::Think()
{
    if (IsPaused()) return;
    // Dying does not end the pass: the rest of Think still runs after Die.
    if (Health() == 0) Die(1, 0, 0);

    KrVector3 steering(0.0f, 0.0f, 0.0f);
    // Cohesion is tried only when separation is not drawn, and then only while unaware; with
    // startleTime 20 it pulls in seconds 0, 20, 40 and so on of crt::time.
    if (Draw() > creaturemodel::SeparationChance)
        separation.steeringForSeparation(&steering);
    else if (awareness < 1.0f && startleTime > 0 && crt::time() % startleTime == 0)
        cohesion.steeringForCohesion(&steering);
    // A zero steer from either falls through to the wall and awareness cases.
    if (!steering.isZero()) {
        critter.Steer(position + steering * creaturemodel::SteerReach);
        return;
    }

    const KrVector3 normal = collisionBody != nullptr ? collisionBody->contactNormal : KrVector3(0.0f, 0.0f, 0.0f);
    if (IsWallNormal(normal)) {
        // Forgetting clears the stored contact normal, so later passes see no wall until a new
        // contact sets it.
        if (Draw() > WallPushChance)
            critter.Steer(position + normal * creaturemodel::SteerReach);
        else if (collisionBody != nullptr)
            collisionBody->contactNormal = KrVector3(0.0f, 0.0f, 0.0f);
    } else if (awareness > 1.0f) {
        // Without a player to flee from, the pass ends with no steer.
        if (posOfHero == nullptr || posOfHero->position == nullptr) return;
        // Lowered for the flight and put back as it was (a float raised
        // back by the same amount need not come back exactly).
        KrVector3& player = *posOfHero->position;
        const KrVector3 kept = player;
        player.y -= FleeDrop;
        seek.Flee();
        player = kept;
    } else if (awareness >= StopTurningAwareness) {
        // An awareness of exactly 1 lands here, since only values above 1 flee.
        seek.StopTurning();
    } else {
        seek.HoldPosition();
        ApplyGravity();
    }
}

QVCreature* creaturekinds::MakePigeon(const CreatureSetup& setup) { return MakeSteered<QVPigeon>(setup); }

void creaturekinds::SetPigeonValue(QVCreature& creature, Parameter parameter, float value)
{
    // The value is truncated to an int; a result below 1 is refused and the old time stays. Other
    // parameters are ignored.
    if (parameter == parameters::StartleTime)
        static_cast<QVPigeon&>(creature).SetStartleTime(GEM::TruncateToInt(value));
}
