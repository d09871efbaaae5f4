/*
 * Makes obstacle spheres whose registry entry points at their own position and radius, and turns a
 * record's collision value into a radius.
 */
#include "game/creatures/QVObstacle.h"

QVObstacle::QVObstacle(const KrVector3& where, const float& size) : entry(&position, &radius)
{
    position = where;
    radius = size;
}

QVObstacle::QVObstacle() : entry(&position, &radius) {}

KrActor* QVObstacle::Create() { return new QVObstacle; }

// For example, 2.5 gives 2.5, while 0, -1 and NaN all give 3: a NaN fails the comparison and so
// falls to DefaultRadius.
float QVObstacle::RadiusFor(float collisionValue) { return collisionValue > 0.0f ? collisionValue : DefaultRadius; }
