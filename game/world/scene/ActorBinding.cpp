#include "game/world/scene/ActorBinding.h"

#include <cstring>

#include "engine/core/VxStdLib.h"
#include "engine/objdb/VxActor.h"
#include "framework/display/KrDisplayHost.h"
#include "game/base/MapText.h"
#include "game/base/QVActorHold.h"
#include "game/base/QVStatus.h"
#include "game/world/scene/ActorWalk.h"
#include "game/world/scene/QVPortalCells.h"

namespace {

// The fixed element's node, held. Lifetime: the level (its fixed element's).
QVActorHold g_sceneRoot;

vx_actor* FirstChild(const vx_actor* a) { return reinterpret_cast<vx_actor*>(a->children.head); }
vx_actor* Next(const vx_actor* a) { return reinterpret_cast<vx_actor*>(a->node.next); }

bool IsGlobals(const vx_actor* top)
{
    return top->identifier != nullptr && maptext::StartsWithNoCase(top->identifier, "Globals");
}

// The 3D forum's own actors at the root: its camera, "Globals" (the
// objects, creatures and animations below it) and the lens flares' group.
bool IsForumsOwn(const vx_actor* top)
{
    const char* id = top->identifier;
    return top->type == VX_ACTOR_CAMERA ||
           (id != nullptr && (VxStrICmp(id, "camera") == 0 || IsGlobals(top) || VxStrICmp(id, "LensFlares") == 0));
}

// The actor's ancestor right below the world's root (the actor itself
// when it is one), or null when the actor is not in the world.
const vx_actor* TopOf(const vx_actor* actor, const vx_actor* root)
{
    if (root == nullptr) return nullptr;
    const vx_actor* top = actor;
    while (top->parent != nullptr && top->parent != root)
        top = top->parent;
    return top->parent == root ? top : nullptr;
}

// A portal connected by the renderer: a child of its cell's portal group.
bool IsConnectedPortal(const vx_actor* actor)
{
    const vx_actor* group = actor->parent;
    return group != nullptr && IsCellGroup(group->parent) && GetPortalGroup(group->parent) == group;
}

// A level of portals whose cells were made: its scene's pieces are its
// cells'.
bool InCells() { return QVPortalCells::LevelHasPortals() && QVPortalCells::Current() != nullptr; }

}  // namespace

bool IsGameMadeActor(const vx_actor* actor)
{
    const vx_actor* root = krHostRoot();
    if (actor == nullptr || actor == root || actor == g_sceneRoot || actor->type == VX_ACTOR_CAMERA ||
        actor->type == VX_ACTOR_CLIP_PLANE || IsCellStructure(actor) || IsConnectedPortal(actor))
        return true;
    if (const vx_actor* status = Status.GetStatusActor(); status != nullptr && IsAtOrBelow(actor, status)) return true;
    const vx_actor* top = TopOf(actor, root);
    if (top == nullptr || !IsForumsOwn(top)) return false;
    if (actor == top || actor->parent == top || !IsGlobals(top)) return true;
    // Below "Globals": the game objects' copies and masters, the particles
    // and the sprites hang in its "Objects" group.
    for (const vx_actor* group = FirstChild(top); group != nullptr; group = Next(group))
        if (group->identifier != nullptr && std::strcmp(group->identifier, "Objects") == 0 && IsAtOrBelow(actor, group))
            return true;
    return false;
}

ActorBinding ActorBinding::LevelScene() { return ActorBinding(nullptr, 0, true); }

ActorBinding ActorBinding::Own(vx_actor* const* own, std::int32_t count)
{
    return ActorBinding(own, own != nullptr && count > 0 ? count : 0, false);
}

bool ActorBinding::MayTake(const vx_actor* actor) const
{
    if (IsGameMadeActor(actor)) return false;
    if (!scene_) {
        for (std::int32_t i = 0; i < count_; ++i)
            if (own_[i] != nullptr && IsAtOrBelow(actor, own_[i])) return true;
        return false;
    }
    const vx_actor* top = TopOf(actor, krHostRoot());
    if (top == nullptr || IsForumsOwn(top)) return false;
    if (InCells()) return CellOfPart(actor) != nullptr;
    if (g_sceneRoot != nullptr) return IsAtOrBelow(actor, g_sceneRoot);
    return true;
}

vx_actor* ActorBinding::Find(const char* name, bool& refused) const
{
    const auto take = [&](vx_actor* a) {
        if (MayTake(a)) return true;
        refused = true;
        return false;
    };
    if (scene_) return FirstActorNamed(krHostRoot(), name, take);
    // A creature's own trees, in their order; a name found only elsewhere
    // in the world is refused.
    for (std::int32_t i = 0; i < count_; ++i)
        if (vx_actor* found = FirstActorNamed(own_[i], name, take)) return found;
    if (FirstActorNamed(krHostRoot(), name, [](vx_actor*) { return true; }) != nullptr) refused = true;
    return nullptr;
}

void ActorBinding::SetLevelSceneRoot(vx_actor* node) { g_sceneRoot = node; }

vx_actor* ActorBinding::LevelSceneRoot() { return g_sceneRoot; }
