// Flow fields: named currents that scripts make (CREATEFLOWFIELD and its
// kin) and that push the player along while a level runs.
//
// Each source pushes along its direction inside a capsule of radius size
// around the segment from its position, length long along the direction
// (a sphere round the position when the length is 0 or less). The push is
// the strength on the axis and falls off linearly to nothing at the
// radius. The player's movement asks GetFlowAt for the sum of every
// source's push at its position.
//
// The source list exists from the level load (Init) to its end
// (Clear); between levels there is none, and a source added then (the
// global script's LOADING trap runs before the level is loaded) is
// dropped. Init and Clear are written to the call journal
// (QVCallJournal.h).
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "framework/math/KrVector.h"

// One current.
struct QVFlowSource {
    std::string name;
    // The start of the segment.
    KrVector3 position{0.0f, 0.0f, 0.0f};
    // Unit length.
    KrVector3 direction{1.0f, 0.0f, 0.0f};
    // The push on the axis; a negative strength pushes against the
    // direction.
    float strength = 0.0f;
    // The capsule's radius.
    float size = 0.0f;
    float length = 0.0f;
    // strength / (size + 1e-12), kept up to date by every change.
    float ratio = 0.0f;
};

class QVFlowField {
public:
    // The values ChangeSource sets.
    enum Change { ChangeStrength = 0, ChangeLength = 1, ChangeSize = 2 };

    QVFlowField() = default;
    QVFlowField(const QVFlowField&) = delete;
    QVFlowField& operator=(const QVFlowField&) = delete;
    virtual ~QVFlowField();

    // Per level load: an empty source list when there is none (a list
    // still held is kept).
    static void Init();
    // Frees every source and the list.
    static void Clear();

    // Adds a source at the head of the list (the name is copied; names
    // may repeat). A direction of no length pushes along +x. Nothing when
    // there is no list.
    static void AddSource(const char* name, float x, float y, float z, float dx, float dy, float dz, float strength,
                          float size, float length);
    // The newest source named exactly so, or null.
    static QVFlowSource* FindSource(const char* name);
    // Removes the newest source named exactly so; nothing when none is.
    static void RemoveSource(const char* name);
    // Sets the strength, the length or the size (which: Change) of the
    // source and recomputes its ratio; another which changes nothing but
    // the ratio; a null source does nothing.
    static void ChangeSource(QVFlowSource* source, int which, float value);
    // The summed push of every source at point; zero with none.
    static void GetFlowAt(const KrVector3& point, KrVector3& flow);

    // Whether the list exists, and how many sources it holds.
    static bool HasList();
    static std::int32_t SourceCount();

    // The push of one source at point.
    static KrVector3 PushOf(const QVFlowSource& source, const KrVector3& point);

private:
    // Null between levels.
    std::unique_ptr<std::list<QVFlowSource>> sources;
    std::int32_t count = 0;
};
