// Level 2: two portal cells of stone and metal joined by a doorway with a
// sliding door, lit by a lamp each and prelit, a lift in the stone cell
// (DemoLift.h), a low ledge with a ladder against it in the stone cell, a
// text power-up in the doorway, the gem's sparkle and the dog; its map
// file and scene, and the check of both levels' map files.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "tools/demogen/DemoLift.h"

// The doorway between level 2's cells: its width and its height from the
// floor.
inline constexpr float Demo2DoorwayWidth = 6.0f, Demo2DoorwayHeight = 9.0f;
// How far from the doorway's point (its middle, at the height of a
// standing body's lower sphere) the player is when the script shuts the
// door: farther than any body touching the panel in the doorway, standing
// or ducked under the ceiling at the top of a jump.
inline constexpr float Demo2DoorShutsAt = 8.5f;

// Writes data/demo2.map, the particle file, the door's and the lift's
// animations, the Lit file and the scene's files under media/.
bool DemoWriteLevel2(const std::filesystem::path& data, const std::filesystem::path& media, std::string& error);
// Loads level 2's media list and checks its models, prelighting, the
// door's and the lift's animations, particle file and actor tree.
bool DemoCheckLevel2(const std::filesystem::path& data, std::string& error);
// What one level's map file should read back as. The sections not named
// here are the ones DemoMapHead and DemoColourSection write.
struct DemoLevelMapMeant {
    const char* scene;
    float cameraX, cameraY, cameraZ;
    float turnY, turnW;  // the start's turn about the up axis
    const char* startCell;
    std::uint8_t lights;
    std::array<float, 3> regionMin, regionMax;  // the control panel's game region
    const char* powerUpType;                    // the one power-up, or null for none
    const char* powerUpText;
};
// Reads every section the shell reads from each level's map file through
// the level-map reader, with the game root's start-up map and its level
// table (the files, pointing into data/), and compares the records with
// what was meant.
bool DemoCheckLevelMapSet(const std::filesystem::path& data, std::span<const char* const> files,
                          std::span<const DemoLevelMapMeant> meant, std::string& error);
// The demo's two levels.
bool DemoCheckLevelMaps(const std::filesystem::path& data, std::string& error);
// Checks level 2's creature records and the dog's media in the metal cell.
bool DemoCheckLevel2Creatures(const std::filesystem::path& data, std::string& error);
