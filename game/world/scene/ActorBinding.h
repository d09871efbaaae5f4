// The one rule for a file's name that finds an actor to move or animate:
// the 3DA readers (a device's, a creature's), the flip-books (an ANIMMESH
// record's, a creature's clip set) and a creature written back from a save
// all bind through it. Two scopes:
//
// - the level's scene (the device reader, an ANIMMESH flip-book): a piece
//   of the level's own scene; in a level of portals a piece of one of its
//   cells (a child of a cell's "static" group, or of its "dynamic" group
//   where an earlier device hung it), else an actor below the fixed
//   element's node (without one, an actor below the root outside the
//   game's own groups);
// - a creature's own (its animation, its clip set): an actor at or below
//   one of the actors the creature's own files made.
//
// Neither takes an actor the game made for itself: the root, the camera,
// a clip plane, "Globals" and the groups right below it (and below its
// "Objects" group the game objects' copies and masters, the particles and
// the sprites), the lens flares' group, a cell group or one of its four
// groups, a connected portal, the status line's "Status Root" and what is
// below it, the fixed element's own node.
#pragma once

#include <cstdint>

struct vx_actor;

class ActorBinding {
public:
    // The level's scene.
    static ActorBinding LevelScene();
    // The creature's own: actors at or below own[0..count) (null entries
    // pass).
    static ActorBinding Own(vx_actor* const* own, std::int32_t count);

    // Whether the binding may move the actor.
    bool MayTake(const vx_actor* actor) const;

    // The first actor of that name the binding may take, depth first (the
    // root first, children in list order) from the world's root, or for a
    // creature's own from each of its actors in turn; refused is set when
    // an actor of that name was passed over or, for a creature's own, is
    // found only elsewhere in the world.
    vx_actor* Find(const char* name, bool& refused) const;

    // The fixed element's node, under which the level's scene is loaded;
    // null between levels. The fixed element sets it as it loads its
    // media and clears it as it goes. Lifetime: the level.
    static void SetLevelSceneRoot(vx_actor* node);
    static vx_actor* LevelSceneRoot();

private:
    ActorBinding(vx_actor* const* own, std::int32_t count, bool scene) : own_(own), count_(count), scene_(scene) {}

    vx_actor* const* own_;  // own: the creature's actors (its loader's list)
    std::int32_t count_;
    bool scene_;
};

// Whether the game made the actor for itself (above): no file's name binds
// it.
bool IsGameMadeActor(const vx_actor* actor);
