/*
 * Gathers the level's actors whose identifier contains "ladder" into one file-local list of holds,
 * and answers whether a sphere swept ahead of a place touches one. Init rebuilds the list from the
 * current forum's tree, Destroy empties it, and each lookup first drops holds whose actor has
 * gone, so counts and indices cover only live ladders.
 */
#include "game/world/logic/QVLadder.h"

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

QVLadder::~QVLadder() { ladders.clear(); }

void QVLadder::DropGone()
{
    // A hold whose actor has left reads null; erasing it keeps the indices dense.
    std::erase_if(ladders, [](const QVActorHold& ladder) { return ladder.Get() == nullptr; });
}

bool QVLadder::IsLadderName(const char* identifier)
{
    // A case-sensitive substring test: "old_ladder2" matches, "Ladder" does not.
    return identifier != nullptr && std::strstr(identifier, "ladder") != nullptr;
}

void QVLadder::Init()
{
    QVCallJournal::Write("QVLadder::Init");
    levelLadders.ladders.clear();
    // Without a 3D forum there is no level to climb in.
    if (kr3dExistingForum() == nullptr) return;
    vx_actor* root = KrForum::currentForum();
    if (root == nullptr) return;
    VisitBelowChildrenFirst(root, [](vx_actor* actor) {
        if (!IsLadderName(actor->identifier)) return;
        // Past MaxLadders the rest are skipped with a warning, so the ones kept are the first met,
        // children first.
        if (static_cast<int>(levelLadders.ladders.size()) >= MaxLadders) {
            VxWarning("Maximum Ladder Limit reached.\n");
            return;
        }
        levelLadders.ladders.emplace_back(actor);
    });
}

void QVLadder::Destroy()
{
    QVCallJournal::Write("QVLadder::Destroy");
    levelLadders.ladders.clear();
}

bool QVLadder::FindLadderAhead(const KrVector3& position, const KrVector3& facing, KrVector3& normal)
{
    levelLadders.DropGone();
    if (levelLadders.ladders.empty()) return false;
    // The sweep goes from position to position plus facing times Reach; facing (1,0,0) ends Reach
    // units along X.
    KrVector3 motion = facing;
    motion *= Reach;
    KrVector3 end = position;
    end += motion;
    const vx_vector3 S = AsVx(position);
    const vx_vector3 M = AsVx(motion);
    const vx_vector3 E = AsVx(end);
    for (const QVActorHold& held : levelLadders.ladders) {
        vx_actor* ladder = held;
        // A ladder-named actor need not carry a model (an empty group).
        if (ladder->model == nullptr) continue;
        vx_vector3 hit;
        float t = 0.0f;
        if (!GrSweepSphereModel(E, Reach, ladder, hit, M, S, t, SweepEnabled)) continue;
        // The first ladder the sweep hits wins, and its hit vector becomes normal.
        normal = KrVector3(hit.v[0], hit.v[1], hit.v[2]);
        return true;
    }
    return false;
}

std::int32_t QVLadder::LadderCount()
{
    levelLadders.DropGone();
    return static_cast<std::int32_t>(levelLadders.ladders.size());
}

vx_actor* QVLadder::Ladder(int i)
{
    levelLadders.DropGone();
    // A negative index or one at or past the live count gives null.
    return i >= 0 && i < LadderCount() ? levelLadders.ladders[static_cast<std::size_t>(i)].Get() : nullptr;
}
