// The demo game's GEM scripts: "StartUp.GEM" with the global traps, and one
// script per level ("menu.GEM", "demo2.GEM"), the level's map file name
// with the extension "GEM" as the level loader builds it. The texts are
// written into data/ and read back with the script engine's own file
// reader, which must take every trap and find each by its message.
#pragma once

#include <filesystem>
#include <string>

bool DemoWriteScripts(const std::filesystem::path& data, std::string& error);
bool DemoCheckScripts(const std::filesystem::path& data, std::string& error);
