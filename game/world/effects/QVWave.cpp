/*
 * Finds the level's wave models under the current forum by a W or V in the first word of an
 * actor's name, and moves their vertices from a scheduler task. Init drops the previous records,
 * collects at most MaxModels of each kind, inserts the task only when some were found, and pins
 * the top edge of each V model. Update steps at most once per UpdateGapMs on the millisecond
 * clock. W models shift each vertex's height by a sine of its phase and the record's time, while V
 * models push unpinned vertices along the averaged face normal. BuildNeighbours and Ripple derive
 * phase changes from face adjacency.
 */
#include "game/world/effects/QVWave.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxModel.h"
#include "engine/objdb/VxModelPrep.h"
#include "framework/KrForum.h"
#include "framework/KrSched.h"
#include "framework/KrTitle.h"
#include "framework/forum3d/Kr3dForum.h"
#include "game/base/QVCallJournal.h"
#include "game/world/collision/Grf.h"
#include "game/world/scene/ActorWalk.h"
#include "platform/Clock.h"

namespace {

// The one instance: the level's waves. Lifetime: the level.
QVWave levelWaves;

// Time grows by TimeStep each step and sin(TwoPi * (phase + time)) repeats when time grows by 1,
// so one wave cycle takes 20 steps.
constexpr float TwoPi = 6.2831855f;
constexpr float Amplitude = 0.5f;
constexpr float TimeStep = 0.05f;
// The refresh a wave update asks of the engine: the positions with the
// bounds, which the engine does as a whole preparation.
constexpr vx_uint16 WaveModelUpdate = 64;

// When the waves last moved, on the platform's millisecond clock; shared
// by every level. Lifetime: the process.
win32::DWORD lastUpdate = 0;

enum class WaveKind { None, W, V };

bool IsBlank(char c) { return c == ' '; }

// The first blank-separated word of the name decides: a capital W makes a
// W model, else a capital V a V model.
WaveKind KindOfName(const char* name)
{
    // Leading blanks are skipped and the word ends at the next blank, so "Tree Wall" searches only
    // "Tree" and gives None. A W anywhere in the word wins over a V, so "VW" is a W model.
    while (IsBlank(*name))
        ++name;
    std::size_t length = 0;
    while (name[length] != '\0' && !IsBlank(name[length]))
        ++length;
    if (std::memchr(name, 'W', length) != nullptr) return WaveKind::W;
    if (std::memchr(name, 'V', length) != nullptr) return WaveKind::V;
    return WaveKind::None;
}

std::unique_ptr<QVWaveModel> MakeRecord(vx_actor* actor)
{
    vx_model* model = actor->model;
    auto record = std::make_unique<QVWaveModel>();
    record->timeStep = TimeStep;
    record->time = 0.0f;
    record->model = model;
    record->actor = actor;

    // Sway starts straight up. With face data it becomes the plain average of the normals, not
    // rescaled to unit length, so opposing normals shrink it.
    record->sway = vx_vector3{{0.0f, 1.0f, 0.0f}};
    if (const GrModelFaceData* faces = GrGetFaceData(model); faces != nullptr && !faces->normals.empty()) {
        vx_vector3 sum{{0.0f, 0.0f, 0.0f}};
        for (const vx_vector3& n : faces->normals)
            for (int k = 0; k < 3; ++k)
                sum.v[k] += n.v[k];
        const auto count = static_cast<float>(faces->normals.size());
        for (int k = 0; k < 3; ++k)
            record->sway.v[k] = sum.v[k] / count;
    }

    // A model without a vertex array gets no vertex records. Phases are spread evenly, so with n =
    // 4 they are π/2, π, 3π/2 and 2π, and every fresh phase is above 0.
    const int n = model->vertices != nullptr ? model->nvertices : 0;
    record->vertices.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        QVWaveVertex& v = record->vertices[static_cast<std::size_t>(i)];
        v.neighbourCount = 0;
        std::fill(std::begin(v.neighbours), std::end(v.neighbours), -1);
        v.amplitude = Amplitude;
        v.phase = static_cast<float>(i + 1) * TwoPi / static_cast<float>(n);
        v.phaseVelocity = 0.0f;
        v.rest = model->vertices[i].p;
        v.pinned = 0;
    }
    return record;
}

// A V model's top edge: every vertex as high as the highest.
void PinTop(QVWaveModel& record)
{
    if (record.vertices.empty()) return;
    // Heights are compared exactly, so only vertices at exactly the highest rest height are
    // pinned, and StepV never moves them.
    float top = record.vertices[0].rest.v[1];
    for (const QVWaveVertex& v : record.vertices)
        if (v.rest.v[1] > top) top = v.rest.v[1];
    for (QVWaveVertex& v : record.vertices)
        if (v.rest.v[1] == top) v.pinned = 1;
}

float WaveValue(const QVWaveVertex& v, float time)
{
    // A phase at or below 0 gives no displacement; in this file only Ripple can push a phase that
    // low.
    if (v.phase <= 0.0f) return 0.0f;
    return v.amplitude * std::sin(TwoPi * (v.phase + time));
}

// The vertices the record may move now: the engine strips a model that is
// not kept updateable when it prepares it, and a stripped model has none.
int MovableVertices(const QVWaveModel& record)
{
    const vx_model* model = record.model;
    // The record's count was fixed when the model was collected, but the model's count is read
    // again on each step, so the smaller of the two bounds the writes.
    if (model->vertices == nullptr) return 0;
    const int held = static_cast<int>(record.vertices.size());
    return model->nvertices < held ? model->nvertices : held;
}

void Refresh(QVWaveModel& record)
{
    // Time advances even when the engine refresh is skipped.
    record.time += record.timeStep;
    vx_model* model = record.model;
    // The engine reports a model without faces or vertices as a failure:
    // such a model has nothing to show.
    if (model->vertices != nullptr && model->nvertices > 0 && model->faces != nullptr && model->nfaces > 0)
        VxModelUpdate(model, WaveModelUpdate);
}

void StepW(QVWaveModel& record)
{
    const int n = MovableVertices(record);
    for (int i = 0; i < n; ++i) {
        const QVWaveVertex& v = record.vertices[static_cast<std::size_t>(i)];
        // Only the height (y) of each vertex moves; x and z keep whatever the model holds.
        record.model->vertices[i].p.v[1] = v.rest.v[1] + WaveValue(v, record.time);
    }
    Refresh(record);
}

void StepV(QVWaveModel& record)
{
    const int n = MovableVertices(record);
    for (int i = 0; i < n; ++i) {
        const QVWaveVertex& v = record.vertices[static_cast<std::size_t>(i)];
        if (v.pinned) continue;
        const float wave = WaveValue(v, record.time);
        for (int k = 0; k < 3; ++k)
            record.model->vertices[i].p.v[k] = v.rest.v[k] + record.sway.v[k] * wave;
    }
    Refresh(record);
}

KrSched* Scheduler() { return theTitle != nullptr ? theTitle->scheduler : nullptr; }

}  // namespace

QVWave& QVWave::Level() { return levelWaves; }

QVWave::~QVWave() = default;

void QVWave::Init()
{
    QVCallJournal::Write("QVWave::Init");
    // Release drops the old records and removes the old task before collecting, so a second Init
    // does not insert the task twice.
    levelWaves.Release();
    // Without a 3D forum there is no level geometry to ripple.
    if (kr3dExistingForum() != nullptr) {
        vx_actor* root = KrForum::currentForum();
        levelWaves.Collect(root);
    }
    // With no wave models no task is inserted, which is why Release can return early when both
    // lists are empty.
    if (levelWaves.wModels.empty() && levelWaves.vModels.empty()) return;
    if (KrSched* sched = Scheduler(); sched != nullptr && krTheActorPhase != nullptr)
        sched->insertFunc(krTheActorPhase, &QVWave::Update, &levelWaves, &levelWaves, 1, 1, nullptr);
    for (auto& record : levelWaves.vModels)
        PinTop(*record);
}

void QVWave::Destroy()
{
    QVCallJournal::Write("QVWave::Destroy");
    levelWaves.Release();
}

void QVWave::Release()
{
    if (wModels.empty() && vModels.empty()) return;
    wModels.clear();
    vModels.clear();
    if (KrSched* sched = Scheduler(); sched != nullptr) sched->remove(this);
}

void QVWave::Collect(vx_actor* root)
{
    VisitBelowChildrenFirst(root, [this](vx_actor* actor) {
        // Actors without a name or a model are passed over, and matches beyond MaxModels of a kind
        // are dropped.
        if (actor->identifier == nullptr || actor->model == nullptr) return;
        switch (KindOfName(actor->identifier)) {
        case WaveKind::W:
            if (wModels.size() < MaxModels) wModels.push_back(MakeRecord(actor));
            break;
        case WaveKind::V:
            if (vModels.size() < MaxModels) vModels.push_back(MakeRecord(actor));
            break;
        case WaveKind::None: break;
        }
    });
}

void QVWave::Update(void* wave)
{
    const win32::DWORD now = win32::timeGetTime();
    // Unsigned subtraction keeps the gap correct across the clock's wrap. lastUpdate is set only
    // when a step runs, so the gap counts from the last step, not the last call.
    if (now - lastUpdate <= UpdateGapMs) return;
    static_cast<QVWave*>(wave)->Step();
    lastUpdate = now;
}

void QVWave::Step()
{
    for (auto& record : wModels)
        if (record->actor != nullptr) StepW(*record);
    for (auto& record : vModels)
        if (record->actor != nullptr) StepV(*record);
}

void QVWave::BuildNeighbours(QVWaveModel& record)
{
    // Rebuilt from scratch: each face's three corners add one another, capped at MaxNeighbours,
    // with duplicates dropped by a linear search and corners past the record's count ignored.
    for (QVWaveVertex& v : record.vertices) {
        v.neighbourCount = 0;
        std::fill(std::begin(v.neighbours), std::end(v.neighbours), -1);
    }
    const vx_model* model = record.model;
    if (model == nullptr || model->faces == nullptr) return;
    const auto held = static_cast<int>(record.vertices.size());
    for (int f = 0; f < model->nfaces; ++f) {
        const vx_uint16* corners = model->faces[f].vertices;
        for (int k = 0; k < 3; ++k) {
            if (corners[k] >= held) continue;
            QVWaveVertex& v = record.vertices[corners[k]];
            for (int j = 0; j < 3; ++j) {
                const int other = corners[j];
                if (other == corners[k] || other >= held || v.neighbourCount == QVWaveVertex::MaxNeighbours) continue;
                std::int32_t* const end = v.neighbours + v.neighbourCount;
                if (std::find(v.neighbours, end, other) == end) v.neighbours[v.neighbourCount++] = other;
            }
        }
    }
}

void QVWave::Ripple(QVWaveModel& record)
{
    constexpr float PhaseLimit = 3.14f;
    for (QVWaveVertex& v : record.vertices) {
        float sum = 0.0f;
        for (int n = 0; n < v.neighbourCount; ++n)
            sum += record.vertices[static_cast<std::size_t>(v.neighbours[n])].phase;
        // With two neighbours at phase 1 and an old velocity of 0.5, the new velocity is (1 + 1) /
        // 2 - 0.5 = 0.5.
        v.phaseVelocity = sum / 2.0f - v.phaseVelocity;
    }
    // Phases change only after every velocity is computed, so each vertex uses its neighbours'
    // phases from before this pass. The new phase is clamped to ±3.14.
    for (QVWaveVertex& v : record.vertices)
        v.phase = std::clamp(v.phase - v.phaseVelocity / 16.0f, -PhaseLimit, PhaseLimit);
}
