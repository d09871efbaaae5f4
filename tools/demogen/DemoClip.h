// The demo's video clip, played by level 2's script when the gem is
// taken: media/avi/gem.avi, a few uncompressed pictures of a gem growing
// on a dark ground with a tone under them. Integer arithmetic alone, so
// every build writes the same bytes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

inline constexpr const char* DemoClipFile = "gem.avi";
inline constexpr int DemoClipWidth = 64;
inline constexpr int DemoClipHeight = 48;
inline constexpr int DemoClipFrames = 5;
inline constexpr int DemoClipFramesPerSecond = 10;
// The tone's pitch (a square wave, DemoWave.h).
inline constexpr std::uint32_t DemoClipHertz = 660;

// Picture f of the clip: 0x00RRGGBB pixels row by row from the top.
std::vector<std::uint32_t> DemoClipPicture(int f);
// The clip's sound: 16-bit mono samples at DemoWaveRate.
std::vector<std::int16_t> DemoClipSound();

// Writes media/avi/gem.avi.
bool DemoWriteClip(const std::filesystem::path& media, std::string& error);
// Reads it back through the video reader: its pictures and its sound.
bool DemoCheckClip(const std::filesystem::path& media, std::string& error);
