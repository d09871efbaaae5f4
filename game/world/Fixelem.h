// The fixed elements: the level's static scene graph (the FIXELEM record
// of its map file) with its media. Loading makes the level's start cell
// the current portal cell; unloading deletes the elements and cleans up
// the portal renderer.
//
// This is the stand-in that serves until the world is built. Loading reads
// the FIXELEM record's "Scene" media list and brings its textures,
// materials, models and actors in through the game's media loader,
// hanging the actors under the 3D forum's "Globals" group, so that the
// forum draws them whether a portal cell is current or not; a record
// without a Scene line (the reader's "No Media") loads nothing. The start cell
// is the one named by SetFixelemStartCell, else the start cell of the
// level's camera prop (CameraProp.h), read from the level's CAMERAPROP
// record when the game started; when the loaded actors hold it, it
// becomes the current portal cell (by its path from the forum's root,
// "Globals/<cell>"). Unloading
// leaves no cell current and takes the media out of the engine again.
// Both write their calls to the call journal (KrCallJournal.h).
#pragma once

struct vx_actor;
class QvLevelMap;

void LoadLevelFixelem(QvLevelMap* map);
void UnloadLevelFixelem();

// The start cell that the next LoadLevelFixelem makes current. A name that
// the loaded media does not hold is still handed to the portal renderer
// (a cell found elsewhere under the forum's root); null clears it, so the
// level's camera prop serves again.
void SetFixelemStartCell(const char* name);

// The loaded media's actors that hang under the forum's root (depth first,
// the file's own root left out), null-terminated; null when nothing is
// loaded.
vx_actor** GetFixelemActors();
