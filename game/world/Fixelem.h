// The fixed elements: the level's static scene graph (the FIXELEM record
// of its map file) with its media. Loading makes the level's start cell
// the current portal cell; unloading deletes the elements and cleans up
// the portal renderer.
//
// This is the stand-in that serves until the world is built: it loads no
// media; loading makes the cell named by SetFixelemStartCell current
// (through QVPortalRenderer::SetCurrentCell) and unloading leaves no cell
// current. Both write their calls to the call journal (KrCallJournal.h).
#pragma once

class QvLevelMap;

void LoadLevelFixelem(QvLevelMap* map);
void UnloadLevelFixelem();

// The start cell that the next LoadLevelFixelem makes current (what the
// level's scene graph would name); null or unknown names give no cell.
void SetFixelemStartCell(const char* name);
