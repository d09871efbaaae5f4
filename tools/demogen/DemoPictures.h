// The demo game's pictures and colour tables, all engine pixelmap files
// made with the pixelmap writers: the menu pages' title and option
// pictures with their roll-over twins, the quit menu's, the heads-up
// display's and the death screens' pictures, the inventory carousel's
// arrows and the key's and the gem's inventory pictures, every one 16-bit
// (RGB 565) with its label drawn in the engine's font; the palettes
// "winstd.pal" and "intro.pal"; and the dummy fog, blend and shade tables
// and palette that the level maps name.
#pragma once

#include <filesystem>
#include <string>

// data/ and media/ exist; the subfolders are made here.
bool DemoWritePictures(const std::filesystem::path& data, const std::filesystem::path& media, std::string& error);
// Loads every picture through the game's picture loader and every table
// through the engine's pixelmap loader.
bool DemoCheckPictures(const std::filesystem::path& data, std::string& error);
