#include "game/creatures/HobbVehicle.h"

#include <algorithm>
#include <cmath>

#include "framework/steer/KrSteerUtil.h"
#include "game/world/collision/Grf.h"
#include "game/world/scene/CntrlpanMap.h"

HobbVehicle* posOfHero = nullptr;

namespace {

void UpdateTask(void* vehicle) { HobbVehicle::Update(static_cast<HobbVehicle*>(vehicle)); }

// The factor that carries a part's component along when something outside
// changed the velocity: 0 when the component was 0 before (nothing to scale
// from), and 0 too when the quotient is not finite, so a component that
// came back from almost nothing cannot blow the parts up to infinity. A
// collision takes speed away or turns it back, never adds to a part: a
// component that grew came from another one (a slide along a slant turns
// forward speed into upward speed), and where the parts nearly cancelled
// (a walk up a slope against gravity) the quotient of the grown sum would
// blow the parts up into a fall fast enough to kill. So the factor stays
// within -1..1.
float RescaleFactor(float now, float before)
{
    if (before == 0.0f) return 0.0f;
    const float factor = now / before;
    return std::isfinite(factor) ? std::clamp(factor, -1.0f, 1.0f) : 0.0f;
}

void ScaleComponents(KrVector3& v, const KrVector3& factor)
{
    v.x *= factor.x;
    v.y *= factor.y;
    v.z *= factor.z;
}

float Clamp(float value, float limit)
{
    if (value > limit) return limit;
    if (value < -limit) return -limit;
    return value;
}

}  // namespace

HobbVehicle::HobbVehicle(KrVector3* position, KrRotation* orientation, const KrVector3* up, int scheduleSelf)
    : GVehicle(position, orientation, &vehicleScale, 0),
      upDirection(up != nullptr ? up : &theUpVector),
      steerTask(upDirection, this, 0),
      beingBanker(this, 0)
{
    if (scheduleSelf) krScheduleActorTask(&UpdateTask, this);
}

HobbVehicle::~HobbVehicle() { krUnscheduleTasks(this); }

void HobbVehicle::Reset()
{
    velocity = krZeroVector3;
    externalVelocity = krZeroVector3;
    angularAcceleration = krZeroVector3;
    angularVelocity = krZeroVector3;
    steeringVelocity = krZeroVector3;
    steeringForce = krZeroVector3;
    verticalVelocity = krZeroVector3;
    verticalForce = krZeroVector3;
    freeVelocity = krZeroVector3;
    freeForce = krZeroVector3;
}

void HobbVehicle::Update(HobbVehicle* v)
{
    // 1. A collision (or anyone else) changed the velocity since the last
    // pass: the parts follow it component by component.
    if (v->velocity != v->previousVelocity) {
        const KrVector3 factor{RescaleFactor(v->velocity.x, v->previousVelocity.x),
                               RescaleFactor(v->velocity.y, v->previousVelocity.y),
                               RescaleFactor(v->velocity.z, v->previousVelocity.z)};
        ScaleComponents(v->steeringVelocity, factor);
        ScaleComponents(v->verticalVelocity, factor);
        ScaleComponents(v->freeVelocity, factor);
    }
    // 2. What remains is the velocity left over from earlier passes.
    v->velocity -= v->steeringVelocity;
    v->velocity -= v->verticalVelocity;
    v->velocity -= v->freeVelocity;
    // 3. Damping; a fall keeps its vertical speed.
    v->steeringVelocity *= v->damping;
    v->velocity *= v->damping;
    v->freeVelocity *= v->damping;
    v->verticalVelocity.x *= v->damping;
    v->verticalVelocity.z *= v->damping;
    // 4. One integration per pass.
    v->steeringVelocity += v->steeringForce;
    v->verticalVelocity += v->verticalForce;
    v->freeVelocity += v->freeForce;
    v->angularVelocity += v->angularAcceleration;
    // 5. Turn rates.
    v->angularVelocity.x = Clamp(v->angularVelocity.x, v->maxTurn);
    v->angularVelocity.z = Clamp(v->angularVelocity.z, v->maxSecondRate);
    // 6. Speeds.
    krTruncateLength(v->steeringVelocity, v->topSpeed);
    krTruncateLength(v->freeVelocity, v->maxFreeSpeed);
    // 7. Rising and falling speeds, measured along the being's up.
    const float along = v->upDirection->dot(v->verticalVelocity);
    if (along > v->maxUpSpeed)
        v->verticalVelocity *= v->maxUpSpeed / along;
    else if (along < -v->maxDownSpeed)
        v->verticalVelocity *= -v->maxDownSpeed / along;
    // 8. Move.
    v->velocity += v->steeringVelocity + v->verticalVelocity + v->freeVelocity + v->externalVelocity;
    *v->position += v->velocity;
    // 9. The spring (the player's camera jerk).
    if (v->springGain != 0.0f) {
        v->springRate -= v->springOffset * v->springStiffness;
        v->springOffset += v->springRate;
        v->springOffset *= v->springGain;
    }
    // 10. Turn the owner.
    v->steerTask.Run();
    // 11. Forces last one pass.
    v->externalVelocity = krZeroVector3;
    v->angularAcceleration = krZeroVector3;
    v->steeringForce = krZeroVector3;
    v->verticalForce = krZeroVector3;
    v->freeForce = krZeroVector3;
    v->previousVelocity = v->velocity;
    GrSnapNearZero(v->velocity);
}

void HobbVehicle::AddSteeringForce(const KrVector3& force) { steeringForce += force; }

void HobbVehicle::AddVerticalForce(const KrVector3& force) { verticalForce += force; }

void HobbVehicle::AddFreeForce(const KrVector3& force)
{
    freeForce += force;
    if (freeForce.y != 0.0f) verticalVelocity.y = 0.0f;
}

void HobbVehicle::AddAngularAcceleration(const KrVector3& acceleration) { angularAcceleration += acceleration; }

void HobbVehicle::AddSpringRate(const KrVector3& rate) { springRate += rate; }

void HobbVehicle::AddLocalSteeringForce(const KrVector3& local)
{
    KrVector3 world;
    localToWorld(local, world);
    steeringForce += world;
}

void HobbVehicle::ApplyLocalForce(const KrVector3& local)
{
    KrVector3 force = local;
    krTruncateLength(force, forceScale);
    krLowSpeedSteering(*this, topSpeed, force);
    steeringForce += force;
    angularAcceleration += force;
}

void HobbVehicle::BrakeAngular(float amount, int axis)
{
    if (axis < 0 || axis > 2) return;
    float& rate = angularVelocity[axis];
    if (std::fabs(rate) < amount)
        rate = 0.0f;
    else if (rate > 0.0f)
        rate -= amount;
    else
        rate += amount;
}

void HobbVehicle::ComputeTurnLimits()
{
    if (turnLimitsComputed) return;
    turnLimitsComputed = 1;
    turnSaturation = std::atan2(maxTurn, TurnGain);
    // A vehicle that cannot turn has no turning circle (and no division by
    // a zero angle).
    turningRadius = turnSaturation != 0.0f ? topSpeed / turnSaturation : 0.0f;
}

void HobbVehicle::TurnToward(const KrVector3& target)
{
    ComputeTurnLimits();
    KrVector3 local;
    worldPointToLocal(target, local);
    float angle = std::atan2(local.x, local.z);
    // Straight behind is a full turn, always the same way round.
    if (local.x == 0.0f && local.y == 0.0f && local.z < 0.0f) angle = 100.0f;
    float rate;
    if (std::fabs(angle) >= turnSaturation)
        rate = angle > 0.0f ? maxTurn : angle < 0.0f ? -maxTurn : 0.0f;
    else
        rate = maxTurn * angle / turnSaturation;
    angularVelocity.x = -rate;
}

KrVector3 HobbVehicle::WorldForward() const
{
    KrVector3 world;
    localToWorld(KrVector3{0.0f, 0.0f, 1.0f}, world);
    return world;
}

KrVector3 HobbVehicle::WorldSide() const
{
    KrVector3 world;
    localToWorld(KrVector3{1.0f, 0.0f, 0.0f}, world);
    return world;
}
