// The lights of the current level.
//
// Every light actor of the 3D forum's tree is collected at each level load
// (children before their parent, siblings in list order, at most
// MaxLights) and held (QVActorHold): a light freed or taken out of the tree
// since (a game object's copy destroyed by a script, say) reads null, and
// the passes go over it. Three kinds are animated by a game-logic task, chosen by
// their exact identifier: "5 20 .001" flickers, off on about one pass in
// ten; "5 15 .001" turns blue and "5 15 .002" red, and both turn about
// their own Y axis by TurnDegrees each pass. Any other light is left
// alone.
//
// Init and Destroy write their calls to the call journal (QVCallJournal.h).
#pragma once

#include "engine/core/VxTypes.h"
#include "engine/math/VxMatrix.h"
#include "game/base/QVActorHold.h"

struct vx_actor;

class QVLightManager {
public:
    // The one instance: the level's lights. Lifetime: the level.
    static QVLightManager& Level();

    static constexpr int MaxLights = 200;
    static constexpr double TurnDegrees = 6.0;
    // Engine angle units per degree, as the game has always counted them
    // (not quite 65536 / 360).
    static constexpr double AngleUnitsPerDegree = 182.0;
    // Below this draw a flickering light is off.
    static constexpr double FlickerOff = 0.1;

    // Per level load: collects the level's lights (none without a 3D
    // forum), traces their number and, when there is one, schedules the
    // update as a game-logic task. A level still held is let go first.
    static void Init();
    // Unschedules the update and lets the lights go.
    static void Destroy();
    // Copies up to max of the lights still held into out; how many.
    static int GetLights(vx_actor** out, int max);
    // The task (data: the instance): animates the lights of the table.
    static void Update(void* manager);

    // Turns the 3x3 part of m by angle before what it holds: mode 0 about
    // X, 1 about Y, 2 about Z; any other mode leaves it alone. The
    // translation row is kept.
    static void PreRotate(vx_matrix34& m, vx_angle angle, int mode);
    // The engine angle of a turn in degrees, cut towards zero.
    static vx_angle AngleOfDegrees(double degrees);

    // How many lights the level load gathered (those gone since among them).
    static int LightCount();

private:
    void Release();
    void Collect(vx_actor* below);
    void Step();

    int lightCount = 0;
    QVActorHold lights[MaxLights];
};
