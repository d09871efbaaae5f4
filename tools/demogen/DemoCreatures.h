// Level 2's creature: a dog that walks a closed patrol path round the metal
// cell. The level map holds its PATH and BEAST records (the path first, as
// a BEAST record can name only a path read before it); the dog's model is
// the four files the walker's model loading names from the record's model
// option ("..\media\creatures\dog" with ".act", ".dat", ".mat" and ".pix").
// No animation: the record's animation option is "null".
#pragma once

#include <filesystem>
#include <string>

// The floor area a creature may use: x and z bounds of a cell.
struct DemoArea {
    float xmin, xmax, zmin, zmax;
};

// The PATH and BEAST records of level 2's map, in that order, placed in
// the area.
std::string DemoCreatureRecords(const DemoArea& area);

// Writes the dog's model, material, texture and actor files under media/.
bool DemoWriteCreatures(const std::filesystem::path& media, std::string& error);
// The same four files under media/creatures/ with another base name (the
// actors and materials inside keep the dog's names).
bool DemoWriteCreatureModel(const std::filesystem::path& media, const char* name, std::string& error);

// Reads the records back from the map file by the creature manager's
// rules (token by token, the options glued to their letters), checks the
// path, the dog and its clearance from the area's walls, and loads the
// dog's media list through the game's media loader from data/.
bool DemoCheckCreatures(const std::filesystem::path& data, const std::string& mapFile, const DemoArea& area,
                        std::string& error);
