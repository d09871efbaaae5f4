// What the save tests compare a game by: the text a save of it gives. A
// load that fails must leave that text as it was, but for one thing: the
// error it shows on screen, like every script text, schedules its own
// removal, and scheduled entries are saved.
#pragma once

#include <algorithm>
#include <cstdint>
#include <istream>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>

#include "game/base/GameLevel.h"
#include "game/base/LevelStateStore.h"
#include "game/gem/Gem.h"
#include "game/shell/SaveGame.h"
#include "game/ui/QVBackpack.h"
#include "game/world/logic/QVGameObjs.h"

namespace savetest {

// The whole game as a save writes it; empty when it cannot be written.
inline std::string GameText()
{
    std::ostringstream out;
    return WriteSaveGame(out) ? out.str() : std::string();
}

// The save text without the scheduled removals of on-screen texts: each is
// "O", a count, the word "WILDDESTTEXT" with the text's identifier
// character, and a blank. The word is quoted, bare when the identifier is
// the quote itself, or counted (""13:) when it is white space.
inline std::string WithoutTextRemovals(std::string text)
{
    const std::string removal = "WILDDESTTEXT";
    const std::string counted = "\"\"13:";
    for (std::size_t at = text.find(removal); at != std::string::npos; at = text.find(removal, at)) {
        std::size_t end = at + removal.size() + 1;  // past the identifier
        if (at >= counted.size() && text.compare(at - counted.size(), counted.size(), counted) == 0) {
        } else if (at > 0 && text[at - 1] == '"') {
            ++end;  // the closing quote
        }
        const std::size_t entry = text.rfind("O ", at);
        if (entry == std::string::npos || end > text.size()) break;
        text.erase(entry, std::min(text.size(), end + 1) - entry);  // and the blank after it
        at = entry;
    }
    return text;
}

// The game as a failed load must leave it.
inline std::string GameState() { return WithoutTextRemovals(GameText()); }

// What the script engine asks of the game, answered as the scene manager
// and the world would, with the two per-level stores of the engine's piece
// of the save (the world itself is not started). The level started last is
// the game's current level, as the scene manager makes it.
struct StandInGame {
    static inline int level = 0;
    // The game's own device store, which a new game empties.
    static inline LevelStateStore& devices = gameDeviceStore;
    static inline LevelStateStore creatures;

    static void Start(int n) { SetLevel(n); }
    static void SetLevel(int n)
    {
        level = n;
        GameLevel::Set(n);
    }
    static int Current() { return level; }
    // A new game: the game objects and the backpack emptied.
    static void Reset()
    {
        GameObjs.ClearGameObjects();
        gameBackpack.Reset();
    }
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

    // Offers the above to the script engine and the stores.
    static void Install()
    {
        GEM::GameServices services;
        services.startGameLevel = &Start;
        services.resetGameObjects = &Reset;
        services.writeLevelStores = &WriteStores;
        services.readLevelStores = &ReadStores;
        GEM::SetGameServices(&services);
    }

    // Nothing left of the game before: no script state, no game objects or
    // masters, an empty backpack and empty stores, no level.
    static void Clear()
    {
        GameEngine.Destroy();
        GameObjs.Destroy();
        gameBackpack.Reset();
        devices.Clear();
        creatures.Clear();
        SetLevel(0);
    }
};

}  // namespace savetest
