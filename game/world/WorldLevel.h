// The level's world, one record: the world's parts of one level, built in
// the order the game loads a level from one read of its map file, and
// dropped in the reverse order by the language as the record goes. The
// members below are that order, written once: a member is built after
// the ones above it and destroyed before them, so a part that gathers
// what another made (actors found by name, the fixed element's tree) is
// declared below it.
//
// The shell builds the record as it loads a level (WorldLevel::Begin) and
// drops it as the level ends (WorldLevel::End), the one place a level's
// world ends; what lies above the world (shots in flight, sounds, music)
// the shell ends beside it. Each part writes its load and its release to
// the call journal (QVCallJournal.h), with the status texts of the load.
//
// Objects taken out of play (QVGameObjs: picked up, destroyed by a script,
// a new or loaded game) are freed at the end of the pass they left play
// in: every part that held their actor let go of it as it left the tree
// (QVActorHold). The level's end frees none: whatever raised the trap that
// ended it may still read the object; the next pass's end does.
#pragma once

#include <memory>

#include "game/base/QvLevelMap.h"
#include "game/world/render/Fixelem.h"

class PowerUpMap;
class QvLevelMap;
struct vx_actor;

// What the shell does between two parts of the load (set by Begin's
// caller; null: nothing).
struct WorldLevelSteps {
    // Just after the fixed element is loaded: the shell loads the level's
    // sounds there.
    void (*afterFixedElement)() = nullptr;
};

class WorldLevel {
public:
    // Ends the current level's world (if any), then builds this level's
    // from its map file.
    static void Begin(QvLevelMap& map, const WorldLevelSteps& steps = WorldLevelSteps{});
    // Drops the current level's world whole (nothing when there is none).
    static void End();
    // The current level's world, or null between levels. The one way to
    // the record from outside it.
    static WorldLevel* Current();

    // The level's power-ups.
    PowerUpMap* PowerUps() const { return powerUps.map.get(); }
    // The fixed element's engine actor (null when the level has none),
    // which the 3D forum draws in levels without portal cells.
    vx_actor* FixedElementActor() const;
    // The player's record of the map file, when this is that level's world;
    // null for another level. Read with the rest, so that the player's
    // start into the level opens the file no more.
    const QvLvlFollowCam* FollowCamOf(int level) const { return level == builtLevel ? &followCam : nullptr; }

    WorldLevel(const WorldLevel&) = delete;
    WorldLevel& operator=(const WorldLevel&) = delete;
    ~WorldLevel();

private:
    WorldLevel(QvLevelMap& map, const WorldLevelSteps& steps);

    // Each part loads in its constructor and lets go in its destructor.
    struct OutOfPlay {
        OutOfPlay();
        ~OutOfPlay();
        OutOfPlay(const OutOfPlay&) = delete;
        OutOfPlay& operator=(const OutOfPlay&) = delete;
        static void EndOfPass(void* part);
        bool scheduled = false;
    };
    struct Selector {
        Selector();
        ~Selector();
    };
    struct FixedElement {
        FixedElement(QvLevelMap& map, const WorldLevelSteps& steps);
        ~FixedElement();
        FixedElement(const FixedElement&) = delete;
        FixedElement& operator=(const FixedElement&) = delete;
        QVLevelHolder holder;
    };
    struct ControlPanel {
        explicit ControlPanel(QvLevelMap& map);
        ~ControlPanel();
    };
    struct AnimPreLoader {
        AnimPreLoader();
        ~AnimPreLoader();
    };
    struct AnimDispatch {
        explicit AnimDispatch(QvLevelMap& map);
        ~AnimDispatch();
    };
    struct Lights {
        Lights();
        ~Lights();
    };
    struct LevelPowerUps {
        explicit LevelPowerUps(QvLevelMap& map);
        ~LevelPowerUps();
        std::unique_ptr<PowerUpMap> map;
    };
    struct Waves {
        Waves();
        ~Waves();
    };
    struct AnimatedTextures {
        explicit AnimatedTextures(QvLevelMap& map);
        ~AnimatedTextures();
    };
    // The game objects take the level, and the level is prelit; neither
    // has anything to let go.
    struct ObjectsAndLight {
        explicit ObjectsAndLight(QvLevelMap& map);
    };
    struct LensFlares {
        LensFlares();
        ~LensFlares();
    };
    struct Ladders {
        Ladders();
        ~Ladders();
    };
    struct ParticleSystems {
        ParticleSystems();
        ~ParticleSystems();
    };
    struct FlowField {
        FlowField();
        ~FlowField();
    };
    struct ScheduledEffects {
        ScheduledEffects();
        ~ScheduledEffects();
    };

    // The level's parts in load order; released from the last up.
    OutOfPlay outOfPlay;
    Selector selector;
    FixedElement fixedElement;
    ControlPanel controlPanel;
    AnimPreLoader animPreLoader;
    AnimDispatch animDispatch;
    Lights lights;
    LevelPowerUps powerUps;
    Waves waves;
    AnimatedTextures animatedTextures;
    ObjectsAndLight objectsAndLight;
    LensFlares lensFlares;
    Ladders ladders;
    ParticleSystems particleSystems;
    FlowField flowField;
    ScheduledEffects scheduledEffects;
    // What the player reads of the level; nothing to let go.
    int builtLevel;
    QvLvlFollowCam followCam;
};
