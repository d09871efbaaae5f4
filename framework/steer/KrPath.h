// A 3D polyline with a width, open or closed (a closing segment runs from
// the last point back to the first). It answers nearest-point, arc-length
// and point-at-distance queries; searches ignore anything 10,000 units or
// more away.
#pragma once

#include "framework/math/KrVector.h"

class KrPath {
public:
    // Empty: no points, width 1.0, open.
    KrPath();
    // Copies count points.
    KrPath(int count, const KrVector3* points, KrScalar width, int closed);
    virtual ~KrPath();
    KrPath(const KrPath&) = delete;
    KrPath& operator=(const KrPath&) = delete;

    // Stores p at index, appending when index < 0; an index at or past
    // the end grows the path to index + 1 points, the new points between
    // the old end and index being (0, 0, 0). Returns the index, or -1
    // (path unchanged) when memory runs out.
    int setPoint(int index, const KrVector3& p);
    void setClosed(int closed) { this->closed = closed; }

    // The nearest point of the path to p; out is left as it is when the
    // path has no point nearer than 10,000 units.
    virtual void nearestPoint(const KrVector3* p, KrVector3* out) const;
    // Arc length from the first point to the point nearest p; 0 when
    // nothing is nearer than 10,000 units.
    virtual KrScalar distanceAlongPath(const KrVector3* p) const;
    // The point at arc length d: the first point before the start, the
    // last (the first when closed) at or past the end; an empty path
    // leaves out as it is.
    virtual void pointAtDistance(KrScalar d, KrVector3* out) const;
    // Total length, with the closing segment when closed.
    virtual KrScalar length() const;
    // The first and last points; (0, 0, 0) for an empty path.
    virtual void firstPoint(KrVector3* out) const;
    virtual void lastPoint(KrVector3* out) const;

    KrScalar width;
    int closed;
    int count;
    KrVector3* points;

private:
    int segmentCount() const;
    const KrVector3& segmentStart(int i) const { return points[i]; }
    const KrVector3& segmentEnd(int i) const { return points[i + 1 < count ? i + 1 : 0]; }
};

// The point of segment a-b nearest p.
void krNearestPointOnSegment(const KrVector3& p, const KrVector3& a, const KrVector3& b, KrVector3& out);
// Distance from p to segment a-b, and the nearest point itself.
KrScalar krDistanceToSegment(const KrVector3& p, const KrVector3& a, const KrVector3& b);
KrScalar krDistanceToSegment(const KrVector3& p, const KrVector3& a, const KrVector3& b, KrVector3& out);
