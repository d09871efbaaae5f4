// What the creature kinds and the bullets share of their models and their
// steering: the media names, the parent group "/Globals/Creatures",
// placing an actor at a being's pose, and the common steering step.
#pragma once

#include <cstddef>
#include <string>

#include "engine/math/VxMatrix.h"
#include "framework/math/KrRotation.h"
#include "framework/math/KrVector.h"

class CritterMotion;
class ObstacleAvoidance;
class QVMediaLoader;
class Separation;
class VtaSet;
struct vx_actor;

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
// Loads the list under the creatures group and marks what its files made
// as a creature's own (ActorBinding.h); the loaded object's actor (the
// loader's actor 1), or null when none came.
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
// The common steering step of the kinds: the steering vector from the
// obstacle avoidance (when given), else, on a draw rand() / 32767 above
// SeparationChance, from the separation; when it is not zero the motion
// model steers toward position + SteerReach x the vector and the answer
// is true.
bool SteerAroundOthers(CritterMotion& motion, const KrVector3& position, Separation& separation,
                       ObstacleAvoidance* avoidance);
constexpr float SteerReach = 2.0f;
constexpr float SeparationChance = 0.5f;
}  // namespace creaturemodel
