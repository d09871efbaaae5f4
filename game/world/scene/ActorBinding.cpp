/*
 * Decides which actors a name may bind by the maker byte each actor carries. MakerOf reads that
 * byte, MarkMadeBy and MarkLevelScene write it, and MayTake checks it against the binding's scope.
 * Find walks the world's root or the creature's own trees with FirstActorNamed, passing a filter
 * that calls MayTake and records every actor of that name it turns away.
 */
#include "game/world/scene/ActorBinding.h"

#include "engine/objdb/VxActor.h"
#include "framework/display/KrDisplayHost.h"
#include "game/world/scene/ActorWalk.h"
#include "game/world/scene/QVPortalCells.h"

namespace {

// Whether the actor hangs in the world (below its root, or is it).
bool InWorld(const vx_actor* actor)
{
    // krHostRoot may give null when there is no world yet; then no actor counts as in the world,
    // so a scene binding takes none and MarkLevelScene marks none.
    const vx_actor* root = krHostRoot();
    return root != nullptr && IsAtOrBelow(actor, root);
}

// A level of portals whose cells were made: the pieces it plays are its
// cells'.
bool InCells() { return QVPortalCells::LevelHasPortals() && QVPortalCells::Current() != nullptr; }

}  // namespace

ActorMaker MakerOf(const vx_actor* actor)
{
    return actor != nullptr ? static_cast<ActorMaker>(actor->maker) : ActorMaker::Game;
}

void MarkMadeBy(vx_actor* const* actors, std::int32_t count, ActorMaker maker)
{
    for (std::int32_t i = 0; actors != nullptr && i < count; ++i)
        if (actors[i] != nullptr) actors[i]->maker = static_cast<vx_uint8>(maker);
}

bool IsGameMadeActor(const vx_actor* actor) { return MakerOf(actor) == ActorMaker::Game; }

ActorBinding ActorBinding::LevelScene() { return ActorBinding(nullptr, 0, true); }

ActorBinding ActorBinding::Own(vx_actor* const* own, std::int32_t count)
{
    // A null list is given a count of 0, so MayTake and Find never index it.
    return ActorBinding(own, own != nullptr && count > 0 ? count : 0, false);
}

bool ActorBinding::MayTake(const vx_actor* actor) const
{
    // A null actor reads as the game's, so it fails both scopes.
    if (scene_) return MakerOf(actor) == ActorMaker::LevelScene && InWorld(actor);
    if (MakerOf(actor) != ActorMaker::Creature) return false;
    for (std::int32_t i = 0; i < count_; ++i)
        if (own_[i] != nullptr && IsAtOrBelow(actor, own_[i])) return true;
    return false;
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
    // This second walk accepts any actor, so it sets refused whenever the name exists somewhere in
    // the world outside the creature's trees.
    if (FirstActorNamed(krHostRoot(), name, [](vx_actor*) { return true; }) != nullptr) refused = true;
    return nullptr;
}

void ActorBinding::MarkLevelScene(vx_actor* const* actors, std::int32_t count)
{
    // Read once before the loop, so every actor of the call is judged against the same cells; an
    // actor that fails a test keeps the maker it had.
    const bool cells = InCells();
    for (std::int32_t i = 0; actors != nullptr && i < count; ++i) {
        vx_actor* actor = actors[i];
        if (actor != nullptr && InWorld(actor) && (!cells || CellOfPart(actor) != nullptr))
            actor->maker = static_cast<vx_uint8>(ActorMaker::LevelScene);
    }
}
