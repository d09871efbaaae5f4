// The one rule for a file's name that finds an actor to move or animate:
// the 3DA readers (a device's, a creature's), the flip-books (an ANIMMESH
// record's, a creature's clip set) and a creature written back from a save
// all bind through it. It decides by who made an actor, never by where it
// hangs: each actor carries its maker, set where it is made, and moving
// it (a device or a flip-book hanging it under "/Globals/Anims" or in a
// cell's "dynamic" group) keeps it. Two scopes:
//
// - the level's scene (the device reader, an ANIMMESH flip-book): an actor
//   in the world that the level's scene files made and that the level
//   plays; the fixed element marks them once the scene is set up (in a
//   level of portals the pieces standing in its cells, the portals the
//   renderer connected not among them);
// - a creature's own (its animation, its clip set): an actor its own files
//   made, at or below one of its own actors; the creature's model loader
//   marks them.
//
// Neither takes an actor the game made for itself, whatever the group it
// hangs in: every actor is the game's (its maker 0) until one of those
// two marks it, so the root, the camera, a clip plane, "Globals" and its
// groups, the game objects' masters and copies, the particles, the sprites,
// the lens flares and their group, a cell group and its four groups, a
// connected portal, the status line's "Status Root" and the fixed
// element's own node are never taken.
#pragma once

#include <cstdint>

struct vx_actor;

// Who made an actor (its maker word).
enum class ActorMaker : std::uint8_t {
    Game = 0,        // the game's own code, and any actor allocated
    LevelScene = 1,  // the level's scene files, a piece the level plays
    Creature = 2,    // a creature's own files
};

// The actor's maker; the game's for a null actor.
ActorMaker MakerOf(const vx_actor* actor);
// Marks actors[0..count) (null entries pass) as made by maker.
void MarkMadeBy(vx_actor* const* actors, std::int32_t count, ActorMaker maker);

class ActorBinding {
public:
    // The level's scene.
    static ActorBinding LevelScene();
    // The creature's own: what its files made, at or below own[0..count)
    // (null entries pass).
    static ActorBinding Own(vx_actor* const* own, std::int32_t count);

    // Whether the binding may move the actor.
    bool MayTake(const vx_actor* actor) const;

    // The first actor of that name the binding may take, depth first (the
    // root first, children in list order) from the world's root, or for a
    // creature's own from each of its actors in turn; refused is set when
    // an actor of that name was passed over or, for a creature's own, is
    // found only elsewhere in the world.
    vx_actor* Find(const char* name, bool& refused) const;

    // Marks the actors the level's scene files made (the fixed element's
    // loader's, actors[0..count)) as the level's, once the scene is set up
    // (its cells made): in a level of portals those standing in one of its
    // cells, else those in the world.
    static void MarkLevelScene(vx_actor* const* actors, std::int32_t count);

private:
    ActorBinding(vx_actor* const* own, std::int32_t count, bool scene) : own_(own), count_(count), scene_(scene) {}

    vx_actor* const* own_;  // own: the creature's actors (its loader's list), for the one call the binding lives
    std::int32_t count_;
    bool scene_;
};

// Whether the game made the actor for itself (above): no file's name binds
// it, wherever it hangs.
bool IsGameMadeActor(const vx_actor* actor);
