// A scene: the groups it owns, deleted in index order when it goes. Two
// scenes are known to everybody: the global scene, which the last scene
// load made global (making a new one global deletes the one before), and
// the current scene, which the game's scene manager sets to itself.
#pragma once

#include <cstdint>

#include "framework/KrGroup.h"
#include "framework/KrPtrArray.h"

class KrScene : public KrPtrContainer<KrGroup> {
public:
    static constexpr std::int32_t InitialCapacity = 8;

    KrScene();
    // Deletes the groups; a scene that is the global or the current scene
    // clears that pointer, so neither is left naming a deleted scene.
    ~KrScene() override;

    void init() override {}
    // Makes `scene` the global scene and deletes the one before (unless it
    // is `scene` itself); returns `scene`. The receiver is not used.
    virtual KrScene* makeGlobal(KrScene* scene);
    // Loads the scene of that id (krLoadScene).
    virtual KrScene* load(int id);

    static KrScene* getGlobalScene();
    static KrScene* getCurrentScene();
    static void setCurrentScene(KrScene* scene);
    // Forgets the global scene without deleting it (its owner keeps it).
    static void releaseGlobalScene();
    // Each takes its scene, clears the pointer and deletes the scene.
    static void deleteGlobalScene();
    static void deleteCurrentScene();
};

KrScene* krCreateScene();
