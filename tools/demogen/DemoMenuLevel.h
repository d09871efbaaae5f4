// Level 1, the menu level: one box room of stone seen from inside by a
// camera prop, its map file and its scene (materials, model, actors), and
// the values level 2 shares with it.
#pragma once

#include <array>
#include <filesystem>
#include <string>

struct vx_model;

// The player's body as the collision engine moves it: two spheres of
// radius 2, the upper one 4 above the lower one, whose middle is the
// player's position; the eyes are 5 above the position. A start position
// rests the lower sphere on the floor, and every room and doorway takes
// the whole body (8 tall, 4 wide). DemoBodyTop is the top of the body
// above the position.
inline constexpr float DemoBodyRadius = 2.0f, DemoBodySpheresApart = 4.0f;
inline constexpr float DemoBodyTop = DemoBodySpheresApart + DemoBodyRadius;
inline constexpr float DemoBodyWidth = 2 * DemoBodyRadius, DemoBodyHeight = DemoBodySpheresApart + 2 * DemoBodyRadius;
// The camera prop's position: on the floor, 2 units and more from every
// wall, near the back wall and turned round to look over the room (+z).
inline constexpr float DemoCameraX = 0.0f, DemoCameraY = DemoBodyRadius, DemoCameraZ = -6.0f;

// The game region of both levels' control panels, round every room.
inline constexpr const char* DemoControlPanelText =
    "CNTRLPAN\nGravityStr: 0.1\nvMaxGameRegion: 24, 14, 24\nvMinGameRegion: -24, -1, -24\n\n";
inline constexpr std::array<float, 3> DemoGameRegionMin{-24.0f, -1.0f, -24.0f}, DemoGameRegionMax{24.0f, 14.0f, 24.0f};

// The media list of level 1's scene, in the order the loader reads it.
inline constexpr const char* DemoMenuSceneList =
    "materials,..\\media\\menu.mat,geometry,..\\media\\menu.mod,sceneGraph,..\\media\\menu.act";

// Three numbers as the map files write them: "x, y, z".
std::string DemoCoordinates(float x, float y, float z);

// The sections a level's map file starts with: FIXELEM (the scene's
// fixed elements, from its media list), the control panel's section as
// given, and FOLLOWCAM.
std::string DemoMapHead(const char* sceneList, const char* controlPanel);
// The COLOR section: no fog (of that colour, "r, g, b"), the level's
// lights on or off, and the dummy colour tables.
std::string DemoColourSection(const char* fogColour, bool lights);

// Every face of the model faces the point, and a player standing there
// fits: 2 units or more from every wall, the floor 2 below and no ceiling
// below the top of the body.
bool DemoFacesInwards(const vx_model* m, float x, float y, float z);
// Every face of the model (a solid) looks away from the point inside it.
bool DemoFacesOutwards(const vx_model* m, float x, float y, float z);

// Writes data/menu.map and the scene's files under media/.
bool DemoWriteMenuLevel(const std::filesystem::path& data, const std::filesystem::path& media, std::string& error);
// Loads level 1's media list in the loader's order (materials, geometry,
// scene graph) and checks counts, names and references.
bool DemoCheckMenuLevel(const std::filesystem::path& data, std::string& error);
