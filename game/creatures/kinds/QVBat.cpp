#include "game/creatures/kinds/QVBat.h"

#include "game/creatures/CreatureMakers.h"
#include "game/creatures/FollowCam.h"
#include "game/creatures/kinds/CreatureModel.h"
#include "platform/CRuntime.h"

QVBat::QVBat() : QVFlyer(CreatureManager::BatKind), cohesion(vehicle)
{
    attackOffset = KrVector3(0.0f, AttackBase + static_cast<float>(crt::rand()) * AttackStep, 0.0f);
}

QVBat::~QVBat() = default;

void QVBat::SetUpOwn(const CreatureSetup&) { SetWanderHome(HomeRadius); }

void QVBat::Think()
{
    if (IsPaused()) return;
    if (Health() == 0) Die(1, 0, 0);

    // Obstacles, then the neighbours on a random half of the passes; when
    // neither steers, the flock on another random half.
    if (SteerAroundOthers(true)) return;
    if (static_cast<float>(crt::rand()) / 32767.0f > creaturemodel::SeparationChance) {
        KrVector3 steering(0.0f, 0.0f, 0.0f);
        cohesion.steeringForCohesion(&steering);
        if (!steering.isZero()) {
            critter.Steer(position + steering * creaturemodel::SteerReach);
            return;
        }
    }

    const std::int64_t now = crt::time();
    if (now > lastBiteTime + BitePause && awareness <= 1.0f) {
        wander.Wander();
        return;
    }
    if (posOfHero == nullptr || posOfHero->position == nullptr) return;
    // The attack aims above the player; his own position is put back as it
    // was once the step is done.
    KrVector3& player = *posOfHero->position;
    const KrVector3 kept = player;
    player += attackOffset;
    if (distanceToPlayer < BiteDistance)
        Bite();
    else
        seek.SeekPlayer();
    player = kept;
}

QVCreature* creaturekinds::MakeBat(const CreatureSetup& setup) { return MakeSteered<QVBat>(setup); }
