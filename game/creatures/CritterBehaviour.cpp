/*
 * Gives a creature's motion model a point to steer at: the player, its own place, a point away
 * from the player, or a wandering point that changes only when the frame count passes
 * nextWanderFrame.
 */
#include "game/creatures/CritterBehaviour.h"

#include "game/creatures/CreatureClock.h"
#include "game/creatures/CritterMotion.h"
#include "game/creatures/HobbVehicle.h"

CritterBehaviour::CritterBehaviour(CritterMotion* motion) : motion(motion) {}

void CritterBehaviour::SeekPlayer()
{
    if (posOfHero == nullptr) return;
    motion->Steer(*posOfHero->position);
}

void CritterBehaviour::HoldPosition() { motion->Steer(*motion->vehicle->position); }

void CritterBehaviour::StopTurning()
{
    motion->vehicle->angularAcceleration = krZeroVector3;
    motion->vehicle->angularVelocity = krZeroVector3;
}

void CritterBehaviour::Wander()
{
    const auto frame = static_cast<std::int32_t>(CreatureClock::FrameCount());
    // A new point is picked only once the frame count exceeds nextWanderFrame: at frame 100 the
    // next pick comes after frame 120.
    if (nextWanderFrame < frame) {
        nextWanderFrame = frame + WanderPeriod;
        KrVector3 step;
        krRandomVector(step, 1.0f);
        wanderTarget = wanderCentre + step * wanderRadius;
    }
    motion->Steer(wanderTarget);
}

void CritterBehaviour::Flee()
{
    if (posOfHero == nullptr) return;
    const KrVector3& own = *motion->vehicle->position;
    // 2·own − hero is own + (own − hero): with own (1,0,0) and hero (3,0,0), it steers at
    // (-1,0,0).
    motion->Steer(own * 2.0f - *posOfHero->position);
}
