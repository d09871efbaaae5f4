// A one-level game for the harnesses that read the script engine's state:
// the level table holds "cave.map" and the scratch folder, made the working
// directory, holds "StartUp.GEM" and "cave.GEM", whose LOADING traps set a
// variable each and schedule an entry, so that a state naming "cave" goes
// down the whole level road. CaveGame answers the script engine as the
// scene manager, the world and the creatures would, with the two per-level
// stores in the engine's piece of the save.
#pragma once

#include <cstdint>
#include <cstring>
#include <istream>
#include <memory>
#include <ostream>
#include <utility>

#include "fuzz/FuzzSupport.h"
#include "game/base/QVstartMap.h"
#include "game/gem/Gem.h"
#include "game/shell/LevelStateStore.h"
#include "game/ui/QVBackpack.h"
#include "game/world/QVGameObjs.h"
#include "platform/FileSystem.h"

namespace fuzz {

inline void InstallCaveLevel(const char* name)
{
    platform::SetCurrentDirectory(ScratchFolder(name));
    const char startup[] = "WHEN LOADING DEFINE Boot Boot+1\n";
    const char cave[] = "WHEN LOADING BEGIN TEMPDEFINE InCave 1 SCHEDULE \"drip\" 1 PASSDOWN END\n";
    WriteFile(ScratchPath("StartUp.GEM"), reinterpret_cast<const std::uint8_t*>(startup), sizeof startup - 1);
    WriteFile(ScratchPath("cave.GEM"), reinterpret_cast<const std::uint8_t*>(cave), sizeof cave - 1);
    QVsUpSceneMgr* table = StartMap.GetStartupSceneMgr();
    std::strcpy(table->mapFiles[0], "cave.map");
    table->numMapFiles = 1;
}

struct CaveGame {
    static inline int level = 0;
    static inline LevelStateStore devices;
    static inline LevelStateStore creatures;

    static void Start(int n) { level = n; }
    static int Current() { return level; }
    static std::int32_t CurrentForStores() { return level; }
    // A new game: the game objects and the backpack emptied.
    static void Reset()
    {
        GameObjs.ClearGameObjects();
        Backpack.Reset();
    }
    static void ClearDevices() { devices.Clear(); }
    static void WriteStores(std::ostream& out)
    {
        devices.Write(out);
        creatures.Write(out);
    }
    // Into stores of its own, put in place only when the whole save has
    // read.
    static GEM::GameServices::PutLevelStores ReadStores(std::istream& in)
    {
        auto read = std::make_shared<std::pair<LevelStateStore, LevelStateStore>>();
        if (!read->first.Read(in) || !read->second.Read(in)) return {};
        return [read] {
            devices.TakeFrom(read->first);
            creatures.TakeFrom(read->second);
        };
    }

    // Offers the above to the script engine and the stores, with the
    // calendar given (null: the platform's).
    static void Install(long long (*calendarSeconds)() = nullptr)
    {
        GEM::GameServices services;
        services.startGameLevel = &Start;
        services.currentGameLevel = &Current;
        services.resetGameObjects = &Reset;
        services.clearDeviceStore = &ClearDevices;
        services.writeLevelStores = &WriteStores;
        services.readLevelStores = &ReadStores;
        services.calendarSeconds = calendarSeconds;
        GEM::SetGameServices(&services);
        static const LevelStateStoreServices current{&CurrentForStores};
        LevelStateStore::SetServices(&current);
    }

    // Nothing left of the game before: no script state, no game objects or
    // masters, an empty backpack and empty stores, no level.
    static void Clear()
    {
        GameEngine.Destroy();
        GameObjs.Destroy();
        Backpack.Reset();
        devices.Clear();
        creatures.Clear();
        level = 0;
    }
};

}  // namespace fuzz
