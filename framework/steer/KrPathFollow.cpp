#include "framework/steer/KrPathFollow.h"

#include "framework/steer/KrPursueEvade.h"
#include "framework/steer/KrSteerUtil.h"
#include "framework/steer/KrVehicle.h"

namespace {

// Scratch shared by every query: the predicted position and the chosen
// path point.
KrVector3 future;
KrVector3 pathPoint;

}  // namespace

PathFollow::PathFollow(Vehicle* vehicle, PursueEvade* seeker) : vehicle(vehicle), seeker(seeker), predictionTime(20.0f)
{}

void PathFollow::steeringForPathFollowing(KrPath* path, int direction, KrVector3* out)
{
    vehicle->predictPosition(predictionTime, future);
    // A path with no point in search range leaves the vehicle where it is
    // going rather than aiming at an earlier query's point.
    pathPoint = future;
    if (direction == 0) {
        path->nearestPoint(&future, &pathPoint);
    } else {
        KrScalar s = path->distanceAlongPath(vehicle->position);
        KrScalar ahead = predictionTime * vehicle->maxSpeed;
        if (direction == -1) ahead = -ahead;
        path->pointAtDistance(s + ahead, &pathPoint);
    }
    if (krWithinReach(path->width / 2.0f, pathPoint, future))
        *out = vehicle->velocity;
    else
        seeker->steeringForStaticPursuit(&pathPoint, out);
}
