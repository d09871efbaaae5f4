// The demo game's generator: builds the game root (data/ beside media/)
// that the game runs in, from nothing but code. The engine's objects are
// made in memory and saved with the engine's own datafile writers, the text
// files are written in the game's formats and the sounds are synthesised,
// so every run writes the same bytes. The self-check reads everything back
// with the game's and the engine's readers.
//
// Both calls expect the engine and the object database begun (VxFwBegin,
// VxObjDbBegin).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The driver folder that the start-up map names, relative to data/: the
// game root sits in the build folder beside bin/, where the driver modules
// are built.
constexpr const char* DemoDriverPath = "../../bin";

// Writes the tree under root (root/data and root/media are emptied first).
// False with a message when a file cannot be written.
bool DemoGenerate(const std::string& root, std::string& error);

// Reloads every generated file and checks what it holds. False with a
// message naming the first thing found wrong.
bool DemoSelfCheck(const std::string& root, std::string& error);

// The test level kit's game root (KitLevels.h): the same writers and
// checks, its own start-up map, levels and scripts.
bool KitGenerate(const std::string& root, std::string& error);
bool KitSelfCheck(const std::string& root, std::string& error);

// One line per file under root/data and root/media, sorted by path:
// "<hash> <size> <path relative to root>\n", the hash being 64-bit FNV-1a
// in 16 hexadecimal digits.
std::string DemoManifest(const std::string& root);

std::uint64_t DemoHash(const std::vector<std::uint8_t>& bytes);
