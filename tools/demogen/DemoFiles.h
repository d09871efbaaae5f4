// The helpers the demo generator's parts share: whole-file writes and
// reads, the file that a media list or map names, relative to data/, and
// the world's name rule.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// Writes the bytes as the whole file; false with a message when it cannot.
bool DemoWriteFile(const std::filesystem::path& path, const void* bytes, std::size_t size, std::string& error);
bool DemoWriteText(const std::filesystem::path& path, const std::string& text, std::string& error);
bool DemoReadFile(const std::filesystem::path& path, std::vector<std::uint8_t>& bytes);

// The file that a game path (a Windows path relative to data/, such as
// "..\media\menu.mod") names under the game root's data folder, found the
// way the game finds it.
std::filesystem::path DemoGamePath(const std::filesystem::path& data, const std::string& file);

// The capitals that give an actor a role in the world: F (flare), G
// (ghost), D (damaging), W and V (wave models).
inline constexpr const char* DemoWorldRoleLetters = "FGDWV";

// A name the world would read as something it is not: one of those
// capitals where no role is meant.
bool DemoTripsAWorldRule(const char* name);
