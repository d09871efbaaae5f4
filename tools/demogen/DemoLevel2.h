// Level 2: two portal cells of stone and metal joined by a doorway with a
// sliding door, lit by a lamp each and prelit, a text power-up in the
// doorway, the gem's sparkle and the dog; its map file and scene, and the
// check of both levels' map files.
#pragma once

#include <filesystem>
#include <string>

// Writes data/demo2.map, the particle file, the door's animation, the Lit
// file and the scene's files under media/.
bool DemoWriteLevel2(const std::filesystem::path& data, const std::filesystem::path& media, std::string& error);
// Loads level 2's media list and checks its models, prelighting, door
// animation, particle file and actor tree.
bool DemoCheckLevel2(const std::filesystem::path& data, std::string& error);
// Reads every section the shell reads from each level's map file through
// the level-map reader, with the start-up map's level table pointing into
// data/, and compares the records with what was meant.
bool DemoCheckLevelMaps(const std::filesystem::path& data, std::string& error);
// Checks level 2's creature records and the dog's media in the metal cell.
bool DemoCheckLevel2Creatures(const std::filesystem::path& data, std::string& error);
