// The cell-and-portal renderer.
//
// An indoor level is divided into cells ("cell_..." actors without a
// model) joined by portals ("portal" actors whose identifier, after a
// 9-character prefix, names the cell they lead into; their model is the
// opening's outline, its face normals pointing into the cell that owns
// it). At load the level's tree is rebuilt: each cell becomes a group
// under the world root named after it with four children, "portals",
// "static", "dynamic" and "ghost"; the cell's contents are flattened into
// "static" (which becomes collision terrain) and its portals move into
// "portals". Each frame the cell the player stands in is drawn, then
// every neighbour seen through a portal facing the player, clipped to the
// portal's outline by four clip planes through the eye, recursively; last
// the "/Globals" group, the lens flares, "/LensFlares" and "/camera".
//
// A level is a portal level when its camera prop names a start cell. A
// level without one keeps the 3D forum's ordinary render; its top-level
// actors (but "Globals...") only become terrain.
//
// The current cell follows the player through the portals (the collision
// engine's crossing), and the save game stores it by name. Setting it
// writes its call to the call journal (QVCallJournal.h).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/math/VxVector.h"

struct vx_actor;
struct vx_model;
struct vx_pixelmap;

// Test-only: where the renderer's status lines go (null: the game's status
// line). The start cell is the camera prop's of the game's current level
// (GameLevel.h); the facing test stands at the player's place
// (PlayerPlace.h), else at the camera.
struct QVPortalRendererTestServices {
    void (*status)(const char* text) = nullptr;
};

// The portal record, hung on a portal's model in a header of kind
// PortalRecord (QVModelHeader.h).
struct QVPortalInfo {
    // Set by the render callback when the portal was drawn in this pass,
    // cleared when the renderer follows it.
    std::uint8_t visible = 0;
    // The cell group behind the portal.
    vx_actor* neighborCell = nullptr;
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

class QVPortalRenderer {
public:
    // The clean-up list grows as needed; the level is reported once it
    // holds this many actors (five per cell: about 80 cells).
    static constexpr int CleanupListWarnAt = 400;
    // Where the 9-character portal prefix ends and the neighbour's name
    // begins.
    static constexpr int PortalPrefixLength = 9;

    // The level set-up, after the fixed elements are loaded: cells,
    // portals, clip planes and terrain under root, then the start cell
    // made current. Without portals only the terrain.
    static void Init(vx_actor* root);
    // The level teardown: frees every actor made at load (last first) and
    // the groups the flattening took out of the tree; no cell is current
    // and no level has portals until the next set-up.
    static void FreeCleanupList();
    // The current level's camera prop names a start cell.
    static bool LevelHasPortals();

    // The frame render of a portal level into the two buffers, from the
    // camera; 0.
    static int Render(vx_actor* cell, vx_pixelmap* colour, vx_pixelmap* depth, vx_actor* camera, vx_actor* world);

    static vx_actor* GetCurrentCell();
    // The current cell's identifier, or null.
    static const char* GetCurrentCellName();
    // The forum root's child of that identifier (letter case aside)
    // becomes current, or none; returned.
    static vx_actor* SetCurrentCell(const char* name);
    // The cell the place lies in, by the box of each cell's static
    // geometry in the forum root's frame: the first whose box holds it,
    // else the one whose box is nearest; null without cells.
    static vx_actor* CellAround(float x, float y, float z);
    // The camera of the frame being rendered.
    static vx_actor* GetCamera();

    // The actors on the clean-up list.
    static int CleanupCount();

    // The services (a copy; null: the defaults).
    static void SetTestServices(const QVPortalRendererTestServices* services);
    static const QVPortalRendererTestServices& TestServices();
};

// Makes the cell current (the collision engine's portal crossing); a null
// cell fails the assertion "cell".
void SetCurrentCellActor(vx_actor* cell);

// The four groups of a cell group, each checked by name.
vx_actor* GetPortalGroup(vx_actor* cell);
vx_actor* GetStaticGroup(vx_actor* cell);
vx_actor* GetDynamicGroup(vx_actor* cell);
vx_actor* GetGhostGroup(vx_actor* cell);

// From the actor's parent up: the first ancestor at depth 1 or less (the
// cell group holding a node), or null.
vx_actor* GetTopLevelAncestor(vx_actor* actor);
// The first child of root with that identifier, letter case aside.
vx_actor* FindCell(vx_actor* root, const char* name);

// The portal record of a portal model, or null.
QVPortalInfo* GetPortalInfo(const vx_model* model);

// The polygon clipper kept with the renderer (the frame render does not
// use it): homogeneous points (x, y, z, w).
struct QVClipPoint {
    float v[4];
};
// Clips the polygon against w < 0, then x/w, y/w and z/w outside -1..1,
// one plane at a time (Sutherland-Hodgman); a ratio at the bound is
// inside.
std::vector<QVClipPoint> QVClipPolygon(const std::vector<QVClipPoint>& polygon);
// Appends the points of more that list does not hold yet.
void QVAppendNewPoints(std::vector<QVClipPoint>& list, const std::vector<QVClipPoint>& more);
// The intersection of two integer rectangles (left, top, right, bottom);
// false when it is empty.
bool QVIntersectRects(const int a[4], const int b[4], int out[4]);
