/*
 * Implements the shared body of every steered creature, compiled once for flying and once for
 * wheeled motion models. The constructor wires the motion model and the steering behaviours onto
 * the creature's vehicle and overlays the kind's table row. Init then loads the model, places the
 * creature, applies the set-up values, runs the kind's own set-up and schedules MoveModel, in that
 * order. Each pass, MoveModel copies the creature's pose onto the model and its animation and
 * advances the wall-contact timer. The destructor unschedules that task before it frees anything
 * the task reads.
 */
#include "game/creatures/kinds/SteeredCreature.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <string>

#include "engine/math/VxTransform.h"
#include "engine/objdb/VxActor.h"
#include "framework/steer/KrMass.h"
#include "framework/steer/KrPath.h"
#include "game/creatures/CreatureKinds.h"
#include "game/creatures/FollowCam.h"
#include "game/creatures/kinds/QVProjectile.h"
#include "game/gem/Gem.h"
#include "game/media/QVMediaLoader.h"
#include "game/world/anim/QV3DAnim.h"
#include "game/world/anim/VtaSet.h"
#include "game/world/collision/QV3DAnimPoly.h"
#include "game/world/collision/QV3DCollMover.h"
#include "game/world/scene/CntrlpanMap.h"
#include "platform/CRuntime.h"
#include "platform/Clock.h"

namespace {

// Every steered creature reports this game-object ID to QVCreature, whatever kind row it takes.
constexpr auto SteeredKind = static_cast<GameObjID>(12);

}  // namespace

// The behaviours keep pointers to critter, the vehicle and pursueEvade, so they depend on those
// members being declared, and so built, before them in the header.
template <class Critter>
SteeredCreature<Critter>::SteeredCreature(const SteeredDefaults& defaults, CreatureManager::Kind kind)
    : QVCreature(SteeredKind),
      critter(&vehicle),
      seek(&critter),
      wander(&critter),
      separation(vehicle),
      pursueEvade(vehicle),
      pathFollow(&vehicle, &pursueEvade),
      mediaLoader(new QVMediaLoader),
      obstacleAvoidance(&vehicle),
      flies(defaults.flies)
{
    nonvisualDist = defaults.nonvisualDist;
    visualDist = defaults.visualDist;
    maxHealth = 30;
    separation.frontAngle = 180.0f;
    vehicle.topSpeed = defaults.topSpeed;
    vehicle.maxTurn = defaults.maxTurn;
    awareness = 0.01f;
    activationDistance = 260.0f;
    // Row values overwrite the defaults set just above, so a kind's row always wins; when no row
    // is found the defaults stand.
    if (const creaturekinds::KindRow* row = creaturekinds::RowOfKind(kind)) {
        ApplyNumbers(row->numbers);
        separation.nearDist = row->numbers.separation;
        damage = row->numbers.damage;
        hitpercent = row->numbers.hitPercent;
    }
}

// What a parameter sets that flyers and walkers share: "damage" and
// "collision" by the row (the body's size at once, and then nothing for a
// creature whose body was stopped), "hitpercent" only where the row takes
// it; integer values are the float truncated (GEM::TruncateToInt).
template <class Critter>
void SteeredCreature<Critter>::SetCommandValue(const creaturekinds::KindRow& row,
                                               creaturekinds::parameters::Parameter parameter, float value)
{
    using namespace creaturekinds::parameters;
    // Resizing goes through this guard so a null collision body turns the value into a no-op.
    const auto setBodySize = [this](float size) {
        if (collisionBody != nullptr) collisionBody->SetRadius(size);
    };
    switch (parameter) {
    // For a row with damageIsSize, Damage 4 resizes the body to 4 and leaves damage alone, and
    // Collision sets the height; otherwise Damage 4.9 becomes damage 4 and Collision resizes the
    // body.
    case Damage:
        if (row.damageIsSize)
            setBodySize(value);
        else
            damage = GEM::TruncateToInt(value);
        break;
    case Collision:
        if (row.damageIsSize)
            collisionHeight = value;
        else
            setBodySize(value);
        break;
    case Separate: separation.nearDist = value; break;
    case MaxSpeed: vehicle.topSpeed = value; break;
    case MaxTurn: vehicle.maxTurn = value; break;
    case VisualDist: visualDist = value; break;
    case NonvisualDist: nonvisualDist = value; break;
    case ConfineDist: confineDistance = value; break;
    case Activation: activationDistance = value; break;
    case HitPercent:
        if (row.takesHitPercent) hitpercent = GEM::TruncateToInt(value);
        break;
    // Parameters not listed here leave the creature unchanged.
    default: break;
    }
}

template <class Critter>
void SteeredCreature<Critter>::SetCommandPaused(bool paused)
{
    // Only the paused bit changes; any other bits in flags are kept.
    if (paused)
        flags |= PausedFlag;
    else
        flags &= ~PausedFlag;
}

template <class Critter>
void SteeredCreature<Critter>::SetCommandPath(KrPath* path)
{
    // A null path makes FollowPath return without steering.
    pathFollow.path = path;
}

template <class Critter>
SteeredCreature<Critter>::~SteeredCreature()
{
    // Unscheduling comes first, so MoveModel cannot run through its data pointer on a creature
    // being torn down.
    krUnscheduleTasks(this);
    // The animations go before the loader: a clip set's actor may be the
    // loaded model's, which the loader frees, and the set reads it as it
    // frees its clips.
    delete vtaSet;
    vtaSet = nullptr;
    delete anim3D;
    anim3D = nullptr;
    delete mediaLoader;
    mediaLoader = nullptr;
    // Only cleared, not freed: the actor belonged to the loader deleted above.
    modelActor = nullptr;
}

template <class Critter>
void SteeredCreature<Critter>::Init(const CreatureSetup& setup)
{
    // The kind's names are fallbacks, used where the set-up names none. SetUpOwn runs after Place
    // because a home range such as SetWanderHome centres on the current position.
    const ModelNames defaults = ModelFor(setup);
    LoadModel(setup.model, setup.animation, defaults.model, defaults.animation, setup.identifier);
    Place(setup.x, setup.y, setup.z, setup.path);
    ApplySetupValues(setup.separate, setup.collision);
    SetUpOwn(setup);
    ScheduleMoveModel();
}

template <class Critter>
typename SteeredCreature<Critter>::ModelNames SteeredCreature<Critter>::ModelFor(const CreatureSetup&)
{
    return {"", ""};
}

template <class Critter>
void SteeredCreature<Critter>::SetUpOwn(const CreatureSetup&)
{}

template <class Critter>
void SteeredCreature<Critter>::LoadModel(const char* model, const char* animation, const char* defaultModel,
                                         const char* defaultAnimation, const char* identifier)
{
    // The actor is first translated to whatever position holds now; Place moves it to the set-up's
    // spot afterwards.
    const std::string base = creaturemodel::BaseName(model, defaultModel);
    const std::string anim = creaturemodel::AnimationPath(animation, model, defaultAnimation);
    creaturemodel::CopyName(name, sizeof name, identifier);
    modelActor = creaturemodel::LoadModelActor(*mediaLoader, creaturemodel::MediaList(base));
    creaturemodel::SetActorMatrix(modelActor, creaturemodel::Translation(position));
    // At most one of vtaSet and anim3D is made, so MoveModel steps one animation kind or none.
    if (creaturemodel::IsClipList(anim))
        vtaSet = creaturemodel::LoadClipSet(anim, *mediaLoader);
    else if (!creaturemodel::IsNoAnimation(anim))
        anim3D = new QV3DAnim(anim.c_str(), mediaLoader->GetActors(), mediaLoader->GetActorCount());
    // A walker's homeRadius stays 0 until its kind sets one.
    if (!flies) return;
    homeRadius = HomeRadius;
    if (vtaSet != nullptr) vtaSet->SetActorMatrix(creaturemodel::Pose(orientation, position));
}

template <class Critter>
void SteeredCreature<Critter>::Place(float x, float y, float z, KrPath* path)
{
    position = KrVector3(x, y, z);
    creaturemodel::SetActorMatrix(modelActor, creaturemodel::Translation(position));
    pathFollow.path = path;
    Start();
    critter.ComputeTurnLimits();
}

template <class Critter>
void SteeredCreature<Critter>::MoveModel(void* data)
{
    // data is the creature pointer that ScheduleMoveModel registered.
    auto* c = static_cast<SteeredCreature*>(data);
    // While paused, the model, its animation and the wall timer all stay frozen.
    if (c->IsPaused()) return;
    creaturemodel::SetActorMatrix(c->modelActor, creaturemodel::Translation(c->position));
    if (c->anim3D != nullptr) StepNodeAnimation(*c->anim3D, c->orientation, c->position);
    if (c->vtaSet != nullptr) {
        const vx_matrix34 pose = creaturemodel::Pose(c->orientation, c->position);
        if (c->flies) c->vtaSet->SetActorMatrix(pose);
        c->vtaSet->Step();
        if (!c->flies) c->vtaSet->SetActorMatrix(pose);
    }
    c->StepWallTimer();
    creaturemodel::SetActorRotation(c->modelActor, c->orientation);
}

template <class Critter>
void SteeredCreature<Critter>::ScheduleMoveModel()
{
    // Tagged with this, so the destructor's krUnscheduleTasks(this) can find and remove the task.
    krScheduleActorTask(&MoveModel, this);
}

template <class Critter>
void SteeredCreature<Critter>::Fire()
{
    Shoot(position, "");
}

template <class Critter>
void SteeredCreature<Critter>::ApplySetupValues(float separate, float collision)
{
    // Zero means "not given", so a set-up cannot set either value to 0; SetCommandValue can.
    if (separate != 0.0f) separation.nearDist = separate;
    if (collision != 0.0f) collisionHeight = collision;
}

template <class Critter>
void SteeredCreature<Critter>::SetWanderHome(float radius)
{
    // Both the centre and the radius take their values at the time of the call, so calling this
    // before Place centres the wander on the old position.
    homeRadius = radius;
    wander.wanderCentre = position;
    wander.wanderRadius = radius;
}

template <class Critter>
bool SteeredCreature<Critter>::SteerAroundOthers(bool avoidObstacles)
{
    // A null avoidance pointer leaves out obstacle avoidance for this pass.
    return creaturemodel::SteerAroundOthers(critter, position, separation,
                                            avoidObstacles ? &obstacleAvoidance : nullptr);
}

template <class Critter>
void SteeredCreature<Critter>::FollowPath(float lookAhead)
{
    // Example: a creature 10 along the path with lookAhead 5 steers toward the path's point at 15;
    // the target starts at the creature's own position.
    const KrPath* path = pathFollow.path;
    if (path == nullptr) return;
    const float along = path->distanceAlongPath(&position);
    KrVector3 target = position;
    path->pointAtDistance(along + lookAhead, &target);
    critter.Steer(target);
}

template <class Critter>
void SteeredCreature<Critter>::ApplyGravity()
{
    vehicle.AddVerticalForce(levelGravity);
}

template <class Critter>
bool SteeredCreature<Critter>::Bite()
{
    // The time is stamped on every attempt, misses included.
    lastBiteTime = crt::time();
    // Example: hitpercent 30 hits for draws 0 to 29 of the 0 to 99 range; 100 always hits and 0
    // never does.
    if (crt::rand() % 100 >= hitpercent) return false;
    // Without a hero the bite still counts as a hit and returns true.
    if (theHero != nullptr) theHero->TakeDamage(damage);
    return true;
}

template <class Critter>
Bullet* SteeredCreature<Critter>::Shoot(const KrVector3& at, const char* bulletModel)
{
    // Without memory for it the shot is not fired.
    auto* bullet = new (std::nothrow) Bullet;
    if (bullet == nullptr) return nullptr;
    bullet->position = at;
    vx_transform pose{};
    // With a model, the actor's own placement, in whatever form it holds, gives the direction; the
    // shot still starts at at.
    if (modelActor != nullptr) {
        pose = modelActor->t;
    } else {
        pose.type = VX_TRANSFORM_MATRIX34;
        pose.t.mat = creaturemodel::Pose(orientation, at);
    }
    // ShotSpeed is negative, so the launch points opposite the look vector, at 5 times its length.
    bullet->launch = LookVector(pose) * ShotSpeed;
    bullet->vehicle.velocity = bullet->launch;
    bullet->orientation = orientation;
    bullet->up = up;
    bullet->LoadModel(0, bulletModel != nullptr ? bulletModel : "");
    return bullet;
}

template <class Critter>
KrVector3 SteeredCreature<Critter>::LookVector(const vx_transform& transform)
{
    vx_transform lookUp{};
    lookUp.type = VX_TRANSFORM_LOOK_UP;
    VxTransformToTransform(&lookUp, &transform);
    const vx_vector3& look = lookUp.t.look_up.look;
    return KrVector3(look.v[0], look.v[1], look.v[2]);
}

template <class Critter>
void SteeredCreature<Critter>::StepNodeAnimation(QV3DAnim& anim, const KrRotation& orientation, const KrVector3& at)
{
    anim.Step();
    // A pose with zero translation turns the nodes without moving them; the position is then added
    // to the translation row. Example: a turned node at (1,0,0) with the creature at (5,0,2) ends
    // at (6,0,2).
    const vx_matrix34 rotation = creaturemodel::Pose(orientation, KrVector3(0.0f, 0.0f, 0.0f));
    for (QV3DAnimPoly* poly : anim.nodes) {
        if (poly == nullptr || poly->node == nullptr) continue;
        vx_actor* node = poly->node;
        vx_matrix34 m;
        VxTransformToMatrix34(&m, &node->t);
        VxMatrix34Post(&m, &rotation);
        m.m[3][0] += at.x;
        m.m[3][1] += at.y;
        m.m[3][2] += at.z;
        creaturemodel::SetActorMatrix(node, m);
    }
}

template <class Critter>
void SteeredCreature<Critter>::StepWallTimer()
{
    // The count stops at the int32 maximum instead of wrapping.
    if (msSinceWallHit < std::numeric_limits<std::int32_t>::max()) ++msSinceWallHit;
    // The body is gone once the creature has stopped: no contacts then.
    const QV3DCollMover* body = collisionBody;
    if (body != nullptr && body->collided && IsWallNormal(body->contactNormal)) {
        lastWallHit = Now();
        msSinceWallHit = 0;
    }
    // After a hit the count is 0, and the increment above lifts it to 1 on the next pass, so this
    // recomputation runs again. Before any hit, lastWallHit is {0,0}, and the count becomes the
    // whole clock reading.
    if (msSinceWallHit != 0) msSinceWallHit = MillisecondsSince(lastWallHit, Now());
}

template <class Critter>
typename SteeredCreature<Critter>::WallTime SteeredCreature<Critter>::Now()
{
    // One reading of the millisecond clock, so that the seconds and the
    // milliseconds of a stamp always agree.
    const win32::DWORD ms = win32::timeGetTime();
    WallTime now;
    // Example: a reading of 123456 ms is stamped as 123 s and 456 ms.
    now.seconds = static_cast<std::int64_t>(ms / 1000);
    now.milliseconds = static_cast<std::int32_t>(ms % 1000);
    return now;
}

template <class Critter>
std::int32_t SteeredCreature<Critter>::MillisecondsSince(const WallTime& then, const WallTime& now)
{
    // Example: from {123 s, 900 ms} to {124 s, 50 ms} gives 1000 + 50 - 900 = 150.
    const std::int64_t ms = (now.seconds - then.seconds) * 1000 + now.milliseconds - then.milliseconds;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(ms, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

template <class Critter>
bool SteeredCreature<Critter>::IsWallNormal(const KrVector3& n)
{
    // Examples: the floor normal (0,1,0) gives 0 > 1, not a wall; (1,0,0) gives 2 > 0, a wall;
    // (0.5,0.8,0) gives 1.0 > 0.8, a wall.
    return 2.0f * (std::fabs(n.x) + std::fabs(n.z)) > std::fabs(n.y);
}

// These two instantiations match the extern declarations in the header; no other Critter type is
// built.
template class SteeredCreature<FlyingCritter>;
template class SteeredCreature<WheeledCritter>;
