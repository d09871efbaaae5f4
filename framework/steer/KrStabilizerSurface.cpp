/*
 * Projects a point onto the torus or the sphere along the direction from the nearest point of its
 * core.
 */
#include "framework/steer/KrStabilizerSurface.h"

void TorusSurface::project(const KrVector3& p, KrVector3& point, KrVector3& normal) const
{
    KrVector3 ring(p.x, 0.0f, p.z);
    if (p.x == 0.0f && p.z == 0.0f)
        ring = krSideAxis;
    else
        ring.normalize();
    // Torus example: p=(10,0,0) gives centre (6,0,0) and point (9,0,0).
    KrVector3 centre = ring * majorRadius;
    normal = p - centre;
    normal.normalize();
    point = centre + normal * minorRadius;
}

void SphereSurface::project(const KrVector3& p, KrVector3& point, KrVector3& normal) const
{
    normal = p - centre;
    normal.normalize();
    point = centre + normal * radius;
}
