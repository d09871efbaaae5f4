// GlobalProps: the actor of the start scene that owns the game's start-up,
// the end of a level and the load of the next, and the shutdown, each in a
// fixed order. Its constructor starts the game's components, init reads the
// display settings and registers the render tick, updateScene ends the
// previous level and loads the next, and its destructor shuts
// everything down. The framework makes it through the class creator of
// actor type 3.
//
// The calls it makes into the shell's own components (status line,
// DirectInput, sound, CD music, level map) and its status texts
// are written to the call journal (QVCallJournal.h) beside those of the
// world's and player's components, so the whole order reads in one place.
#pragma once

#include <cstdint>

#include "framework/KrActor.h"
#include "platform/Win32Types.h"

class CameraPropMap;
struct vx_actor;

class GlobalProps : public KrActor {
public:
    // The start order (see GlobalProps.cpp).
    GlobalProps();
    // The shutdown order.
    ~GlobalProps() override;

    // Settings, render tick, script variables.
    void init() override;
    // Ends the previous level and loads level `level` (from 1): its
    // colours, then its world.
    void updateScene(int level);

    // Script switches: -1 turns lighting on (render style 0, 0), 1 off
    // (render style 1, 16); updateSky sets texturing for -1, clears it
    // otherwise.
    static void updateTexture(int value);
    static void updateSky(int value);
    // The start-up map's playable levels (QVsUpSceneMgr::PlayableLevels).
    static int GetNumPlayableGameLevels();
    // Publishes the display device and screen size to the scripts and
    // raises their "LOADING" event.
    static void initGEMVars();

    // Installs the class creator of actor type 3.
    static void RegisterClassCreator();
    static KrActor* Create();

    // The 3D forum's render style pair that the lighting switch chose.
    static int RenderStyleFirst() { return renderStyle[0]; }
    static int RenderStyleSecond() { return renderStyle[1]; }

    // The level updateScene builds (not set before the first).
    std::int32_t CurrentLevel = 0;
    std::int32_t TexturingIsOn = 1;
    std::int32_t SkyIsOn = 0;
    std::int32_t WhichLevelToPlay = -1;
    win32::RECT desktopBounds{};

    // The one instance, null while none exists.
    static GlobalProps* current;
    static int numPlayableGameLevels;
    // The scene-graph roots under the 3D forum's root.
    static vx_actor* globalsRoot;     // forum: "/Globals"
    static vx_actor* cameraRoot;      // forum: "/camera"
    static vx_actor* lensFlaresRoot;  // forum: "/LensFlares"
    static vx_actor* objectsRoot;     // forum: "/Globals/Objects"
    // updateScene calls since program start.
    static int updateSceneCount;
    static CameraPropMap* cameraPropMap;

private:
    // The one place a level ends, in the reverse of its load: the level's
    // scene, sounds and music, shots in flight, the level's world
    // (WorldLevel.h), the level's media records.
    static void EndLevel();

    static int renderStyle[2];
};
