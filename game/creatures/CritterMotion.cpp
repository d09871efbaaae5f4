#include "game/creatures/CritterMotion.h"

#include <cmath>

#include "game/creatures/HobbVehicle.h"
#include "game/world/scene/CntrlpanMap.h"

CritterMotion::CritterMotion(HobbVehicle* vehicle) : vehicle(vehicle) {}

void CritterMotion::Steer(const KrVector3&) {}

void CritterMotion::ComputeTurnLimits() { vehicle->ComputeTurnLimits(); }

float CritterMotion::SpeedToward(const KrVector3& target)
{
    vehicle->ComputeTurnLimits();
    offset = target - *vehicle->position;
    distance = offset.normalize();
    // cos of the angle between the side axis and the target: the chord of
    // the turning circle toward the target is 2 r cos. The small constant
    // keeps a target straight ahead (no chord) from being approached at 0.
    const float cosine = vehicle->WorldSide().dot(offset);
    const float chord = std::fabs(2.0f * vehicle->turningRadius * cosine) + 1e-7f;
    if (distance < chord && chord != 0.0f) return vehicle->topSpeed * distance / chord;
    return vehicle->topSpeed;
}

void WheeledCritter::Steer(const KrVector3& target)
{
    vehicle->TurnToward(target);
    AdjustMotion(target);
    vehicle->AddVerticalForce(levelGravity);
}

void WheeledCritter::AdjustMotion(const KrVector3& target)
{
    const KrVector3 desired = vehicle->WorldForward() * SpeedToward(target);
    vehicle->AddSteeringForce(desired - vehicle->steeringVelocity);
}

void FlyingCritter::Steer(const KrVector3& target)
{
    vehicle->TurnToward(target);
    AdjustMotion(target);
}

void FlyingCritter::AdjustMotion(const KrVector3& target)
{
    WheeledCritter::AdjustMotion(target);
    vehicle->steeringForce.y = 0.0f;
    vehicle->steeringVelocity.y = 0.0f;
    // distance is at least |dy| here, so never 0.
    const float dy = target.y - vehicle->position->y;
    if (std::fabs(dy) >= ClimbHeight) vehicle->velocity.y = dy / distance * vehicle->topSpeed;
}

void LevelFlightCritter::Steer(const KrVector3& target)
{
    KrVector3 level = target;
    level.y = levelHeight;
    FlyingCritter::Steer(level);
}
