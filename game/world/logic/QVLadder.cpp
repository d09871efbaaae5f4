#include "game/world/logic/QVLadder.h"

#include <cstring>

#include "engine/core/VxDiag.h"
#include "engine/objdb/VxActor.h"
#include "framework/KrForum.h"
#include "framework/forum3d/Kr3dForum.h"
#include "game/base/QVCallJournal.h"
#include "game/world/collision/Grf.h"
#include "game/world/scene/ActorWalk.h"

QVLadder Ladders;

namespace {

// The sweep's flag that lets a model be hit.
constexpr int SweepEnabled = 3;

vx_vector3 AsVx(const KrVector3& v) { return vx_vector3{{v.x, v.y, v.z}}; }

}  // namespace

QVLadder::~QVLadder() = default;

bool QVLadder::IsLadderName(const char* identifier)
{
    return identifier != nullptr && std::strstr(identifier, "ladder") != nullptr;
}

void QVLadder::Init()
{
    QVCallJournal::Write("QVLadder::Init");
    Ladders.ladders.reset();
    Ladders.count = 0;
    Ladders.root = nullptr;
    // Without a 3D forum there is no level to climb in.
    if (kr3dExistingForum() == nullptr) return;
    Ladders.root = KrForum::currentForum();
    if (Ladders.root == nullptr) return;
    Ladders.ladders = std::make_unique<vx_actor*[]>(MaxLadders);
    VisitBelowChildrenFirst(Ladders.root, [](vx_actor* actor) {
        if (!IsLadderName(actor->identifier)) return;
        if (Ladders.count >= MaxLadders) {
            VxWarning("Maximum Ladder Limit reached.\n");
            return;
        }
        Ladders.ladders[Ladders.count++] = actor;
    });
    if (Ladders.count == 0) Ladders.ladders.reset();
}

void QVLadder::Destroy()
{
    QVCallJournal::Write("QVLadder::Destroy");
    Ladders.ladders.reset();
    Ladders.count = 0;
    Ladders.root = nullptr;
}

bool QVLadder::FindLadderAhead(const KrVector3& position, const KrVector3& facing, KrVector3& normal)
{
    if (Ladders.count == 0) return false;
    KrVector3 motion = facing;
    motion *= Reach;
    KrVector3 end = position;
    end += motion;
    const vx_vector3 S = AsVx(position);
    const vx_vector3 M = AsVx(motion);
    const vx_vector3 E = AsVx(end);
    for (int i = 0; i < Ladders.count; ++i) {
        vx_actor* ladder = Ladders.ladders[i];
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

std::int32_t QVLadder::LadderCount() { return Ladders.count; }

vx_actor* QVLadder::Ladder(int i) { return i >= 0 && i < Ladders.count ? Ladders.ladders[i] : nullptr; }
