/*
 * Builds media names and lists from model and animation names, loads a creature's own actors and
 * clip set under the creatures group, and writes poses into actor matrices. It also holds the
 * steering step the kinds share: obstacle avoidance first, then separation on a random draw.
 * LoadModelActor marks the loader's actors as the creature's own, and LoadClipSet then binds its
 * clips only to those actors of that same loader.
 */
#include "game/creatures/kinds/CreatureModel.h"

#include <cmath>
#include <cstring>

#include "engine/core/VxStdLib.h"
#include "engine/objdb/VxActor.h"
#include "framework/forum3d/Kr3dForum.h"
#include "framework/math/KrTransform.h"
#include "framework/steer/KrObstacleAvoidance.h"
#include "framework/steer/KrSeparation.h"
#include "game/creatures/CritterMotion.h"
#include "game/media/QVMediaLoader.h"
#include "game/world/anim/VtaSet.h"
#include "game/world/scene/ActorBinding.h"
#include "platform/CRuntime.h"

namespace creaturemodel {

namespace {

bool Empty(const char* text) { return text == nullptr || text[0] == '\0'; }

}  // namespace

std::string BaseName(const char* model, const char* defaultModel)
{
    // For example, model "creatures\\dog" gives "..\\media\\creatures\\dog". An empty model with a
    // null default gives just the folder, "..\\media\\".
    const char* name = !Empty(model) ? model : defaultModel != nullptr ? defaultModel : "";
    return std::string(MediaPrefix) + name;
}

std::string AnimationPath(const char* animation, const char* model, const char* defaultAnimation)
{
    // The "null" test comes before the empty test. Any case, such as "NULL", returns the
    // lower-case constant.
    if (animation != nullptr && VxStrICmp(animation, NoAnimation) == 0) return NoAnimation;
    if (!Empty(animation)) return std::string(MediaPrefix) + animation;
    // For example, model "bat" with no animation gives "..\\media\\bat.3da".
    if (!Empty(model)) return std::string(MediaPrefix) + model + ".3da";
    // The default is returned as it stands, without the media prefix.
    return defaultAnimation != nullptr ? defaultAnimation : "";
}

std::string MediaList(const std::string& base)
{
    // For base "..\\media\\x" this gives
    // "sceneGraph,..\\media\\x.act,geometry,..\\media\\x.dat,materials,..\\media\\x.mat,textures,..\\media\\x.pix".
    return "sceneGraph," + base + ".act,geometry," + base + ".dat,materials," + base + ".mat,textures," + base + ".pix";
}

std::string SharedMediaList(const std::string& base)
{
    return "geometry," + base + ".dat,materials," + base + ".mat,textures," + base + ".pix";
}

bool IsNoAnimation(const std::string& path) { return VxStrICmp(path.c_str(), NoAnimation) == 0; }

bool IsClipList(const std::string& path)
{
    // The length test keeps the suffix pointer inside the string. "a.VTL" matches, and so does
    // "vtl" on its own.
    return path.size() >= 3 && VxStrICmp(path.c_str() + path.size() - 3, "vtl") == 0;
}

void CopyName(char* name, std::size_t size, const char* identifier)
{
    if (name == nullptr || size == 0) return;
    // The length is bounded by size - 1, which always leaves room for the terminator. With size 8,
    // "Dird" copies 4 characters and writes the terminator at name[4], while a 20-character
    // identifier copies 7.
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
    // The creature's own files made them: its animation and clip set bind
    // them (ActorBinding.h).
    MarkMadeBy(loader.GetActors(), loader.GetActorCount(), ActorMaker::Creature);
    // This takes the loader's second actor, so a list that produced one actor or none gives null.
    return loader.GetActorCount() > 1 ? loader.GetActors()[1] : nullptr;
}

VtaSet* LoadClipSet(const std::string& list, const QVMediaLoader& loader)
{
    // No actors loaded: nothing of the creature's own to animate.
    static vx_actor* const none[1] = {nullptr};  // own: none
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
    // The 3x3 rotation fills the upper rows, and the translation goes in the fourth row, m[3].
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
    // The type is set together with the matrix so that the actor's transform is read as this
    // matrix.
    actor->t.type = VX_TRANSFORM_MATRIX34;
    actor->t.t.mat = matrix;
}

void SetActorRotation(vx_actor* actor, const KrRotation& orientation)
{
    if (actor == nullptr) return;
    // Only the rotation rows are copied from this pose, so the actor's existing m[3] translation
    // survives.
    const vx_matrix34 pose = Pose(orientation, KrVector3(0.0f, 0.0f, 0.0f));
    actor->t.type = VX_TRANSFORM_MATRIX34;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            actor->t.t.mat.m[row][col] = pose.m[row][col];
}

bool SteerAroundOthers(CritterMotion& motion, const KrVector3& position, Separation& separation,
                       ObstacleAvoidance* avoidance)
{
    KrVector3 steering(0.0f, 0.0f, 0.0f);
    if (avoidance != nullptr) avoidance->steeringForObstacleAvoidance(&steering);
    // Separation is consulted, and rand drawn, only when avoidance gave no steering. A pass with
    // an obstacle ahead therefore draws nothing.
    if (steering.isZero()) {
        const float r = static_cast<float>(crt::rand()) / 32767.0f;
        if (r > SeparationChance) separation.steeringForSeparation(&steering);
    }
    if (steering.isZero()) return false;
    // For example, position (10, 0, 0) with steering (1, 0, 0) steers toward (12, 0, 0).
    motion.Steer(position + steering * SteerReach);
    return true;
}

}  // namespace creaturemodel
