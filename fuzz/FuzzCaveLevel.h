// A one-level game for the harnesses that read the script engine's state:
// the level table holds "cave.map" and the scratch folder, made the working
// directory, holds it (empty) and "StartUp.GEM" and "cave.GEM", whose LOADING traps set a
// variable each and schedule an entry, so that a state naming "cave" goes
// down the whole level road. CaveGame answers the script engine as the
// scene manager, the world and the creatures would, with the two per-level
// stores in the engine's piece of the save.
#pragma once

#include <cstdint>
#include <cstring>

#include "fuzz/FuzzSupport.h"
#include "game/base/QVstartMap.h"
#include "game/shell/tests/SaveGameTestSupport.h"
#include "platform/FileSystem.h"

namespace fuzz {

inline void InstallCaveLevel(const char* name)
{
    platform::SetCurrentDirectory(ScratchFolder(name));
    const char startup[] = "WHEN LOADING DEFINE Boot Boot+1\n";
    const char cave[] = "WHEN LOADING BEGIN TEMPDEFINE InCave 1 SCHEDULE \"drip\" 1 PASSDOWN END\n";
    WriteFile(ScratchPath("StartUp.GEM"), reinterpret_cast<const std::uint8_t*>(startup), sizeof startup - 1);
    WriteFile(ScratchPath("cave.GEM"), reinterpret_cast<const std::uint8_t*>(cave), sizeof cave - 1);
    WriteFile(ScratchPath("cave.map"), reinterpret_cast<const std::uint8_t*>(""), 0);
    QVsUpSceneMgr* table = StartMap.GetStartupSceneMgr();
    std::strcpy(table->mapFiles[0], "cave.map");
    table->numMapFiles = 1;
}

using CaveGame = savetest::StandInGame;

}  // namespace fuzz
