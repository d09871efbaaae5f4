#include "game/creatures/kinds/CreatureModel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "engine/core/VxStdLib.h"
#include "engine/math/VxTransform.h"
#include "engine/objdb/VxActor.h"
#include "framework/forum3d/Kr3dForum.h"
#include "framework/math/KrTransform.h"
#include "framework/steer/KrObstacleAvoidance.h"
#include "framework/steer/KrPath.h"
#include "framework/steer/KrSeparation.h"
#include "game/creatures/CritterMotion.h"
#include "game/creatures/FollowCam.h"
#include "game/creatures/kinds/QVProjectile.h"
#include "game/media/QVMediaLoader.h"
#include "game/world/anim/QV3DAnim.h"
#include "game/world/anim/QV3DAnimPoly.h"
#include "game/world/anim/VtaSet.h"
#include "game/world/collision/QV3DCollMover.h"
#include "platform/CRuntime.h"
#include "platform/Clock.h"

namespace creaturemodel {

namespace {

bool Empty(const char* text) { return text == nullptr || text[0] == '\0'; }

}  // namespace

std::string BaseName(const char* model, const char* defaultModel)
{
    const char* name = !Empty(model) ? model : defaultModel != nullptr ? defaultModel : "";
    return std::string(MediaPrefix) + name;
}

std::string AnimationPath(const char* animation, const char* model, const char* defaultAnimation)
{
    if (animation != nullptr && VxStrICmp(animation, NoAnimation) == 0) return NoAnimation;
    if (!Empty(animation)) return std::string(MediaPrefix) + animation;
    if (!Empty(model)) return std::string(MediaPrefix) + model + ".3da";
    return defaultAnimation != nullptr ? defaultAnimation : "";
}

std::string MediaList(const std::string& base)
{
    return "sceneGraph," + base + ".act,geometry," + base + ".dat,materials," + base + ".mat,textures," + base + ".pix";
}

std::string SharedMediaList(const std::string& base)
{
    return "geometry," + base + ".dat,materials," + base + ".mat,textures," + base + ".pix";
}

bool IsNoAnimation(const std::string& path) { return VxStrICmp(path.c_str(), NoAnimation) == 0; }

bool IsClipList(const std::string& path)
{
    return path.size() >= 3 && VxStrICmp(path.c_str() + path.size() - 3, "vtl") == 0;
}

void CopyName(char* name, std::size_t size, const char* identifier)
{
    if (name == nullptr || size == 0) return;
    const std::size_t length = identifier != nullptr ? strnlen(identifier, size - 1) : 0;
    if (length > 0) std::memcpy(name, identifier, length);
    name[length] = '\0';
}

vx_actor* CreaturesGroup()
{
    Kr3dForum* forum = kr3dExistingForum();
    if (forum == nullptr || forum->root == nullptr) return nullptr;
    return VxActorSearch(forum->root, "/Globals/Creatures");
}

vx_actor* LoadModelActor(QVMediaLoader& loader, const std::string& list)
{
    loader.LoadMediaList(list.c_str(), CreaturesGroup());
    return loader.GetActorCount() > 1 ? loader.GetActors()[1] : nullptr;
}

VtaSet* LoadClipSet(const std::string& list, const QVMediaLoader& loader)
{
    // No actors loaded: nothing of the creature's own to animate.
    static vx_actor* const none[1] = {nullptr};
    vx_actor* const* own = loader.GetActors();
    const std::int32_t count = own != nullptr ? loader.GetActorCount() : 0;
    return new VtaSet(list.c_str(), ClipActorName, own != nullptr ? own : none, count);
}

vx_matrix34 Translation(const KrVector3& at)
{
    vx_matrix34 m;
    VxMatrix34Translate(&m, at.x, at.y, at.z);
    return m;
}

vx_matrix34 Pose(const KrRotation& orientation, const KrVector3& at)
{
    KrTransform rotation;
    orientation.getValue(rotation);
    vx_matrix34 m;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            m.m[row][col] = rotation[row][col];
    m.m[3][0] = at.x;
    m.m[3][1] = at.y;
    m.m[3][2] = at.z;
    return m;
}

void SetActorMatrix(vx_actor* actor, const vx_matrix34& matrix)
{
    if (actor == nullptr) return;
    actor->t.type = VX_TRANSFORM_MATRIX34;
    actor->t.t.mat = matrix;
}

void SetActorRotation(vx_actor* actor, const KrRotation& orientation)
{
    if (actor == nullptr) return;
    const vx_matrix34 pose = Pose(orientation, KrVector3(0.0f, 0.0f, 0.0f));
    actor->t.type = VX_TRANSFORM_MATRIX34;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            actor->t.t.mat.m[row][col] = pose.m[row][col];
}

void StepNodeAnimation(QV3DAnim& anim, const KrRotation& orientation, const KrVector3& at)
{
    anim.Step();
    const vx_matrix34 rotation = Pose(orientation, KrVector3(0.0f, 0.0f, 0.0f));
    for (QV3DAnimPoly* poly : anim.nodes) {
        if (poly == nullptr || poly->node == nullptr) continue;
        vx_actor* node = poly->node;
        vx_matrix34 m;
        VxTransformToMatrix34(&m, &node->t);
        VxMatrix34Post(&m, &rotation);
        m.m[3][0] += at.x;
        m.m[3][1] += at.y;
        m.m[3][2] += at.z;
        SetActorMatrix(node, m);
    }
}

KrVector3 LookVector(const vx_transform& transform)
{
    vx_transform lookUp{};
    lookUp.type = VX_TRANSFORM_LOOK_UP;
    VxTransformToTransform(&lookUp, &transform);
    const vx_vector3& look = lookUp.t.look_up.look;
    return KrVector3(look.v[0], look.v[1], look.v[2]);
}

WallTime Now()
{
    // One reading of the millisecond clock, so that the seconds and the
    // milliseconds of a stamp always agree.
    const win32::DWORD ms = win32::timeGetTime();
    WallTime now;
    now.seconds = static_cast<std::int64_t>(ms / 1000);
    now.milliseconds = static_cast<std::int32_t>(ms % 1000);
    return now;
}

std::int32_t MillisecondsSince(const WallTime& then, const WallTime& now)
{
    const std::int64_t ms = (now.seconds - then.seconds) * 1000 + now.milliseconds - then.milliseconds;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(ms, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

bool IsWallNormal(const KrVector3& n) { return 2.0f * (std::fabs(n.x) + std::fabs(n.z)) > std::fabs(n.y); }

void StepWallTimer(const QV3DCollMover* body, WallTime& lastWallHit, std::int32_t& msSinceWallHit)
{
    if (msSinceWallHit < std::numeric_limits<std::int32_t>::max()) ++msSinceWallHit;
    // The body is gone once the creature has stopped: no contacts then.
    if (body != nullptr && body->collided && IsWallNormal(body->contactNormal)) {
        lastWallHit = Now();
        msSinceWallHit = 0;
    }
    if (msSinceWallHit != 0) msSinceWallHit = MillisecondsSince(lastWallHit, Now());
}

bool Bite(std::int64_t& lastBiteTime, std::int32_t hitpercent, std::int32_t damage)
{
    lastBiteTime = crt::time();
    if (crt::rand() % 100 >= hitpercent) return false;
    if (theHero != nullptr) theHero->TakeDamage(damage);
    return true;
}

Bullet* FireBullet(const KrVector3& position, const KrRotation& orientation, const KrVector3& up, const vx_actor* model,
                   const char* bulletModel)
{
    // Without memory for it the shot is not fired.
    auto* bullet = new (std::nothrow) Bullet;
    if (bullet == nullptr) return nullptr;
    bullet->position = position;
    vx_transform pose{};
    if (model != nullptr) {
        pose = model->t;
    } else {
        pose.type = VX_TRANSFORM_MATRIX34;
        pose.t.mat = Pose(orientation, position);
    }
    bullet->launch = LookVector(pose) * ShotSpeed;
    bullet->vehicle.velocity = bullet->launch;
    bullet->orientation = orientation;
    bullet->up = up;
    bullet->LoadModel(0, bulletModel != nullptr ? bulletModel : "");
    return bullet;
}

bool SteerAroundOthers(CritterMotion& motion, const KrVector3& position, Separation& separation,
                       ObstacleAvoidance* avoidance)
{
    KrVector3 steering(0.0f, 0.0f, 0.0f);
    if (avoidance != nullptr) avoidance->steeringForObstacleAvoidance(&steering);
    if (steering.isZero()) {
        const float r = static_cast<float>(crt::rand()) / 32767.0f;
        if (r > SeparationChance) separation.steeringForSeparation(&steering);
    }
    if (steering.isZero()) return false;
    motion.Steer(position + steering * SteerReach);
    return true;
}

void FollowPath(CritterMotion& motion, const KrPath* path, const KrVector3& position, float lookAhead)
{
    if (path == nullptr) return;
    const float along = path->distanceAlongPath(&position);
    KrVector3 target = position;
    path->pointAtDistance(along + lookAhead, &target);
    motion.Steer(target);
}

}  // namespace creaturemodel
