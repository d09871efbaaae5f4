// The collision engine: the level's terrains, its animated devices and the
// collision bodies of every being, and the pass that keeps the bodies out
// of the geometry. Beings write where they want to be in the game-logic
// phase; once per pass, in the collision phase, the engine moves each body
// from where it was toward there (QV3DCollMoveSphere.h) and writes where it
// could go back to the being. The camera phase and the render read the
// corrected values.
//
// The engine owns its terrains (Reset deletes them) but neither the devices
// nor the bodies. The game keeps its one engine in processCollDispatch, made
// at start, reset for each level and deleted at shutdown. Its entry points
// that the shell calls write their call to the call journal
// (QVCallJournal.h).
#pragma once

#include <vector>

#include "framework/math/KrVector.h"
#include "game/world/collision/QV3DCollMaterial.h"

class QV3DAnimPoly;
class QV3DCollDevice;
class QV3DCollMover;
class QV3DCollTerrain;
struct vx_actor;

// What the engine reaches of the player above the world, installed by the
// shell (game/shell/Wiring.cpp). A null member does nothing (and the
// ducking state reads as standing). Only the player's own body (owner
// GameObjID 0) calls them.
struct QV3DCollServices {
    // The player is ducked or cannot stand up (non-zero).
    int (*playerDucking)() = nullptr;
    // Whether there is head room for the player to stand up.
    void (*setPlayerOKToStandUp)(bool ok) = nullptr;
    // The player was crushed by a moving part: death triggered now, not by
    // a fall.
    void (*crushPlayer)() = nullptr;
};

// For tests that move parts made without a device: called in step 1 of
// the pass (in the game, just after the animation dispatcher's tick, the
// task before the pass). Null (the game's case) does nothing.
struct QV3DCollTestServices {
    void (*tickAnimations)() = nullptr;
};

class QV3DCollDispatch {
public:
    // Empty registries; inserts the collision pass into the collision
    // phase of the title's scheduler (when there is one).
    QV3DCollDispatch();
    // Removes the pass, deletes the terrains still held.
    ~QV3DCollDispatch();
    QV3DCollDispatch(const QV3DCollDispatch&) = delete;
    QV3DCollDispatch& operator=(const QV3DCollDispatch&) = delete;

    // Per level: forgets the devices and the bodies, deletes the terrains.
    // The level load then adds the player's body again.
    void Reset();
    // Append to the registries; null is ignored. The terrain is owned from
    // now on.
    void AddDevice(QV3DCollDevice* device);
    void AddTerrain(QV3DCollTerrain* terrain);
    void AddMover(QV3DCollMover* mover);
    // Takes the device out of the registry (the dispatcher deletes it).
    void RemoveDevice(QV3DCollDevice* device);
    // Takes the body out of this engine's bodies.
    void RemoveMover(QV3DCollMover* mover);
    // Takes the body out of every engine that exists (its destructor).
    static void ForgetMover(QV3DCollMover* mover);

    // A group of parts that the engine sweeps and pushes after its
    // devices, as one more device's collidable parts would be (tests build
    // moving parts without a device). Not owned; Reset forgets them.
    void AddLooseParts(const std::vector<QV3DAnimPoly*>* parts);
    // The part groups the contact step sweeps, in order: each device's
    // current collidable parts, then the loose groups.
    int PartGroupCount() const { return static_cast<int>(devices.size() + looseParts.size()); }
    const std::vector<QV3DAnimPoly*>& PartGroupAt(int index) const;

    // The per-pass task (data: the engine) and the pass itself, which in
    // the game runs just after the animation dispatcher's tick, a task of
    // its own inserted before this one (anim/QV3DAnimDispatch.h):
    //  1. the test hook's animation tick; 2. each body standing on a part that runs is
    //  carried by it; 3. each device's collision tick (its running
    //  collidable parts push the bodies they touch); 4. each body in
    //  registration order
    //  is resolved: its requested move (owner's position - position) and
    //  rotation (owner's orientation after the body's) are swept from
    //  where the body is, and the result is written back to the owner.
    static void CollisionPass(void* engine);
    void RunPass();
    // Step 4 for one body.
    void Resolve(QV3DCollMover& mover);

    int DeviceCount() const { return static_cast<int>(devices.size()); }
    QV3DCollDevice* DeviceAt(int index) const { return devices.at(static_cast<std::size_t>(index)); }
    int TerrainCount() const { return static_cast<int>(terrains.size()); }
    QV3DCollTerrain* TerrainAt(int index) const { return terrains.at(static_cast<std::size_t>(index)); }
    int MoverCount() const { return static_cast<int>(movers.size()); }
    QV3DCollMover* MoverAt(int index) const { return movers.at(static_cast<std::size_t>(index)); }

    // The tables (a copy of the given one; null: every member null).
    static void SetServices(const QV3DCollServices* services);
    static const QV3DCollServices& Services();
    static void SetTestServices(const QV3DCollTestServices* services);
    static const QV3DCollTestServices& TestServices();

    // Up (0, 1, 0) and the zero vector.
    static const KrVector3 Up;
    static const KrVector3 Zero;

private:
    std::vector<QV3DCollDevice*> devices;
    std::vector<QV3DCollTerrain*> terrains;
    std::vector<QV3DCollMover*> movers;
    std::vector<const std::vector<QV3DAnimPoly*>*> looseParts;
};

// The game's one engine, null outside the game's run. Lifetime: the
// process (made and deleted with GlobalProps; each level load resets it).
extern QV3DCollDispatch* processCollDispatch;
