/*
 * Keeps the level's flow sources in a list owned by one file-level QVFlowField, which Init creates
 * and Clear frees; every static member works on that instance. AddSource puts new sources at the
 * head, so FindSource and RemoveSource meet the newest source of a name first. GetFlowAt sums
 * PushOf over the list, and each source caches its ratio so that PushOf needs only one multiply
 * for the fall-off.
 */
#include "game/world/scene/QVFlowField.h"

#include <cstring>

#include "game/base/QVCallJournal.h"

namespace {

// The one instance: the level's currents, read only here. Lifetime: the level.
QVFlowField levelFlowField;

// Below this a direction has no length to speak of.
constexpr float ShortestDirection = 2.3841858e-7f;
// Keeps the ratio finite for a source of size 0.
constexpr float SizeGuard = 1e-12f;

// For strength 2 and size 4 the ratio is 0.5, so the push falls from 2 on the axis to 0 at
// distance 4.
float RatioOf(const QVFlowSource& source) { return source.strength / (source.size + SizeGuard); }

bool Named(const QVFlowSource& source, const char* name)
{
    return name != nullptr && std::strcmp(source.name.c_str(), name) == 0;
}

}  // namespace

QVFlowField::~QVFlowField() = default;

void QVFlowField::Init()
{
    QVCallJournal::Write("QVFlowField::Init");
    if (levelFlowField.sources != nullptr) return;
    levelFlowField.sources = std::make_unique<std::list<QVFlowSource>>();
    // count is kept beside the list by AddSource and RemoveSource, not taken from the list's size.
    levelFlowField.count = 0;
}

void QVFlowField::Clear()
{
    QVCallJournal::Write("QVFlowField::Clear");
    levelFlowField.sources.reset();
    levelFlowField.count = 0;
}

void QVFlowField::AddSource(const char* name, float x, float y, float z, float dx, float dy, float dz, float strength,
                            float size, float length)
{
    // The global script's LOADING trap runs at a new game before the level
    // (and so the list) is loaded.
    if (levelFlowField.sources == nullptr) return;
    QVFlowSource source;
    source.name = name != nullptr ? name : "";
    source.position = KrVector3(x, y, z);
    KrVector3 direction(dx, dy, dz);
    // Checked before normalizing, so a zero vector is never divided by its length.
    if (direction.length() <= ShortestDirection)
        direction = KrVector3(1.0f, 0.0f, 0.0f);
    else
        direction.normalize();
    source.direction = direction;
    source.strength = strength;
    source.size = size;
    source.length = length;
    source.ratio = RatioOf(source);
    levelFlowField.sources->push_front(std::move(source));
    ++levelFlowField.count;
}

QVFlowSource* QVFlowField::FindSource(const char* name)
{
    if (levelFlowField.sources == nullptr) return nullptr;
    for (QVFlowSource& source : *levelFlowField.sources)
        if (Named(source, name)) return &source;
    return nullptr;
}

void QVFlowField::RemoveSource(const char* name)
{
    if (levelFlowField.sources == nullptr) return;
    for (auto it = levelFlowField.sources->begin(); it != levelFlowField.sources->end(); ++it) {
        if (!Named(*it, name)) continue;
        levelFlowField.sources->erase(it);
        --levelFlowField.count;
        return;
    }
}

void QVFlowField::ChangeSource(QVFlowSource* source, int which, float value)
{
    if (source == nullptr) return;
    switch (which) {
    case ChangeStrength: source->strength = value; break;
    case ChangeLength: source->length = value; break;
    case ChangeSize: source->size = value; break;
    default: break;
    }
    source->ratio = RatioOf(*source);
}

KrVector3 QVFlowField::PushOf(const QVFlowSource& source, const KrVector3& point)
{
    KrVector3 d = point;
    d -= source.position;
    float dist = d.length();
    if (source.length > 0.0f) {
        KrVector3 axis = source.direction;
        axis *= source.length;
        const float proj = d.dot(axis);
        // Behind the start the distance stays the one from the start.
        if (proj > 0.0f) {
            const float axisLength = axis.length();
            // The length of the cross product over the axis's length is the distance from the
            // infinite line through the segment.
            const float perp = axis.cross(d).length() / axisLength;
            if (perp < source.size) {
                // Beyond the end: the distance from the end point.
                const float along = proj / axisLength;
                // along is the distance along the direction; beyond the end, the distance used is
                // the length of axis minus d, which runs from the point to the end point.
                if (along > axisLength) {
                    KrVector3 fromEnd = axis;
                    fromEnd -= d;
                    dist = fromEnd.length();
                } else {
                    dist = perp;
                }
            } else {
                // Outside the radius sideways the push is zero however far along the point lies,
                // so the end test is skipped.
                dist = perp;
            }
        }
    }
    // Written as not-less-than so that a NaN distance also gives no push; a source of size 0 never
    // pushes, since no distance is below 0.
    if (!(dist < source.size)) return KrVector3(0.0f, 0.0f, 0.0f);
    // For strength 2, size 4 and a point 1 from the axis, f = 2 - 0.5 * 1 = 1.5 along the
    // direction.
    const float f = source.strength - source.ratio * dist;
    KrVector3 push = source.direction;
    push *= f;
    return push;
}

void QVFlowField::GetFlowAt(const KrVector3& point, KrVector3& flow)
{
    flow = KrVector3(0.0f, 0.0f, 0.0f);
    if (levelFlowField.sources == nullptr) return;
    for (const QVFlowSource& source : *levelFlowField.sources)
        flow += PushOf(source, point);
}

bool QVFlowField::HasList() { return levelFlowField.sources != nullptr; }

std::int32_t QVFlowField::SourceCount() { return levelFlowField.count; }
