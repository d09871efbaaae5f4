/*
 * Point-to-segment geometry and a polyline path held as a krMalloc'd point array. Each path query
 * walks the segments in order, with the closing segment last when closed. It keeps the strictly
 * nearest projection closer than searchLimit and sums segment lengths to turn that projection into
 * arc length; pointAtDistance walks the same way from arc length back to a point.
 */
#include "framework/steer/KrPath.h"

#include <cstddef>
#include <cstring>

#include "framework/KrMemory.h"

namespace {

// Searches only take what lies nearer than this.
constexpr KrScalar searchLimit = 10000.0f;

}  // namespace

// Projects p to t units from a along the unit direction, then clamps to the ends. For a=(0,0,0),
// b=(4,0,0): p=(1,2,0) gives t=1 and (1,0,0); p=(6,1,0) gives t=6, past len 4, so b.
void krNearestPointOnSegment(const KrVector3& p, const KrVector3& a, const KrVector3& b, KrVector3& out)
{
    KrVector3 u = b - a;
    KrScalar len = u.normalize();
    KrScalar t = u.dot(p - a);
    if (t < 0.0f)
        out = a;
    else if (t <= len)
        out = a + u * t;
    else
        out = b;
}

KrScalar krDistanceToSegment(const KrVector3& p, const KrVector3& a, const KrVector3& b, KrVector3& out)
{
    krNearestPointOnSegment(p, a, b, out);
    return (p - out).length();
}

KrScalar krDistanceToSegment(const KrVector3& p, const KrVector3& a, const KrVector3& b)
{
    KrVector3 nearest;
    return krDistanceToSegment(p, a, b, nearest);
}

KrPath::KrPath() : width(1.0f), closed(0), count(0), points(nullptr) {}

KrPath::KrPath(int n, const KrVector3* source, KrScalar width, int closed)
    : width(width), closed(closed), count(0), points(nullptr)
{
    // Bad input or a failed allocation leave an empty path that still keeps the given width and
    // closed flag.
    if (n <= 0 || !source) return;
    points = static_cast<KrVector3*>(krMalloc(sizeof(KrVector3) * static_cast<std::size_t>(n)));
    if (!points) return;
    std::memcpy(points, source, sizeof(KrVector3) * static_cast<std::size_t>(n));
    count = n;
}

KrPath::~KrPath() { krFree(points); }

int KrPath::setPoint(int index, const KrVector3& p)
{
    // Example: with 2 points, setPoint(4, p) reallocates to 5 points and returns 4; setPoint(-1,
    // p) on that path then writes index 5.
    if (index < 0) index = count;
    if (index >= count) {
        auto* grown = static_cast<KrVector3*>(krRealloc(points, sizeof(KrVector3) * (std::size_t(index) + 1)));
        if (!grown) return -1;
        // Points skipped over are zero rather than whatever the heap held.
        for (int i = count; i < index; ++i)
            grown[i] = krZeroVector3;
        points = grown;
        count = index + 1;
    }
    points[index] = p;
    return index;
}

int KrPath::segmentCount() const
{
    if (count <= 0) return 0;
    // A closed path has one segment per point, the last one wrapping to point 0 through
    // segmentEnd; an open path has one fewer.
    return closed ? count : count - 1;
}

void KrPath::nearestPoint(const KrVector3* p, KrVector3* out) const
{
    KrScalar best = searchLimit;
    for (int i = 0; i < segmentCount(); ++i) {
        KrVector3 nearest;
        KrScalar d = krDistanceToSegment(*p, segmentStart(i), segmentEnd(i), nearest);
        if (d < best) {
            best = d;
            *out = nearest;
        }
    }
}

KrScalar KrPath::distanceAlongPath(const KrVector3* p) const
{
    KrScalar best = searchLimit;
    KrScalar sum = 0.0f;
    KrScalar result = 0.0f;
    for (int i = 0; i < segmentCount(); ++i) {
        const KrVector3& a = segmentStart(i);
        const KrVector3& b = segmentEnd(i);
        KrVector3 nearest;
        KrScalar d = krDistanceToSegment(*p, a, b, nearest);
        if (d < best) {
            best = d;
            // sum holds the lengths of earlier segments. For open points (0,0,0),(4,0,0),(4,3,0)
            // and p=(5,1,0), segment 1 is nearest, 1 away at (4,1,0), giving 4 + 1 = 5.
            result = sum + (nearest - a).length();
        }
        sum += (b - a).length();
    }
    return result;
}

void KrPath::pointAtDistance(KrScalar d, KrVector3* out) const
{
    if (count <= 0) return;
    if (d < 0.0f) {
        firstPoint(out);
        return;
    }
    if (d >= length()) {
        if (closed)
            firstPoint(out);
        else
            lastPoint(out);
        return;
    }
    KrScalar sum = 0.0f;
    for (int i = 0; i < segmentCount(); ++i) {
        const KrVector3& a = segmentStart(i);
        KrVector3 u = segmentEnd(i) - a;
        KrScalar segment = u.length();
        // Every earlier segment ended at or before d, so a zero-length segment fails this test and
        // is never divided by. On the path above, d=5.5 lands in segment 1 at (4,1.5,0).
        if (d < sum + segment) {
            *out = a + u * ((d - sum) / segment);
            return;
        }
        sum += segment;
    }
}

KrScalar KrPath::length() const
{
    KrScalar sum = 0.0f;
    for (int i = 0; i < segmentCount(); ++i)
        sum += (segmentEnd(i) - segmentStart(i)).length();
    return sum;
}

void KrPath::firstPoint(KrVector3* out) const { *out = count > 0 ? points[0] : krZeroVector3; }

void KrPath::lastPoint(KrVector3* out) const { *out = count > 0 ? points[count - 1] : krZeroVector3; }
