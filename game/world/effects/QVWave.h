// Waves: level geometry that ripples. The level's artists mark a model as
// wavy by its actor's name: the first blank-separated word of the name
// holding a capital W makes a W model, whose vertices bob up and down;
// failing that, a capital V makes a V model, whose vertices sway along the
// model's mean face normal while its top edge (every vertex at the model's
// greatest height, compared exactly) stays where it is. Each vertex runs
// its own sine, its phase set by its index, so a ripple runs across the
// model.
//
// The wave models are collected at each level load from the 3D forum's
// tree, children before their parent, at most MaxModels of each kind in
// that order. One game-logic task moves them, at most once every
// UpdateGapMs on the platform's millisecond clock, whatever the frame
// rate: each update moves the time of the wave on by 0.05.
//
// Init and Destroy write their calls to the call journal (QVCallJournal.h).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/VxVector.h"
#include "game/base/QVActorHold.h"

struct vx_actor;
struct vx_model;

// One vertex of a wave model.
struct QVWaveVertex {
    static constexpr int MaxNeighbours = 15;
    // The vertices sharing a face with this one, for the ripple step:
    // -1 marks an empty place.
    std::int32_t neighbourCount;
    std::int32_t neighbours[MaxNeighbours];
    float amplitude;
    // (i + 1) x 2 pi / vertex count for vertex i: the ripple's offset.
    float phase;
    float phaseVelocity;
    // Where the vertex stood when the level loaded.
    vx_vector3 rest;
    // A V model's top vertices never move.
    std::uint8_t pinned;
};

// One wave model and the state of its wave.
struct QVWaveModel {
    float timeStep;
    float time;
    vx_model* model;
    // Held: null once the actor left the tree or was freed, and then the
    // record moves nothing (its model may have gone with the actor).
    QVActorHold actor;
    std::vector<QVWaveVertex> vertices;
    // Which way a V model's vertices sway: the mean of its face normals,
    // or straight up for a model without collision face data.
    vx_vector3 sway;
};

class QVWave {
public:
    // The one instance: the level's waves. Lifetime: the level.
    static QVWave& Level();

    static constexpr int MaxModels = 100;
    static constexpr std::uint32_t UpdateGapMs = 100;

    QVWave() = default;
    QVWave(const QVWave&) = delete;
    QVWave& operator=(const QVWave&) = delete;
    virtual ~QVWave();

    // Per level load: collects the level's wave models from the 3D forum's
    // tree (none without a 3D forum) and, when there is one, schedules the
    // update as a game-logic task. A level still held is let go first.
    static void Init();
    // Lets the wave models go and unschedules the update.
    static void Destroy();
    // The task (data: the instance): moves every W model, then every V
    // model, when more than UpdateGapMs have passed since the last time it
    // did; otherwise nothing.
    static void Update(void* wave);

    // Kept for a ripple that spreads from vertex to vertex; no level runs
    // it. Gives every vertex of the record the other vertices that share
    // a face with it, in face order, each once, the first MaxNeighbours
    // kept.
    static void BuildNeighbours(QVWaveModel& record);
    // One ripple step: each vertex's phase velocity becomes half the sum
    // of its neighbours' phases less the velocity it had; then each phase
    // moves by minus a sixteenth of its velocity, held to -3.14 .. 3.14.
    static void Ripple(QVWaveModel& record);

    int WCount() const { return static_cast<int>(wModels.size()); }
    int VCount() const { return static_cast<int>(vModels.size()); }
    const QVWaveModel& WModel(int i) const { return *wModels[static_cast<std::size_t>(i)]; }
    const QVWaveModel& VModel(int i) const { return *vModels[static_cast<std::size_t>(i)]; }

private:
    void Release();
    void Collect(vx_actor* root);
    void Step();

    std::vector<std::unique_ptr<QVWaveModel>> vModels;
    std::vector<std::unique_ptr<QVWaveModel>> wModels;
};
