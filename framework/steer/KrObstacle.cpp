/*
 * Keeps every live Obstacle in a registry that lasts the whole process: the constructor adds it
 * and the destructor removes it.
 */
#include "framework/steer/KrObstacle.h"

namespace {

KrTPtrArray<Obstacle>& obstacles()
{
    static auto* array = new KrTPtrArray<Obstacle>(100);
    return *array;
}

}  // namespace

KrTPtrArray<Obstacle>& Obstacle::registry = obstacles();

Obstacle::Obstacle(const KrVector3* position, const KrScalar* radius) : position(position), radius(radius)
{
    obstacles().add(this);
}

Obstacle::~Obstacle() { obstacles().remove(this); }
