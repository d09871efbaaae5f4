/*
 * Builds the rat and runs its pass through ThinkAsRat, a routine that takes any walker and a
 * roaming choice; the rat's own Think passes Wander. Set-up sizes the collision body from the
 * record when a value is given, then sets the wander home.
 */
#include "game/creatures/kinds/QVRat.h"

#include "game/creatures/CreatureMakers.h"
#include "game/world/collision/QV3DCollMover.h"
#include "platform/CRuntime.h"

QVRat::QVRat() : QVWalker(CreatureManager::QVRatKind) {}

QVRat::~QVRat() = default;

void QVRat::SetUpOwn(const CreatureSetup& setup)
{
    // A collision value of zero keeps the radius the body was made with.
    if (setup.collision != 0.0f && collisionBody != nullptr) collisionBody->SetRadius(setup.collision);
    SetWanderHome(HomeRadius);
}

void QVRat::Think() { ThinkAsRat(*this, Roam::Wander); }

void QVRat::ThinkAsRat(QVWalker& w, Roam roam)
{
    if (w.IsPaused()) return;
    if (w.Health() == 0) w.Die(1, 0, 0);

    // The obstacles are looked for behind the walker: its velocity is
    // reversed for the avoidance and put back at once.
    KrVector3 steering(0.0f, 0.0f, 0.0f);
    // Negating twice gives back the same velocity, since float negation is exact.
    w.vehicle.velocity = w.vehicle.velocity * -1.0f;
    w.obstacleAvoidance.steeringForObstacleAvoidance(&steering);
    w.vehicle.velocity = w.vehicle.velocity * -1.0f;
    if (!steering.isZero()) {
        w.critter.Steer(w.position + steering * creaturemodel::SteerReach);
        return;
    }
    if (w.SteerAroundOthers(false)) return;

    const std::int64_t now = crt::time();
    // With BitePause 3, a bite at second 100 keeps the walker roaming through second 103; from 104
    // it may bite again.
    if (now <= w.lastBiteTime + BitePause || w.awareness < 1.0f) {
        // WalkPath without a path falls back to wandering.
        if (roam == Roam::WalkPath && w.pathFollow.path != nullptr)
            w.FollowPath(PathLookAhead);
        else
            w.wander.Wander();
        return;
    }
    if (w.awareness > 1.0f) {
        if (w.distanceToPlayer < BiteDistance)
            w.Bite();
        else
            w.seek.SeekPlayer();
    }
}

QVCreature* creaturekinds::MakeRat(const CreatureSetup& setup) { return MakeSteered<QVRat>(setup); }
