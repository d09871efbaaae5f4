// The level's colours: its COLOR section (fog, lighting and the four
// colour tables it names), the set-up of every material from the letters
// of its name as the scene loaders create it, the fog setters and getters
// of the player's states and the fog pulse, and the intro palette.
//
// In 8-bit colour the engine needs a palette and three lookup tables per
// level: the shade table (lighting), the fog table and the blend table
// (translucency). LoadLevelColourTables reads the level's COLOR
// record and loads the four tables; materials set up afterwards take the
// new values. A table is loaded once per file name and kept until
// ReleaseColourTables: materials of earlier levels (the game objects'
// among them) still point at their tables.
//
// A material's key word is its name up to the first blank or line feed
// (the scene loaders take the texture name after the line feed, else after
// the blank). Its letters: c clear (no fog), u unlit, f flat, p
// perspective, e environment map, d two-sided, t translucent.
#pragma once

#include <cstdint>

#include "game/base/QvLevelMap.h"

struct vx_material;
struct vx_pixelmap;

// Loads the colour tables at start (through LoadLevelColourTables).
void InitColourTables();
// Reads the current level's COLOR record and loads its palette, shade,
// fog and blend tables; the palette becomes the display's. 0 when the
// display host has no back buffer yet (nothing is read), else 1.
int LoadLevelColourTables();
// The same from a level's map file already open: the level's load reads
// the colours from the one open of the file that builds its world.
int LoadLevelColourTables(QvLevelMap& map);
// Loads "..\media\intro.pal" and installs its colours as the display
// palette (entries 10 to 245).
void LoadIntroPalette();

// The material-load set-up of the scene loaders: flags from the key word's
// letters, the level's lighting, fog and blend table, the start-up map's
// texture filtering. Always 1.
int SetupMaterialFromName(vx_material* material);

// Every registered material gets the fog colour (0xRRGGBB), minimum or
// maximum and is updated whole; the level's own values stay as they are.
void SetAllMaterialsFogColour(std::uint32_t colour);
void SetAllMaterialsFogMin(int fogMin);
void SetAllMaterialsFogMax(int fogMax);
// The current level's fog minimum and maximum, truncated (saturated at the
// int range, NaN as 0), and its fog colour as 0xRRGGBB.
int GetLevelFogMin();
int GetLevelFogMax();
std::uint32_t GetLevelFogColour();

// The current level's COLOR record (the defaults before the first load).
const QvLvlColor& GetLevelColour();
// The tables LoadLevelColourTables loaded for the current level; null for
// one that did not load.
vx_pixelmap* GetLevelPalette();
vx_pixelmap* GetLevelShadeTable();
vx_pixelmap* GetLevelFogTable();
vx_pixelmap* GetLevelBlendTable();

// Frees every table loaded, after taking them off the registered materials
// and off the display host (which then has no palette set): the game's
// teardown, before the engine ends. The record goes back to its defaults.
void ReleaseColourTables();
