// The demo game's GEM scripts: "StartUp.GEM" with the global traps, and one
// script per level ("menu.GEM", "demo2.GEM"), the level's map file name
// with the extension "GEM" as the level loader builds it. The texts are
// written into data/ and read back with the script engine's own file
// reader, which must take every trap and find each by its message.
#pragma once

#include <cstddef>
#include <filesystem>
#include <span>
#include <string>

#include "game/gem/GemScriptFile.h"

// A trap a script must hold, by its message.
struct DemoTrap {
    GEM::Grammar::Message::Message_Type type;
    const char* name;  // the object, or the SCHEDULED text
    float distance;    // ENTERRANGE and EXITRANGE
};

// A script file: its name under data/, its text, the traps it must hold
// (and no others) and how many range polls it sets up.
struct DemoScript {
    const char* file;
    const char* text;
    DemoTrap traps[12];
    std::size_t count;
    std::size_t rangePolls;
};

// Writes the scripts into data/; reads each back with the script engine's
// file reader and finds every trap by its message.
bool DemoWriteScriptSet(const std::filesystem::path& data, std::span<const DemoScript> scripts, std::string& error);
bool DemoCheckScriptSet(const std::filesystem::path& data, std::span<const DemoScript> scripts, std::string& error);

// The demo's scripts.
bool DemoWriteScripts(const std::filesystem::path& data, std::string& error);
bool DemoCheckScripts(const std::filesystem::path& data, std::string& error);
