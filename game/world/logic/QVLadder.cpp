#include "game/world/logic/QVLadder.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/core/VxDiag.h"
#include "engine/objdb/VxActor.h"
#include "framework/KrForum.h"
#include "framework/forum3d/Kr3dForum.h"
#include "game/base/QVCallJournal.h"
#include "game/world/collision/Grf.h"
#include "game/world/scene/ActorWalk.h"

namespace {

// The one instance: the level's ladders, read only here. Lifetime: the level.
QVLadder levelLadders;

// The sweep's flag that lets a model be hit.
constexpr int SweepEnabled = 3;

vx_vector3 AsVx(const KrVector3& v) { return vx_vector3{{v.x, v.y, v.z}}; }

}  // namespace

QVLadder::~QVLadder()
{
    // The game objects may go after the ladders when the process ends.
    ladders.reset();
    count = 0;
    root = nullptr;
}

bool QVLadder::IsLadderName(const char* identifier)
{
    return identifier != nullptr && std::strstr(identifier, "ladder") != nullptr;
}

void QVLadder::Init()
{
    QVCallJournal::Write("QVLadder::Init");
    levelLadders.ladders.reset();
    levelLadders.count = 0;
    levelLadders.root = nullptr;
    // Without a 3D forum there is no level to climb in.
    if (kr3dExistingForum() == nullptr) return;
    levelLadders.root = KrForum::currentForum();
    if (levelLadders.root == nullptr) return;
    levelLadders.ladders = std::make_unique<vx_actor*[]>(MaxLadders);
    VisitBelowChildrenFirst(levelLadders.root, [](vx_actor* actor) {
        if (!IsLadderName(actor->identifier)) return;
        if (levelLadders.count >= MaxLadders) {
            VxWarning("Maximum Ladder Limit reached.\n");
            return;
        }
        levelLadders.ladders[levelLadders.count++] = actor;
    });
    if (levelLadders.count == 0) levelLadders.ladders.reset();
}

void QVLadder::Destroy()
{
    QVCallJournal::Write("QVLadder::Destroy");
    levelLadders.ladders.reset();
    levelLadders.count = 0;
    levelLadders.root = nullptr;
}

void QVLadder::ForgetActor(vx_actor* actor)
{
    if (actor == nullptr || levelLadders.count == 0) return;
    // Only the actor that goes and what lies below it are read; the
    // ladders are compared, never read: when the process ends with a level
    // loaded, some of them may have gone already.
    std::vector<const vx_actor*> going{actor};
    VisitBelowChildrenFirst(actor, [&going](vx_actor* below) { going.push_back(below); });
    int kept = 0;
    for (int i = 0; i < levelLadders.count; ++i)
        if (std::find(going.begin(), going.end(), levelLadders.ladders[i]) == going.end())
            levelLadders.ladders[kept++] = levelLadders.ladders[i];
    levelLadders.count = kept;
    if (kept == 0) levelLadders.ladders.reset();
}

bool QVLadder::FindLadderAhead(const KrVector3& position, const KrVector3& facing, KrVector3& normal)
{
    if (levelLadders.count == 0) return false;
    KrVector3 motion = facing;
    motion *= Reach;
    KrVector3 end = position;
    end += motion;
    const vx_vector3 S = AsVx(position);
    const vx_vector3 M = AsVx(motion);
    const vx_vector3 E = AsVx(end);
    for (int i = 0; i < levelLadders.count; ++i) {
        vx_actor* ladder = levelLadders.ladders[i];
        // A ladder-named actor need not carry a model (an empty group).
        if (ladder->model == nullptr) continue;
        vx_vector3 hit;
        float t = 0.0f;
        if (!GrSweepSphereModel(E, Reach, ladder, hit, M, S, t, SweepEnabled)) continue;
        normal = KrVector3(hit.v[0], hit.v[1], hit.v[2]);
        return true;
    }
    return false;
}

std::int32_t QVLadder::LadderCount() { return levelLadders.count; }

vx_actor* QVLadder::Ladder(int i) { return i >= 0 && i < levelLadders.count ? levelLadders.ladders[i] : nullptr; }
