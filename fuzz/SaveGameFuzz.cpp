// The save game's reader: the input is the file "SaveGame.txt", read as
// the game reads it (as text, so CR LF is a line end). The level table
// holds "cave.map", whose scripts exist, so that a save naming it goes down
// the whole level road, and the script engine's piece carries two
// per-level stores. Reading must end (loaded or not)
// without a hang or crash; a game that was loaded and written again must,
// when that text loads, come back to the same text after a second round
// (each reading reverses the scheduled entries).
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "fuzz/FuzzCaveLevel.h"
#include "fuzz/FuzzSupport.h"
#include "game/gem/Gem.h"
#include "game/shell/LevelStateStore.h"
#include "game/ui/QVBackpack.h"
#include "game/shell/SaveGame.h"
#include "game/world/QVGameObjs.h"

namespace {

int currentLevel = 0;
LevelStateStore devices;
LevelStateStore creatures;

void StartLevel(int level) { currentLevel = level; }
int CurrentLevel() { return currentLevel; }
std::int32_t StoreLevel() { return currentLevel; }
void ResetObjects()
{
    Backpack.Reset();
    GameObjs.Destroy();
}
void ClearDevices() { devices.Clear(); }
void WriteStores(std::ostream& out)
{
    devices.Write(out);
    creatures.Write(out);
}
bool ReadStores(std::istream& in) { return devices.Read(in) && creatures.Read(in); }

std::string Write()
{
    std::ostringstream out;
    if (!WriteSaveGame(out)) fuzz::Broken("a game cannot be written");
    return out.str();
}

bool Read(const std::string& text)
{
    std::istringstream in(text);
    return ReadSaveGame(in) == SaveGameRead::Loaded;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::PrivateSettings("save_game");
    fuzz::QuietDiagnostics();
    fuzz::InstallCaveLevel("save_game");

    GEM::GameServices services;
    services.startGameLevel = &StartLevel;
    services.currentGameLevel = &CurrentLevel;
    services.resetGameObjects = &ResetObjects;
    services.clearDeviceStore = &ClearDevices;
    services.writeLevelStores = &WriteStores;
    services.readLevelStores = &ReadStores;
    GEM::SetGameServices(&services);
    LevelStateStore::SetCurrentLevelSource(&StoreLevel);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    GameEngine.Destroy();
    ResetObjects();
    devices.Clear();
    creatures.Clear();
    currentLevel = 0;
    fuzz::WriteFile(fuzz::ScratchPath(SaveGameFileName), data, size);
    if (!LoadGameFromFile(SaveGameFileName)) return 0;
    const std::string first = Write();
    // Words written back in quotes may read otherwise (a quote inside a
    // bare word); only texts that load again are compared.
    if (!Read(first)) return 0;
    const std::string second = Write();
    if (!Read(second)) return 0;
    if (Write() != first) fuzz::Broken("a game loaded twice is written otherwise");
    return 0;
}
