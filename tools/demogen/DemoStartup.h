// The start-up map the game reads first (its colour, FollowCam, level
// table, display, CD music and object sections) and the sounds: the six the
// sound manager always loads and level 2's, listed in "demo2.sdf" beside
// its map file.
#pragma once

#include <filesystem>
#include <span>
#include <string>

// The two levels of the start-up map's level table.
inline constexpr const char* DemoLevelFiles[] = {"menu.map", "demo2.map"};

// The colour tables every level's COLOR section names: the fog, blend and
// shade tables and the palette, all dummies for the 8-bit path.
inline constexpr const char* DemoColourTableList =
    "..\\media\\dummy.fog, ..\\media\\dummy.bld, ..\\media\\dummy.tab, ..\\media\\dummy.pal";

// What level 2's text power-up at the doorway says.
inline constexpr const char* Demo2PowerUpText = "Through the doorway: the metal room.";

// Writes data/startup.map with the level table (DemoLevelFiles for the
// demo) and, when objects is set, the master objects' records; reads it
// back through the start-up map reader and checks the level table.
bool DemoWriteStartupMap(const std::filesystem::path& data, std::span<const char* const> levels, bool objects,
                         std::string& error);
bool DemoCheckStartupMap(const std::filesystem::path& path, std::span<const char* const> levels, std::string& error);

// Writes the six sounds the sound manager always loads under
// media/sounds/.
bool DemoWriteBuiltInSounds(const std::filesystem::path& media, std::string& error);
// Writes the built-in sounds and level 2's under media/sounds/, then level
// 2's sound list under data/.
bool DemoWriteSounds(const std::filesystem::path& data, const std::filesystem::path& media, std::string& error);
// Reads each built-in sound's WAVE file back.
bool DemoCheckBuiltInSounds(const std::filesystem::path& media, std::string& error);
// Reads level 2's WAVE files back, then its list through the sound manager.
bool DemoCheckLevel2Sounds(const std::filesystem::path& data, std::string& error);
