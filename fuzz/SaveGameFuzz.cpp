// The save game's reader: the input is the file "SaveGame.txt", read as
// the game reads it (as text, so CR LF is a line end). The level table
// holds "cave.map", whose scripts exist, so that a save naming it goes down
// the whole level road, and the script engine's piece carries two
// per-level stores. Reading must end (loaded or not) without a hang or
// crash; a save that does not load must leave the game as it was (but for
// its error's text on screen); a game that was loaded and written again
// must, when that text loads, come back to the same text after a second
// round (each reading reverses the scheduled entries).
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "fuzz/FuzzCaveLevel.h"
#include "fuzz/FuzzSupport.h"
#include "game/base/LevelStateStore.h"
#include "game/gem/Gem.h"
#include "game/shell/SaveGame.h"
#include "game/shell/tests/SaveGameTestSupport.h"
#include "game/ui/QVBackpack.h"
#include "game/world/logic/QVGameObjs.h"

namespace {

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

    fuzz::CaveGame::Install();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::CaveGame::Clear();
    // A game to load over: a save that does not load must leave it as it
    // was.
    gameBackpack.AddItem("lamp", 3);
    GameEngine.SetVariable(GEM::Global, "Before", 1.0f);
    fuzz::CaveGame::devices.Put("before");
    const std::string before = savetest::GameState();
    fuzz::WriteFile(fuzz::ScratchPath(SaveGameFileName), data, size);
    if (!LoadGameFromFile(SaveGameFileName)) {
        if (savetest::GameState() != before) fuzz::Broken("a save that did not load changed the game");
        return 0;
    }
    const std::string first = Write();
    // Every game written loads again.
    if (!Read(first)) fuzz::Broken("a game loaded and written again does not load");
    const std::string second = Write();
    if (!Read(second)) fuzz::Broken("a game loaded twice and written again does not load");
    if (Write() != first) fuzz::Broken("a game loaded twice is written otherwise");
    return 0;
}
