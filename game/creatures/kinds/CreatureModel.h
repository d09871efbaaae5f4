// What flyers, walkers and bullets share of their models and their
// bookkeeping: the media names, the parent group "/Globals/Creatures",
// placing an actor at a being's pose, the node animation carried along
// with the being, the wall-contact timer, the bite and the shot.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/math/VxMatrix.h"
#include "framework/math/KrRotation.h"
#include "framework/math/KrVector.h"

class Bullet;
class CritterMotion;
class KrPath;
class ObstacleAvoidance;
class QV3DAnim;
class QV3DCollMover;
class QVMediaLoader;
class Separation;
class VtaSet;
struct vx_actor;
struct vx_transform;

namespace creaturemodel {

// The media folder every model and animation name is taken from.
constexpr const char* MediaPrefix = "..\\media\\";
// The name given to the clips of a clip list's actor.
constexpr const char* ClipActorName = "creature";
// What names the animation option "no animation" (any case).
constexpr const char* NoAnimation = "null";

// MediaPrefix and the model name, or the default model name when the
// model name is empty.
std::string BaseName(const char* model, const char* defaultModel);
// "null" for the animation name "null" (any case); else the media folder's
// file of that name; else, with a model named, the model's .3da in the
// media folder; else the default animation name unchanged.
std::string AnimationPath(const char* animation, const char* model, const char* defaultAnimation);
// The four-entry list: scene graph, geometry, materials and textures of
// the base name.
std::string MediaList(const std::string& base);
// The list without the scene graph: geometry, materials and textures.
std::string SharedMediaList(const std::string& base);
// The path names no animation / a flip-book clip list (ends in "vtl", any
// case).
bool IsNoAnimation(const std::string& path);
bool IsClipList(const std::string& path);

// The identifier, cut to what the name holds (size - 1 characters).
void CopyName(char* name, std::size_t size, const char* identifier);

// "/Globals/Creatures" of the current 3D forum; null without one.
vx_actor* CreaturesGroup();
// Loads the list under the creatures group; the loaded object's actor
// (the loader's actor 1), or null when none came.
vx_actor* LoadModelActor(QVMediaLoader& loader, const std::string& list);
// The clip set of the clip list, named ClipActorName, animating an actor
// of the loader's own (the creature's model) and never another creature's
// actor of the same name: each creature's loader frees its own actors.
VtaSet* LoadClipSet(const std::string& list, const QVMediaLoader& loader);

// A pure translation to the point.
vx_matrix34 Translation(const KrVector3& at);
// The rotation of the orientation with the point as translation.
vx_matrix34 Pose(const KrRotation& orientation, const KrVector3& at);
// The actor's transform becomes the matrix; nothing for a null actor.
void SetActorMatrix(vx_actor* actor, const vx_matrix34& matrix);
// The orientation's rotation into the actor matrix's rotation rows; the
// translation stays.
void SetActorRotation(vx_actor* actor, const KrRotation& orientation);
// One frame of the animation, each animated node then carried by the
// pose: its matrix post-multiplied by the rotation, the position added to
// its translation.
void StepNodeAnimation(QV3DAnim& anim, const KrRotation& orientation, const KrVector3& at);
// The look vector of a placement (its -z axis), as the engine converts
// it to look-up form.
KrVector3 LookVector(const vx_transform& transform);

// A time stamp of the millisecond clock, split into whole seconds and
// milliseconds.
struct WallTime {
    std::int64_t seconds = 0;
    std::int32_t milliseconds = 0;
};
WallTime Now();
// Milliseconds from then to now, held to the 32-bit range.
std::int32_t MillisecondsSince(const WallTime& then, const WallTime& now);
// A contact normal more wall than floor: 2 (|nx| + |nz|) > |ny|.
bool IsWallNormal(const KrVector3& normal);
// One pass of the wall timer: a wall contact of the body's last
// resolution stamps the time and restarts the count at 0; otherwise the
// count is the milliseconds since the last stamp.
void StepWallTimer(const QV3DCollMover* body, WallTime& lastWallHit, std::int32_t& msSinceWallHit);

// A bite: the time of it, then rand() % 100 below hitpercent hurts the
// player by damage. True when it hurt.
bool Bite(std::int64_t& lastBiteTime, std::int32_t hitpercent, std::int32_t damage);

// Fires a bullet from the pose along the model's look vector (the pose's
// when there is no model) times -5, and loads its model (the bullet's
// default for an empty name). The bullet, or null when it could not be
// made.
Bullet* FireBullet(const KrVector3& position, const KrRotation& orientation, const KrVector3& up, const vx_actor* model,
                   const char* bulletModel = "");
constexpr float ShotSpeed = -5.0f;

// The common steering step of the kinds: the steering vector from the
// obstacle avoidance (when given), else, on a draw rand() / 32767 above
// SeparationChance, from the separation; when it is not zero the motion
// model steers toward position + SteerReach x the vector and the answer
// is true.
bool SteerAroundOthers(CritterMotion& motion, const KrVector3& position, Separation& separation,
                       ObstacleAvoidance* avoidance);
constexpr float SteerReach = 2.0f;
constexpr float SeparationChance = 0.5f;
// The motion model steers toward the path's point lookAhead beyond the
// one nearest the position; nothing without a path.
void FollowPath(CritterMotion& motion, const KrPath* path, const KrVector3& position, float lookAhead);

}  // namespace creaturemodel
