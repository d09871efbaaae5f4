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
// engine's crossing; the cells themselves, current and start cell, the
// cell groups and the portal records, are in scene/QVPortalCells.h, below
// the collision engine), and the save game stores it by name. Setting it
// writes its call to the call journal (QVCallJournal.h).
#pragma once

#include <vector>

#include "game/world/scene/QVPortalCells.h"

struct vx_actor;
struct vx_pixelmap;

// The start cell is the camera prop's of the game's current level
// (GameLevel.h); the facing test stands at the player's place
// (PlayerPlace.h), else at the camera.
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
    // made current. Without portals only the terrain. The actor file the
    // level's scene came from (null: none) is named in the warnings about
    // the portals: one whose model another actor shows too is left out, and
    // so is one found in a frame without its record.
    static void Init(vx_actor* root, const char* actorFile = nullptr);
    // Frees every actor made at load (last first) and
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
    // As SetCurrentCell, but in a level of portals a name that is no cell
    // of it (or no name, which leaves the current cell unless one is
    // found) makes the cell round the place current (CellAround): the
    // player's cell of a save naming none. The current cell.
    static vx_actor* SetCurrentCellOrAround(const char* name, float x, float y, float z);
    // Makes the level's start cell current: the cell its camera prop names
    // or, in a level of portals that has no cell of that name, the cell
    // round the player's place (without a player, the prop's place), as
    // SetCurrentCellOrAround does for a save; the first time in a level
    // set-up a warning names the map file. The current cell.
    static vx_actor* EnterStartCell(int level);
    // The cell the place lies in, by the box of each cell's static
    // geometry in the forum root's frame: the first whose box holds it,
    // else the one whose box is nearest; null without cells.
    static vx_actor* CellAround(float x, float y, float z);
    // The camera of the frame being rendered.
    static vx_actor* GetCamera();

    // The actors on the clean-up list.
    static int CleanupCount();
};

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
