// The portal cells of the level as the world knows them: the cell the
// player stands in, the four groups of a cell, the portal records. The
// portal renderer (render/QVPortalRenderer.h) builds the cells at each
// level load and names the start cell; the collision engine's portal
// crossing moves the current cell as the player walks through a portal,
// and the animation reader hangs moving parts in a cell's dynamic group.
// Below all three, they share it without reaching each other.
//
// A cell group has four children, "portals", "static", "dynamic" and
// "ghost", in that order; a portal's model carries its record in a model
// header of kind PortalRecord (QVModelHeader.h).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/math/VxVector.h"
#include "game/base/QVActorHold.h"

struct vx_actor;
struct vx_model;

// The portal record, hung on a portal's model in a header of kind
// PortalRecord (QVModelHeader.h).
struct QVPortalInfo {
    // Set by the render callback when the portal was drawn in this pass,
    // cleared when the renderer follows it.
    std::uint8_t visible = 0;
    // The cell group behind the portal, held: null once it went.
    QVActorHold neighborCell;
    // One unit normal per face of the portal model.
    std::vector<vx_vector3> faceNormals;
    // Four floats per vertex of the portal model, for the polygon clipper.
    std::vector<float> vertexBuffer;
    // The four planes (a, b, c, d) through the eye and the outline's
    // sides; a point p is inside when a p.x + b p.y + c p.z + d >= 0.
    float topPlane[4] = {};
    float botPlane[4] = {};
    float leftPlane[4] = {};
    float rightPlane[4] = {};
};

class QVPortalCells {
public:
    // The start cell the current level's camera prop names, set by the
    // renderer's level set-up (null or empty: none).
    static void SetStartCell(const char* name);
    // A start cell is named: the level is a portal level.
    static bool LevelHasPortals();
    // The current cell, held (null once it went), or null; made current
    // without a check (the renderer checks what it makes current,
    // SetCurrentCellActor asserts).
    static vx_actor* Current();
    static void SetCurrent(vx_actor* cell);
};

// Makes the cell current (the collision engine's portal crossing); a null
// cell fails the assertion "cell".
void SetCurrentCellActor(vx_actor* cell);

// The four groups of a cell group, each found by its place and its name;
// null for an actor that is no cell group (or lost that group).
vx_actor* GetPortalGroup(vx_actor* cell);
vx_actor* GetStaticGroup(vx_actor* cell);
vx_actor* GetDynamicGroup(vx_actor* cell);
vx_actor* GetGhostGroup(vx_actor* cell);

// A cell group: a "cell_..." actor without a model whose children begin
// with its four groups.
bool IsCellGroup(const vx_actor* actor);
// A cell group or one of a cell group's four groups: what the renderer
// made, which a level's files never bind.
bool IsCellStructure(const vx_actor* actor);
// The cell group whose "static" or "dynamic" group holds the actor as a
// child (a piece of the level's scene in a cell, where it was flattened or
// where a moving part was hung), else null.
vx_actor* CellOfPart(const vx_actor* actor);

// From the actor's parent up: the first ancestor at depth 1 or less (the
// cell group holding a node), or null.
vx_actor* GetTopLevelAncestor(vx_actor* actor);
// The first child of root with that identifier, letter case aside.
vx_actor* FindCell(vx_actor* root, const char* name);

// The portal record of a portal model, or null.
QVPortalInfo* GetPortalInfo(const vx_model* model);
